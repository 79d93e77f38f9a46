// Windows opened while the PostgreSQL server refuses connections: opening
// tells the lost connection once, and once the server is back the user's
// next action reads what the window could not read and goes on, without
// opening the window again.
#include "data/errors.h"
#include "masterdata/Formcustomer.h"
#include "masterdata/partner_window.h"
#include "stock/Formchuku.h"
#include "stock/Formruku.h"
#include "trade/Formcaigou.h"
#include "trade/Formcaigourecord.h"
#include "trade/Formsale.h"
#include "trade/Formsalerecord.h"
#include "trade_window_fixture.h"

#include <QThread>
#include <functional>
#include <memory>

namespace {

class WindowOutageTest : public TradeWindowTest {
protected:
    void serverDown(lc::Database& other)
    {
        lctest::refuseConnections(db(), true);
        lctest::endOtherSessions(other);
    }
};

LC_BOTH_BACKENDS(WindowOutageTest);

// A window as the test drives it: how it opens, its New button, and what
// shows that New made a record.
struct Opened {
    std::unique_ptr<QWidget> window;
    QAbstractButton* newButton = nullptr;
    std::function<QString()> number;      // the number New put on show
    std::function<bool()> listOpen;       // the window's list is read
    std::function<bool()> goesOn;         // what New offers next is offered
};

Opened documentWindow(std::unique_ptr<lc::DocumentWindow> w)
{
    lc::DocumentWindow* d = w.get();
    return {std::move(w), d->s_xinjian, [d] { return d->numberOnShow(); }, [d] { return d->list()->isActive(); },
            [d] { return d->s_charuhang->isEnabled() && d->documentOpen(); }};
}

Opened customerWindow()
{
    auto w = std::make_unique<TfrmCustomer>();
    lc::PartnerWindow* p = w.get();
    return {std::move(w), p->s_xinjian, [p] { return p->newNumber(); }, [p] { return p->list()->isActive(); },
            [p] { return p->list()->state() == lc::DatasetState::Insert && p->s_baocun->isEnabled(); }};
}

TEST_P(WindowOutageTest, WindowOpenedDuringAnOutageGoesOnWithTheFirstNewAfterIt)
{
    if (db().driver() == lc::Driver::SQLite)
        GTEST_SKIP() << "SQLite reads a file";
    auto other = lctest::openSecond(db());
    const struct {
        const char* id;
        const char* name;
        std::function<Opened()> open;
    } windows[] = {
        {"ruku", "材料入库", [] { return documentWindow(std::make_unique<TfrmRuku>()); }},
        {"chuku", "材料出库", [] { return documentWindow(std::make_unique<TfrmChuku>()); }},
        {"salerecord", "客户订单", [] { return documentWindow(std::make_unique<TfrmSaleRecord>()); }},
        {"caigourecord", "采购订单", [] { return documentWindow(std::make_unique<TfrmCaigouRecord>()); }},
        {"sale", "送货单", [] { return documentWindow(std::make_unique<TfrmSale>()); }},
        {"caigou", "采购入库单", [] { return documentWindow(std::make_unique<TfrmCaigou>()); }},
        {"customer", "客户基本信息", [] { return customerWindow(); }},
    };
    const QStringList lost{lc::DatabaseError::wording(lc::DatabaseError::Kind::ConnectionLost)};
    for (const auto& kind : windows) {
        SCOPED_TRACE(kind.name);
        dialogs->clearShown();
        serverDown(*other);
        Opened w;
        {
            // Opened by a click of the main window: one action.
            const lc::UserAction action;
            w = kind.open();
        }
        EXPECT_EQ(dialogs->messages(), lost);
        EXPECT_FALSE(w.listOpen());
        lctest::shot(*w.window, QStringLiteral("outage_open_%1").arg(kind.id), true);
        // New while the server is still down: one box, no number spent.
        dialogs->clearShown();
        QTest::mouseClick(w.newButton, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages(), lost);

        lctest::refuseConnections(*other, false);
        QThread::msleep(300);
        dialogs->clearShown();
        QTest::mouseClick(w.newButton, Qt::LeftButton);
        EXPECT_EQ(dialogs->messages(), QStringList()) << dialogs->messages().join(" | ").toStdString();
        EXPECT_TRUE(w.number().endsWith("00001")) << w.number().toStdString();
        EXPECT_TRUE(w.listOpen());
        EXPECT_TRUE(w.goesOn());
        lctest::shot(*w.window, QStringLiteral("outage_new_%1").arg(kind.id), true);
        w.window->close();
    }
}

} // namespace
