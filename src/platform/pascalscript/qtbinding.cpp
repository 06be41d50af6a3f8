/*
 * Exposes QObject classes to scripts through Qt's meta-object system. While classes are built,
 * addMembers walks a meta-object's properties and methods and registers on a ScriptClass those
 * whose types pascalTypeName or isObjectPointer accept, storing each one's absolute index and
 * meta-object. At run time, readProperty, writeProperty and invoke look the member up again by
 * that index on the object's own meta-object. Values written or passed as arguments first go
 * through convertTo, which turns script numbers into date and time values and checks QObject
 * pointers against the expected class. A failed conversion, write or call throws ScriptError.
 */
#include "platform/pascalscript/qtbinding.h"

#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/textformat.h"

#include <QDateTime>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QCoreApplication>

namespace qv::ps {

bool QtBinding::isObjectPointer(QMetaType type)
{
    // Both conditions are needed: the flag alone gives no class to check values against or to bind
    // members from.
    return type.flags().testFlag(QMetaType::PointerToQObject) && type.metaObject();
}

QString QtBinding::pascalTypeName(QMetaType type)
{
    // Enumeration types have their own type ids and would otherwise reach the default case and
    // count as unsupported.
    if (type.flags().testFlag(QMetaType::IsEnumeration))
        return QStringLiteral("Integer");
    switch (type.id()) {
    case QMetaType::Bool:
        return QStringLiteral("Boolean");
    case QMetaType::Int:
    case QMetaType::Long:
        return QStringLiteral("Integer");
    case QMetaType::Short:
        return QStringLiteral("SmallInt");
    case QMetaType::Char:
    case QMetaType::SChar:
        return QStringLiteral("ShortInt");
    case QMetaType::UChar:
        return QStringLiteral("Byte");
    case QMetaType::UShort:
        return QStringLiteral("Word");
    case QMetaType::UInt:
    case QMetaType::ULong:
        return QStringLiteral("Cardinal");
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("Int64");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("Double");
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QStringLiteral("string");
    case QMetaType::QChar:
        return QStringLiteral("Char");
    case QMetaType::QVariant:
        return QStringLiteral("Variant");
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return QStringLiteral("TDateTime");
    default:
        // An empty name marks the type as unsupported; isSupported still accepts it when it is a
        // QObject pointer.
        return QString();
    }
}

void QtBinding::addMembers(ScriptClass &cls, const QMetaObject *meta, const QMetaObject *base)
{
    // Qt indices run over the whole inheritance chain. With a base of 1 property and a meta of 4
    // in total, k runs from 1 to 3, skipping what the parent class already covers. Without a base,
    // propertyOffset starts at meta's own declarations, so inherited properties are left out.
    const int firstProperty = base ? base->propertyCount() : meta->propertyOffset();
    for (int k = firstProperty; k < meta->propertyCount(); ++k) {
        const QMetaProperty mp = meta->property(k);
        // Unreadable properties and those of unsupported types are skipped silently rather than
        // rejected.
        if (!mp.isReadable() || !isSupported(mp.metaType()))
            continue;
        ScriptClass::Property p;
        p.name = QString::fromLatin1(mp.name());
        p.metaIndex = k;
        p.holderMeta = meta;
        p.metaTypeId = mp.metaType().id();
        // Object-pointer properties carry their class in objectMeta and leave typeName empty.
        if (isObjectPointer(mp.metaType()))
            p.objectMeta = mp.metaType().metaObject();
        else
            p.typeName = pascalTypeName(mp.metaType());
        p.readable = true;
        p.writable = mp.isWritable();
        cls.addMetaProperty(std::move(p));
    }
    const int firstMethod = base ? base->methodCount() : meta->methodOffset();
    for (int k = firstMethod; k < meta->methodCount(); ++k) {
        const QMetaMethod mm = meta->method(k);
        // Only public plain methods and slots are bound; signals and constructors are skipped.
        if (mm.access() != QMetaMethod::Public ||
            (mm.methodType() != QMetaMethod::Method && mm.methodType() != QMetaMethod::Slot))
            continue;
        // A void return is allowed. A single unsupported return or parameter type drops the whole
        // method.
        bool ok = mm.returnMetaType().id() == QMetaType::Void || isSupported(mm.returnMetaType());
        for (int a = 0; ok && a < mm.parameterCount(); ++a)
            ok = isSupported(mm.parameterMetaType(a));
        if (!ok)
            continue;
        ScriptClass::Method m;
        m.name = QString::fromLatin1(mm.name());
        m.metaIndex = k;
        m.meta = meta;
        // addMetaMethod keeps only the first method seen under a name.
        cls.addMetaMethod(std::move(m));
    }
}

bool QtBinding::convertTo(QVariant &value, QMetaType type)
{
    // A QVariant target takes any value as it is, and a value already of the target type needs no
    // work.
    if (type.id() == QMetaType::QVariant || value.metaType() == type)
        return true;
    // An invalid or null variant counts as missing: it becomes a null pointer for object types and
    // a default-constructed value otherwise.
    const bool missing = !value.isValid() || value.metaType().id() == QMetaType::Nullptr;
    if (isObjectPointer(type)) {
        QObject *o = nullptr;
        if (!missing) {
            // A value that is not a QObject pointer cannot become one.
            if (!value.metaType().flags().testFlag(QMetaType::PointerToQObject))
                return false;
            o = *static_cast<QObject *const *>(value.constData());
            // A null pointer always passes; a non-null object must be of the target class or
            // derived from it.
            if (o && !o->metaObject()->inherits(type.metaObject()))
                return false;
        }
        // QObject subclasses keep the QObject at the start: the pointer is the same for every class
        value = QVariant(type, &o);
        return true;
    }
    if (missing) {
        value = QVariant(type);
        return true;
    }
    // Only Double, Int and LongLong values are read as TDateTime numbers. QDate and QTime keep the
    // date or the time part of TextFormat's result.
    const bool number = value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Int ||
                        value.metaType().id() == QMetaType::LongLong;
    if (number && type.id() == QMetaType::QDateTime) {
        value = TextFormat::toDateTime(value.toDouble());
        return true;
    }
    if (number && type.id() == QMetaType::QDate) {
        value = TextFormat::toDateTime(value.toDouble()).date();
        return true;
    }
    if (number && type.id() == QMetaType::QTime) {
        value = TextFormat::toDateTime(value.toDouble()).time();
        return true;
    }
    // Every other pair is left to QVariant::convert, whose result is returned.
    return value.convert(type);
}

QVariant QtBinding::readProperty(QObject *object, int index)
{
    // The index is the absolute one stored in Property::metaIndex, which stays the same in the
    // meta-object of a more derived class.
    return object->metaObject()->property(index).read(object);
}

void QtBinding::writeProperty(QObject *object, int index, const QVariant &value)
{
    const QMetaProperty mp = object->metaObject()->property(index);
    QVariant v = value;
    // Enum properties skip convertTo and are handed to write as they are, leaving the integer
    // conversion to QMetaProperty::write.
    if (!mp.isEnumType() && !convertTo(v, mp.metaType()))
        throw ScriptError(QStringLiteral("EConvertError"),
                          QCoreApplication::translate("qtbinding", "Недопустимое значение свойства '%1'").arg(QString::fromLatin1(mp.name())));
    if (!mp.write(object, v))
        throw ScriptError(QStringLiteral("EConvertError"),
                          QCoreApplication::translate("qtbinding", "Не удалось записать свойство '%1'").arg(QString::fromLatin1(mp.name())));
}

QVariant QtBinding::invoke(QObject *object, int methodIndex, const QVariantList &args)
{
    const QMetaMethod mm = object->metaObject()->method(methodIndex);
    const int n = mm.parameterCount();
    // The generic QMetaMethod::invoke takes at most ten arguments, so longer signatures cannot be
    // called.
    if (n > 10)
        throw ScriptError(QStringLiteral("Exception"), QCoreApplication::translate("qtbinding", "Слишком много параметров метода"));
    QVariantList converted;
    converted.reserve(n);
    for (int a = 0; a < n; ++a) {
        const QMetaType pt = mm.parameterMetaType(a);
        // Missing script arguments arrive as invalid variants that convertTo defaults. A method
        // with 3 parameters called with 1 argument gets default values for the last 2.
        QVariant v = a < args.size() ? args.at(a) : QVariant();
        if (!convertTo(v, pt))
            throw ScriptError(
                QStringLiteral("EConvertError"),
                QCoreApplication::translate("qtbinding", "Недопустимый параметр %1 метода '%2'").arg(a + 1).arg(QString::fromLatin1(mm.name())));
        // The list is not changed after this loop, so the data pointers taken from its elements
        // below stay valid through the call.
        converted.append(v);
    }
    // Entries past n stay default-constructed, and invoke treats them as absent.
    QGenericArgument ga[10];
    for (int a = 0; a < n; ++a) {
        const QMetaType pt = mm.parameterMetaType(a);
        QVariant &v = converted[a];
        // A QVariant parameter is passed as the QVariant itself; any other type is passed as a
        // pointer to the variant's payload.
        ga[a] =
            QGenericArgument(pt.name(), pt.id() == QMetaType::QVariant ? static_cast<const void *>(&v) : v.constData());
    }
    const QMetaType rt = mm.returnMetaType();
    QVariant result;
    QGenericReturnArgument ret;
    // A QVariant return is written straight into result. Any other non-void type gets a
    // default-constructed variant whose data buffer receives the value. For void, ret stays empty
    // and result invalid.
    if (rt.id() == QMetaType::QVariant) {
        ret = QGenericReturnArgument(rt.name(), &result);
    } else if (rt.id() != QMetaType::Void) {
        result = QVariant(rt);
        ret = QGenericReturnArgument(rt.name(), result.data());
    }
    // A direct connection runs the call on this thread before invoke returns, so result is filled
    // when it is read.
    if (!mm.invoke(object, Qt::DirectConnection, ret, ga[0], ga[1], ga[2], ga[3], ga[4], ga[5], ga[6], ga[7], ga[8],
                   ga[9]))
        throw ScriptError(QStringLiteral("Exception"),
                          QCoreApplication::translate("qtbinding", "Не удалось вызвать метод '%1'").arg(QString::fromLatin1(mm.name())));
    return result;
}

} // namespace qv::ps
