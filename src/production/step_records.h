#pragma once
// The delivery records of a process step and the step's total: the step's
// completed quantity `gxlc_num` is always the sum of the quantities of its
// stored records. Every save and delete of a record rewrites that sum in the
// same transaction as the record itself, so the total can never drift from
// the records, whoever saves and whatever was read before.
#include "data/dataset.h"

namespace lc {

// Stores the current record of `records` (a live dataset on gongxujilu in
// edit or insert state) and sets its step's total, in one transaction. A
// dataset in browse state is left alone. On failure nothing is stored, the
// record stays in edit with its values and the error is thrown on.
void saveStepRecord(Dataset& records);

// Sets the total of step `stepId` to the sum of its stored records (0 when
// none). Runs inside the caller's transaction. A sum beyond what the column
// holds throws the refusal for numbers out of range (services/amounts.h).
void updateStepTotal(Database& db, qint64 stepId);

} // namespace lc
