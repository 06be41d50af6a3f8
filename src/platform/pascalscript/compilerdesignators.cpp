/*
 * Resolves identifiers in expressions together with the selectors that follow them.
 * parseDesignator looks the name up and dispatches by symbol kind to a variable, constant, type
 * use, call or builtin. It then hands the result to parseSelectors, which applies member access
 * and indexing from left to right. Class members are found as properties before methods, and
 * constructors are reachable only through the class name in parseTypeUse. Arguments are read
 * either against a Signature, which checks count, coercion and by-reference rules, or raw, for
 * callers that check them themselves.
 */
#include "platform/pascalscript/compiler.h"

#include "platform/pascalscript/exprnodes.h"
#include <QCoreApplication>

// Designators: variables, constants, types, calls and what follows them (fields, elements, members).

namespace qv::ps {

// ---- designators

Expr *Compiler::parseDesignator()
{
    // The position is taken before next(), so errors and nodes point at the identifier; after
    // next(), each branch starts at the following token, such as the '(' of a call.
    const Pos pos = here();
    Symbol *s = lookup(m_tok.upper);
    if (!s)
        fail(pos, QCoreApplication::translate("compilerdesignators", "Неизвестный идентификатор '%1'").arg(m_tok.text));
    next();
    Expr *e = nullptr;
    switch (s->kind) {
    case Symbol::Kind::Var:
        e = variableExpr(s, pos);
        break;
    case Symbol::Kind::Const:
        e = constant(s->type, s->value, pos);
        break;
    case Symbol::Kind::Type:
        e = parseTypeUse(s, pos);
        break;
    case Symbol::Kind::Routine:
    case Symbol::Kind::HostRoutine:
        e = parseCall(s, pos);
        break;
    case Symbol::Kind::Builtin:
    case Symbol::Kind::Special:
        e = parseBuiltin(s, pos);
        break;
    }
    // Selectors apply to every kind of designator, so a call result or a constant can be followed
    // by a field or an index.
    return parseSelectors(e);
}

// Every selector adds a level through enterNesting. The level saved on entry is restored on exit,
// so a long chain like a.b[1].c counts only while it is being parsed.
Expr *Compiler::parseSelectors(Expr *e)
{
    const int nesting = m_nesting;
    for (;;) {
        const Pos pos = here();
        if (m_tok.kind == Tok::Dot) {
            next();
            enterNesting();
            e = parseMember(e, pos);
        } else if (m_tok.kind == Tok::LBracket) {
            next();
            // A list a[i, j] is applied as a[i][j], each index against the previous result.
            do {
                enterNesting();
                Expr *idx = rvalue(parseExpression());
                e = index(e, idx, pos);
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
        } else if (m_tok.kind == Tok::Caret) {
            fail(pos, QCoreApplication::translate("compilerdesignators", "Указатели в сценариях не поддерживаются"));
        } else {
            m_nesting = nesting;
            return e;
        }
    }
}

Expr *Compiler::index(Expr *base, Expr *idx, Pos pos)
{
    rvalue(base);
    const ScriptType *t = base->type;
    // A Variant index is converted to the ordinal base of a static array's index type, or to
    // Integer for every other base.
    if (idx->type->kind == TypeKind::Variant)
        idx = m_program.make<FromVariantExpr>(
            t->kind == TypeKind::StaticArray ? t->index->ordinalBase() : ScriptType::integer(), idx);
    switch (t->kind) {
    case TypeKind::StaticArray: {
        const ScriptType *it = t->index;
        // The index must share the base kind of the declared index type, and for enums it must be
        // the very same enum, so a Char cannot index an array declared over an integer range.
        if (!idx->type->isOrdinal() || idx->type->ordinalBase()->kind != it->ordinalBase()->kind ||
            (it->kind == TypeKind::Enum && idx->type->ordinalBase() != it->ordinalBase()))
            fail(idx->pos, QCoreApplication::translate("compilerdesignators", "Индекс должен быть типа '%1'").arg(typeName(it)));
        // A constant index is checked against the bounds at compile time; with bounds 1..10, an
        // index of 11 fails here rather than at run time.
        if (idx->isConstant()) {
            const int64_t k = static_cast<ConstExpr *>(idx)->value.i;
            if (k < t->low || k > t->high)
                fail(idx->pos, QCoreApplication::translate("compilerdesignators", "Индекс %1 вне границ массива %2..%3").arg(k).arg(t->low).arg(t->high));
        }
        // Static arrays pass their declared low bound, and dynamic arrays pass 0.
        return m_program.make<IndexExpr>(t->elem, pos, base, idx, t->low, false);
    }
    case TypeKind::DynArray:
        if (idx->type->kind != TypeKind::Integer)
            fail(idx->pos, QCoreApplication::translate("compilerdesignators", "Индекс должен быть целым числом"));
        return m_program.make<IndexExpr>(t->elem, pos, base, idx, 0, true);
    case TypeKind::String:
        if (idx->type->kind != TypeKind::Integer)
            fail(idx->pos, QCoreApplication::translate("compilerdesignators", "Индекс должен быть целым числом"));
        return m_program.make<StrIndexExpr>(pos, base, idx);
    case TypeKind::Class:
        // obj[i] on a class is treated as an indexed access to the class's default property.
        if (const ScriptClass::Property *p = t->cls->defaultProperty())
            return indexedProperty(base, p, idx, pos);
        fail(pos, QCoreApplication::translate("compilerdesignators", "У класса '%1' нет свойства по умолчанию").arg(t->cls->name()));
    case TypeKind::Variant:
        fail(pos, QCoreApplication::translate("compilerdesignators", "Массивы Variant в сценариях не поддерживаются"));
    default:
        fail(pos, QCoreApplication::translate("compilerdesignators", "Значение типа '%1' нельзя индексировать").arg(typeName(t)));
    }
}

Expr *Compiler::indexedProperty(Expr *object, const ScriptClass::Property *p, Expr *idx, Pos pos)
{
    // The index type is stored on the property by name and is resolved in the current scope,
    // upper-cased as lookup keys are; the index is then coerced to it.
    const Symbol *it = lookup(p->indexTypeName.toUpper());
    if (!it || it->kind != Symbol::Kind::Type)
        fail(pos, QCoreApplication::translate("compiler", "Неизвестный тип '%1' свойства '%2'").arg(p->indexTypeName, p->name));
    idx = coerce(idx, it->type, idx->pos);
    return m_program.make<IndexedPropertyExpr>(propertyType(p, pos), pos, object, p, idx);
}

Expr *Compiler::parseMember(Expr *object, Pos pos)
{
    rvalue(object);
    const Pos npos = here();
    const QString name = expectIdent();
    const ScriptType *t = object->type;
    // Field keys are compared with the upper-cased name, so field names match without regard to
    // case; the node stores the field's position in the record.
    if (t->kind == TypeKind::Record) {
        for (size_t k = 0; k < t->fields.size(); ++k)
            if (t->fields[k].key == name.toUpper())
                return m_program.make<FieldExpr>(t->fields[k].type, npos, object, int(k));
        fail(npos, QCoreApplication::translate("compilerdesignators", "В записи нет поля '%1'").arg(name));
    }
    if (t->kind == TypeKind::Variant)
        fail(pos, QCoreApplication::translate("compilerdesignators", "Обращение к членам значения Variant не поддерживается"));
    if (t->kind != TypeKind::Class)
        fail(pos, QCoreApplication::translate("compilerdesignators", "Точка применима только к записям и объектам"));
    const ScriptClass *cls = t->cls;
    // Properties are searched before methods, so a property hides a method of the same name.
    if (const ScriptClass::Property *p = cls->findProperty(name)) {
        if (!p->indexed)
            return m_program.make<PropertyExpr>(propertyType(p, npos), npos, object, p);
        // An indexed property must be followed directly by '[' and takes exactly one index
        // expression.
        if (m_tok.kind != Tok::LBracket)
            fail(here(), QCoreApplication::translate("compilerdesignators", "Свойство '%1' требует индекса: %1[...]").arg(p->name));
        next();
        Expr *idx = rvalue(parseExpression());
        expect(Tok::RBracket);
        return indexedProperty(object, p, idx, npos);
    }
    const ScriptClass::Method *m = cls->findMethod(name);
    if (!m)
        fail(npos, QCoreApplication::translate("compilerdesignators", "У класса '%1' нет свойства или метода '%2'").arg(cls->name(), name));
    // Constructors are rejected here because they are reached through the class name in
    // parseTypeUse.
    if (m->constructor)
        fail(npos, QCoreApplication::translate("compilerdesignators", "Конструктор '%1' вызывается от имени класса: %2.%1").arg(m->name, cls->name()));
    const Signature &sig = methodSignature(m, npos);
    std::vector<Expr *> args = parseArguments(sig, m->name, npos);
    // A method without a result is typed void, which rvalue refuses inside expressions.
    auto *call = m_program.make<CallHostExpr>(sig.result ? sig.result : ScriptType::voidType(), npos);
    call->method = m;
    call->fn = &m->fn;
    call->object = object;
    call->args = std::move(args);
    // Var and Out parameters are flagged as passed by reference, and Out ones are also flagged as
    // output, in signature order.
    for (const Param &p : sig.params)
        call->params.push_back(
            {p.type, p.mode == Param::Mode::Var || p.mode == Param::Mode::Out, p.mode == Param::Mode::Out, 0});
    call->isCall = true;
    return call;
}

Expr *Compiler::parseTypeUse(const Symbol *s, Pos pos)
{
    const ScriptType *t = s->type;
    if (accept(Tok::LParen)) {
        Expr *e = parseExpression();
        expect(Tok::RParen);
        return castTo(t, e, pos);
    }
    if (t->kind == TypeKind::Class && m_tok.kind == Tok::Dot) {
        next();
        const Pos npos = here();
        const QString name = expectIdent();
        const ScriptClass::Method *m = t->cls->findMethod(name);
        if (!m || !m->constructor)
            fail(npos, QCoreApplication::translate("compilerdesignators", "У класса '%1' нет конструктора '%2'").arg(t->cls->name(), name));
        const Signature &sig = methodSignature(m, npos);
        std::vector<Expr *> args = parseArguments(sig, m->name, npos);
        // Engine-bound classes build an exception node from the first argument only, or from
        // nullptr when there is none, and need no host function.
        if (t->cls->binding() == ScriptClass::Binding::Engine)
            return m_program.make<ExceptionCreateExpr>(t, npos, args.empty() ? nullptr : args.front());
        if (!m->fn)
            fail(npos, QCoreApplication::translate("compilerdesignators", "Конструктор '%1.%2' недоступен").arg(t->cls->name(), name));
        auto *call = m_program.make<CallHostExpr>(t, npos);
        call->fn = &m->fn;
        call->args = std::move(args);
        for (const Param &p : sig.params)
            call->params.push_back(
                {p.type, p.mode == Param::Mode::Var || p.mode == Param::Mode::Out, p.mode == Param::Mode::Out, 0});
        call->isCall = true;
        return call;
    }
    fail(pos, QCoreApplication::translate("compilerdesignators", "Недопустимое использование типа '%1'").arg(s->name));
}

// The parentheses are optional, so F and F() both mean zero arguments. The count is checked as
// each argument arrives, so too many arguments are reported at the extra one, and too few at the
// call.
std::vector<Expr *> Compiler::parseArguments(const Signature &sig, const QString &name, Pos pos)
{
    std::vector<Expr *> args;
    if (accept(Tok::LParen) && !accept(Tok::RParen)) {
        do {
            const size_t k = args.size();
            if (k >= sig.params.size())
                fail(here(), QCoreApplication::translate("compilerdesignators", "Слишком много параметров при вызове '%1'").arg(name));
            const Param &p = sig.params[k];
            const Pos apos = here();
            Expr *a = rvalue(parseExpression());
            // By-reference arguments must be variables of a var-compatible type and are never
            // converted; by-value arguments are coerced to the parameter type.
            if (p.mode == Param::Mode::Var || p.mode == Param::Mode::Out) {
                if (!a->isAddressable())
                    fail(apos, QCoreApplication::translate("compilerdesignators", "Параметр '%1' передаётся по ссылке: нужна переменная").arg(p.name));
                if (!varCompatible(p.type, a->type))
                    fail(apos, QCoreApplication::translate("compilerdesignators", "Тип переменной ('%1') должен совпадать с типом параметра '%2' ('%3')")
                                   .arg(typeName(a->type), p.name, typeName(p.type)));
            } else {
                a = coerce(a, p.type, apos);
            }
            args.push_back(a);
        } while (accept(Tok::Comma));
        expect(Tok::RParen);
    }
    if (args.size() < sig.params.size())
        fail(pos, QCoreApplication::translate("compilerdesignators", "Недостаточно параметров при вызове '%1'").arg(name));
    return args;
}

// Only rvalue checks are made, with no count or type checks; special forms and variadic host
// routines validate the result themselves.
std::vector<Expr *> Compiler::parseRawArguments()
{
    std::vector<Expr *> args;
    if (accept(Tok::LParen) && !accept(Tok::RParen)) {
        do {
            args.push_back(rvalue(parseExpression()));
        } while (accept(Tok::Comma));
        expect(Tok::RParen);
    }
    return args;
}

Expr *Compiler::parseCall(const Symbol *cs, Pos pos)
{
    auto *s = const_cast<Symbol *>(cs);
    if (s->kind == Symbol::Kind::Routine) {
        std::vector<Expr *> args = parseArguments(s->sig, s->name, pos);
        // hops is the current level minus one less than the routine's level; a call from level 3
        // to a routine of level 2 gives 2.
        const int hops = m_ctx.level - (s->routine->level - 1);
        auto *call = m_program.make<CallUserExpr>(s->sig.result ? s->sig.result : ScriptType::voidType(), pos,
                                                  s->routine, std::move(args), hops);
        call->isCall = true;
        return call;
    }
    // The call starts as void and takes the signature's result type when there is one.
    auto *call = m_program.make<CallHostExpr>(ScriptType::voidType(), pos);
    call->fn = &s->host->fn;
    call->isCall = true;
    if (s->host->variadic) {
        // Variadic host routines accept any number of scalar or object arguments and keep no
        // per-parameter flags.
        for (Expr *a : parseRawArguments()) {
            if (!isScalar(a->type) && !a->type->isObject())
                fail(a->pos,
                     QCoreApplication::translate("compilerdesignators", "Значение типа '%1' нельзя передать в '%2'").arg(typeName(a->type), s->name));
            call->args.push_back(a);
        }
        if (s->sig.result)
            call->type = s->sig.result;
        return call;
    }
    const Signature &sig = hostSignature(s, pos);
    call->args = parseArguments(sig, s->name, pos);
    for (const Param &p : sig.params)
        call->params.push_back(
            {p.type, p.mode == Param::Mode::Var || p.mode == Param::Mode::Out, p.mode == Param::Mode::Out, 0});
    if (sig.result)
        call->type = sig.result;
    return call;
}

} // namespace qv::ps
