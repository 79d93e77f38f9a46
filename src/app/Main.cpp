/*
 * Builds the main window: a banner toolbar, a status bar, a fixed-width left column of click
 * labels, and a client area where four fixed-size page panels lie stacked over an MDI area. The
 * left column switches pages by hiding three panels and showing and raising the fourth. Every
 * tile, caption label, blank strip and popup entry is tied by object name to a line of kHotSpots:
 * connectHotSpot finds the line and connects the click to the slot it names. That slot, made by
 * LC_HOT_SPOT, calls runHotSpot with the same name, which hides the pages whose bits are set and
 * then opens the named window through the factory functions, modally, non-modally or inside the
 * MDI area.
 */
#include "app/Main.h"

#include "app/main_parts.h"
#include "app/window_factories.h"
#include "ui/exception_handler.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so a second main window's destruction cannot null out the live one.
TfrmMain* frmMain = nullptr;
// Each of these is filled by runHotSpot through HotSpotAction::last with the last non-modal window
// opened for its line; as QPointers they turn null once that window is destroyed.
QPointer<QWidget> frmQJxc;
QPointer<QWidget> frmQCrz;
QPointer<QWidget> frmGoodsdetail;
QPointer<QWidget> frmChanpinJiegou;

using lc::app::ClickLabel;
using lc::app::HotSpot;
using lc::app::OpenOptions;
using lc::app::PagePanel;
using lc::app::TileIcon;

namespace {

// A label that draws a picture made for its current size.
class PictureLabel : public QLabel {
public:
    PictureLabel(std::function<QPixmap(const QSize&)> draw, QWidget* parent)
        : QLabel(parent), m_draw(std::move(draw))
    {
    }

protected:
    // The picture is rebuilt at every resize so it always matches the label's size; an empty size
    // is skipped so the draw function is never asked for a zero-sized pixmap.
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        if (!size().isEmpty())
            setPixmap(m_draw(size()));
    }

private:
    std::function<QPixmap(const QSize&)> m_draw;
};

// Size of one tile's hot area; slot() and the layout of every page use it.
constexpr int kTileW = 104;
constexpr int kTileH = 112;
// Caption of a label that is an invisible click strip: nine blanks.
const QString kBlank = QStringLiteral("         ");

// Places tile number index in a row, 44 pixels below the section's top. Example: slot(80, 2) gives
// left 44 + 2·112 = 268, top 124, size 104×112; with left 60 and step 180, as the sales page uses,
// index 2 starts at x = 420.
QRect slot(int sectionTop, int index, int left = 44, int step = 112)
{
    return QRect(left + index * step, sectionTop + 44, kTileW, kTileH);
}

// The pages a hot-spot hides before it opens its window.
enum Page : unsigned { P1 = 1, P2 = 2, P4 = 4, P5 = 8 };
// All four bits, 15, for lines that clear every page before opening their window.
constexpr unsigned kAllPages = P1 | P2 | P4 | P5;

// Chooses which factory function runHotSpot calls and what parent the window gets.
enum class Opens {
    Modal,         // owned by the main window, shown modally, freed when closed
    NonModal,      // application-owned, frees itself when closed
    MdiChild,      // a child window of the main window's MDI area
};

// What one hot-spot (picture, caption label, blank strip or menu entry)
// does: hide some pages first, then open one window by its factory key
// (none: only hide). A window without a factory opens nothing.
struct HotSpotAction {
    // Matched against the sender's objectName() by actionOf; it must be unique in the table, as
    // the first match wins.
    const char* control;   // object name of the hot-spot
    // Name passed to QMetaObject::invokeMethod, so it must name a slot or invokable method of
    // TfrmMain, or the click does nothing.
    const char* handler;   // the main window's slot of the same action
    // When null, runHotSpot returns right after hiding the pages.
    const char* window;    // factory key; nullptr: no window
    Opens opens = Opens::Modal;
    // A set of Page bits; runHotSpot tests each bit against its panel, so 0 hides nothing.
    unsigned hides = 0;
    // An invalid rectangle tells the factory to keep the window's own geometry.
    QRect geometry = {};   // invalid: the window's own
    bool firstPage = false;
    // Only read for non-modal and MDI lines, and only written when the factory returns a window.
    QPointer<QWidget>* last = nullptr;   // remembers the last non-modal instance
};

const QRect kGoodsPlace(50, 0, 820, 680);
const QRect kQueryPlace(0, 0, 700, 550);

// One line per hot-spot; missing arguments take the member defaults (Modal, no hidden pages,
// invalid geometry, no first-page flag, no remembered instance).
const HotSpotAction kHotSpots[] = {
    // Left column.
    {"Label1", "Label1Click", "TfrmBaseSetting"},
    {"Label6", "Label6Click", "TfrmChanpinJiegou", Opens::Modal, 0, {}, true},
    {"Label8", "Label8Click", "TfrmQwuliao"},
    // Stock page: documents.
    {"Image20", "Image20Click", "TfrmGoods", Opens::Modal, P5 | P2 | P4, kGoodsPlace},
    {"Image7", "Image7Click", "TfrmRuku", Opens::Modal, P5 | P2 | P4},
    {"Image8", "Image8Click", "TfrmChuku", Opens::Modal, P5 | P2 | P4},
    {"Image5", "Image5Click", "Tfrmqtruku", Opens::Modal, P5 | P2 | P4},
    {"Image6", "Image6Click", "TfrmOutStock", Opens::Modal, P5 | P2 | P4},
    {"Image22", "Image22Click", "TfrmRukub", Opens::Modal, P5 | P2 | P4},
    {"Image26", "Image26Click", "TfrmChukub", Opens::Modal, P5 | P2 | P4},
    {"Label21", "Label21Click", "Tfrmtchuku", Opens::Modal, P5 | P2 | P4},
    {"Label7", "Label7Click", "TfrmSupplier", Opens::Modal, P5 | P2 | P4},
    {"Image3", "Image3Click", "Tfrmprice", Opens::Modal, P2 | P4 | P5},
    // Stock page: queries, scrap.
    {"Image15", "Image15Click", "TfrmQCangkutongji", Opens::Modal, P2 | P4 | P5},
    {"Label25", "Label25Click", "TfrmGoodsbf", Opens::Modal, P1 | P2 | P4},
    {"Label26", "Label26Click", "Tfrmqtrukubf", Opens::Modal, P1 | P2 | P4},
    {"Label24", "Label24Click", "TfrmOutStockbf", Opens::Modal, P1 | P2 | P4},
    {"Label13", "Label13Click", "TfrmQJxc", Opens::NonModal, kAllPages, {}, false, &frmQJxc},
    {"Label16", "Label16Click", "TfrmQCrz", Opens::MdiChild, kAllPages, kQueryPlace, false, &frmQCrz},
    {"Label17", "Label17Click", "TfrmGoodsdetail", Opens::NonModal, kAllPages, {}, false, &frmGoodsdetail},
    {"Label18", "Label18Click", "TfrmChanpinJiegou", Opens::NonModal, kAllPages, kQueryPlace, false,
     &frmChanpinJiegou},
    // Stock page: blank strips that only hide the pages.
    {"Label11", "Label11Click", nullptr, Opens::Modal, kAllPages},
    {"Label15", "Label15Click", nullptr, Opens::Modal, kAllPages},
    // Sales page.
    {"Image9", "Image9Click", "TfrmSaleRecord", Opens::Modal, P1 | P4 | P5, {}, true},
    {"Image11", "Image11Click", "TfrmSale", Opens::Modal, P1 | P4 | P5},
    {"Image24", "Image24Click", "TfrmFYJiezhang", Opens::Modal, P1 | P4},
    {"Label19", "Label19Click", "TfrmCompanyInfo", Opens::Modal, P1 | P4 | P5},
    {"Label20", "Label20Click", "TfrmCustomer", Opens::Modal, P1 | P4 | P5},
    // Purchasing page (its company label does what the sales page's does).
    {"Image10", "Image10Click", "TfrmCaigouRecord", Opens::Modal, P1 | P2 | P4},
    {"Image12", "Image12Click", "TfrmCaigou", Opens::Modal, P1 | P2 | P4},
    {"Image25", "Image25Click", "TfrmFCYJiezhang", Opens::Modal, P1 | P2 | P4},
    {"Label28", "Label28Click", "TfrmCompanyInfo", Opens::Modal, P1 | P4 | P5},
    {"Label23", "Label23Click", "TfrmSupplier", Opens::Modal, P1 | P2 | P4},
    // Production page.
    {"Image16", "Image16Click", "TfrmShengchanJihua", Opens::Modal, P1 | P2},
    {"Image19", "Image19Click", "TfrmChanpinJiegou", Opens::Modal, P1 | P2},
    {"Image17", "Image17Click", "TfrmShengchanJiegou", Opens::Modal, P1 | P2 | P5},
    {"Image18", "Image18Click", "Tfrmgongxu", Opens::Modal, P1 | P2, {}, true},
    {"Image21", "Image21Click", "Tfrmgongxuliucheng", Opens::Modal, P1 | P2, {}, true},
    // The popup menu.
    {"N11", "N11Click", "TfrmShoukuan"},
    {"N12", "N12Click", "TfrmPiaojuDayin"},
};

// A linear search by object name; it returns nullptr for a name with no line, which callers treat
// as "no action".
const HotSpotAction* actionOf(const QString& control)
{
    for (const HotSpotAction& a : kHotSpots)
        if (control == QLatin1String(a.control))
            return &a;
    return nullptr;
}

// Connects a control's click to the slot its line of the table names; a
// control without a line gets nothing (returns false).
template <class Control, class Signal>
bool connectHotSpot(TfrmMain* main, Control* control, Signal clicked)
{
    // The lookup uses the object name, so the name must be set before this call, as hotSpot,
    // pageLabel and buildMenus all do.
    const HotSpotAction* a = actionOf(control->objectName());
    if (!a)
        return false;
    // The slot name is copied into a QByteArray owned by the lambda, so the connection holds its
    // own copy of the name.
    const QByteArray handler(a->handler);
    lc::connectGuarded(control, clicked, main,
                       [main, handler] { QMetaObject::invokeMethod(main, handler.constData()); });
    return true;
}

} // namespace

// The build order matters: the left column's layout must exist before columnLabel adds to it, and
// the pages must exist before the build functions fill them and the end of the constructor sets
// which one is visible.
TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ORV仓库管理软件"));
    setAttribute(Qt::WA_DeleteOnClose);   // closing frees it, which ends the program
    frmMain = this;

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Banner.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
    // The banner picture is drawn by bannerPicture at whatever width the toolbar gives the
    // expanding label, at a fixed height of 64.
    Image1 = new PictureLabel(&lc::app::bannerPicture, ToolBar1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedHeight(64);
    Image1->setMinimumWidth(200);
    Image1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ToolBar1->addWidget(Image1);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Status bar.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* credits = new QLabel(QStringLiteral("岚川企业管理系统  ·  仓库、购销、生产与结算"), StatusBar1);
    credits->setContentsMargins(8, 0, 8, 0);
    StatusBar1->addWidget(credits, 1);
    setStatusBar(StatusBar1);

    // Left column and the client area (MDI area under the four pages).
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel3 = new QWidget(central);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(161);
    row->addWidget(Panel3);

    // All four pages and the MDI area share grid cell (0, 0), so they overlay one another; because
    // the MDI area is created first it sits under the pages, and what the user sees follows the
    // hide and raise calls.
    m_client = new QWidget(central);
    m_client->setObjectName(QStringLiteral("ClientArea"));
    auto* stack = new QGridLayout(m_client);
    stack->setContentsMargins(0, 0, 0, 0);
    m_mdi = new QMdiArea(m_client);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(QColor(250, 251, 253));
    stack->addWidget(m_mdi, 0, 0);
    row->addWidget(m_client, 1);
    setCentralWidget(central);

    Panel1 = new PagePanel(QStringLiteral("库存管理"), QStringLiteral("单击图标，打开相应的窗口"), m_client);
    Panel2 = new PagePanel(QStringLiteral("销售管理"), QStringLiteral("单击图标，打开相应的窗口"), m_client);
    Panel4 = new PagePanel(QStringLiteral("生产管理"), QStringLiteral("单击图标，打开相应的窗口"), m_client);
    Panel5 = new PagePanel(QStringLiteral("采购管理"), QStringLiteral("单击图标，打开相应的窗口"), m_client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel1->setFixedSize(850, 645);
    Panel2->setFixedSize(840, 645);
    Panel4->setFixedSize(850, 645);
    Panel5->setFixedSize(840, 645);
    // Pages are aligned top-left and keep their fixed sizes instead of stretching with the window;
    // the MDI area fills the rest of the cell.
    for (QWidget* page : {static_cast<QWidget*>(Panel2), static_cast<QWidget*>(Panel4),
                          static_cast<QWidget*>(Panel5), static_cast<QWidget*>(Panel1)})
        stack->addWidget(page, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    buildLeftColumn();
    buildStockPage();
    buildSalesPage();
    buildProductionPage();
    buildPurchasingPage();
    buildMenus();

    // Visibility as delivered: the stock page on top; sales and purchasing
    // hidden; the production page present but under the stock page.
    Panel2->hide();
    Panel5->hide();
    Panel4->raise();
    Panel1->raise();

    resize(1100, 800);
}

// Mirrors the constructor's assignment of frmMain, only clearing it while it still points here.
TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

// ------------------------------------------------------------------ building

ClickLabel* TfrmMain::columnLabel(const QString& name, const QString& caption, void (TfrmMain::*slot)())
{
    // Each column label is appended to Panel3's layout in call order, so the order of columnLabel
    // calls in buildLeftColumn is the order on screen.
    auto* l = new ClickLabel(caption, Panel3);
    l->setObjectName(name);
    l->setProperty("columnLabel", true);
    Panel3->layout()->addWidget(l);
    // Column labels call their slot directly through a member pointer instead of through the
    // table; for Label1, Label6 and Label8 that slot still runs their table line.
    lc::connectGuarded(l, &ClickLabel::clicked, this, [this, slot] { (this->*slot)(); });
    return l;
}

// A HotSpot whose name has no table line, such as Image14, is made inactive instead of left
// clickable.
HotSpot* TfrmMain::hotSpot(PagePanel* page, const QString& name, const QRect& r)
{
    auto* h = new HotSpot(page);
    h->setObjectName(name);
    h->setGeometry(r);
    if (!connectHotSpot(this, h, &HotSpot::clicked))
        h->setActive(false);
    return h;
}

// A caption made only of blanks, such as kBlank, marks an invisible click strip; any other caption
// is drawn 70 pixels down, where the tile's caption sits.
ClickLabel* TfrmMain::pageLabel(PagePanel* page, const QString& name, const QString& caption, const QRect& r)
{
    auto* l = new ClickLabel(caption, page);
    l->setObjectName(name);
    l->setGeometry(r);
    if (caption.trimmed().isEmpty()) {
        // An invisible click strip: the page draws its tile, if any.
        l->setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // A caption label: its text sits where the tile's caption goes.
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setContentsMargins(2, 70, 2, 0);
        l->setStyleSheet(QStringLiteral("QLabel { color: #283241; font-weight: bold; background: transparent; }"
                                        "QLabel:hover { color: #2f6fb5; }"));
    }
    // The result is ignored: a label without a table line, such as Label14, simply stays
    // unconnected.
    connectHotSpot(this, l, &ClickLabel::clicked);
    return l;
}

void TfrmMain::buildLeftColumn()
{
    // This layout must be on Panel3 before any columnLabel call, since columnLabel adds to
    // Panel3->layout().
    auto* col = new QVBoxLayout(Panel3);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(4);
    Panel3->setAutoFillBackground(true);
    QPalette pal = Panel3->palette();
    pal.setColor(QPalette::Window, QColor(246, 249, 253));
    Panel3->setPalette(pal);
    Panel3->setStyleSheet(QStringLiteral(
        "QLabel[columnLabel=\"true\"] { font-size: 12pt; font-weight: bold; color: #1f3d66;"
        " padding: 9px 22px; margin: 0px 10px; border-radius: 6px; }"
        "QLabel[columnLabel=\"true\"]:hover { background: #dbe8f7; color: #2f6fb5; }"));

    Image2 = new PictureLabel(&lc::app::sidePicture, Panel3);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(161, 164);
    col->addWidget(Image2);
    col->addSpacing(8);

    columnLabel(QStringLiteral("Label1"), QStringLiteral("基础设置"), &TfrmMain::Label1Click);
    columnLabel(QStringLiteral("Label5"), QStringLiteral("库存管理"), &TfrmMain::Label5Click);
    ClickLabel* l3 = columnLabel(QStringLiteral("Label3"), QStringLiteral("采购管理"), &TfrmMain::Label3Click);
    ClickLabel* l4 = columnLabel(QStringLiteral("Label4"), QStringLiteral("生产管理"), &TfrmMain::Label4Click);
    ClickLabel* l2 = columnLabel(QStringLiteral("Label2"), QStringLiteral("销售管理"), &TfrmMain::Label2Click);
    ClickLabel* l6 = columnLabel(QStringLiteral("Label6"), QStringLiteral("BOM 设置"), &TfrmMain::Label6Click);
    ClickLabel* l8 = columnLabel(QStringLiteral("Label8"), QStringLiteral("物料需求单"), &TfrmMain::Label8Click);
    columnLabel(QStringLiteral("Label9"), QStringLiteral("退   出"), &TfrmMain::Label9Click);
    col->addStretch(1);

    // The purchasing, production and sales labels are both hidden and disabled, while Label6 and
    // Label8 are only hidden.
    for (ClickLabel* l : {l3, l4, l2}) {
        l->hide();
        l->setEnabled(false);
    }
    l6->hide();
    l8->hide();
}

void TfrmMain::buildStockPage()
{
    PagePanel* p = Panel1;
    // Top edges of the three sections, each 172 high; tiles in a section start 44 below its top
    // through slot().
    const int top1 = 80, top2 = 265, top3 = 450;
    p->addSection(QRect(20, top1, 810, 172), QStringLiteral("出入库单据"));
    p->addSection(QRect(20, top2, 810, 172), QStringLiteral("查询与统计"));
    p->addSection(QRect(20, top3, 810, 172), QStringLiteral("基础资料"));

    p->addTile(hotSpot(p, "Image7", slot(top1, 0)), TileIcon::StockIn,
               QStringLiteral("材料入库"));
    p->addTile(hotSpot(p, "Image8", slot(top1, 1)), TileIcon::StockOut,
               QStringLiteral("材料出库"));
    p->addTile(hotSpot(p, "Image5", slot(top1, 2)), TileIcon::FinishedIn,
               QStringLiteral("内销成品入库"));
    p->addTile(hotSpot(p, "Image6", slot(top1, 3)), TileIcon::FinishedOut,
               QStringLiteral("成品出库"));
    HotSpot* i22 = hotSpot(p, "Image22", slot(top1, 4));
    p->addTile(i22, TileIcon::SemiIn, QStringLiteral("半成品入库"));
    HotSpot* i26 = hotSpot(p, "Image26", slot(top1, 5));
    p->addTile(i26, TileIcon::SemiOut, QStringLiteral("半成品出库"));
    // A caption label placed as a tile: the tile gets an empty caption, since the label draws its
    // own text.
    ClickLabel* l21 = pageLabel(p, "Label21", QStringLiteral("退货出库"), slot(top1, 6));
    p->addTile(l21, TileIcon::ReturnOut, {});

    // A blank strip over the tile: the tile draws the caption and the strip takes the click.
    p->addTile(pageLabel(p, "Label13", kBlank, slot(top2, 0)), TileIcon::DetailSheet,
               QStringLiteral("出入库明细单"));
    p->addTile(pageLabel(p, "Label16", kBlank, slot(top2, 1)), TileIcon::Journal,
               QStringLiteral("出入库流水帐"));
    p->addTile(hotSpot(p, "Image15", slot(top2, 2)), TileIcon::Statistics,
               QStringLiteral("仓库统计"));
    ClickLabel* l25 = pageLabel(p, "Label25", QStringLiteral("报废库"), slot(top2, 3));
    p->addTile(l25, TileIcon::Scrap, {});
    ClickLabel* l26 = pageLabel(p, "Label26", QStringLiteral("报废入库"), slot(top2, 4));
    p->addTile(l26, TileIcon::ScrapIn, {});
    ClickLabel* l24 = pageLabel(p, "Label24", QStringLiteral("报废出库"), slot(top2, 5));
    p->addTile(l24, TileIcon::ScrapOut, {});

    p->addTile(hotSpot(p, "Image20", slot(top3, 0)), TileIcon::Goods,
               QStringLiteral("商品库管理"));
    p->addTile(pageLabel(p, "Label17", kBlank, slot(top3, 1)), TileIcon::Archive,
               QStringLiteral("货物档案"));
    p->addTile(pageLabel(p, "Label18", kBlank, slot(top3, 2)), TileIcon::Structure,
               QStringLiteral("产品结构"));
    p->addTile(pageLabel(p, "Label7", QStringLiteral("供应商"), slot(top3, 3)),
               TileIcon::Supplier, {});
    HotSpot* i3 = hotSpot(p, "Image3", slot(top3, 4));
    p->addTile(i3, TileIcon::Price, QStringLiteral("产品单价设定"));

    // Blank strips along the bottom edge: two only hide the pages, one does nothing.
    ClickLabel* l11 = pageLabel(p, "Label11", kBlank, QRect(20, 627, 110, 14));
    // The three strips share one row at y = 627 at x = 20, 140 and 260; the arrow cursor keeps
    // them from showing up as clickable.
    ClickLabel* l15 = pageLabel(p, "Label15", kBlank, QRect(140, 627, 110, 14));
    ClickLabel* l14 = pageLabel(p, "Label14", kBlank, QRect(260, 627, 110, 14));
    for (ClickLabel* l : {l11, l15, l14})
        l->setCursor(Qt::ArrowCursor);

    Panel6 = new QWidget(p);
    Panel9 = new QWidget(p);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel6->setGeometry(560, 627, 130, 14);
    Panel9->setGeometry(700, 627, 130, 14);

    // These hot-spots are built and connected but start hidden; Label21 is also disabled.
    for (QWidget* w : {static_cast<QWidget*>(i22), static_cast<QWidget*>(i26), static_cast<QWidget*>(l21),
                       static_cast<QWidget*>(i3), static_cast<QWidget*>(l25), static_cast<QWidget*>(l26),
                       static_cast<QWidget*>(l24)})
        w->hide();
    l21->setEnabled(false);
}

void TfrmMain::buildSalesPage()
{
    PagePanel* p = Panel2;
    const int top1 = 80, top2 = 265;
    // The third argument of addSection is only passed for the first section of the sales and
    // purchasing pages.
    p->addSection(QRect(20, top1, 800, 172), QStringLiteral("销售流程"), true);
    p->addSection(QRect(20, top2, 800, 172), QStringLiteral("客户与公司"));
    // The sales, purchasing and production pages use the wider spacing, left 60 and step 180, so
    // three tiles span x = 60 to 524.
    p->addTile(hotSpot(p, "Image9", slot(top1, 0, 60, 180)), TileIcon::Order,
               QStringLiteral("客户订单"));
    p->addTile(hotSpot(p, "Image11", slot(top1, 1, 60, 180)), TileIcon::Delivery,
               QStringLiteral("送货单"));
    p->addTile(hotSpot(p, "Image24", slot(top1, 2, 60, 180)), TileIcon::Settlement,
               QStringLiteral("货款结算管理"));
    p->addTile(pageLabel(p, "Label20", QStringLiteral("客户信息"), slot(top2, 0, 60, 180)),
               TileIcon::Customer, {});
    p->addTile(pageLabel(p, "Label19", QStringLiteral("公司信息"), slot(top2, 1, 60, 180)),
               TileIcon::Company, {});
    Panel7 = new QWidget(p);
    Panel8 = new QWidget(p);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel7->setGeometry(550, 627, 130, 14);
    Panel8->setGeometry(690, 627, 130, 14);
}

void TfrmMain::buildPurchasingPage()
{
    PagePanel* p = Panel5;
    const int top1 = 80, top2 = 265;
    p->addSection(QRect(20, top1, 800, 172), QStringLiteral("采购流程"), true);
    p->addSection(QRect(20, top2, 800, 172), QStringLiteral("供应商与公司"));
    p->addTile(hotSpot(p, "Image10", slot(top1, 0, 60, 180)), TileIcon::PurchaseOrder,
               QStringLiteral("采购订单"));
    p->addTile(hotSpot(p, "Image12", slot(top1, 1, 60, 180)), TileIcon::Receipt,
               QStringLiteral("采购入库单"));
    p->addTile(hotSpot(p, "Image25", slot(top1, 2, 60, 180)), TileIcon::Settlement,
               QStringLiteral("付款结算管理"));
    p->addTile(pageLabel(p, "Label23", QStringLiteral("供应商信息"), slot(top2, 0, 60, 180)),
               TileIcon::Supplier, {});
    p->addTile(pageLabel(p, "Label28", QStringLiteral("公司信息"), slot(top2, 1, 60, 180)),
               TileIcon::Company, {});
}

void TfrmMain::buildProductionPage()
{
    PagePanel* p = Panel4;
    const int top1 = 80;
    p->addSection(QRect(20, top1, 810, 172), QStringLiteral("生产管理"));
    p->addTile(hotSpot(p, "Image16", slot(top1, 0, 60, 180)), TileIcon::Plan,
               QStringLiteral("生产计划列表"));
    p->addTile(hotSpot(p, "Image19", slot(top1, 1, 60, 180)), TileIcon::Structure,
               QStringLiteral("产品结构"));
    HotSpot* i17 = hotSpot(p, "Image17", slot(top1, 2, 60, 180));
    p->addTile(i17, TileIcon::Parameters, QStringLiteral("生产结构"));
    HotSpot* i18 = hotSpot(p, "Image18", slot(top1, 3, 60, 180));
    p->addTile(i18, TileIcon::Process, QStringLiteral("产品工序"));
    // The last production tile uses step 140, so it starts at 60 + 4·140 = 620 instead of 780,
    // which keeps its right edge at 724 inside the 810-wide section.
    HotSpot* i21 = hotSpot(p, "Image21", slot(top1, 4, 60, 140));
    p->addTile(i21, TileIcon::ProductionOrder, QStringLiteral("生产单"));
    // A picture area without action.
    hotSpot(p, "Image14", QRect(20, 627, 110, 14));
    // Image17, Image18 and Image21 stay hidden although they are connected to their lines.
    for (QWidget* w : {i17, i18, i21})
        w->hide();
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    const QStringList captions = {QStringLiteral("基础设置"), QStringLiteral("购销管理"), QStringLiteral("生产管理"),
                                  QStringLiteral("库存管理"), QStringLiteral("工资结算"), QStringLiteral("财务管理"),
                                  QStringLiteral("系统维护"), QStringLiteral("背景设置"), QStringLiteral("帮助")};
    // The nine top-level entries get names N1 to N9 and no connection; N11 and N12 names are kept
    // for the popup entries.
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = bar->addAction(captions[i]);
        a->setObjectName(QStringLiteral("N%1").arg(i + 1));
    }
    N10 = bar->addAction(QStringLiteral("退出"));
    N10->setObjectName(QStringLiteral("N10"));
    // The exit entry is connected directly rather than through the table.
    lc::connectGuarded(N10, &QAction::triggered, this, [this] { N10Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N11 = PopupMenu1->addAction(QStringLiteral("收款单"));
    N11->setObjectName(QStringLiteral("N11"));
    N12 = PopupMenu1->addAction(QStringLiteral("领款单"));
    N12->setObjectName(QStringLiteral("N12"));
    // The popup entries go through the table like the page tiles; their lines open their windows
    // without hiding any page.
    connectHotSpot(this, N11, &QAction::triggered);
    connectHotSpot(this, N12, &QAction::triggered);
}

void TfrmMain::hidePages(std::initializer_list<QWidget*> pages)
{
    for (QWidget* p : pages)
        p->hide();
}

// Raising after showing puts the page above the other pages sharing the grid cell.
void TfrmMain::showPage(QWidget* page)
{
    page->show();
    page->raise();
}

void TfrmMain::runHotSpot(const QString& control)
{
    const HotSpotAction* a = actionOf(control);
    if (!a)
        return;
    // Maps each Page bit to its panel. Example: Image20 has P5 | P2 | P4, so Panel5, Panel2 and
    // Panel4 are hidden and Panel1 stays.
    const std::pair<unsigned, QWidget*> pages[] = {{P1, Panel1}, {P2, Panel2}, {P4, Panel4}, {P5, Panel5}};
    for (const auto& [bit, page] : pages)
        if (a->hides & bit)
            page->hide();
    // Lines without a window, such as Label11 and Label15, end here, having only hidden pages.
    if (!a->window)
        return;
    OpenOptions o;
    o.geometry = a->geometry;
    o.firstPage = a->firstPage;
    const QString cls = QString::fromLatin1(a->window);
    // A modal window is handed to openModal and nothing is remembered.
    if (a->opens == Opens::Modal) {
        lc::app::openModal(cls, this, o);
        return;
    }
    // Only MDI lines get the MDI area as parent; non-modal lines pass nullptr. Example: Label16
    // hides all pages, then opens TfrmQCrz in m_mdi at kQueryPlace.
    QWidget* w = lc::app::openNonModal(cls, a->opens == Opens::MdiChild ? m_mdi : nullptr, o);
    // A null result from the factory leaves the remembered pointer as it was.
    if (w && a->last)
        *a->last = w;
}

// ------------------------------------------------------------------ handlers

// Left column: page switching and the way out.
void TfrmMain::Label5Click()
{
    // Each of these four slots hides the other three pages and shows its own, so exactly one page
    // is visible afterwards.
    hidePages({Panel2, Panel4, Panel5});
    showPage(Panel1);
}

void TfrmMain::Label3Click()
{
    hidePages({Panel1, Panel2, Panel4});
    showPage(Panel5);
}

void TfrmMain::Label4Click()
{
    hidePages({Panel1, Panel2, Panel5});
    showPage(Panel4);
}

void TfrmMain::Label2Click()
{
    hidePages({Panel1, Panel4, Panel5});
    showPage(Panel2);
}

// Label9 and N10 both close the window, which, with WA_DeleteOnClose, also destroys it.
void TfrmMain::Label9Click()
{
    close();
}

void TfrmMain::N10Click()
{
    close();
}

// The hot-spots: each runs its line of the table.
#define LC_HOT_SPOT(name)                                                                                    \
    void TfrmMain::name##Click() { runHotSpot(QStringLiteral(#name)); }
// The macro stringizes its argument, so LC_HOT_SPOT(Image7) defines Image7Click calling
// runHotSpot("Image7"); each name must match a table line's control, or runHotSpot returns without
// doing anything.
LC_HOT_SPOT(Label1)
LC_HOT_SPOT(Label6)
LC_HOT_SPOT(Label8)
LC_HOT_SPOT(Image20)
LC_HOT_SPOT(Image7)
LC_HOT_SPOT(Image8)
LC_HOT_SPOT(Image5)
LC_HOT_SPOT(Image6)
LC_HOT_SPOT(Image22)
LC_HOT_SPOT(Image26)
LC_HOT_SPOT(Label21)
LC_HOT_SPOT(Label7)
LC_HOT_SPOT(Image3)
LC_HOT_SPOT(Image15)
LC_HOT_SPOT(Label25)
LC_HOT_SPOT(Label26)
LC_HOT_SPOT(Label24)
LC_HOT_SPOT(Label13)
LC_HOT_SPOT(Label16)
LC_HOT_SPOT(Label17)
LC_HOT_SPOT(Label18)
LC_HOT_SPOT(Label11)
LC_HOT_SPOT(Label15)
LC_HOT_SPOT(Image9)
LC_HOT_SPOT(Image11)
LC_HOT_SPOT(Image24)
LC_HOT_SPOT(Label19)
LC_HOT_SPOT(Label20)
LC_HOT_SPOT(Image10)
LC_HOT_SPOT(Image12)
LC_HOT_SPOT(Image25)
LC_HOT_SPOT(Label28)
LC_HOT_SPOT(Label23)
LC_HOT_SPOT(Image16)
LC_HOT_SPOT(Image19)
LC_HOT_SPOT(Image17)
LC_HOT_SPOT(Image18)
LC_HOT_SPOT(Image21)
LC_HOT_SPOT(N11)
LC_HOT_SPOT(N12)
#undef LC_HOT_SPOT
