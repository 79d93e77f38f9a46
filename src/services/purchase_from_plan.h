#pragma once
// Purchase-order lines from a production plan: every line of the plan is
// expanded one level through its product's bill of materials, and each
// component becomes (or adds to) one line of the purchase order.
//
// Needs of one component are added up over the plan's lines. A component that
// already has a line in the order gets the need added to its ordered quantity
// and taken off its shortfall, so what was received on it stays counted; a
// closed line that gets more to receive is open again. New lines take the
// component's own price, today as entry date, the given delivery date, the
// header's supplier and purchase order number, and the plan number. All of
// it is stored in one transaction, or nothing.
#include "data/database.h"

#include <QDate>
#include <QString>

namespace lc {

struct PurchaseHeader {
    QString number;         // seco_no
    QString supplier;       // seco_custcompany
    QString supplierOrder;  // seco_duifangdingdan
};

class PurchaseFromPlan {
public:
    // Adds the components of plan `plan` to the purchase order `header`;
    // returns how many order lines were made or raised.
    static int add(Database& db, const PurchaseHeader& header, const QString& plan, const QDate& deadline);
};

} // namespace lc
