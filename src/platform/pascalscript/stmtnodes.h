#pragma once

// The statement nodes of the compiled tree. Loops count one step per iteration (see Runtime::step).

#include "platform/pascalscript/exprnodes.h"
#include "platform/pascalscript/node.h"

#include <utility>
#include <vector>

namespace qv::ps {

class BlockStmt final : public Stmt {
public:
    explicit BlockStmt(Pos p) : Stmt(p) {}
    std::vector<Stmt *> list;
    Flow exec(Frame &f) override;
};

class ExprStmt final : public Stmt {
public:
    ExprStmt(Pos p, Expr *e) : Stmt(p), e(e) {}
    Expr *e;
    Flow exec(Frame &f) override
    {
        e->evalDiscard(f);
        return Flow::Normal;
    }
};

// target := value, value already of the target's type.
class AssignStmt final : public Stmt {
public:
    AssignStmt(Pos p, Expr *target, Expr *value) : Stmt(p), target(target), value(value) {}
    Expr *target;
    Expr *value;
    Flow exec(Frame &f) override;
};

// Assignments to variables of the simple types, without the detour through a Value.
template <class A> class AssignIntStmt final : public Stmt {
public:
    AssignIntStmt(Pos p, A a, Expr *value) : Stmt(p), acc(a), value(value) {}
    A acc;
    Expr *value;
    Flow exec(Frame &f) override
    {
        const int64_t v = value->evalInt(f);
        acc.get(f).i = v;
        return Flow::Normal;
    }
};

// x := x + e and x := x - e on an integer variable: one node fewer. W32 as in IntBinExpr.
template <class A, class Op, bool W32> class IntUpdateStmt final : public Stmt {
public:
    IntUpdateStmt(Pos p, A a, Expr *value) : Stmt(p), acc(a), value(value) {}
    A acc;
    Expr *value;
    Flow exec(Frame &f) override
    {
        const int64_t d = value->evalInt(f);
        Value &v = acc.get(f);
        const int64_t r = Op::i(v.i, d);
        v.i = W32 ? int64_t(int32_t(r)) : r;
        return Flow::Normal;
    }
};

template <class A, class Op, bool W32> class IntUpdateConstStmt final : public Stmt {
public:
    IntUpdateConstStmt(Pos p, A a, int64_t c) : Stmt(p), acc(a), c(c) {}
    A acc;
    int64_t c;
    Flow exec(Frame &f) override
    {
        Value &v = acc.get(f);
        const int64_t r = Op::i(v.i, c);
        v.i = W32 ? int64_t(int32_t(r)) : r;
        return Flow::Normal;
    }
};

template <class A> class AssignBoolStmt final : public Stmt {
public:
    AssignBoolStmt(Pos p, A a, Expr *value) : Stmt(p), acc(a), value(value) {}
    A acc;
    Expr *value;
    Flow exec(Frame &f) override
    {
        const bool v = value->evalBool(f);
        acc.get(f).i = v ? 1 : 0;
        return Flow::Normal;
    }
};

template <class A> class AssignFloatStmt final : public Stmt {
public:
    AssignFloatStmt(Pos p, A a, Expr *value) : Stmt(p), acc(a), value(value) {}
    A acc;
    Expr *value;
    Flow exec(Frame &f) override
    {
        const double v = value->evalFloat(f);
        acc.get(f).d = v;
        return Flow::Normal;
    }
};

template <class A> class AssignStrStmt final : public Stmt {
public:
    AssignStrStmt(Pos p, A a, Expr *value) : Stmt(p), acc(a), value(value) {}
    A acc;
    Expr *value;
    Flow exec(Frame &f) override
    {
        QString v = value->evalStr(f);
        acc.get(f).s = std::move(v);
        return Flow::Normal;
    }
};

// s := s + a + b... : appends in place, so that building a string in a loop is linear. Only used when
// the appended parts cannot change s while they are evaluated.
template <class A> class AppendStrStmt final : public Stmt {
public:
    AppendStrStmt(Pos p, A a, std::vector<Expr *> parts) : Stmt(p), acc(a), parts(std::move(parts))
    {
        for (Expr *e : this->parts)
            isChar.push_back(e->type->kind == TypeKind::Char);
    }
    A acc;
    std::vector<Expr *> parts;
    std::vector<bool> isChar;
    Flow exec(Frame &f) override
    {
        QString &s = acc.get(f).s;
        for (size_t k = 0; k < parts.size(); ++k) {
            if (isChar[k]) {
                s += QChar(char16_t(parts[k]->evalInt(f)));
            } else {
                const QString part = parts[k]->evalStr(f);
                checkStringLength(int64_t(s.size()) + part.size(), pos);
                s += part;
            }
        }
        return Flow::Normal;
    }
};

class IfStmt final : public Stmt {
public:
    IfStmt(Pos p, Expr *cond, Stmt *then, Stmt *otherwise) : Stmt(p), cond(cond), then(then), otherwise(otherwise) {}
    Expr *cond;
    Stmt *then;
    Stmt *otherwise;
    Flow exec(Frame &f) override
    {
        if (cond->evalBool(f))
            return then ? then->exec(f) : Flow::Normal;
        return otherwise ? otherwise->exec(f) : Flow::Normal;
    }
};

class WhileStmt final : public Stmt {
public:
    WhileStmt(Pos p, Expr *cond, Stmt *body) : Stmt(p), cond(cond), body(body) {}
    Expr *cond;
    Stmt *body;
    Flow exec(Frame &f) override;
};

class RepeatStmt final : public Stmt {
public:
    RepeatStmt(Pos p, Stmt *body, Expr *cond) : Stmt(p), body(body), cond(cond) {}
    Stmt *body;
    Expr *cond;
    Flow exec(Frame &f) override;
};

template <class A> class ForStmt final : public Stmt {
public:
    ForStmt(Pos p, A a, Expr *from, Expr *to, bool down, Stmt *body, const ScriptType *varType)
        : Stmt(p), acc(a), from(from), to(to), down(down), body(body), varType(varType)
    {
    }
    A acc;
    Expr *from;
    Expr *to;
    bool down;
    Stmt *body;
    const ScriptType *varType;

    Flow exec(Frame &f) override
    {
        const int64_t a = from->evalInt(f);
        const int64_t b = to->evalInt(f);
        if (down ? a < b : a > b)
            return Flow::Normal;
        Runtime *rt = f.rt;
        for (int64_t v = a;; down ? --v : ++v) {
            acc.get(f).i = v;
            rt->step();
            if (body) {
                const Flow fl = body->exec(f);
                if (fl == Flow::Break)
                    break;
                if (fl == Flow::Exit)
                    return fl;
            }
            if (v == b)
                break;
        }
        return Flow::Normal;
    }
};

class CaseStmt final : public Stmt {
public:
    struct Branch {
        std::vector<std::pair<int64_t, int64_t>> ranges;
        Stmt *body;
    };
    CaseStmt(Pos p, Expr *selector) : Stmt(p), selector(selector) {}
    Expr *selector;
    std::vector<Branch> branches;
    Stmt *otherwise = nullptr;
    Flow exec(Frame &f) override;
};

class FlowStmt final : public Stmt {
public:
    FlowStmt(Pos p, Flow flow) : Stmt(p), flow(flow) {}
    Flow flow;
    Flow exec(Frame &) override { return flow; }
};

class TryExceptStmt final : public Stmt {
public:
    struct Handler {
        const ScriptClass *cls;
        Expr *variable; // the E of "on E: Exception do", or null
        Stmt *body;
    };
    TryExceptStmt(Pos p, Stmt *body) : Stmt(p), body(body) {}
    Stmt *body;
    std::vector<Handler> handlers;
    Stmt *otherwise = nullptr; // the statements of a plain except block, or the else of the handlers
    Flow exec(Frame &f) override;
};

class TryFinallyStmt final : public Stmt {
public:
    TryFinallyStmt(Pos p, Stmt *body, Stmt *finally) : Stmt(p), body(body), finally(finally) {}
    Stmt *body;
    Stmt *finally;
    Flow exec(Frame &f) override;
};

class RaiseStmt final : public Stmt {
public:
    RaiseStmt(Pos p, Expr *object) : Stmt(p), object(object) {}
    Expr *object; // null: raise the exception being handled again
    Flow exec(Frame &f) override;
};

} // namespace qv::ps
