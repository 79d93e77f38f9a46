#include "stock/Formoutstockbf.h"

#include "masterdata/Formminisearch.h"
#include "stock/scrap_store.h"
#include "ui/dialogs.h"

#include <QLabel>
#include <memory>

namespace {

lc::DocumentDescriptor kindDescriptor()
{
    lc::DocumentDescriptor d = lc::stockOutDescriptor({QStringLiteral("frmOutStockbf"), QStringLiteral("出库"),
                                                         QStringLiteral("其它出库"), QStringLiteral("其它出库详细"),
                                                         QStringLiteral("chukugoodsbf"), QStringLiteral("chukugoodsinfobf"),
                                                         QStringLiteral("CKBF")});
    lc::pickFinishedGoods(d.tables);
    d.tables.lineDateColumn.clear();   // the lines carry no date
    d.lineColumns = {
        lc::DbGridColumn(QStringLiteral("goin_no"), QStringLiteral("序  号"), 64),
        lc::DbGridColumn(QStringLiteral("goin_ourserial"), QStringLiteral("货 号"), 100),
        lc::DbGridColumn(QStringLiteral("goodsnamecn"), QStringLiteral("名  称"), 140),
        lc::DbGridColumn(QStringLiteral("goodsspec"), QStringLiteral("规  格"), 110),
        lc::DbGridColumn(QStringLiteral("colorcn"), QStringLiteral("颜  色"), 60),
        lc::DbGridColumn(QStringLiteral("goin_goodsnum"), QStringLiteral("数  量"), 70),
    };
    return d;
}

lc::StockLineInputs kindInputs()
{
    lc::StockLineInputs in;
    in.goodsTable = lc::scrapGoodsTable();
    in.quantityCaption = QStringLiteral("数  量");
    in.manner = false;
    in.date = false;
    in.memo = false;
    in.headerDateLookup = true;   // `riqi`: the document's date, for the printed form
    return in;
}

// The find dialog's choices and the header columns they search.
const char* const kFindCaptions[] = {"编    号", "要货单位", "经 手 人", "出库日期"};
const char* const kFindColumns[] = {"ckgo_no", "ckgo_yaohuodanwei", "ckgo_linkman", "ckgo_date"};

} // namespace

TfrmOutStockbf::TfrmOutStockbf(QWidget* parent) : lc::StockOutWindow(kindDescriptor(), kindInputs(), parent) {}

QList<lc::Bookmark> TfrmOutStockbf::pickedOrder(lc::QueryDataset& picker, QList<lc::Bookmark> picked)
{
    QStringList missing;
    picked = lc::pickedInScrapStore(picker, picked, missing);
    if (!missing.isEmpty())
        say(lc::missingFromScrapStoreText(missing));
    return lc::StockOutWindow::pickedOrder(picker, std::move(picked));
}

// The chosen column equals the typed text (trimmed); a date is typed as
// yyyy-mm-dd. The header list shows the headers that match, the first of
// them with its lines on show; with none, no document and no lines. The find
// is a filter on the loaded headers (column and value), never text put into
// a statement. Blank text changes nothing.
void TfrmOutStockbf::runQuery()
{
    auto dialog = std::make_unique<TfrmMiniSearch>(this);
    QStringList captions;
    for (const char* c : kFindCaptions)
        captions << QString::fromUtf8(c);
    dialog->setFieldCaptions(captions);
    dialog->Label3->show();
    lc::Dialogs::instance().execModal(dialog.get());
    // Whichever button closed the dialog, a text searches.
    const QString text = dialog->searchText();
    const int which = dialog->fieldIndex();
    dialog.reset();
    if (text.isEmpty() || which < 0 || which >= int(std::size(kFindColumns)))
        return;

    // Every header is searched, not only the one a New or the list put on show.
    T_OutStock->close();
    T_OutStock->setSql(descriptor().tables.headerSql);
    T_OutStock->setFiltered(false);
    T_OutStock->setFilter({{QString::fromLatin1(kFindColumns[which]), text}});
    T_OutStock->setFiltered(true);
    T_OutStock->open();   // its after-scroll step loads the lines of the first match
    if (T_OutStock->isEmpty())
        reloadLines();
}

void TfrmOutStockbf::clearFind()
{
    if (!T_OutStock->isFiltered() && T_OutStock->filter().isEmpty())
        return;
    T_OutStock->setFiltered(false);
    T_OutStock->setFilter({});
}

void TfrmOutStockbf::beforeNew()
{
    lc::StockOutWindow::beforeNew();
    clearFind();
}

void TfrmOutStockbf::documentOpened()
{
    lc::StockOutWindow::documentOpened();
    // The document was read under the find's filter; read it again without.
    clearFind();
}
