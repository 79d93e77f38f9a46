/*
 * Lays out the goods file window: a row of nine icon tool buttons above a splitter holding a
 * warehouse tree on the left and a read-only goods grid on the right. The constructor only builds
 * and wires widgets. Q_Goodsdetail gets its statement and its name fields but is never opened
 * here, so the grid starts empty, and no button is connected to a handler. Because of
 * WA_DeleteOnClose the window frees itself on close, so a caller must not delete it afterwards.
 */
#include "masterdata/Goodsdetail.h"

#include "datamodule/Datamodal.h"
#include "datamodule/goods_display_fields.h"
#include "ui/db_grid.h"
#include <QHBoxLayout>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmGoodsdetail::TfrmGoodsdetail(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGoodsdetail"));
    setWindowTitle(QStringLiteral("货物档案"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Opens maximised; the resize below is the size used once the window is restored.
    setWindowState(Qt::WindowMaximized);
    resize(900, 600);

    Q_Goodsdetail = new lc::QueryDataset(this);
    Q_Goodsdetail->setObjectName(QStringLiteral("Q_Goodsdetail"));
    Q_Goodsdetail->setSql(QStringLiteral("select * from goodsdetail"));
    // The trademark's name is bound as `mark` here.
    lc::addGoodsNameFields(*Q_Goodsdetail, QStringLiteral("mark"));
    DS_Goodsdetail = new lc::DataSource(Q_Goodsdetail, this);
    DS_Goodsdetail->setObjectName(QStringLiteral("DS_Goodsdetail"));

    auto* buttons = new QHBoxLayout;
    // The array length and the loop bound are both 9: button i takes icons[i] and the name
    // SpeedButton(i+1), so adding a button means changing both.
    const QStyle::StandardPixmap icons[9] = {
        QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon, QStyle::SP_DialogSaveButton,
        QStyle::SP_TrashIcon, QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ArrowLeft, QStyle::SP_ArrowRight, QStyle::SP_DialogCloseButton};
    for (int i = 0; i < 9; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setIcon(style()->standardIcon(icons[i]));
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        buttons->addWidget(b);
        pictureButtons << b;
    }
    buttons->addStretch();

    auto* split = new QSplitter(this);
    TreeView1 = new QTreeWidget(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Three top-level roots without children; nothing fills them from the database.
    for (const QString& root :
         {QStringLiteral("成品仓库"), QStringLiteral("材料仓库"), QStringLiteral("外销仓库")})
        TreeView1->addTopLevelItem(new QTreeWidgetItem({root}));

    DBGrid1 = new lc::DbGrid(split);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(DS_Goodsdetail);
    DBGrid1->setColumns({
        {QStringLiteral("ourserial"), QStringLiteral("货 号"), 110},
        {QStringLiteral("goodsnamecn"), QStringLiteral("中 文 名"), 160},
        {QStringLiteral("goodsspec"), QStringLiteral("规    格"), 120},
        {QStringLiteral("colorcn"), QStringLiteral("颜色"), 60},
        {QStringLiteral("unitcn"), QStringLiteral("单位"), 50},
        {QStringLiteral("mark"), QStringLiteral("商标"), 80},
        {QStringLiteral("goodsnum"), QStringLiteral("库存数量"), 80},
        {QStringLiteral("operator"), QStringLiteral("操 作 员"), 70},
        {QStringLiteral("memo"), QStringLiteral("备　　注"), 200},
    });
    // The tree keeps its width and the grid takes any extra; the starting sizes 180 + 720 add up
    // to the 900 pixels of the resize.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 720});

    auto* main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addWidget(split, 1);
}
