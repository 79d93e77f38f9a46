#pragma once
// Settlement of delivery lines (customers) and purchase-receipt lines
// (suppliers): the lines are listed through their order line, priced one by
// one or all at once, marked settled ("已结"), and totalled per party, goods
// and unit price into the work table `temp_jiezhang`.
//
// A line is reached only through its order line: `kdgd_dingdanid` holds the
// order line's `id` as text, and it is compared as text, so a link that is
// empty or not a number simply finds no order line (the line is not listed).
// The order line gives the goods and the party.
//
// Every write here is one transaction: all of it or nothing.
#include "data/criteria.h"
#include "data/database.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace lc {

// The two sides differ only in their tables.
struct SettlementSide {
    QString lineTable;     // kaidangoodsdetail / caigourukugoodsinfo
    QString orderTable;    // sellcontractdetail / caigoudetail
    static SettlementSide customers();
    static SettlementSide suppliers();
};

// The ticked criteria of a settlement window; an absent one is not applied.
struct SettlementFilter {
    std::optional<QString> party;     // the order line's party, leading/trailing blanks ignored
    std::optional<QString> goods;     // goods number
    std::optional<QString> name;      // goods name
    std::optional<QString> spec;      // size (规格)
    std::optional<QVariant> category; // goods category id
    std::optional<QDate> from, to;    // line date, both days included
    std::optional<QString> state;     // settlement state, blanks ignored
};

// The settlement state a settled line has.
inline const QString kSettled = QStringLiteral("已结");

// One statistics row: party, goods, unit price (null when the lines have
// none) and the sums of the group's received quantities and tax amounts.
struct SettlementTotal {
    QString party;
    QString goods;
    QVariant price;
    double quantity = 0;
    double total = 0;
};

class Settlement {
public:
    // The lines and their order lines and goods, joined; the join conditions
    // come first in every statement.
    static QString joinedTables(const SettlementSide& side);
    // The filter as a condition with bound parameters (joins not included).
    static Criteria criteria(const Database& db, const SettlementSide& side, const SettlementFilter& filter);
    // The list statement: every column of the line, then of the order line
    // (id as id_1), then of the goods (id_2).
    static QString listSql(const SettlementSide& side, const Criteria& criteria);

    // Sets the price of one line and its amount (received quantity x price,
    // the quantity as stored). Returns false, writing nothing, when the line
    // is gone or its received quantity is empty. A price or an amount out of
    // range is refused (StockError, OutOfRange), nothing written.
    static bool priceLine(Database& db, const SettlementSide& side, qint64 lineId, double price);

    // Sets price and amount on every line the filter lists, in one
    // transaction. Returns the number of lines priced; when one of them has
    // an empty received quantity nothing is written and -1 is returned; a
    // price or an amount out of range is refused as by priceLine.
    static int priceAll(Database& db, const SettlementSide& side, const Criteria& criteria, double price);

    // Marks the lines settled, in one transaction. Returns the lines changed.
    static int markSettled(Database& db, const SettlementSide& side, const QList<qint64>& lineIds);

    // The totals of the filtered lines, one grouped query: per party, goods
    // and price (an empty price is a group of its own); empty quantities and
    // amounts count 0.
    static QList<SettlementTotal> totals(Database& db, const SettlementSide& side, const Criteria& criteria);

    // Empties `temp_jiezhang` and fills it with the totals, in one
    // transaction that runs alone against other users' runs (on PostgreSQL
    // the table is locked first; SQLite writes one transaction at a time).
    // `readBack`, when given, runs inside that transaction after the rows
    // are written, so that a caller's dataset reads this run's rows and no
    // other user's. Returns the number of rows written. Throws DataError;
    // then the work table keeps the previous run's rows.
    static int refillWorkTable(Database& db, const SettlementSide& side, const Criteria& criteria,
                               const std::function<void()>& readBack = {});
};

} // namespace lc
