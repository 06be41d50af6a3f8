/*
 * Parses expressions by Pascal precedence, from relational operators down to factors, and turns
 * each operator into a typed node. Operands pass through rvalue. binary, unary, comparison, inSet
 * and related helpers then check kinds and pick specialised nodes, such as integer nodes with a
 * constant right operand or two local slots. Implicit conversions go through coerce and explicit
 * casts through castTo. When all operands are constant, fold evaluates the node at once against
 * m_constRuntime, so errors it raises become compile errors. m_nesting rises for each level and
 * operator and is restored when a level returns.
 */
#include "platform/pascalscript/compiler.h"

#include "platform/pascalscript/exprnodes.h"
#include "platform/pascalscript/scripterror.h"
#include <QCoreApplication>

namespace qv::ps {

namespace {

bool narrowInt(const ScriptType *t)
{
    return t->isNarrowInteger();
}

// Chooses among three node shapes: a constant right operand, two local variables read by slot, or
// the general form; w32 picks the 32-bit variant of each. For commutative operators a constant
// left operand is moved to the right, so 1 + x is built as x + 1; subtraction passes false and
// keeps its order.
template <class Op>
Expr *makeIntOp(Program &p, bool w32, const ScriptType *type, Pos pos, Expr *l, Expr *r, bool commutative)
{
    if (commutative && l->isConstant() && !r->isConstant())
        std::swap(l, r);
    // When both operands are constant, neither branch applies and the general node is built;
    // intBinary then folds it.
    if (r->isConstant() && !l->isConstant()) {
        const int64_t c = static_cast<ConstExpr *>(r)->value.i;
        if (w32)
            return p.make<IntBinConstExpr<Op, true>>(type, pos, l, c);
        return p.make<IntBinConstExpr<Op, false>>(type, pos, l, c);
    }
    // dynamic_cast recognises plain local variable reads, so that their slots can be read
    // directly.
    auto *a = dynamic_cast<VarExpr<LocalAccess> *>(l);
    auto *b = dynamic_cast<VarExpr<LocalAccess> *>(r);
    if (a && b) {
        if (w32)
            return p.make<IntBinLocalsExpr<Op, true>>(type, pos, a->acc.slot, b->acc.slot);
        return p.make<IntBinLocalsExpr<Op, false>>(type, pos, a->acc.slot, b->acc.slot);
    }
    if (w32)
        return p.make<IntBinExpr<Op, true>>(type, pos, l, r);
    return p.make<IntBinExpr<Op, false>>(type, pos, l, r);
}

// Only a constant on the right is specialised; comparison has already moved a constant-left
// operand to that side with the mirrored operator.
template <class C> Expr *makeIntCmp(Program &p, Pos pos, Expr *l, Expr *r)
{
    if (r->isConstant() && !l->isConstant()) {
        const int64_t c = static_cast<ConstExpr *>(r)->value.i;
        if (auto *v = dynamic_cast<VarExpr<LocalAccess> *>(l))
            return p.make<LocalCmpConstExpr<C>>(pos, v->acc.slot, c);
        return p.make<IntCmpConstExpr<C>>(pos, l, c);
    }
    return p.make<IntCmpExpr<C>>(pos, l, r);
}

// Any token other than the five listed maps to Ge, so only the six relational tokens may be
// passed.
template <template <class> class N> Expr *makeCmp(Program &p, Tok op, Pos pos, Expr *l, Expr *r)
{
    switch (op) {
    case Tok::Eq:
        return p.make<N<CmpEq>>(pos, l, r);
    case Tok::Ne:
        return p.make<N<CmpNe>>(pos, l, r);
    case Tok::Lt:
        return p.make<N<CmpLt>>(pos, l, r);
    case Tok::Le:
        return p.make<N<CmpLe>>(pos, l, r);
    case Tok::Gt:
        return p.make<N<CmpGt>>(pos, l, r);
    default:
        return p.make<N<CmpGe>>(pos, l, r);
    }
}

// Gives the operator that keeps the result when operands are swapped: a < b equals b > a. Eq and
// Ne are symmetric and come back unchanged.
Tok mirror(Tok op)
{
    switch (op) {
    case Tok::Lt:
        return Tok::Gt;
    case Tok::Le:
        return Tok::Ge;
    case Tok::Gt:
        return Tok::Lt;
    case Tok::Ge:
        return Tok::Le;
    default:
        return op;
    }
}

QString opText(Tok op)
{
    return Lexer::describe(op);
}

} // namespace

// ---- helpers

Expr *Compiler::constant(const ScriptType *type, Value v, Pos pos)
{
    return m_program.make<ConstExpr>(type, pos, std::move(v));
}

// Evaluates e right away in a frame that carries only m_constRuntime. A ScriptError raised during
// evaluation becomes a compile error at the node's position, and the value replaces the node as a
// constant of the same type.
Expr *Compiler::fold(Expr *e)
{
    if (e->isConstant())
        return e;
    Frame frame{nullptr, nullptr, &m_constRuntime};
    Value v;
    try {
        e->eval(frame, v);
    } catch (const ScriptError &err) {
        fail(e->pos, err.message());
    }
    return constant(e->type, std::move(v), e->pos);
}

// Rejects void-returning calls and write-only properties, plain or indexed. It returns e itself,
// so many callers use it only as a check and ignore the result.
Expr *Compiler::rvalue(Expr *e)
{
    if (e->type->kind == TypeKind::Void)
        fail(e->pos, QCoreApplication::translate("compilerexpressions", "Процедура не возвращает значения и не может быть частью выражения"));
    if (auto *p = dynamic_cast<PropertyExpr *>(e); p && !p->prop->readable)
        fail(e->pos, QCoreApplication::translate("compilerexpressions", "Свойство '%1' доступно только для записи").arg(p->prop->name));
    if (auto *p = dynamic_cast<IndexedPropertyExpr *>(e); p && !p->prop->readable)
        fail(e->pos, QCoreApplication::translate("compilerexpressions", "Свойство '%1' доступно только для записи").arg(p->prop->name));
    return e;
}

// Scalars are ordinals, floats, strings and Variants; classes, arrays, records and sets are not.
bool Compiler::isScalar(const ScriptType *t) const
{
    return t->isOrdinal() || t->kind == TypeKind::Float || t->kind == TypeKind::String || t->kind == TypeKind::Variant;
}

// Reads the integer payload of any ordinal constant, including Char, Enum and Boolean.
int64_t Compiler::constInt(Expr *e, Pos pos)
{
    if (!e->isConstant() || !e->type->isOrdinal())
        fail(pos, QCoreApplication::translate("compilerexpressions", "Требуется константа порядкового типа"));
    return static_cast<ConstExpr *>(e)->value.i;
}

// Structural equality: identical pointers, or the same kind with matching details. Dynamic arrays
// compare element types recursively. Static arrays compare bounds and elements but not the index
// type. Sets compare only the base kind of their elements. Records, classes and other kinds are
// equal only as the same pointer.
bool Compiler::sameType(const ScriptType *a, const ScriptType *b) const
{
    if (a == b)
        return true;
    if (a->kind != b->kind)
        return false;
    switch (a->kind) {
    case TypeKind::DynArray:
        return sameType(a->elem, b->elem);
    case TypeKind::StaticArray:
        return a->low == b->low && a->high == b->high && sameType(a->elem, b->elem);
    case TypeKind::Integer:
        return a->bits == b->bits && a->isSigned == b->isSigned && a->low == b->low && a->high == b->high;
    case TypeKind::Float:
        return a->floatKind == b->floatKind;
    case TypeKind::String:
    case TypeKind::Variant:
    case TypeKind::Boolean:
    case TypeKind::Char:
        return true;
    case TypeKind::Enum:
        return a->ordinalBase() == b->ordinalBase() && a->low == b->low && a->high == b->high;
    case TypeKind::Set:
        return a->elem && b->elem && a->elem->ordinalBase()->kind == b->elem->ordinalBase()->kind;
    default:
        return false;
    }
}

// Var parameters need closer matches than coerce allows. A class argument must be exactly the
// parameter's class, with no subclasses, and integers must agree in width and sign, while their
// ranges may differ.
bool Compiler::varCompatible(const ScriptType *param, const ScriptType *arg) const
{
    if (param->kind == TypeKind::Class && arg->kind == TypeKind::Class)
        return param->cls == arg->cls;
    if (param->kind == TypeKind::Integer && arg->kind == TypeKind::Integer)
        return param->bits == arg->bits && param->isSigned == arg->isSigned;
    return sameType(param, arg);
}

// Only Integer operands change, and anything else is returned as is, so callers check for numeric
// kinds first.
Expr *Compiler::toFloat(Expr *e)
{
    if (e->type->kind == TypeKind::Integer) {
        Expr *f = m_program.make<IntToFloatExpr>(ScriptType::doubleType(), e);
        return e->isConstant() ? fold(f) : f;
    }
    return e;
}

// Only Char operands become strings; every other kind passes through unchanged.
Expr *Compiler::toStr(Expr *e)
{
    if (e->type->kind == TypeKind::Char) {
        Expr *s = m_program.make<CharToStrExpr>(e);
        return e->isConstant() ? fold(s) : s;
    }
    return e;
}

// Each target kind either accepts e unchanged, builds a conversion node in r, or leaves r null.
// After the switch, a Variant source is unpacked for scalar or class targets, and anything still
// unconverted is a type error. Constant results are folded unless they go into or out of a
// Variant, so the integer constant 5 coerced to Double becomes the constant 5.0.
Expr *Compiler::coerce(Expr *e, const ScriptType *t, Pos pos)
{
    rvalue(e);
    const ScriptType *s = e->type;
    if (s == t)
        return e;
    const bool c = e->isConstant();
    Expr *r = nullptr;
    switch (t->kind) {
    case TypeKind::Variant:
        if (s->kind == TypeKind::Variant)
            return e;
        if (isScalar(s) || s->kind == TypeKind::Class || s->kind == TypeKind::Nil)
            r = m_program.make<ToVariantExpr>(e);
        break;
    case TypeKind::Integer:
        if (s->kind == TypeKind::Integer) {
            // An integer whose range fits inside the target passes unchanged; a subrange 0..255
            // into Integer needs no node, while Int64 into Integer is wrapped by WrapIntExpr.
            if (s->low >= t->low && s->high <= t->high)
                return e;
            r = m_program.make<WrapIntExpr>(t, e);
        }
        break;
    case TypeKind::Float:
        if (s->kind == TypeKind::Integer) {
            e = toFloat(e);
            s = e->type;
        }
        if (s->kind == TypeKind::Float) {
            // Only narrowing to Currency or Single adds a node; conversions to any other float
            // kind, or between equal kinds, keep e.
            if ((t->floatKind == FloatKind::Currency || t->floatKind == FloatKind::Single) &&
                s->floatKind != t->floatKind)
                r = m_program.make<FloatNarrowExpr>(t, e);
            else
                return e;
        }
        break;
    case TypeKind::String:
        if (s->kind == TypeKind::String)
            return e;
        if (s->kind == TypeKind::Char)
            return toStr(e);
        break;
    case TypeKind::Char:
        if (s->kind == TypeKind::Char)
            return e;
        // Only a constant string of length 1 becomes a Char; a string variable cannot be converted
        // to a Char.
        if (s->kind == TypeKind::String && c && static_cast<ConstExpr *>(e)->value.s.size() == 1)
            return constant(t, Value::fromChar(static_cast<ConstExpr *>(e)->value.s.at(0).unicode()), e->pos);
        break;
    case TypeKind::Boolean:
        if (s->kind == TypeKind::Boolean)
            return e;
        break;
    case TypeKind::Enum:
        if (s->kind == TypeKind::Enum && s->ordinalBase() == t->ordinalBase())
            return e;
        break;
    case TypeKind::Set:
        // A set with no element type, such as the empty constructor [], fits any set type.
        // Otherwise the element base kinds must match, and enum elements must belong to the same
        // enum.
        if (s->kind == TypeKind::Set &&
            (!s->elem || !t->elem || s->elem->ordinalBase()->kind == t->elem->ordinalBase()->kind) &&
            (s->elem == nullptr || t->elem == nullptr || s->elem->kind != TypeKind::Enum ||
             s->elem->ordinalBase() == t->elem->ordinalBase()))
            return e;
        break;
    case TypeKind::Class:
        if (s->kind == TypeKind::Nil)
            return e;
        // Upcasts are implicit through inheritsFrom, while a downcast needs 'as' or an explicit
        // cast.
        if (s->kind == TypeKind::Class && s->cls->inheritsFrom(t->cls))
            return e;
        break;
    case TypeKind::DynArray:
        // nil given to a dynamic array becomes a constant holding the array type's default value.
        if (s->kind == TypeKind::Nil)
            return constant(t, Value(t->defaultValue()), e->pos);
        if (sameType(s, t))
            return e;
        break;
    case TypeKind::StaticArray:
    case TypeKind::Record:
        if (sameType(s, t))
            return e;
        break;
    default:
        break;
    }
    // Variant unpacking is tried only when no other conversion applied, and only for scalar or
    // class targets.
    if (!r && s->kind == TypeKind::Variant && (isScalar(t) || t->kind == TypeKind::Class))
        r = m_program.make<FromVariantExpr>(t, e);
    if (!r)
        fail(pos, QCoreApplication::translate("compilerexpressions", "Несовместимые типы: '%1' и '%2'").arg(typeName(t), typeName(s)));
    // conversions out of a Variant raise their errors when the script runs
    return c && r->type->kind != TypeKind::Variant && !dynamic_cast<FromVariantExpr *>(r) ? fold(r) : r;
}

// Ordinal targets accept any ordinal, so both Char(65) and Integer('A') give an OrdinalCastExpr,
// and Variants are unpacked. Float, String and Variant targets defer to coerce, but they refuse
// non-Char ordinals to String and non-numeric, non-Variant values to Float, so String(5) is an
// error. Class targets use a checked AsExpr. Remaining kinds succeed only when sameType already
// holds.
Expr *Compiler::castTo(const ScriptType *t, Expr *e, Pos pos)
{
    rvalue(e);
    const ScriptType *s = e->type;
    if (s == t)
        return e;
    Expr *r = nullptr;
    if (t->isOrdinal()) {
        if (s->isOrdinal())
            r = m_program.make<OrdinalCastExpr>(t, e);
        else if (s->kind == TypeKind::Variant)
            r = m_program.make<FromVariantExpr>(t, e);
    } else if (t->kind == TypeKind::Float || t->kind == TypeKind::String || t->kind == TypeKind::Variant) {
        if (isScalar(s) && !(t->kind == TypeKind::String && s->isOrdinal() && s->kind != TypeKind::Char) &&
            !(t->kind == TypeKind::Float && !s->isNumeric() && s->kind != TypeKind::Variant))
            return coerce(e, t, pos);
    } else if (t->kind == TypeKind::Class) {
        if (s->kind == TypeKind::Nil)
            return e;
        if (s->kind == TypeKind::Class)
            r = m_program.make<AsExpr>(t, pos, e);
        else if (s->kind == TypeKind::Variant)
            r = m_program.make<FromVariantExpr>(t, e);
    } else if (sameType(s, t)) {
        return e;
    }
    if (!r)
        fail(pos, QCoreApplication::translate("compilerexpressions", "Недопустимое приведение типа '%1' к '%2'").arg(typeName(s), typeName(t)));
    return e->isConstant() ? fold(r) : r;
}

// ---- expressions

Expr *Compiler::parseExpression()
{
    // One nesting level is entered for the whole expression and left on exit, after the saved
    // count is restored.
    enterNesting();
    const int nesting = m_nesting;
    Expr *l = parseSimpleExpression();
    for (;;) {
        const Tok op = m_tok.kind;
        const Pos pos = here();
        // 'is' takes a type name on its right; the left side must be an object or nil and the type
        // must be a class.
        if (op == Tok::Is) {
            next();
            const ScriptType *t = parseTypeName();
            if (t->kind != TypeKind::Class || (l->type->kind != TypeKind::Class && l->type->kind != TypeKind::Nil))
                fail(pos, QCoreApplication::translate("compilerexpressions", "Оператор 'is' применим только к объектам и классам"));
            enterNesting();
            l = m_program.make<IsExpr>(pos, l, t->cls);
            continue;
        }
        // Relational operators are left-associative, so a = b = c is parsed as (a = b) = c.
        if (op != Tok::Eq && op != Tok::Ne && op != Tok::Lt && op != Tok::Le && op != Tok::Gt && op != Tok::Ge &&
            op != Tok::In)
            break;
        next();
        enterNesting(); // each operator of a chain makes the tree one level deeper
        Expr *r = parseSimpleExpression();
        l = binary(op, l, r, pos);
    }
    m_nesting = nesting;
    leaveNesting();
    return l;
}

Expr *Compiler::parseSimpleExpression()
{
    const int nesting = m_nesting;
    Expr *l = parseTerm();
    // Additive operators associate to the left, so a - b - c is parsed as (a - b) - c.
    while (m_tok.kind == Tok::Plus || m_tok.kind == Tok::Minus || m_tok.kind == Tok::Or || m_tok.kind == Tok::Xor) {
        const Tok op = m_tok.kind;
        const Pos pos = here();
        next();
        enterNesting();
        Expr *r = parseTerm();
        l = binary(op, l, r, pos);
    }
    m_nesting = nesting;
    return l;
}

Expr *Compiler::parseTerm()
{
    const int nesting = m_nesting;
    Expr *l = parseFactor();
    for (;;) {
        const Tok op = m_tok.kind;
        const Pos pos = here();
        if (op == Tok::As) {
            next();
            const ScriptType *t = parseTypeName();
            if (t->kind != TypeKind::Class || (l->type->kind != TypeKind::Class && l->type->kind != TypeKind::Nil))
                fail(pos, QCoreApplication::translate("compilerexpressions", "Оператор 'as' применим только к объектам и классам"));
            enterNesting();
            // Selectors may follow the cast, so x as T.Name reads Name from the cast object.
            l = parseSelectors(m_program.make<AsExpr>(t, pos, l));
            continue;
        }
        // The multiplicative level holds both arithmetic and bitwise operators, so and binds
        // tighter than or.
        if (op != Tok::Star && op != Tok::Slash && op != Tok::Div && op != Tok::Mod && op != Tok::And &&
            op != Tok::Shl && op != Tok::Shr)
            break;
        next();
        enterNesting();
        Expr *r = parseFactor();
        l = binary(op, l, r, pos);
    }
    m_nesting = nesting;
    return l;
}

Expr *Compiler::parseFactor()
{
    // Every factor passes rvalue on return, so a procedure call cannot be an operand.
    enterNesting();
    const Pos pos = here();
    Expr *e = nullptr;
    switch (m_tok.kind) {
    case Tok::Int: {
        const int64_t v = m_tok.intValue;
        // Literals within the 32-bit range are Integer and others are Int64, so 2147483647 is
        // Integer and 2147483648 is Int64.
        e = constant(v >= INT32_MIN && v <= INT32_MAX ? ScriptType::integer() : ScriptType::int64(), Value::fromInt(v),
                     pos);
        next();
        break;
    }
    case Tok::Real:
        e = constant(ScriptType::doubleType(), Value::fromFloat(m_tok.realValue), pos);
        next();
        break;
    case Tok::String:
        // A one-character literal is a Char, so 'A' is Char and 'AB' is String; coerce turns a
        // Char into a String where a string is expected.
        if (m_tok.text.size() == 1)
            e = constant(ScriptType::character(), Value::fromChar(m_tok.text.at(0).unicode()), pos);
        else
            e = constant(ScriptType::string(), Value::fromStr(m_tok.text), pos);
        next();
        break;
    case Tok::Nil:
        e = constant(ScriptType::nil(), Value::nilObject(), pos);
        next();
        break;
    case Tok::LParen:
        next();
        e = parseExpression();
        expect(Tok::RParen);
        // Selectors after parentheses allow forms such as (expr).Field and (expr)[i].
        e = parseSelectors(e);
        break;
    case Tok::LBracket:
        next();
        e = parseSetConstructor(pos);
        break;
    case Tok::Not:
    case Tok::Minus:
    case Tok::Plus: {
        const Tok op = m_tok.kind;
        next();
        // Unary operators take a factor, so they bind tighter than every binary operator: not a =
        // b is (not a) = b, and -a * b is (-a) * b.
        e = unary(op, parseFactor(), pos);
        break;
    }
    case Tok::At:
        fail(pos, QCoreApplication::translate("compilerexpressions", "Указатели в сценариях не поддерживаются"));
    case Tok::Ident:
        e = parseDesignator();
        break;
    default:
        failExpected(QCoreApplication::translate("compilerexpressions", "выражение"));
    }
    leaveNesting();
    return rvalue(e);
}

// Builds a set from elements and ranges lo..hi. The first bound fixes the element's ordinal base,
// and every later bound must share its kind and, for enums, the same enum. An empty [] leaves elem
// null. Each constructor gets its own unnamed set type, and the set is folded only when every
// bound is constant.
Expr *Compiler::parseSetConstructor(Pos pos)
{
    const ScriptType *elem = nullptr;
    std::vector<std::pair<Expr *, Expr *>> items;
    bool allConst = true;
    if (m_tok.kind != Tok::RBracket) {
        do {
            const Pos ipos = here();
            Expr *lo = rvalue(parseExpression());
            Expr *hi = nullptr;
            if (accept(Tok::DotDot))
                hi = rvalue(parseExpression());
            for (Expr *x : {lo, hi}) {
                if (!x)
                    continue;
                if (!x->type->isOrdinal())
                    fail(ipos, QCoreApplication::translate("compilerexpressions", "Элемент множества должен быть порядкового типа"));
                if (!elem)
                    elem = x->type->ordinalBase();
                else if (x->type->ordinalBase()->kind != elem->kind ||
                         (elem->kind == TypeKind::Enum && x->type->ordinalBase() != elem))
                    fail(ipos, QCoreApplication::translate("compilerexpressions", "Элементы множества разных типов"));
                allConst = allConst && x->isConstant();
            }
            items.push_back({lo, hi});
        } while (accept(Tok::Comma));
    }
    expect(Tok::RBracket);
    ScriptType *t = m_program.makeType(TypeKind::Set, QString());
    t->elem = elem;
    auto *s = m_program.make<SetBuildExpr>(t, pos);
    s->items = std::move(items);
    s->pure = true;
    // A missing upper bound counts as pure.
    for (const auto &[lo, hi] : s->items)
        s->pure = s->pure && lo->pure && (!hi || hi->pure);
    return allConst ? fold(s) : s;
}

Expr *Compiler::unary(Tok op, Expr *e, Pos pos)
{
    rvalue(e);
    const ScriptType *t = e->type;
    Expr *r = nullptr;
    // A Variant operand always gives a run-time node: + returns it unchanged, while - and not
    // become a VarUnaryExpr whose flag is set only for not.
    if (t->kind == TypeKind::Variant) {
        if (op == Tok::Plus)
            return e;
        return m_program.make<VarUnaryExpr>(pos, op == Tok::Not, e);
    }
    switch (op) {
    case Tok::Plus:
        if (t->isNumeric())
            return e;
        break;
    case Tok::Minus:
        // Negation yields Integer for narrow integers, Int64 for other integers, and Double for
        // any float.
        if (t->kind == TypeKind::Integer)
            r = m_program.make<IntNegExpr>(narrowInt(t) ? ScriptType::integer() : ScriptType::int64(), pos, e);
        else if (t->kind == TypeKind::Float)
            r = m_program.make<FloatNegExpr>(ScriptType::doubleType(), pos, e);
        break;
    default:
        // not is logical on a Boolean and bitwise on an integer.
        if (t->kind == TypeKind::Boolean)
            r = m_program.make<BoolNotExpr>(pos, e);
        else if (t->kind == TypeKind::Integer)
            r = m_program.make<IntNotExpr>(narrowInt(t) ? ScriptType::integer() : ScriptType::int64(), pos, e);
        break;
    }
    if (!r)
        fail(pos, QCoreApplication::translate("compilerexpressions", "Оператор %1 неприменим к типу '%2'").arg(opText(op), typeName(t)));
    return e->isConstant() ? fold(r) : r;
}

Expr *Compiler::binary(Tok op, Expr *l, Expr *r, Pos pos)
{
    rvalue(l);
    rvalue(r);
    const ScriptType *lt = l->type, *rt = r->type;
    // in and comparisons go to their own helpers before any operand checks made here.
    switch (op) {
    case Tok::In:
        return inSet(l, r, pos);
    case Tok::Eq:
    case Tok::Ne:
    case Tok::Lt:
    case Tok::Le:
    case Tok::Gt:
    case Tok::Ge:
        return comparison(op, l, r, pos);
    default:
        break;
    }
    // Declared to return Expr * only so that return incompatible(); compiles, because fail does
    // not return.
    auto incompatible = [&]() -> Expr * {
        fail(pos,
             QCoreApplication::translate("compilerexpressions", "Оператор %1 неприменим к типам '%2' и '%3'").arg(opText(op), typeName(lt), typeName(rt)));
    };
    // With a Variant on either side, both operands must be scalar, and a VarBinExpr does the work
    // at run time without folding.
    if (lt->kind == TypeKind::Variant || rt->kind == TypeKind::Variant) {
        if (!isScalar(lt) || !isScalar(rt))
            return incompatible();
        VariantOps::Op vop;
        switch (op) {
        case Tok::Plus:
            vop = VariantOps::Op::Add;
            break;
        case Tok::Minus:
            vop = VariantOps::Op::Sub;
            break;
        case Tok::Star:
            vop = VariantOps::Op::Mul;
            break;
        case Tok::Slash:
            vop = VariantOps::Op::Divide;
            break;
        case Tok::Div:
            vop = VariantOps::Op::IntDiv;
            break;
        case Tok::Mod:
            vop = VariantOps::Op::Mod;
            break;
        case Tok::And:
            vop = VariantOps::Op::And;
            break;
        case Tok::Or:
            vop = VariantOps::Op::Or;
            break;
        case Tok::Xor:
            vop = VariantOps::Op::Xor;
            break;
        case Tok::Shl:
            vop = VariantOps::Op::Shl;
            break;
        // Shr is the only token that can reach the default, since comparisons and in left earlier
        // and the parse levels pass only the listed operators.
        default:
            vop = VariantOps::Op::Shr;
            break;
        }
        return m_program.make<VarBinExpr>(pos, vop, l, r);
    }
    // This local shadows the member function constant() for the rest of binary.
    const bool constant = l->isConstant() && r->isConstant();
    Expr *e = nullptr;
    switch (op) {
    case Tok::Plus:
        // + on string-like operands concatenates; otherwise it falls through to share the set,
        // integer and float handling with - and *.
        if (lt->isStringLike() && rt->isStringLike())
            return concat(l, r, pos);
        [[fallthrough]];
    case Tok::Minus:
    case Tok::Star:
        // For sets, + is union, - is difference and * is intersection.
        if (lt->kind == TypeKind::Set && rt->kind == TypeKind::Set)
            return setOp(op, l, r, pos);
        if (lt->kind == TypeKind::Integer && rt->kind == TypeKind::Integer)
            return intBinary(op, l, r, pos);
        // Mixed numeric operands are both widened to Double, so 1 + 2.5 is computed as 1.0 + 2.5.
        if (lt->isNumeric() && rt->isNumeric()) {
            Expr *a = toFloat(l), *b = toFloat(r);
            const ScriptType *d = ScriptType::doubleType();
            if (op == Tok::Plus)
                e = m_program.make<FloatBinExpr<OpAdd>>(d, pos, a, b);
            else if (op == Tok::Minus)
                e = m_program.make<FloatBinExpr<OpSub>>(d, pos, a, b);
            else
                e = m_program.make<FloatBinExpr<OpMul>>(d, pos, a, b);
        }
        break;
    case Tok::Slash:
        // / always yields a Double, even for two integers: 7 / 2 gives 3.5.
        if (lt->isNumeric() && rt->isNumeric())
            e = m_program.make<FloatDivExpr>(ScriptType::doubleType(), pos, toFloat(l), toFloat(r));
        break;
    case Tok::Div:
    case Tok::Mod:
    case Tok::Shl:
    case Tok::Shr:
        if (lt->kind == TypeKind::Integer && rt->kind == TypeKind::Integer)
            return intBinary(op, l, r, pos);
        break;
    case Tok::And:
    case Tok::Or:
    case Tok::Xor:
        // and, or and xor are logical on two Booleans and bitwise on two integers; a Boolean mixed
        // with an integer is rejected.
        if (lt->kind == TypeKind::Boolean && rt->kind == TypeKind::Boolean) {
            if (op == Tok::And)
                e = m_program.make<AndExpr>(pos, l, r);
            else if (op == Tok::Or)
                e = m_program.make<OrExpr>(pos, l, r);
            else
                e = m_program.make<BoolXorExpr>(pos, l, r);
        } else if (lt->kind == TypeKind::Integer && rt->kind == TypeKind::Integer) {
            return intBinary(op, l, r, pos);
        }
        break;
    default:
        break;
    }
    if (!e)
        return incompatible();
    return constant ? fold(e) : e;
}

Expr *Compiler::intBinary(Tok op, Expr *l, Expr *r, Pos pos)
{
    // The result is 32-bit only when both operands are narrow, so Integer + Int64 uses the 64-bit
    // nodes and type.
    const bool w32 = narrowInt(l->type) && narrowInt(r->type);
    const ScriptType *t = w32 ? ScriptType::integer() : ScriptType::int64();
    // This local shadows the member function constant() within intBinary.
    const bool constant = l->isConstant() && r->isConstant();
    Program &p = m_program;
    Expr *e = nullptr;
    switch (op) {
    case Tok::Plus:
        e = makeIntOp<OpAdd>(p, w32, t, pos, l, r, true);
        break;
    case Tok::Minus:
        e = makeIntOp<OpSub>(p, w32, t, pos, l, r, false);
        break;
    case Tok::Star:
        e = makeIntOp<OpMul>(p, w32, t, pos, l, r, true);
        break;
    case Tok::And:
        e = makeIntOp<OpAnd>(p, w32, t, pos, l, r, true);
        break;
    case Tok::Or:
        e = makeIntOp<OpOr>(p, w32, t, pos, l, r, true);
        break;
    case Tok::Xor:
        e = makeIntOp<OpXor>(p, w32, t, pos, l, r, true);
        break;
    case Tok::Div:
        // Div and Mod share IntDivExpr, whose second flag selects the remainder; Shl and Shr share
        // IntShiftExpr, whose second flag is true for Shl.
        e = w32 ? static_cast<Expr *>(p.make<IntDivExpr<true, false>>(t, pos, l, r))
                : p.make<IntDivExpr<false, false>>(t, pos, l, r);
        break;
    case Tok::Mod:
        e = w32 ? static_cast<Expr *>(p.make<IntDivExpr<true, true>>(t, pos, l, r))
                : p.make<IntDivExpr<false, true>>(t, pos, l, r);
        break;
    case Tok::Shl:
        e = w32 ? static_cast<Expr *>(p.make<IntShiftExpr<true, true>>(t, pos, l, r))
                : p.make<IntShiftExpr<false, true>>(t, pos, l, r);
        break;
    default:
        e = w32 ? static_cast<Expr *>(p.make<IntShiftExpr<true, false>>(t, pos, l, r))
                : p.make<IntShiftExpr<false, false>>(t, pos, l, r);
        break;
    }
    return constant ? fold(e) : e;
}

Expr *Compiler::concat(Expr *l, Expr *r, Pos pos)
{
    std::vector<Expr *> parts;
    // Nested concatenations are flattened, so a + b + c becomes one node with three parts rather
    // than a chain of pairs.
    for (Expr *x : {l, r}) {
        if (auto *c = dynamic_cast<StrConcatExpr *>(x))
            parts.insert(parts.end(), c->parts.begin(), c->parts.end());
        else
            parts.push_back(x);
    }
    Expr *e = m_program.make<StrConcatExpr>(pos, std::move(parts));
    return l->isConstant() && r->isConstant() ? fold(e) : e;
}

Expr *Compiler::comparison(Tok op, Expr *l, Expr *r, Pos pos)
{
    const ScriptType *lt = l->type, *rt = r->type;
    const bool allConst = l->isConstant() && r->isConstant();
    Expr *e = nullptr;
    // The tests run in a fixed order: Variant, ordinal, numeric, string-like, object, set, then
    // dynamic array against nil. A Variant paired with a non-scalar, non-object value matches
    // nothing and falls to the error. The Variant node returns at once and is never folded.
    if (lt->kind == TypeKind::Variant || rt->kind == TypeKind::Variant) {
        const bool okL = isScalar(lt) || lt->isObject();
        const bool okR = isScalar(rt) || rt->isObject();
        if (okL && okR) {
            VariantOps::Cmp c;
            switch (op) {
            case Tok::Eq:
                c = VariantOps::Cmp::Eq;
                break;
            case Tok::Ne:
                c = VariantOps::Cmp::Ne;
                break;
            case Tok::Lt:
                c = VariantOps::Cmp::Lt;
                break;
            case Tok::Le:
                c = VariantOps::Cmp::Le;
                break;
            case Tok::Gt:
                c = VariantOps::Cmp::Gt;
                break;
            default:
                c = VariantOps::Cmp::Ge;
                break;
            }
            return m_program.make<VarCmpExpr>(pos, c, l, r);
        }
    } else if (lt->isOrdinal() && rt->isOrdinal()) {
        const ScriptType *a = lt->ordinalBase(), *b = rt->ordinalBase();
        // Ordinals compare as integers when their bases share a kind and enums are the same enum.
        // A constant on the left is swapped right with the mirrored operator, so 5 < x is built as
        // x > 5 and can use the constant-operand node.
        if (a->kind == b->kind && (a->kind != TypeKind::Enum || a == b)) {
            if (l->isConstant() && !r->isConstant()) {
                std::swap(l, r);
                op = mirror(op);
            }
            switch (op) {
            case Tok::Eq:
                e = makeIntCmp<CmpEq>(m_program, pos, l, r);
                break;
            case Tok::Ne:
                e = makeIntCmp<CmpNe>(m_program, pos, l, r);
                break;
            case Tok::Lt:
                e = makeIntCmp<CmpLt>(m_program, pos, l, r);
                break;
            case Tok::Le:
                e = makeIntCmp<CmpLe>(m_program, pos, l, r);
                break;
            case Tok::Gt:
                e = makeIntCmp<CmpGt>(m_program, pos, l, r);
                break;
            default:
                e = makeIntCmp<CmpGe>(m_program, pos, l, r);
                break;
            }
        }
    } else if (lt->isNumeric() && rt->isNumeric()) {
        // Two integers are ordinals and never get here, so this branch covers pairs involving a
        // float; integers in it are widened to Double.
        e = makeCmp<FloatCmpExpr>(m_program, op, pos, toFloat(l), toFloat(r));
    } else if (lt->isStringLike() && rt->isStringLike()) {
        // Char operands are turned into strings first, so 'A' = s compares two strings.
        e = makeCmp<StrCmpExpr>(m_program, op, pos, toStr(l), toStr(r));
    } else if (lt->isObject() && rt->isObject() && (op == Tok::Eq || op == Tok::Ne)) {
        e = m_program.make<ObjEqExpr>(pos, op == Tok::Eq, l, r);
    } else if (lt->kind == TypeKind::Set && rt->kind == TypeKind::Set) {
        SetCmpExpr::Op sop = SetCmpExpr::Op::Eq;
        bool ok = true;
        switch (op) {
        case Tok::Eq:
            sop = SetCmpExpr::Op::Eq;
            break;
        case Tok::Ne:
            sop = SetCmpExpr::Op::Ne;
            break;
        // For sets, <= means subset and >= means superset, while < and > are rejected.
        case Tok::Le:
            sop = SetCmpExpr::Op::Subset;
            break;
        case Tok::Ge:
            sop = SetCmpExpr::Op::Superset;
            break;
        default:
            ok = false;
            break;
        }
        if (ok)
            e = m_program.make<SetCmpExpr>(pos, sop, l, r);
    } else if ((lt->kind == TypeKind::DynArray && rt->kind == TypeKind::Nil) ||
               (lt->kind == TypeKind::Nil && rt->kind == TypeKind::DynArray)) {
        // a dynamic array is nil when it is empty
        Expr *arr = lt->kind == TypeKind::DynArray ? l : r;
        // The node is built for any operator but used only for = and <>; other operators fall to
        // the error.
        auto *n =
            m_program.make<ObjEqExpr>(pos, op == Tok::Eq, arr, constant(ScriptType::nil(), Value::nilObject(), pos));
        if (op == Tok::Eq || op == Tok::Ne)
            e = n;
    }
    if (!e)
        fail(pos, QCoreApplication::translate("compilerexpressions", "Несовместимые типы в сравнении: '%1' и '%2'").arg(typeName(lt), typeName(rt)));
    return allConst ? fold(e) : e;
}

Expr *Compiler::inSet(Expr *l, Expr *r, Pos pos)
{
    if (r->type->kind != TypeKind::Set)
        fail(pos, QCoreApplication::translate("compilerexpressions", "Справа от 'in' должно быть множество"));
    const ScriptType *elem = r->type->elem;
    // A Variant is unpacked to the set's element base, or to Integer for a set without an element
    // type such as []; such a set accepts any ordinal on the left.
    if (l->type->kind == TypeKind::Variant)
        l = m_program.make<FromVariantExpr>(elem ? elem->ordinalBase() : ScriptType::integer(), l);
    if (!l->type->isOrdinal())
        fail(pos, QCoreApplication::translate("compilerexpressions", "Слева от 'in' должно быть значение порядкового типа"));
    if (elem && (l->type->ordinalBase()->kind != elem->ordinalBase()->kind ||
                 (elem->kind == TypeKind::Enum && l->type->ordinalBase() != elem->ordinalBase())))
        fail(pos, QCoreApplication::translate("compilerexpressions", "Несовместимые типы: '%1' и элементы множества '%2'")
                      .arg(typeName(l->type), typeName(elem)));
    auto *e = m_program.make<InSetExpr>(pos, l, r);
    // A constant set hands its data to the node directly.
    if (r->isConstant())
        e->constant = static_cast<const SetData *>(static_cast<ConstExpr *>(r)->value.h);
    return l->isConstant() && r->isConstant() ? fold(e) : e;
}

Expr *Compiler::setOp(Tok op, Expr *l, Expr *r, Pos pos)
{
    const ScriptType *a = l->type->elem, *b = r->type->elem;
    // Element types are checked only when both sets have one.
    if (a && b &&
        (a->ordinalBase()->kind != b->ordinalBase()->kind ||
         (a->kind == TypeKind::Enum && a->ordinalBase() != b->ordinalBase())))
        fail(pos, QCoreApplication::translate("compilerexpressions", "Несовместимые множества"));
    // The result takes the left set's type unless that set lacks an element type, so [] + s takes
    // the type of s.
    const ScriptType *t = a ? l->type : r->type;
    const SetOpExpr::Op sop = op == Tok::Plus    ? SetOpExpr::Op::Union
                              : op == Tok::Minus ? SetOpExpr::Op::Difference
                                                 : SetOpExpr::Op::Intersection;
    Expr *e = m_program.make<SetOpExpr>(t, pos, sop, l, r);
    return l->isConstant() && r->isConstant() ? fold(e) : e;
}

} // namespace qv::ps
