#pragma once
// A detail dataset that follows its master's current row: the lines of the
// document whose header is current.
//
//     new lc::MasterDetailLink(Q_Goods, "rkgo_no", Q_GoodsInfo,
//                              "select * from crukugoodsinfo where goin_no = ? order by id");
//
// The detail runs its statement with the master's key value bound to its one
// "?", and runs it again whenever that value may have changed: when the
// master opens, moves, is refreshed or filtered, and after a post that changed
// the key (a new master row stored with its number). While the master's
// controls are disabled the detail stays as it is, and follows once they are
// enabled again. When the master closes, the detail closes; an empty master
// or a NULL key gives an open, empty detail.
//
// A pending edit of the detail is posted before the master leaves its row:
// when that post fails, the edit stays and the master does not move (as for
// the master's own pending edit). A post that fails where the master has
// moved already (cancel or delete of the master row) keeps the detail and
// its edit as they are and writes the cause to the log (lc.data); the detail
// follows at the master's next change.
//
// The link is a child of the detail (it goes with it); deleting it earlier
// ends the link and leaves the detail as it is.
#include "data/dataset.h"
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace lc {

class MasterDetailLink : public QObject {
    Q_OBJECT
public:
    MasterDetailLink(Dataset* master, const QString& masterField, QueryDataset* detail,
                     const QString& detailSql);
    ~MasterDetailLink() override;

    Dataset* master() const { return m_master; }
    QueryDataset* detail() const { return m_detail; }
    // The key value the detail's rows were read with (null when none).
    QVariant key() const { return m_key; }

private:
    QVariant currentKey() const;
    void follow(bool always);
    void postDetail();

    QPointer<Dataset> m_master;
    QPointer<QueryDataset> m_detail;
    QString m_field;
    QString m_sql;
    QVariant m_key;
    bool m_following = false;   // the detail shows the rows of m_key
    bool m_busy = false;        // posting the detail: changes of the master wait
};

} // namespace lc
