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

TfrmMain* frmMain = nullptr;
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
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        if (!size().isEmpty())
            setPixmap(m_draw(size()));
    }

private:
    std::function<QPixmap(const QSize&)> m_draw;
};

constexpr int kTileW = 104;
constexpr int kTileH = 112;
// Caption of a label that is an invisible click strip: nine blanks.
const QString kBlank = QStringLiteral("         ");

QRect slot(int sectionTop, int index, int left = 44, int step = 112)
{
    return QRect(left + index * step, sectionTop + 44, kTileW, kTileH);
}

int modal(const QString& cls, QWidget* owner, const OpenOptions& o = {})
{
    return lc::app::openModal(cls, owner, o);
}

OpenOptions firstPage()
{
    OpenOptions o;
    o.firstPage = true;
    return o;
}

} // namespace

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

TfrmMain::~TfrmMain()
{
    if (frmMain == this)
        frmMain = nullptr;
}

// ------------------------------------------------------------------ building

ClickLabel* TfrmMain::columnLabel(const QString& name, const QString& caption, void (TfrmMain::*slot)())
{
    auto* l = new ClickLabel(caption, Panel3);
    l->setObjectName(name);
    l->setProperty("columnLabel", true);
    Panel3->layout()->addWidget(l);
    lc::connectGuarded(l, &ClickLabel::clicked, this, [this, slot] { (this->*slot)(); });
    return l;
}

HotSpot* TfrmMain::hotSpot(PagePanel* page, const QString& name, const QRect& r, void (TfrmMain::*slot)())
{
    auto* h = new HotSpot(page);
    h->setObjectName(name);
    h->setGeometry(r);
    if (slot)
        lc::connectGuarded(h, &HotSpot::clicked, this, [this, slot] { (this->*slot)(); });
    else
        h->setActive(false);
    return h;
}

ClickLabel* TfrmMain::pageLabel(PagePanel* page, const QString& name, const QString& caption, const QRect& r,
                                void (TfrmMain::*slot)())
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
    if (slot)
        lc::connectGuarded(l, &ClickLabel::clicked, this, [this, slot] { (this->*slot)(); });
    return l;
}

void TfrmMain::buildLeftColumn()
{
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
    const int top1 = 80, top2 = 265, top3 = 450;
    p->addSection(QRect(20, top1, 810, 172), QStringLiteral("出入库单据"));
    p->addSection(QRect(20, top2, 810, 172), QStringLiteral("查询与统计"));
    p->addSection(QRect(20, top3, 810, 172), QStringLiteral("基础资料"));

    p->addTile(hotSpot(p, "Image7", slot(top1, 0), &TfrmMain::Image7Click), TileIcon::StockIn,
               QStringLiteral("材料入库"));
    p->addTile(hotSpot(p, "Image8", slot(top1, 1), &TfrmMain::Image8Click), TileIcon::StockOut,
               QStringLiteral("材料出库"));
    p->addTile(hotSpot(p, "Image5", slot(top1, 2), &TfrmMain::Image5Click), TileIcon::FinishedIn,
               QStringLiteral("内销成品入库"));
    p->addTile(hotSpot(p, "Image6", slot(top1, 3), &TfrmMain::Image6Click), TileIcon::FinishedOut,
               QStringLiteral("成品出库"));
    HotSpot* i22 = hotSpot(p, "Image22", slot(top1, 4), &TfrmMain::Image22Click);
    p->addTile(i22, TileIcon::SemiIn, QStringLiteral("半成品入库"));
    HotSpot* i26 = hotSpot(p, "Image26", slot(top1, 5), &TfrmMain::Image26Click);
    p->addTile(i26, TileIcon::SemiOut, QStringLiteral("半成品出库"));
    ClickLabel* l21 = pageLabel(p, "Label21", QStringLiteral("退货出库"), slot(top1, 6), &TfrmMain::Label21Click);
    p->addTile(l21, TileIcon::ReturnOut, {});

    p->addTile(pageLabel(p, "Label13", kBlank, slot(top2, 0), &TfrmMain::Label13Click), TileIcon::DetailSheet,
               QStringLiteral("出入库明细单"));
    p->addTile(pageLabel(p, "Label16", kBlank, slot(top2, 1), &TfrmMain::Label16Click), TileIcon::Journal,
               QStringLiteral("出入库流水帐"));
    p->addTile(hotSpot(p, "Image15", slot(top2, 2), &TfrmMain::Image15Click), TileIcon::Statistics,
               QStringLiteral("仓库统计"));
    ClickLabel* l25 = pageLabel(p, "Label25", QStringLiteral("报废库"), slot(top2, 3), &TfrmMain::Label25Click);
    p->addTile(l25, TileIcon::Scrap, {});
    ClickLabel* l26 = pageLabel(p, "Label26", QStringLiteral("报废入库"), slot(top2, 4), &TfrmMain::Label26Click);
    p->addTile(l26, TileIcon::ScrapIn, {});
    ClickLabel* l24 = pageLabel(p, "Label24", QStringLiteral("报废出库"), slot(top2, 5), &TfrmMain::Label24Click);
    p->addTile(l24, TileIcon::ScrapOut, {});

    p->addTile(hotSpot(p, "Image20", slot(top3, 0), &TfrmMain::Image20Click), TileIcon::Goods,
               QStringLiteral("商品库管理"));
    p->addTile(pageLabel(p, "Label17", kBlank, slot(top3, 1), &TfrmMain::Label17Click), TileIcon::Archive,
               QStringLiteral("货物档案"));
    p->addTile(pageLabel(p, "Label18", kBlank, slot(top3, 2), &TfrmMain::Label18Click), TileIcon::Structure,
               QStringLiteral("产品结构"));
    p->addTile(pageLabel(p, "Label7", QStringLiteral("供应商"), slot(top3, 3), &TfrmMain::Label7Click),
               TileIcon::Supplier, {});
    HotSpot* i3 = hotSpot(p, "Image3", slot(top3, 4), &TfrmMain::Image3Click);
    p->addTile(i3, TileIcon::Price, QStringLiteral("产品单价设定"));

    // Blank strips along the bottom edge: two only hide the pages, one does nothing.
    ClickLabel* l11 = pageLabel(p, "Label11", kBlank, QRect(20, 627, 110, 14), &TfrmMain::Label11Click);
    ClickLabel* l15 = pageLabel(p, "Label15", kBlank, QRect(140, 627, 110, 14), &TfrmMain::Label15Click);
    ClickLabel* l14 = pageLabel(p, "Label14", kBlank, QRect(260, 627, 110, 14), nullptr);
    for (ClickLabel* l : {l11, l15, l14})
        l->setCursor(Qt::ArrowCursor);

    Panel6 = new QWidget(p);
    Panel9 = new QWidget(p);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel6->setGeometry(560, 627, 130, 14);
    Panel9->setGeometry(700, 627, 130, 14);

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
    p->addSection(QRect(20, top1, 800, 172), QStringLiteral("销售流程"), true);
    p->addSection(QRect(20, top2, 800, 172), QStringLiteral("客户与公司"));
    p->addTile(hotSpot(p, "Image9", slot(top1, 0, 60, 180), &TfrmMain::Image9Click), TileIcon::Order,
               QStringLiteral("客户订单"));
    p->addTile(hotSpot(p, "Image11", slot(top1, 1, 60, 180), &TfrmMain::Image11Click), TileIcon::Delivery,
               QStringLiteral("送货单"));
    p->addTile(hotSpot(p, "Image24", slot(top1, 2, 60, 180), &TfrmMain::Image24Click), TileIcon::Settlement,
               QStringLiteral("货款结算管理"));
    p->addTile(pageLabel(p, "Label20", QStringLiteral("客户信息"), slot(top2, 0, 60, 180), &TfrmMain::Label20Click),
               TileIcon::Customer, {});
    p->addTile(pageLabel(p, "Label19", QStringLiteral("公司信息"), slot(top2, 1, 60, 180), &TfrmMain::Label19Click),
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
    p->addTile(hotSpot(p, "Image10", slot(top1, 0, 60, 180), &TfrmMain::Image10Click), TileIcon::PurchaseOrder,
               QStringLiteral("采购订单"));
    p->addTile(hotSpot(p, "Image12", slot(top1, 1, 60, 180), &TfrmMain::Image12Click), TileIcon::Receipt,
               QStringLiteral("采购入库单"));
    p->addTile(hotSpot(p, "Image25", slot(top1, 2, 60, 180), &TfrmMain::Image25Click), TileIcon::Settlement,
               QStringLiteral("付款结算管理"));
    p->addTile(pageLabel(p, "Label23", QStringLiteral("供应商信息"), slot(top2, 0, 60, 180),
                         &TfrmMain::Label23Click),
               TileIcon::Supplier, {});
    p->addTile(pageLabel(p, "Label28", QStringLiteral("公司信息"), slot(top2, 1, 60, 180), &TfrmMain::Label28Click),
               TileIcon::Company, {});
}

void TfrmMain::buildProductionPage()
{
    PagePanel* p = Panel4;
    const int top1 = 80;
    p->addSection(QRect(20, top1, 810, 172), QStringLiteral("生产管理"));
    p->addTile(hotSpot(p, "Image16", slot(top1, 0, 60, 180), &TfrmMain::Image16Click), TileIcon::Plan,
               QStringLiteral("生产计划列表"));
    p->addTile(hotSpot(p, "Image19", slot(top1, 1, 60, 180), &TfrmMain::Image19Click), TileIcon::Structure,
               QStringLiteral("产品结构"));
    HotSpot* i17 = hotSpot(p, "Image17", slot(top1, 2, 60, 180), &TfrmMain::Image17Click);
    p->addTile(i17, TileIcon::Parameters, QStringLiteral("生产结构"));
    HotSpot* i18 = hotSpot(p, "Image18", slot(top1, 3, 60, 180), &TfrmMain::Image18Click);
    p->addTile(i18, TileIcon::Process, QStringLiteral("产品工序"));
    HotSpot* i21 = hotSpot(p, "Image21", slot(top1, 4, 60, 140), &TfrmMain::Image21Click);
    p->addTile(i21, TileIcon::ProductionOrder, QStringLiteral("生产单"));
    // A picture area without action.
    hotSpot(p, "Image14", QRect(20, 627, 110, 14), nullptr);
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
    for (int i = 0; i < captions.size(); ++i) {
        QAction* a = bar->addAction(captions[i]);
        a->setObjectName(QStringLiteral("N%1").arg(i + 1));
    }
    N10 = bar->addAction(QStringLiteral("退出"));
    N10->setObjectName(QStringLiteral("N10"));
    lc::connectGuarded(N10, &QAction::triggered, this, [this] { N10Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N11 = PopupMenu1->addAction(QStringLiteral("收款单"));
    N11->setObjectName(QStringLiteral("N11"));
    N12 = PopupMenu1->addAction(QStringLiteral("领款单"));
    N12->setObjectName(QStringLiteral("N12"));
    lc::connectGuarded(N11, &QAction::triggered, this, [this] { N11Click(); });
    lc::connectGuarded(N12, &QAction::triggered, this, [this] { N12Click(); });
}

void TfrmMain::hidePages(std::initializer_list<QWidget*> pages)
{
    for (QWidget* p : pages)
        p->hide();
}

void TfrmMain::showPage(QWidget* page)
{
    page->show();
    page->raise();
}

// ------------------------------------------------------------------ left column

void TfrmMain::Label1Click()
{
    lc::guard([&] { modal(QStringLiteral("TfrmBaseSetting"), this); });
}

void TfrmMain::Label5Click()
{
    lc::guard([&] {
        hidePages({Panel2, Panel4, Panel5});
        showPage(Panel1);
    });
}

void TfrmMain::Label9Click()
{
    lc::guard([&] { close(); });
}

void TfrmMain::Label3Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        showPage(Panel5);
    });
}

void TfrmMain::Label4Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel5});
        showPage(Panel4);
    });
}

void TfrmMain::Label2Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel4, Panel5});
        showPage(Panel2);
    });
}

void TfrmMain::Label6Click()
{
    lc::guard([&] { modal(QStringLiteral("TfrmChanpinJiegou"), this, firstPage()); });
}

void TfrmMain::Label8Click()
{
    lc::guard([&] { modal(QStringLiteral("TfrmQwuliao"), this); });
}

// ------------------------------------------------------------------ stock page

void TfrmMain::Image20Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        OpenOptions o;
        o.geometry = QRect(50, 0, 820, 680);
        modal(QStringLiteral("TfrmGoods"), this, o);
    });
}

void TfrmMain::Image7Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("TfrmRuku"), this);
    });
}

void TfrmMain::Image8Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("TfrmChuku"), this);
    });
}

void TfrmMain::Image5Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("Tfrmqtruku"), this);
    });
}

void TfrmMain::Image6Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("TfrmOutStock"), this);
    });
}

void TfrmMain::Image22Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("TfrmRukub"), this);
    });
}

void TfrmMain::Image26Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("TfrmChukub"), this);
    });
}

void TfrmMain::Label21Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("Tfrmtchuku"), this);
    });
}

void TfrmMain::Label7Click()
{
    lc::guard([&] {
        hidePages({Panel5, Panel2, Panel4});
        modal(QStringLiteral("TfrmSupplier"), this);
    });
}

void TfrmMain::Image3Click()
{
    lc::guard([&] {
        hidePages({Panel2, Panel4, Panel5});
        modal(QStringLiteral("Tfrmprice"), this);
    });
}

void TfrmMain::Image15Click()
{
    lc::guard([&] {
        hidePages({Panel2, Panel4, Panel5});
        modal(QStringLiteral("TfrmQCangkutongji"), this);
    });
}

void TfrmMain::Label25Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("TfrmGoodsbf"), this);
    });
}

void TfrmMain::Label26Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("Tfrmqtrukubf"), this);
    });
}

void TfrmMain::Label24Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("TfrmOutStockbf"), this);
    });
}

void TfrmMain::Label13Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4, Panel5});
        if (QWidget* w = lc::app::openNonModal(QStringLiteral("TfrmQJxc")))
            frmQJxc = w;
    });
}

void TfrmMain::Label16Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4, Panel5});
        OpenOptions o;
        o.geometry = QRect(0, 0, 700, 550);
        if (QWidget* w = lc::app::openNonModal(QStringLiteral("TfrmQCrz"), m_mdi, o))
            frmQCrz = w;
    });
}

void TfrmMain::Label17Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4, Panel5});
        if (QWidget* w = lc::app::openNonModal(QStringLiteral("TfrmGoodsdetail")))
            frmGoodsdetail = w;
    });
}

void TfrmMain::Label18Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4, Panel5});
        OpenOptions o;
        o.geometry = QRect(0, 0, 700, 550);
        if (QWidget* w = lc::app::openNonModal(QStringLiteral("TfrmChanpinJiegou"), nullptr, o))
            frmChanpinJiegou = w;
    });
}

void TfrmMain::Label11Click()
{
    lc::guard([&] { hidePages({Panel1, Panel2, Panel4, Panel5}); });
}

void TfrmMain::Label15Click()
{
    lc::guard([&] { hidePages({Panel1, Panel2, Panel4, Panel5}); });
}

// ------------------------------------------------------------------ sales page

void TfrmMain::Image9Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel4, Panel5});
        modal(QStringLiteral("TfrmSaleRecord"), this, firstPage());
    });
}

void TfrmMain::Image11Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel4, Panel5});
        modal(QStringLiteral("TfrmSale"), this);
    });
}

void TfrmMain::Image24Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel4});
        modal(QStringLiteral("TfrmFYJiezhang"), this);
    });
}

void TfrmMain::Label19Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel4, Panel5});
        modal(QStringLiteral("TfrmCompanyInfo"), this);
    });
}

void TfrmMain::Label20Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel4, Panel5});
        modal(QStringLiteral("TfrmCustomer"), this);
    });
}

// ------------------------------------------------------------------ purchasing page

void TfrmMain::Image10Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("TfrmCaigouRecord"), this);
    });
}

void TfrmMain::Image12Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("TfrmCaigou"), this);
    });
}

void TfrmMain::Image25Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("TfrmFCYJiezhang"), this);
    });
}

void TfrmMain::Label28Click()
{
    // The same action as the sales page's company label.
    Label19Click();
}

void TfrmMain::Label23Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel4});
        modal(QStringLiteral("TfrmSupplier"), this);
    });
}

// ------------------------------------------------------------------ production page

void TfrmMain::Image16Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2});
        modal(QStringLiteral("TfrmShengchanJihua"), this);
    });
}

void TfrmMain::Image19Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2});
        modal(QStringLiteral("TfrmChanpinJiegou"), this);
    });
}

void TfrmMain::Image17Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2, Panel5});
        modal(QStringLiteral("TfrmShengchanJiegou"), this);
    });
}

void TfrmMain::Image18Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2});
        modal(QStringLiteral("Tfrmgongxu"), this, firstPage());
    });
}

void TfrmMain::Image21Click()
{
    lc::guard([&] {
        hidePages({Panel1, Panel2});
        modal(QStringLiteral("Tfrmgongxuliucheng"), this, firstPage());
    });
}

// ------------------------------------------------------------------ menus

void TfrmMain::N10Click()
{
    lc::guard([&] { close(); });
}

void TfrmMain::N11Click()
{
    lc::guard([&] { modal(QStringLiteral("TfrmShoukuan"), this); });
}

void TfrmMain::N12Click()
{
    lc::guard([&] { modal(QStringLiteral("TfrmPiaojuDayin"), this); });
}
