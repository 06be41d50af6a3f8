/*
 * Runs the statement nodes defined out of line: blocks, assignment through a Value, while and
 * repeat loops, case, try/except, try/finally and raise. Each exec returns a Flow that tells the
 * enclosing statement to go on, break or exit. Loops consume Break and pass Exit up. Try/except
 * turns whatever it caught into an ExceptionObject and keeps it on the runtime's handling stack
 * while a handler runs, so that a bare raise can find it. ScriptAborted passes through both try
 * forms untouched.
 */
#include "platform/pascalscript/stmtnodes.h"

#include "platform/pascalscript/exceptionobject.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/scripthost.h"
#include <QCoreApplication>

namespace qv::ps {

Flow BlockStmt::exec(Frame &f)
{
    for (Stmt *s : list) {
        try {
            const Flow fl = runStatement(s, f);
            // Any flow other than Normal stops the block at once and goes to the enclosing
            // statement, which decides what it means.
            if (fl != Flow::Normal)
                return fl;
        } catch (ScriptError &e) {
            // errors raised without a position of their own get the statement's
            if (!e.hasPosition())
                e.setPosition(s->pos.line, s->pos.column);
            // The same object is rethrown, so outer blocks see the position already set and leave
            // it alone.
            throw;
        }
    }
    return Flow::Normal;
}

Flow AssignStmt::exec(Frame &f)
{
    Value v;
    value->eval(f, v);
    target->store(f, std::move(v));
    return Flow::Normal;
}

Flow WhileStmt::exec(Frame &f)
{
    Runtime *rt = f.rt;
    // The condition is tested before every iteration, so a false condition runs the body zero
    // times. Any flow other than Break or Exit ends only the current iteration.
    while (cond->evalBool(f)) {
        rt->step();
        if (body) {
            const Flow fl = runStatement(body, f);
            if (fl == Flow::Break)
                break;
            if (fl == Flow::Exit)
                return fl;
        }
    }
    return Flow::Normal;
}

Flow RepeatStmt::exec(Frame &f)
{
    Runtime *rt = f.rt;
    // The body runs before the first test, and the loop ends once the condition becomes true.
    do {
        rt->step();
        if (body) {
            const Flow fl = runStatement(body, f);
            if (fl == Flow::Break)
                break;
            if (fl == Flow::Exit)
                return fl;
        }
    } while (!cond->evalBool(f));
    return Flow::Normal;
}

Flow CaseStmt::exec(Frame &f)
{
    // The selector is evaluated once. Ranges are inclusive and tried in order, so the first match
    // wins: k = 5 with branches [1..3] and [4..6] runs the second branch.
    const int64_t k = selector->evalInt(f);
    for (const Branch &b : branches)
        for (const auto &[lo, hi] : b.ranges)
            if (k >= lo && k <= hi)
                return b.body ? b.body->exec(f) : Flow::Normal;
    return otherwise ? otherwise->exec(f) : Flow::Normal;
}

namespace {

// The script's view of an exception that arrived in a try block.
ExceptionObject *exceptionObject(const std::exception_ptr &ep, const ScriptHost &host)
{
    auto *e = new ExceptionObject;
    e->original = ep;
    e->cls = host.exceptionClass();
    try {
        std::rethrow_exception(ep);
    } catch (const ScriptError &err) {
        // A class the host does not know, or one not derived from the exception class, leaves the
        // base class in place.
        if (const ScriptClass *c = host.findClass(err.className()); c && c->inheritsFrom(host.exceptionClass()))
            e->cls = c;
        e->message = err.message();
    } catch (const qv::Exception &err) {
        e->message = err.message();
    } catch (const std::exception &err) {
        e->message = QString::fromUtf8(err.what());
    } catch (...) {
        e->message = QCoreApplication::translate("stmtnodes", "Неизвестная ошибка");
    }
    return e;
}

struct HandlingScope {
    Runtime *rt;
    // The reference is held for as long as the handler runs, and the destructor pops it even when
    // the handler throws, so scopes must nest.
    HandlingScope(Runtime *rt, ExceptionObject *e) : rt(rt)
    {
        e->addRef();
        rt->handling.push_back(e);
    }
    ~HandlingScope()
    {
        rt->handling.back()->release();
        rt->handling.pop_back();
    }
};

[[noreturn]] void raiseAgain(const ExceptionObject *e, Pos pos, const QString &originalMessage)
{
    // A handler that left the message unchanged gets the original C++ exception back with its own
    // type. A changed message makes a new ScriptError at the raise statement's position.
    if (e->original && e->message == originalMessage)
        std::rethrow_exception(e->original);
    throw ScriptError(e->cls->name(), e->message, pos.line, pos.column);
}

QString messageOf(const std::exception_ptr &ep)
{
    if (!ep)
        return QString();
    try {
        std::rethrow_exception(ep);
    } catch (const qv::Exception &err) {
        return err.message();
    } catch (const std::exception &err) {
        return QString::fromUtf8(err.what());
    } catch (...) {
        return QCoreApplication::translate("stmtnodes", "Неизвестная ошибка");
    }
}

} // namespace

Flow TryExceptStmt::exec(Frame &f)
{
    std::exception_ptr ep;
    try {
        return body->exec(f);
    } catch (const ScriptAborted &) {
        throw;
    } catch (...) {
        ep = std::current_exception();
    }
    Runtime *rt = f.rt;
    Value object;
    auto *e = exceptionObject(ep, rt->host);
    object.setRcObject(e->cls, e);
    // Handlers are tried in order, and the first whose class is e's class or an ancestor of it
    // runs.
    for (const Handler &h : handlers) {
        if (!e->cls->inheritsFrom(h.cls))
            continue;
        if (h.variable)
            *h.variable->address(f, nullptr) = object;
        HandlingScope scope(rt, e);
        return h.body ? h.body->exec(f) : Flow::Normal;
    }
    if (otherwise) {
        HandlingScope scope(rt, e);
        return otherwise->exec(f);
    }
    if (handlers.empty())
        return Flow::Normal; // an empty except block swallows the exception
    // Handlers exist but none matched and there is no else part, so the original exception
    // propagates unchanged.
    std::rethrow_exception(ep);
}

Flow TryFinallyStmt::exec(Frame &f)
{
    Flow fl;
    try {
        fl = body->exec(f);
    } catch (const ScriptAborted &) {
        throw;
    } catch (...) {
        // The finally part runs before the body's exception is rethrown. An exception from the
        // finally part itself replaces it.
        if (finally)
            finally->exec(f);
        throw;
    }
    if (finally) {
        const Flow ff = finally->exec(f);
        // A Break or Exit from the finally part overrides the body's flow.
        if (ff != Flow::Normal)
            return ff;
    }
    return fl;
}

Flow RaiseStmt::exec(Frame &f)
{
    Runtime *rt = f.rt;
    if (!object) {
        if (rt->handling.empty())
            raiseError("Exception", QCoreApplication::translate("stmtnodes", "Нет исключения, которое можно возбудить повторно"), pos);
        const ExceptionObject *e = rt->handling.back();
        raiseAgain(e, pos, messageOf(e->original));
    }
    Value v;
    object->eval(f, v);
    if (v.tag != VT::RcObj || !v.rco.h)
        raiseError("EAccessViolation", QCoreApplication::translate("stmtnodes", "Возбуждаемое исключение не задано (nil)"), pos);
    const auto *e = static_cast<const ExceptionObject *>(v.rco.h);
    raiseAgain(e, pos, messageOf(e->original));
}

} // namespace qv::ps
