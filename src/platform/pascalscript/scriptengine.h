#pragma once

#include "platform/pascalscript/compilemessage.h"
#include "platform/pascalscript/formatsettings.h"
#include "platform/pascalscript/scripterror.h"
#include "platform/pascalscript/scripthost.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace qv::ps {

// The Pascal script engine: compiles a script against a host (its routines, classes and predeclared
// variables) and runs it.
//
//     ScriptHost host;
//     host.addRoutine("procedure ShowMessage(const Msg: string);", ...);
//     host.addVariable("GlobalBuffer", "string");
//     ScriptEngine engine(host);
//     if (!engine.compile(text)) { ... engine.messages() ... }
//     engine.setVariable("GlobalBuffer", buffer);
//     engine.run();   // ScriptError, ScriptAborted, or the host routine's own exception
//     buffer = engine.variable("GlobalBuffer").toString();
//
// A run is limited: it stops with ScriptAborted when the host cancels it (from any thread) or when it
// takes more steps (loop iterations and routine calls) than the step limit allows or more memory than
// the memory limit allows, and with a script
// error (EStackOverflow) when routines nest deeper than the depth limit.
class ScriptEngine {
public:
    // An engine with a host of its own (see host()).
    ScriptEngine();
    // An engine on a host that outlives it.
    explicit ScriptEngine(const ScriptHost &host);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // The host this engine compiles against; registrations must be made before compile().
    ScriptHost &host();

    void setFormatSettings(const FormatSettings &settings);
    const FormatSettings &formatSettings() const;
    // 0: no limit. The default is 100 million steps.
    void setStepLimit(qint64 steps);
    qint64 stepLimit() const;
    // How deep routine calls may nest (default 1000).
    void setMaxDepth(int depth);
    // How far the heap may grow during a run, in bytes (default 1 GB; 0: no limit). A run that would go
    // further, or that the system refuses memory, stops with ScriptAborted.
    void setMemoryLimit(qint64 bytes);
    qint64 memoryLimit() const;

    // Compiles the text; on failure messages() says why and nothing can run.
    bool compile(const QString &source);
    const QList<CompileMessage> &messages() const;
    bool isCompiled() const;

    // Global variables of the compiled script, predeclared ones included, by name in any case.
    bool hasVariable(const QString &name) const;
    // Throws qv::Exception for an unknown name and ScriptError when the value does not fit the type.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;

    // Runs the compiled script. Global variables of the script start from their initial values each
    // time; predeclared variables keep what the host (or the previous run) put in them.
    void run();
    // Stops the run in progress at its next step; may be called from any thread.
    void cancel();
    bool isRunning() const;
    // Steps taken by the last run.
    qint64 stepsTaken() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qv::ps
