/*
 * Drives compiling and running one script for the host. compile() builds a new Program with the
 * Compiler and, only on success, a fresh Runtime whose globals are sized to the program's and all
 * set to their initial or default values. run() resets the script's own globals while keeping
 * those the host predeclared, copies the limits and the cancel flag into the runtime, and executes
 * the main block in a frame over the globals array. A guard clears the running flag and finishes
 * the runtime however the run ends. setVariable and variable convert through ValueBridge to the
 * declared type of the slot found in globalIndex.
 */
#include "platform/pascalscript/scriptengine.h"

#include "platform/pascalscript/compiler.h"
#include "platform/pascalscript/program.h"
#include "platform/pascalscript/runtime.h"
#include "platform/pascalscript/valuebridge.h"

#include <atomic>
#include <QCoreApplication>

namespace qv::ps {

struct ScriptEngine::Private {
    std::unique_ptr<ScriptHost> ownHost;
    const ScriptHost *host = nullptr;
    FormatSettings format = FormatSettings::fromLocale();
    // Default limits: 100 million steps, a depth of 1000 and 2^30 bytes (1 GiB) of heap growth.
    qint64 stepLimit = 100'000'000;
    int maxDepth = 1000;
    qint64 memoryLimit = qint64(1) << 30;
    std::unique_ptr<Program> program;
    std::unique_ptr<Runtime> runtime;
    QList<CompileMessage> messages;
    std::atomic<bool> cancel{false};
    bool running = false;

    // Returns -1 when nothing is compiled or the name is unknown; keys are upper case, so any case
    // matches.
    int slotOf(const QString &name) const
    {
        if (!program)
            return -1;
        return program->globalIndex.value(name.toUpper(), -1);
    }

    void resetGlobals(bool hostToo)
    {
        std::vector<Value> &g = runtime->globals;
        for (size_t k = 0; k < program->globals.size(); ++k) {
            const Program::Global &def = program->globals[k];
            // Host-predeclared globals keep the value the host set unless hostToo asks for a full
            // reset.
            if (def.host && !hostToo)
                continue;
            if (def.hasInitial)
                g[k] = def.initial;
            else
                initSlot(g[k], def.type);
        }
    }
};

ScriptEngine::ScriptEngine() : d(std::make_unique<Private>())
{
    // The default constructor owns its host; the other constructor borrows one that must outlive
    // the engine.
    d->ownHost = std::make_unique<ScriptHost>();
    d->host = d->ownHost.get();
}

ScriptEngine::ScriptEngine(const ScriptHost &host) : d(std::make_unique<Private>())
{
    d->host = &host;
}

ScriptEngine::~ScriptEngine() = default;

ScriptHost &ScriptEngine::host()
{
    return const_cast<ScriptHost &>(*d->host);
}

void ScriptEngine::setFormatSettings(const FormatSettings &settings)
{
    d->format = settings;
}

const FormatSettings &ScriptEngine::formatSettings() const
{
    return d->format;
}

void ScriptEngine::setStepLimit(qint64 steps)
{
    // Negative values become 0, which Runtime reads as no limit.
    d->stepLimit = steps < 0 ? 0 : steps;
}

qint64 ScriptEngine::stepLimit() const
{
    return d->stepLimit;
}

void ScriptEngine::setMemoryLimit(qint64 bytes)
{
    d->memoryLimit = bytes < 0 ? 0 : bytes;
}

qint64 ScriptEngine::memoryLimit() const
{
    return d->memoryLimit;
}

void ScriptEngine::setMaxDepth(int depth)
{
    // The depth is at least 1.
    d->maxDepth = std::max(depth, 1);
}

bool ScriptEngine::compile(const QString &source)
{
    // Compiling would destroy the program and runtime that the running script uses.
    if (d->running)
        throw qv::Exception(QCoreApplication::translate("scriptengine", "Нельзя компилировать сценарий во время его выполнения"));
    d->messages.clear();
    // The old runtime is dropped first, so a failed compile leaves neither a program nor a
    // runtime.
    d->runtime.reset();
    d->program = std::make_unique<Program>();
    Compiler compiler(*d->host, *d->program);
    if (!compiler.compile(source, d->messages)) {
        d->program.reset();
        return false;
    }
    // The runtime keeps a reference to d->format, so later setFormatSettings calls reach it.
    d->runtime = std::make_unique<Runtime>(*d->host, d->format);
    d->runtime->globals.resize(d->program->globals.size());
    // After compile, host globals start at their defaults as well.
    d->resetGlobals(true);
    return true;
}

const QList<CompileMessage> &ScriptEngine::messages() const
{
    return d->messages;
}

bool ScriptEngine::isCompiled() const
{
    return d->program != nullptr;
}

bool ScriptEngine::hasVariable(const QString &name) const
{
    return d->slotOf(name) >= 0;
}

void ScriptEngine::setVariable(const QString &name, const QVariant &value)
{
    const int slot = d->slotOf(name);
    if (slot < 0)
        throw qv::Exception(QCoreApplication::translate("scriptengine", "Переменная '%1' в сценарии не объявлена").arg(name));
    Value v;
    ValueBridge::fromVariant(value, d->program->globals[size_t(slot)].type, *d->runtime, v, Pos{});
    d->runtime->globals[size_t(slot)] = std::move(v);
}

QVariant ScriptEngine::variable(const QString &name) const
{
    const int slot = d->slotOf(name);
    // Unknown names give an invalid QVariant instead of throwing, unlike setVariable.
    if (slot < 0)
        return QVariant();
    return ValueBridge::toVariant(d->runtime->globals[size_t(slot)], d->program->globals[size_t(slot)].type);
}

void ScriptEngine::run()
{
    if (!d->program)
        throw qv::Exception(QCoreApplication::translate("scriptengine", "Сценарий не откомпилирован"));
    if (d->running)
        throw qv::Exception(QCoreApplication::translate("scriptengine", "Сценарий уже выполняется"));
    Runtime &rt = *d->runtime;
    // Values given through setVariable to host globals survive into the run; all others restart
    // from their initial values.
    d->resetGlobals(false);
    // Clearing the flag also drops a cancel() made before run() started.
    d->cancel.store(false);
    rt.cancelFlag = &d->cancel;
    rt.stepLimit = d->stepLimit;
    rt.maxDepth = d->maxDepth;
    rt.memoryLimit = d->memoryLimit;
    rt.depth = 0;
    rt.handling.clear();
    rt.start();
    // The guard clears the running flag and the thread's current runtime on any exit, including
    // ScriptAborted.
    struct Running {
        bool &flag;
        Runtime &rt;
        Running(bool &f, Runtime &r) : flag(f), rt(r) { flag = true; }
        ~Running()
        {
            flag = false;
            rt.finish();
        }
    } running(d->running, rt);
    // The main frame's slots are the globals themselves, with no enclosing frame.
    Frame main{rt.globals.data(), nullptr, &rt};
    try {
        if (d->program->main)
            d->program->main->exec(main);
    } catch (const std::bad_alloc &) {
        throw ScriptAborted(ScriptAborted::Reason::Memory,
                            QCoreApplication::translate("scriptengine", "Недостаточно памяти для выполнения сценария: сценарий остановлен"));
    }
}

void ScriptEngine::cancel()
{
    // The flag is atomic, so another thread may set it. The run sees it at its next tick, up to
    // kTickInterval steps later.
    d->cancel.store(true);
}

bool ScriptEngine::isRunning() const
{
    return d->running;
}

qint64 ScriptEngine::stepsTaken() const
{
    // Before a successful compile there is no runtime, and the count is 0.
    return d->runtime ? d->runtime->stepsTaken() : 0;
}

} // namespace qv::ps
