/*
 * Evaluates the Pascal script's built-in routines as expression nodes: Inc/Dec, Length, High,
 * SetLength, Delete, Insert, DecodeDate, Abs, a stepping expression and Format. Operands are read
 * through evalInt, evalStr, evalFloat or eval on the Frame, and var targets are written in place
 * through address(). Integer arithmetic runs in uint64_t so that overflow wraps around, and
 * results of Integer-kind types are then narrowed with the type's wrap.
 */
#include "platform/pascalscript/builtinnodes.h"

#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/textformat.h"

#include <cmath>
#include <QCoreApplication>

namespace qv::ps {

void IncDecExpr::evalDiscard(Frame &f)
{
    // Without a delta, the step is 1.
    const int64_t d = delta ? delta->evalInt(f) : 1;
    Value *p = target->address(f, nullptr);
    // Computed unsigned so overflow wraps: INT64_MAX + 1 gives INT64_MIN.
    int64_t v = int64_t(increment ? uint64_t(p->i) + uint64_t(d) : uint64_t(p->i) - uint64_t(d));
    // Only Integer-kind targets are narrowed; other kinds keep the full 64-bit result.
    if (target->type->kind == TypeKind::Integer)
        v = target->type->wrap(v);
    p->i = v;
}

int64_t LengthExpr::evalInt(Frame &f)
{
    if (e->type->kind == TypeKind::String) {
        // An addressable string is read through its address rather than evaluated.
        if (e->hasAddress())
            return e->address(f, nullptr)->s.size();
        return e->evalStr(f).size();
    }
    if (e->hasAddress()) {
        const Value *v = e->address(f, nullptr);
        // A null heap handle is an empty dynamic array, length 0.
        return v->h ? int64_t(static_cast<ArrayData *>(v->h)->items.size()) : 0;
    }
    Value v;
    e->eval(f, v);
    return v.h ? int64_t(static_cast<ArrayData *>(v.h)->items.size()) : 0;
}

int64_t HighExpr::evalInt(Frame &f)
{
    // High of a string is its length, the last index when counting from 1 as Delete and Insert do.
    if (e->type->kind == TypeKind::String)
        return e->evalStr(f).size();
    Value v;
    e->eval(f, v);
    // An array's High is its count minus 1, so an empty array gives -1.
    return (v.h ? int64_t(static_cast<ArrayData *>(v.h)->items.size()) : 0) - 1;
}

void SetLengthExpr::evalDiscard(Frame &f)
{
    int64_t n = length->evalInt(f);
    // A negative length is treated as 0.
    if (n < 0)
        n = 0;
    Value *p = target->address(f, nullptr);
    if (target->type->kind == TypeKind::String) {
        if (n > kMaxStringLength)
            raiseError("ERangeError", QCoreApplication::translate("builtinnodes", "Недопустимая длина строки: %1").arg(n), pos);
        // Only allocations above kLargeAllocation are checked against the runtime's memory, in
        // bytes (n times the element size).
        if (n > kLargeAllocation)
            f.rt->checkMemory(n * int64_t(sizeof(QChar)));
        // Growing pads with '\0' characters; shrinking cuts off the tail.
        p->s.resize(qsizetype(n), QChar(u'\0'));
        return;
    }
    if (n > kMaxArrayLength)
        raiseError("ERangeError", QCoreApplication::translate("builtinnodes", "Недопустимая длина массива: %1").arg(n), pos);
    if (n > kLargeAllocation)
        f.rt->checkMemory(n * int64_t(sizeof(Value)));
    // Length 0 leaves a null handle, which Length and High read as empty.
    if (n == 0) {
        p->setHeap(VT::DArray, nullptr);
        return;
    }
    const ScriptType *elem = target->type->elem;
    auto *old = static_cast<ArrayData *>(p->h);
    ArrayData *a = old;
    if (!old || old->refs > 1) {
        // a dynamic array shared with another variable is copied first, as Pascal does
        a = new ArrayData;
        if (old) {
            const size_t keep = std::min(old->items.size(), size_t(n));
            // Only the items that fit the new length are taken over.
            a->items.assign(old->items.begin(), old->items.begin() + qsizetype(keep));
        }
        p->setHeap(VT::DArray, a);
    }
    const size_t before = a->items.size();
    a->items.resize(size_t(n));
    // New items get the element type's default value.
    for (size_t k = before; k < size_t(n); ++k)
        a->items[k] = elem->defaultValue();
}

void DeleteExpr::evalDiscard(Frame &f)
{
    const int64_t i = index->evalInt(f);
    const int64_t c = count->evalInt(f);
    QString &s = target->address(f, nullptr)->s;
    // An index outside 1..length, or a count of 0 or less, changes nothing and raises no error.
    if (i < 1 || i > s.size() || c <= 0)
        return;
    // The count is clipped to the rest of the string: "Hello" with i=4 and c=10 removes 2
    // characters from offset 3, leaving "Hel".
    s.remove(qsizetype(i - 1), qsizetype(std::min<int64_t>(c, s.size() - i + 1)));
}

void InsertExpr::evalDiscard(Frame &f)
{
    const QString sub = source->evalStr(f);
    int64_t i = index->evalInt(f);
    QString &s = target->address(f, nullptr)->s;
    // The index is clamped to 1..length+1, so out-of-range positions insert at the start or the
    // end.
    if (i < 1)
        i = 1;
    if (i > s.size() + 1)
        i = s.size() + 1;
    checkStringLength(int64_t(s.size()) + sub.size(), pos);
    s.insert(qsizetype(i - 1), sub);
}

void DecodeDateExpr::evalDiscard(Frame &f)
{
    int y, m, d;
    TextFormat::decodeDate(date->evalFloat(f), y, m, d);
    // Year, month and day are written in that order, each narrowed to its own target's type.
    Expr *const targets[] = {year, month, day};
    const int values[] = {y, m, d};
    for (int k = 0; k < 3; ++k) {
        Value *p = targets[k]->address(f, nullptr);
        p->i = targets[k]->type->wrap(values[k]);
    }
}

int64_t AbsExpr::evalInt(Frame &f)
{
    const int64_t v = e->evalInt(f);
    // Negation is done unsigned, so the minimum int64 value comes back unchanged.
    return v < 0 ? int64_t(0 - uint64_t(v)) : v;
}

double AbsExpr::evalFloat(Frame &f)
{
    return std::fabs(e->evalFloat(f));
}

int64_t StepExpr::evalInt(Frame &f)
{
    const int64_t v = int64_t(uint64_t(e->evalInt(f)) + uint64_t(delta));
    return type->kind == TypeKind::Integer ? type->wrap(v) : v;
}

FormatExpr::FormatExpr(Pos p, Expr *pattern, std::vector<Expr *> items)
    : Expr(ScriptType::string(), p), pattern(pattern), items(std::move(items))
{
    // The call counts as pure only when the pattern and every item are pure.
    pure = pattern->pure;
    isCall = true;
    for (Expr *e : this->items) {
        pure = pure && e->pure;
        // Marks the items whose static type is Variant, so TextFormat can treat their values
        // accordingly.
        fromVariant.push_back(e->type->kind == TypeKind::Variant);
    }
}

QString FormatExpr::evalStr(Frame &f)
{
    const QString text = pattern->evalStr(f);
    // Every item is evaluated, in order, before formatting starts.
    std::vector<Value> values(items.size());
    for (size_t k = 0; k < items.size(); ++k)
        items[k]->eval(f, values[k]);
    try {
        return TextFormat::format(text, values, f.rt->format, fromVariant);
    } catch (ScriptError &e) {
        e.setPosition(pos.line, pos.column);
        throw;
    }
}

} // namespace qv::ps
