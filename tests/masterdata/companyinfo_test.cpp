// Company information: the first row of `company`, saved and cancelled edits,
// a refused save, and the bank drop-down fed by base settings.
#include "masterdata/Formbasesetting.h"
#include "masterdata/Formcompanyinfo.h"
#include "settings_test_support.h"
#include "ui/db_widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using settingstest::WindowTest;

const QString kSaveFailed = u"银行不正确，或者数据出错请联系管理员"_s;

class CompanyInfoTest : public WindowTest {
protected:
    void addCompany()
    {
        db().exec(u"insert into company (comp_company, comp_addr, comp_phone) "
                  "values ('蓝川五金', '宁波市北仑区', '0574-1234567')"_s);
    }
    // Replaces the text of `edit` as a user would type it (key events with
    // the characters as text, so Chinese text goes in the same way).
    static void type(lc::DbEdit* edit, const QString& text)
    {
        lctest::typeInto(edit, text);
    }
};

TEST_F(CompanyInfoTest, SaveEnabledOnlyAfterTypingAndStoresTheRow)
{
    addCompany();
    db().exec(u"insert into company (comp_company) values ('第二行')"_s);
    TfrmCompanyInfo w;
    w.show();
    EXPECT_EQ(w.objectName(), "frmCompanyInfo");
    EXPECT_EQ(w.windowTitle(), u"公司基本信息"_s);
    EXPECT_EQ(w.DBEdit1->text(), u"蓝川五金"_s);   // the first row
    EXPECT_FALSE(w.btnSave->isEnabled());
    shot(w, "frmCompanyInfo");

    type(w.DBEdit4, "0574-7654321");
    EXPECT_TRUE(w.btnSave->isEnabled());
    type(w.DBEdit5, "0574-7654322");
    QTest::mouseClick(w.btnSave, Qt::LeftButton);

    EXPECT_FALSE(w.btnSave->isEnabled());
    EXPECT_TRUE(dialogs->messages().isEmpty());
    EXPECT_EQ(column("company", "comp_phone"), (QStringList{"0574-7654321", "<null>"}));
    EXPECT_EQ(column("company", "comp_fax"), (QStringList{"0574-7654322", "<null>"}));
    EXPECT_EQ(column("company", "comp_company"), (QStringList{u"蓝川五金"_s, u"第二行"_s}));
}

TEST_F(CompanyInfoTest, EmptyTableGetsItsFirstRowByTypingAndSaving)
{
    TfrmCompanyInfo w;
    w.show();
    EXPECT_FALSE(w.btnSave->isEnabled());
    type(w.DBEdit1, u"蓝川五金"_s);
    type(w.DBEdit3, u"宁波市"_s);
    EXPECT_TRUE(w.btnSave->isEnabled());
    w.btnSaveClick();
    EXPECT_EQ(column("company", "comp_company"), QStringList{u"蓝川五金"_s});
    EXPECT_EQ(column("company", "comp_addr"), QStringList{u"宁波市"_s});
    EXPECT_FALSE(w.btnSave->isEnabled());
}

TEST_F(CompanyInfoTest, CancelDropsTheEdit)
{
    addCompany();
    TfrmCompanyInfo w;
    w.show();
    type(w.DBEdit3, u"别处"_s);
    QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(w.btnSave->isEnabled());
    EXPECT_EQ(w.DBEdit3->text(), u"宁波市北仑区"_s);
    EXPECT_EQ(column("company", "comp_addr"), QStringList{u"宁波市北仑区"_s});
}

// A save the database refuses (here a bank that does not exist) shows the
// fixed message, drops the edit and keeps the stored row.
TEST_F(CompanyInfoTest, RefusedSaveKeepsTheStoredRow)
{
    addCompany();
    db().exec("create trigger company_bank before update on company "
              "when new.comp_bankvalue is not null and new.comp_bankvalue not in (select id from bank) "
              "begin select raise(abort, 'no such bank'); end");
    TfrmCompanyInfo w;
    w.show();
    type(w.DBEdit2, u"王经理"_s);
    w.T_Company->fieldByName("comp_bankvalue")->setValue(999);
    w.btnSaveClick();

    // The window's text, with the database's reason beneath it.
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), kSaveFailed);
    EXPECT_TRUE(dialogs->lastDetails().contains("no such bank")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(w.T_Company->state(), lc::DatasetState::Browse);
    EXPECT_FALSE(w.btnSave->isEnabled());
    EXPECT_EQ(w.DBEdit2->text(), QString());
    EXPECT_EQ(column("company", "comp_corp"), QStringList{"<null>"});
    EXPECT_EQ(column("company", "comp_bankvalue"), QStringList{"<null>"});
}

// A bank added in base settings is offered at once by the company's bank
// drop-down, which stores its id.
TEST_F(CompanyInfoTest, BankFromBaseSettingsIsOfferedAndStoredById)
{
    addCompany();
    {
        TfrmBaseSetting settings;
        dialogs->answerInput(u"中国银行"_s);
        settings.ToolButton16Click();
        dialogs->answerInput(u"工商银行"_s);
        settings.ToolButton16Click();
        settings.done(lc::ModalOk);
    }
    QCoreApplication::processEvents();   // back in the event loop after the window closed
    const int icbc = db().scalar(u"select id from bank where bank_name = '工商银行'"_s).toInt();

    TfrmCompanyInfo w;
    w.show();
    w.DBLookupComboBox1->loadEntries();
    const int index = w.DBLookupComboBox1->findText(u"工商银行"_s);
    ASSERT_GE(index, 0);
    EXPECT_GE(w.DBLookupComboBox1->findText(u"中国银行"_s), 0);
    w.DBLookupComboBox1->setFocus();
    w.DBLookupComboBox1->setCurrentIndex(index);
    emit w.DBLookupComboBox1->activated(index);
    EXPECT_TRUE(w.btnSave->isEnabled());
    w.btnSaveClick();
    EXPECT_EQ(column("company", "comp_bankvalue"), QStringList{QString::number(icbc)});
    EXPECT_EQ(w.DBLookupComboBox1->text(), u"工商银行"_s);
}

} // namespace
