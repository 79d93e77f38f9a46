/*
 * Builds a printed report from a layout and the datasets of the window that opens it. dataset()
 * resolves each name the layout uses: first through explicit bindings, then through the opener's
 * children, and finally through a company table the window opens itself. The setters change the
 * layout's items in place before printing. pageModel() lays the report out at the pinned or
 * current print time. preview() and exportPdf() turn that model into a modal preview or a PDF
 * file, and turn layout and data failures into a message.
 */
#include "reports/report_window.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "reports/report_engine.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QWidget>

namespace lc {

namespace {

// Said when the rows of a report cannot be read; beneath it the cause, or
// the cause alone when the database failed for a reason of its own.
const QString kRowsUnreadable = QStringLiteral("读取报表数据失败，报表无法生成。");

} // namespace

ReportWindow::ReportWindow(const QString& layoutName, QObject* owner)
    : ReportWindow(ReportLayout::load(layoutName), owner)
{
}

ReportWindow::ReportWindow(ReportLayout layout, QObject* owner)
    : m_layout(std::move(layout)), m_owner(owner), m_page(m_layout.pageLayout())
{
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::bind(const QString& name, Dataset* dataset)
{
    m_bound.insert(name, dataset);
}

Dataset* ReportWindow::dataset(const QString& fullName) const
{
    // Lookup order: the full name bound as given, then the component part bound alone, then a
    // child of the owner whose object name is that component. For "frmOutStock.Q_GoodsInfo", a
    // binding of "Q_GoodsInfo" is used when the full name has none.
    if (Dataset* d = m_bound.value(fullName))
        return d;
    const QString component = splitDatasetName(fullName).second;
    if (Dataset* d = m_bound.value(component))
        return d;
    // An empty component skips findChild, which would otherwise match any Dataset child by any
    // name.
    if (m_owner && !component.isEmpty())
        if (Dataset* d = m_owner->findChild<Dataset*>(component))
            return d;
    // Checked only after the opener's own lookup fails, so an opener that offers a T_Company
    // dataset of its own is used first; the name is matched without regard to case.
    if (component.compare(QLatin1String("T_Company"), Qt::CaseInsensitive) == 0)
        return companyDataset();
    return nullptr;
}

Dataset* ReportWindow::companyDataset() const
{
    if (!m_company) {
        auto* company = new TableDataset(QStringLiteral("company"));
        // m_company owns the dataset before open() runs. After a failed open it stays set, so
        // later lookups get the same closed dataset and do not retry.
        m_company.reset(company);
        company->setObjectName(QStringLiteral("T_Company"));
        company->setReadOnly(true);
        try {
            company->open();
        } catch (const DataError& e) {
            // Printed without the company line (a closed dataset prints empty).
            qWarning("report %s: company information unreadable: %s %s", qPrintable(m_layout.name),
                     qPrintable(e.message()), qPrintable(e.details()));
        }
    }
    return m_company.get();
}

QStringList ReportWindow::contractProblems() const
{
    QStringList problems;
    for (const QString& name : m_layout.datasetNames())
        if (!dataset(name))
            problems << name;
    // A missing dataset was already reported once by name and is skipped here. Fields are checked
    // only on an active dataset, so a closed one reports no missing fields.
    for (const DatasetFieldRef& r : m_layout.datasetFieldRefs()) {
        Dataset* d = dataset(r.dataset);
        if (d && d->isActive() && !d->findField(r.field))
            problems << r.dataset + QLatin1Char('.') + r.field;
    }
    return problems;
}

bool ReportWindow::setLabel(const QString& id, const QString& text)
{
    const QList<ReportItem*> items = m_layout.itemsById(id);
    bool found = false;
    for (ReportItem* it : items)
        if (it->type == ReportItemType::Label || it->type == ReportItemType::Memo) {
            // A memo takes the text split at "\n" as its lines; a label takes the whole text.
            // Items of other types with this id are left alone and do not count as found.
            if (it->type == ReportItemType::Memo)
                it->lines = text.split(QLatin1Char('\n'));
            else
                it->text = text;
            found = true;
        }
    if (!found)
        qWarning("report %s: no label '%s'", qPrintable(m_layout.name), qPrintable(id));
    return found;
}

bool ReportWindow::setItemEnabled(const QString& id, bool enabled)
{
    const QList<ReportItem*> items = m_layout.itemsById(id);
    // Every item with the id is switched, whatever its type.
    for (ReportItem* it : items)
        it->enabled = enabled;
    if (items.isEmpty())
        qWarning("report %s: no item '%s'", qPrintable(m_layout.name), qPrintable(id));
    return !items.isEmpty();
}

bool ReportWindow::addMemoLine(const QString& id, const QString& line)
{
    bool found = false;
    // Lines are appended to what the memo already holds; items with this id that are not memos are
    // ignored.
    for (ReportItem* it : m_layout.itemsById(id))
        if (it->type == ReportItemType::Memo) {
            it->lines << line;
            found = true;
        }
    if (!found)
        qWarning("report %s: no memo '%s'", qPrintable(m_layout.name), qPrintable(id));
    return found;
}

PageModel ReportWindow::pageModel() const
{
    return pageModel(m_page);
}

PageModel ReportWindow::pageModel(const QPageLayout& page) const
{
    // Without a pinned time, each call stamps its own current time.
    const QDateTime now = m_printTime.isValid() ? m_printTime : QDateTime::currentDateTime();
    return layoutReport(
        m_layout, [this](const QString& name) { return dataset(name); }, now, page);
}

void ReportWindow::preview()
{
    // Pins the print time on first preview, so the pages shown and anything printed from them
    // carry one moment. Later previews and exportPdf() on this window reuse it.
    if (!m_printTime.isValid())
        m_printTime = QDateTime::currentDateTime();
    PageModel model;
    try {
        model = pageModel();
    } catch (const ReportError& e) {
        Dialogs::instance().message(e.message(), caption(), MessageIcon::Error);
        return;
    } catch (const DataError&) {
        showFailure(kRowsUnreadable, std::current_exception(), caption());
        return;
    }
    // The dialog gets the owner as its parent only while the owner still exists and is a widget;
    // otherwise it has no parent.
    ReportPreview dlg(this, std::move(model), qobject_cast<QWidget*>(m_owner.data()));
    Dialogs::instance().execModal(&dlg);
}

bool ReportWindow::exportPdf(const QString& path, QString* error) const
{
    PageModel model;
    try {
        model = pageModel();
    } catch (const ReportError& e) {
        if (error)
            *error = e.message();
        return false;
    } catch (const DataError&) {
        // With no dialog to show, the cause is logged, and the same text goes to the caller.
        logCurrentException();
        if (error)
            *error = failureText(kRowsUnreadable, std::current_exception());
        return false;
    }
    return writeReportPdf(model, path, error);
}

} // namespace lc
