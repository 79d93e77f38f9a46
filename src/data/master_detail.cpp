/*
 * Keeps a detail query showing the rows of its master's current key. The constructor ties the
 * master's scroll, row-change and reset signals to follow() and registers postDetail() as a check
 * before the master leaves a row. follow() reruns the detail's statement only when the key may
 * differ, and m_key and m_following record what the detail shows. m_busy stops follow() from
 * re-entering while a detail edit is being posted.
 */
#include "data/master_detail.h"

#include <QLoggingCategory>

namespace lc {

namespace {

Q_LOGGING_CATEGORY(lcDataLink, "lc.data")

struct BusyScope {
    // Clears the flag even when checkBrowseMode throws, so the link never stays stuck busy.
    bool& flag;
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};

// Invalid and null both count as no key: two NULL keys are equal, while NULL never equals 0 or "".
bool sameKey(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    return a == b;
}

} // namespace

MasterDetailLink::MasterDetailLink(Dataset* master, const QString& masterField, QueryDataset* detail,
                                   const QString& detailSql)
    : QObject(detail), m_master(master), m_detail(detail), m_field(masterField), m_sql(detailSql)
{
    if (!master || !detail)
        throw DataError(QStringLiteral("A master-detail link needs a master and a detail"));
    if (master == detail)
        throw DataError(QStringLiteral("A dataset cannot be its own master"));
    // The master's row changed: moved, opened, refreshed, closed, or stored
    // (a post may have changed the key).
    connect(master, &Dataset::scrolled, this, [this] { follow(false); });
    connect(master, &Dataset::rowChanged, this, [this] { follow(false); });
    connect(master, &Dataset::dataReset, this, [this] { follow(true); });
    // An exception from postDetail is not caught here, so a failed detail post stops the master's
    // move.
    master->addLeaveRowCheck(this, [this] { postDetail(); });
    follow(true);
}

MasterDetailLink::~MasterDetailLink()
{
    if (m_master)
        m_master->removeLeaveRowChecks(this);
}

QVariant MasterDetailLink::currentKey() const
{
    // A null key is bound as NULL, which gives an open but empty detail.
    if (!m_master->isActive() || m_master->isEmpty())
        return QVariant();
    return m_master->fieldByName(m_field)->value();
}

void MasterDetailLink::postDetail()
{
    if (m_busy || !m_detail || !m_detail->isEditing())
        return;
    BusyScope busy(m_busy);
    m_detail->checkBrowseMode();   // a failure stops the master's move
}

void MasterDetailLink::follow(bool always)
{
    if (m_busy || !m_detail || !m_master)
        return;
    // Called from the master's signals: nothing may be thrown from here.
    try {
        if (!m_master->isActive()) {
            m_detail->close();
            m_following = false;
            m_key = QVariant();
            return;
        }
        const QVariant key = currentKey();
        // `always` (a reset of the master) forces a rerun even when the key is unchanged.
        if (!always && m_following && m_detail->isActive() && sameKey(key, m_key))
            return;
        if (m_detail->isEditing()) {
            BusyScope busy(m_busy);
            m_detail->checkBrowseMode();
        }
        // Cleared before close and open, so a failure leaves the detail marked as not following
        // and the next master change retries.
        m_following = false;
        m_detail->close();
        m_detail->setSql(m_sql, {key});
        m_key = key;
        m_detail->open();
        m_following = true;
    } catch (const std::exception& e) {
        qCWarning(lcDataLink) << "the detail could not follow its master:" << e.what();
    }
}

} // namespace lc
