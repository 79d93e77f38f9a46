#pragma once
// Shared fixture of the report tests: a fresh SQLite database with a small
// goods table, company information and two stock-out documents tables, and
// opener widgets that carry datasets under the names the layouts use.
#include "data/dataset.h"
#include "data/schema.h"
#include "reports/page_model.h"
#include "reports/report_renderer.h"
#include "test_db.h"
#include <QDir>
#include <QWidget>
#include <memory>

namespace rtest {

inline QString shotDir()
{
    return qEnvironmentVariable("SHOT_DIR");
}

// With SHOT_DIR set, saves every page as <layout>_p<N>.png there.
inline void savePagesIfAsked(const lc::PageModel& model)
{
    const QString dir = shotDir();
    if (!dir.isEmpty())
        lc::saveReportPages(model, dir);
}

class ReportDbTest : public lctest::SqliteTest {
protected:
    void prepareSchema() override
    {
        using namespace lc;
        Schema& s = Schema::global();
        s.addTable({QStringLiteral("goodsdetail"),
                    {textCol(QStringLiteral("ourserial"), 30), textCol(QStringLiteral("goodsnamecn"), 50),
                     textCol(QStringLiteral("goodsspec"), 40), textCol(QStringLiteral("colorcn"), 20),
                     textCol(QStringLiteral("unitcn"), 20), floatCol(QStringLiteral("goodsnum")),
                     textCol(QStringLiteral("memo"), 240)},
                    {{QStringLiteral("ourserial")}},
                    {}});
        s.addTable({QStringLiteral("company"), {textCol(QStringLiteral("comp_company"), 100)}, {}, {}});
        for (const QString& prefix : {QString(), QStringLiteral("c")}) {
            s.addTable({prefix + QStringLiteral("chukugoods"),
                        {textCol(QStringLiteral("ckgo_no"), 30), textCol(QStringLiteral("ckgo_yaohuodanwei"), 100),
                         dateTimeCol(QStringLiteral("ckgo_date"))},
                        {{QStringLiteral("ckgo_no")}},
                        {}});
            s.addTable({prefix + QStringLiteral("chukugoodsinfo"),
                        {textCol(QStringLiteral("goin_no"), 30), textCol(QStringLiteral("goin_ourserial"), 30),
                         floatCol(QStringLiteral("goin_goodsnum")), dateTimeCol(QStringLiteral("goin_riqi")),
                         textCol(QStringLiteral("goin_memo"), 200)},
                        {},
                        {}});
        }
    }

    void addGoods(int count)
    {
        for (int i = 1; i <= count; ++i)
            db().execute(QStringLiteral("insert into goodsdetail (ourserial, goodsnamecn, goodsspec, colorcn, "
                                        "unitcn, goodsnum, memo) values (?, ?, ?, ?, ?, ?, ?)"),
                         {QStringLiteral("HP%1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("不锈钢螺丝%1号").arg(i), QStringLiteral("长%1毫米").arg(i),
                          QStringLiteral("银白色"), QStringLiteral("个"), double(i), QStringLiteral("常用件")});
    }

    // The goods master as the report sees it: a widget named frmGoods (or
    // `name`) with the query Q_List over the goods table.
    std::unique_ptr<QWidget> goodsWindow(const QString& name = QStringLiteral("frmGoods"))
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(name);
        auto* q = new lc::QueryDataset(w.get());
        q->setObjectName(QStringLiteral("Q_List"));
        q->setSql(QStringLiteral("select * from goodsdetail order by ourserial"));
        q->open();
        return w;
    }

    // A stock-out document: header `no` of `unit` and one line per quantity.
    void addStockOut(const QString& prefix, const QString& no, const QString& unit, const QDateTime& date,
                     const QList<QPair<QString, double>>& lines)
    {
        db().execute(QStringLiteral("insert into %1chukugoods (ckgo_no, ckgo_yaohuodanwei, ckgo_date) "
                                    "values (?, ?, ?)")
                         .arg(prefix),
                     {no, unit, date});
        for (const auto& l : lines)
            db().execute(QStringLiteral("insert into %1chukugoodsinfo (goin_no, goin_ourserial, goin_goodsnum) "
                                        "values (?, ?, ?)")
                             .arg(prefix),
                         {no, l.first, l.second});
    }

    // A stock-out window as the report sees it: `name` with T_OutStock (all
    // headers of its table, positioned on `no`) and Q_GoodsInfo (the lines of
    // `no`, with the goods name looked up from the goods table).
    std::unique_ptr<QWidget> stockOutWindow(const QString& name, const QString& prefix, const QString& no)
    {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(name);
        auto* goods = new lc::TableDataset(QStringLiteral("goodsdetail"), w.get());
        goods->setObjectName(QStringLiteral("T_GoodsDetail"));
        goods->open();
        auto* header = new lc::QueryDataset(w.get());
        header->setObjectName(QStringLiteral("T_OutStock"));
        header->setSql(QStringLiteral("select * from %1chukugoods order by ckgo_no desc").arg(prefix));
        header->open();
        header->locate(QStringLiteral("ckgo_no"), no);
        auto* lines = new lc::QueryDataset(w.get());
        lines->setObjectName(QStringLiteral("Q_GoodsInfo"));
        lines->setSql(QStringLiteral("select * from %1chukugoodsinfo where goin_no = ? order by id").arg(prefix), {no});
        lines->addLookupField(QStringLiteral("goodsnamecn"), QStringLiteral("goin_ourserial"), goods,
                              QStringLiteral("ourserial"), QStringLiteral("goodsnamecn"));
        lines->open();
        return w;
    }

    static lc::Dataset* datasetOf(QWidget* w, const QString& name) { return w->findChild<lc::Dataset*>(name); }
};

} // namespace rtest
