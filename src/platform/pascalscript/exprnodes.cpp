/*
 * Evaluates the expression nodes whose work is too long to sit in the header. Variant conversions
 * and operators hand their work to VariantOps and ValueBridge. The rest is done here: checked
 * float division, string concatenation and indexing, set building and set algebra on 256-member
 * bitsets, class tests and casts, and property reads and writes through the Qt meta-object system
 * or a property's own accessors. Field and element access read in place when the base expression
 * has an address, and otherwise evaluate the base into a temporary Value first. Runtime faults go
 * through raiseError with an exception class name, a translated message and the node's position.
 */
#include "platform/pascalscript/exprnodes.h"

#include "platform/pascalscript/qtbinding.h"
#include "platform/pascalscript/valuebridge.h"

#include <cmath>
#include <QCoreApplication>

namespace qv::ps {

void ToVariantExpr::eval(Frame &f, Value &out)
{
    e->eval(f, out);
    // After the operand is evaluated, VariantOps::normalize brings the value to the form the
    // Variant operations expect.
    VariantOps::normalize(out);
}

void FromVariantExpr::eval(Frame &f, Value &out)
{
    Value v;
    e->eval(f, v);
    // The whole conversion to the node's target type is left to ValueBridge, including any error
    // for an incompatible value.
    ValueBridge::convert(v, type, *f.rt, out, pos);
}

int64_t FromVariantExpr::evalInt(Frame &f)
{
    Value v;
    e->eval(f, v);
    // Integer targets take the shorter VariantOps::toInt path and are then wrapped to the type's
    // width. Other ordinal targets go through the full conversion, and the integer part of its
    // result is read.
    if (type->kind == TypeKind::Integer)
        return type->wrap(VariantOps::toInt(v, *f.rt, pos));
    Value out;
    ValueBridge::convert(v, type, *f.rt, out, pos);
    return out.i;
}

double FromVariantExpr::evalFloat(Frame &f)
{
    Value v;
    e->eval(f, v);
    Value out;
    ValueBridge::convert(v, type, *f.rt, out, pos);
    return out.d;
}

bool FromVariantExpr::evalBool(Frame &f)
{
    Value v;
    e->eval(f, v);
    // Boolean and string reads apply the Variant rules directly and do not consult the target
    // type.
    return VariantOps::toBool(v, *f.rt, pos);
}

QString FromVariantExpr::evalStr(Frame &f)
{
    Value v;
    e->eval(f, v);
    return VariantOps::toStr(v, *f.rt, pos);
}

double FloatNarrowExpr::evalFloat(Frame &f)
{
    const double d = e->evalFloat(f);
    // Currency keeps four decimals by rounding the scaled value: 1.23456 becomes 12345.6, rounds
    // to 12346 and comes back as 1.2346. Every other kind is rounded through float, that is Single
    // precision.
    if (type->floatKind == FloatKind::Currency)
        return std::round(d * 10000.0) / 10000.0;
    return double(float(d));
}

double FloatDivExpr::evalFloat(Frame &f)
{
    const double a = l->evalFloat(f);
    const double b = r->evalFloat(f);
    // A zero divisor raises an error instead of giving an infinity. 0/0 and NaN/0 raise
    // EInvalidOp, and any other dividend, such as 1/0, raises EZeroDivide.
    if (b == 0) {
        if (a == 0 || std::isnan(a))
            raiseError("EInvalidOp", QCoreApplication::translate("exprnodes", "Недопустимая операция с плавающей точкой"), pos);
        raiseError("EZeroDivide", QCoreApplication::translate("exprnodes", "Деление на ноль"), pos);
    }
    return a / b;
}

bool VarCmpExpr::evalBool(Frame &f)
{
    Value a, b;
    l->eval(f, a);
    r->eval(f, b);
    return VariantOps::compare(cmp, a, b, *f.rt, pos);
}

bool ObjEqExpr::evalBool(Frame &f)
{
    Value a, b;
    l->eval(f, a);
    r->eval(f, b);
    // dynamic arrays are compared with nil too: an empty one is nil
    auto identity = [](const Value &v) -> const void * { return v.tag == VT::DArray ? v.h : v.objectPointer(); };
    // The result holds when the identities match and equal is true, or when they differ and equal
    // is false, so one node serves both = and <>.
    return (identity(a) == identity(b)) == equal;
}

StrConcatExpr::StrConcatExpr(Pos p, std::vector<Expr *> ps) : Expr(ScriptType::string(), p), parts(std::move(ps))
{
    // The concatenation is pure only if every part is. Whether each part is a Char is decided once
    // here, so evaluation does not inspect types.
    pure = true;
    for (Expr *e : parts) {
        isChar.push_back(e->type->kind == TypeKind::Char);
        pure = pure && e->pure;
    }
}

QString StrConcatExpr::evalStr(Frame &f)
{
    // Expects at least one part. Char parts are read as a code with evalInt and appended as one
    // UTF-16 unit. Only string parts are checked against the length limit, using the length the
    // result would have after the append, before appending.
    QString s = isChar[0] ? QString(QChar(char16_t(parts[0]->evalInt(f)))) : parts[0]->evalStr(f);
    for (size_t k = 1; k < parts.size(); ++k) {
        if (isChar[k]) {
            s += QChar(char16_t(parts[k]->evalInt(f)));
        } else {
            const QString part = parts[k]->evalStr(f);
            checkStringLength(int64_t(s.size()) + part.size(), pos);
            s += part;
        }
    }
    return s;
}

namespace {

// Shared raiser for string and array indexes out of range; it never returns.
[[noreturn]] void indexError(int64_t k, Pos pos)
{
    raiseError("ERangeError", QCoreApplication::translate("exprnodes", "Индекс %1 вне допустимого диапазона").arg(k), pos);
}

} // namespace

int64_t StrIndexExpr::evalInt(Frame &f)
{
    const int64_t k = index->evalInt(f);
    // When the base has an address, the character is read from the string where it is stored,
    // without evaluating the string. Indexes are 1-based: for 'abc', k=1 gives 'a', while k=0 and
    // k=4 raise ERangeError.
    if (base->hasAddress()) {
        const Value *v = base->address(f, nullptr);
        const QString &s = v->s;
        if (k < 1 || k > s.size())
            indexError(k, pos);
        return s.at(qsizetype(k - 1)).unicode();
    }
    const QString s = base->evalStr(f);
    if (k < 1 || k > s.size())
        indexError(k, pos);
    return s.at(qsizetype(k - 1)).unicode();
}

void StrIndexExpr::store(Frame &f, Value &&v)
{
    // Writing needs the string's storage, so the base is located through address. Only the low 16
    // bits of the stored value become the character.
    Value *target = base->address(f, nullptr);
    const int64_t k = index->evalInt(f);
    if (k < 1 || k > target->s.size())
        indexError(k, pos);
    target->s[qsizetype(k - 1)] = QChar(char16_t(v.i));
}

void VarBinExpr::eval(Frame &f, Value &out)
{
    Value a, b;
    l->eval(f, a);
    r->eval(f, b);
    VariantOps::binary(op, a, b, out, *f.rt, pos);
}

void VarUnaryExpr::eval(Frame &f, Value &out)
{
    Value a;
    e->eval(f, a);
    // isNot chooses between logical not and arithmetic negation, both under the Variant rules.
    if (isNot)
        VariantOps::logicalNot(a, out, *f.rt, pos);
    else
        VariantOps::negate(a, out, *f.rt, pos);
}

void SetBuildExpr::eval(Frame &f, Value &out)
{
    // Elements below 0 are raised to 0 and those above 255 are dropped, since a set holds 256
    // members. So [-3..2] sets 0, 1 and 2, [300] sets nothing, and a range with lo greater than hi
    // adds nothing.
    auto *s = new SetData;
    out.setHeap(VT::Set, s);
    for (const auto &[lo, hi] : items) {
        const int64_t a = lo->evalInt(f);
        const int64_t b = hi ? hi->evalInt(f) : a;
        for (int64_t k = std::max<int64_t>(a, 0); k <= b && k < 256; ++k)
            s->bits.set(size_t(k));
    }
}

bool InSetExpr::evalBool(Frame &f)
{
    const int64_t k = elem->evalInt(f);
    // A constant set is tested without evaluating the set expression. Elements outside 0..255 are
    // never members, and a set value with no data counts as empty.
    if (constant)
        return k >= 0 && k < 256 && constant->bits.test(size_t(k));
    Value s;
    set->eval(f, s);
    return k >= 0 && k < 256 && s.h && static_cast<SetData *>(s.h)->bits.test(size_t(k));
}

namespace {

std::bitset<256> bitsOf(const Value &v)
{
    // A value that is not a set, or a set without data, reads as the empty set.
    return v.tag == VT::Set && v.h ? static_cast<SetData *>(v.h)->bits : std::bitset<256>();
}

} // namespace

void SetOpExpr::eval(Frame &f, Value &out)
{
    Value a, b;
    l->eval(f, a);
    r->eval(f, b);
    auto *s = new SetData;
    // Both operands are read as bitsets, so an empty set combines like any other. Difference keeps
    // the left members that are not in the right: [1,2,3] - [2] gives [1,3].
    const std::bitset<256> x = bitsOf(a), y = bitsOf(b);
    switch (op) {
    case Op::Union:
        s->bits = x | y;
        break;
    case Op::Difference:
        s->bits = x & ~y;
        break;
    case Op::Intersection:
        s->bits = x & y;
        break;
    }
    out.setHeap(VT::Set, s);
}

bool SetCmpExpr::evalBool(Frame &f)
{
    Value a, b;
    l->eval(f, a);
    r->eval(f, b);
    const std::bitset<256> x = bitsOf(a), y = bitsOf(b);
    switch (op) {
    case Op::Eq:
        return x == y;
    case Op::Ne:
        return x != y;
    case Op::Subset:
        // Subset (<=) holds when no member of the left lies outside the right, as in [1] <= [1,2].
        // Superset is the same test with the sides swapped.
        return (x & ~y).none();
    case Op::Superset:
        return (y & ~x).none();
    }
    return false;
}

bool IsExpr::evalBool(Frame &f)
{
    Value v;
    e->eval(f, v);
    // nil is never an instance of any class, and neither is a value whose class is unknown.
    if (!v.objectPointer())
        return false;
    const ScriptClass *c = v.objectClass();
    return c && c->inheritsFrom(cls);
}

void AsExpr::eval(Frame &f, Value &out)
{
    e->eval(f, out);
    // nil passes the cast unchanged. Any other value must be of the target class or of one
    // inheriting from it; a value of unknown class raises with '?' as its class name.
    if (!out.objectPointer())
        return;
    const ScriptClass *c = out.objectClass();
    if (!c || !c->inheritsFrom(type->cls))
        raiseError("EInvalidCast",
                   QCoreApplication::translate("exprnodes", "Недопустимое приведение типа: объект класса %1 не является %2")
                       .arg(c ? c->name() : QStringLiteral("?"), type->cls->name()),
                   pos);
}

void *checkedObject(const Value &object, Pos pos)
{
    // The destroyed test comes first, so that case gets its own message rather than the nil one.
    if (object.isDestroyedObject())
        raiseError("EAccessViolation", QCoreApplication::translate("exprnodes", "Обращение к уничтоженному объекту"), pos);
    void *p = object.objectPointer();
    if (!p)
        raiseError("EAccessViolation", QCoreApplication::translate("exprnodes", "Обращение к несуществующему объекту (nil)"), pos);
    return p;
}

namespace {

// A published property read through its meta-object index reaches only objects of that meta-object: a
// class with hand-written members may stand under a QObject class that its objects are not.
void checkPropertyHolder(const ScriptClass::Property *prop, void *self, Pos pos)
{
    // Properties with accessors of their own, and meta-object properties with no recorded holder,
    // are not checked.
    if (prop->metaIndex < 0 || !prop->holderMeta)
        return;
    const QObject *o = static_cast<const QObject *>(self);
    if (!o->metaObject()->inherits(prop->holderMeta))
        raiseError("EInvalidCast",
                   QCoreApplication::translate("exprnodes", "У объекта класса %1 нет свойства '%2'")
                       .arg(QString::fromLatin1(o->metaObject()->className()), prop->name),
                   pos);
}

} // namespace

void PropertyExpr::eval(Frame &f, Value &out)
{
    Value o;
    object->eval(f, o);
    // The object is checked for nil, for being destroyed and for holding the property before
    // anything is read. A meta-object index reads through QtBinding, otherwise the property's own
    // getter is called, and the QVariant is converted to the expression's type.
    void *self = checkedObject(o, pos);
    checkPropertyHolder(prop, self, pos);
    const QVariant v =
        prop->metaIndex >= 0 ? QtBinding::readProperty(static_cast<QObject *>(self), prop->metaIndex) : prop->get(self);
    ValueBridge::fromVariant(v, type, *f.rt, out, pos);
}

void PropertyExpr::store(Frame &f, Value &&v)
{
    Value o;
    object->eval(f, o);
    void *self = checkedObject(o, pos);
    checkPropertyHolder(prop, self, pos);
    // The script value is converted to a QVariant according to the property's type before the
    // write.
    const QVariant q = ValueBridge::toVariant(v, type);
    if (prop->metaIndex >= 0)
        QtBinding::writeProperty(static_cast<QObject *>(self), prop->metaIndex, q);
    else
        prop->set(self, q);
    // After the write, which may run host code, the runtime checks for a cancel request.
    f.rt->checkCancelled();
}

void IndexedPropertyExpr::eval(Frame &f, Value &out)
{
    Value o;
    object->eval(f, o);
    void *self = checkedObject(o, pos);
    Value k;
    index->eval(f, k);
    // Unlike plain properties, no holder check is made here. The index is converted to a QVariant
    // by its own static type and passed with the object to getAt.
    const QVariant v = prop->getAt(self, ValueBridge::toVariant(k, index->type));
    ValueBridge::fromVariant(v, type, *f.rt, out, pos);
}

void IndexedPropertyExpr::store(Frame &f, Value &&v)
{
    Value o;
    object->eval(f, o);
    void *self = checkedObject(o, pos);
    Value k;
    index->eval(f, k);
    prop->setAt(self, ValueBridge::toVariant(k, index->type), ValueBridge::toVariant(v, type));
    f.rt->checkCancelled();
}

Value *FieldExpr::address(Frame &f, KeepAlive *keep)
{
    // The base's storage holds a record, and the field is taken by its position in that record.
    Value *b = base->address(f, keep);
    return &static_cast<RecordData *>(b->h)->fields[size_t(index)];
}

Value FieldExpr::get(Frame &f)
{
    // With an address, the field is copied straight from the stored record. Otherwise the whole
    // record is evaluated into a temporary and the field is copied from it.
    if (base->hasAddress())
        return *address(f, nullptr);
    Value r;
    base->eval(f, r);
    return static_cast<RecordData *>(r.h)->fields[size_t(index)];
}

Value *IndexExpr::element(Value &array, int64_t k) const
{
    // Element k sits at offset k - low, so with low 1, element 1 is items[0]. An array with no
    // data, or any offset outside the items, raises ERangeError reporting the script index k.
    auto *a = static_cast<ArrayData *>(array.h);
    const int64_t at = k - low;
    if (!a || at < 0 || at >= int64_t(a->items.size()))
        indexError(k, pos);
    return &a->items[size_t(at)];
}

Value *IndexExpr::address(Frame &f, KeepAlive *keep)
{
    // The base is located before the index is evaluated.
    Value *b = base->address(f, keep);
    const int64_t k = index->evalInt(f);
    Value *e = element(*b, k);
    // For a dynamic array, when the caller passes keep, a reference is taken on the array and
    // recorded there, so the element pointer stays valid while keep holds it.
    if (dynamic && keep) {
        b->h->addRef();
        keep->push_back(b->h);
    }
    return e;
}

void IndexExpr::eval(Frame &f, Value &out)
{
    // When the base has an address, the element is copied straight from the stored array.
    // Otherwise the array is evaluated into a temporary first.
    if (base->hasAddress()) {
        out = *address(f, nullptr);
        return;
    }
    Value b;
    base->eval(f, b);
    out = *element(b, index->evalInt(f));
}

int64_t IndexExpr::evalInt(Frame &f)
{
    // When the base has an address, the typed reads take their part of the element in place rather
    // than copying the whole Value.
    if (base->hasAddress())
        return address(f, nullptr)->i;
    Value v;
    eval(f, v);
    return v.i;
}

double IndexExpr::evalFloat(Frame &f)
{
    if (base->hasAddress())
        return address(f, nullptr)->d;
    Value v;
    eval(f, v);
    return v.d;
}

QString IndexExpr::evalStr(Frame &f)
{
    if (base->hasAddress())
        return address(f, nullptr)->s;
    Value v;
    eval(f, v);
    return v.s;
}

} // namespace qv::ps
