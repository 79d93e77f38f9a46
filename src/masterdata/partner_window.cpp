#include "masterdata/partner_window.h"

#include "datamodule/Datamodal.h"
#include "datamodule/document_counter.h"
#include "data/database.h"
#include "masterdata/Formminisearch.h"
#include "ui/db_widgets.h"
#include "ui/dialogs.h"
#include "ui/edit_helpers.h"
#include "ui/exception_handler.h"
#include "ui/page_control.h"
#include "ui/tool_bar.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace lc {

namespace {

const QString kNewMarker = QStringLiteral("vimbrac");
const QString kDeleteQuestion = QStringLiteral("您确定要删除吗？");
const QString kWarning = QStringLiteral("警告");

} // namespace

PartnerWindow::PartnerWindow(const PartnerConfig& config, QWidget* parent)
    : ListDetailWindow(parent), m_config(config)
{
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    resize(680, 540);

    // ---- datasets ----
    m_list = new QueryDataset(this);
    m_list->setObjectName(m_config.datasetName);
    m_list->setSql(listSql());
    m_source = new DataSource(m_list, this);
    m_source->setObjectName(m_config.sourceName);
    m_counter = new DocumentCounter(m_config.counterCategory, this);
    T_Serial = m_counter->dataset();

    // ---- toolbar and pages ----
    buildToolbar();
    createPages({m_config.pageControlName, m_config.listPageName, m_config.listPageCaption,
                 m_config.detailPageName, m_config.detailPageCaption});
    pages = pageControl();
    listPage = ListDetailWindow::listPage();
    detailPage = ListDetailWindow::detailPage();

    DBGrid1 = new DbGrid(listPage);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(m_source);
    DBGrid1->setColumns(m_config.listColumns);
    auto* listLay = new QVBoxLayout(listPage);
    listLay->setContentsMargins(2, 2, 2, 2);
    listLay->addWidget(DBGrid1);

    buildDetailPage();

    // Shows the new-record state: hidden, compared as exact text.
    Edit1 = new ModeFlagEdit(this, QStringLiteral("Edit1"));
    Edit1->hide();

    // ---- handlers ----
    connectGuarded(DBGrid1, &DbGrid::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connectGuarded(m_list, &Dataset::stateChanged, this, [this] { DataSourceStateChange(); });

    if (!m_config.centreOnOwner || !parent) {
        if (QScreen* s = screen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    // With an owner, a dialog shows centred on it by itself.

    FormCreate();
}

PartnerWindow::~PartnerWindow() = default;

QString PartnerWindow::listSql() const
{
    return QStringLiteral("select * from %1 order by %2").arg(m_config.table, m_config.orderBy);
}

void PartnerWindow::buildToolbar()
{
    QHBoxLayout* lay = createToolBar(QStringLiteral("Panel1"), false);
    s_xinjian = addTool(lay, QStringLiteral("s_xinjian"), QStringLiteral("新建"), QStyle::SP_FileIcon,
                        [this] { s_xinjianClick(); });
    s_shanchuhang = addTool(lay, QStringLiteral("s_shanchuhang"), QStringLiteral("删除"), QStyle::SP_TrashIcon,
                            [this] { s_shanchuhangClick(); });
    s_baocun = addTool(lay, QStringLiteral("s_baocun"), QStringLiteral("保存"), QStyle::SP_DialogSaveButton,
                       [this] { s_baocunClick(); });
    s_chaxun = addTool(lay, QStringLiteral("s_chaxun"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView,
                       [this] { s_chaxunClick(); });
    s_dayin = addTool(lay, QStringLiteral("s_dayin"), QStringLiteral("打印"), QStyle::SP_FileDialogDetailedView,
                      [this] { s_dayinClick(); });
    SpeedButton1 = addTool(lay, QStringLiteral("SpeedButton1"), QStringLiteral("修正编号"),
                           QStyle::SP_BrowserReload, [this] { SpeedButton1Click(); });
    lay->addStretch();
    s_tuichu = addTool(lay, QStringLiteral("s_tuichu"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton,
                       [this] { s_tuichuClick(); });
    s_baocun->setEnabled(false);
}

void PartnerWindow::buildDetailPage()
{
    auto* grid = new QGridLayout(detailPage);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto label = [&](const QString& text, int row, int col, QWidget* buddy) {
        auto* l = new QLabel(text, detailPage);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        grid->addWidget(l, row, col);
        return l;
    };
    auto edit = [&](int number, const QString& field, const QString& caption, int row, int col,
                    int span = 1) {
        auto* e = new DbEdit(detailPage);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(number));
        e->setDataSource(m_source, field);
        label(caption, row, col, e);
        grid->addWidget(e, row, col + 1, 1, span);
        return e;
    };
    auto lookup = [&](const char* name, const QString& field, DataSource* list, const char* key,
                      const char* shown, const QString& caption, int row, int col) {
        auto* c = new DbLookupComboBox(detailPage);
        c->setObjectName(QLatin1String(name));
        c->setDataSource(m_source, field);
        if (list)
            c->setListSource(list, QLatin1String(key), QLatin1String(shown));
        label(caption, row, col, c);
        grid->addWidget(c, row, col + 1);
        return c;
    };
    auto memo = [&](const char* name, const QString& field, const QString& caption, int row) {
        auto* m = new DbMemo(detailPage);
        m->setObjectName(QLatin1String(name));
        m->setDataSource(m_source, field);
        m->setMinimumHeight(60);
        QLabel* l = label(caption, row, 0, m);
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(m, row, 1, 1, 3);
        return m;
    };

    DBEdit1 = edit(1, column("no"), QStringLiteral("编    号"), 0, 0);
    DBEdit1->setReadOnly(true);   // the number comes from the counter only
    DBEdit2 = edit(2, column("company"), QStringLiteral("名    称"), 1, 0, 3);
    DBEdit3 = edit(3, column("addr"), QStringLiteral("地    址"), 2, 0, 3);
    DBEdit4 = edit(4, column("zip"), QStringLiteral("邮政编码"), 3, 0);
    DBEdit5 = edit(5, column("web"), QStringLiteral("公司网址"), 3, 2);
    DBEdit6 = edit(6, column("name"), QStringLiteral("联 系 人"), 4, 0);
    DBEdit7 = edit(7, column("email"), QStringLiteral("电子邮件"), 4, 2);
    DBEdit8 = edit(8, column("phone"), QStringLiteral("联系电话"), 5, 0);
    DBLookupComboBox1 = lookup("DBLookupComboBox1", m_config.zoneColumn, DM ? DM->DS_Zone : nullptr,
                               "id", "zone_name", QStringLiteral("所属地区"), 5, 2);
    DBEdit10 = edit(10, column("fax"), QStringLiteral("传    真"), 6, 0);
    DBEdit11 = edit(11, column("mobile"), m_config.mobileLabel, 6, 2);
    DBLookupComboBox2 = lookup("DBLookupComboBox2", column("bankvalue"), DM ? DM->DS_Bank : nullptr,
                               "id", "bank_name", QStringLiteral("开户银行"), 7, 0);
    DBEdit13 = edit(13, column("accounts"), m_config.accountsLabel, 7, 2);
    DBMemo1 = memo("DBMemo1", m_config.needColumn, m_config.needLabel, 8);
    if (!m_config.needHint.isEmpty())
        DBMemo1->setToolTip(m_config.needHint);
    DBMemo2 = memo("DBMemo2", column("memo"), m_config.memoLabel, 9);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(8, 1);
    grid->setRowStretch(9, 1);
}

// ---------------------------------------------------------------------------

// Called by the constructor (an entry point, not a signal: it guards itself).
void PartnerWindow::FormCreate()
{
    guard([this] {
        showListPage();
        openDatasets();
    });
}

void PartnerWindow::openDatasets()
{
    if (!m_list->isActive())
        m_list->open();
    m_counter->open();
}

void PartnerWindow::setNewUnsaved(bool on)
{
    m_newUnsaved = on;
    if (on)
        Edit1->set(kNewMarker);
    else
        Edit1->clearFlag();
}

// The number of a record New made and nobody saved goes back.
void PartnerWindow::giveBack()
{
    if (!m_newUnsaved)
        return;
    const QString number = m_newNumber;
    // The unsaved row goes with the dataset; what New stored is handled below.
    m_list->close();
    // An empty number names no record of its own (other records may carry
    // an empty number too), so there is nothing to give back or remove.
    if (number.isEmpty())
        return;
    // In one step: the record with the number is removed and the counter set
    // back to the number, as long as no other window has taken a number since.
    if (m_counter->giveBack(number, m_config.table, column("no")))
        return;
    // The counter has moved on: the number stays spent, but the unsaved
    // record still goes.
    m_list->execSql(QStringLiteral("delete from %1 where %2 = ?").arg(m_config.table, column("no")),
                    {number});
}

void PartnerWindow::closeDatasets()
{
    m_list->close();
    m_counter->close();
}

void PartnerWindow::s_tuichuClick()
{
    close();
}

void PartnerWindow::DBGrid1DblClick()
{
    openDatasets();
    showDetailPage();
}

void PartnerWindow::DataSourceStateChange()
{
    s_baocun->setEnabled(m_list->isEditing());
}

bool PartnerWindow::SaveNot()
{
    return !askDiscardChanges(m_list);
}

bool PartnerWindow::PageControlChanging()
{
    return pageMayChange();
}

void PartnerWindow::s_xinjianClick()
{
    // The list is read before a number is taken, so that a list the
    // database could not give costs no number.
    openDatasets();
    showDetailPage();
    // A pending record is stored before a number is taken, so that a
    // record the database refuses costs no number.
    if (!storePending())
        return;

    // The counter rises now, before the record exists, from the value the
    // database holds (another window's New never refuses this one).
    QString number;
    try {
        number = m_counter->takeAndRaise();
    } catch (const CounterError&) {
        // No room left in six digits: the record gets an empty number and
        // the counter rises all the same.
        m_counter->raiseByOne();
    }
    m_newNumber = number;
    m_list->append();
    m_list->fieldByName(column("no"))->setAsString(number);
    setNewUnsaved(true);
    DBEdit2->setFocus();
}

bool PartnerWindow::companyTaken() const
{
    const QString company = m_list->fieldByName(column("company"))->asString();
    QString sql = QStringLiteral("select count(*) from %1 where %2 = ?").arg(m_config.table, column("company"));
    QVariantList params{company};
    // A stored record is not its own duplicate.
    if (Field* id = m_list->findField(QStringLiteral("id")); id && !id->isNull()) {
        sql += QStringLiteral(" and id <> ?");
        params << id->value();
    }
    try {
        return m_list->database().scalar(sql, params).toInt() > 0;
    } catch (const DataError&) {
        return false;   // the original failure is what counts
    }
}

bool PartnerWindow::postPending(const std::function<void()>& post)
{
    try {
        post();
    } catch (const DataError&) {
        // A company name another record has: the window's refusal. Another
        // refusal of the data is the same text with the cause beneath it; a
        // failure of the database itself (busy, connection lost) its cause alone.
        // The row stays as it is so the user can correct it or save again.
        if (companyTaken())
            Dialogs::instance().message(m_config.saveFailedText);
        else
            showCurrentFailure(m_config.saveFailedText);
        return false;
    }
    return true;
}

bool PartnerWindow::storePending()
{
    if (!m_list->isEditing())
        return true;
    if (!postPending([this] { m_list->checkBrowseMode(); }))
        return false;
    if (m_config.refreshAfterSave)
        m_list->refresh();
    return true;
}

void PartnerWindow::s_baocunClick()
{
    openDatasets();
    if (!postPending([this] { m_list->post(); }))
        return;
    setNewUnsaved(false);
    if (m_config.refreshAfterSave)
        m_list->refresh();
}

void PartnerWindow::s_shanchuhangClick()
{
    openDatasets();
    if (!m_list->isActive() || m_list->isEmpty())
        return;
    if (!Dialogs::instance().question(kDeleteQuestion, kWarning))
        return;
    m_list->remove();
}

void PartnerWindow::s_chaxunClick()
{
    openDatasets();
    auto dialog = std::make_unique<TfrmMiniSearch>(this);
    dialog->setFieldCaptions(m_config.searchCaptions);
    Dialogs::instance().execModal(dialog.get());
    // Whichever way the dialog was closed, a text searches.
    const QString text = dialog->searchText();
    const int which = dialog->fieldIndex();
    dialog.reset();
    if (text.isEmpty() || which < 0 || which >= m_config.searchColumns.size())
        return;
    const QString field = m_config.searchColumns.at(which);
    if (m_config.search == PartnerConfig::Search::Contains) {
        // Substring, case-insensitive; quote, % and _ match themselves.
        const Dialect& dialect = m_list->database().dialect();
        m_list->close();
        m_list->setSql(QStringLiteral("select * from %1 where %2 order by %3")
                           .arg(m_config.table, dialect.likeInsensitive(field, QStringLiteral("?")),
                                m_config.orderBy),
                       {Dialect::containsPattern(text)});
        m_list->open();
    } else {
        // Exact match on the loaded list; it stays filtered until the next
        // search or the close. Switching the filter stores a pending edit.
        if (!storePending())
            return;
        m_list->setFiltered(false);
        m_list->setFilter({{field, text}});
        m_list->setFiltered(true);
    }
}

void PartnerWindow::s_dayinClick()
{
    // Nothing is printed from these windows.
}

void PartnerWindow::SpeedButton1Click()
{
    m_counter->raiseByOne();
}

} // namespace lc
