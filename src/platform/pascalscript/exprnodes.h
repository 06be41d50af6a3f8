/*
 * Declares the typed tree nodes that compiled script expressions evaluate through. A parent calls
 * whichever entry matches its operand type: eval fills a Value, while evalInt, evalFloat, evalBool
 * and evalStr return a typed result. Each node pulls its operands from child nodes or, in the
 * specialised forms, straight from frame slots and constants. Nodes that name storage (variables,
 * fields, elements, string characters, properties) also implement address or store. Through
 * isAssignable, isAddressable and hasAddress they report whether they can be written and whether
 * they can be read in place. Most constructors derive pure from their operands.
 */
#pragma once

// The expression nodes of the compiled tree: constants, variables, conversions, operators, fields,
// elements and properties. Each node is a small final class; operators are templates over the
// operation so that the typed evaluation is one virtual call per node.

#include "platform/pascalscript/node.h"
#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/variantops.h"

#include <QString>

#include <cstdint>
#include <vector>
#include <QCoreApplication>

namespace qv::ps {

class ConstExpr final : public Expr {
public:
    ConstExpr(const ScriptType *type, Pos pos, Value v) : Expr(type, pos), value(std::move(v)) { pure = true; }
    Value value;

    void eval(Frame &, Value &out) override { out = value; }
    int64_t evalInt(Frame &) override { return value.i; }
    // An integer constant read as a float is converted, so 3 used as a Double gives 3.0.
    double evalFloat(Frame &) override { return value.tag == VT::Float ? value.d : double(value.i); }
    bool evalBool(Frame &) override { return value.i != 0; }
    QString evalStr(Frame &) override
    {
        // A Char constant read as a string gives one character; any other non-string tag gives an
        // empty string.
        return value.tag == VT::Str ? value.s : (value.tag == VT::Char ? QString(QChar(char16_t(value.i))) : QString());
    }
    bool isConstant() const override { return true; }
};

// Where a variable lives: a slot of the current frame, a global, a slot of an enclosing routine's
// frame, or (for var parameters) the variable a slot refers to.
struct LocalAccess {
    int slot;
    Value &get(Frame &f) const { return f.v[slot]; }
};
struct GlobalAccess {
    int slot;
    Value &get(Frame &f) const { return f.rt->globals[size_t(slot)]; }
};
struct OuterAccess {
    int depth; // frames up the static chain, at least 1
    int slot;
    Value &get(Frame &f) const
    {
        // Walks depth links up the chain of frames. Depth 1 is the immediately enclosing frame,
        // and depth 2 the one above it.
        Frame *p = f.up;
        for (int k = 1; k < depth; ++k)
            p = p->up;
        return p->v[slot];
    }
};
template <class A> struct RefAccess {
    A inner;
    // The slot holds a pointer to the referred variable, so a var parameter reads and writes the
    // caller's storage. inner finds that slot by any of the other kinds of access.
    Value &get(Frame &f) const { return *inner.get(f).ref; }
};

// A variable read through its access policy. The policy is a template argument, so each kind of
// access is its own class and adds no dispatch of its own.
template <class A> class VarExpr final : public Expr {
public:
    VarExpr(const ScriptType *type, Pos pos, A access, bool readOnly) : Expr(type, pos), acc(access), readOnly(readOnly)
    {
        pure = true;
    }
    A acc;
    // A read-only variable is neither assignable nor addressable, yet it still reports hasAddress,
    // so reads of its fields and elements can still go through address.
    bool readOnly;

    void eval(Frame &f, Value &out) override { out = acc.get(f); }
    int64_t evalInt(Frame &f) override { return acc.get(f).i; }
    double evalFloat(Frame &f) override
    {
        const Value &v = acc.get(f);
        // An integer value read as a float is converted, so an Integer variable can feed a float
        // operation directly.
        return v.tag == VT::Float ? v.d : double(v.i);
    }
    bool evalBool(Frame &f) override { return acc.get(f).i != 0; }
    QString evalStr(Frame &f) override
    {
        const Value &v = acc.get(f);
        // Any non-string value is taken as a Char code and gives a one-character string.
        return v.tag == VT::Str ? v.s : QString(QChar(char16_t(v.i)));
    }
    Value *address(Frame &f, KeepAlive *) override { return &acc.get(f); }
    bool isAssignable() const override { return !readOnly; }
    bool isAddressable() const override { return !readOnly; }
    bool hasAddress() const override { return true; }
};

// ---- conversions

class IntToFloatExpr final : public Expr {
public:
    IntToFloatExpr(const ScriptType *t, Expr *e) : Expr(t, e->pos), e(e) { pure = e->pure; }
    Expr *e;
    double evalFloat(Frame &f) override { return double(e->evalInt(f)); }
};

class CharToStrExpr final : public Expr {
public:
    explicit CharToStrExpr(Expr *e) : Expr(ScriptType::string(), e->pos), e(e) { pure = e->pure; }
    Expr *e;
    QString evalStr(Frame &f) override { return QString(QChar(char16_t(e->evalInt(f)))); }
};

// A string used where a Char is expected: its first character (a one-letter string constant).
class StrToCharExpr final : public Expr {
public:
    explicit StrToCharExpr(Expr *e) : Expr(ScriptType::character(), e->pos), e(e) { pure = e->pure; }
    Expr *e;
    int64_t evalInt(Frame &f) override
    {
        const QString s = e->evalStr(f);
        // An empty string gives the character code 0.
        return s.isEmpty() ? 0 : s.at(0).unicode();
    }
};

class ToVariantExpr final : public Expr {
public:
    explicit ToVariantExpr(Expr *e) : Expr(ScriptType::variant(), e->pos), e(e) { pure = e->pure; }
    Expr *e;
    void eval(Frame &f, Value &out) override;
};

// A Variant (or any value) converted to a typed one by the Variant rules.
class FromVariantExpr final : public Expr {
public:
    FromVariantExpr(const ScriptType *t, Expr *e) : Expr(t, e->pos), e(e) {}
    Expr *e;
    void eval(Frame &f, Value &out) override;
    int64_t evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
    bool evalBool(Frame &f) override;
    QString evalStr(Frame &f) override;
};

// An integer brought into the width of a narrower integer type.
class WrapIntExpr final : public Expr {
public:
    WrapIntExpr(const ScriptType *t, Expr *e) : Expr(t, e->pos), e(e) { pure = e->pure; }
    Expr *e;
    // wrap reduces the value to the width of the target integer type.
    int64_t evalInt(Frame &f) override { return type->wrap(e->evalInt(f)); }
};

// A Double brought to the precision of Currency (4 decimals) or Single.
class FloatNarrowExpr final : public Expr {
public:
    FloatNarrowExpr(const ScriptType *t, Expr *e) : Expr(t, e->pos), e(e) { pure = e->pure; }
    Expr *e;
    double evalFloat(Frame &f) override;
};

// An ordinal of one type seen as another (Integer(c), TColor(3), Char(65)); bounds are not checked.
class OrdinalCastExpr final : public Expr {
public:
    OrdinalCastExpr(const ScriptType *t, Expr *e) : Expr(t, e->pos), e(e) { pure = e->pure; }
    Expr *e;
    int64_t evalInt(Frame &f) override
    {
        const int64_t v = e->evalInt(f);
        // Only Integer-kind targets are wrapped to their width. Other ordinal targets such as Char
        // and enumerations keep the value as it is, so Char(65) stays 65.
        return type->kind == TypeKind::Integer ? type->wrap(v) : v;
    }
    // As a Boolean, any nonzero ordinal is true.
    bool evalBool(Frame &f) override { return e->evalInt(f) != 0; }
};

// ---- integer and float operators

struct OpAdd {
    // Integer arithmetic runs on uint64_t so that overflow wraps around instead of being
    // undefined: INT64_MAX + 1 gives INT64_MIN.
    static int64_t i(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }
    static double d(double a, double b) { return a + b; }
};
struct OpSub {
    static int64_t i(int64_t a, int64_t b) { return int64_t(uint64_t(a) - uint64_t(b)); }
    static double d(double a, double b) { return a - b; }
};
struct OpMul {
    static int64_t i(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }
    static double d(double a, double b) { return a * b; }
};
struct OpAnd {
    // The bitwise operators need no unsigned detour because they cannot overflow.
    static int64_t i(int64_t a, int64_t b) { return a & b; }
};
struct OpOr {
    static int64_t i(int64_t a, int64_t b) { return a | b; }
};
struct OpXor {
    static int64_t i(int64_t a, int64_t b) { return a ^ b; }
};

// W32: both operands are of 32 bits or less, so the result wraps to 32 bits as Integer arithmetic does.
template <class Op, bool W32> class IntBinExpr final : public Expr {
public:
    IntBinExpr(const ScriptType *t, Pos p, Expr *l, Expr *r) : Expr(t, p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    int64_t evalInt(Frame &f) override
    {
        // With W32, the 64-bit result is cut to its low 32 bits, so 2147483647 + 1 gives
        // -2147483648.
        const int64_t v = Op::i(l->evalInt(f), r->evalInt(f));
        return W32 ? int64_t(int32_t(v)) : v;
    }
};

// Integer operators whose right operand is a constant (i + 1, n * 2): one call fewer.
template <class Op, bool W32> class IntBinConstExpr final : public Expr {
public:
    IntBinConstExpr(const ScriptType *t, Pos p, Expr *l, int64_t c) : Expr(t, p), l(l), c(c) { pure = l->pure; }
    Expr *l;
    int64_t c;
    int64_t evalInt(Frame &f) override
    {
        // c is folded in at compile time, so only the left operand is evaluated.
        const int64_t v = Op::i(l->evalInt(f), c);
        return W32 ? int64_t(int32_t(v)) : v;
    }
};

// Integer operators on two variables of the current frame.
template <class Op, bool W32> class IntBinLocalsExpr final : public Expr {
public:
    IntBinLocalsExpr(const ScriptType *t, Pos p, int a, int b) : Expr(t, p), a(a), b(b) { pure = true; }
    int a;
    int b;
    int64_t evalInt(Frame &f) override
    {
        // a and b are slots of the current frame whose integers are read directly. The node is
        // pure because it only reads variables.
        const int64_t v = Op::i(f.v[a].i, f.v[b].i);
        return W32 ? int64_t(int32_t(v)) : v;
    }
};

// Mod chooses mod over div, and W32 wraps the result as IntBinExpr does.
template <bool W32, bool Mod> class IntDivExpr final : public Expr {
public:
    IntDivExpr(const ScriptType *t, Pos p, Expr *l, Expr *r) : Expr(t, p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    int64_t evalInt(Frame &f) override
    {
        const int64_t a = l->evalInt(f);
        const int64_t b = r->evalInt(f);
        if (b == 0)
            raiseError("EDivByZero", QCoreApplication::translate("exprnodes", "Деление на ноль"), pos);
        int64_t v;
        // A divisor of -1 is handled apart because INT64_MIN / -1 overflows, which is undefined in
        // C++. Negation through uint64_t wraps instead, and any value mod -1 is 0.
        if (b == -1)
            v = Mod ? 0 : int64_t(0 - uint64_t(a));
        else
            v = Mod ? a % b : a / b;
        return W32 ? int64_t(int32_t(v)) : v;
    }
};

template <bool W32, bool Left> class IntShiftExpr final : public Expr {
public:
    IntShiftExpr(const ScriptType *t, Pos p, Expr *l, Expr *r) : Expr(t, p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    int64_t evalInt(Frame &f) override
    {
        const int64_t a = l->evalInt(f);
        const int64_t b = r->evalInt(f);
        // The shift count is masked to the operand width, so in 32 bits shl 33 shifts by 1. Right
        // shifts are logical, on the unsigned value, so in 32 bits -1 shr 1 gives 2147483647.
        if (W32) {
            const uint32_t u = uint32_t(a);
            return Left ? int64_t(int32_t(u << (b & 31))) : int64_t(u >> (b & 31));
        }
        const uint64_t u = uint64_t(a);
        return Left ? int64_t(u << (b & 63)) : int64_t(u >> (b & 63));
    }
};

class IntNegExpr final : public Expr {
public:
    IntNegExpr(const ScriptType *t, Pos p, Expr *e) : Expr(t, p), e(e) { pure = e->pure; }
    Expr *e;
    // Negating through uint64_t keeps INT64_MIN from overflowing, and the result is then wrapped
    // to the type's width.
    int64_t evalInt(Frame &f) override { return type->wrap(int64_t(0 - uint64_t(e->evalInt(f)))); }
};

class IntNotExpr final : public Expr {
public:
    IntNotExpr(const ScriptType *t, Pos p, Expr *e) : Expr(t, p), e(e) { pure = e->pure; }
    Expr *e;
    // The complement flips all 64 bits, so wrap brings it back to the type's width.
    int64_t evalInt(Frame &f) override { return type->wrap(~e->evalInt(f)); }
};

template <class Op> class FloatBinExpr final : public Expr {
public:
    FloatBinExpr(const ScriptType *t, Pos p, Expr *l, Expr *r) : Expr(t, p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    double evalFloat(Frame &f) override { return Op::d(l->evalFloat(f), r->evalFloat(f)); }
};

class FloatDivExpr final : public Expr {
public:
    FloatDivExpr(const ScriptType *t, Pos p, Expr *l, Expr *r) : Expr(t, p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    double evalFloat(Frame &f) override;
};

class FloatNegExpr final : public Expr {
public:
    FloatNegExpr(const ScriptType *t, Pos p, Expr *e) : Expr(t, p), e(e) { pure = e->pure; }
    Expr *e;
    double evalFloat(Frame &f) override { return -e->evalFloat(f); }
};

// ---- comparisons

struct CmpEq {
    // Each comparison policy is a template over the operand type, so one struct serves integers,
    // floats and string compare results.
    template <class T> static bool c(const T &a, const T &b) { return a == b; }
};
struct CmpNe {
    template <class T> static bool c(const T &a, const T &b) { return a != b; }
};
struct CmpLt {
    template <class T> static bool c(const T &a, const T &b) { return a < b; }
};
struct CmpLe {
    template <class T> static bool c(const T &a, const T &b) { return a <= b; }
};
struct CmpGt {
    template <class T> static bool c(const T &a, const T &b) { return a > b; }
};
struct CmpGe {
    template <class T> static bool c(const T &a, const T &b) { return a >= b; }
};

template <class C> class IntCmpExpr final : public Expr {
public:
    IntCmpExpr(Pos p, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    bool evalBool(Frame &f) override { return C::c(l->evalInt(f), r->evalInt(f)); }
};

template <class C> class IntCmpConstExpr final : public Expr {
public:
    IntCmpConstExpr(Pos p, Expr *l, int64_t c) : Expr(ScriptType::boolean(), p), l(l), c(c) { pure = l->pure; }
    Expr *l;
    int64_t c;
    bool evalBool(Frame &f) override { return C::c(l->evalInt(f), c); }
};

// A variable of the current frame compared with a constant (the condition of most loops).
template <class C> class LocalCmpConstExpr final : public Expr {
public:
    LocalCmpConstExpr(Pos p, int slot, int64_t c) : Expr(ScriptType::boolean(), p), slot(slot), c(c) { pure = true; }
    int slot;
    int64_t c;
    // Reads the slot's integer directly, with no child node.
    bool evalBool(Frame &f) override { return C::c(f.v[slot].i, c); }
};

template <class C> class FloatCmpExpr final : public Expr {
public:
    FloatCmpExpr(Pos p, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    // Floats compare by IEEE rules: every comparison with NaN is false except <>, which is true.
    bool evalBool(Frame &f) override { return C::c(l->evalFloat(f), r->evalFloat(f)); }
};

template <class C> class StrCmpExpr final : public Expr {
public:
    StrCmpExpr(Pos p, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    // The strings are compared with QString::compare, which is case-sensitive and orders by UTF-16
    // code units. Its result is tested against 0 with the same policy, so CmpLt holds when compare
    // is negative.
    bool evalBool(Frame &f) override { return C::c(QString::compare(l->evalStr(f), r->evalStr(f)), 0); }
};

class VarCmpExpr final : public Expr {
public:
    // The comparison kind is fixed when the tree is built and applied by VariantOps at evaluation.
    VarCmpExpr(Pos p, VariantOps::Cmp cmp, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), cmp(cmp), l(l), r(r) {}
    VariantOps::Cmp cmp;
    Expr *l;
    Expr *r;
    bool evalBool(Frame &f) override;
};

// Objects and nil compared for identity.
class ObjEqExpr final : public Expr {
public:
    // equal is true for = and false for <>.
    ObjEqExpr(Pos p, bool equal, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), equal(equal), l(l), r(r)
    {
        pure = l->pure && r->pure;
    }
    bool equal;
    Expr *l;
    Expr *r;
    bool evalBool(Frame &f) override;
};

// ---- logic

class AndExpr final : public Expr {
public:
    AndExpr(Pos p, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    // Short-circuit: when the left operand is false, the right one is not evaluated.
    bool evalBool(Frame &f) override { return l->evalBool(f) && r->evalBool(f); }
};

class OrExpr final : public Expr {
public:
    OrExpr(Pos p, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    // Short-circuit: when the left operand is true, the right one is not evaluated.
    bool evalBool(Frame &f) override { return l->evalBool(f) || r->evalBool(f); }
};

class BoolXorExpr final : public Expr {
public:
    BoolXorExpr(Pos p, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), l(l), r(r) { pure = l->pure && r->pure; }
    Expr *l;
    Expr *r;
    // Both operands are always evaluated.
    bool evalBool(Frame &f) override { return l->evalBool(f) != r->evalBool(f); }
};

class BoolNotExpr final : public Expr {
public:
    BoolNotExpr(Pos p, Expr *e) : Expr(ScriptType::boolean(), p), e(e) { pure = e->pure; }
    Expr *e;
    bool evalBool(Frame &f) override { return !e->evalBool(f); }
};

// ---- strings

// a + b + c... of strings and characters, built in one buffer.
class StrConcatExpr final : public Expr {
public:
    StrConcatExpr(Pos p, std::vector<Expr *> parts);
    std::vector<Expr *> parts;
    // isChar[k] tells whether parts[k] is a Char, read as a code, or a string.
    std::vector<bool> isChar;
    QString evalStr(Frame &f) override;
};

// s[i] of a string: a Char; assignable when the string is.
class StrIndexExpr final : public Expr {
public:
    StrIndexExpr(Pos p, Expr *base, Expr *index) : Expr(ScriptType::character(), p), base(base), index(index)
    {
        pure = base->pure && index->pure;
    }
    Expr *base;
    Expr *index;
    int64_t evalInt(Frame &f) override;
    void store(Frame &f, Value &&v) override;
    // A character can only be written through the string's storage, so the base must be both
    // assignable and addressable.
    bool isAssignable() const override { return base->isAssignable() && base->isAddressable(); }
};

// ---- Variants

class VarBinExpr final : public Expr {
public:
    // Arithmetic on Variants; VariantOps applies the operation kind.
    VarBinExpr(Pos p, VariantOps::Op op, Expr *l, Expr *r) : Expr(ScriptType::variant(), p), op(op), l(l), r(r) {}
    VariantOps::Op op;
    Expr *l;
    Expr *r;
    void eval(Frame &f, Value &out) override;
};

class VarUnaryExpr final : public Expr {
public:
    // isNot chooses not; otherwise the node negates.
    VarUnaryExpr(Pos p, bool isNot, Expr *e) : Expr(ScriptType::variant(), p), isNot(isNot), e(e) {}
    bool isNot;
    Expr *e;
    void eval(Frame &f, Value &out) override;
};

// ---- sets

class SetBuildExpr final : public Expr {
public:
    SetBuildExpr(const ScriptType *t, Pos p) : Expr(t, p) {}
    // Elements and ranges (hi null for a single element).
    std::vector<std::pair<Expr *, Expr *>> items;
    void eval(Frame &f, Value &out) override;
};

class InSetExpr final : public Expr {
public:
    InSetExpr(Pos p, Expr *elem, Expr *set) : Expr(ScriptType::boolean(), p), elem(elem), set(set)
    {
        pure = elem->pure && set->pure;
    }
    Expr *elem;
    Expr *set;
    const SetData *constant = nullptr; // when set is a constant
    bool evalBool(Frame &f) override;
};

class SetOpExpr final : public Expr {
public:
    enum class Op : uint8_t { Union, Difference, Intersection };
    SetOpExpr(const ScriptType *t, Pos p, Op op, Expr *l, Expr *r) : Expr(t, p), op(op), l(l), r(r)
    {
        pure = l->pure && r->pure;
    }
    Op op;
    Expr *l;
    Expr *r;
    void eval(Frame &f, Value &out) override;
};

class SetCmpExpr final : public Expr {
public:
    enum class Op : uint8_t { Eq, Ne, Subset, Superset };
    SetCmpExpr(Pos p, Op op, Expr *l, Expr *r) : Expr(ScriptType::boolean(), p), op(op), l(l), r(r)
    {
        pure = l->pure && r->pure;
    }
    Op op;
    Expr *l;
    Expr *r;
    bool evalBool(Frame &f) override;
};

// ---- classes

class IsExpr final : public Expr {
public:
    // cls is the class the value is tested against; descendants of it also pass.
    IsExpr(Pos p, Expr *e, const ScriptClass *cls) : Expr(ScriptType::boolean(), p), e(e), cls(cls) { pure = e->pure; }
    Expr *e;
    const ScriptClass *cls;
    bool evalBool(Frame &f) override;
};

// obj as TFoo, and the cast TFoo(obj): checked, raising EInvalidCast when obj is of another class.
class AsExpr final : public Expr {
public:
    AsExpr(const ScriptType *t, Pos p, Expr *e) : Expr(t, p), e(e) { pure = e->pure; }
    Expr *e;
    void eval(Frame &f, Value &out) override;
};

// The object of a member access, checked: nil and destroyed objects raise EAccessViolation.
void *checkedObject(const Value &object, Pos pos);

class PropertyExpr final : public Expr {
public:
    PropertyExpr(const ScriptType *t, Pos p, Expr *object, const ScriptClass::Property *prop)
        : Expr(t, p), object(object), prop(prop)
    {
    }
    Expr *object;
    const ScriptClass::Property *prop;
    void eval(Frame &f, Value &out) override;
    void store(Frame &f, Value &&v) override;
    // Writing depends only on the property being marked writable; the object expression itself
    // need not be a variable.
    bool isAssignable() const override { return prop->writable; }
};

// obj.Name[index] of an indexed property (also obj[index] of a default one).
class IndexedPropertyExpr final : public Expr {
public:
    IndexedPropertyExpr(const ScriptType *t, Pos p, Expr *object, const ScriptClass::Property *prop, Expr *index)
        : Expr(t, p), object(object), prop(prop), index(index)
    {
    }
    Expr *object;
    const ScriptClass::Property *prop;
    Expr *index;
    void eval(Frame &f, Value &out) override;
    void store(Frame &f, Value &&v) override;
    // As with plain properties, only the writable flag of the property decides assignment.
    bool isAssignable() const override { return prop->writable; }
};

// ---- structured values

class FieldExpr final : public Expr {
public:
    FieldExpr(const ScriptType *t, Pos p, Expr *base, int index) : Expr(t, p), base(base), index(index)
    {
        pure = base->pure;
    }
    Expr *base;
    // Position of the field within the record's fields.
    int index;
    void eval(Frame &f, Value &out) override { out = get(f); }
    int64_t evalInt(Frame &f) override { return get(f).i; }
    double evalFloat(Frame &f) override { return get(f).d; }
    bool evalBool(Frame &f) override { return get(f).i != 0; }
    QString evalStr(Frame &f) override { return get(f).s; }
    Value *address(Frame &f, KeepAlive *keep) override;
    // Storing a field writes into the record's storage, so the base must be both assignable and
    // addressable.
    bool isAssignable() const override { return base->isAssignable() && base->isAddressable(); }
    bool isAddressable() const override { return base->isAddressable(); }
    // hasAddress follows the base, so a chain such as a.b.c reads in place only when a has
    // storage.
    bool hasAddress() const override { return base->hasAddress(); }

private:
    Value get(Frame &f);
};

class IndexExpr final : public Expr {
public:
    IndexExpr(const ScriptType *t, Pos p, Expr *base, Expr *index, int64_t low, bool dynamic)
        : Expr(t, p), base(base), index(index), low(low), dynamic(dynamic)
    {
        pure = base->pure && index->pure;
    }
    Expr *base;
    Expr *index;
    // low is the script index of the first element and is subtracted from each index. dynamic
    // marks arrays whose data is reference-counted and kept alive through keep in address.
    int64_t low;
    bool dynamic;
    void eval(Frame &f, Value &out) override;
    int64_t evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
    // As a Boolean, the element is true when its integer part is nonzero.
    bool evalBool(Frame &f) override { return evalInt(f) != 0; }
    QString evalStr(Frame &f) override;
    Value *address(Frame &f, KeepAlive *keep) override;
    // An element can be assigned whenever its base is addressable.
    bool isAssignable() const override { return base->isAddressable(); }
    bool isAddressable() const override { return base->isAddressable(); }
    bool hasAddress() const override { return base->hasAddress(); }

private:
    Value *element(Value &array, int64_t k) const;
};

} // namespace qv::ps
