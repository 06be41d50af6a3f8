#pragma once

// Calls: the script's own routines, host routines, methods and constructors, and the built-in routines
// that are plain functions of their arguments.

#include "platform/pascalscript/hostcall.h"
#include "platform/pascalscript/node.h"
#include "platform/pascalscript/scriptclass.h"

#include <QString>

#include <vector>

namespace qv::ps {

struct ParamInfo {
    const ScriptType *type;
    bool byRef = false; // var and out
    bool isOut = false;
    int slot = 0;
};

// A routine of the script. Slot layout of its frame: the result (functions), the parameters, the
// local variables.
struct RoutineInfo {
    QString name;
    int level = 1; // 1: declared at the top of the script
    int frameSize = 0;
    std::vector<const ScriptType *> slotTypes; // null for parameters passed by reference
    std::vector<ParamInfo> params;
    const ScriptType *result = nullptr; // null for procedures
    int resultSlot = 0;
    int firstLocal = 0;
    Stmt *body = nullptr;
    Pos pos;
};

class CallUserExpr final : public Expr {
public:
    CallUserExpr(const ScriptType *t, Pos p, const RoutineInfo *routine, std::vector<Expr *> args, int hops)
        : Expr(t, p), routine(routine), args(std::move(args)), hops(hops)
    {
    }
    const RoutineInfo *routine;
    std::vector<Expr *> args;
    int hops; // static-chain steps from the caller's frame to the frame the routine is nested in

    void eval(Frame &f, Value &out) override { invoke(f, &out); }
    int64_t evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
    bool evalBool(Frame &f) override;
    QString evalStr(Frame &f) override;
    void evalDiscard(Frame &f) override { invoke(f, nullptr); }

private:
    void invoke(Frame &f, Value *result);
};

// A host routine, a method (object set) or a constructor.
class CallHostExpr final : public Expr {
public:
    CallHostExpr(const ScriptType *t, Pos p) : Expr(t, p) {}
    const HostFunction *fn = nullptr;
    const ScriptClass::Method *method = nullptr; // meta methods are called through Qt
    Expr *object = nullptr;
    std::vector<Expr *> args;
    std::vector<ParamInfo> params; // empty for variadic routines: every argument as a Variant

    void eval(Frame &f, Value &out) override { invoke(f, &out); }
    void evalDiscard(Frame &f) override { invoke(f, nullptr); }

private:
    void invoke(Frame &f, Value *result);
};

// Exception.Create(Msg) and the constructors of the other exception classes.
class ExceptionCreateExpr final : public Expr {
public:
    ExceptionCreateExpr(const ScriptType *t, Pos p, Expr *message) : Expr(t, p), message(message) {}
    Expr *message;
    void eval(Frame &f, Value &out) override;
};

class NativeCallExpr;
// A built-in routine over evaluated arguments (already converted to its parameter types).
using NativeFunction = void (*)(Frame &f, const NativeCallExpr &call, Value *args, Value &out);

class NativeCallExpr final : public Expr {
public:
    NativeCallExpr(const ScriptType *t, Pos p, NativeFunction fn, std::vector<Expr *> args)
        : Expr(t, p), fn(fn), args(std::move(args))
    {
    }
    NativeFunction fn;
    std::vector<Expr *> args;
    void eval(Frame &f, Value &out) override;
    int64_t evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
    bool evalBool(Frame &f) override;
    QString evalStr(Frame &f) override;
};

} // namespace qv::ps
