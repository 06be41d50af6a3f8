#pragma once

#include "platform/pascalscript/node.h"

namespace qv::ps {

class Runtime;

// Operations on values whose type is known only at run time (Variant), with Pascal's Variant rules:
// Unassigned takes the part of 0, '' or False; Null spreads through arithmetic and logic, equals only
// Null and is less than any other value; strings mixed with numbers are read as numbers; Boolean True
// counts as -1 in arithmetic.
class VariantOps {
public:
    enum class Op : uint8_t { Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr };
    enum class Cmp : uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

    static void binary(Op op, const Value &a, const Value &b, Value &out, const Runtime &rt, Pos pos);
    static void negate(const Value &a, Value &out, const Runtime &rt, Pos pos);
    static void logicalNot(const Value &a, Value &out, const Runtime &rt, Pos pos);
    static bool compare(Cmp cmp, const Value &a, const Value &b, const Runtime &rt, Pos pos);

    static int64_t toInt(const Value &v, const Runtime &rt, Pos pos);
    static double toFloat(const Value &v, const Runtime &rt, Pos pos);
    static bool toBool(const Value &v, const Runtime &rt, Pos pos);
    // Null cannot be converted to a string (VarToStr gives '' for it).
    static QString toStr(const Value &v, const Runtime &rt, Pos pos);
    static QString varToStr(const Value &v, const Runtime &rt, Pos pos);
    // Brings a value into the form a Variant variable keeps (a Char becomes a one-letter string).
    static void normalize(Value &v);
    static QString typeName(const Value &v);
    [[noreturn]] static void castError(const Value &v, const char *target, Pos pos);
    // Banker's rounding, as Round does; false when the result does not fit Int64.
    static bool roundToInt(double d, int64_t &out);
};

} // namespace qv::ps
