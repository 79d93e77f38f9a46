#include "production/step_records.h"

#include "services/amounts.h"
#include "services/typed_line.h"

namespace lc {

namespace {

const QString kStepField = QStringLiteral("gxjl_gxlcid");

template <typename F>
void quietly(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

// The step of the current record, as stored and as now set (they differ
// only when the record was moved to another step).
QList<qint64> stepsOf(Dataset& records)
{
    QList<qint64> steps;
    Field* f = records.fieldByName(kStepField);
    const QVariant now = f->value();
    if (now.isValid() && !now.isNull())
        steps << now.toLongLong();
    const QVariant old = f->oldValue();
    if (records.state() == DatasetState::Edit && old.isValid() && !old.isNull() && !steps.contains(old.toLongLong()))
        steps << old.toLongLong();
    return steps;
}

} // namespace

void updateStepTotal(Database& db, qint64 stepId)
{
    // A sum beyond what the column holds is refused like every such number.
    storeSums(
        db, QStringLiteral("gongxuliucheng"), {QStringLiteral("gxlc_num")},
        [&] {
            db.execute(QStringLiteral("UPDATE gongxuliucheng SET gxlc_num = "
                                      "(SELECT COALESCE(SUM(gxjl_num), 0) FROM gongxujilu WHERE gxjl_gxlcid = ?) "
                                      "WHERE id = ?"),
                       {stepId, stepId});
        },
        QStringLiteral("id = ?"), {stepId});
}

void saveStepRecord(Dataset& records)
{
    if (!records.isEditing())
        return;
    // Bound widgets hand over what was typed now: a quantity that is no
    // number is refused here, before anything is written.
    emit records.updateRecord();
    const QList<qint64> steps = stepsOf(records);
    Database& db = records.database();
    const TypedLine typed = TypedLine::of(records);
    try {
        Transaction tx(db);
        records.post();
        for (qint64 step : steps)
            updateStepTotal(db, step);
        tx.commit();
    } catch (...) {
        // Rolled back: a post that went through before the failure shows a
        // row the database does not hold. Read the records again and put
        // what was typed back into an edit.
        if (!records.isEditing())
            quietly([&] { typed.restore(records); });
        throw;
    }
}

} // namespace lc
