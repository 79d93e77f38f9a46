#include "stock/Formchuku.h"

TfrmChuku::TfrmChuku(QWidget* parent)
    : lc::StockDocumentWindow(lc::materialsStockOut(), parent)
{
}
