// Dataset: locate, bookmarks and filters.
#include "data/dataset.h"

#include "data/dataset_p.h"

namespace lc {

bool Dataset::locate(const QStringList& fields, const QVariantList& values, LocateOptions options)
{
    d->freshen();
    d->checkActive();
    checkBrowseMode();
    if (fields.size() != values.size())
        throw DataError(QStringLiteral("Locate needs one value per field"));
    std::vector<Field*> fs;
    for (const QString& n : fields)
        fs.push_back(fieldByName(n));
    const bool ci = options & LocateCaseInsensitive;
    const bool partial = options & LocatePartialKey;
    std::vector<QVariant> wanted;
    std::vector<QString> wantedText;
    for (size_t i = 0; i < fs.size(); ++i) {
        // Looked for as given: a value taken from a row finds its row.
        const QVariant& v = values.at(qsizetype(i));
        // Each sought value is normalized to its field's type once here, so that sameValue
        // compares it like a stored cell. Its text form, lowered when the search ignores case,
        // serves text, case-insensitive and partial searches.
        wanted.push_back(normalizeValue(v, fs[i]->m_type));
        wantedText.push_back(ci ? displayText(v).toLower() : displayText(v));
    }
    // Past the rows held the search reads one part more (the row sought is
    // often near), then the rest of the list in one statement, so that a
    // search that finds nothing costs about one reading of the list.
    bool readOnce = false;
    // r walks the rows held. On passing the end, the first time reads one more part through
    // ensureRow when more rows exist, and later times read all the rest. With 50 rows held and no
    // match, r = 50 reads one page; at the new end fetchAllRows runs; if that adds nothing, the
    // search stops.
    for (int r = 0;; ++r) {
        if (r >= int(d->rows.size())) {
            if (readOnce)
                d->fetchAllRows();
            else if (d->more())
                d->ensureRow(r);
            readOnce = true;
            if (r >= int(d->rows.size()))
                break;
        }
        bool match = true;
        for (size_t i = 0; i < fs.size() && match; ++i) {
            const QVariant have = d->cell(fs[i], r);
            const bool textual = fs[i]->m_type == ColumnType::Text || fs[i]->m_type == ColumnType::Memo;
            // A null sought value matches a missing or null cell, and in text and memo fields also
            // an empty text.
            if (!wanted[i].isValid()) {
                match = !have.isValid() || have.isNull() || (textual && displayText(have).isEmpty());
            } else if (textual || ci || partial) {
                QString h = displayText(have);
                if (ci)
                    h = h.toLower();
                match = partial ? h.startsWith(wantedText[i]) : h == wantedText[i];
            } else {
                match = sameValue(have, wanted[i]);
            }
        }
        if (match) {
            // The cursor is set directly on a match; a failed search leaves it where it was,
            // though more rows may have been read.
            d->cur = r;
            d->bof = d->eof = false;
            d->afterScroll();
            return true;
        }
    }
    return false;
}

bool Dataset::locate(const QString& field, const QVariant& value, LocateOptions options)
{
    const QStringList names = splitNames(field);
    // Several comma-separated names with a QVariantList value search several fields; otherwise the
    // whole trimmed string is taken as one field name.
    if (names.size() > 1 && value.metaType().id() == QMetaType::QVariantList)
        return locate(names, value.toList(), options);
    return locate(QStringList{field.trimmed()}, QVariantList{value}, options);
}

Bookmark Dataset::bookmark() const
{
    d->freshen();
    // With no current row (cur is -1 when empty), an invalid bookmark is returned.
    if (d->cur < 0 || size_t(d->cur) >= d->rows.size())
        return {};
    // A bookmark holds the row's serial, not its position, so rows added or removed before it do
    // not move it.
    return Bookmark{d->rows[size_t(d->cur)].serial};
}

bool Dataset::bookmarkValid(const Bookmark& b) const
{
    return rowOf(b) >= 0;
}

void Dataset::gotoBookmark(const Bookmark& b)
{
    d->freshen();
    d->checkActive();
    checkBrowseMode();
    const int r = rowOf(b);
    if (r < 0)
        throw DataError(QStringLiteral("Record not found"));
    d->cur = r;
    d->bof = d->eof = false;
    d->afterScroll();
}

Bookmark Dataset::bookmarkAt(int row) const
{
    d->freshen();
    if (row < 0 || size_t(row) >= d->rows.size())
        return {};
    return Bookmark{d->rows[size_t(row)].serial};
}

int Dataset::rowOf(const Bookmark& b) const
{
    d->freshen();
    if (!b.isValid())
        return -1;
    // The serial-to-position index is rebuilt in one pass only when marked invalid; after that
    // each call is one hash lookup.
    if (!d->serialIndexValid) {
        d->serialIndex.clear();
        d->serialIndex.reserve(qsizetype(d->rows.size()));
        for (size_t i = 0; i < d->rows.size(); ++i)
            d->serialIndex.insert(d->rows[i].serial, int(i));
        d->serialIndexValid = true;
    }
    return d->serialIndex.value(b.serial, -1);
}

// ---- filter

void Dataset::setFilter(const QList<FilterCondition>& conditions)
{
    if (isActive())
        checkBrowseMode();
    m_filter = conditions;
    // The lookup cache is dropped because queries by key carry this filter (lookupFilter); rows
    // cached under the old conditions could be wrong.
    d->lookup.clear();
    // Conditions changed while filtering is off are only stored; nothing is read again.
    if (isActive() && m_filtered) {
        d->reload(false);
        d->afterScrollHandler();
    }
}

void Dataset::setFiltered(bool on)
{
    // An unchanged switch returns at once, so no edit is posted and nothing is read again.
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    d->lookup.clear();
    if (isActive()) {
        d->reload(false);
        d->afterScrollHandler();
    }
}

} // namespace lc
