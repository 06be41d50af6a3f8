#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct QMetaObject;
class QObject;

namespace qv::ps {

class ScriptClass;

// The generic binding of QObject classes: which members of a meta-object scripts see, and how they are
// read, written and called.
class QtBinding {
public:
    // Adds to cls the published properties and public invokable methods and slots that meta declares
    // below the level of base (base: an ancestor of meta already covered by the parent class, or null).
    static void addMembers(ScriptClass &cls, const QMetaObject *meta, const QMetaObject *base);
    // The Pascal type name for a meta-type; empty when scripts cannot use it. QObject pointers give an
    // empty name too: their class comes from QMetaType::metaObject().
    static QString pascalTypeName(QMetaType type);
    static bool isObjectPointer(QMetaType type);
    static bool isSupported(QMetaType type) { return isObjectPointer(type) || !pascalTypeName(type).isEmpty(); }

    // A host value in the form a property or parameter of type wants; false when it cannot be.
    // TDateTime numbers become QDateTime, QDate or QTime; QObject pointers are checked against the class.
    static bool convertTo(QVariant &value, QMetaType type);

    static QVariant readProperty(QObject *object, int index);
    static void writeProperty(QObject *object, int index, const QVariant &value);
    static QVariant invoke(QObject *object, int methodIndex, const QVariantList &args);
};

} // namespace qv::ps
