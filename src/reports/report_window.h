#pragma once
// A report opened by a window: the layout, the opener's datasets and what the
// opener sets before the preview. Used in a few lines by a printing window:
//
//     lc::ReportWindow rep(QStringLiteral("TfrmRDOutstock"), this);
//     rep.setLabel(QStringLiteral("QRLabel33"), capitals);   // optional
//     rep.preview();                                         // modal
//
// The layout names datasets as "instance.component" ("frmOutStock.Q_GoodsInfo").
// They are taken from the opener: the child of the owner whose object name is
// the component name, whatever the owner's own name, so a layout opened by
// another window of the same family prints that window's data. bind() names a
// dataset explicitly instead. A company line reads `T_Company` (company
// information); an opener that offers none gets the company table itself.
#include "reports/page_model.h"
#include "reports/report_layout.h"
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <memory>

class QWidget;

namespace lc {

class Dataset;

class ReportWindow {
public:
    // Loads the layout from the resources; throws ReportError when unknown.
    ReportWindow(const QString& layoutName, QObject* owner);
    ReportWindow(ReportLayout layout, QObject* owner);
    ~ReportWindow();
    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;

    const ReportLayout& layout() const { return m_layout; }
    QString caption() const { return m_layout.caption; }
    QObject* owner() const { return m_owner; }

    // Uses `dataset` for the layout's dataset `name` (full "frmX.Q_Y" or the
    // component name alone).
    void bind(const QString& name, Dataset* dataset);
    // The dataset a layout name resolves to, or nullptr.
    Dataset* dataset(const QString& fullName) const;

    // The contract between layout and opener: every dataset the layout names
    // that the opener does not offer, and every field missing from an open
    // one, as "frmX.Q_Y" or "frmX.Q_Y.field". Empty when the opener fits.
    QStringList contractProblems() const;

    // What the opener may set, by item id. Each returns false (and warns)
    // when the layout has no item with that id.
    bool setLabel(const QString& id, const QString& text);
    bool setItemEnabled(const QString& id, bool enabled);
    bool addMemoLine(const QString& id, const QString& line);

    // The moment printed as print date and time (default: when the pages are made).
    void setPrintTime(const QDateTime& t) { m_printTime = t; }
    // Paper, orientation and margins (page setup); default the layout's own.
    void setPageLayout(const QPageLayout& page) { m_page = page; }
    QPageLayout pageLayout() const { return m_page; }

    // Lays the report out; throws ReportError when the opener lacks a
    // dataset or field of the layout.
    PageModel pageModel() const;
    // The same on another page (a paper chosen for one print).
    PageModel pageModel(const QPageLayout& page) const;

    // Shows the modal preview (print, page setup, PDF export) and returns
    // when the user closes it. A report that cannot be made is reported to
    // the user instead.
    void preview();

    // Writes the report to a PDF file; false with the reason in `error`.
    bool exportPdf(const QString& path, QString* error = nullptr) const;

private:
    Dataset* companyDataset() const;

    ReportLayout m_layout;
    QPointer<QObject> m_owner;
    QHash<QString, QPointer<Dataset>> m_bound;
    mutable std::unique_ptr<Dataset> m_company; // company information, when the opener offers none
    QDateTime m_printTime;
    QPageLayout m_page;
};

} // namespace lc
