#pragma once
// The display fields of a goods: name, specification, colour, unit and
// trademark, shown beside any row that carries a goods number (document
// lines, order lines), looked up through the data module's shared datasets.
#include "data/dataset.h"
#include <QString>

namespace lc {

// Adds to `rows` (before it opens) the lookup fields
//   goodsnamecn, goodsspec                  of the goods whose ourserial = `goodsKeyField`
//   uniten, goodscolor, goodsmark           the goods' ids (hidden keys of the next three)
//   unitcn, colorcn, goodsmarkcn            the unit's, colour's and trademark's names
// Does nothing while no data module is open.
void addGoodsDisplayFields(Dataset& rows, const QString& goodsKeyField);

} // namespace lc
