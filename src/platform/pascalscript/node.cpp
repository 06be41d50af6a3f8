/*
 * Provides the shared error raising and string length check, and the default evaluation of
 * compiled expressions. eval dispatches on the static type to the typed evaluators. Those in turn
 * fall back to eval and read the matching field of the Value, so a subclass overrides whichever of
 * them suits it. store writes through address().
 */
#include "platform/pascalscript/node.h"

#include "platform/pascalscript/runtime.h"
#include "platform/pascalscript/scripterror.h"

#include <QChar>
#include <QCoreApplication>

namespace qv::ps {

void raiseError(const char *className, const QString &message, Pos pos)
{
    throw ScriptError(QString::fromLatin1(className), message, pos.line, pos.column);
}

// Lengths above kMaxStringLength raise ERangeError. Lengths above kLargeAllocation are charged at
// two bytes per character to the current run, e.g. 100000 characters asks checkMemory for 200000
// bytes. With no current Runtime only the length limit applies.
void checkStringLength(int64_t n, Pos pos)
{
    if (n > kMaxStringLength)
        raiseError("ERangeError", QCoreApplication::translate("node", "Строка слишком длинная (%1 символов)").arg(n), pos);
    // A long string is weighed against the run's memory budget before it is made.
    if (n > kLargeAllocation)
        if (Runtime *rt = Runtime::current())
            rt->checkMemory(n * int64_t(sizeof(QChar)));
}

Expr::~Expr() = default;
Stmt::~Stmt() = default;

void Expr::eval(Frame &f, Value &out)
{
    switch (type->kind) {
    case TypeKind::Integer:
    case TypeKind::Enum:
        out.setInt(evalInt(f));
        break;
    case TypeKind::Char:
        out.setChar(evalInt(f));
        break;
    case TypeKind::Boolean:
        out.setBool(evalBool(f));
        break;
    case TypeKind::Float:
        out.setFloat(evalFloat(f));
        break;
    case TypeKind::String:
        out.setStr(evalStr(f));
        break;
    default:
        // Where assertions are compiled out, out is simply left cleared.
        Q_ASSERT_X(false, "Expr::eval", "an expression of a structured type must implement eval");
        out.clear();
        break;
    }
}

int64_t Expr::evalInt(Frame &f)
{
    // A Boolean gives 1 or 0 through evalBool; other types go through eval and read the integer
    // field.
    if (type->kind == TypeKind::Boolean)
        return evalBool(f) ? 1 : 0;
    Value v;
    eval(f, v);
    return v.i;
}

double Expr::evalFloat(Frame &f)
{
    if (type->isOrdinal())
        return double(evalInt(f));
    Value v;
    eval(f, v);
    return v.d;
}

bool Expr::evalBool(Frame &f)
{
    Value v;
    eval(f, v);
    return v.i != 0;
}

QString Expr::evalStr(Frame &f)
{
    // A Char becomes a one-character string; a result that is not a string gives an empty one.
    if (type->kind == TypeKind::Char)
        return QString(QChar(char16_t(evalInt(f))));
    Value v;
    eval(f, v);
    return v.tag == VT::Str ? v.s : QString();
}

void Expr::evalDiscard(Frame &f)
{
    Value v;
    eval(f, v);
}

Value *Expr::address(Frame &, KeepAlive *)
{
    return nullptr;
}

// The expression must have an address. Records and static arrays are copied into their existing
// storage by assignInPlace rather than replacing it; other values replace the slot by move.
void Expr::store(Frame &f, Value &&v)
{
    Value *p = address(f, nullptr);
    Q_ASSERT(p);
    if (p->tag == VT::Record || p->tag == VT::SArray)
        assignInPlace(*p, v);
    else
        *p = std::move(v);
}

} // namespace qv::ps
