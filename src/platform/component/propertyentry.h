#pragma once

#include "platform/component/formobject.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QVariant>

namespace qv {

// What form text makes of a published property, by its C++ type.
enum class PropertyKind {
    Integer,     // int, uint, short, ushort
    Int64,       // qint64, quint64, long
    Float,       // double; float (written with the suffix 's')
    String,      // QString
    Char,        // QChar, written as a one-character string
    Boolean,     // bool
    Enumeration, // a Q_ENUM type: written as its identifier, values without one as integers
    Set,         // a Q_FLAG type: written as [a, b] of its one-bit identifiers
    StringList,  // QStringList, written as Name.Strings = ( 'a' 'b' )
    IntegerList, // QList<int>, written as Name = ( 1 2 )
    Binary,      // QByteArray, written as { hex }
    SubObject,   // pointer to an owned object (a Persistent): its properties as Name.Sub = ...
    Collection,  // pointer to a qv::Collection: Name = < item ... end >
    Reference,   // pointer to a qv::Component owned elsewhere: written as its name
    Unsupported, // anything else: never written, refused when read
};

// One published property of a class with its kind and declared default. Conversions between the
// property's QVariant and the form value cover the value kinds (Integer to Binary); sub-objects,
// collections and references are walked by the writer and the reader themselves. Conversion
// failures throw qv::Exception with the reason.
class PropertyEntry {
public:
    explicit PropertyEntry(const QMetaProperty &property);

    const QMetaProperty &property() const { return m_property; }
    const char *name() const { return m_property.name(); }
    PropertyKind kind() const { return m_kind; }
    // The declared class of a SubObject, Collection or Reference property.
    const QMetaObject *objectClass() const { return m_objectClass; }
    // Scalars need a WRITE accessor; sub-objects and collections only READ.
    bool isStreamable() const;
    bool hasDefault() const { return m_hasDefault; }
    const FormValue &defaultValue() const { return m_default; }
    // Declares the default from its form-text spelling; false when it does not fit the property.
    bool setDefault(const QString &text);

    // Whether a value equals the property's default: the declared one, or else the implicit rule
    // (64-bit integers and floats 0, empty strings, lists and binary data; other kinds have none).
    bool isDefault(const FormValue &value) const;
    // True when the property's value is its declared default, compared as the value itself (a quick
    // test: false means "not known to be", isDefault() decides then).
    bool isDefaultVariant(const QVariant &value) const;

    QVariant read(const QObject *object) const { return m_property.read(object); }
    // Throws qv::Exception when the object refuses the value.
    void write(QObject *object, const QVariant &value) const;
    // The object a SubObject, Collection or Reference property points to.
    QObject *readObject(const QObject *object) const;
    void writeObject(QObject *object, QObject *value) const;

    FormValue toFormValue(const QVariant &value) const;
    QVariant fromFormValue(const FormValue &value) const;

private:
    qint64 enumValue(const QVariant &value) const;
    QVariant enumVariant(qint64 value) const;
    int keyValue(const QString &key) const;

    QMetaProperty m_property;
    PropertyKind m_kind = PropertyKind::Unsupported;
    const QMetaObject *m_objectClass = nullptr;
    QMetaEnum m_enum;
    bool m_hasDefault = false;
    FormValue m_default;
    QVariant m_defaultVariant;
};

} // namespace qv
