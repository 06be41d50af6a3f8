#pragma once

#include "platform/pascalscript/callnodes.h"
#include "platform/pascalscript/node.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace qv::ps {

// A compiled script: the tree of its main block and routines, the types it declared and the layout of
// its global variables. Owns every node; nodes point at each other with plain pointers.
class Program {
public:
    struct Global {
        QString name;
        const ScriptType *type;
        bool host = false; // predeclared by the host: keeps the value the host gives it
        Value initial;     // initialised variables (var X: Integer = 5)
        bool hasInitial = false;
    };

    Program();
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    template <class N, class... Args> N *make(Args &&...args)
    {
        auto node = std::make_unique<N>(std::forward<Args>(args)...);
        N *raw = node.get();
        if constexpr (std::is_base_of_v<Expr, N>)
            m_exprs.push_back(std::move(node));
        else
            m_stmts.push_back(std::move(node));
        return raw;
    }
    ScriptType *makeType(TypeKind kind, const QString &name);
    RoutineInfo *makeRoutine();

    std::vector<Global> globals;
    QHash<QString, int> globalIndex; // upper-case name -> slot
    Stmt *main = nullptr;

private:
    std::vector<std::unique_ptr<Expr>> m_exprs;
    std::vector<std::unique_ptr<Stmt>> m_stmts;
    std::vector<std::unique_ptr<ScriptType>> m_types;
    std::vector<std::unique_ptr<RoutineInfo>> m_routines;
};

} // namespace qv::ps
