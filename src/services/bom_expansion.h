#pragma once
// The bill of materials, expanded one level deep: a product and a quantity
// give one component line per bill row of the product (table
// `chanpinjiegou`), in the order the rows were stored (`id`), with
// quantity = ratio x product quantity. Components are not expanded further.
//
// Every window that turns a product into its materials uses this one
// expansion: the materials stock-out, the material requirements, and the
// order and plan windows.
//
//     for (const lc::BomComponent& c : lc::BomExpansion::expand(db, "P1", 10))
//         ... c.component, c.quantity ...
#include "data/database.h"
#include "services/stock_movement.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace lc {

struct BomComponent {
    qint64 id = 0;           // the bill row
    QString component;       // goods number of the component
    QVariant ratio;          // quantity per unit of product as stored (null when empty)
    double quantity = 0.0;   // ratio x product quantity; an empty ratio counts as 0
    QString memo;            // the bill row's remark
};

class BomExpansion {
public:
    // The product's components for `quantity` units, in bill-row order. A
    // product without bill rows gives an empty list.
    static QList<BomComponent> expand(Database& db, const QString& product, double quantity);
    // The bills of several products per unit (quantity = ratio), each as
    // expand() gives it, read in a few statements; a product without bill
    // rows is missing from the result.
    static QHash<QString, QList<BomComponent>> expandEach(Database& db, const QStringList& products);
};

// One run of the materials stock-out from a bill of materials: the
// components that `quantity` units of `product` consume are added to the
// document `number` and taken out of stock.
struct BomIssue {
    QString lineTable;                            // "cchukugoodsinfo"
    QString numberColumn = QStringLiteral("goin_no");
    QString dateColumn = QStringLiteral("goin_riqi");   // new lines get `date` ("" = none)
    QString number;                               // the document number
    QString product;
    double quantity = 0.0;
    QDate date = QDate::currentDate();
};

// What the run did to one line of the document.
struct BomIssueLine {
    qint64 lineId = 0;
    QString component;
    double added = 0.0;          // taken out of stock and added to the line
    bool shortOfStock = false;   // the stock did not cover the need: nothing added
};

class BomStockOut {
public:
    // The needs of the bill rows, summed per component, are added to the
    // document's last line (highest id) of that component, or to a new line
    // when there is none, and taken out of stock through the stock movement
    // service (`rule`). A component whose stock does not cover its need
    // keeps no quantity from the run (a line the run makes holds 0, an empty
    // quantity becomes 0) and its stock stays; the run goes on with the
    // others. The whole run is one transaction: a component missing from the
    // goods table or any other failure throws (StockError / DataError) and
    // nothing of the run is stored. Returns one entry per component, in the
    // order the components first appear in the bill.
    static QList<BomIssueLine> run(Database& db, const StockRule& rule, const BomIssue& issue);
};

} // namespace lc
