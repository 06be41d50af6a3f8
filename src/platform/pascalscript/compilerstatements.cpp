/*
 * Turns the token stream into statement nodes by recursive descent, with each node allocated
 * through m_program and positioned at the token that began it. parseStatement dispatches on the
 * current token to one parser per statement form, and those parsers call back into parseStatement
 * or parseStatementList for nested bodies. Several parsers set a stepFree flag that combines pure
 * conditions and values with the stepFree flags of child statements. m_loopDepth and
 * m_handlerDepth are raised only while a loop body or an except section is parsed. Assignments to
 * plain variables are lowered by makeAssignment into typed nodes, including in-place integer
 * update and string append forms.
 */
#include "platform/pascalscript/compiler.h"

#include "platform/pascalscript/exprnodes.h"
#include "platform/pascalscript/stmtnodes.h"
#include <QCoreApplication>

namespace qv::ps {

namespace {

// Calls fn with the access of a plain variable expression; false for anything else.
template <class F> bool withAccess(Expr *e, F &&fn)
{
    if (auto *v = dynamic_cast<VarExpr<LocalAccess> *>(e)) {
        fn(v->acc);
        return true;
    }
    if (auto *v = dynamic_cast<VarExpr<GlobalAccess> *>(e)) {
        fn(v->acc);
        return true;
    }
    if (auto *v = dynamic_cast<VarExpr<OuterAccess> *>(e)) {
        fn(v->acc);
        return true;
    }
    if (auto *v = dynamic_cast<VarExpr<RefAccess<LocalAccess>> *>(e)) {
        fn(v->acc);
        return true;
    }
    if (auto *v = dynamic_cast<VarExpr<RefAccess<OuterAccess>> *>(e)) {
        fn(v->acc);
        return true;
    }
    return false;
}

// Two accesses denote the same variable when their slots match.
bool sameAccess(const LocalAccess &a, const LocalAccess &b)
{
    return a.slot == b.slot;
}
bool sameAccess(const GlobalAccess &a, const GlobalAccess &b)
{
    return a.slot == b.slot;
}
// An outer access also needs the same depth, since equal slots at different nesting depths name
// different frames' variables.
bool sameAccess(const OuterAccess &a, const OuterAccess &b)
{
    return a.slot == b.slot && a.depth == b.depth;
}
// Reference accesses compare by what they wrap.
template <class A> bool sameAccess(const RefAccess<A> &a, const RefAccess<A> &b)
{
    return sameAccess(a.inner, b.inner);
}

// The cast requires exactly VarExpr<A>, so a LocalAccess never matches a RefAccess<LocalAccess>,
// even for the same slot.
template <class A> bool sameVariable(const A &acc, Expr *e)
{
    auto *v = dynamic_cast<VarExpr<A> *>(e);
    return v && sameAccess(acc, v->acc);
}

// Tok::End always ends a list, even when the caller's terminators leave it out.
bool isTerminator(Tok t, std::initializer_list<Tok> terminators)
{
    if (t == Tok::End)
        return true;
    for (Tok x : terminators)
        if (t == x)
            return true;
    return false;
}

} // namespace

// Statements are separated by semicolons, and a trailing semicolon before the terminator is
// accepted because the next pass breaks on it. Empty statements come back as null and are not
// stored, so "a := 1; ; b := 2 end" yields two statements. The block is stepFree only if every
// stored statement is; two statements with no separator go to failExpected.
BlockStmt *Compiler::parseStatementList(std::initializer_list<Tok> terminators)
{
    auto *b = m_program.make<BlockStmt>(here());
    b->stepFree = true;
    for (;;) {
        if (isTerminator(m_tok.kind, terminators))
            break;
        if (Stmt *s = parseStatement()) {
            b->list.push_back(s);
            b->stepFree = b->stepFree && s->stepFree;
        }
        if (accept(Tok::Semicolon))
            continue;
        if (isTerminator(m_tok.kind, terminators))
            break;
        failExpected(QStringLiteral("';'"));
    }
    return b;
}

// Every path runs between enterNesting and leaveNesting.
Stmt *Compiler::parseStatement()
{
    enterNesting();
    const Pos pos = here();
    Stmt *s = nullptr;
    switch (m_tok.kind) {
    case Tok::Begin:
        s = parseCompound();
        break;
    case Tok::If:
        s = parseIf();
        break;
    case Tok::While:
        s = parseWhile();
        break;
    case Tok::Repeat:
        s = parseRepeat();
        break;
    case Tok::For:
        s = parseFor();
        break;
    case Tok::Case:
        s = parseCase();
        break;
    case Tok::Try:
        s = parseTry();
        break;
    case Tok::Raise:
        s = parseRaise();
        break;
    case Tok::With:
        fail(pos, QCoreApplication::translate("compilerstatements", "Оператор with в сценариях не поддерживается"));
    case Tok::Goto:
        fail(pos, QCoreApplication::translate("compilerstatements", "Метки и goto не поддерживаются"));
    // Tokens that can follow a statement make an empty statement: null is returned and the token
    // is left for the caller.
    case Tok::Semicolon:
    case Tok::End_:
    case Tok::End:
    case Tok::Else:
    case Tok::Until:
    case Tok::Except:
    case Tok::Finally:
        break; // the empty statement
    // A statement may begin with a parenthesised expression, such as a typecast followed by member
    // selectors.
    case Tok::LParen:
        s = parseAssignmentOrCall(); // (Obj as TFoo).Member ...
        break;
    case Tok::Ident: {
        const QString &u = m_tok.upper;
        // BREAK, CONTINUE and EXIT act as flow statements only while lookup finds no symbol of
        // that name, so a user declaration with one of these names takes precedence.
        if ((u == QLatin1String("BREAK") || u == QLatin1String("CONTINUE") || u == QLatin1String("EXIT")) &&
            !lookup(u)) {
            const bool isExit = u == QLatin1String("EXIT");
            // Break and continue need an enclosing loop body, which m_loopDepth tracks; exit is
            // allowed anywhere.
            if (!isExit && m_loopDepth == 0)
                fail(pos, QCoreApplication::translate("compilerstatements", "%1 допустим только внутри цикла").arg(m_tok.text));
            const Flow flow = isExit ? Flow::Exit : (u == QLatin1String("BREAK") ? Flow::Break : Flow::Continue);
            next();
            if (isExit && m_tok.kind == Tok::LParen)
                fail(here(), QCoreApplication::translate("compilerstatements", "Exit с параметром не поддерживается; присвойте значение Result"));
            s = m_program.make<FlowStmt>(pos, flow);
            s->stepFree = true;
            break;
        }
        s = parseAssignmentOrCall();
        break;
    }
    default:
        failExpected(QCoreApplication::translate("compilerstatements", "оператор"));
    }
    leaveNesting();
    return s;
}

Stmt *Compiler::parseCompound()
{
    const Pos pos = here();
    expect(Tok::Begin);
    BlockStmt *b = parseStatementList({Tok::End_});
    // The block takes the position of 'begin' rather than that of its first statement.
    b->pos = pos;
    expect(Tok::End_);
    return b;
}

// The else is consumed by the innermost if still open, because the nested parseStatement accepts
// it first.
Stmt *Compiler::parseIf()
{
    const Pos pos = here();
    expect(Tok::If);
    const Pos cpos = here();
    Expr *cond = coerce(parseExpression(), ScriptType::boolean(), cpos);
    expect(Tok::Then);
    Stmt *then = parseStatement();
    Stmt *otherwise = nullptr;
    if (accept(Tok::Else))
        otherwise = parseStatement();
    Stmt *s = m_program.make<IfStmt>(pos, cond, then, otherwise);
    // A missing branch (an empty statement) counts as step-free; the condition must also be pure.
    s->stepFree = cond->pure && (!then || then->stepFree) && (!otherwise || otherwise->stepFree);
    return s;
}

Stmt *Compiler::parseWhile()
{
    const Pos pos = here();
    expect(Tok::While);
    const Pos cpos = here();
    Expr *cond = coerce(parseExpression(), ScriptType::boolean(), cpos);
    expect(Tok::Do);
    // The depth is raised only around the body, so break and continue are accepted there and not
    // after the loop.
    ++m_loopDepth;
    Stmt *body = parseStatement();
    --m_loopDepth;
    return m_program.make<WhileStmt>(pos, cond, body);
}

Stmt *Compiler::parseRepeat()
{
    const Pos pos = here();
    expect(Tok::Repeat);
    ++m_loopDepth;
    // Unlike while, the body is a statement list ended by 'until', and the loop depth is restored
    // before the condition is parsed.
    BlockStmt *body = parseStatementList({Tok::Until});
    --m_loopDepth;
    expect(Tok::Until);
    const Pos cpos = here();
    Expr *cond = coerce(parseExpression(), ScriptType::boolean(), cpos);
    return m_program.make<RepeatStmt>(pos, body, cond);
}

Stmt *Compiler::parseFor()
{
    const Pos pos = here();
    expect(Tok::For);
    const Pos vpos = here();
    const QString name = expectIdent();
    // The loop variable must be a declared variable of ordinal type that is not read-only. Both
    // bounds are coerced to its type, and 'downto' sets down.
    const Symbol *s = lookup(name.toUpper());
    if (!s || s->kind != Symbol::Kind::Var)
        fail(vpos, QCoreApplication::translate("compilerstatements", "Переменная цикла '%1' не объявлена").arg(name));
    if (!s->type->isOrdinal())
        fail(vpos, QCoreApplication::translate("compilerstatements", "Переменная цикла должна быть порядкового типа"));
    if (s->readOnly)
        fail(vpos, QCoreApplication::translate("compilerstatements", "Переменной '%1' нельзя присвоить значение").arg(name));
    Expr *var = variableExpr(s, vpos);
    expect(Tok::Assign);
    Expr *from = coerce(parseExpression(), s->type, here());
    bool down = false;
    if (accept(Tok::Downto))
        down = true;
    else
        expect(Tok::To);
    Expr *to = coerce(parseExpression(), s->type, here());
    expect(Tok::Do);
    ++m_loopDepth;
    Stmt *body = parseStatement();
    --m_loopDepth;
    Stmt *loop = nullptr;
    // The node is built only when variableExpr yields one of the plain variable kinds withAccess
    // recognises; otherwise null is returned.
    withAccess(
        var, [&](auto acc) { loop = m_program.make<ForStmt<decltype(acc)>>(pos, acc, from, to, down, body, s->type); });
    return loop;
}

Stmt *Compiler::parseCase()
{
    const Pos pos = here();
    expect(Tok::Case);
    const Pos spos = here();
    // The selector is parsed as an rvalue and must be ordinal. Labels are coerced to its ordinal
    // base and folded to int64 constants.
    Expr *selector = rvalue(parseExpression());
    if (!selector->type->isOrdinal())
        fail(spos, QCoreApplication::translate("compilerstatements", "Выражение case должно быть порядкового типа"));
    expect(Tok::Of);
    auto *c = m_program.make<CaseStmt>(pos, selector);
    while (m_tok.kind != Tok::End_ && m_tok.kind != Tok::Else && m_tok.kind != Tok::End) {
        CaseStmt::Branch b;
        do {
            const Pos lpos = here();
            const int64_t lo = constInt(coerce(parseExpression(), selector->type->ordinalBase(), lpos), lpos);
            // A single label is stored as a range with equal ends, so "1, 3..5:" gives ranges
            // {1,1} and {3,5}.
            int64_t hi = lo;
            if (accept(Tok::DotDot)) {
                const Pos hpos = here();
                hi = constInt(coerce(parseExpression(), selector->type->ordinalBase(), hpos), hpos);
            }
            b.ranges.push_back({lo, hi});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        b.body = parseStatement();
        c->branches.push_back(std::move(b));
        // The semicolon after a branch is optional before 'else' or 'end'. A branch that lacks one
        // ends the branch list, and 'end' is then required.
        if (!accept(Tok::Semicolon))
            break;
    }
    if (accept(Tok::Else))
        c->otherwise = parseStatementList({Tok::End_});
    expect(Tok::End_);
    return c;
}

Stmt *Compiler::parseTry()
{
    const Pos pos = here();
    expect(Tok::Try);
    // The body runs until either 'except' or 'finally', and the token that follows decides the
    // statement kind.
    BlockStmt *body = parseStatementList({Tok::Except, Tok::Finally});
    if (accept(Tok::Finally)) {
        BlockStmt *fin = parseStatementList({Tok::End_});
        expect(Tok::End_);
        return m_program.make<TryFinallyStmt>(pos, body, fin);
    }
    if (!accept(Tok::Except))
        failExpected(QCoreApplication::translate("compilerstatements", "'except' или 'finally'"));
    auto *t = m_program.make<TryExceptStmt>(pos, body);
    // The handler depth stays raised over the whole except section, including its else part.
    ++m_handlerDepth;
    // Handlers are recognised only when ON is followed by an identifier, so an except section
    // whose first statement starts with a variable named ON parses as plain statements.
    if (m_tok.kind == Tok::Ident && m_tok.upper == QLatin1String("ON") && peek().kind == Tok::Ident) {
        while (m_tok.kind == Tok::Ident && m_tok.upper == QLatin1String("ON")) {
            next();
            const Pos npos = here();
            QString varName;
            const ScriptType *cls = nullptr;
            // A colon after the first identifier means the "on Name: Type do" form; the name is
            // taken and the colon skipped.
            if (peek().kind == Tok::Colon) {
                varName = expectIdent();
                next();
            }
            const Pos cpos = here();
            cls = parseTypeName();
            // The handler type must be a class that inherits from the host's exception class.
            if (cls->kind != TypeKind::Class || !cls->cls->inheritsFrom(m_host.exceptionClass()))
                fail(cpos, QCoreApplication::translate("compilerstatements", "'%1' не является классом исключения").arg(typeName(cls)));
            expect(Tok::Do);
            TryExceptStmt::Handler h{cls->cls, nullptr, nullptr};
            // Each handler gets its own scope, so its exception variable is visible only in its
            // body and the same name can be reused in the next handler.
            m_scopes.emplace_back();
            if (!varName.isEmpty()) {
                const Symbol *v = declareVariable(varName, cls, npos);
                h.variable = variableExpr(v, npos);
            }
            h.body = parseStatement();
            m_scopes.pop_back();
            t->handlers.push_back(h);
            if (!accept(Tok::Semicolon))
                break;
        }
        if (accept(Tok::Else))
            t->otherwise = parseStatementList({Tok::End_});
    } else {
        // Without ON handlers, the whole except section is a statement list run for any exception.
        t->otherwise = parseStatementList({Tok::End_});
    }
    --m_handlerDepth;
    expect(Tok::End_);
    return t;
}

Stmt *Compiler::parseRaise()
{
    const Pos pos = here();
    expect(Tok::Raise);
    // A bare 'raise' is recognised when the next token can end a statement, and it produces a node
    // with no expression.
    switch (m_tok.kind) {
    case Tok::Semicolon:
    case Tok::End_:
    case Tok::End:
    case Tok::Else:
    case Tok::Until:
    case Tok::Except:
    case Tok::Finally:
        return m_program.make<RaiseStmt>(pos, nullptr);
    default:
        break;
    }
    const Pos epos = here();
    Expr *e = rvalue(parseExpression());
    // Otherwise the raised value must be an object whose class inherits from the exception class.
    if (e->type->kind != TypeKind::Class || !e->type->cls->inheritsFrom(m_host.exceptionClass()))
        fail(epos, QCoreApplication::translate("compilerstatements", "raise требует объект исключения"));
    return m_program.make<RaiseStmt>(pos, e);
}

Stmt *Compiler::parseAssignmentOrCall()
{
    const Pos pos = here();
    Expr *target = nullptr;
    // The target comes from one of three sources: a parenthesised expression with selectors, a
    // routine name followed by ':=', or a designator.
    if (m_tok.kind == Tok::LParen) {
        next();
        Expr *e = parseExpression();
        expect(Tok::RParen);
        target = parseSelectors(e);
    } else if (peek().kind == Tok::Assign) {
        // the name of a function being compiled stands for its result
        const Symbol *s = lookup(m_tok.upper);
        // The routine must have a result and must be the one being compiled or an enclosing one.
        // The search goes from m_ctx outward through m_outer, so a nested routine can assign its
        // outer function's Result. Its level and result slot build a variable access, and the name
        // token is skipped.
        if (s && s->kind == Symbol::Kind::Routine && s->sig.result) {
            const Context *owner = m_ctx.symbol == s ? &m_ctx : nullptr;
            for (auto it = m_outer.rbegin(); !owner && it != m_outer.rend(); ++it)
                if (it->symbol == s)
                    owner = &*it;
            if (owner) {
                Symbol result;
                result.kind = Symbol::Kind::Var;
                result.type = s->sig.result;
                result.level = owner->level;
                result.slot = owner->info->resultSlot;
                target = variableExpr(&result, pos);
                next();
            }
        }
    }
    // A routine name not matched above, such as a call, is parsed as a designator.
    if (!target)
        target = parseDesignator();
    if (accept(Tok::Assign)) {
        const Pos vpos = here();
        Expr *value = rvalue(parseExpression());
        // Read-only targets are rejected, with a specific message naming the property when the
        // target is a property or indexed property.
        if (!target->isAssignable()) {
            if (auto *p = dynamic_cast<PropertyExpr *>(target))
                fail(pos, QCoreApplication::translate("compilerstatements", "Свойство '%1' доступно только для чтения").arg(p->prop->name));
            if (auto *p = dynamic_cast<IndexedPropertyExpr *>(target))
                fail(pos, QCoreApplication::translate("compilerstatements", "Свойство '%1' доступно только для чтения").arg(p->prop->name));
            fail(pos, QCoreApplication::translate("compilerstatements", "Левой части нельзя присвоить значение"));
        }
        return makeAssignment(target, coerce(value, target->type, vpos), pos);
    }
    // Without ':=', the expression must be a call, so a bare expression whose value would be lost
    // is rejected.
    if (!target->isCall)
        fail(pos, QCoreApplication::translate("compilerstatements", "Ожидается оператор: значение выражения не используется"));
    return m_program.make<ExprStmt>(pos, target);
}

namespace {

// x := x op e, where the node of "x op e" is one of the integer operator nodes.
template <class A, class Op, bool W32> Stmt *updateFrom(Program &p, const A &acc, Expr *target, Expr *value, Pos pos)
{
    // Only the left operand is matched against the variable, so "x := 1 + x" is not rewritten. A
    // non-constant right operand must be pure, while a constant needs no check.
    if (auto *b = dynamic_cast<IntBinExpr<Op, W32> *>(value); b && b->r->pure && sameVariable(acc, b->l))
        return p.make<IntUpdateStmt<A, Op, W32>>(pos, acc, b->r);
    if (auto *b = dynamic_cast<IntBinConstExpr<Op, W32> *>(value); b && sameVariable(acc, b->l))
        return p.make<IntUpdateConstStmt<A, Op, W32>>(pos, acc, b->c);
    if constexpr (std::is_same_v<A, LocalAccess>) {
        // The locals form applies only to local targets, and subtraction and width are passed as
        // runtime arguments.
        if (auto *b = dynamic_cast<IntBinLocalsExpr<Op, W32> *>(value); b && b->a == acc.slot)
            return p.make<IntUpdateLocalsStmt>(pos, acc.slot, b->b, std::is_same_v<Op, OpSub>, W32);
    }
    return nullptr;
}

template <class A> Stmt *intUpdate(Program &p, const A &acc, Expr *target, Expr *value, Pos pos)
{
    // the variable must take the operator's result as it is: its width is the operator's
    const bool w32 = target->type->bits == 32 && target->type->isSigned;
    const bool w64 = target->type->bits == 64;
    if (!w32 && !w64)
        return nullptr;
    Stmt *s = nullptr;
    if (w32) {
        // Addition is tried first and subtraction second; the first match wins.
        if (!(s = updateFrom<A, OpAdd, true>(p, acc, target, value, pos)))
            s = updateFrom<A, OpSub, true>(p, acc, target, value, pos);
    } else {
        if (!(s = updateFrom<A, OpAdd, false>(p, acc, target, value, pos)))
            s = updateFrom<A, OpSub, false>(p, acc, target, value, pos);
    }
    return s;
}

} // namespace

Stmt *Compiler::makeAssignment(Expr *target, Expr *value, Pos pos)
{
    // Plain variables get a node chosen by type kind. Every other target, and kinds not listed,
    // gets a generic AssignStmt.
    Stmt *s = nullptr;
    const TypeKind kind = target->type->kind;
    withAccess(target, [&](auto acc) {
        using A = decltype(acc);
        switch (kind) {
        case TypeKind::Integer:
            s = intUpdate(m_program, acc, target, value, pos);
            if (!s)
                s = m_program.make<AssignIntStmt<A>>(pos, acc, value);
            break;
        // Enums and chars share the integer store.
        case TypeKind::Enum:
        case TypeKind::Char:
            s = m_program.make<AssignIntStmt<A>>(pos, acc, value);
            break;
        case TypeKind::Boolean:
            s = m_program.make<AssignBoolStmt<A>>(pos, acc, value);
            break;
        case TypeKind::Float:
            s = m_program.make<AssignFloatStmt<A>>(pos, acc, value);
            break;
        case TypeKind::String: {
            // The string is appended in place when the value is a concatenation whose first part
            // is the same variable and whose other parts are all pure. For example, "s := s + a +
            // b" becomes an append of [a, b].
            auto *c = dynamic_cast<StrConcatExpr *>(value);
            bool append = c && sameVariable(acc, c->parts.front());
            for (size_t k = 1; append && k < c->parts.size(); ++k)
                append = c->parts[k]->pure;
            if (append)
                s = m_program.make<AppendStrStmt<A>>(pos, acc,
                                                     std::vector<Expr *>(c->parts.begin() + 1, c->parts.end()));
            else
                s = m_program.make<AssignStrStmt<A>>(pos, acc, value);
            break;
        }
        default:
            break;
        }
    });
    if (s) {
        // a typed assignment stores into a variable, never through a property's setter
        s->stepFree = value->pure;
    } else {
        s = m_program.make<AssignStmt>(pos, target, value);
    }
    return s;
}

} // namespace qv::ps
