/*
 * Builds a maximized window with a centred title, a row of three labelled edits and a two-column
 * layout of five read-only data grids, each with a caption above it. The constructor only builds
 * widgets: no grid is given a data source and no edit is connected, so everything stays empty.
 */
#include "stock/Formqjxc.h"

#include "ui/db_grid.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Qt::Window makes it a separate top-level window even though it has a parent.
TfrmQJxc::TfrmQJxc(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmQJxc"));
    setWindowTitle(QStringLiteral("出入库明细单"));
    setWindowState(Qt::WindowMaximized);

    auto* title = new QLabel(QStringLiteral("本月产品出入库明细表"), this);
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);

    // Small factories ensure each edit and grid gets its object name, and each grid is read-only.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("货号查询"), this));
    top->addWidget(Edit1);
    top->addWidget(new QLabel(QStringLiteral("实际库存"), this));
    top->addWidget(Edit2);
    top->addWidget(new QLabel(QStringLiteral("可用库存"), this));
    top->addWidget(Edit3);
    top->addStretch();

    auto grid = [this](const char* name) {
        auto* g = new lc::DbGrid(this);
        g->setObjectName(QLatin1String(name));
        g->setReadOnly(true);
        return g;
    };
    DBGrid1 = grid("DBGrid1");
    DBGrid2 = grid("DBGrid2");
    DBGrid3 = grid("DBGrid3");
    DBGrid4 = grid("DBGrid4");
    DBGrid5 = grid("DBGrid5");
    auto* grids = new QGridLayout;
    // Each logical row takes two layout rows, with the caption above its grid. For example,
    // logical row 2 puts the label in layout row 4 and the grid in row 5.
    auto place = [&](const QString& caption, lc::DbGrid* g, int row, int col, int colSpan) {
        grids->addWidget(new QLabel(caption, this), row * 2, col, 1, colSpan);
        grids->addWidget(g, row * 2 + 1, col, 1, colSpan);
    };
    // The product grid spans both columns. The four movement grids sit in pairs below it, receipts
    // on the left and issues on the right.
    place(QStringLiteral("产品信息"), DBGrid1, 0, 0, 2);
    place(QStringLiteral("本期成品入库（＋）"), DBGrid2, 1, 0, 1);
    place(QStringLiteral("本期发货（—）"), DBGrid3, 1, 1, 1);
    place(QStringLiteral("其他入库（＋）"), DBGrid4, 2, 0, 1);
    place(QStringLiteral("其他出库（—）"), DBGrid5, 2, 1, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addLayout(top);
    // Stretch 1 gives the grids all extra height, so the title and edit row keep their natural
    // size.
    main->addLayout(grids, 1);
}
