#pragma once
// The one rule for quantities, prices and amounts that a service writes or
// sums. Their columns are double precision on both databases (PostgreSQL
// DOUBLE PRECISION, SQLite REAL), which hold about 15 significant digits
// exactly: a sum beyond that no longer gives back what was added to it (a
// line corrected from 1e308 to 7 would leave the stock at 0). So a number a
// user typed stays below kTypedNumberLimit (10^12, data/field.h) and every
// stored product or sum below kStoredSumLimit (10^15); NaN or infinity from
// code is never stored. A number beyond is refused with
// StockError::Reason::OutOfRange and amountOutOfRangeText(), before anything
// is written (or, for sums the database computes, by rolling the run back).
//
//     const double total = lc::checkedAmount(price * quantity);
#include "services/stock_movement.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace lc {

QString amountOutOfRangeText();

// A quantity handed to a service (a number, or text read as a typed
// number): empty text and a NULL or invalid value throw
// StockError::Reason::EmptyQuantity "！数量不能为空"; anything that is no
// finite number throws InvalidValue "数量“x”不是有效的数字"; a typed number
// the one rule refuses (data/field.h, typedNumberRefusal) throws OutOfRange
// with its cause.
double typedQuantity(const QVariant& qty);

// `v` itself when it is a sum the program stores (finite, below
// kStoredSumLimit in size); else throws the refusal.
double checkedAmount(double v);

// `v` itself when it is a number a user may have typed (finite, below
// kTypedNumberLimit in size); else throws the refusal. For the quantities
// and prices a service is given.
double checkedTyped(double v);

// The largest size a stored number may have when it is multiplied by
// `factor` and the product is to be stored. Throws the refusal for a factor
// that is not finite.
double largestFactorFor(double factor);

// The condition, as SQL with one bound parameter, that `expr` (a stored
// number) plus `delta` is still a sum the program stores. It only
// compares, so the database never computes a sum it cannot hold. An empty
// condition for a delta of 0.
struct RangeCondition {
    QString sql;
    QVariantList params;
};
RangeCondition sumStaysInRange(const QString& expr, double delta);

// One relative update of the rows `where` selects in `table`: `set` adds
// each delta of `sums` to its stored number (expression, delta), and the
// update runs only where every such sum stays in range. When a row that
// `where` selects was left alone for that, nothing is changed and the
// refusal is thrown. Returns the rows changed.
int updateInRange(Database& db, const QString& table, const QString& set, const QVariantList& setParams,
                  const QString& where, const QVariantList& whereParams,
                  const QList<QPair<QString, double>>& sums);

// Runs `write`, which stores sums the database computes over stored numbers,
// into `table`; a sum out of range is refused: PostgreSQL's "out of range"
// failure is given the refusal's text, and rows that SQLite stored as
// infinity (or, from infinities of both signs, as NULL) in `columns` make it
// throw. Only the rows `where` selects are looked at (all rows when it is
// empty). Call it inside the transaction that `write` belongs to.
void storeSums(Database& db, const QString& table, const QStringList& columns, const std::function<void()>& write,
               const QString& where = {}, const QVariantList& whereParams = {});

// Runs `read`, which reads sums the database computes over stored numbers:
// PostgreSQL's "out of range" failure is given the refusal's text. The
// caller checks the sums it reads with checkedAmount (SQLite gives infinity).
void readingSums(const std::function<void()>& read);

} // namespace lc
