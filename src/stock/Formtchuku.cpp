#include "stock/Formtchuku.h"

Tfrmtchuku::Tfrmtchuku(QWidget* parent)
    : lc::StockDocumentWindow(lc::returnStockOut(), parent)
{
}
