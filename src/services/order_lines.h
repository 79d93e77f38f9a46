#pragma once
// Order lines: what the customer-order and purchase-order windows store for
// one line (the shared order-line layout, `scod_` columns).
//
// A line's shortfall `scod_goodsnum` is the fulfilled quantity minus the
// ordered quantity. When the ordered quantity is corrected, the shortfall
// moves by the difference, applied by the database from the stored values:
// a fulfilment booked meanwhile by another desk stays counted. After the line
// is stored the goods' available quantity is rewritten from the open lines
// (AvailableQuantity). Line, shortfall and available quantity are written in
// one transaction.
#include "data/database.h"
#include "data/dataset.h"
#include "data/errors.h"
#include <QString>
#include <QVariant>

namespace lc {

// A refusal of an order-line rule; message() is the text the window shows.
class OrderLineError : public DataError {
public:
    enum class Reason { EmptyQuantity, LineMissing, NotDeletable, Referenced };
    OrderLineError(Reason reason, const QString& message) : DataError(message), m_reason(reason) {}
    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

// Rows elsewhere that point to an order line by its id; a referenced line is
// never deleted.
struct OrderLineReference {
    QString table;       // "kaidangoodsdetail"
    QString column;      // "kdgd_dingdanid"
    bool asText = false; // the id is stored as text
    QString refusal;     // "送货单中有该订单，所以不能删除"
};

class OrderLines {
public:
    // Texts of the refusals.
    static QString emptyQuantityText();   // "请输入数量"

    // Saves the current line of `line` (edit or insert state, a live dataset
    // on the order-line table): the shortfall moves by the ordered
    // quantity's difference, the line is stored, the goods' available
    // quantity rewritten, in one transaction. On failure nothing is stored
    // and the line stays in edit with its values. A line in browse state is
    // left alone.
    static void saveLine(Dataset& line);

    // The same on plain statements: stores `qty` as the ordered quantity of
    // the line `id` of `lineTable` (with the other columns given) and
    // rewrites the available quantity.
    static void saveQuantity(Database& db, const QString& lineTable, qint64 id, const QVariant& qty,
                             const QVariantMap& otherColumns = {});

    // Deletes the line `id`: refused unless its stored ordered quantity is 0,
    // and while a row of `references` points to it. Returns false when the
    // line was gone already.
    static bool deleteLine(Database& db, const QString& lineTable, qint64 id,
                           const QList<OrderLineReference>& references);

    // Copies header values into every line of order `number` in one
    // statement (customer, customer order number, plan number).
    static void copyToLines(Database& db, const QString& lineTable, const QString& number,
                            const QVariantMap& columns);
};

} // namespace lc
