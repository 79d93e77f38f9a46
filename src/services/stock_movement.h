#pragma once
// Stock movement: the one place where the stock figure `GoodsNum` of a goods
// table changes. Every window that saves or deletes a line that moves stock
// (stock-in and stock-out documents, delivery notes, purchase receipts) calls
// this service.
//
// A save moves the stock by the difference between the quantity now saved
// and the quantity stored in the database for that line (never a copy held
// by a window), by one relative update of the goods row; where the
// no-negative rule applies it is part of that same statement. The stock
// change and the line are written in one transaction: on any failure neither
// is stored and the line stays in edit with its values.
//
// What holds after every save and delete, whoever calls: each goods' stock
// equals the sum of the effects of its stored lines. The goods and quantity
// the change was computed from are always what the line holds afterwards,
// also when another desk changed the line after this window read it (the
// later save wins, with its stock). Every number written is finite and fits
// its column, and text is cut to its column's width.
#include "data/database.h"
#include "data/dataset.h"
#include "data/errors.h"
#include <QString>
#include <QVariant>

namespace lc {

enum class StockDirection { In, Out };

// How one kind of line moves stock.
struct StockRule {
    QString goodsTable = QStringLiteral("goodsdetail");   // or goodsdetailbf (scrap store)
    QString goodsField = QStringLiteral("goin_ourserial");
    QString qtyField = QStringLiteral("goin_goodsnum");
    StockDirection direction = StockDirection::In;
    bool noNegative = true;        // refuse a change that takes the stock below 0
    QString negativeMessage;       // "" = the direction's standard text

    // Stock-in lines: the stock rises by the quantity; refused below 0.
    static StockRule stockIn(const QString& goodsTable = QStringLiteral("goodsdetail"));
    // Stock-out lines: the stock falls by the quantity; refused below 0.
    static StockRule stockOut(const QString& goodsTable = QStringLiteral("goodsdetail"));

    QString insufficientText() const;
};

// Texts of two refusals, shown also by windows that check before they call
// the service: an empty quantity, and a line deleted before its quantity was
// saved as 0.
QString emptyQuantityText();
QString notDeletableText();

// A refusal of the stock rules; message() is the text the window shows.
class StockError : public DataError {
public:
    enum class Reason {
        EmptyQuantity,      // "！数量不能为空"
        MissingGoods,       // "数据库中没有此产品号"
        InsufficientStock,  // "库存已经不足" (stock-out) / the stock-in text
        NotDeletable,       // a line that is deleted only after its quantity was saved as 0
        LineMissing,        // the line's row is no longer in the database
        InvalidValue,       // a quantity or column value that is no number / date, NaN or infinite
        OutOfRange,         // a number, or the stock it would give, beyond what the column holds
    };
    StockError(Reason reason, const QString& message) : DataError(message), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

class StockMovement {
public:
    // Saves the current line of `line` (in edit or insert state) with its
    // stock change, in one transaction. Returns the change applied to the
    // line's goods. Throws StockError for a refusal and DataError when the
    // database refuses a write; either way nothing is stored and the line
    // stays in edit with its values. A line in browse state is left alone (0).
    static double saveLine(Dataset& line, const StockRule& rule);

    // Deletes the current line. putBack: the stored quantity goes back into
    // stock in the same transaction (stock-out lines; a line whose goods row
    // is gone can be deleted only when its stored quantity is empty or 0).
    // Without putBack the line is deleted only when its stored quantity is 0
    // (stock-in lines: saved as 0 first). A line never stored is just
    // cancelled. Returns the stock change applied.
    static double deleteLine(Dataset& line, const StockRule& rule, bool putBack);

    // The same on plain statements, for services and tools without datasets.
    // saveLineRow stores `qty` (a number, or text read as a typed number; an
    // invalid/null QVariant or empty text is refused as empty, anything else
    // that is no finite number as invalid) for `goods` on the row `id` of
    // `lineTable`, or inserts a new line when id <= 0 (with the extra
    // columns given, converted and cut to the table's columns as a field
    // would); returns the line's id. A line deleted meanwhile is refused
    // (LineMissing).
    static qint64 saveLineRow(Database& db, const StockRule& rule, const QString& lineTable, qint64 id,
                              const QString& goods, const QVariant& qty,
                              const QVariantMap& otherColumns = {});
    static double deleteLineRow(Database& db, const StockRule& rule, const QString& lineTable,
                                qint64 id, bool putBack);
    // saveLineRow as one step of a transaction the caller holds open (and
    // commits or rolls back). A refusal (StockError) of a new line, or of a
    // line that keeps its goods, comes before anything of it is written, so
    // the caller may go on with other lines in the same transaction.
    static qint64 saveLineRowInTransaction(Database& db, const StockRule& rule, const QString& lineTable, qint64 id,
                                           const QString& goods, const QVariant& qty,
                                           const QVariantMap& otherColumns = {});

    // Moves the stock of one goods by `delta` with the rule's no-negative
    // condition; throws StockError (missing goods / insufficient stock / a
    // stock out of range). When the update changes nothing, the cause is
    // decided on the goods row locked until the transaction ends (one of its
    // own when none is open): a stock that another desk raised meanwhile so
    // far that it covers the change takes the move after all.
    static void moveStock(Database& db, const StockRule& rule, const QString& goods, double delta);
};

} // namespace lc
