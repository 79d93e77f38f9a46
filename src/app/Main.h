#pragma once
// The main window: an MDI parent with a banner, a left column of labels that
// switch between four page panels, and on each page the hot-spots that open
// the windows of the subsystems. It holds no data of its own.
#include <QMainWindow>
#include <QPointer>

class QMdiArea;
class QMenu;
class QAction;
class QLabel;
class QStatusBar;
class QToolBar;

namespace lc::app {
class ClickLabel;
class HotSpot;
class PagePanel;
} // namespace lc::app

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMdiArea* mdiArea() const { return m_mdi; }

    // Layout (object names as the controls).
    QToolBar* ToolBar1;
    QLabel* Image1;              // banner
    QStatusBar* StatusBar1;
    QWidget* Panel3;             // left column
    QLabel* Image2;              // left-column picture
    lc::app::PagePanel* Panel1;  // stock page
    lc::app::PagePanel* Panel2;  // sales page
    lc::app::PagePanel* Panel4;  // production page
    lc::app::PagePanel* Panel5;  // purchasing page
    QWidget *Panel6, *Panel7, *Panel8, *Panel9;
    QMenu* PopupMenu1;
    QAction *N10, *N11, *N12;

public slots:
    // The page switches of the left column and the ways out are their own;
    // every other slot runs its line of the hot-spot table (Main.cpp):
    // the pages it hides first and the window it opens.
    // Left column.
    void Label1Click();
    void Label2Click();
    void Label3Click();
    void Label4Click();
    void Label5Click();
    void Label6Click();
    void Label8Click();
    void Label9Click();
    // Stock page.
    void Image20Click();
    void Image7Click();
    void Image8Click();
    void Image5Click();
    void Image6Click();
    void Image22Click();
    void Image26Click();
    void Label21Click();
    void Label7Click();
    void Image3Click();
    void Image15Click();
    void Label25Click();
    void Label26Click();
    void Label24Click();
    void Label13Click();
    void Label16Click();
    void Label17Click();
    void Label18Click();
    void Label11Click();
    void Label15Click();
    // Sales page.
    void Image9Click();
    void Image11Click();
    void Image24Click();
    void Label19Click();
    void Label20Click();
    // Purchasing page.
    void Image10Click();
    void Image12Click();
    void Image25Click();
    void Label28Click();
    void Label23Click();
    // Production page.
    void Image16Click();
    void Image19Click();
    void Image17Click();
    void Image18Click();
    void Image21Click();
    // Menus.
    void N10Click();
    void N11Click();
    void N12Click();

private:
    void buildLeftColumn();
    void buildStockPage();
    void buildSalesPage();
    void buildProductionPage();
    void buildPurchasingPage();
    void buildMenus();
    lc::app::ClickLabel* columnLabel(const QString& name, const QString& caption, void (TfrmMain::*slot)());
    // A hot-spot or caption label on a page; its click runs the slot its
    // line of the hot-spot table names (none: it does nothing).
    lc::app::HotSpot* hotSpot(lc::app::PagePanel* page, const QString& name, const QRect& r);
    lc::app::ClickLabel* pageLabel(lc::app::PagePanel* page, const QString& name, const QString& caption,
                                   const QRect& r);
    // Runs the line of the hot-spot table of `control` (an object name):
    // hides the pages it names, then opens its window.
    void runHotSpot(const QString& control);
    void hidePages(std::initializer_list<QWidget*> pages);
    void showPage(QWidget* page);

    QWidget* m_client = nullptr;   // the area right of the left column
    QMdiArea* m_mdi = nullptr;
};

// The main window of the program (set while it exists).
extern TfrmMain* frmMain;

// The last non-modal instance opened of each of these windows; nothing reads
// them back.
extern QPointer<QWidget> frmQJxc;
extern QPointer<QWidget> frmQCrz;
extern QPointer<QWidget> frmGoodsdetail;
extern QPointer<QWidget> frmChanpinJiegou;
