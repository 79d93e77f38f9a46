#pragma once
// Internal to the services that save a line with its stock change.
#include "data/dataset.h"
#include "data/field.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace lc {

// What a line in edit holds, to be put back when a save's commit failed after
// its post had ended the edit.
struct TypedLine {
    bool isNew = false;
    QVariant id;
    QList<QPair<QString, QVariant>> values;   // the fields this edit changed

    static TypedLine of(Dataset& line)
    {
        TypedLine t;
        t.isNew = line.state() == DatasetState::Insert;
        t.id = line.fieldByName(QStringLiteral("id"))->value();
        for (Field* f : line.fields()) {
            if (f->kind() != FieldKind::Data || f->isReadOnly()
                || f->fieldName().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
                continue;
            const QVariant v = f->value();
            const QVariant old = t.isNew ? QVariant() : f->oldValue();
            const bool same = (v.isNull() && old.isNull()) || (!v.isNull() && !old.isNull() && v == old);
            if (!same)
                t.values << qMakePair(f->fieldName(), v);
        }
        return t;
    }

    void restore(Dataset& line) const
    {
        line.refresh();
        if (isNew)
            line.append();
        else if (line.locate(QStringLiteral("id"), id))
            line.edit();
        else
            return;   // deleted meanwhile: nothing to edit
        for (const auto& [name, value] : values)
            line.fieldByName(name)->setValue(value);
    }
};

} // namespace lc
