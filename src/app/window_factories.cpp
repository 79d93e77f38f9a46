/*
 * Keeps one process-wide table that maps a window's class name to a factory, and keeps a second
 * list of the non-modal windows that are open. registerProgramWindows fills the table, and
 * registration has to happen before any opening call, since an unknown name opens nothing.
 * openModal builds the window with its owner, runs it through lc::Dialogs and then deletes it,
 * even when an exception escapes. openNonModal builds the window without an owner, optionally
 * wraps it in an MDI sub-window and records a guarded pointer to whatever it showed.
 * closeNonModalWindows walks that record at program end.
 */
#include "app/window_factories.h"

#include "app/Staff.h"
#include "app/Staff1.h"

#include "finance/Formfcyjiezhang.h"
#include "finance/Formfyjiezhang.h"
#include "finance/Formpiaojudayin.h"
#include "finance/Formqjiezhang.h"
#include "finance/Formqlkpz.h"
#include "finance/Formqskpz.h"
#include "finance/Formshoukuan.h"
#include "masterdata/Chanpinjiegou.h"
#include "masterdata/Formbasesetting.h"
#include "masterdata/Formcompanyinfo.h"
#include "masterdata/Formcustomer.h"
#include "masterdata/Formgoods.h"
#include "masterdata/Formgoodpic.h"
#include "masterdata/Formgoodsbf.h"
#include "masterdata/Formminisearch.h"
#include "masterdata/Formsearchgood.h"
#include "masterdata/Formsearchgoods.h"
#include "masterdata/Formsupplier.h"
#include "masterdata/Goodsdetail.h"
#include "masterdata/Unit1.h"
#include "production/Formqwuliao.h"
#include "production/FormShengchanJiegou.h"
#include "production/FormQShenchan.h"
#include "production/FormShengchanJihua.h"
#include "production/FormShengchanJihualb.h"
#include "production/Formgongxu.h"
#include "production/Formgongxuliucheng.h"
#include "stock/Formchuku.h"
#include "stock/Formchukub.h"
#include "stock/Formoutstock.h"
#include "stock/Formqbchuku.h"
#include "stock/Formqbruku.h"
#include "stock/Formqcangkutongji.h"
#include "stock/Formqcchuku.h"
#include "stock/Formqchuku.h"
#include "stock/Formqcruku.h"
#include "stock/Formqcrz.h"
#include "stock/Formqjxc.h"
#include "stock/Formqruku.h"
#include "stock/Formoutstockbf.h"
#include "stock/Formqtruku.h"
#include "stock/Formqtrukubf.h"
#include "stock/Formruku.h"
#include "stock/Formrukub.h"
#include "stock/Formtchuku.h"
#include "trade/Formcaigou.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formqcaigou.h"
#include "trade/Formqcaigourecord.h"
#include "trade/Formqdingdan.h"
#include "trade/Formqkaidan.h"
#include "trade/Formsale.h"
#include "trade/Formsalerecord.h"
#include "trade/Formsearchgoods2.h"
#include "ui/dialogs.h"

#include <QHash>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace lc::app {

namespace {

// The function-local static is built on first call, so any start-up code that registers windows
// finds the table ready, whatever order the globals are initialised in.
QHash<QString, WindowFactory>& factories()
{
    static QHash<QString, WindowFactory> table;
    return table;
}

// Each QPointer turns null when its widget is destroyed, for example by delete-on-close, so the
// list never holds a dangling pointer, only nulls that openNonModal prunes.
QList<QPointer<QWidget>>& nonModalWindows()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

// Only firstPage is handled here; geometry is left to the callers because in the MDI case it
// applies to the sub-window, not to the widget. The page control is found by object name anywhere
// in the child tree and switched through its "currentIndex" property.
void applyOptions(QWidget* w, const OpenOptions& options)
{
    if (options.firstPage) {
        if (QObject* pages = w->findChild<QObject*>(QStringLiteral("PageControl1")))
            pages->setProperty("currentIndex", 0);
    }
}

} // namespace

void registerWindow(const QString& className, WindowFactory factory)
{
    // insert() overwrites an existing entry of the same name; an empty std::function erases it
    // instead, so no empty callable is ever stored.
    if (factory)
        factories().insert(className, std::move(factory));
    else
        factories().remove(className);
}

bool hasWindow(const QString& className)
{
    return factories().contains(className);
}

QStringList registeredWindows()
{
    // QHash keys come back in no fixed order, so they are sorted to make the result repeatable.
    QStringList names = factories().keys();
    names.sort();
    return names;
}

void clearWindowFactories()
{
    factories().clear();
}

// The name string is passed separately from the type, so a misspelt string registers the class
// under that string.
template <class W>
void add(const char* className)
{
    registerWindow(QString::fromLatin1(className), [](QWidget* owner) { return new W(owner); });
}

void registerProgramWindows()
{
    // Master data.
    add<TfrmBaseSetting>("TfrmBaseSetting");
    add<TfrmCompanyInfo>("TfrmCompanyInfo");
    add<TfrmCustomer>("TfrmCustomer");
    add<TfrmSupplier>("TfrmSupplier");
    add<TfrmGoods>("TfrmGoods");
    add<Tfrmprice>("Tfrmprice");
    add<TfrmGoodsdetail>("TfrmGoodsdetail");
    add<TfrmChanpinJiegou>("TfrmChanpinJiegou");
    // Stock documents.
    add<TfrmRuku>("TfrmRuku");
    add<TfrmRukub>("TfrmRukub");
    add<Tfrmqtruku>("Tfrmqtruku");
    add<TfrmChuku>("TfrmChuku");
    add<TfrmChukub>("TfrmChukub");
    add<TfrmOutStock>("TfrmOutStock");
    add<Tfrmtchuku>("Tfrmtchuku");
    // Stock queries and the monthly closing.
    add<TfrmQcruku>("TfrmQcruku");
    add<TfrmQbruku>("TfrmQbruku");
    add<TfrmQruku>("TfrmQruku");
    add<TfrmQcchuku>("TfrmQcchuku");
    add<TfrmQbchuku>("TfrmQbchuku");
    add<TfrmQchuku>("TfrmQchuku");
    add<TfrmQJxc>("TfrmQJxc");
    add<TfrmQCrz>("TfrmQCrz");
    add<TfrmQCangkutongji>("TfrmQCangkutongji");
    // Production.
    add<TfrmShengchanJiegou>("TfrmShengchanJiegou");
    add<Tfrmgongxu>("Tfrmgongxu");
    add<Tfrmgongxuliucheng>("Tfrmgongxuliucheng");
    add<TfrmQwuliao>("TfrmQwuliao");
    add<TfrmShengchanJihua>("TfrmShengchanJihua");
    // The scrap store.
    add<TfrmGoodsbf>("TfrmGoodsbf");
    add<Tfrmqtrukubf>("Tfrmqtrukubf");
    add<TfrmOutStockbf>("TfrmOutStockbf");
    // Sales.
    add<TfrmSaleRecord>("TfrmSaleRecord");
    add<TfrmSale>("TfrmSale");
    // Purchasing.
    add<TfrmCaigouRecord>("TfrmCaigouRecord");
    add<TfrmCaigou>("TfrmCaigou");
    // Trade queries.
    add<TfrmQDingdan>("TfrmQDingdan");
    add<TfrmQKaidan>("TfrmQKaidan");
    add<TfrmQCaigouRecord>("TfrmQCaigouRecord");
    add<TfrmQCaigou>("TfrmQCaigou");
    // Settlement and vouchers.
    add<TfrmFYJiezhang>("TfrmFYJiezhang");
    add<TfrmFCYJiezhang>("TfrmFCYJiezhang");
    add<TfrmPiaojuDayin>("TfrmPiaojuDayin");
    add<TfrmShoukuan>("TfrmShoukuan");

    // Windows that other windows open (pickers, queries and statistics of a
    // window, user management from the login). Each is listed here as well,
    // so that the table names every window of the program; their openers
    // still create them directly, with what they hand over.
    add<TfrmGoodPic>("TfrmGoodPic");
    add<TfrmMiniSearch>("TfrmMiniSearch");
    add<TfrmSearchGood>("TfrmSearchGood");
    add<TfrmSearchGoods>("TfrmSearchGoods");
    add<TfrmSearchGoods2>("TfrmSearchGoods2");
    add<TfrmShengchanJihualb>("TfrmShengchanJihualb");
    add<TfrmQShenchan>("TfrmQShenchan");
    add<TfrmQShengchanTongji>("TfrmQShengchanTongji");
    // The settlement statistics show the work-table rows of one run; opened
    // alone they show none.
    registerWindow(QStringLiteral("TfrmQJiezhang"), [](QWidget* owner) { return new TfrmQJiezhang(owner); });
    add<TfrmQSkpz>("TfrmQSkpz");
    add<TfrmQLkpz>("TfrmQLkpz");
    add<Tfrmstaff>("Tfrmstaff");
    add<Tfrmstaff1>("Tfrmstaff1");
}

int openModal(const QString& className, QWidget* owner, const OpenOptions& options)
{
    const auto it = factories().constFind(className);
    if (it == factories().constEnd())
        return lc::ModalNone;
    QWidget* w = (*it)(owner);
    // A factory may decline by returning null; the caller then gets the same ModalNone as for an
    // unknown name.
    if (!w)
        return lc::ModalNone;
    // If the window is destroyed while the modal loop runs, the guard turns null and the deletes
    // below act on nullptr, which does nothing.
    QPointer<QWidget> guard(w);
    int result = lc::ModalNone;
    try {
        if (options.geometry.isValid())
            w->setGeometry(options.geometry);
        applyOptions(w, options);
        result = lc::Dialogs::instance().execModal(w);
    } catch (...) {
        // The window is freed before the exception is rethrown, so a failed modal run never leaves
        // an orphaned window behind.
        delete guard.data();
        throw;
    }
    delete guard.data();
    return result;
}

QWidget* openNonModal(const QString& className, QMdiArea* mdiArea, const OpenOptions& options)
{
    const auto it = factories().constFind(className);
    if (it == factories().constEnd())
        return nullptr;
    QWidget* w = (*it)(nullptr);
    if (!w)
        return nullptr;
    // Delete-on-close is set on both the widget and its sub-window, so closing either frees the
    // pair. The MDI widget is deleted as the sub-window's child.
    w->setAttribute(Qt::WA_DeleteOnClose);
    applyOptions(w, options);
    if (mdiArea) {
        QMdiSubWindow* sub = mdiArea->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (options.geometry.isValid())
            sub->setGeometry(options.geometry);
        sub->show();
        // The frame is recorded, not the widget, so that closing at program end closes the whole
        // MDI child.
        nonModalWindows() << QPointer<QWidget>(sub);
    } else {
        if (options.geometry.isValid())
            w->setGeometry(options.geometry);
        w->show();
        nonModalWindows() << QPointer<QWidget>(w);
    }
    // Nulls of windows closed earlier are pruned here; otherwise the list would keep growing
    // across repeated opens.
    nonModalWindows().removeAll(QPointer<QWidget>());
    return w;
}

void closeNonModalWindows()
{
    // The list is copied and cleared before any window closes, because a close may destroy widgets
    // or open new ones, and either would change the list during iteration.
    const QList<QPointer<QWidget>> open = nonModalWindows();
    nonModalWindows().clear();
    for (const QPointer<QWidget>& w : open)
        if (w)
            w->close();
}

} // namespace lc::app
