/*
 * Turns calls to predefined routines into typed expression nodes. Ordinary entries get a signature
 * from entrySignature and go through the shared parseArguments path, ending as a NativeCallExpr
 * whose purity comes from its arguments. Special forms are handled in parseSpecial, which reads
 * raw arguments, checks their count, variable-ness and type itself, and then picks a dedicated
 * node, a native call or a compile-time constant. Many forms fold when their argument is constant,
 * so Ord('A') or Length of a static array reaches the program as a ConstExpr. fail is relied on
 * not to return, since several paths end in it with no return after.
 */
#include "platform/pascalscript/compiler.h"

#include "platform/pascalscript/builtinnodes.h"
#include "platform/pascalscript/exprnodes.h"
#include <QCoreApplication>

namespace qv::ps {

// Parameters are named A1, A2, ... in order and are all passed by value, so parseArguments coerces
// every argument to the entry's type and can name the parameter in its messages; an entry with two
// parameters yields A1 and A2.
Compiler::Signature Compiler::entrySignature(const Builtins::Entry *entry) const
{
    Signature sig;
    int k = 0;
    for (const ScriptType *t : entry->params)
        sig.params.push_back({QStringLiteral("A%1").arg(++k), t, Param::Mode::Value});
    sig.result = entry->result;
    return sig;
}

Expr *Compiler::parseBuiltin(const Symbol *s, Pos pos)
{
    if (s->kind == Symbol::Kind::Special)
        return parseSpecial(s->special, s->name, pos);
    const Signature sig = entrySignature(s->entry);
    std::vector<Expr *> args = parseArguments(sig, s->name, pos);
    // The call counts as pure only when every argument is; an empty argument list leaves it pure.
    bool pure = true;
    for (Expr *a : args)
        pure = pure && a->pure;
    auto *call = m_program.make<NativeCallExpr>(s->entry->result, pos, s->entry->fn, std::move(args));
    call->pure = pure;
    call->isCall = true;
    return call;
}

Expr *Compiler::parseSpecial(Builtins::Special special, const QString &name, Pos pos)
{
    using S = Builtins::Special;
    auto argCount = [&](const std::vector<Expr *> &args, size_t min, size_t max) {
        if (args.size() < min)
            fail(pos, QCoreApplication::translate("compilerbuiltins", "Недостаточно параметров при вызове '%1'").arg(name));
        if (args.size() > max)
            fail(pos, QCoreApplication::translate("compilerbuiltins", "Слишком много параметров при вызове '%1'").arg(name));
    };
    // Each caller decides the allowed type and passes it in as ok. The variable check runs first,
    // so an expression that is neither a variable nor of the right type reports the variable
    // error.
    auto needVariable = [&](Expr *e, bool ok) {
        if (!e->isAddressable())
            fail(e->pos, QCoreApplication::translate("compilerbuiltins", "Параметр '%1' должен быть переменной").arg(name));
        if (!ok)
            fail(e->pos, QCoreApplication::translate("compilerbuiltins", "Недопустимый тип параметра '%1': '%2'").arg(name, typeName(e->type)));
    };
    auto needOrdinal = [&](Expr *e) {
        if (!e->type->isOrdinal())
            fail(e->pos, QCoreApplication::translate("compilerbuiltins", "Параметр '%1' должен быть порядкового типа").arg(name));
    };
    auto native = [&](const ScriptType *t, NativeFunction fn, std::vector<Expr *> args) {
        bool pure = true;
        for (Expr *a : args)
            pure = pure && a->pure;
        auto *call = m_program.make<NativeCallExpr>(t, pos, fn, std::move(args));
        call->pure = pure;
        call->isCall = true;
        return call;
    };
    const ScriptType *integer = ScriptType::integer();

    switch (special) {
    // Null and Unassigned both give Variant constants; Null holds Value::null(), while Unassigned
    // holds a default-constructed Value.
    case S::Null:
        return constant(ScriptType::variant(), Value::null(), pos);
    case S::Unassigned:
        return constant(ScriptType::variant(), Value(), pos);
    case S::Inc:
    case S::Dec: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 1, 2);
        const TypeKind k = args[0]->type->kind;
        // The target must be a variable of Integer, Char or Enum kind. An optional step is coerced
        // to Int64, and nullptr marks its absence for IncDecExpr.
        needVariable(args[0], k == TypeKind::Integer || k == TypeKind::Char || k == TypeKind::Enum);
        Expr *delta = args.size() > 1 ? coerce(args[1], ScriptType::int64(), args[1]->pos) : nullptr;
        return m_program.make<IncDecExpr>(pos, args[0], delta, special == S::Inc);
    }
    case S::Succ:
    case S::Pred: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 1, 1);
        needOrdinal(args[0]);
        // An integer subrange is replaced by its ordinal base, and an integer base narrower than
        // 32 bits widens to Integer, so Succ on an 8-bit type is typed Integer; Char, Enum and
        // Boolean arguments keep their own type.
        const ScriptType *t = args[0]->type->kind == TypeKind::Integer ? args[0]->type->ordinalBase() : args[0]->type;
        if (t->kind == TypeKind::Integer && t->bits < 32)
            t = integer;
        Expr *e = m_program.make<StepExpr>(t, pos, args[0], special == S::Succ ? 1 : -1);
        return args[0]->isConstant() ? fold(e) : e;
    }
    case S::Ord: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 1, 1);
        Expr *a = args[0];
        // A Variant argument is converted at run time straight to Int64 and skips the ordinal
        // check.
        if (a->type->kind == TypeKind::Variant)
            return m_program.make<FromVariantExpr>(ScriptType::int64(), a);
        needOrdinal(a);
        // Only integers wider than the narrow kinds produce Int64; narrow integers, chars, enums
        // and booleans all produce Integer.
        const ScriptType *t =
            a->type->kind == TypeKind::Integer && !a->type->isNarrowInteger() ? ScriptType::int64() : integer;
        Expr *e = m_program.make<OrdinalCastExpr>(t, a);
        return a->isConstant() ? fold(e) : e;
    }
    case S::Chr: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 1, 1);
        Expr *a = args[0];
        if (a->type->kind == TypeKind::Variant)
            a = m_program.make<FromVariantExpr>(integer, a);
        if (a->type->kind != TypeKind::Integer)
            fail(a->pos, QCoreApplication::translate("compilerbuiltins", "Параметр Chr должен быть целым числом"));
        Expr *e = m_program.make<OrdinalCastExpr>(ScriptType::character(), a);
        return a->isConstant() ? fold(e) : e;
    }
    case S::High:
    case S::Low: {
        expect(Tok::LParen);
        const ScriptType *t = nullptr;
        Expr *a = nullptr;
        // The argument may be a type name, so the parentheses are read by hand. An identifier
        // counts as a type only when it names a Type symbol and the very next token is ')';
        // otherwise, as in a cast T(x), the whole argument is parsed as an expression.
        if (m_tok.kind == Tok::Ident) {
            if (const Symbol *ts = lookup(m_tok.upper);
                ts && ts->kind == Symbol::Kind::Type && peek().kind == Tok::RParen) {
                t = ts->type;
                next();
            }
        }
        if (!t) {
            a = rvalue(parseExpression());
            t = a->type;
        }
        expect(Tok::RParen);
        const bool high = special == S::High;
        // Ordinal types give a constant of the same type, built from the type's own bounds and
        // converted by kind.
        if (t->isOrdinal())
            return constant(t,
                            t->kind == TypeKind::Char      ? Value::fromChar(high ? t->high : t->low)
                            : t->kind == TypeKind::Boolean ? Value::fromBool(high ? t->high : t->low)
                                                           : Value::fromInt(high ? t->high : t->low),
                            pos);
        // A static array answers with its declared bounds typed as its index type, so High of an
        // array indexed by an enum is an enum value.
        if (t->kind == TypeKind::StaticArray) {
            const ScriptType *it = t->index;
            const int64_t v = high ? t->high : t->low;
            return constant(it,
                            it->kind == TypeKind::Char      ? Value::fromChar(v)
                            : it->kind == TypeKind::Boolean ? Value::fromBool(v)
                                                            : Value::fromInt(v),
                            pos);
        }
        // Strings and dynamic arrays need a value, because their size is known only at run time; a
        // bare type name leaves a null and falls to the error. Low is constant, 1 for strings and
        // 0 for dynamic arrays, while High becomes a HighExpr.
        if (a && (t->kind == TypeKind::DynArray || t->kind == TypeKind::String)) {
            if (!high)
                return constant(integer, Value::fromInt(t->kind == TypeKind::String ? 1 : 0), pos);
            return m_program.make<HighExpr>(pos, a);
        }
        fail(pos, QCoreApplication::translate("compilerbuiltins", "%1 неприменима к типу '%2'").arg(name, typeName(t)));
    }
    case S::Length: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 1, 1);
        Expr *a = args[0];
        // A Char's length is always 1, and a static array's length comes from its type. A string's
        // length folds when the string is constant, dynamic arrays are measured at run time, and a
        // Variant is first converted to a string.
        switch (a->type->kind) {
        case TypeKind::Char:
            return constant(integer, Value::fromInt(1), pos);
        case TypeKind::StaticArray:
            return constant(integer, Value::fromInt(a->type->length()), pos);
        case TypeKind::String: {
            Expr *e = m_program.make<LengthExpr>(pos, a);
            return a->isConstant() ? fold(e) : e;
        }
        case TypeKind::DynArray:
            return m_program.make<LengthExpr>(pos, a);
        case TypeKind::Variant:
            return m_program.make<LengthExpr>(pos, m_program.make<FromVariantExpr>(ScriptType::string(), a));
        default:
            fail(a->pos, QCoreApplication::translate("compilerbuiltins", "Length неприменима к типу '%1'").arg(typeName(a->type)));
        }
    }
    case S::SetLength: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 2, 2);
        const TypeKind k = args[0]->type->kind;
        needVariable(args[0], k == TypeKind::String || k == TypeKind::DynArray);
        return m_program.make<SetLengthExpr>(pos, args[0], coerce(args[1], ScriptType::int64(), args[1]->pos));
    }
    case S::Copy: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 3, 3);
        Expr *index = coerce(args[1], ScriptType::int64(), args[1]->pos);
        Expr *count = coerce(args[2], ScriptType::int64(), args[2]->pos);
        // A dynamic array keeps its own type through copyArray. Every other first argument is
        // coerced to string, so a Char is accepted and other types fail inside coerce.
        if (args[0]->type->kind == TypeKind::DynArray)
            return native(args[0]->type, Builtins::copyArray, {args[0], index, count});
        return native(ScriptType::string(), Builtins::copy,
                      {coerce(args[0], ScriptType::string(), args[0]->pos), index, count});
    }
    case S::Pos: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 2, 2);
        return native(
            integer, Builtins::pos,
            {coerce(args[0], ScriptType::string(), args[0]->pos), coerce(args[1], ScriptType::string(), args[1]->pos)});
    }
    case S::Delete: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 3, 3);
        // The string is changed in place, hence the variable check; for Insert below, the target
        // is the second argument and the first is the text coerced to string.
        needVariable(args[0], args[0]->type->kind == TypeKind::String);
        return m_program.make<DeleteExpr>(pos, args[0], coerce(args[1], ScriptType::int64(), args[1]->pos),
                                          coerce(args[2], ScriptType::int64(), args[2]->pos));
    }
    case S::Insert: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 3, 3);
        needVariable(args[1], args[1]->type->kind == TypeKind::String);
        return m_program.make<InsertExpr>(pos, coerce(args[0], ScriptType::string(), args[0]->pos), args[1],
                                          coerce(args[2], ScriptType::int64(), args[2]->pos));
    }
    case S::Abs: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 1, 1);
        Expr *a = args[0];
        // A Variant always becomes a Double, so Abs of a Variant yields a floating-point result
        // even when the Variant holds an integer.
        if (a->type->kind == TypeKind::Variant)
            a = m_program.make<FromVariantExpr>(ScriptType::doubleType(), a);
        Expr *e = nullptr;
        // Narrow integers give an Integer result and wider ones give Int64; any float kind gives
        // Double.
        if (a->type->kind == TypeKind::Integer)
            e = m_program.make<AbsExpr>(a->type->isNarrowInteger() ? integer : ScriptType::int64(), pos, a);
        else if (a->type->kind == TypeKind::Float)
            e = m_program.make<AbsExpr>(ScriptType::doubleType(), pos, a);
        else
            fail(a->pos, QCoreApplication::translate("compilerbuiltins", "Abs применима только к числам"));
        return a->isConstant() ? fold(e) : e;
    }
    case S::Random: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 0, 1);
        // With no argument, randomFloat returns a Double; with one argument, the limit is coerced
        // to Int64 and randomInt gives an Integer result.
        if (args.empty())
            return native(ScriptType::doubleType(), Builtins::randomFloat, {});
        return native(integer, Builtins::randomInt, {coerce(args[0], ScriptType::int64(), args[0]->pos)});
    }
    case S::Format: {
        expect(Tok::LParen);
        // The pattern is coerced at the call's position rather than its own, so a wrong pattern
        // type is reported at the routine name.
        Expr *pattern = coerce(rvalue(parseExpression()), ScriptType::string(), pos);
        expect(Tok::Comma);
        const Pos apos = here();
        // The value list is read here rather than as a set constructor, so it may mix types. An
        // empty list [] is allowed, and each item must be scalar or an object.
        if (!accept(Tok::LBracket))
            fail(apos, QCoreApplication::translate("compilerbuiltins", "Второй параметр Format: список значений в квадратных скобках"));
        std::vector<Expr *> items;
        if (!accept(Tok::RBracket)) {
            do {
                Expr *e = rvalue(parseExpression());
                if (!isScalar(e->type) && !e->type->isObject())
                    fail(e->pos, QCoreApplication::translate("compilerbuiltins", "Значение типа '%1' нельзя передать в Format").arg(typeName(e->type)));
                items.push_back(e);
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
        }
        expect(Tok::RParen);
        return m_program.make<FormatExpr>(pos, pattern, std::move(items));
    }
    case S::DecodeDate: {
        std::vector<Expr *> args = parseRawArguments();
        argCount(args, 4, 4);
        // The three output arguments must be Integer variables; the first argument is coerced to a
        // date-time value.
        for (size_t k = 1; k < 4; ++k)
            needVariable(args[k], args[k]->type->kind == TypeKind::Integer);
        return m_program.make<DecodeDateExpr>(pos, coerce(args[0], ScriptType::dateTime(), args[0]->pos), args[1],
                                              args[2], args[3]);
    }
    case S::None:
        break;
    }
    fail(pos, QCoreApplication::translate("compilerbuiltins", "Неизвестная подпрограмма '%1'").arg(name));
}

} // namespace qv::ps
