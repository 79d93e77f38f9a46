#include "stock/Formchukub.h"

TfrmChukub::TfrmChukub(QWidget* parent)
    : lc::StockDocumentWindow(lc::semiFinishedStockOut(), parent)
{
}
