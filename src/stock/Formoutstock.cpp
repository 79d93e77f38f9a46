#include "stock/Formoutstock.h"

TfrmOutStock::TfrmOutStock(QWidget* parent)
    : lc::StockDocumentWindow(lc::finishedStockOut(), parent)
{
}
