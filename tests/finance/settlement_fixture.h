#pragma once
// Linked delivery (or receipt) lines, order lines and goods for the
// settlement tests, on either side.
#include "common/gbk.h"
#include "services/settlement.h"
#include <QHash>
#include <QVariant>

namespace settlementtest {

// A party name longer than the order line's column: stored cut to it.
inline QString longParty()
{
    return QStringLiteral("华东地区精密机械零部件制造及进出口贸易有限责任公司第二分公司");
}

// The lines, labelled by kdgd_kdinno:
//   L1 甲公司 G1 2024-03-01 qty 10 price 2    tax 3.4  未结
//   L2 甲公司 G1 2024-03-05 qty 5  price 2    tax 1.7  已结
//   L3 O'Brien G2 2024-03-10 qty 7 no price   no tax   未结
//   L4 long    G1 2024-03-31 qty 1 price 1234.56789012345 tax 0.5 未结
//   L8 甲公司 G1 2024-04-01 qty 3  price 2.5  no tax   no state
//   L9 O'Brien G2 2024-03-11 no qty, no price           未结
//   L5, L6, L7: links that are empty, not a number, or name no order line.
inline void seedLines(lc::Database& db, const lc::SettlementSide& side)
{
    db.execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, goodsspec, catavalue) VALUES ('G1', '螺丝', 'M6', 1)");
    db.execute("INSERT INTO goodsdetail (ourserial, goodsnamecn, goodsspec, catavalue) VALUES ('G2', 'Bolt', 'm8', 2)");
    auto order = [&](const QString& party, const QString& goods) {
        db.execute(QStringLiteral("INSERT INTO %1 (scod_secono, scod_ourserial, scod_kehuming) VALUES ('S1', ?, ?)")
                       .arg(side.orderTable),
                   {goods, party});
        return db.scalar(QStringLiteral("SELECT max(id) FROM %1").arg(side.orderTable)).toString();
    };
    const QString o1 = order(QStringLiteral("甲公司"), "G1");
    const QString o2 = order(QStringLiteral("O'Brien 公司"), "G2");
    const QString o3 = order(lc::gbkTruncate(longParty(), 50), "G1");
    auto line = [&](const QString& label, const QString& link, const QString& date, const QVariant& qty,
                    const QVariant& price, const QVariant& tax, const QVariant& state) {
        db.execute(QStringLiteral("INSERT INTO %1 (kdgd_kdinno, kdgd_dingdanid, kdgd_riqi, kdgd_ssgoodsnum, kdgd_price, "
                                  "kdgd_zhtotal, kdgd_state) VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(side.lineTable),
                   {label, link, QDate::fromString(date, Qt::ISODate), qty, price, tax, state});
    };
    const QVariant none;
    line("L1", o1, "2024-03-01", 10, 2, 3.4, QStringLiteral("未结"));
    line("L2", o1, "2024-03-05", 5, 2, 1.7, QStringLiteral("已结"));
    line("L3", o2, "2024-03-10", 7, none, none, QStringLiteral("未结"));
    line("L4", o3, "2024-03-31", 1, 1234.56789012345, 0.5, QStringLiteral("未结"));
    line("L5", "", "2024-03-02", 1, 1, 1, QStringLiteral("未结"));
    line("L6", "abc", "2024-03-02", 1, 1, 1, QStringLiteral("未结"));
    line("L7", "99999", "2024-03-02", 1, 1, 1, QStringLiteral("未结"));
    line("L8", o1, "2024-04-01", 3, 2.5, none, none);
    line("L9", o2, "2024-03-11", none, none, none, QStringLiteral("未结"));
}

inline qint64 lineId(lc::Database& db, const lc::SettlementSide& side, const QString& label)
{
    return db.scalar(QStringLiteral("SELECT id FROM %1 WHERE kdgd_kdinno = ?").arg(side.lineTable), {label})
        .toLongLong();
}

} // namespace settlementtest
