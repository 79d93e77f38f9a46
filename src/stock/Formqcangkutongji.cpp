/*
 * A dialog for the monthly stock closing, split into two halves: finished goods, and materials
 * with semi-finished goods. Each half has a from and a to picker, a read-only query over its
 * closing work table, and buttons to close, delete and preview a month. queryOf, fromOf and toOf
 * choose a half's widgets, so closeMonth, deleteMonth and previewMonth each serve both halves. The
 * month key always comes from the half's from picker through StockClosing::monthKey. Only closing
 * also passes the to date, to StockClosing::close.
 */
#include "stock/Formqcangkutongji.h"

#include "datamodule/Datamodal.h"
#include "reports/report_window.h"
#include "ui/dialogs.h"
#include "ui/exception_handler.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kAlreadyClosed = QStringLiteral("该月份已经上报，要重新上报，先要删除");
const QString kClosed = QStringLiteral("提交成功");
const QString kDeleted = QStringLiteral("删除成功");
const QString kNote = QStringLiteral("起止日期另外功能是用于删除结帐上报和预览月报表指定月份");

} // namespace

TfrmQCangkutongji::TfrmQCangkutongji(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQCangkutongji"));
    setWindowTitle(QStringLiteral("仓库统计"));

    // Makes a read-only QueryDataset owned by the dialog and a DataSource over it; the source is
    // written back through the reference argument.
    auto query = [this](const char* name, lc::DataSource*& source, const char* sourceName) {
        auto* q = new lc::QueryDataset(this);
        q->setObjectName(QLatin1String(name));
        q->setReadOnly(true);
        source = new lc::DataSource(q, this);
        source->setObjectName(QLatin1String(sourceName));
        return q;
    };
    Q_crknum = query("Q_crknum", DS_crknum, "DS_crknum");
    Q_ccrknum = query("Q_ccrknum", DS_ccrknum, "DS_ccrknum");
    // The goods name and spec lookups are added only when DM exists; both queries look them up in
    // DM->T_GoodsDetail by ourserial, but under different field names in each query.
    if (DM) {
        const QString key = QStringLiteral("ourserial");
        Q_crknum->addLookupField(QStringLiteral("goodsname"), key, DM->T_GoodsDetail, key, QStringLiteral("goodsnamecn"));
        Q_crknum->addLookupField(QStringLiteral("goodsspecc"), key, DM->T_GoodsDetail, key, QStringLiteral("goodsspec"));
        Q_ccrknum->addLookupField(QStringLiteral("goodsnamecn"), key, DM->T_GoodsDetail, key, QStringLiteral("goodsnamecn"));
        Q_ccrknum->addLookupField(QStringLiteral("goodsspec"), key, DM->T_GoodsDetail, key, QStringLiteral("goodsspec"));
    }

    // Every picker starts at today's date, so on opening both halves show the current month.
    auto picker = [this](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate(), this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    // Lays out one half. A non-empty extra text adds a red line at row 3, which moves the button
    // row from 3 to 4.
    auto half = [&](QGroupBox*& box, const char* name, const QString& caption, QDateEdit* from, QDateEdit* to,
                    QPushButton* close, QPushButton* remove, QPushButton* preview, const QString& extra) {
        box = new QGroupBox(caption, this);
        box->setObjectName(QLatin1String(name));
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(QStringLiteral("起止日期"), box), 0, 0);
        g->addWidget(from, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("截止日期"), box), 1, 0);
        g->addWidget(to, 1, 1);
        auto* note = new QLabel(kNote, box);
        note->setWordWrap(true);
        g->addWidget(note, 2, 0, 1, 2);
        int row = 3;
        if (!extra.isEmpty()) {
            auto* l = new QLabel(extra, box);
            l->setStyleSheet(QStringLiteral("color: red"));
            g->addWidget(l, row++, 0, 1, 2);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(close);
        buttons->addWidget(remove);
        buttons->addWidget(preview);
        g->addLayout(buttons, row, 0, 1, 2);
    };
    // Pickers 1 and 3 with buttons 3, 4 and 1 form the finished-goods half; pickers 2 and 4 with
    // buttons 5, 6 and 2 form the other. The click handlers and the xxxOf helpers follow this same
    // pairing.
    DateTimePicker1 = picker("DateTimePicker1");
    DateTimePicker3 = picker("DateTimePicker3");
    Button3 = button("Button3", QStringLiteral("结帐上报"));
    Button4 = button("Button4", QStringLiteral("删除结帐上报"));
    Button1 = button("Button1", QStringLiteral("预览月报表"));
    half(GroupBox1, "GroupBox1", QStringLiteral("成品库统计报表"), DateTimePicker1, DateTimePicker3, Button3, Button4,
         Button1, {});
    DateTimePicker2 = picker("DateTimePicker2");
    DateTimePicker4 = picker("DateTimePicker4");
    Button5 = button("Button5", QStringLiteral("结帐上报"));
    Button6 = button("Button6", QStringLiteral("删除结帐上报"));
    Button2 = button("Button2", QStringLiteral("预览月报表"));
    half(GroupBox2, "GroupBox2", QStringLiteral("材料及半成品统计报表"), DateTimePicker2, DateTimePicker4, Button5,
         Button6, Button2, QStringLiteral("这个上传速度比较慢，请耐心等待！！！"));

    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addWidget(GroupBox2);

    lc::connectGuarded(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    lc::connectGuarded(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    lc::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    lc::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    lc::connectGuarded(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    lc::connectGuarded(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    lc::guard([this] { FormCreate(); });
}

void TfrmQCangkutongji::FormCreate()
{
    // Each half shows the rows of its picker's month, never the whole table.
    openMonth(lc::ClosingHalf::FinishedGoods, lc::StockClosing::monthKey(DateTimePicker1->date()));
    openMonth(lc::ClosingHalf::MaterialsAndSemiFinished, lc::StockClosing::monthKey(DateTimePicker2->date()));
}

void TfrmQCangkutongji::FormClose()
{
    Q_crknum->close();
    Q_ccrknum->close();
}

// Both queries are closed on every way the dialog ends, whether accepted or rejected, before
// QDialog::done runs.
void TfrmQCangkutongji::done(int result)
{
    lc::guard([this] { FormClose(); });
    QDialog::done(result);
}

lc::QueryDataset* TfrmQCangkutongji::queryOf(lc::ClosingHalf half) const
{
    // Any half other than FinishedGoods selects the second half's query; fromOf and toOf choose
    // the same way.
    return half == lc::ClosingHalf::FinishedGoods ? Q_crknum : Q_ccrknum;
}

QDateEdit* TfrmQCangkutongji::fromOf(lc::ClosingHalf half) const
{
    return half == lc::ClosingHalf::FinishedGoods ? DateTimePicker1 : DateTimePicker2;
}

QDateEdit* TfrmQCangkutongji::toOf(lc::ClosingHalf half) const
{
    return half == lc::ClosingHalf::FinishedGoods ? DateTimePicker3 : DateTimePicker4;
}

// The query is closed before its statement is replaced. Only the table name comes from
// closingTables(half).workTable; the month is bound as a parameter.
void TfrmQCangkutongji::openMonth(lc::ClosingHalf half, const QString& month)
{
    lc::QueryDataset* q = queryOf(half);
    q->close();
    q->setSql(QStringLiteral("select * from %1 where cz_month = ? order by ourserial")
                  .arg(lc::closingTables(half).workTable),
              {month});
    q->open();
}

void TfrmQCangkutongji::closeMonth(lc::ClosingHalf half)
{
    const QDate from = fromOf(half)->date();
    lc::QueryDataset* q = queryOf(half);
    // The query stays closed during the closing. It is reopened only after a closing that went
    // through, so a month that was already closed leaves it closed.
    q->close();

    // A progress dialog with no cancel button and a starting range of 0 to 1. Each callback resets
    // the maximum to the total, so (3, 10) shows 3 of 10. With a 300 ms minimum duration, a short
    // run shows no dialog at all.
    QProgressDialog progress(QStringLiteral("正在结帐上报……"), QString(), 0, 1, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    const lc::ClosingResult r = lc::StockClosing::close(q->database(), half, from, toOf(half)->date(),
                                                        [&progress](int done, int total) {
                                                            progress.setMaximum(total);
                                                            progress.setValue(done);
                                                        });
    // The progress dialog is reset before any message box is shown.
    progress.reset();
    if (r.alreadyClosed) {
        lc::Dialogs::instance().message(kAlreadyClosed);
        return;
    }
    // The half reopens on the month of the from date, not the to date.
    openMonth(half, lc::StockClosing::monthKey(from));
    lc::Dialogs::instance().message(kClosed);
}

void TfrmQCangkutongji::deleteMonth(lc::ClosingHalf half)
{
    lc::QueryDataset* q = queryOf(half);
    q->close();
    // Only the from picker's month is removed; the to picker plays no part here. The query stays
    // closed afterwards.
    lc::StockClosing::remove(q->database(), half, lc::StockClosing::monthKey(fromOf(half)->date()));
    // Also when the month had no rows.
    lc::Dialogs::instance().message(kDeleted);
}

void TfrmQCangkutongji::previewMonth(lc::ClosingHalf half)
{
    // The half's query is reopened on the from picker's month before the report named for that
    // half previews it.
    openMonth(half, lc::StockClosing::monthKey(fromOf(half)->date()));
    lc::ReportWindow report(half == lc::ClosingHalf::FinishedGoods ? QStringLiteral("TfrmRchengpin")
                                                                   : QStringLiteral("TfrmRcailiao"),
                            this);
    report.preview();
}

// Each button maps to one action on one half, following the pairing set in the constructor.
void TfrmQCangkutongji::Button3Click() { closeMonth(lc::ClosingHalf::FinishedGoods); }
void TfrmQCangkutongji::Button5Click() { closeMonth(lc::ClosingHalf::MaterialsAndSemiFinished); }
void TfrmQCangkutongji::Button4Click() { deleteMonth(lc::ClosingHalf::FinishedGoods); }
void TfrmQCangkutongji::Button6Click() { deleteMonth(lc::ClosingHalf::MaterialsAndSemiFinished); }
void TfrmQCangkutongji::Button1Click() { previewMonth(lc::ClosingHalf::FinishedGoods); }
void TfrmQCangkutongji::Button2Click() { previewMonth(lc::ClosingHalf::MaterialsAndSemiFinished); }
