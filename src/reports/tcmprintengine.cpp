/*
 * Implements the report-engine base classes and a process-wide registry that owns the engine
 * instances. TParamEngine::PrepareReportParams gathers a value for each input parameter from
 * IdReport or the callback. When ParamConnection is set, it merges that value with the stored
 * description row for the parameter. It shows the parameter dialog when any value is missing or
 * must be prompted, then writes every value back through SetParamValue. Values to remember stay
 * pending until RememberParamValues writes them. RegisterReportEngines fills the registry at
 * start-up, GetConnectedReportEngine looks engines up by class name and connects parameter
 * engines, and UnregisterReportEngines empties the registry.
 */
#include "reports/tcmprintengine.h"

#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/reportfiles.h"
#include "reports/tcrystalreportsengine.h"
#include "reports/tfunctionsengine.h"
#include "reports/ttextengine.h"
#include "reports/twordengine.h"
#include "reports/texcelengine.h"

#include <QThreadPool>

#include <vector>

// ---------------------------------------------------------------- TCMPrintEngine

TCMPrintEngine::TCMPrintEngine() = default;
TCMPrintEngine::~TCMPrintEngine() = default;

QStringList TCMPrintEngine::ClassNames() const
{
    return {QStringLiteral("TCMPrintEngine")};
}

bool TCMPrintEngine::InheritsFrom(const QString &className) const
{
    // ClassNames lists the whole ancestor chain, so "TCMPrintEngine" matches every engine and
    // "TParamEngine" matches every parameter engine.
    return ClassNames().contains(className, Qt::CaseInsensitive);
}

QString TCMPrintEngine::EngineName()
{
    QString name;
    // Wraps the out-parameter form of GetEngineName; an engine that leaves Name untouched yields
    // an empty string.
    GetEngineName(name);
    return name;
}

void TCMPrintEngine::Design(const QString &ReportFile)
{
    if (DesignHandler)
        DesignHandler(this, ReportFile);
}

// ---------------------------------------------------------------- TParamEngine

TParamEngine::TParamEngine()
{
    // Set here so that an engine never passed through GetConnectedReportEngine still has a usable
    // registry root.
    RegistryRoot = DefaultRegistryRoot();
}

QStringList TParamEngine::ClassNames() const
{
    return QStringList{QStringLiteral("TParamEngine")} + TCMPrintEngine::ClassNames();
}

QString TParamEngine::DefaultRegistryRoot()
{
    return QStringLiteral("Software\\QEL\\Reports\\");
}

void TParamEngine::SetRegistryRoot(const QString &Root)
{
    RegistryRoot = Root.isEmpty() ? DefaultRegistryRoot() : Root;
}

bool TParamEngine::IsAdvancedParam(int)
{
    return false;
}

QString TParamEngine::ParamName(int Index)
{
    QString name;
    GetParamName(Index, name);
    return name;
}

std::unique_ptr<TParamRec> TParamEngine::CreateParamRec(int Index)
{
    const QString name = ParamName(Index);
    // The engine's own record uses the name as both name and display text, does not save its
    // value, does not force a prompt, and has no value or default.
    return std::make_unique<TParamRec>(name, GetParamType(Index), false, false, QVariant(), QString(), QString(), name);
}

void TParamEngine::RememberParamValues()
{
    // The pending list is cleared after saving, so a second call writes nothing until another
    // PrepareReportParams fills the list again.
    SaveRememberedParamValues(PendingRememberedValues);
    PendingRememberedValues.clear();
}

bool TParamEngine::PrepareReportParams(int IdReport, const QString &Caption, const TParamCallback &ParamCallback,
                                       void *UserData)
{
    // Values left pending by an earlier run that was never remembered are dropped here, including
    // when this call returns false.
    PendingRememberedValues.clear();
    if (GetParamCount() == 0)
        return false;

    std::vector<std::unique_ptr<TParamRec>> params;
    std::vector<std::unique_ptr<TFormulaRec>> formulas;
    QList<TParamRec *> paramList;
    QList<TFormulaRec *> formulaList;

    // The stored descriptions; a query that fails is dropped and every parameter gets the engine's record.
    std::unique_ptr<qv::data::Query> query;
    if (ParamConnection) {
        query = std::make_unique<qv::data::Query>();
        query->setConnection(ParamConnection);
        query->setSqlText(QStringLiteral("SELECT * FROM vw_APP_ReportParams WHERE id_report = :id_report"));
        try {
            query->parameters().paramByName(u"id_report")->setValue(IdReport);
            query->open();
        } catch (const std::exception &) {
            query.reset();
        }
    }

    for (int i = 0; i < GetParamCount(); ++i) {
        if (!IsInputParam(i))
            continue;
        const QString name = ParamName(i);
        QVariant value = qv::nullVariant();
        // Both the plain name and the name with a leading @ take the report id directly and are
        // never passed to the callback.
        if (name == QLatin1String("id_report") || name == QLatin1String("@id_report")) {
            value = IdReport;
        } else if (ParamCallback) {
            // The call with 0 asks the caller for a value before the dialog; the call with 1 near
            // the end hands back each final value.
            ParamCallback(UserData, 0, name, value);
        }

        TParamBase *added = nullptr;
        // LocateFieldValue positions the query on the row whose ParamName matches. With no query
        // or no such row, the engine's own record is used.
        if (!query || !LocateFieldValue(query.get(), QStringLiteral("ParamName"), name)) {
            params.push_back(CreateParamRec(i));
            paramList << params.back().get();
            added = params.back().get();
        } else {
            const QString storedName = query->fieldByName(u"ParamName")->asString();
            const QString formula = query->fieldByName(u"formula_str")->asString();
            if (!formula.isEmpty()) {
                // Only one formula record is made per stored name; a later parameter with the same
                // stored name adds nothing here and is matched by name at the end.
                if (IndexOfParam(formulaList, storedName) < 0) {
                    formulas.push_back(std::make_unique<TFormulaRec>(
                        storedName, query->fieldByName(u"name_formula")->asString(), formula));
                    formulaList << formulas.back().get();
                    added = formulas.back().get();
                }
            } else if (IndexOfParam(paramList, storedName) < 0) {
                // An advanced parameter takes the engine's own record even when a stored row
                // exists, so save_value, prompt and DefValue are ignored for it.
                if (IsAdvancedParam(i)) {
                    params.push_back(CreateParamRec(i));
                } else {
                    params.push_back(std::make_unique<TParamRec>(
                        storedName, GetParamType(i), query->fieldByName(u"save_value")->asBoolean(),
                        query->fieldByName(u"prompt")->asBoolean(), QVariant(),
                        query->fieldByName(u"DefValue")->asString(), QString(),
                        query->fieldByName(u"ParamDisplay")->asString()));
                }
                paramList << params.back().get();
                added = params.back().get();
            }
        }
        // A null or empty value leaves the record unassigned, which makes the dialog appear below.
        if (added && !qv::isNullOrEmpty(value)) {
            // Plain records take the value through SetValue; formula records get Value and
            // Assigned set directly.
            if (auto *rec = dynamic_cast<TParamRec *>(added)) {
                rec->SetValue(value);
            } else {
                added->Value = value;
                added->Assigned = true;
            }
        }
    }
    if (query)
        query->close();

    // The dialog is needed when any plain record lacks a value or must always prompt; formula
    // records never force it.
    bool ask = false;
    for (const TParamRec *rec : paramList)
        ask = ask || !rec->Assigned || rec->AlwaysPrompt;
    if (ask) {
        // For example, with the default root and IdReport 42, the key is
        // Software\QEL\Reports\Reports\report42.
        const QString key = RegistryRoot + QStringLiteral("Reports\\report") + QString::number(IdReport);
        // Lives only for the dialog and is bound to PendingRememberedValues, which
        // RememberParamValues writes later.
        TDeferredRememberedValues deferred(PendingRememberedValues);
        if (!ShowReportParams(paramList, Connection, Caption, key, ParamCallback, UserData)) {
            // On a cancelled dialog, nothing is remembered and SetParamValue is never reached; the
            // caller sees a SilentAbort.
            PendingRememberedValues.clear();
            throw qv::data::SilentAbort();
        }
    }

    for (int j = 0; j < GetParamCount(); ++j) {
        if (!IsInputParam(j))
            continue;
        // Each input parameter is reset to null first, so one with no matching record ends up null
        // rather than keeping an earlier run's value.
        SetParamValue(j, qv::nullVariant());
        const QString name = ParamName(j);
        const TParamBase *found = nullptr;
        // Plain records are searched before formulas, so a name present in both takes the plain
        // record's value.
        if (int k = IndexOfParam(paramList, name); k >= 0)
            found = paramList.at(k);
        else if (int f = IndexOfParam(formulaList, name); f >= 0)
            found = formulaList.at(f);
        if (found) {
            QVariant value = found->Value;
            SetParamValue(j, value);
            if (ParamCallback)
                ParamCallback(UserData, 1, name, value);
        }
    }
    return true;
}

// ---------------------------------------------------------------- the registry

namespace {

// A function-local static is built on first use, so registration from other translation units does
// not depend on static initialisation order.
std::vector<std::unique_ptr<TCMPrintEngine>> &reportEngineList()
{
    static std::vector<std::unique_ptr<TCMPrintEngine>> engines;
    return engines;
}

} // namespace

void RegisterReportEngine(std::unique_ptr<TCMPrintEngine> Engine)
{
    // A null engine is ignored rather than stored.
    if (Engine)
        reportEngineList().push_back(std::move(Engine));
}

int GetReportEngineCount()
{
    return static_cast<int>(reportEngineList().size());
}

TCMPrintEngine *GetReportEngine(int Index)
{
    auto &engines = reportEngineList();
    // An out-of-range index yields nullptr instead of throwing.
    return Index >= 0 && Index < static_cast<int>(engines.size()) ? engines.at(Index).get() : nullptr;
}

TCMPrintEngine *FindReportEngine(const QString &ClassName)
{
    for (const auto &engine : reportEngineList()) {
        // Compares only each engine's own class name, not its ancestors; the first match in
        // registration order wins.
        if (engine->ClassName().compare(ClassName, Qt::CaseInsensitive) == 0)
            return engine.get();
    }
    return nullptr;
}

void SetEngineDesignHandler(const QString &EngineClass, const TEngineDesignHandler &Handler)
{
    for (const auto &engine : reportEngineList()) {
        // Uses InheritsFrom, so naming a base class reaches every descendant; an empty handler
        // clears them all.
        if (engine->InheritsFrom(EngineClass))
            engine->DesignHandler = Handler;
    }
}

TCMPrintEngine *GetConnectedReportEngine(const QString &ClassName, qv::data::Connection *Connection,
                                         const QString &RegistryRoot)
{
    TCMPrintEngine *engine = FindReportEngine(ClassName);
    // dynamic_cast of nullptr gives nullptr, so an unknown class name or an engine that is not a
    // parameter engine passes straight through.
    if (auto *paramEngine = dynamic_cast<TParamEngine *>(engine)) {
        paramEngine->Connection = Connection;
        paramEngine->ParamConnection = Connection;
        // An empty RegistryRoot falls back to DefaultRegistryRoot through SetRegistryRoot.
        paramEngine->SetRegistryRoot(RegistryRoot);
    }
    return engine;
}

void RegisterReportEngines()
{
    // The engines themselves come with their own libraries, which register here in the order
    // Crystal, functions, SQL, text, Excel, Word. Output files of earlier runs are cleared on a thread of
    // their own: a folder of many files would otherwise hold up the program's start, and a file a report
    // writes meanwhile is new, so the clearing leaves it alone.
    QThreadPool::globalInstance()->start([] { DeleteStaleReportOutputFiles(); });
    // The Crystal engine is registered here directly and receives its design handler right away;
    // the other engines register through their libraries' functions.
    RegisterReportEngine(std::make_unique<TCrystalReportsEngine>());
    SetEngineDesignHandler(QStringLiteral("TCrystalReportsEngine"), OpenCrystalReportFile);
    RegisterFunctionsEngines();
    RegisterTextEngine();
    RegisterExcelEngine();
    RegisterWordEngine();
}

void UnregisterReportEngines()
{
    auto &engines = reportEngineList();
    // Handlers are dropped first; pop_back then destroys the engines from the last registered back
    // to the first.
    for (auto &engine : engines)
        engine->DesignHandler = nullptr;
    while (!engines.empty())
        engines.pop_back();
}
