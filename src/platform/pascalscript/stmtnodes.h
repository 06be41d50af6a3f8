#pragma once

// The statement nodes of the compiled tree. Loops count one step per iteration (see Runtime::step).

#include "platform/pascalscript/exprnodes.h"
#include "platform/pascalscript/node.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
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

// x := x + y and x := x - y on two integer variables of the current frame: no expression node to call.
// Loops and blocks run it in place rather than through exec (see runStatement), since in a tight loop the
// call would cost more than the work.
class IntUpdateLocalsStmt final : public Stmt {
public:
    // W32: the result wraps to 32 bits, as Integer arithmetic does.
    IntUpdateLocalsStmt(Pos p, int a, int b, bool subtract, bool w32)
        : Stmt(p), a(a), b(b), subtract(subtract), w32(w32)
    {
        stepFree = true;
        updatesLocals = true;
    }
    int a;
    int b;
    bool subtract;
    bool w32;
    void apply(Frame &f) const
    {
        const uint64_t x = uint64_t(f.v[a].i);
        const uint64_t y = uint64_t(f.v[b].i);
        const int64_t r = int64_t(subtract ? x - y : x + y);
        f.v[a].i = w32 ? int64_t(int32_t(r)) : r;
    }
    Flow exec(Frame &f) override
    {
        apply(f);
        return Flow::Normal;
    }
};

// Runs s, an IntUpdateLocalsStmt without the call.
inline Flow runStatement(Stmt *s, Frame &f)
{
    if (s->updatesLocals) {
        static_cast<IntUpdateLocalsStmt *>(s)->apply(f);
        return Flow::Normal;
    }
    return s->exec(f);
}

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
        return down ? run<true>(f, a, b) : run<false>(f, a, b);
    }

private:
    template <bool Down> Flow run(Frame &f, int64_t a, int64_t b)
    {
        Runtime *rt = f.rt;
        // The slots of a frame stay where they are while it runs: the loop variable's is found once.
        Value *slot = nullptr;
        if constexpr (std::is_same_v<A, LocalAccess>)
            slot = &acc.get(f);
        const auto set = [&](int64_t v) {
            if constexpr (std::is_same_v<A, LocalAccess>)
                slot->i = v;
            else
                acc.get(f).i = v;
        };
        const bool blocks = body && body->stepFree;
        for (int64_t v = a;;) {
            if (blocks && rt->ticks > 0) {
                // A body that takes no steps of its own: the iterations whose steps stay short of the next
                // look at the limits run as one block, their steps counted together at its end (and up to
                // the failing one when the body raises), so the limits are looked at on the same step.
                const uint64_t left = Down ? uint64_t(v) - uint64_t(b) : uint64_t(b) - uint64_t(v);
                const int64_t block = int64_t(std::min(uint64_t(rt->ticks), left == UINT64_MAX ? left : left + 1));
                int64_t done = 0;
                Flow fl = Flow::Normal;
                try {
                    for (;;) {
                        set(v);
                        fl = runStatement(body, f);
                        ++done;
                        if (done == block || fl == Flow::Break || fl == Flow::Exit) [[unlikely]]
                            break;
                        Down ? --v : ++v;
                    }
                } catch (...) {
                    rt->ticks -= done + 1;
                    throw;
                }
                rt->ticks -= done;
                if (fl == Flow::Exit)
                    return fl;
                if (fl == Flow::Break || v == b)
                    break;
                Down ? --v : ++v;
                continue;
            }
            set(v);
            rt->step();
            if (body) {
                const Flow fl = runStatement(body, f);
                if (fl != Flow::Normal) [[unlikely]] {
                    if (fl == Flow::Break)
                        break;
                    if (fl == Flow::Exit)
                        return fl;
                }
            }
            if (v == b)
                break;
            Down ? --v : ++v;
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
