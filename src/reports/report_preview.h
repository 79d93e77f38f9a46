#pragma once
// The modal print preview: pages, zoom, print, page setup and PDF export.
// Buttons (object names): firstButton, priorButton, nextButton, lastButton,
// zoomBox, printButton, pageSetupButton, pdfButton, closeButton; the page
// number in pageLabel, the page picture in pageView.
#include "reports/page_model.h"
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

namespace lc {

class ReportWindow;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(ReportWindow* report, PageModel model, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const PageModel& model() const { return m_model; }
    int currentPage() const { return m_page; }     // 0-based
    void showPage(int page);

    // The button handlers (also reachable for tests).
    void printClick();
    void pageSetupClick();
    void pdfClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void render();
    double zoomFactor() const;

    ReportWindow* m_report;
    PageModel m_model;
    QPrinter& printer();   // made on first use: the chosen printer and paper stay for the next print

    std::unique_ptr<QPrinter> m_printer;
    int m_page = 0;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QComboBox* m_zoom = nullptr;
    QToolButton* m_first = nullptr;
    QToolButton* m_prior = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
};

} // namespace lc
