/*
 * Implements the built-in routines that are plain functions of their value arguments, plus the
 * helpers that the compiler's special routines call. Each native function reads its already
 * converted arguments from the args array and writes its result into out. table() builds a map
 * once, keyed by upper-cased name, from each name to an Entry that holds the function, its
 * parameter types and its result type. Builtins::find looks names up in that map, and
 * Builtins::special maps the names that need the compiler's help to a Special value. The number,
 * float and date conversions take their settings from the frame runtime's format.
 */
#include "platform/pascalscript/builtins.h"

#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/textformat.h"
#include "platform/pascalscript/variantops.h"

#include <QHash>

#include <cmath>
#include <QCoreApplication>

namespace qv::ps {

namespace {

using T = ScriptType;

bool isBlank(QChar c)
{
    // Every code unit up to and including the space counts as blank, so tab, CR, LF and the other
    // control characters are trimmed too.
    return c.unicode() <= u' ';
}

// UpperCase and LowerCase change the Latin letters only; other letters stay as they are.
void upperCase(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    // Works on a copy of the argument; "a1b" becomes "A1B", and only the code units 'a'..'z' move
    // by 32.
    QString s = a[0].s;
    for (QChar &c : s)
        if (c >= u'a' && c <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    out.setStr(std::move(s));
}

void lowerCase(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    QString s = a[0].s;
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    out.setStr(std::move(s));
}

void trim(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    const QString &s = a[0].s;
    // b and e bound the kept range [b, e); for an all-blank string b reaches e and mid returns an
    // empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s.at(b)))
        ++b;
    // e > b keeps the second scan from crossing the first, so a string of blanks is not scanned
    // again from the right.
    while (e > b && isBlank(s.at(e - 1)))
        --e;
    out.setStr(s.mid(b, e - b));
}

void trimLeft(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    const QString &s = a[0].s;
    qsizetype b = 0;
    while (b < s.size() && isBlank(s.at(b)))
        ++b;
    out.setStr(s.mid(b));
}

void trimRight(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    const QString &s = a[0].s;
    qsizetype e = s.size();
    while (e > 0 && isBlank(s.at(e - 1)))
        --e;
    out.setStr(s.left(e));
}

void quotedStr(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    QString s = a[0].s;
    // Each quote is doubled before the string is wrapped in quotes, e.g. it's becomes 'it''s'.
    s.replace(u'\'', QStringLiteral("''"));
    out.setStr(u'\'' + s + u'\'');
}

void intToStr(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    out.setStr(QString::number(a[0].i));
}

[[noreturn]] void notInteger(const QString &s, Pos pos)
{
    raiseError("EConvertError", QCoreApplication::translate("builtins", "'%1' не является целым числом").arg(s), pos);
}

void strToInt(Frame &, const NativeCallExpr &call, Value *a, Value &out)
{
    const QString &s = a[0].s;
    int64_t v;
    // Any '$', 'x' or 'X' in the text is taken as hexadecimal notation, and for it the accepted
    // upper bound is UINT32_MAX instead of INT32_MAX.
    const bool hex = s.contains(u'$') || s.contains(u'x') || s.contains(u'X');
    if (!TextFormat::tryStrToInt(s, v) || v < INT32_MIN || v > (hex ? int64_t(UINT32_MAX) : int64_t(INT32_MAX)))
        notInteger(s, call.pos);
    // The value is wrapped to 32 bits, so hex text above INT32_MAX comes out negative: $FFFFFFFF
    // passes the range check as 4294967295 and yields -1.
    out.setInt(int64_t(int32_t(uint32_t(v))));
}

void strToIntDef(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    int64_t v;
    // This check has no hexadecimal widening, so text that fails to parse or lies outside the
    // Integer range returns the second argument, e.g. StrToIntDef('abc', 7) gives 7.
    if (!TextFormat::tryStrToInt(a[0].s, v) || v < INT32_MIN || v > INT32_MAX)
        v = a[1].i;
    out.setInt(v);
}

void floatToStr(Frame &f, const NativeCallExpr &, Value *a, Value &out)
{
    out.setStr(TextFormat::floatToStr(a[0].d, f.rt->format));
}

void strToFloat(Frame &f, const NativeCallExpr &call, Value *a, Value &out)
{
    double d;
    if (!TextFormat::tryStrToFloat(a[0].s, f.rt->format, d))
        raiseError("EConvertError", QCoreApplication::translate("builtins", "'%1' не является числом с плавающей точкой").arg(a[0].s), call.pos);
    out.setFloat(d);
}

void round(Frame &, const NativeCallExpr &call, Value *a, Value &out)
{
    int64_t v;
    // The rounding rule and its failure cases are those of VariantOps::roundToInt; any failure
    // raises EInvalidOp.
    if (!VariantOps::roundToInt(a[0].d, v))
        raiseError("EInvalidOp", QCoreApplication::translate("builtins", "Недопустимая операция с плавающей точкой"), call.pos);
    out.setInt(v);
}

void trunc(Frame &, const NativeCallExpr &call, Value *a, Value &out)
{
    const double d = std::trunc(a[0].d);
    // The bounds are -2^63 and 2^63, and the upper one is exclusive because 2^63 does not fit in
    // int64_t; NaN and the infinities are rejected by isfinite first.
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        raiseError("EInvalidOp", QCoreApplication::translate("builtins", "Недопустимая операция с плавающей точкой"), call.pos);
    out.setInt(int64_t(d));
}

void frac(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    double whole;
    // modf gives the fraction with the argument's sign, e.g. -2.75 gives -0.75.
    out.setFloat(std::modf(a[0].d, &whole));
}

void intPart(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    // The whole part stays a float, e.g. -2.75 gives -2.0, so values beyond the int64 range are
    // accepted here, unlike in Trunc.
    out.setFloat(std::trunc(a[0].d));
}

void sqrtFn(Frame &, const NativeCallExpr &call, Value *a, Value &out)
{
    // Negative arguments raise EInvalidOp instead of producing NaN.
    if (a[0].d < 0)
        raiseError("EInvalidOp", QCoreApplication::translate("builtins", "Недопустимая операция с плавающей точкой"), call.pos);
    out.setFloat(std::sqrt(a[0].d));
}

void now(Frame &, const NativeCallExpr &, Value *, Value &out)
{
    out.setFloat(TextFormat::now());
}

void date(Frame &, const NativeCallExpr &, Value *, Value &out)
{
    // Date keeps the whole-day part of TextFormat::now(), and Time keeps only its fraction, the
    // time of day.
    out.setFloat(std::trunc(TextFormat::now()));
}

void time(Frame &, const NativeCallExpr &, Value *, Value &out)
{
    double whole;
    out.setFloat(std::modf(TextFormat::now(), &whole));
}

void encodeDate(Frame &, const NativeCallExpr &call, Value *a, Value &out)
{
    double d;
    // The Word arguments are narrowed to int; tryEncodeDate decides which combinations are valid,
    // and a rejection raises EConvertError.
    if (!TextFormat::tryEncodeDate(int(a[0].i), int(a[1].i), int(a[2].i), d))
        raiseError("EConvertError", QCoreApplication::translate("builtins", "Недопустимый аргумент для кодирования даты"), call.pos);
    out.setFloat(d);
}

void dateToStr(Frame &f, const NativeCallExpr &, Value *a, Value &out)
{
    // DateToStr uses the runtime's shortDateFormat, and TimeToStr below uses its longTimeFormat.
    out.setStr(TextFormat::formatDateTime(f.rt->format.shortDateFormat, a[0].d, f.rt->format));
}

void timeToStr(Frame &f, const NativeCallExpr &, Value *a, Value &out)
{
    out.setStr(TextFormat::formatDateTime(f.rt->format.longTimeFormat, a[0].d, f.rt->format));
}

void formatDateTime(Frame &f, const NativeCallExpr &, Value *a, Value &out)
{
    out.setStr(TextFormat::formatDateTime(a[0].s, a[1].d, f.rt->format));
}

void varIsNull(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    // Only a value tagged VT::Null gives True.
    out.setBool(a[0].tag == VT::Null);
}

void varToStr(Frame &f, const NativeCallExpr &call, Value *a, Value &out)
{
    out.setStr(VariantOps::varToStr(a[0], *f.rt, call.pos));
}

const QHash<QString, Builtins::Entry> &table()
{
    // The hash is built on the first call by a function-local static, and every later call returns
    // the same object.
    static const QHash<QString, Builtins::Entry> entries = [] {
        const T *str = T::string(), *i32 = T::integer(), *i64 = T::int64(), *dbl = T::doubleType(), *dt = T::dateTime(),
                *word = T::word(), *var = T::variant(), *boolean = T::boolean();
        const Builtins::Entry list[] = {
            {"UpperCase", upperCase, {str}, str},
            {"LowerCase", lowerCase, {str}, str},
            {"Trim", trim, {str}, str},
            {"TrimLeft", trimLeft, {str}, str},
            {"TrimRight", trimRight, {str}, str},
            {"QuotedStr", quotedStr, {str}, str},
            {"IntToStr", intToStr, {i64}, str},
            {"StrToInt", strToInt, {str}, i32},
            {"StrToIntDef", strToIntDef, {str, i32}, i32},
            {"FloatToStr", floatToStr, {dbl}, str},
            {"StrToFloat", strToFloat, {str}, dbl},
            {"Round", round, {dbl}, i64},
            {"Trunc", trunc, {dbl}, i64},
            {"Frac", frac, {dbl}, dbl},
            {"Int", intPart, {dbl}, dbl},
            {"Sqrt", sqrtFn, {dbl}, dbl},
            {"Now", now, {}, dt},
            {"Date", date, {}, dt},
            {"Time", time, {}, dt},
            {"EncodeDate", encodeDate, {word, word, word}, dt},
            {"DateToStr", dateToStr, {dt}, str},
            {"TimeToStr", timeToStr, {dt}, str},
            {"FormatDateTime", formatDateTime, {str, dt}, str},
            {"VarIsNull", varIsNull, {var}, boolean},
            {"VarToStr", varToStr, {var}, str},
        };
        QHash<QString, Builtins::Entry> h;
        for (const Builtins::Entry &s : list)
            h.insert(QString::fromLatin1(s.name).toUpper(), s);
        return h;
    }();
    return entries;
}

} // namespace

const Builtins::Entry *Builtins::find(const QString &upperName)
{
    const auto &t = table();
    const auto it = t.constFind(upperName);
    // The pointer refers into the static table, or is null when the name is not a table routine.
    return it == t.constEnd() ? nullptr : &it.value();
}

Builtins::Special Builtins::special(const QString &upperName)
{
    static const QHash<QString, Special> names = {
        {QStringLiteral("INC"), Special::Inc},       {QStringLiteral("DEC"), Special::Dec},
        {QStringLiteral("SUCC"), Special::Succ},     {QStringLiteral("PRED"), Special::Pred},
        {QStringLiteral("ORD"), Special::Ord},       {QStringLiteral("CHR"), Special::Chr},
        {QStringLiteral("HIGH"), Special::High},     {QStringLiteral("LOW"), Special::Low},
        {QStringLiteral("LENGTH"), Special::Length}, {QStringLiteral("SETLENGTH"), Special::SetLength},
        {QStringLiteral("COPY"), Special::Copy},     {QStringLiteral("POS"), Special::Pos},
        {QStringLiteral("DELETE"), Special::Delete}, {QStringLiteral("INSERT"), Special::Insert},
        {QStringLiteral("ABS"), Special::Abs},       {QStringLiteral("RANDOM"), Special::Random},
        {QStringLiteral("FORMAT"), Special::Format}, {QStringLiteral("DECODEDATE"), Special::DecodeDate},
        {QStringLiteral("NULL"), Special::Null},     {QStringLiteral("UNASSIGNED"), Special::Unassigned},
    };
    // Names that are not listed give Special::None.
    return names.value(upperName, Special::None);
}

void Builtins::copy(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    const QString &s = a[0].s;
    int64_t index = a[1].i;
    int64_t count = a[2].i;
    // Copy uses a 1-based index: an index below 1 is raised to 1, an index past the end or a count
    // of 0 or less gives an empty string, and count is clipped to what remains. Copy('abcdef', 5,
    // 10): count = min(10, 6 - 5 + 1) = 2, giving 'ef'.
    if (index < 1)
        index = 1;
    if (index > s.size() || count <= 0) {
        out.setStr(QString());
        return;
    }
    count = std::min<int64_t>(count, s.size() - index + 1);
    out.setStr(s.mid(qsizetype(index - 1), qsizetype(count)));
}

void Builtins::copyArray(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    // A null heap pointer is an empty array; the index here is 0-based and clamped at 0.
    auto *src = static_cast<ArrayData *>(a[0].h);
    const int64_t size = src ? int64_t(src->items.size()) : 0;
    int64_t index = std::max<int64_t>(a[1].i, 0);
    int64_t count = a[2].i;
    // Empty results are a DArray with a null pointer rather than an empty ArrayData. For 4 items,
    // index 2 and count 5: count = min(5, 4 - 2) = 2, and the result copies items 2 and 3.
    if (index >= size || count <= 0) {
        out.setHeap(VT::DArray, nullptr);
        return;
    }
    count = std::min(count, size - index);
    auto *r = new ArrayData;
    r->items.assign(src->items.begin() + index, src->items.begin() + index + count);
    out.setHeap(VT::DArray, r);
}

void Builtins::pos(Frame &, const NativeCallExpr &, Value *a, Value &out)
{
    // An empty needle gives 0; otherwise indexOf's -1 for not found becomes 0, and a match at
    // offset 0 becomes 1.
    if (a[0].s.isEmpty()) {
        out.setInt(0);
        return;
    }
    out.setInt(a[1].s.indexOf(a[0].s) + 1);
}

void Builtins::randomInt(Frame &f, const NativeCallExpr &, Value *a, Value &out)
{
    const int64_t n = a[0].i;
    // A limit of 0 or less gives 0 instead of building the invalid range 0..n-1; Random(6) draws
    // uniformly from 0..5 with the runtime's generator.
    if (n <= 0) {
        out.setInt(0);
        return;
    }
    std::uniform_int_distribution<int64_t> d(0, n - 1);
    out.setInt(d(f.rt->random()));
}

void Builtins::randomFloat(Frame &f, const NativeCallExpr &, Value *, Value &out)
{
    // Random without an argument draws from [0, 1).
    std::uniform_real_distribution<double> d(0.0, 1.0);
    out.setFloat(d(f.rt->random()));
}

} // namespace qv::ps
