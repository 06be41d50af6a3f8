#pragma once

#include "platform/pascalscript/runtime.h"
#include "platform/pascalscript/scripttype.h"
#include "platform/pascalscript/value.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qv::ps {

struct Pos {
    int line = 0;
    int column = 0;
};

// Limits of what one value may grow to: a script that keeps doubling a string or an array stops with an
// error instead of taking all the memory there is.
inline constexpr int64_t kMaxStringLength = int64_t(1) << 26;
inline constexpr int64_t kMaxArrayLength = int64_t(1) << 22;
// Strings and arrays at least this long are weighed against the run's memory budget before they are made.
inline constexpr int64_t kLargeAllocation = int64_t(1) << 16;

// Raises ERangeError when a string of length n would be too long.
void checkStringLength(int64_t n, Pos pos);

// Heap blocks held alive while a call runs whose var parameters point into them.
using KeepAlive = std::vector<HeapObject *>;

// Raises an engine error as a script exception of class className at pos.
[[noreturn]] void raiseError(const char *className, const QString &message, Pos pos);

// An expression of the compiled tree. The compiler knows the static type of every expression and
// calls the typed evaluation that matches it (evalInt for ordinals, evalFloat, evalBool, evalStr),
// inserting conversion nodes where types differ; eval() gives any expression as a Value.
class Expr {
public:
    Expr(const ScriptType *type, Pos pos) : type(type), pos(pos) {}
    virtual ~Expr();
    Expr(const Expr &) = delete;
    Expr &operator=(const Expr &) = delete;

    const ScriptType *type;
    Pos pos;
    // Evaluation has no effect other than its value and can fail only in the ways operators do.
    bool pure = false;
    // A call (or a built-in procedure): may stand alone as a statement.
    bool isCall = false;

    virtual void eval(Frame &f, Value &out);
    virtual int64_t evalInt(Frame &f);
    virtual double evalFloat(Frame &f);
    virtual bool evalBool(Frame &f);
    virtual QString evalStr(Frame &f);
    // Evaluation for the effect only (a call used as a statement).
    virtual void evalDiscard(Frame &f);

    // Variables, fields, elements: the storage the expression stands for, or null when it has none.
    // Blocks that must stay alive while the address is in use are added to keep (when given).
    virtual Value *address(Frame &f, KeepAlive *keep);
    // Stores v (already of this expression's type) into what the expression stands for.
    virtual void store(Frame &f, Value &&v);
    // The compiler's questions: can the expression be assigned to, can it be passed as var parameter.
    virtual bool isAssignable() const { return false; }
    virtual bool isAddressable() const { return false; }
    // address() works (also for read-only variables such as const parameters).
    virtual bool hasAddress() const { return false; }
    // A compile-time constant (see ConstExpr).
    virtual bool isConstant() const { return false; }
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit };

// A statement of the compiled tree.
class Stmt {
public:
    explicit Stmt(Pos pos) : pos(pos) {}
    virtual ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Pos pos;
    // Running the statement takes no steps: it calls no routine and runs no loop (see Runtime::step).
    bool stepFree = false;
    // An IntUpdateLocalsStmt (see runStatement).
    bool updatesLocals = false;
    virtual Flow exec(Frame &f) = 0;
};

} // namespace qv::ps
