/*
 * Maps one Qt meta-property to a form-text kind and converts its values both ways. The constructor
 * classifies the property once with kindOf, keeping the enumerator for Q_ENUM and Q_FLAG types and
 * the pointee class for object pointers; toFormValue and fromFormValue then switch on that kind.
 * setDefault runs a declared default through fromFormValue and back through toFormValue, so
 * isDefault compares like with like. Every rejected value, whether of the wrong kind, out of range
 * or an unknown identifier, ends in invalidValue(), which throws qv::Exception, so callers catch
 * that rather than test return values.
 */
#include "platform/component/propertyentry.h"

#include "platform/component/collection.h"
#include "platform/component/component.h"
#include "platform/component/formtextparser.h"
#include "platform/core/exception.h"

#include <QStringList>

#include <cstring>
#include <limits>
#include <QCoreApplication>

namespace qv {

namespace {

// Marked noreturn so the switches below can end in it without a return value after it.
[[noreturn]] void invalidValue()
{
    throw Exception(QCoreApplication::translate("propertyentry", "Недопустимое значение свойства"));
}

// Enum types are tested first because their meta type is the enum itself, not int, so the switch
// would miss them. objectClass is written only for QObject pointers and is left as it was
// otherwise.
PropertyKind kindOf(const QMetaProperty &property, const QMetaObject **objectClass)
{
    if (property.isEnumType())
        return property.isFlagType() ? PropertyKind::Set : PropertyKind::Enumeration;
    const QMetaType type = property.metaType();
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return PropertyKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return PropertyKind::Int64;
    case QMetaType::Double:
    case QMetaType::Float:
        return PropertyKind::Float;
    case QMetaType::QString:
        return PropertyKind::String;
    case QMetaType::QChar:
        return PropertyKind::Char;
    case QMetaType::Bool:
        return PropertyKind::Boolean;
    case QMetaType::QStringList:
        return PropertyKind::StringList;
    case QMetaType::QByteArray:
        return PropertyKind::Binary;
    default:
        break;
    }
    // QList<int> has no fixed QMetaType id in the switch, so it is compared by type.
    if (type == QMetaType::fromType<QList<int>>())
        return PropertyKind::IntegerList;
    if (type.flags().testFlag(QMetaType::PointerToQObject) && type.metaObject()) {
        const QMetaObject *meta = type.metaObject();
        *objectClass = meta;
        // Collection is tested before Component, so a class deriving from both is treated as a
        // Collection.
        if (meta->inherits(&Collection::staticMetaObject))
            return PropertyKind::Collection;
        if (meta->inherits(&Component::staticMetaObject))
            return PropertyKind::Reference;
        return PropertyKind::SubObject;
    }
    return PropertyKind::Unsupported;
}

// Range check for the narrow integer types before a qint64 is converted; for example 70000 fails
// for Short. All other types, the 64-bit ones included, accept any value.
bool fitsInteger(const QMetaType &type, qint64 v)
{
    switch (type.id()) {
    case QMetaType::Int:
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    case QMetaType::UInt:
        return v >= 0 && v <= std::numeric_limits<uint>::max();
    case QMetaType::Short:
        return v >= std::numeric_limits<short>::min() && v <= std::numeric_limits<short>::max();
    case QMetaType::UShort:
        return v >= 0 && v <= std::numeric_limits<ushort>::max();
    default:
        return true;
    }
}

} // namespace

PropertyEntry::PropertyEntry(const QMetaProperty &property) : m_property(property)
{
    m_kind = kindOf(property, &m_objectClass);
    // m_enum stays invalid for other kinds; only the enumeration and set paths read it.
    if (m_kind == PropertyKind::Enumeration || m_kind == PropertyKind::Set)
        m_enum = property.enumerator();
}

bool PropertyEntry::isStreamable() const
{
    switch (m_kind) {
    case PropertyKind::Unsupported:
        return false;
    // Sub-objects and collections are filled in place through the pointer, so no WRITE accessor is
    // needed.
    case PropertyKind::SubObject:
    case PropertyKind::Collection:
        return m_property.isReadable();
    default:
        return m_property.isReadable() && m_property.isWritable();
    }
}

bool PropertyEntry::setDefault(const QString &text)
{
    try {
        // Normalised through the property's own type, so that it compares with what the writer makes.
        m_defaultVariant = fromFormValue(FormTextParser::parseValue(text));
        // The round trip also fixes the spelling: a default "BSBOX" matches the key
        // case-insensitively and comes back as the declared "bsBox", so it equals what the writer
        // produces.
        m_default = toFormValue(m_defaultVariant);
        m_hasDefault = true;
    } catch (const Exception &) {
        // Any conversion failure leaves the property without a declared default, so the implicit
        // rule of isDefault applies to it.
        m_hasDefault = false;
    }
    return m_hasDefault;
}

bool PropertyEntry::isDefaultVariant(const QVariant &value) const
{
    // The meta types must match first, so a value of another type is never taken as equal through
    // QVariant's cross-type comparison.
    return m_hasDefault && value.metaType() == m_defaultVariant.metaType() && value == m_defaultVariant;
}

bool PropertyEntry::isDefault(const FormValue &value) const
{
    if (m_hasDefault)
        return value == m_default;
    // Without a declared default, integers, characters, booleans, enumerations, sets and the
    // object kinds return false here, so they are always written.
    switch (m_kind) {
    case PropertyKind::Int64:
        return value.kind == FormValue::Integer && value.integer == 0;
    case PropertyKind::Float:
        return value.kind == FormValue::Float && value.number == 0;
    case PropertyKind::String:
        return value.kind == FormValue::String && value.text.isEmpty();
    case PropertyKind::StringList:
    case PropertyKind::IntegerList:
        return value.kind == FormValue::List && value.list.empty();
    case PropertyKind::Binary:
        return value.kind == FormValue::Binary && value.bytes.isEmpty();
    default:
        return false;
    }
}

void PropertyEntry::write(QObject *object, const QVariant &value) const
{
    if (!m_property.write(object, value))
        invalidValue();
}

QObject *PropertyEntry::readObject(const QObject *object) const
{
    // The variant holds the pointer itself and its data is read as QObject*, relying on QObject
    // being the first base as noted in writeObject. A failed read gives an invalid variant and so
    // nullptr.
    const QVariant v = m_property.read(object);
    return v.isValid() ? *static_cast<QObject *const *>(v.constData()) : nullptr;
}

void PropertyEntry::writeObject(QObject *object, QObject *value) const
{
    // Pointers to QObject descendants share the QObject's address (it is their first base).
    if (value && m_objectClass && !value->metaObject()->inherits(m_objectClass))
        invalidValue();
    write(object, QVariant(m_property.metaType(), &value));
}

// Reads the enum's storage by its size and sign-extends it: a one-byte enum holding 0xFF gives -1.
// Other sizes fall back to QVariant's own conversion.
qint64 PropertyEntry::enumValue(const QVariant &value) const
{
    const void *data = value.constData();
    switch (value.metaType().sizeOf()) {
    case 1:
        return *static_cast<const qint8 *>(data);
    case 2:
        return *static_cast<const qint16 *>(data);
    case 4:
        return *static_cast<const qint32 *>(data);
    case 8:
        return *static_cast<const qint64 *>(data);
    default:
        return value.toLongLong();
    }
}

// The inverse of enumValue: truncates to the property's storage size, so bits above it are lost;
// an unsupported size throws.
QVariant PropertyEntry::enumVariant(qint64 value) const
{
    const QMetaType type = m_property.metaType();
    switch (type.sizeOf()) {
    case 1: {
        const qint8 v = qint8(value);
        return QVariant(type, &v);
    }
    case 2: {
        const qint16 v = qint16(value);
        return QVariant(type, &v);
    }
    case 4: {
        const qint32 v = qint32(value);
        return QVariant(type, &v);
    }
    case 8:
        return QVariant(type, &value);
    default:
        invalidValue();
    }
}

// Linear case-insensitive search over the keys; an unknown name throws instead of returning.
int PropertyEntry::keyValue(const QString &key) const
{
    for (int i = 0; i < m_enum.keyCount(); ++i) {
        if (key.compare(QLatin1StringView(m_enum.key(i)), Qt::CaseInsensitive) == 0)
            return m_enum.value(i);
    }
    invalidValue();
}

FormValue PropertyEntry::toFormValue(const QVariant &value) const
{
    switch (m_kind) {
    case PropertyKind::Integer:
    case PropertyKind::Int64:
        return FormValue::ofInteger(value.toLongLong());
    case PropertyKind::Float:
        // A float property is widened to double and tagged with 's'; a double property carries no
        // suffix.
        if (m_property.metaType().id() == QMetaType::Float)
            return FormValue::ofFloat(double(value.toFloat()), 's');
        return FormValue::ofFloat(value.toDouble());
    case PropertyKind::String:
        return FormValue::ofString(value.toString());
    case PropertyKind::Char:
        return FormValue::ofString(QString(value.toChar()));
    case PropertyKind::Boolean:
        return FormValue::ofBoolean(value.toBool());
    case PropertyKind::Enumeration: {
        const qint64 v = enumValue(value);
        // valueToKey takes an int, so values outside int range skip the lookup and are written as
        // integers, as are in-range values that no key names.
        const char *key = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                              ? m_enum.valueToKey(int(v))
                              : nullptr;
        return key ? FormValue::ofIdent(QString::fromLatin1(key)) : FormValue::ofInteger(v);
    }
    case PropertyKind::Set: {
        const qint64 v = enumValue(value);
        FormValue set = FormValue::ofKind(FormValue::Set);
        for (int i = 0; i < m_enum.keyCount(); ++i) {
            // Only single-bit keys are listed; zero and multi-bit masks are skipped. With keys
            // A=1, B=2 and AB=3, the value 3 gives [A, B]. The cast through quint32 keeps a
            // top-bit key such as 0x80000000 positive.
            const qint64 bit = quint32(m_enum.value(i));
            if (bit != 0 && (bit & (bit - 1)) == 0 && (v & bit) == bit)
                set.names.append(QString::fromLatin1(m_enum.key(i)));
        }
        return set;
    }
    case PropertyKind::StringList: {
        FormValue list = FormValue::ofKind(FormValue::List);
        const QStringList strings = value.toStringList();
        list.list.reserve(size_t(strings.size()));
        for (const QString &s : strings)
            list.list.push_back(FormValue::ofString(s));
        return list;
    }
    case PropertyKind::IntegerList: {
        FormValue list = FormValue::ofKind(FormValue::List);
        const QList<int> numbers = value.value<QList<int>>();
        list.list.reserve(size_t(numbers.size()));
        for (int n : numbers)
            list.list.push_back(FormValue::ofInteger(n));
        return list;
    }
    case PropertyKind::Binary: {
        FormValue binary = FormValue::ofKind(FormValue::Binary);
        binary.bytes = value.toByteArray();
        return binary;
    }
    default:
        invalidValue();
    }
}

QVariant PropertyEntry::fromFormValue(const FormValue &value) const
{
    const QMetaType type = m_property.metaType();
    switch (m_kind) {
    case PropertyKind::Integer:
    case PropertyKind::Int64: {
        // The value is range-checked for the property's own type first, then the qint64 variant is
        // converted to that type.
        if (value.kind != FormValue::Integer || !fitsInteger(type, value.integer))
            invalidValue();
        QVariant v(value.integer);
        v.convert(type);
        return v;
    }
    case PropertyKind::Float: {
        double d;
        // An integer spelling is accepted for a float property: 5 becomes 5.0.
        if (value.kind == FormValue::Float)
            d = value.number;
        else if (value.kind == FormValue::Integer)
            d = double(value.integer);
        else
            invalidValue();
        if (type.id() == QMetaType::Float)
            return QVariant(float(d));
        return QVariant(d);
    }
    case PropertyKind::String:
        if (value.kind != FormValue::String)
            invalidValue();
        return QVariant(value.text);
    case PropertyKind::Char:
        // Exactly one character is required; an empty string or a longer one is refused.
        if (value.kind != FormValue::String || value.text.size() != 1)
            invalidValue();
        return QVariant(value.text.at(0));
    case PropertyKind::Boolean:
        if (value.kind != FormValue::Boolean)
            invalidValue();
        return QVariant(value.boolean);
    case PropertyKind::Enumeration:
        // An identifier is looked up case-insensitively; a bare integer is taken as the value
        // itself, even one that no key names.
        if (value.kind == FormValue::Ident)
            return enumVariant(keyValue(value.text));
        if (value.kind == FormValue::Integer)
            return enumVariant(value.integer);
        invalidValue();
    case PropertyKind::Set: {
        if (value.kind != FormValue::Set)
            invalidValue();
        // Names are OR-ed together, so a repeated name is harmless and an empty set gives 0.
        qint64 bits = 0;
        for (const QString &name : value.names)
            bits |= quint32(keyValue(name));
        return enumVariant(bits);
    }
    case PropertyKind::StringList: {
        if (value.kind != FormValue::List)
            invalidValue();
        QStringList strings;
        strings.reserve(qsizetype(value.list.size()));
        for (const FormValue &item : value.list) {
            if (item.kind != FormValue::String)
                invalidValue();
            strings.append(item.text);
        }
        return QVariant(strings);
    }
    case PropertyKind::IntegerList: {
        if (value.kind != FormValue::List)
            invalidValue();
        QList<int> numbers;
        numbers.reserve(qsizetype(value.list.size()));
        for (const FormValue &item : value.list) {
            // Each item must be an integer that fits int; one bad item refuses the whole list.
            if (item.kind != FormValue::Integer || item.integer < std::numeric_limits<int>::min() ||
                item.integer > std::numeric_limits<int>::max())
                invalidValue();
            numbers.append(int(item.integer));
        }
        return QVariant::fromValue(numbers);
    }
    case PropertyKind::Binary:
        if (value.kind != FormValue::Binary)
            invalidValue();
        return QVariant(value.bytes);
    default:
        invalidValue();
    }
}

} // namespace qv
