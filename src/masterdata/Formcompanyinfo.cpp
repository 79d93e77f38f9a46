#include "masterdata/Formcompanyinfo.h"

#include "datamodule/Datamodal.h"
#include "data/errors.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmCompanyInfo::TfrmCompanyInfo(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompanyInfo"));
    setWindowTitle(u"公司基本信息"_s);
    setFixedSize(451, 428);

    T_Company = new lc::TableDataset(QStringLiteral("company"), this);
    T_Company->setObjectName(QStringLiteral("T_Company"));
    DS_Company = new lc::DataSource(T_Company, this);
    DS_Company->setObjectName(QStringLiteral("DS_Company"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);

    // Header panel with a fixed title.
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel1"));
    header->setFrameShape(QFrame::StyledPanel);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xF0, 0xFA));
    header->setPalette(pal);
    header->setFixedHeight(52);
    auto* headerLayout = new QHBoxLayout(header);
    Label1 = new QLabel(u"本公司基本信息"_s, header);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    Label1->setFont(f);
    headerLayout->addWidget(Label1);
    headerLayout->addStretch();
    layout->addWidget(header);

    auto* group = new QGroupBox(u"基本信息"_s, this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);

    int row = 0;
    auto addRow = [&](const QString& label, QWidget* editor) {
        auto* l = new QLabel(label, group);
        l->setBuddy(editor);
        grid->addWidget(l, row, 0);
        grid->addWidget(editor, row, 1);
        ++row;
    };
    auto addEdit = [&](lc::DbEdit*& edit, int number, const QString& label, const char* column) {
        edit = new lc::DbEdit(group);
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(number));
        edit->setDataSource(DS_Company, QString::fromLatin1(column));
        addRow(label, edit);
    };
    addEdit(DBEdit1, 1, u"名    称"_s, "comp_company");
    addEdit(DBEdit2, 2, u"负 责 人"_s, "comp_corp");
    addEdit(DBEdit3, 3, u"地    址"_s, "comp_addr");
    addEdit(DBEdit4, 4, u"电    话"_s, "comp_phone");
    addEdit(DBEdit5, 5, u"传    真"_s, "comp_fax");
    addEdit(DBEdit6, 6, u"邮    编"_s, "comp_zip");
    addEdit(DBEdit7, 7, u"网    址"_s, "comp_web");

    // The bank is picked from the banks of base settings; the row keeps its id.
    DBLookupComboBox1 = new lc::DbLookupComboBox(group);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setDataSource(DS_Company, QStringLiteral("comp_bankvalue"));
    if (DM)
        DBLookupComboBox1->setListSource(DM->DS_Bank, QStringLiteral("id"), QStringLiteral("bank_name"));
    addRow(u"开户银行"_s, DBLookupComboBox1);

    addEdit(DBEdit8, 8, u"帐    号"_s, "comp_counts");
    addEdit(DBEdit9, 9, u"电子信箱"_s, "comp_email");
    grid->setColumnStretch(1, 1);
    layout->addWidget(group, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSave = new QPushButton(u"保存修改"_s, this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    btnCancel = new QPushButton(u"放弃修改"_s, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnSave);
    buttons->addSpacing(24);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    // Saving is possible only while there is an edit to save.
    lc::bindEnabledWhileEditing(btnSave, T_Company);
    lc::connectGuarded(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    lc::connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // The window shows and edits the table's first row (an empty table gets
    // its first row when the user types and saves).
    T_Company->open();
}

TfrmCompanyInfo::~TfrmCompanyInfo()
{
    T_Company->close();
}

void TfrmCompanyInfo::btnSaveClick()
{
    try {
        T_Company->post();
    } catch (const lc::Abort&) {
        throw;
    } catch (const std::exception&) {
        // The window's own text with the cause beneath it. The stored row
        // stays as it was; the window shows it again. When the database was
        // busy or the connection lost (its cause alone is shown), what was
        // typed stays, still unsaved, and saving again stores it.
        lc::showCurrentFailure(u"银行不正确，或者数据出错请联系管理员"_s);
        if (!lc::notTheInput(std::current_exception()))
            T_Company->cancel();
    }
}

void TfrmCompanyInfo::btnCancelClick()
{
    T_Company->cancel();
}

void TfrmCompanyInfo::done(int result)
{
    T_Company->close();
    QDialog::done(result);
}
