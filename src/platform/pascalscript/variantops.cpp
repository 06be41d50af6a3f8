/*
 * Carries out the Variant operators and conversions of the script runtime on tagged Values, and
 * raises script errors through castError and raiseError instead of returning failure. Each
 * conversion to Int64, Double, Boolean or String switches on the tag. Text becomes a number
 * through numberFromString, which tries an integer, then a float in the runtime's format, then the
 * words True or False. binary, negate, logicalNot and compare let Null through first, then choose
 * a string, logical, integer or float path from the operand tags and the operator. Integer
 * arithmetic wraps modulo 2^64 instead of trapping.
 */
#include "platform/pascalscript/variantops.h"

#include "platform/pascalscript/runtime.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/textformat.h"

#include <cfenv>
#include <cmath>
#include <QCoreApplication>

namespace qv::ps {

namespace {

// Accepts True or False in any letter case with blanks around them, so " false " gives false; any
// other text leaves out unchanged and returns false.
bool parseBool(const QString &s, bool &out)
{
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    return false;
}

// A string read as a number: an Int when it is an integer, a Float otherwise.
Value numberFromString(const Value &v, const Runtime &rt, Pos pos)
{
    // The order of attempts matters: "12" parses as an integer and stays Int, "1.5" fails that and
    // becomes a Float read with the runtime's number format, and "TRUE" becomes -1 like a Boolean.
    // Text that is none of these raises a cast error naming Double, whatever the caller wanted.
    int64_t i;
    if (TextFormat::tryStrToInt(v.s, i))
        return Value::fromInt(i);
    double d;
    if (TextFormat::tryStrToFloat(v.s, rt.format, d))
        return Value::fromFloat(d);
    bool b;
    if (parseBool(v.s, b))
        return Value::fromInt(b ? -1 : 0);
    VariantOps::castError(v, "Double", pos);
}

// Brings a value used in arithmetic to Int or Float.
Value numeric(const Value &v, const Runtime &rt, Pos pos)
{
    // Empty counts as 0 and Boolean True as -1. A Char is read as one-character text, so '7'
    // becomes Int 7 here, while toInt returns the character's code, 55.
    switch (v.tag) {
    case VT::Int:
    case VT::Float:
        return v;
    case VT::Empty:
        return Value::fromInt(0);
    case VT::Bool:
        return Value::fromInt(v.i ? -1 : 0);
    case VT::Char:
        return numberFromString(Value::fromStr(QString(QChar(char16_t(v.i)))), rt, pos);
    case VT::Str:
        return numberFromString(v, rt, pos);
    default:
        VariantOps::castError(v, "Double", pos);
    }
}

int compareStrings(const QString &a, const QString &b)
{
    // The comparison is ordinal and case-sensitive over UTF-16 units, so 'B' sorts before 'a'; the
    // result is cut down to -1, 0 or 1.
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool cmpResult(VariantOps::Cmp cmp, int c)
{
    // Maps the three-way result onto the asked operator; for example c = -1 gives true for Le and
    // false for Ge.
    switch (cmp) {
    case VariantOps::Cmp::Eq:
        return c == 0;
    case VariantOps::Cmp::Ne:
        return c != 0;
    case VariantOps::Cmp::Lt:
        return c < 0;
    case VariantOps::Cmp::Le:
        return c <= 0;
    case VariantOps::Cmp::Gt:
        return c > 0;
    case VariantOps::Cmp::Ge:
        return c >= 0;
    }
    return false;
}

} // namespace

bool VariantOps::roundToInt(double d, int64_t &out)
{
    // NaN and the infinities never round.
    if (!std::isfinite(d))
        return false;
    const double r = std::nearbyint(d); // the default rounding mode rounds halves to even
    // The bounds are -2^63 and 2^63: -2^63 fits Int64 and is kept, while 2^63 and above do not, so
    // 9.3e18 fails.
    if (r < -9223372036854775808.0 || r >= 9223372036854775808.0)
        return false;
    out = int64_t(r);
    return true;
}

// Gives the names shown in cast error messages; Char and Str both read as String, and every tag
// not listed falls to Array.
QString VariantOps::typeName(const Value &v)
{
    switch (v.tag) {
    case VT::Empty:
        return QStringLiteral("Empty");
    case VT::Null:
        return QStringLiteral("Null");
    case VT::Bool:
        return QStringLiteral("Boolean");
    case VT::Int:
        return QStringLiteral("Int64");
    case VT::Float:
        return QStringLiteral("Double");
    case VT::Char:
    case VT::Str:
        return QStringLiteral("String");
    case VT::Obj:
    case VT::QObj:
    case VT::RcObj:
        return QStringLiteral("Object");
    default:
        return QStringLiteral("Array");
    }
}

void VariantOps::castError(const Value &v, const char *target, Pos pos)
{
    // Never returns: it raises an EVariantTypeCastError script error that carries the source type
    // name and the target name.
    raiseError("EVariantTypeCastError",
               QCoreApplication::translate("variantops", "Невозможно преобразовать вариант типа (%1) в тип (%2)")
                   .arg(typeName(v), QString::fromLatin1(target)),
               pos);
}

void VariantOps::normalize(Value &v)
{
    if (v.tag == VT::Char)
        v.setStr(QString(QChar(char16_t(v.i))));
}

int64_t VariantOps::toInt(const Value &v, const Runtime &rt, Pos pos)
{
    // Unlike numeric, this gives a Char's character code and not the digit it shows.
    switch (v.tag) {
    case VT::Empty:
        return 0;
    case VT::Bool:
        return v.i ? -1 : 0;
    case VT::Int:
    case VT::Char:
        return v.i;
    // Floats round half to even, so 2.5 gives 2 and 3.5 gives 4; values beyond Int64 raise a cast
    // error.
    case VT::Float: {
        int64_t r;
        if (!roundToInt(v.d, r))
            castError(v, "Integer", pos);
        return r;
    }
    // Text goes through numberFromString, so "2.5" gives 2 and "True" gives -1; a fractional
    // string beyond Int64 raises a cast error that names the String source.
    case VT::Str: {
        const Value n = numberFromString(v, rt, pos);
        if (n.tag == VT::Int)
            return n.i;
        int64_t r;
        if (!roundToInt(n.d, r))
            castError(v, "Integer", pos);
        return r;
    }
    default:
        castError(v, "Integer", pos);
    }
}

double VariantOps::toFloat(const Value &v, const Runtime &rt, Pos pos)
{
    switch (v.tag) {
    case VT::Empty:
        return 0;
    case VT::Bool:
        return v.i ? -1 : 0;
    case VT::Int:
    case VT::Char:
        return double(v.i);
    case VT::Float:
        return v.d;
    // A string that holds an integer is parsed as Int first and then widened to double; above 2^53
    // its low digits can be lost.
    case VT::Str: {
        const Value n = numberFromString(v, rt, pos);
        return n.tag == VT::Int ? double(n.i) : n.d;
    }
    default:
        castError(v, "Double", pos);
    }
}

bool VariantOps::toBool(const Value &v, const Runtime &rt, Pos pos)
{
    switch (v.tag) {
    case VT::Empty:
        return false;
    case VT::Bool:
    case VT::Int:
    case VT::Char:
        return v.i != 0;
    case VT::Float:
        return v.d != 0;
    // The words True and False are checked before numbers, so "false" gives false and "0.0" gives
    // false through its number, while "abc" raises a cast error naming Double.
    case VT::Str: {
        bool b;
        if (parseBool(v.s, b))
            return b;
        const Value n = numberFromString(v, rt, pos);
        return n.tag == VT::Int ? n.i != 0 : n.d != 0;
    }
    default:
        castError(v, "Boolean", pos);
    }
}

// Empty becomes '' and a Boolean the words True or False. A Float is formatted with the same
// runtime format that numberFromString reads floats with.
QString VariantOps::toStr(const Value &v, const Runtime &rt, Pos pos)
{
    switch (v.tag) {
    case VT::Empty:
        return QString();
    case VT::Bool:
        return v.i ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Int:
        return QString::number(v.i);
    case VT::Float:
        return TextFormat::floatToStr(v.d, rt.format);
    case VT::Char:
        return QString(QChar(char16_t(v.i)));
    case VT::Str:
        return v.s;
    default:
        castError(v, "String", pos);
    }
}

QString VariantOps::varToStr(const Value &v, const Runtime &rt, Pos pos)
{
    if (v.tag == VT::Null)
        return QString();
    return toStr(v, rt, pos);
}

void VariantOps::binary(Op op, const Value &a, const Value &b, Value &out, const Runtime &rt, Pos pos)
{
    // Null in either operand gives Null for every operator, before any conversion can raise.
    if (a.tag == VT::Null || b.tag == VT::Null) {
        out.setNull();
        return;
    }
    if (op == Op::Add) {
        const bool as = a.tag == VT::Str || a.tag == VT::Char;
        const bool bs = b.tag == VT::Str || b.tag == VT::Char;
        // Concatenation happens only when one side is text and the other is text or Empty: 'a' +
        // 'b' gives "ab" and '' + Empty gives '', but "1" + 2 falls through to numbers and gives
        // 3.
        if ((as && (bs || b.tag == VT::Empty)) || (bs && a.tag == VT::Empty)) {
            const QString x = toStr(a, rt, pos), y = toStr(b, rt, pos);
            // The combined length is checked before the two strings are joined.
            checkStringLength(int64_t(x.size()) + y.size(), pos);
            out.setStr(x + y);
            return;
        }
    }
    if (op == Op::And || op == Op::Or || op == Op::Xor) {
        // A Boolean on either side makes the operator logical: True and 6 reads 6 as true and
        // gives True. Otherwise it is bitwise on Int64, so 6 and 3 gives 2 and "true" or 0 gives
        // -1.
        if (a.tag == VT::Bool || b.tag == VT::Bool) {
            const bool x = toBool(a, rt, pos);
            const bool y = toBool(b, rt, pos);
            out.setBool(op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y));
            return;
        }
        const int64_t x = toInt(a, rt, pos);
        const int64_t y = toInt(b, rt, pos);
        out.setInt(op == Op::And ? (x & y) : op == Op::Or ? (x | y) : (x ^ y));
        return;
    }
    if (op == Op::IntDiv || op == Op::Mod || op == Op::Shl || op == Op::Shr) {
        // Both sides are rounded to Int64 first, so 7.6 div 2 is worked out as 8 div 2 = 4.
        const int64_t x = toInt(a, rt, pos);
        const int64_t y = toInt(b, rt, pos);
        switch (op) {
        // Division truncates toward zero, so -7 div 2 is -3 and -7 mod 2 is -1.
        case Op::IntDiv:
        case Op::Mod:
            if (y == 0)
                raiseError("EDivByZero", QCoreApplication::translate("variantops", "Деление на ноль"), pos);
            if (y == -1) // INT64_MIN div -1 would trap
                out.setInt(op == Op::IntDiv ? int64_t(0 - uint64_t(x)) : 0);
            else
                out.setInt(op == Op::IntDiv ? x / y : x % y);
            return;
        case Op::Shl:
            // Only the low six bits of the count are used, so shl 65 shifts by 1; shr is logical,
            // so -1 shr 60 gives 15.
            out.setInt(int64_t(uint64_t(x) << (y & 63)));
            return;
        default:
            out.setInt(int64_t(uint64_t(x) >> (y & 63)));
            return;
        }
    }
    // Only Add, Sub, Mul and Divide reach this point, and both sides become Int or Float here.
    const Value x = numeric(a, rt, pos);
    const Value y = numeric(b, rt, pos);
    if (op == Op::Divide) {
        const double dy = y.tag == VT::Int ? double(y.i) : y.d;
        const double dx = x.tag == VT::Int ? double(x.i) : x.d;
        // Zero divided by zero raises EInvalidOp, and any other number divided by zero raises
        // EZeroDivide. Divide always gives a Float, so 7 / 2 is 3.5.
        if (dy == 0)
            raiseError(dx == 0 ? "EInvalidOp" : "EZeroDivide",
                       dx == 0 ? QCoreApplication::translate("variantops", "Недопустимая операция с плавающей точкой")
                               : QCoreApplication::translate("variantops", "Деление на ноль"),
                       pos);
        out.setFloat(dx / dy);
        return;
    }
    // Two Ints stay Int and wrap through unsigned arithmetic, so INT64_MAX + 1 gives INT64_MIN.
    if (x.tag == VT::Int && y.tag == VT::Int) {
        const uint64_t ux = uint64_t(x.i), uy = uint64_t(y.i);
        switch (op) {
        case Op::Add:
            out.setInt(int64_t(ux + uy));
            return;
        case Op::Sub:
            out.setInt(int64_t(ux - uy));
            return;
        default:
            out.setInt(int64_t(ux * uy));
            return;
        }
    }
    // A Float on either side makes the result a Float.
    const double dx = x.tag == VT::Int ? double(x.i) : x.d;
    const double dy = y.tag == VT::Int ? double(y.i) : y.d;
    switch (op) {
    case Op::Add:
        out.setFloat(dx + dy);
        return;
    case Op::Sub:
        out.setFloat(dx - dy);
        return;
    default:
        out.setFloat(dx * dy);
        return;
    }
}

void VariantOps::negate(const Value &a, Value &out, const Runtime &rt, Pos pos)
{
    if (a.tag == VT::Null) {
        out.setNull();
        return;
    }
    const Value n = numeric(a, rt, pos);
    // Negation wraps as well, so negating INT64_MIN gives INT64_MIN.
    if (n.tag == VT::Int)
        out.setInt(int64_t(0 - uint64_t(n.i)));
    else
        out.setFloat(-n.d);
}

void VariantOps::logicalNot(const Value &a, Value &out, const Runtime &rt, Pos pos)
{
    if (a.tag == VT::Null) {
        out.setNull();
        return;
    }
    // A Boolean stays Boolean; anything else becomes the bitwise complement of its Int64, so not 0
    // is -1 and not 5 is -6.
    if (a.tag == VT::Bool) {
        out.setBool(!a.i);
        return;
    }
    out.setInt(~toInt(a, rt, pos));
}

bool VariantOps::compare(Cmp cmp, const Value &a, const Value &b, const Runtime &rt, Pos pos)
{
    if (a.tag == VT::Null || b.tag == VT::Null) {
        // Null equals only Null and is less than any other value.
        const int c = (a.tag == VT::Null) == (b.tag == VT::Null) ? 0 : (a.tag == VT::Null ? -1 : 1);
        return cmpResult(cmp, c);
    }
    // Objects support only = and <>. The other operand must be an object or Empty, and Empty
    // stands for a null pointer, so an unassigned Variant equals a nil object. Objects compare by
    // pointer, and any mismatch counts as 1.
    if (a.isObject() || b.isObject()) {
        if (cmp != Cmp::Eq && cmp != Cmp::Ne)
            castError(a.isObject() ? a : b, "Double", pos);
        const void *pa = a.isObject() ? a.objectPointer() : nullptr;
        const void *pb = b.isObject() ? b.objectPointer() : nullptr;
        if ((!a.isObject() && a.tag != VT::Empty) || (!b.isObject() && b.tag != VT::Empty))
            castError(a.isObject() ? b : a, "Object", pos);
        return cmpResult(cmp, pa == pb ? 0 : 1);
    }
    const bool as = a.tag == VT::Str || a.tag == VT::Char;
    const bool bs = b.tag == VT::Str || b.tag == VT::Char;
    // Empty against text compares as '', and Empty against Empty compares as '' = '', which is
    // equal.
    if ((as || a.tag == VT::Empty) && (bs || b.tag == VT::Empty))
        return cmpResult(cmp, compareStrings(toStr(a, rt, pos), toStr(b, rt, pos)));
    if (a.tag == VT::Bool && b.tag == VT::Bool)
        return cmpResult(cmp, a.i == b.i ? 0 : (a.i < b.i ? -1 : 1));
    // Text against a number is compared as numbers, so "10" > 9 is true, where a string comparison
    // would call "10" less than "9".
    const Value x = numeric(a, rt, pos);
    const Value y = numeric(b, rt, pos);
    if (x.tag == VT::Int && y.tag == VT::Int)
        return cmpResult(cmp, x.i == y.i ? 0 : (x.i < y.i ? -1 : 1));
    // NaN is neither equal to nor less than anything, so it compares as greater than any value,
    // itself included.
    const double dx = x.tag == VT::Int ? double(x.i) : x.d;
    const double dy = y.tag == VT::Int ? double(y.i) : y.d;
    return cmpResult(cmp, dx == dy ? 0 : (dx < dy ? -1 : 1));
}

} // namespace qv::ps
