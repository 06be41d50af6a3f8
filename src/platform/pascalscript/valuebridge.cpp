/*
 * Moves values between the script engine and the QVariant-based host. toVariant follows the
 * declared ScriptType, sending sets as lists of member ordinals and records and arrays as nested
 * lists; with no type, the Value's own tag decides. fromVariant works the other way: Variant
 * targets take the host value in its natural form through variantValue, sets and containers are
 * rebuilt element by element, and the other kinds go through variantValue and then convert.
 * convert applies the target type's rules and raises a script error when no rule fits.
 */
#include "platform/pascalscript/valuebridge.h"

#include "platform/pascalscript/exceptionobject.h"
#include "platform/pascalscript/hostcall.h"
#include "platform/pascalscript/runtime.h"
#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/scripthost.h"
#include "platform/pascalscript/textformat.h"
#include "platform/pascalscript/variantops.h"

#include <QDateTime>
#include <QStringList>

#include <cmath>
#include <QCoreApplication>

namespace qv::ps {

namespace {

// Used when no declared type is known. A nil Obj goes out as a null QObject*, non-nil raw and
// counted objects as ObjectRef; records, arrays, sets and Ref give an invalid QVariant.
QVariant scalarToVariant(const Value &v)
{
    switch (v.tag) {
    case VT::Empty:
        return QVariant();
    case VT::Null:
        return QVariant::fromValue(nullptr);
    case VT::Bool:
        return QVariant(v.i != 0);
    case VT::Int:
        return QVariant(qlonglong(v.i));
    case VT::Float:
        return QVariant(v.d);
    case VT::Char:
        return QVariant(QString(QChar(char16_t(v.i))));
    case VT::Str:
        return QVariant(v.s);
    case VT::Obj:
        return v.obj.ptr ? QVariant::fromValue(ObjectRef{v.obj.cls, v.obj.ptr})
                         : QVariant::fromValue<QObject *>(nullptr);
    case VT::QObj:
        return QVariant::fromValue<QObject *>(v.qobj.ptr.data());
    case VT::RcObj:
        return QVariant::fromValue(ObjectRef{v.rco.cls, v.rco.h});
    default:
        return QVariant();
    }
}

// Element storage of an array or record; null for other kinds and for an empty dynamic array,
// whose block is null.
const std::vector<Value> *items(const Value &v)
{
    if ((v.tag == VT::SArray || v.tag == VT::DArray) && v.h)
        return &static_cast<ArrayData *>(v.h)->items;
    if (v.tag == VT::Record && v.h)
        return &static_cast<RecordData *>(v.h)->fields;
    return nullptr;
}

// A host value in the form a Variant keeps.
void variantValue(const QVariant &q, const Runtime &rt, Value &out, Pos pos)
{
    if (!q.isValid()) {
        out.clear();
        return;
    }
    const QMetaType mt = q.metaType();
    // Checked before the id switch because each QObject pointer type has its own id;
    // rt.host.classOf gives the script class for o.
    if (mt.flags().testFlag(QMetaType::PointerToQObject)) {
        QObject *o = *static_cast<QObject *const *>(q.constData());
        out.setQObject(rt.host.classOf(o), o);
        return;
    }
    // Enumerations arrive as their integer value.
    if (mt.flags().testFlag(QMetaType::IsEnumeration)) {
        out.setInt(q.toLongLong());
        return;
    }
    switch (mt.id()) {
    case QMetaType::Nullptr:
        out.setNull();
        return;
    case QMetaType::Bool:
        out.setBool(q.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        out.setInt(q.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.setFloat(q.toDouble());
        return;
    case QMetaType::QString:
        out.setStr(q.toString());
        return;
    case QMetaType::QByteArray:
        // Byte arrays are read as UTF-8.
        out.setStr(QString::fromUtf8(q.toByteArray()));
        return;
    case QMetaType::QChar:
        out.setStr(QString(q.toChar()));
        return;
    case QMetaType::QDateTime:
        out.setFloat(TextFormat::fromDateTime(q.toDateTime()));
        return;
    case QMetaType::QDate:
        // A date is taken at local midnight; a time alone becomes a fraction of a day, so 06:00 is
        // 21600000 / 86400000 = 0.25.
        out.setFloat(TextFormat::fromDateTime(QDateTime(q.toDate(), QTime(0, 0))));
        return;
    case QMetaType::QTime:
        out.setFloat(double(q.toTime().msecsSinceStartOfDay()) / 86400000.0);
        return;
    default:
        break;
    }
    // Engine-bound classes hold a counted HeapObject, so the reference added here is the one
    // setRcObject takes over; other bindings stay raw host pointers.
    if (mt == QMetaType::fromType<ObjectRef>()) {
        const ObjectRef r = q.value<ObjectRef>();
        if (!r.ptr || !r.cls)
            out.setObject(nullptr, nullptr);
        else if (r.cls->binding() == ScriptClass::Binding::Engine) {
            auto *h = static_cast<HeapObject *>(r.ptr);
            h->addRef();
            out.setRcObject(r.cls, h);
        } else {
            out.setObject(r.cls, r.ptr);
        }
        return;
    }
    // A QVariant wrapped in a QVariant is unwrapped and handled again.
    if (mt.id() == QMetaType::QVariant) {
        variantValue(q.value<QVariant>(), rt, out, pos);
        return;
    }
    // Anything else that converts to text is taken as a string; variant lists and string lists are
    // excluded, so they reach the error below.
    if (q.canConvert<QString>() && mt.id() != QMetaType::QVariantList && mt.id() != QMetaType::QStringList) {
        out.setStr(q.toString());
        return;
    }
    raiseError("EVariantTypeCastError",
               QCoreApplication::translate("valuebridge", "Значение типа %1 не может быть передано сценарию").arg(QString::fromLatin1(mt.name())),
               pos);
}

} // namespace

QVariant ValueBridge::toVariant(const Value &v, const ScriptType *type)
{
    if (!type)
        return scalarToVariant(v);
    switch (type->kind) {
    case TypeKind::Integer:
        // Types of at most 32 bits go out as int or uint by their sign, wider ones as qlonglong; a
        // 16-bit unsigned 40000 becomes uint 40000.
        if (type->bits <= 32 && type->isSigned)
            return QVariant(int(v.i));
        if (type->bits <= 32)
            return QVariant(uint(v.i));
        return QVariant(qlonglong(v.i));
    case TypeKind::Enum:
        return QVariant(int(v.i));
    case TypeKind::Boolean:
        return QVariant(v.i != 0);
    case TypeKind::Char:
        return QVariant(QString(QChar(char16_t(v.i))));
    case TypeKind::Float:
        return QVariant(v.d);
    case TypeKind::String:
        return QVariant(v.tag == VT::Str ? v.s : QString());
    case TypeKind::Set: {
        // Member ordinals in ascending order: the set [5, 1] gives the list (1, 5).
        QVariantList list;
        if (v.tag == VT::Set && v.h) {
            const auto &bits = static_cast<SetData *>(v.h)->bits;
            for (int k = 0; k < 256; ++k)
                if (bits.test(size_t(k)))
                    list << k;
        }
        return list;
    }
    case TypeKind::StaticArray:
    case TypeKind::DynArray:
    case TypeKind::Record: {
        QVariantList list;
        // Each element goes out with its own declared type, fields[k].type for records and elem
        // for arrays, so nested structures recurse.
        if (const std::vector<Value> *xs = items(v)) {
            for (size_t k = 0; k < xs->size(); ++k)
                list << toVariant((*xs)[k], type->kind == TypeKind::Record ? type->fields[k].type : type->elem);
        }
        return list;
    }
    default:
        return scalarToVariant(v);
    }
}

void ValueBridge::convert(const Value &v, const ScriptType *type, const Runtime &rt, Value &out, Pos pos)
{
    switch (type->kind) {
    case TypeKind::Integer:
        out.setInt(type->wrap(VariantOps::toInt(v, rt, pos)));
        return;
    case TypeKind::Enum: {
        const int64_t i = VariantOps::toInt(v, rt, pos);
        out.setInt(i);
        return;
    }
    case TypeKind::Boolean:
        out.setBool(VariantOps::toBool(v, rt, pos));
        return;
    case TypeKind::Char:
        // The first UTF-16 unit of a string, or 0 when the string is empty: 'abc' gives 97.
        if (v.tag == VT::Str) {
            out.setChar(v.s.isEmpty() ? 0 : v.s.at(0).unicode());
        } else if (v.tag == VT::Char) {
            out.setChar(v.i);
        } else {
            const QString s = VariantOps::toStr(v, rt, pos);
            out.setChar(s.isEmpty() ? 0 : s.at(0).unicode());
        }
        return;
    case TypeKind::Float: {
        double d = VariantOps::toFloat(v, rt, pos);
        // Currency keeps four decimals: 1.23456 gives round(12345.6) = 12346, then 1.2346; Single
        // is rounded to float precision.
        if (type->floatKind == FloatKind::Currency)
            d = std::round(d * 10000.0) / 10000.0;
        else if (type->floatKind == FloatKind::Single)
            d = double(float(d));
        out.setFloat(d);
        return;
    }
    case TypeKind::String:
        out.setStr(VariantOps::toStr(v, rt, pos));
        return;
    case TypeKind::Variant:
        out = v;
        VariantOps::normalize(out);
        return;
    case TypeKind::Class: {
        // Unassigned and Null both become nil.
        if (v.tag == VT::Empty || v.tag == VT::Null) {
            out.setObject(nullptr, nullptr);
            return;
        }
        if (!v.isObject())
            VariantOps::castError(v, "Object", pos);
        const ScriptClass *c = v.objectClass();
        // A QObject whose class does not inherit from the target is rebound under the target class
        // when that class is Native, instead of being rejected.
        if (c && !c->inheritsFrom(type->cls) && v.tag == VT::QObj &&
            type->cls->binding() == ScriptClass::Binding::Native) {
            // a QObject handed to a class with hand-written members: the host says what it is
            out.setQObject(type->cls, v.qobj.ptr.data());
            return;
        }
        // Nil, which has no class, passes through unchecked.
        if (c && !c->inheritsFrom(type->cls))
            raiseError(
                "EInvalidCast",
                QCoreApplication::translate("valuebridge", "Объект класса %1 не может быть использован как %2").arg(c->name(), type->cls->name()),
                pos);
        out = v;
        return;
    }
    default:
        // Other kinds take only a value already stored with the type's tag, with no conversion.
        if (v.tag == type->storage()) {
            out = v;
            return;
        }
        raiseError("EVariantTypeCastError",
                   QCoreApplication::translate("valuebridge", "Значение не может быть преобразовано в тип %1").arg(type->displayName()), pos);
    }
}

void ValueBridge::fromVariant(const QVariant &q, const ScriptType *type, const Runtime &rt, Value &out, Pos pos)
{
    // Covers both an unassigned and a null host value.
    const bool missing = !q.isValid() || q.metaType().id() == QMetaType::Nullptr;
    switch (type->kind) {
    case TypeKind::Variant: {
        variantValue(q, rt, out, pos);
        return;
    }
    case TypeKind::Set: {
        // out owns the block from here on; ordinals outside 0..255 are dropped, so the list (3,
        // 300, -1) gives {3}.
        auto *s = new SetData;
        out.setHeap(VT::Set, s);
        for (const QVariant &e : q.toList()) {
            const qlonglong k = e.toLongLong();
            if (k >= 0 && k < 256)
                s->bits.set(size_t(k));
        }
        return;
    }
    case TypeKind::StaticArray:
    case TypeKind::DynArray:
    case TypeKind::Record: {
        // Starts from the type's default, so a missing value keeps it whole. Static arrays and
        // records are then filled up to the shorter of the two lengths: a 3-field record read from
        // a 2-item list keeps its third field at the default, and extra list items are ignored.
        // The cast below relies on that default holding a block.
        out = type->defaultValue();
        if (missing)
            return;
        const QVariantList list = q.toList();
        if (type->kind == TypeKind::DynArray) {
            auto *a = new ArrayData;
            // A dynamic array gets a fresh block sized to the list.
            out.setHeap(VT::DArray, a);
            a->items.resize(size_t(list.size()));
            for (qsizetype k = 0; k < list.size(); ++k)
                fromVariant(list.at(k), type->elem, rt, a->items[size_t(k)], pos);
            return;
        }
        std::vector<Value> &xs = type->kind == TypeKind::Record ? static_cast<RecordData *>(out.h)->fields
                                                                : static_cast<ArrayData *>(out.h)->items;
        for (size_t k = 0; k < xs.size() && k < size_t(list.size()); ++k)
            fromVariant(list.at(qsizetype(k)), type->kind == TypeKind::Record ? type->fields[k].type : type->elem, rt,
                        xs[k], pos);
        return;
    }
    default:
        break;
    }
    // For a Class target a missing value still goes on to convert, where Empty or Null becomes
    // nil; other kinds take their default.
    if (missing && type->kind != TypeKind::Class) {
        out = type->defaultValue();
        return;
    }
    Value v;
    variantValue(q, rt, v, pos);
    convert(v, type, rt, out, pos);
}

} // namespace qv::ps
