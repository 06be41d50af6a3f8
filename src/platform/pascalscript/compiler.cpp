/*
 * Compiles script source into a Program in one pass, with a recursive-descent parser that keeps
 * one token of lookahead and builds nodes as it resolves names. Names live in a stack of scopes.
 * The front scope holds the system names (True and False, host routines, constants and variables)
 * and the built-in symbols, which are created when first looked up. The next scope holds the
 * script's top level, and each routine body pushes its own. m_ctx records the routine being
 * compiled and its level: variables at level 0 become program globals, and deeper ones become
 * frame slots. Host routine and method signatures are read on demand by running the parser over
 * their declaration text.
 */
#include "platform/pascalscript/compiler.h"

#include "platform/pascalscript/exprnodes.h"
#include "platform/pascalscript/qtbinding.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/stmtnodes.h"

#include <QMetaMethod>
#include <QMetaObject>
#include <QRegularExpression>
#include <QCoreApplication>

namespace qv::ps {

namespace {
// enterNesting counts the parser's recursion against this limit, so deeply nested source fails
// with a message rather than recursing further.
constexpr int kMaxNesting = 500;
// values in one variable of a record or static array type (each value takes 32 bytes)
constexpr int64_t kMaxStaticElements = int64_t(1) << 20;
} // namespace

Compiler::Compiler(const ScriptHost &host, Program &program)
    : m_host(host), m_program(program), m_constRuntime(host, m_constFormat)
{
}

Compiler::~Compiler() = default;

bool Compiler::compile(const QString &source, QList<CompileMessage> &messages)
{
    // A fresh lexer is made for each compile; either kind of error ends compilation with one
    // message and a false result.
    m_lexer = std::make_unique<Lexer>(source);
    try {
        setupSystemScope();
        // This scope sits above the system scope built just before it, so the script's names are
        // found first by lookup.
        m_scopes.emplace_back(); // the script's own declarations may hide the system's names
        next();
        parseProgram();
        return true;
    } catch (const CompileError &e) {
        messages.append({e.pos.line, e.pos.column, e.message});
    } catch (const Lexer::LexError &e) {
        messages.append({e.line, e.column, e.message});
    }
    return false;
}

// ---- tokens

void Compiler::next()
{
    // A token already fetched by peek() is consumed first, so peek() and next() together give one
    // token of lookahead.
    if (m_haveAhead) {
        m_tok = std::move(m_ahead);
        m_haveAhead = false;
    } else {
        m_tok = m_lexer->next();
    }
}

const Token &Compiler::peek()
{
    if (!m_haveAhead) {
        m_ahead = m_lexer->next();
        m_haveAhead = true;
    }
    return m_ahead;
}

bool Compiler::accept(Tok kind)
{
    if (m_tok.kind != kind)
        return false;
    next();
    return true;
}

void Compiler::expect(Tok kind)
{
    if (m_tok.kind != kind)
        failExpected(Lexer::describe(kind));
    next();
}

QString Compiler::expectIdent()
{
    if (m_tok.kind != Tok::Ident)
        failExpected(QCoreApplication::translate("compiler", "идентификатор"));
    QString name = m_tok.text;
    next();
    return name;
}

void Compiler::fail(Pos pos, const QString &message) const
{
    throw CompileError{pos, message};
}

void Compiler::failExpected(const QString &what) const
{
    QString found = Lexer::describe(m_tok.kind);
    // An identifier is shown by its own text in quotes, instead of by the description of its token
    // kind.
    if (m_tok.kind == Tok::Ident)
        found = u'\'' + m_tok.text + u'\'';
    fail(here(), QCoreApplication::translate("compiler", "Ожидается %1, а найдено %2").arg(what, found));
}

void Compiler::enterNesting()
{
    // m_nesting is raised here and lowered by leaveNesting, so callers pair the two.
    if (++m_nesting > kMaxNesting)
        fail(here(), QCoreApplication::translate("compiler", "Слишком глубокая вложенность конструкций"));
}

// ---- scopes and symbols

Compiler::Symbol *Compiler::newSymbol(Symbol::Kind kind, const QString &name)
{
    // The symbols live in m_symbols, and pointers to them are stored in the scopes.
    m_symbols.emplace_back();
    Symbol *s = &m_symbols.back();
    s->kind = kind;
    s->name = name;
    return s;
}

void Compiler::declare(Symbol *s, Pos pos)
{
    Scope &scope = m_scopes.back();
    // Names are case-insensitive through the upper-cased key; duplicates are checked only in the
    // innermost scope, so an inner declaration may hide an outer one.
    const QString key = s->name.toUpper();
    if (scope.names.contains(key))
        fail(pos, QCoreApplication::translate("compiler", "Идентификатор '%1' уже объявлен").arg(s->name));
    scope.names.insert(key, s);
}

Compiler::Symbol *Compiler::lookup(const QString &upper)
{
    // Searches from the innermost scope outward, then falls back to the built-in names.
    for (auto it = m_scopes.rbegin(); it != m_scopes.rend(); ++it)
        if (Symbol *s = it->names.value(upper))
            return s;
    return lookupBuiltin(upper);
}

Compiler::Symbol *Compiler::lookupBuiltin(const QString &upper)
{
    // The order decides which meaning wins for a name found in several lists: built-in types
    // first, then host classes, then special routines, then table routines.
    Symbol *s = nullptr;
    if (const ScriptType *t = ScriptType::builtin(upper)) {
        s = newSymbol(Symbol::Kind::Type, upper);
        s->type = t;
    } else if (const ScriptClass *c = m_host.findClass(upper)) {
        s = newSymbol(Symbol::Kind::Type, c->name());
        s->type = c->type();
    } else if (const Builtins::Special sp = Builtins::special(upper); sp != Builtins::Special::None) {
        s = newSymbol(Symbol::Kind::Special, upper);
        s->special = sp;
    } else if (const Builtins::Entry *entry = Builtins::find(upper)) {
        s = newSymbol(Symbol::Kind::Builtin, QString::fromLatin1(entry->name));
        s->entry = entry;
    } else {
        return nullptr;
    }
    // The new symbol is cached in the system scope, so later lookups of the same name find it
    // there.
    m_scopes.front().names.insert(upper, s);
    return s;
}

int Compiler::allocateSlot(const ScriptType *type)
{
    // Level 0 is the main program, whose variables are appended to m_program.globals. Inside a
    // routine the slot is appended to its frame: with three slot types already present the new
    // slot is 3 and frameSize becomes 4.
    if (m_ctx.level == 0) {
        m_program.globals.push_back({QString(), type, false, Value(), false});
        return int(m_program.globals.size() - 1);
    }
    m_ctx.info->slotTypes.push_back(type);
    m_ctx.info->frameSize = int(m_ctx.info->slotTypes.size());
    return m_ctx.info->frameSize - 1;
}

Compiler::Symbol *Compiler::declareVariable(const QString &name, const ScriptType *type, Pos pos)
{
    Symbol *s = newSymbol(Symbol::Kind::Var, name);
    s->type = type;
    declare(s, pos);
    s->level = m_ctx.level;
    s->slot = allocateSlot(type);
    // Globals also get their name and an entry in globalIndex under the upper-cased name.
    if (m_ctx.level == 0) {
        m_program.globals[size_t(s->slot)].name = name;
        m_program.globalIndex.insert(name.toUpper(), s->slot);
    }
    return s;
}

Expr *Compiler::variableExpr(const Symbol *s, Pos pos)
{
    const bool ro = s->readOnly;
    // The main block's frame is the globals themselves: there they are plain slots of the frame.
    if (s->level == 0 && m_ctx.level == 0)
        return m_program.make<VarExpr<LocalAccess>>(s->type, pos, LocalAccess{s->slot}, ro);
    if (s->level == 0)
        return m_program.make<VarExpr<GlobalAccess>>(s->type, pos, GlobalAccess{s->slot}, ro);
    // A variable of the routine being compiled is in its own frame; a by-reference parameter's
    // slot holds a reference that RefAccess follows.
    if (s->level == m_ctx.level) {
        if (s->byRef)
            return m_program.make<VarExpr<RefAccess<LocalAccess>>>(s->type, pos, RefAccess<LocalAccess>{{s->slot}}, ro);
        return m_program.make<VarExpr<LocalAccess>>(s->type, pos, LocalAccess{s->slot}, ro);
    }
    // Otherwise the variable sits in an enclosing routine's frame, m_ctx.level - s->level
    // static-chain steps up: a level-1 variable read inside a level-3 routine takes 2 steps.
    const OuterAccess outer{m_ctx.level - s->level, s->slot};
    if (s->byRef)
        return m_program.make<VarExpr<RefAccess<OuterAccess>>>(s->type, pos, RefAccess<OuterAccess>{outer}, ro);
    return m_program.make<VarExpr<OuterAccess>>(s->type, pos, outer, ro);
}

namespace {

QString declaredName(const QString &declaration)
{
    // Takes the first identifier after procedure or function, ignoring case and leading blanks;
    // other text gives an empty name, which setupSystemScope rejects.
    static const QRegularExpression re(QStringLiteral("^\\s*(?:procedure|function)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(declaration);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

void Compiler::setupSystemScope()
{
    // Starts from one empty scope, which becomes the front, system scope.
    m_scopes.clear();
    m_scopes.emplace_back();
    for (const char *name : {"False", "True"}) {
        Symbol *s = newSymbol(Symbol::Kind::Const, QString::fromLatin1(name));
        s->type = ScriptType::boolean();
        // Of the two names only True starts with 'T', so True gets true and False gets false.
        s->value = Value::fromBool(name[0] == 'T');
        m_scopes.front().names.insert(s->name.toUpper(), s);
    }
    for (const auto &r : m_host.routines()) {
        // Variadic routines carry their own name; the others take it from their declaration, whose
        // full signature is parsed only when first needed by hostSignature.
        const QString name = r->variadic ? r->name : declaredName(r->declaration);
        if (name.isEmpty())
            fail({1, 1}, QCoreApplication::translate("compiler", "Недопустимое объявление подпрограммы программы: '%1'").arg(r->declaration));
        Symbol *s = newSymbol(Symbol::Kind::HostRoutine, name);
        s->host = r.get();
        if (r->variadic) {
            // sigRead is set here, so hostSignature never parses a variadic routine's declaration;
            // only its result type is resolved, by name.
            s->sigRead = true;
            if (!r->resultType.isEmpty()) {
                const Symbol *t = lookup(r->resultType.toUpper());
                if (!t || t->kind != Symbol::Kind::Type)
                    fail({1, 1}, QCoreApplication::translate("compiler", "Неизвестный тип '%1'").arg(r->resultType));
                s->sig.result = t->type;
            }
        }
        m_scopes.front().names.insert(name.toUpper(), s);
    }
    for (const ScriptHost::Constant &c : m_host.constants()) {
        Symbol *s = newSymbol(Symbol::Kind::Const, c.name);
        switch (c.value.typeId()) {
        case QMetaType::Bool:
            s->type = ScriptType::boolean();
            s->value = Value::fromBool(c.value.toBool());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            s->type = ScriptType::doubleType();
            s->value = Value::fromFloat(c.value.toDouble());
            break;
        case QMetaType::QString:
            s->type = ScriptType::string();
            s->value = Value::fromStr(c.value.toString());
            break;
        // Any other type is read as an integer, and values outside the Integer range are typed
        // Int64, e.g. 3000000000.
        default: {
            const qint64 v = c.value.toLongLong();
            s->type = v >= INT32_MIN && v <= INT32_MAX ? ScriptType::integer() : ScriptType::int64();
            s->value = Value::fromInt(v);
        }
        }
        m_scopes.front().names.insert(c.name.toUpper(), s);
    }
    for (const ScriptHost::Variable &v : m_host.variables()) {
        const Symbol *t = lookup(v.typeName.toUpper());
        if (!t || t->kind != Symbol::Kind::Type)
            fail({1, 1}, QCoreApplication::translate("compiler", "Неизвестный тип '%1' переменной '%2'").arg(v.typeName, v.name));
        // Host variables are declared into the system scope and given global slots like the
        // script's own globals; the host flag marks them apart.
        const Symbol *s = declareVariable(v.name, t->type, {1, 1});
        m_program.globals[size_t(s->slot)].host = true;
    }
}

// ---- program and declarations

void Compiler::parseProgram()
{
    // The program header is optional, and its name is read and dropped.
    if (accept(Tok::Program)) {
        expectIdent();
        expect(Tok::Semicolon);
    }
    parseDeclarations();
    // The main block: "begin ... end." or a bare statement list; either may lack its begin or its end.
    auto *main = m_program.make<BlockStmt>(here());
    // Accepts a main block written as begin ... end., as bare statements, or as both mixed; the
    // loop stops at Tok::End or after 'end.'.
    for (;;) {
        if (m_tok.kind == Tok::End)
            break;
        if (m_tok.kind == Tok::Begin) {
            const Pos pos = here();
            next();
            BlockStmt *inner = parseStatementList({Tok::End_});
            inner->pos = pos;
            main->list.push_back(inner);
            if (m_tok.kind == Tok::End)
                break;
            expect(Tok::End_);
        } else if (m_tok.kind == Tok::End_) {
            next();
        } else {
            if (Stmt *s = parseStatement())
                main->list.push_back(s);
            // A statement may be followed by ';', or directly by Tok::End or by an 'end'.
            if (accept(Tok::Semicolon) || m_tok.kind == Tok::End || m_tok.kind == Tok::End_)
                continue;
            failExpected(QStringLiteral("';'"));
        }
        // after an "end"
        if (accept(Tok::Dot) || m_tok.kind == Tok::End)
            break; // what follows "end." is not part of the program
        if (!accept(Tok::Semicolon))
            failExpected(QCoreApplication::translate("compiler", "'.' или ';'"));
    }
    // Every forward declaration must have its body by the end of the program, otherwise
    // compilation fails at the declaration's position.
    for (const Symbol *f : m_forwards)
        if (!f->defined)
            fail(f->routine->pos, QCoreApplication::translate("compiler", "Подпрограмма '%1' объявлена, но не описана").arg(f->name));
    m_program.main = main;
}

void Compiler::parseDeclarations()
{
    // Sections may come in any order and may repeat; the loop returns at the first token that
    // starts none of them.
    for (;;) {
        switch (m_tok.kind) {
        case Tok::Uses:
            parseUses();
            break;
        case Tok::Const:
            parseConstSection();
            break;
        case Tok::Type:
            parseTypeSection();
            break;
        case Tok::Var:
            parseVarSection();
            break;
        case Tok::Procedure:
        case Tok::Function:
            parseRoutine();
            break;
        case Tok::Label:
            // fail() throws, so these cases never fall through.
            fail(here(), QCoreApplication::translate("compiler", "Метки и goto не поддерживаются"));
        case Tok::Constructor:
        case Tok::Class:
            fail(here(), QCoreApplication::translate("compiler", "Объявление классов в сценарии не поддерживается"));
        default:
            return;
        }
    }
}

void Compiler::parseUses()
{
    // Unit names, dotted names and 'in' file names are parsed and then ignored.
    expect(Tok::Uses);
    do {
        expectIdent();
        while (accept(Tok::Dot))
            expectIdent();
        if (accept(Tok::In))
            expect(Tok::String);
    } while (accept(Tok::Comma));
    expect(Tok::Semicolon);
}

void Compiler::parseConstSection()
{
    expect(Tok::Const);
    do {
        const Pos pos = here();
        const QString name = expectIdent();
        if (accept(Tok::Colon)) {
            // A typed constant: a read-only variable with its value, kept with the globals.
            const ScriptType *type = parseType();
            expect(Tok::Eq);
            Value v = parseConstValue(type);
            Symbol *s = newSymbol(Symbol::Kind::Var, name);
            s->type = type;
            s->readOnly = true;
            // A typed constant always takes a global slot at level 0, even when declared inside a
            // routine, while its symbol is declared in the current scope.
            s->level = 0;
            declare(s, pos);
            m_program.globals.push_back({name, type, false, Value(), false});
            s->slot = int(m_program.globals.size() - 1);
            m_program.globals.back().initial = std::move(v);
            m_program.globals.back().hasInitial = true;
        } else {
            expect(Tok::Eq);
            const Pos vpos = here();
            Expr *e = parseExpression();
            // An untyped constant must fold to a ConstExpr; its value and type go into the symbol,
            // and no slot is used.
            if (!e->isConstant())
                fail(vpos, QCoreApplication::translate("compiler", "Требуется константное выражение"));
            Symbol *s = newSymbol(Symbol::Kind::Const, name);
            s->type = e->type;
            s->value = static_cast<ConstExpr *>(e)->value;
            declare(s, pos);
        }
        expect(Tok::Semicolon);
    } while (m_tok.kind == Tok::Ident && (peek().kind == Tok::Eq || peek().kind == Tok::Colon));
}

Value Compiler::parseConstValue(const ScriptType *type)
{
    enterNesting();
    const Pos pos = here();
    Value result;
    if (type->kind == TypeKind::StaticArray) {
        expect(Tok::LParen);
        // Starting from the default value makes all the items exist; the list must give exactly
        // length() values, e.g. (1, 2, 3) for array[1..3], with nested arrays written as nested
        // lists.
        result = type->defaultValue();
        auto *a = static_cast<ArrayData *>(result.h);
        for (int64_t k = 0; k < type->length(); ++k) {
            if (k > 0)
                expect(Tok::Comma);
            a->items[size_t(k)] = parseConstValue(type->elem);
        }
        expect(Tok::RParen);
    } else if (type->kind == TypeKind::Record || type->kind == TypeKind::DynArray) {
        fail(pos, QCoreApplication::translate("compiler", "Константы типа '%1' не поддерживаются").arg(typeName(type)));
    } else {
        // A scalar is coerced to the declared type before the check that it is constant.
        Expr *e = coerce(parseExpression(), type, pos);
        if (!e->isConstant())
            fail(pos, QCoreApplication::translate("compiler", "Требуется константное выражение"));
        result = static_cast<ConstExpr *>(e)->value;
    }
    leaveNesting();
    return result;
}

void Compiler::parseTypeSection()
{
    expect(Tok::Type);
    do {
        const Pos pos = here();
        const QString name = expectIdent();
        expect(Tok::Eq);
        // The name is passed into parseType so that the new type carries it; the symbol is
        // declared afterwards, so the name is not yet visible inside its own definition.
        const ScriptType *t = parseType(name);
        Symbol *s = newSymbol(Symbol::Kind::Type, name);
        s->type = t;
        declare(s, pos);
        expect(Tok::Semicolon);
    } while (m_tok.kind == Tok::Ident && peek().kind == Tok::Eq);
}

void Compiler::parseVarSection()
{
    expect(Tok::Var);
    do {
        QList<std::pair<QString, Pos>> names;
        do {
            const Pos pos = here();
            names.append({expectIdent(), pos});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        const ScriptType *type = parseType();
        Value initial;
        bool hasInitial = false;
        if (m_tok.kind == Tok::Eq) {
            // Only a single global may have an initial value, as in var X: Integer = 5 at the top
            // level.
            if (m_ctx.level != 0 || names.size() != 1)
                fail(here(), QCoreApplication::translate("compiler", "Начальное значение можно задать только одной глобальной переменной"));
            next();
            initial = parseConstValue(type);
            hasInitial = true;
        }
        for (const auto &[name, pos] : names) {
            const Symbol *s = declareVariable(name, type, pos);
            if (hasInitial) {
                m_program.globals[size_t(s->slot)].initial = initial;
                m_program.globals[size_t(s->slot)].hasInitial = true;
            }
        }
        expect(Tok::Semicolon);
    } while (m_tok.kind == Tok::Ident && (peek().kind == Tok::Comma || peek().kind == Tok::Colon));
}

// ---- types

const ScriptType *Compiler::parseTypeName()
{
    if (m_tok.kind != Tok::Ident)
        failExpected(QCoreApplication::translate("compiler", "имя типа"));
    const Symbol *s = lookup(m_tok.upper);
    if (!s || s->kind != Symbol::Kind::Type)
        fail(here(), s ? QCoreApplication::translate("compiler", "'%1' не является типом").arg(m_tok.text)
                       : QCoreApplication::translate("compiler", "Неизвестный тип '%1'").arg(m_tok.text));
    next();
    // The N of string[N] is parsed and discarded.
    if (s->type->kind == TypeKind::String && m_tok.kind == Tok::LBracket) {
        // string[N]: a string all the same
        next();
        parseExpression();
        expect(Tok::RBracket);
    }
    return s->type;
}

const ScriptType *Compiler::parseType(const QString &name)
{
    enterNesting();
    const ScriptType *t = nullptr;
    switch (m_tok.kind) {
    case Tok::Packed:
        // packed is read and ignored.
        next();
        t = parseType(name);
        break;
    case Tok::Array:
        t = parseArray(name);
        break;
    case Tok::Record:
        t = parseRecord(name);
        break;
    case Tok::Set: {
        const Pos pos = here();
        next();
        expect(Tok::Of);
        const ScriptType *elem = parseType();
        // Set elements must be ordinal and, unless they are Char, must lie within 0..255; set of
        // 0..300 fails.
        if (!elem->isOrdinal() || (elem->kind != TypeKind::Char && (elem->low < 0 || elem->high > 255)))
            fail(pos,
                 QCoreApplication::translate("compiler", "Множество может состоять только из значений порядкового типа в диапазоне 0..255"));
        ScriptType *s = m_program.makeType(TypeKind::Set, name);
        s->elem = elem;
        t = s;
        break;
    }
    case Tok::LParen:
        t = parseEnum(name);
        break;
    case Tok::Type:
        // 'type X' gives the same type as X.
        next();
        t = parseType(name);
        break;
    case Tok::Class:
    case Tok::Procedure:
    case Tok::Function:
    case Tok::Caret:
        fail(here(), QCoreApplication::translate("compiler", "Такие типы в сценариях не поддерживаются"));
    case Tok::Ident: {
        const Symbol *s = lookup(m_tok.upper);
        if (!s)
            fail(here(), QCoreApplication::translate("compiler", "Неизвестный тип '%1'").arg(m_tok.text));
        // An identifier either names a type or starts a subrange whose low bound is a constant,
        // such as Red..Blue of an enumeration.
        t = s->kind == Symbol::Kind::Type ? parseTypeName() : parseSubrange(name);
        break;
    }
    default:
        t = parseSubrange(name);
        break;
    }
    leaveNesting();
    return t;
}

const ScriptType *Compiler::parseEnum(const QString &name)
{
    expect(Tok::LParen);
    ScriptType *t = m_program.makeType(TypeKind::Enum, name);
    // An enumeration is its own ordinal base, which parseSubrange compares when checking bounds.
    t->base = t;
    std::vector<std::pair<QString, Pos>> names;
    do {
        const Pos pos = here();
        names.push_back({expectIdent(), pos});
    } while (accept(Tok::Comma));
    expect(Tok::RParen);
    t->low = 0;
    // Values run from 0 to n-1 in declaration order, and each name becomes a constant in the
    // current scope: (Red, Green, Blue) gives Red = 0, Blue = 2 and high 2.
    t->high = int64_t(names.size()) - 1;
    for (size_t k = 0; k < names.size(); ++k) {
        t->enumNames << names[k].first;
        Symbol *s = newSymbol(Symbol::Kind::Const, names[k].first);
        s->type = t;
        s->value = Value::fromInt(int64_t(k));
        declare(s, names[k].second);
    }
    return t;
}

const ScriptType *Compiler::parseArray(const QString &name)
{
    const Pos pos = here();
    expect(Tok::Array);
    if (accept(Tok::LBracket)) {
        std::vector<const ScriptType *> indexes;
        do {
            const Pos ipos = here();
            const ScriptType *index = parseType();
            if (!index->isOrdinal())
                fail(ipos, QCoreApplication::translate("compiler", "Индекс массива должен быть порядкового типа"));
            indexes.push_back(index);
        } while (accept(Tok::Comma));
        expect(Tok::RBracket);
        expect(Tok::Of);
        const ScriptType *elem = parseType();
        // Several indexes make nested static arrays built from the last index outward, so
        // array[1..2, 0..9] of Integer is an array 1..2 of arrays 0..9; only the outermost gets
        // the declared name.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            const ScriptType *index = *it;
            const int64_t count = index->high - index->low + 1;
            // valueCount counts scalar values, and the product must stay within
            // kMaxStaticElements; it is checked by division so it cannot overflow. A count of 1024
            // with an element valueCount of 1025 fails, since 2^20 / 1024 = 1024.
            if (count <= 0 || count > kMaxStaticElements || elem->valueCount > kMaxStaticElements / count)
                fail(pos, QCoreApplication::translate("compiler", "Слишком большой массив"));
            ScriptType *a = m_program.makeType(TypeKind::StaticArray, it + 1 == indexes.rend() ? name : QString());
            a->valueCount = count * elem->valueCount;
            a->index = index;
            a->low = index->low;
            a->high = index->high;
            a->elem = elem;
            elem = a;
        }
        return elem;
    }
    expect(Tok::Of);
    // 'array of const' is rejected.
    if (m_tok.kind == Tok::Const)
        fail(here(), QCoreApplication::translate("compiler", "Тип 'array of const' в сценариях не поддерживается"));
    ScriptType *a = m_program.makeType(TypeKind::DynArray, name);
    a->elem = parseType();
    return a;
}

const ScriptType *Compiler::parseRecord(const QString &name)
{
    expect(Tok::Record);
    ScriptType *t = m_program.makeType(TypeKind::Record, name);
    // Fields are read until 'end', and the ';' before 'end' may be left out.
    while (m_tok.kind != Tok::End_) {
        if (m_tok.kind == Tok::Case)
            fail(here(), QCoreApplication::translate("compiler", "Вариантные записи не поддерживаются"));
        std::vector<std::pair<QString, Pos>> names;
        do {
            const Pos pos = here();
            names.push_back({expectIdent(), pos});
        } while (accept(Tok::Comma));
        expect(Tok::Colon);
        const ScriptType *ft = parseType();
        for (const auto &[n, pos] : names) {
            // Field names are compared upper-cased, so 'X' and 'x' clash.
            for (const ScriptType::Field &f : t->fields)
                if (f.key == n.toUpper())
                    fail(pos, QCoreApplication::translate("compiler", "Поле '%1' уже объявлено").arg(n));
            t->fields.push_back({n, n.toUpper(), ft});
            t->valueCount += ft->valueCount;
            // Each field adds its own valueCount, and the record's total is held to the same limit
            // as static arrays.
            if (t->valueCount > kMaxStaticElements)
                fail(pos, QCoreApplication::translate("compiler", "Слишком большая запись"));
        }
        if (!accept(Tok::Semicolon))
            break;
    }
    expect(Tok::End_);
    return t;
}

const ScriptType *Compiler::parseSubrange(const QString &name)
{
    const Pos pos = here();
    Expr *lo = parseSimpleExpression();
    if (m_tok.kind != Tok::DotDot)
        fail(pos, QCoreApplication::translate("compiler", "Ожидается тип"));
    next();
    Expr *hi = parseSimpleExpression();
    if (!lo->isConstant() || !hi->isConstant() || !lo->type->isOrdinal() || !hi->type->isOrdinal())
        fail(pos, QCoreApplication::translate("compiler", "Границы диапазона должны быть константами порядкового типа"));
    // Both bounds need the same ordinal kind, and enumeration bounds must also come from the same
    // enumeration.
    if (lo->type->ordinalBase()->kind != hi->type->ordinalBase()->kind ||
        (lo->type->kind == TypeKind::Enum && lo->type->ordinalBase() != hi->type->ordinalBase()))
        fail(pos, QCoreApplication::translate("compiler", "Границы диапазона разных типов"));
    return ordinalRange(static_cast<ConstExpr *>(lo)->value.i, static_cast<ConstExpr *>(hi)->value.i,
                        lo->type->ordinalBase(), name, pos);
}

const ScriptType *Compiler::ordinalRange(int64_t low, int64_t high, const ScriptType *base, const QString &name,
                                         Pos pos)
{
    if (low > high)
        fail(pos, QCoreApplication::translate("compiler", "Нижняя граница диапазона больше верхней"));
    ScriptType *t = m_program.makeType(base->kind, name);
    t->low = low;
    t->high = high;
    // Integer ranges have no base, while the other ordinal kinds keep a pointer to their base and
    // share its enumeration names.
    t->base = base->kind == TypeKind::Integer ? nullptr : base;
    t->enumNames = base->enumNames;
    if (base->kind == TypeKind::Integer) {
        // stored in the smallest of the standard integer types that holds the range
        const struct {
            uint8_t bits;
            bool isSigned;
            int64_t lo, hi;
        } widths[] = {
            {8, false, 0, 255},        {8, true, -128, 127},         {16, false, 0, 65535},
            {16, true, -32768, 32767}, {32, false, 0, 4294967295LL}, {32, true, INT32_MIN, INT32_MAX},
        };
        t->bits = 64;
        // The first width that holds the range wins, unsigned before signed at each size. 0..200
        // gets 8 bits unsigned, and -1..200 gets 16 bits signed, while ranges wider than 32 bits
        // keep 64 bits.
        for (const auto &w : widths)
            if (low >= w.lo && high <= w.hi) {
                t->bits = w.bits;
                t->isSigned = w.isSigned;
                break;
            }
    } else {
        t->bits = base->bits;
        t->isSigned = base->isSigned;
    }
    return t;
}

// ---- routines

void Compiler::parseParamList(Signature &sig)
{
    expect(Tok::LParen);
    if (accept(Tok::RParen))
        return;
    do {
        Param::Mode mode = Param::Mode::Value;
        if (accept(Tok::Var))
            mode = Param::Mode::Var;
        else if (accept(Tok::Const))
            mode = Param::Mode::Const;
        else if (m_tok.kind == Tok::Ident && m_tok.upper == QLatin1String("OUT") && peek().kind == Tok::Ident) {
            next();
            mode = Param::Mode::Out;
        }
        std::vector<QString> names;
        do {
            names.push_back(expectIdent());
        } while (accept(Tok::Comma));
        if (m_tok.kind != Tok::Colon)
            failExpected(QCoreApplication::translate("compiler", "':' и тип параметра"));
        next();
        if (m_tok.kind == Tok::Array)
            fail(here(), QCoreApplication::translate("compiler", "Открытые массивы в параметрах не поддерживаются; объявите тип массива"));
        // Parameter types must be type names, not inline type definitions.
        const ScriptType *type = parseTypeName();
        if (m_tok.kind == Tok::Eq)
            fail(here(), QCoreApplication::translate("compiler", "Значения параметров по умолчанию не поддерживаются"));
        for (const QString &n : names)
            sig.params.push_back({n, type, mode});
    } while (accept(Tok::Semicolon));
    expect(Tok::RParen);
}

bool Compiler::sameSignature(const Signature &a, const Signature &b) const
{
    // Types and the result are compared by pointer identity, and parameter names are ignored, so
    // two separately declared array types with the same shape do not match.
    if (a.params.size() != b.params.size() || a.result != b.result)
        return false;
    for (size_t k = 0; k < a.params.size(); ++k)
        if (a.params[k].type != b.params[k].type || a.params[k].mode != b.params[k].mode)
            return false;
    return true;
}

void Compiler::parseRoutine()
{
    const bool isFunction = m_tok.kind == Tok::Function;
    next();
    const Pos pos = here();
    const QString name = expectIdent();
    if (m_tok.kind == Tok::Dot)
        fail(here(), QCoreApplication::translate("compiler", "Методы классов в сценариях не поддерживаются"));
    Signature sig;
    if (m_tok.kind == Tok::LParen)
        parseParamList(sig);
    if (isFunction) {
        expect(Tok::Colon);
        sig.result = parseTypeName();
    }
    expect(Tok::Semicolon);
    bool forward = false;
    while (m_tok.kind == Tok::Ident) {
        const QString d = m_tok.upper;
        if (d == QLatin1String("EXTERNAL"))
            fail(here(),
                 QCoreApplication::translate("compiler", "Объявления external запрещены: сценарий не может вызывать внешние библиотеки"));
        // forward marks a declaration without a body, and calling conventions and overload are
        // read and ignored; any other identifier ends the directive list.
        if (d == QLatin1String("FORWARD"))
            forward = true;
        else if (d != QLatin1String("OVERLOAD") && d != QLatin1String("STDCALL") && d != QLatin1String("CDECL") &&
                 d != QLatin1String("REGISTER") && d != QLatin1String("PASCAL") && d != QLatin1String("SAFECALL"))
            break;
        next();
        expect(Tok::Semicolon);
    }

    // A body for an earlier forward declaration in the same scope reuses that symbol and its
    // RoutineInfo, once the signatures are checked to match.
    Symbol *s = m_scopes.back().names.value(name.toUpper());
    if (s && s->kind == Symbol::Kind::Routine && !s->defined && !forward) {
        if (!sameSignature(s->sig, sig))
            fail(pos,
                 QCoreApplication::translate("compiler", "Описание подпрограммы '%1' не совпадает с её предварительным объявлением").arg(name));
    } else {
        s = newSymbol(Symbol::Kind::Routine, name);
        s->sig = sig;
        declare(s, pos);
        RoutineInfo *info = m_program.makeRoutine();
        info->name = name;
        info->level = m_ctx.level + 1;
        info->result = sig.result;
        info->pos = pos;
        // Slot 0 holds the result of a function, and the parameters follow in order: function F(A,
        // B: Integer) puts A in slot 1 and B in slot 2, while a procedure's parameters start at
        // slot 0.
        const int first = sig.result ? 1 : 0;
        for (size_t k = 0; k < sig.params.size(); ++k) {
            const Param &p = sig.params[k];
            ParamInfo pi;
            pi.type = p.type;
            pi.byRef = p.mode == Param::Mode::Var || p.mode == Param::Mode::Out;
            pi.isOut = p.mode == Param::Mode::Out;
            pi.slot = first + int(k);
            info->params.push_back(pi);
        }
        s->routine = info;
        if (forward) {
            m_forwards.push_back(s);
            return;
        }
    }

    RoutineInfo *info = s->routine;
    // The enclosing context and its loop and handler counts are saved, so the nested body starts
    // with zero counts; all are restored after the body.
    const Context saved = m_ctx;
    const int savedLoops = m_loopDepth, savedHandlers = m_handlerDepth;
    m_outer.push_back(saved);
    m_ctx = {info, s, info->level};
    m_loopDepth = 0;
    m_handlerDepth = 0;
    m_scopes.emplace_back();
    if (sig.result) {
        info->slotTypes.push_back(sig.result);
        info->resultSlot = 0;
        Symbol *r = newSymbol(Symbol::Kind::Var, QStringLiteral("Result"));
        r->type = sig.result;
        r->level = info->level;
        r->slot = 0;
        declare(r, pos);
    }
    for (size_t k = 0; k < sig.params.size(); ++k) {
        const Param &p = sig.params[k];
        const ParamInfo &pi = info->params[k];
        // A by-reference parameter gets a null slot type, since its slot holds a reference rather
        // than a value of the type.
        info->slotTypes.push_back(pi.byRef ? nullptr : p.type);
        Symbol *v = newSymbol(Symbol::Kind::Var, p.name);
        v->type = p.type;
        v->level = info->level;
        v->slot = pi.slot;
        v->byRef = pi.byRef;
        v->readOnly = p.mode == Param::Mode::Const;
        declare(v, pos);
    }
    // Locals declared by parseDeclarations are appended after the parameters, and frameSize is set
    // again once the body has been parsed.
    info->firstLocal = int(info->slotTypes.size());
    info->frameSize = info->firstLocal;
    parseDeclarations();
    if (m_tok.kind != Tok::Begin)
        failExpected(QStringLiteral("'begin'"));
    info->body = parseCompound();
    info->frameSize = int(info->slotTypes.size());
    s->defined = true;
    m_scopes.pop_back();
    m_outer.pop_back();
    m_ctx = saved;
    m_loopDepth = savedLoops;
    m_handlerDepth = savedHandlers;
    expect(Tok::Semicolon);
}

// ---- host declarations

Compiler::Signature Compiler::readDeclaration(const QString &declaration, Pos pos, bool constructor)
{
    // A host declaration is parsed with a temporary lexer, and the lexer and token state are then
    // put back so the script's parse continues where it was. Errors in the declaration are
    // reported at the script position pos.
    auto savedLexer = std::move(m_lexer);
    const Token savedTok = m_tok, savedAhead = m_ahead;
    const bool savedHaveAhead = m_haveAhead;
    auto restore = [&] {
        m_lexer = std::move(savedLexer);
        m_tok = savedTok;
        m_ahead = savedAhead;
        m_haveAhead = savedHaveAhead;
    };
    Signature sig;
    try {
        m_lexer = std::make_unique<Lexer>(declaration);
        m_haveAhead = false;
        next();
        const bool isFunction = m_tok.kind == Tok::Function;
        // The 'constructor' keyword is accepted only when reading a constructor's declaration.
        if (m_tok.kind != Tok::Procedure && m_tok.kind != Tok::Function &&
            !(constructor && m_tok.kind == Tok::Constructor))
            failExpected(QCoreApplication::translate("compiler", "'procedure' или 'function'"));
        next();
        expectIdent();
        if (m_tok.kind == Tok::LParen)
            parseParamList(sig);
        if (isFunction) {
            expect(Tok::Colon);
            sig.result = parseTypeName();
        }
    } catch (const CompileError &e) {
        restore();
        fail(pos, QCoreApplication::translate("compiler", "Недопустимое объявление '%1': %2").arg(declaration, e.message));
    } catch (const Lexer::LexError &e) {
        restore();
        fail(pos, QCoreApplication::translate("compiler", "Недопустимое объявление '%1': %2").arg(declaration, e.message));
    }
    restore();
    return sig;
}

const Compiler::Signature &Compiler::hostSignature(Symbol *s, Pos pos)
{
    // Parsed once per symbol; later calls return the cached signature.
    if (!s->sigRead) {
        s->sig = readDeclaration(s->host->declaration, pos, false);
        s->sigRead = true;
    }
    return s->sig;
}

const ScriptType *Compiler::typeForMeta(QMetaType type, Pos pos)
{
    // QObject pointer types map to the script class registered for their meta-object, and other
    // types map through their Pascal type name.
    if (QtBinding::isObjectPointer(type))
        return m_host.classForMeta(type.metaObject())->type();
    const ScriptType *t = ScriptType::builtin(QtBinding::pascalTypeName(type).toUpper());
    if (!t)
        fail(pos, QCoreApplication::translate("compiler", "Тип '%1' недоступен сценариям").arg(QString::fromLatin1(type.name())));
    return t;
}

const Compiler::Signature &Compiler::methodSignature(const ScriptClass::Method *m, Pos pos)
{
    // Signatures are cached per method, so each declaration or meta method is read only once.
    auto it = m_memberSignatures.find(m);
    if (it != m_memberSignatures.end())
        return it.value();
    Signature sig;
    if (m->metaIndex >= 0) {
        const QMetaMethod mm = m->meta->method(m->metaIndex);
        const QList<QByteArray> names = mm.parameterNames();
        for (int a = 0; a < mm.parameterCount(); ++a) {
            Param p;
            // Meta parameters without a name are called A1, A2 and so on, by position.
            p.name = a < names.size() && !names.at(a).isEmpty() ? QString::fromLatin1(names.at(a))
                                                                : QStringLiteral("A%1").arg(a + 1);
            p.type = typeForMeta(mm.parameterMetaType(a), pos);
            sig.params.push_back(p);
        }
        if (mm.returnMetaType().id() != QMetaType::Void)
            sig.result = typeForMeta(mm.returnMetaType(), pos);
    } else {
        sig = readDeclaration(m->declaration, pos, m->constructor);
    }
    return m_memberSignatures.insert(m, sig).value();
}

const ScriptType *Compiler::propertyType(const ScriptClass::Property *p, Pos pos)
{
    // The resolved type is cached per property, and a null value from the cache means the type has
    // not been resolved yet.
    if (const ScriptType *t = m_propertyTypes.value(p))
        return t;
    const ScriptType *t = nullptr;
    if (p->objectMeta) {
        t = m_host.classForMeta(p->objectMeta)->type();
    } else {
        const Symbol *s = lookup(p->typeName.toUpper());
        if (!s || s->kind != Symbol::Kind::Type)
            fail(pos, QCoreApplication::translate("compiler", "Неизвестный тип '%1' свойства '%2'").arg(p->typeName, p->name));
        t = s->type;
    }
    m_propertyTypes.insert(p, t);
    return t;
}

QString Compiler::typeName(const ScriptType *t) const
{
    return t->displayName();
}

} // namespace qv::ps
