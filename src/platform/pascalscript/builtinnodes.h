#pragma once

// Nodes of the built-in routines that work on variables (Inc, SetLength, Delete...) or on any ordinal,
// string or array argument (Length, High, Abs...).

#include "platform/pascalscript/node.h"

#include <vector>

namespace qv::ps {

class IncDecExpr final : public Expr {
public:
    IncDecExpr(Pos p, Expr *target, Expr *delta, bool increment)
        : Expr(ScriptType::voidType(), p), target(target), delta(delta), increment(increment)
    {
        isCall = true;
    }
    Expr *target;
    Expr *delta; // null: 1
    bool increment;
    void evalDiscard(Frame &f) override;
};

// Length of a string or of an array.
class LengthExpr final : public Expr {
public:
    LengthExpr(Pos p, Expr *e) : Expr(ScriptType::integer(), p), e(e) { pure = e->pure; }
    Expr *e;
    int64_t evalInt(Frame &f) override;
};

class SetLengthExpr final : public Expr {
public:
    SetLengthExpr(Pos p, Expr *target, Expr *length) : Expr(ScriptType::voidType(), p), target(target), length(length)
    {
        isCall = true;
    }
    Expr *target;
    Expr *length;
    void evalDiscard(Frame &f) override;
};

class DeleteExpr final : public Expr {
public:
    DeleteExpr(Pos p, Expr *target, Expr *index, Expr *count)
        : Expr(ScriptType::voidType(), p), target(target), index(index), count(count)
    {
        isCall = true;
    }
    Expr *target;
    Expr *index;
    Expr *count;
    void evalDiscard(Frame &f) override;
};

class InsertExpr final : public Expr {
public:
    InsertExpr(Pos p, Expr *source, Expr *target, Expr *index)
        : Expr(ScriptType::voidType(), p), source(source), target(target), index(index)
    {
        isCall = true;
    }
    Expr *source;
    Expr *target;
    Expr *index;
    void evalDiscard(Frame &f) override;
};

class DecodeDateExpr final : public Expr {
public:
    DecodeDateExpr(Pos p, Expr *date, Expr *year, Expr *month, Expr *day)
        : Expr(ScriptType::voidType(), p), date(date), year(year), month(month), day(day)
    {
        isCall = true;
    }
    Expr *date;
    Expr *year;
    Expr *month;
    Expr *day;
    void evalDiscard(Frame &f) override;
};

class AbsExpr final : public Expr {
public:
    AbsExpr(const ScriptType *t, Pos p, Expr *e) : Expr(t, p), e(e) { pure = e->pure; }
    Expr *e;
    int64_t evalInt(Frame &f) override;
    double evalFloat(Frame &f) override;
};

// The last index of a dynamic array (Length - 1) or of a string (its length).
class HighExpr final : public Expr {
public:
    HighExpr(Pos p, Expr *e) : Expr(ScriptType::integer(), p), e(e) { pure = e->pure; }
    Expr *e;
    int64_t evalInt(Frame &f) override;
};

// Succ and Pred: the next or previous ordinal value.
class StepExpr final : public Expr {
public:
    StepExpr(const ScriptType *t, Pos p, Expr *e, int64_t delta) : Expr(t, p), e(e), delta(delta) { pure = e->pure; }
    Expr *e;
    int64_t delta;
    int64_t evalInt(Frame &f) override;
    bool evalBool(Frame &f) override { return evalInt(f) != 0; }
};

// Format(Pattern, [a, b, c]): the values as they are; those of Variant type are converted to what
// their directive needs.
class FormatExpr final : public Expr {
public:
    FormatExpr(Pos p, Expr *pattern, std::vector<Expr *> items);
    Expr *pattern;
    std::vector<Expr *> items;
    std::vector<bool> fromVariant;
    QString evalStr(Frame &f) override;
};

} // namespace qv::ps
