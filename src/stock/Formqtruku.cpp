#include "stock/Formqtruku.h"

Tfrmqtruku::Tfrmqtruku(QWidget* parent)
    : lc::StockDocumentWindow(lc::finishedStockIn(), parent)
{
}
