#pragma once

#include "platform/pascalscript/callnodes.h"

#include <QString>

#include <vector>

namespace qv::ps {

// The routines every script has. Those that are plain functions of value parameters are described by
// a table (Entry); the others need the compiler's help (var parameters, any ordinal or array argument,
// optional arguments) and are listed as Special.
class Builtins {
public:
    struct Entry {
        const char *name;
        NativeFunction fn;
        std::vector<const ScriptType *> params;
        const ScriptType *result;
    };

    enum class Special {
        None,
        Inc,
        Dec,
        Succ,
        Pred,
        Ord,
        Chr,
        High,
        Low,
        Length,
        SetLength,
        Copy,
        Pos,
        Delete,
        Insert,
        Abs,
        Random,
        Format,
        DecodeDate,
        Null,
        Unassigned
    };

    static const Entry *find(const QString &upperName);
    static Special special(const QString &upperName);

    // Pieces the compiler's special routines use.
    static void copy(Frame &f, const NativeCallExpr &call, Value *args, Value &out);
    static void pos(Frame &f, const NativeCallExpr &call, Value *args, Value &out);
    static void randomInt(Frame &f, const NativeCallExpr &call, Value *args, Value &out);
    static void randomFloat(Frame &f, const NativeCallExpr &call, Value *args, Value &out);
    static void copyArray(Frame &f, const NativeCallExpr &call, Value *args, Value &out);
};

} // namespace qv::ps
