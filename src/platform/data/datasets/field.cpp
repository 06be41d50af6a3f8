/*
 * Field holds a column's metadata and reaches its value only through its owning DataSet, which is
 * also its QObject parent. The constructor registers the field with the data set and the
 * destructor unregisters it. Typed getters read the value and convert it with convertValue,
 * returning 0, false, an empty string or an invalid QDateTime for null. text() and displayText()
 * build editing and display texts through DisplayFormat unless an OnGetText handler supplies them,
 * and setText goes the other way, through OnSetText when one is set.
 */
#include "platform/data/datasets/field.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"

namespace qv::data {

Field::Field(DataSet *dataSet, const QString &name, FieldType type, int size, FieldKind kind)
    : QObject(dataSet), m_dataSet(dataSet), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
    // A field created while the data set is inactive is marked persistent, and one added to an
    // open data set is not. dataSet is dereferenced, so it must not be null.
    m_persistent = !dataSet->active();
    dataSet->addField(this);
}

Field::~Field()
{
    // Unregisters only while m_dataSet is still set.
    if (m_dataSet)
        m_dataSet->removeField(this);
}

// Out of line: DataSet is complete only here (its header includes this one).
DataSet *Field::lookupDataSet() const
{
    return m_lookupDataSet.data();
}

void Field::setLookupDataSet(DataSet *ds)
{
    m_lookupDataSet = ds;
}

int Field::index() const
{
    return static_cast<int>(m_dataSet->fields().indexOf(const_cast<Field *>(this)));
}

int Field::displayWidth() const
{
    // A width of zero or less means unset, and the width then comes from the type and size.
    return m_displayWidth > 0 ? m_displayWidth : defaultDisplayWidth(m_type, m_size);
}

QVariant Field::value() const
{
    return m_dataSet->fieldValue(this);
}

void Field::setValue(const QVariant &value)
{
    m_dataSet->setFieldValue(this, value);
}

bool Field::isNull() const
{
    return isNullOrEmpty(value());
}

void Field::clear()
{
    setValue(nullVariant());
}

QVariant Field::oldValue() const
{
    return m_dataSet->fieldOldValue(this);
}

QString Field::asString() const
{
    const QVariant v = value();
    if (isNullOrEmpty(v))
        return QString();
    // Bytes are decoded as UTF-8 here, while displayText shows only "(BLOB)".
    if (storageKindOf(m_type) == StorageKind::Bytes)
        return QString::fromUtf8(v.toByteArray());
    if (m_type == FieldType::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return DisplayFormat::defaultText(v, m_type);
}

void Field::setAsString(const QString &text)
{
    // Empty text clears a non-text field to null, while a text field keeps the empty string.
    if (text.isEmpty() && !isTextType(m_type))
        setValue(nullVariant());
    else
        setValue(text);
}

int Field::asInteger() const
{
    const QVariant v = value();
    // Null reads as 0, as in the other numeric getters.
    return isNullOrEmpty(v) ? 0 : convertValue(v, FieldType::Integer).toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    return isNullOrEmpty(v) ? 0 : convertValue(v, FieldType::LargeInt).toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    return isNullOrEmpty(v) ? 0.0 : convertValue(v, FieldType::Float).toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    return !isNullOrEmpty(v) && convertValue(v, FieldType::Boolean).toBool();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return isNullOrEmpty(v) ? QDateTime() : convertValue(v, FieldType::DateTime).toDateTime();
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (isNullOrEmpty(v))
        return QByteArray();
    // A string value is encoded as UTF-8, the reverse of asString's decoding.
    return v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
}

QString Field::formatValue(const QVariant &v, const QString &format) const
{
    if (isNullOrEmpty(v))
        return QString();
    // A format applies only to numeric and date-time types, and always with the default
    // FormatSettings; other types ignore it.
    if (!format.isEmpty()) {
        if (isNumericType(m_type))
            return DisplayFormat::formatFloat(format, v.toDouble());
        if (isDateTimeType(m_type)) {
            // A QDate is placed at midnight and a QTime on 30 December 1899, so the date-time
            // format can read either.
            QDateTime dt = v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                         : v.metaType().id() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), v.toTime())
                                                                 : v.toDateTime();
            return DisplayFormat::formatDateTime(format, dt);
        }
    }
    if (m_type == FieldType::Boolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (storageKindOf(m_type) == StorageKind::Bytes)
        return QString::fromUtf8(v.toByteArray());
    return DisplayFormat::defaultText(v, m_type);
}

QString Field::text() const
{
    if (OnGetText) {
        QString t;
        // OnGetText takes a non-const field, hence the casts. The last argument is false for the
        // editing text and true for the display text.
        const_cast<Field *>(this)->OnGetText(const_cast<Field *>(this), t, false);
        return t;
    }
    // The edit format wins when set. Without one, non-numeric fields fall back to the display
    // format, but numeric fields get no format at all, so a grouped display text edits as the
    // plain default text.
    return formatValue(value(), m_editFormat.isEmpty() && !isNumericType(m_type) ? m_displayFormat : m_editFormat);
}

QString Field::displayText() const
{
    if (OnGetText) {
        QString t;
        const_cast<Field *>(this)->OnGetText(const_cast<Field *>(this), t, true);
        return t;
    }
    if (storageKindOf(m_type) == StorageKind::Bytes)
        return isNull() ? QString() : QStringLiteral("(BLOB)");
    return formatValue(value(), m_displayFormat);
}

void Field::setText(const QString &text)
{
    if (OnSetText) {
        OnSetText(this, text);
        return;
    }
    if (isNumericType(m_type)) {
        QString t = text;
        // Strips no-break and ordinary spaces so that a grouped display text can be typed back: "1
        // 234,50" becomes "1234,50". The decimal separator is left untouched.
        t.remove(DisplayFormat::ThousandSeparator).remove(u' ');
        setAsString(t.trimmed());
        return;
    }
    setAsString(text);
}

bool Field::canModify() const
{
    // All three must hold: the field is not read-only, its kind is Data, and the data set allows
    // changes.
    return !m_readOnly && m_kind == FieldKind::Data && m_dataSet->canModify();
}

void Field::focusControl()
{
    m_dataSet->dataEvent(DataEvent::FocusControl, this);
}

} // namespace qv::data
