#pragma once

#include "qel_common/reportparams/rememberedparams.h"
#include "qel_common/reportparams/tfmcrwparams.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qv::data {
class Connection;
}

class TCMPrintEngine;
class TParamRec;

// Opens a report file for design; set per engine class by the registry.
using TEngineDesignHandler = std::function<void(TCMPrintEngine *engine, const QString &reportFile)>;

// The base of every report engine. Engine class names are stored with the reports, so each engine
// answers its own class name and those of its ancestors (ClassNames: own first, TCMPrintEngine last).
class TCMPrintEngine {
public:
    TCMPrintEngine();
    virtual ~TCMPrintEngine();
    TCMPrintEngine(const TCMPrintEngine &) = delete;
    TCMPrintEngine &operator=(const TCMPrintEngine &) = delete;

    virtual QStringList ClassNames() const;
    QString ClassName() const { return ClassNames().first(); }
    // True when the engine's class is className or descends from it (letter case ignored).
    bool InheritsFrom(const QString &className) const;

    virtual bool CanPrint() = 0;
    virtual void GetEngineName(QString &Name) = 0;
    QString EngineName();
    // Runs one report; every engine first sets Result to Null.
    virtual void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &ParamCallback,
                         void *UserData, int IdReport, QVariant &Result) = 0;
    // Clears the list and fills it with the report files the engine can run.
    virtual void GetReportFiles(QStringList &Strings) = 0;
    virtual void GetReportParams(const QString &ReportFile, QStringList &Strings) = 0;
    // Calls the design handler when there is one.
    virtual void Design(const QString &ReportFile);

    TEngineDesignHandler DesignHandler;
};

// Engines that take parameters: collects them, asks for the missing ones and hands the values back.
class TParamEngine : public TCMPrintEngine {
public:
    TParamEngine();
    QStringList ClassNames() const override;

    static QString DefaultRegistryRoot();
    // Stores the root; an empty root stores DefaultRegistryRoot().
    void SetRegistryRoot(const QString &Root);

    virtual bool IsAdvancedParam(int Index);
    virtual bool IsInputParam(int Index) = 0;
    virtual void GetParamName(int Index, QString &Name) = 0;
    virtual int GetParamCount() = 0;
    virtual TParamType GetParamType(int Index) = 0;
    // Collects the values of the report's input parameters (from IdReport, the callback, the stored
    // descriptions and the parameter dialog) and hands them to SetParamValue. False when the engine has
    // no parameters; a cancelled dialog throws qv::data::SilentAbort.
    virtual bool PrepareReportParams(int IdReport, const QString &Caption, const TParamCallback &ParamCallback,
                                     void *UserData);
    virtual std::unique_ptr<TParamRec> CreateParamRec(int Index);
    virtual void SetParamValue(int Index, const QVariant &Value) = 0;

    // Writes the values the parameter dialog of the last PrepareReportParams would remember; an engine
    // calls it once the run has succeeded, so that a refused or failed run leaves the remembered values
    // as they were.
    void RememberParamValues();

    QString RegistryRoot;
    qv::data::Connection *Connection = nullptr;
    qv::data::Connection *ParamConnection = nullptr;

protected:
    QString ParamName(int Index);

    std::vector<TRememberedValue> PendingRememberedValues;
};

// The process-wide registry of engine instances, in registration order; it owns them.
void RegisterReportEngine(std::unique_ptr<TCMPrintEngine> Engine);
int GetReportEngineCount();
TCMPrintEngine *GetReportEngine(int Index);
// The registered engine of that class name (letter case ignored), or nullptr.
TCMPrintEngine *FindReportEngine(const QString &ClassName);
// Sets the design handler of every registered engine of that class or a class descending from it; an
// empty handler clears it.
void SetEngineDesignHandler(const QString &EngineClass, const TEngineDesignHandler &Handler);
// FindReportEngine; a parameter engine found is connected to Connection (both connections) and gets
// the registry root. Engines of other kinds come back unconnected.
TCMPrintEngine *GetConnectedReportEngine(const QString &ClassName, qv::data::Connection *Connection,
                                         const QString &RegistryRoot);
// Start-up: registers the engines of this build and sets their design handlers. Shut-down reverses it.
void RegisterReportEngines();
void UnregisterReportEngines();
