#include "stock/Formrukub.h"

TfrmRukub::TfrmRukub(QWidget* parent)
    : lc::StockDocumentWindow(lc::semiFinishedStockIn(), parent)
{
}
