#pragma once

#include "cards/scripting/tzrcustomscript.h"

#include <QString>

namespace qv::ps {
class ScriptEngine;
class ScriptHost;
} // namespace qv::ps

// The card script component on the Pascal script engine: each run builds an engine of its own, gives
// it the card's routines, variables and classes (see zrscripthost.cpp), compiles the script and runs
// it. Compile errors ("Ошибка компиляции:", one line per message) and run-time errors of the script
// show in a warning box and the card goes on (a run that is a step of a save gives them to the save,
// which stops); an exception raised by a routine of the card (a save refused by the required check)
// leaves the script and the card operation that ran it.
class TZRPascalScript : public TZRCustomScript {
    Q_OBJECT
public:
    explicit TZRPascalScript(qv::Component *owner);
    ~TZRPascalScript() override;

    void RunCardScript(bool CompileOnly) override;
    // True while a run of this component is in progress.
    bool Running() const { return m_running; }

    // The steps of one run on a given engine: registrations, then (after compiling) the bindings.
    void CompileImport(qv::ps::ScriptHost &Host);
    void ExecuteImport(qv::ps::ScriptEngine &Engine);
    // The object scripts see as SELF and PARENTFORM (nullptr when there is none).
    QObject *ScriptSelf() const;
    QObject *ScriptParentForm() const;
    // The card components of the owner, in their order.
    QList<TZRComponent *> OwnerComponents() const;
    // The components of the owner that scripts see as variables, in their order.
    QList<qv::Component *> VariableComponents() const;

    // How many steps a run may take before it is stopped as endless (0: no limit).
    static void SetStepLimit(qint64 Steps);
    static qint64 StepLimit();

    // After how long a run the user is offered to stop it: the script's message boxes carry "Прервать"
    // and a wait for the server shows the wait box (TZRScriptWait).
    static constexpr int StopOfferDelayMs = 1000;
    // True while a card script runs (on this thread) that has run for StopOfferDelayMs.
    static bool StopOffered();
    // Stops every card script run in progress: each ends at its next step and says so in a warning box;
    // the card goes on, except that a save whose step the run was stops with it.
    static void StopRunning();

    // The objects the running script made (queries, string lists): the only ones it may free.
    bool IsScriptCreated(QObject *Object) const;
    void ForgetScriptCreated(QObject *Object);
    void AddScriptCreated(QObject *Object) { m_created.append(Object); }
    QList<QObject *> ScriptCreatedObjects() const;

private:
    bool m_running = false;
    QList<QPointer<QObject>> m_created;
};

// The text that script runs pass on to later runs (GLOBALBUFFER) for the life of the program.
QString GlobalBuffer();
void SetGlobalBuffer(const QString &Value);

// Registers the script class with the card control registry (emptying GlobalBuffer); at shutdown the
// class is removed again and GlobalBuffer emptied.
void RegisterPascalScript();
