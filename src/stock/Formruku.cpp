#include "stock/Formruku.h"

TfrmRuku::TfrmRuku(QWidget* parent)
    : lc::StockDocumentWindow(lc::materialsStockIn(), parent)
{
}
