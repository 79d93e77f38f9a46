#pragma once
// The display fields of a goods: name, size (规格), colour, unit and
// trademark, looked up through the data module's shared datasets. Declared
// here once for every dataset that shows them.
#include "data/dataset.h"
#include <QString>

namespace lc {

// For rows that carry a goods number (document lines, order lines): adds
// (before the dataset opens) the lookup fields
//   goodsnamecn, goodsspec                  of the goods whose ourserial = `goodsKeyField`
//   uniten, goodscolor, goodsmark           the goods' ids
// and the names of those ids (addGoodsNameFields).
// Does nothing while no data module is open.
void addGoodsDisplayFields(Dataset& rows, const QString& goodsKeyField);

// For rows that carry the goods' ids themselves (goods rows, or the fields
// added above): the lookup fields unitcn, colorcn and the trademark's name
// (named `markField`, goodsmarkcn unless a window binds another name), the
// names of uniten, goodscolor and goodsmark. Does nothing while no data
// module is open.
void addGoodsNameFields(Dataset& rows, const QString& markField = QStringLiteral("goodsmarkcn"));

} // namespace lc
