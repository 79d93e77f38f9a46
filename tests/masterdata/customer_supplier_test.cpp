// Customers and suppliers: numbers from the counter at New, the give-back of
// an unused number at close, save and delete, the two searches, the counter
// correction, and what other windows see of the records.
#include "data/schema.h"
#include "masterdata/Formcustomer.h"
#include "masterdata/Formminisearch.h"
#include "masterdata/Formsupplier.h"
#include "ui/db_grid.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/page_control.h"
#include "window_test.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { Customer, Supplier };

struct KindInfo {
    QString table, prefix, category, saveFailed, name;
};

KindInfo kindInfo(Kind k)
{
    if (k == Kind::Customer)
        return {"customer", "cust_", "KH", u"客户公司名重复或者地区和银行不正确"_s, "Customer"};
    return {"supplier", "supp_", "GYS", u"公司名重复或者地区名和银行名不正确"_s, "Supplier"};
}

// Replaces the text of `edit` as a user types it.
void type(QLineEdit* edit, const QString& text)
{
    lctest::typeInto(edit, text);
}

// What the tests need on either driver: the window-test fixture (data
// module, scripted dialogs) and plain reads of the database.
template <class Base>
class PartnerFixture : public lctest::WindowFixture<Base> {
protected:
    std::unique_ptr<lc::PartnerWindow> open(Kind k)
    {
        std::unique_ptr<lc::PartnerWindow> w;
        if (k == Kind::Customer)
            w = std::make_unique<TfrmCustomer>();
        else
            w = std::make_unique<TfrmSupplier>();
        w->show();
        return w;
    }

    int counter(Kind k)
    {
        return this->db()
            .scalar("select Seri_Num from Serial where seri_cata = ?", {kindInfo(k).category})
            .toInt();
    }
    void setCounter(Kind k, int n)
    {
        this->db().execute("update Serial set Seri_Num = ? where seri_cata = ?", {n, kindInfo(k).category});
    }
    // "number|company" of every row, in id order.
    QStringList rows(Kind k)
    {
        const KindInfo i = kindInfo(k);
        QSqlQuery q = this->db().exec(
            QStringLiteral("select %1no, %1company from %2 order by id").arg(i.prefix, i.table));
        QStringList r;
        while (q.next())
            r << q.value(0).toString() + "|" + q.value(1).toString();
        return r;
    }
    void addRow(Kind k, const QString& number, const QString& company, const QString& contact = {},
                const QString& addr = {})
    {
        const KindInfo i = kindInfo(k);
        this->db().execute(QStringLiteral("insert into %2 (%1no, %1company, %1name, %1addr) values (?, ?, ?, ?)")
                               .arg(i.prefix, i.table),
                           {number, company, contact, addr});
    }
};

// ---------------------------------------------------------------------------
// Window tests on SQLite, each for both windows.

class PartnerWindowBase : public PartnerFixture<lctest::SqliteTest> {};

class PartnerWindowTest : public PartnerWindowBase, public ::testing::WithParamInterface<Kind> {
protected:
    Kind kind() const { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Windows, PartnerWindowTest, ::testing::Values(Kind::Customer, Kind::Supplier),
                         [](const auto& p) { return kindInfo(p.param).name.toStdString(); });

// The table keeps every column the windows show, and a company name once.
TEST_P(PartnerWindowTest, TableHasEveryColumnAndUniqueCompany)
{
    const KindInfo i = kindInfo(kind());
    const QStringList suffixes{"no",  "company", "addr",   "zip",       "web",      "name",
                               "email", "phone", "fax",    "mobile",    "bankvalue", "accounts",
                               "memo"};
    for (const QString& s : suffixes)
        EXPECT_NE(lc::Schema::global().column(i.table, i.prefix + s), nullptr) << s.toStdString();
    EXPECT_NE(lc::Schema::global().column(i.table, "usecount"), nullptr);
    const QStringList own = kind() == Kind::Customer ? QStringList{"cust_zonevalue", "cust_need"}
                                                     : QStringList{"supp_zonenvalue", "supp_supply"};
    for (const QString& c : own)
        EXPECT_NE(lc::Schema::global().column(i.table, c), nullptr) << c.toStdString();

    addRow(kind(), "000001", u"蓝川五金"_s);
    EXPECT_THROW(addRow(kind(), "000002", u"蓝川五金"_s), lc::DataError);
}

// New takes the counter's number at once; closing without saving gives it
// back and leaves no record.
TEST_P(PartnerWindowTest, NewThenCloseGivesTheNumberBack)
{
    setCounter(kind(), 7);
    auto w = open(kind());
    EXPECT_FALSE(w->s_baocun->isEnabled());
    QTest::mouseClick(w->s_xinjian, Qt::LeftButton);

    EXPECT_EQ(w->pages->currentWidget(), w->detailPage);
    EXPECT_EQ(w->DBEdit1->text(), "000007");
    EXPECT_TRUE(w->DBEdit1->field() && w->DBEdit1->isReadOnly());
    EXPECT_EQ(w->Edit1->text(), "vimbrac");
    EXPECT_TRUE(w->s_baocun->isEnabled());
    EXPECT_EQ(counter(kind()), 8);   // raised at New, before any save

    type(w->DBEdit2, u"蓝川五金"_s);
    QTest::mouseClick(w->s_tuichu, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(counter(kind()), 7);
    EXPECT_TRUE(rows(kind()).isEmpty());
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

TEST_P(PartnerWindowTest, NewSaveCloseKeepsRecordAndNumber)
{
    setCounter(kind(), 7);
    auto w = open(kind());
    w->s_xinjianClick();
    type(w->DBEdit2, u"蓝川五金"_s);
    type(w->DBEdit6, u"王经理"_s);
    QTest::mouseClick(w->s_baocun, Qt::LeftButton);
    EXPECT_EQ(w->Edit1->text(), QString());
    EXPECT_FALSE(w->s_baocun->isEnabled());
    w->close();
    EXPECT_EQ(counter(kind()), 8);
    EXPECT_EQ(rows(kind()), QStringList{u"000007|蓝川五金"_s});
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// The second New stores the first record; the close gives back only the
// second number.
TEST_P(PartnerWindowTest, NewTwiceGivesBackOnlyTheSecond)
{
    setCounter(kind(), 7);
    auto w = open(kind());
    w->s_xinjianClick();
    type(w->DBEdit2, u"甲公司"_s);
    w->s_xinjianClick();
    EXPECT_EQ(w->DBEdit1->text(), "000008");
    type(w->DBEdit2, u"乙公司"_s);
    EXPECT_EQ(counter(kind()), 9);
    w->close();
    EXPECT_EQ(counter(kind()), 8);
    EXPECT_EQ(rows(kind()), QStringList{u"000007|甲公司"_s});
}

// Leaving the detail page asks first; giving the new row up keeps the
// marker, so the number still goes back at close.
TEST_P(PartnerWindowTest, PageChangeQuestionKeepsTheMarker)
{
    setCounter(kind(), 7);
    auto w = open(kind());
    w->s_xinjianClick();
    type(w->DBEdit2, u"甲公司"_s);

    dialogs->answerQuestion(false, lc::discardChangesText());
    EXPECT_FALSE(w->pages->requestPage(0));
    EXPECT_EQ(w->pages->currentWidget(), w->detailPage);
    EXPECT_EQ(w->list()->state(), lc::DatasetState::Insert);

    dialogs->answerQuestion(true, lc::discardChangesText());
    EXPECT_TRUE(w->pages->requestPage(0));
    EXPECT_EQ(w->pages->currentWidget(), w->listPage);
    EXPECT_EQ(w->list()->state(), lc::DatasetState::Browse);
    EXPECT_EQ(w->Edit1->text(), "vimbrac");
    EXPECT_EQ(dialogs->shown().last().caption, u"警告"_s);

    w->close();
    EXPECT_EQ(counter(kind()), 7);
    EXPECT_TRUE(rows(kind()).isEmpty());
}

// "修正编号" skips one number without a record and without a question.
TEST_P(PartnerWindowTest, CorrectionSkipsOneNumber)
{
    setCounter(kind(), 7);
    auto w = open(kind());
    EXPECT_EQ(w->SpeedButton1->text(), u"修正编号"_s);
    QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(counter(kind()), 8);
    EXPECT_TRUE(rows(kind()).isEmpty());
    w->s_xinjianClick();
    EXPECT_EQ(w->DBEdit1->text(), "000008");
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// A company name that exists is refused with the window's message; the row
// and the marker stay so the user can correct the name.
TEST_P(PartnerWindowTest, DuplicateCompanyIsRefusedAndCanBeCorrected)
{
    addRow(kind(), "000001", u"蓝川五金"_s);
    setCounter(kind(), 2);
    auto w = open(kind());
    w->s_xinjianClick();
    type(w->DBEdit2, u"蓝川五金"_s);
    w->s_baocunClick();
    EXPECT_EQ(dialogs->messages(), QStringList{kindInfo(kind()).saveFailed});
    EXPECT_EQ(w->list()->state(), lc::DatasetState::Insert);
    EXPECT_EQ(w->Edit1->text(), "vimbrac");

    type(w->DBEdit2, u"蓝川五金二厂"_s);
    w->s_baocunClick();
    EXPECT_EQ(w->Edit1->text(), QString());
    w->close();
    EXPECT_EQ(rows(kind()), (QStringList{u"000001|蓝川五金"_s, u"000002|蓝川五金二厂"_s}));
    EXPECT_EQ(counter(kind()), 3);
}

// A pending record the database refuses is not stored by New, and costs no
// number: New stops with the save message.
TEST_P(PartnerWindowTest, NewWithRefusedPendingRecordTakesNoNumber)
{
    addRow(kind(), "000001", u"蓝川五金"_s);
    setCounter(kind(), 2);
    auto w = open(kind());
    w->s_xinjianClick();
    type(w->DBEdit2, u"蓝川五金"_s);
    w->s_xinjianClick();
    EXPECT_EQ(dialogs->messages(), QStringList{kindInfo(kind()).saveFailed});
    EXPECT_EQ(counter(kind()), 3);
    EXPECT_EQ(w->DBEdit1->text(), "000002");
    w->close();
    EXPECT_EQ(counter(kind()), 2);
    EXPECT_EQ(rows(kind()), QStringList{u"000001|蓝川五金"_s});
}

TEST_P(PartnerWindowTest, DeleteAsksFirst)
{
    addRow(kind(), "000001", u"甲公司"_s);
    addRow(kind(), "000002", u"乙公司"_s);
    auto w = open(kind());
    w->list()->last();
    dialogs->answerQuestion(false, u"您确定要删除吗？"_s);
    QTest::mouseClick(w->s_shanchuhang, Qt::LeftButton);
    EXPECT_EQ(rows(kind()).size(), 2);
    dialogs->answerQuestion(true, u"您确定要删除吗？"_s);
    w->s_shanchuhangClick();
    EXPECT_EQ(rows(kind()), QStringList{u"000001|甲公司"_s});
    EXPECT_EQ(dialogs->shown().last().caption, u"警告"_s);

    // Nothing to delete: no question.
    w->list()->remove();
    w->s_shanchuhangClick();
    EXPECT_TRUE(rows(kind()).isEmpty());
}

// The number of a window whose counter another window has moved on is not
// given back; the unsaved record still goes, and nothing is shown.
TEST_P(PartnerWindowTest, MovedCounterKeepsNumberButRemovesRecord)
{
    setCounter(kind(), 7);
    auto a = open(kind());
    a->s_xinjianClick();
    type(a->DBEdit2, u"甲公司"_s);
    a->list()->post();   // stored without the save button (as a cursor move would)
    auto b = open(kind());
    b->s_xinjianClick();
    EXPECT_EQ(b->DBEdit1->text(), "000008");

    a->close();
    EXPECT_EQ(counter(kind()), 9);
    EXPECT_TRUE(rows(kind()).isEmpty());
    EXPECT_TRUE(dialogs->messages().isEmpty());

    b->close();
    EXPECT_EQ(counter(kind()), 8);
}

// Past six digits the number is empty: New still works and the counter
// rises; the close gives nothing back and leaves other records with an empty
// number alone.
TEST_P(PartnerWindowTest, EmptyNumberIsNeverGivenBack)
{
    addRow(kind(), "", u"旧公司"_s);
    setCounter(kind(), 1000000);
    auto w = open(kind());
    w->s_xinjianClick();
    EXPECT_EQ(w->DBEdit1->text(), QString());
    EXPECT_EQ(w->Edit1->text(), "vimbrac");
    EXPECT_EQ(counter(kind()), 1000001);
    type(w->DBEdit2, u"新公司"_s);
    w->close();
    EXPECT_EQ(counter(kind()), 1000001);
    EXPECT_EQ(rows(kind()), QStringList{u"|旧公司"_s});
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A record saved here is offered at once by the data module's list that
// other windows pick customers and suppliers from.
TEST_P(PartnerWindowTest, SavedRecordIsOfferedToOtherWindows)
{
    auto w = open(kind());
    w->s_xinjianClick();
    type(w->DBEdit2, u"蓝川五金"_s);
    w->s_baocunClick();
    QTest::qWait(0);
    QApplication::processEvents();
    lc::TableDataset* shared = kind() == Kind::Customer ? dm->T_Customer : dm->T_Supplier;
    EXPECT_TRUE(shared->locate(kindInfo(kind()).prefix + "company", u"蓝川五金"_s));
}

TEST_P(PartnerWindowTest, LooksRight)
{
    addRow(kind(), "000001", u"宁波蓝川五金有限公司"_s, u"王经理"_s, u"宁波市北仑区"_s);
    addRow(kind(), "000002", u"上海明光贸易公司"_s, u"李小姐"_s);
    const bool customer = kind() == Kind::Customer;
    db().execute(u"insert into zone (zone_name) values ('浙江宁波')"_s);
    db().execute(u"insert into bank (bank_name) values ('中国银行')"_s);
    db().execute(QStringLiteral("update %1 set %2 = 1, %3bankvalue = 1 where %3no = '000001'")
                     .arg(kindInfo(kind()).table, customer ? "cust_zonevalue" : "supp_zonenvalue",
                          kindInfo(kind()).prefix));
    QApplication::processEvents();
    auto w = open(kind());
    EXPECT_EQ(w->windowTitle(), customer ? u"客户基本信息"_s : u"供应商基本信息"_s);
    EXPECT_EQ(w->objectName(), customer ? "frmCustomer" : "frmSupplier");
    EXPECT_EQ(w->pages->objectName(), customer ? "PageControl" : "PageControl1");
    EXPECT_EQ(w->pages->tabText(0), customer ? u"客户列表"_s : u"供应商列表"_s);
    EXPECT_EQ(w->pages->tabText(1), customer ? u"客户详细资料"_s : u"供应商详细资料"_s);
    EXPECT_EQ(w->list()->objectName(), customer ? "T_Customer" : "T_Supplier");
    EXPECT_EQ(w->T_Serial->objectName(), "T_Serial");
    EXPECT_EQ(w->DBGrid1->columnCount(), 6);
    w->resize(680, 540);
    shot(*w, kindInfo(kind()).name + "_list");
    w->DBGrid1DblClick();
    EXPECT_EQ(w->pages->currentWidget(), w->detailPage);
    QApplication::processEvents();
    EXPECT_EQ(w->DBLookupComboBox1->text(), u"浙江宁波"_s);
    EXPECT_EQ(w->DBLookupComboBox2->text(), u"中国银行"_s);
    shot(*w, kindInfo(kind()).name + "_detail");
    w->close();
}

// ---------------------------------------------------------------------------
// Searches.

class SearchTest : public PartnerWindowBase {
protected:
    // Answers the find dialog: field `which`, text `text`, closed with `result`.
    void answerFind(int which, const QString& text, int result = lc::ModalOk)
    {
        dialogs->answerModal([=](QWidget* w) {
            auto* f = qobject_cast<TfrmMiniSearch*>(w);
            EXPECT_NE(f, nullptr);
            if (!f)
                return int(lc::ModalCancel);
            f->cbBox->setCurrentIndex(which);
            f->Edit1->setText(text);
            return result;
        });
    }
    QStringList shownCompanies(lc::PartnerWindow& w, const QString& field)
    {
        QStringList r;
        w.list()->first();
        while (!w.list()->eof()) {
            r << w.list()->fieldByName(field)->asString();
            w.list()->next();
        }
        return r;
    }
};

TEST_F(SearchTest, SubstringOnCompanyOrContact)
{
    addRow(Kind::Customer, "000001", u"宁波蓝川公司"_s, u"王经理"_s);
    addRow(Kind::Customer, "000002", u"上海贸易公司"_s, u"李经理"_s);
    addRow(Kind::Customer, "000003", u"O'Brien Trading"_s, u"Tom"_s);
    addRow(Kind::Customer, "000004", u"100%纯铜厂"_s, u"赵"_s);
    addRow(Kind::Customer, "000005", u"杭州_厂"_s, u"钱"_s);
    TfrmCustomer w;
    w.show();

    struct Case {
        int which;
        QString text;
        int result;
        QStringList expected;
    };
    const QList<Case> cases{
        {0, u"公司"_s, lc::ModalOk, {u"宁波蓝川公司"_s, u"上海贸易公司"_s}},
        {0, u"  o'brien "_s, lc::ModalOk, {u"O'Brien Trading"_s}},   // trimmed, any case, quote
        {0, u"%"_s, lc::ModalOk, {u"100%纯铜厂"_s}},
        {0, u"_"_s, lc::ModalOk, {u"杭州_厂"_s}},
        {1, u"经理"_s, lc::ModalOk, {u"宁波蓝川公司"_s, u"上海贸易公司"_s}},
        {1, u"公司"_s, lc::ModalOk, {}},
        {0, u"厂"_s, lc::ModalCancel, {u"100%纯铜厂"_s, u"杭州_厂"_s}},   // any close searches
    };
    for (const Case& c : cases) {
        answerFind(c.which, c.text, c.result);
        QTest::mouseClick(w.s_chaxun, Qt::LeftButton);
        EXPECT_EQ(shownCompanies(w, "cust_company"), c.expected) << c.text.toStdString();
    }
    EXPECT_TRUE(dialogs->messages().isEmpty());
    // The dialog offered the customer fields.
    dialogs->answerModal([](QWidget* f) {
        auto* box = f->findChild<QComboBox*>("cbBox");
        EXPECT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), u"客户名称"_s);
        EXPECT_EQ(box->itemText(1), u"联 系 人"_s);
        EXPECT_EQ(box->currentIndex(), 0);
        return int(lc::ModalCancel);
    });
    w.s_chaxunClick();
    w.close();
}

TEST_F(SearchTest, EmptyTextChangesNothing)
{
    addRow(Kind::Customer, "000001", u"甲公司"_s);
    addRow(Kind::Customer, "000002", u"乙公司"_s);
    TfrmCustomer w;
    w.show();
    w.list()->last();
    const QString sql = w.list()->sql();
    answerFind(0, u"   "_s);
    w.s_chaxunClick();
    EXPECT_EQ(w.list()->sql(), sql);
    EXPECT_EQ(w.list()->recNo(), 2);
    EXPECT_EQ(w.list()->recordCount(), 2);
    w.close();
}

TEST_F(SearchTest, SupplierExactOnFourFields)
{
    addRow(Kind::Supplier, "000001", u"宁波蓝川公司"_s, u"王经理"_s, u"北仑区"_s);
    addRow(Kind::Supplier, "000002", u"O'Brien"_s, u"Tom"_s, u"上海"_s);
    addRow(Kind::Supplier, "000003", u"蓝川"_s, u"王经理"_s, u"北仑"_s);
    TfrmSupplier w;
    w.show();

    struct Case {
        int which;
        QString text;
        QStringList expected;
    };
    const QList<Case> cases{
        {0, u"000002"_s, {u"O'Brien"_s}},
        {1, u"蓝川"_s, {u"蓝川"_s}},                        // no substring
        {1, u"O'Brien"_s, {u"O'Brien"_s}},                  // a quote matches itself
        {1, u"o'brien"_s, {}},                              // exact, case included
        {2, u"北仑区"_s, {u"宁波蓝川公司"_s}},
        {1, u"公司"_s, {}},
        {3, u"王经理"_s, {u"宁波蓝川公司"_s, u"蓝川"_s}},
    };
    for (const Case& c : cases) {
        answerFind(c.which, c.text);
        w.s_chaxunClick();
        EXPECT_EQ(shownCompanies(w, "supp_company"), c.expected) << c.text.toStdString();
    }
    // An empty text keeps the last filter.
    answerFind(0, QString());
    w.s_chaxunClick();
    EXPECT_EQ(shownCompanies(w, "supp_company"), (QStringList{u"宁波蓝川公司"_s, u"蓝川"_s}));
    w.close();
}

// ---------------------------------------------------------------------------
// The counter paths of the window on both drivers.

class PartnerCounterTest : public PartnerFixture<lctest::DbTest> {};
LC_BOTH_BACKENDS(PartnerCounterTest);

// Two customer windows on the "KH" counter: the second one's New, from a
// window that read the counter before the first one's, takes the following
// number with no box. Each close gives back its own number while the
// counter still stands right after it.
TEST_P(PartnerCounterTest, TwoWindowsOnOneCounter)
{
    setCounter(Kind::Customer, 7);
    auto a = open(Kind::Customer);
    auto b = open(Kind::Customer);
    a->s_xinjianClick();
    EXPECT_EQ(a->DBEdit1->text(), "000007");

    QTest::mouseClick(b->s_xinjian, Qt::LeftButton);
    EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join(" | ").toStdString();
    EXPECT_EQ(b->DBEdit1->text(), "000008");
    EXPECT_EQ(counter(Kind::Customer), 9);
    type(b->DBEdit2, u"乙公司"_s);
    b->s_baocunClick();

    // a's number cannot go back: b has taken the next one.
    a->list()->fieldByName("cust_company")->setAsString(u"甲公司"_s);
    a->list()->post();
    a->close();
    b->close();
    EXPECT_EQ(counter(Kind::Customer), 9);
    EXPECT_EQ(rows(Kind::Customer), QStringList{u"000008|乙公司"_s});
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// "修正编号" after New: closing gives back the new number and the skipped
// one while the counter stands where this window left it. Once another
// window has taken a number in between, nothing comes back, not even after
// a later skip from the counter as it then stands.
TEST_P(PartnerCounterTest, CloseAfterCorrectionGivesBackWhatThisWindowSkipped)
{
    for (Kind k : {Kind::Customer, Kind::Supplier}) {
        SCOPED_TRACE(kindInfo(k).name.toStdString());
        setCounter(k, 7);
        auto w = open(k);
        w->s_xinjianClick();
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(counter(k), 9);
        w->close();
        EXPECT_EQ(counter(k), 7);
        EXPECT_TRUE(rows(k).isEmpty());
    }

    auto a = open(Kind::Customer);
    a->s_xinjianClick();   // 000007
    auto b = open(Kind::Customer);
    b->s_xinjianClick();   // 000008
    type(b->DBEdit2, u"乙公司"_s);
    b->s_baocunClick();
    QTest::mouseClick(a->SpeedButton1, Qt::LeftButton);   // from a's stale copy: refused
    EXPECT_EQ(dialogs->messages(), QStringList{lc::ConflictError().message()});
    QTest::mouseClick(a->SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(counter(Kind::Customer), 10);
    a->close();
    b->close();
    EXPECT_EQ(counter(Kind::Customer), 10);
    EXPECT_EQ(rows(Kind::Customer), QStringList{u"000008|乙公司"_s});
}

TEST_P(PartnerCounterTest, GiveBackAndSaveOnSupplier)
{
    setCounter(Kind::Supplier, 41);
    auto w = open(Kind::Supplier);
    w->s_xinjianClick();
    type(w->DBEdit2, u"甲公司"_s);
    w->s_baocunClick();
    w->s_xinjianClick();
    type(w->DBEdit2, u"O'Brien"_s);
    w->close();
    EXPECT_EQ(counter(Kind::Supplier), 42);
    EXPECT_EQ(rows(Kind::Supplier), QStringList{u"000041|甲公司"_s});
    EXPECT_TRUE(dialogs->messages().isEmpty());
}

// A save refused for another reason than a company name that exists shows
// the window's save text with the database's reason beneath it; the new
// record stays to be saved again, and its number still goes back at close.
TEST_P(PartnerCounterTest, OtherRefusalShowsTheSaveTextWithTheDatabasesMessage)
{
    setCounter(Kind::Customer, 7);
    if (db().driver() == lc::Driver::PostgreSQL) {
        db().execute("CREATE FUNCTION refuse_customer() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$ BEGIN RAISE EXCEPTION 'customers are locked'; END $$");
        db().execute("CREATE TRIGGER refuse_customer BEFORE INSERT ON customer "
                     "FOR EACH ROW EXECUTE FUNCTION refuse_customer()");
    } else {
        db().execute("CREATE TRIGGER refuse_customer BEFORE INSERT ON customer "
                     "BEGIN SELECT RAISE(ABORT, 'customers are locked'); END");
    }
    auto w = open(Kind::Customer);
    QTest::mouseClick(w->s_xinjian, Qt::LeftButton);
    type(w->DBEdit2, u"甲公司"_s);
    QTest::mouseClick(w->s_baocun, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages().size(), 1);
    EXPECT_EQ(dialogs->lastMessage().section('\n', 0, 0), kindInfo(Kind::Customer).saveFailed);
    EXPECT_TRUE(dialogs->lastDetails().contains("customers are locked")) << dialogs->lastDetails().toStdString();
    EXPECT_EQ(w->list()->state(), lc::DatasetState::Insert);
    EXPECT_TRUE(w->newRecordUnsaved());
    w->close();
    EXPECT_EQ(counter(Kind::Customer), 7);
    EXPECT_TRUE(rows(Kind::Customer).isEmpty());
}

} // namespace
