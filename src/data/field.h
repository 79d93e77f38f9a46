#pragma once
// A column of a dataset's current row: a data field (a column of the result),
// a lookup field (shows a value of another dataset found by key) or a
// calculated field (set by the dataset's onCalcFields hook).
#include "data/errors.h"
#include "data/schema.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace lc {

class Dataset;

// A value a field cannot hold: text that is no number or no date, a number
// beyond the column's range. Its message is the refusal as the user reads it
// ("“abc”不是有效的数字"). A data-aware editor keeps such a text typed until
// the record is saved, where the refusal is shown once.
class ValueError : public DataError {
public:
    using DataError::DataError;
};


// Typed quantities, weights, prices and amounts are kept as doubles, which
// hold a number exactly only up to about 15 significant digits: a typed
// number must be below 10^12 in size and have at most 15 significant digits
// (a pasted 18-digit identity number would be stored changed), and every sum
// the program stores (stock, order and settlement sums) stays below 10^15,
// so that adding and taking back such numbers gives the sum back exactly.
constexpr double kTypedNumberLimit = 1e12;    // excluded
constexpr int kTypedNumberDigits = 15;
constexpr double kStoredSumLimit = 1e15;      // excluded

// The refusal of a number beyond those bounds in size, and of one with more
// significant digits than a double keeps (a calculator's 0.30000000000000004).
QString numberTooLargeText();
QString tooManyDigitsText();

// A number a user may not type, refused with its cause.
class NumberRefused : public ValueError {
public:
    using ValueError::ValueError;
};

// The one rule for a typed number: `text`, read as the finite number `value`,
// must be below kTypedNumberLimit in size (else numberTooLargeText()) and have
// at most kTypedNumberDigits significant digits (else tooManyDigitsText()).
// Leading zeros and zeros that end the digits do not count as significant.
// Returns the refusal, empty when the number may be kept.
QString typedNumberRefusal(const QString& text, double value);

// The one reading of a typed number: blanks around it are ignored and empty
// text gives nullopt. Text that is no finite number ("abc", "1,5", "inf",
// "nan", "1e400") throws ValueError "“abc”不是有效的数字"; a number the rule
// above refuses throws NumberRefused with its cause. A float field reads
// typed text this way.
std::optional<double> readTypedNumber(const QString& text);

// readTypedNumber for a window that words its own refusal of text that is no
// number: that gives nullopt here, as empty text does. A number the rule
// refuses still throws NumberRefused with its cause: no window stores it.
std::optional<double> parseNumber(const QString& text);

// `v` as a column of `type` (text `width` in GBK bytes, 0 = unlimited) stores
// it, the way Field::setValue converts: text into a number or date is parsed
// ("" gives NULL), numbers must be finite and within the column's range
// (whole numbers: 32 bits, as both databases keep them; text into a float
// column is a typed number, read by readTypedNumber), text loses its
// control characters but for tabs and line breaks (plain_text.h) and is cut
// to the width without splitting a character. Throws ValueError
// ("“x”不是有效的数字" / "…整数" / "…超出了整数的范围" / "…日期") for what the
// column cannot hold.
QVariant valueForColumn(const QVariant& v, ColumnType type, int width);

enum class FieldKind { Data, Lookup, Calculated };

class Field {
public:
    Field(Dataset* owner, const QString& name, FieldKind kind, ColumnType type, int size);

    Dataset* dataset() const { return m_owner; }
    QString fieldName() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    ColumnType dataType() const { return m_type; }
    int size() const { return m_size; }          // text width in GBK bytes, 0 = unlimited
    int index() const { return m_index; }       // position among the dataset's fields
    bool isNumeric() const { return m_type == ColumnType::Integer || m_type == ColumnType::Float; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& l) { m_label = l; }
    bool isReadOnly() const { return m_readOnly || m_kind != FieldKind::Data; }
    void setReadOnly(bool r) { m_readOnly = r; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    // Value of the current row (the edit buffer while editing).
    QVariant value() const;
    // Value the row had when the edit began (the stored value).
    QVariant oldValue() const;
    bool isNull() const;
    // NULL gives ""; floats in the general form with 15 significant digits;
    // dates "yyyy-MM-dd"; date-times "yyyy-MM-dd hh:mm:ss".
    QString asString() const;
    double asFloat() const;      // NULL gives 0
    int asInteger() const;       // NULL gives 0
    qint64 asLargeInt() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;

    // Writing requires the dataset in edit or insert state (a calculated
    // field may also be written inside onCalcFields). Throws DataError.
    // Text loses its control characters (but for tabs and line breaks) and
    // is cut to the width here too; text into a number or date field is
    // converted as by setAsString.
    void setValue(const QVariant& v);
    // "" into a number or date stores NULL; an invalid number is refused with
    // ValueError "“abc”不是有效的数字" (integer: "“7.5”不是有效的整数");
    // text is cut to the width in GBK bytes without splitting a character.
    void setAsString(const QString& s);
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(int v) { setValue(v); }
    void setAsDate(const QDate& d) { setValue(d); }
    void setAsDateTime(const QDateTime& d) { setValue(d); }
    void clear() { setValue(QVariant()); }

    // Lookup definition: this field shows `resultField` of the row of
    // `source` whose `lookupKeyFields` equal this dataset's `keyFields`
    // (";"-separated lists). A key field may itself be a lookup field.
    struct LookupDef {
        QString keyFields;
        Dataset* source = nullptr;
        QString lookupKeyFields;
        QString resultField;
    };
    const LookupDef& lookup() const { return m_lookup; }

private:
    friend class Dataset;
    Dataset* m_owner;
    QString m_name;
    FieldKind m_kind;
    ColumnType m_type;
    int m_size;
    int m_index = -1;
    int m_column = -1;        // column in the row buffer (data and calculated fields)
    QString m_label;
    bool m_readOnly = false;
    bool m_visible = true;
    LookupDef m_lookup;
    // Resolved key fields and the place of the result in the source's cache.
    struct LookupState;
    std::shared_ptr<LookupState> m_lookupState;
};

} // namespace lc
