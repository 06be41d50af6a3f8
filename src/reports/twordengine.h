#pragma once

#include "reports/txmlengine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace qv {
class RtfFiller;
struct RtfFunctionArgument;
} // namespace qv
namespace qv::data {
class DataSource;
class Query;
} // namespace qv::data

// The Word export engine "Экспорт в MS Word": fills an RTF layout (the template's TemplateName, else the
// report file with ".rtf") from the queries of the template's "commands" with our RTF filler
// (doc/formats/rtf-template.md), writes the result as a report output file and opens it in the desktop's
// word processor, or prints it through the office when the report is not shown.
//
// The layout addresses each query by its element name. A command with a "master" attribute is a detail
// of the named command: the data layer reads it again whenever the master moves, its parameters taking
// the master's same-named fields. Commands named by "functions" are not handed to the layout; the
// template function "func" runs them with its arguments as Param1, Param2, ... "Counter" counts.
//
// Only the engine's own output file is handed to the desktop; nothing from a layout or from data is
// ever opened.
class TWordEngine : public TXMLEngine {
public:
    TWordEngine();
    ~TWordEngine() override;
    QStringList ClassNames() const override;

    bool CanPrint() override;
    void GetEngineName(QString &Name) override;
    void Execute(const QString &ReportFile, const QString &Caption, bool Show, const TParamCallback &ParamCallback,
                 void *UserData, int IdReport, QVariant &Result) override;

    // Makes the filler of a run: LayoutFile in, a new report output file out (listed in
    // ReportOutputFiles), the functions "func" and "Counter" registered.
    void CreateRtfFiller(const QString &LayoutFile);
    // Makes the detail query a detail of the master query (both found by name in Queries): the detail's
    // untyped parameters take the types of the master's same-named fields and the master is opened.
    // Without the master nothing is linked.
    void LinkMasterDetail(const QString &DetailName, const QString &MasterName,
                          const std::vector<qv::data::Query *> &Queries);
    // The index of the query whose name (its object name) is Name, letter case included; -1 when there is
    // none or no list.
    static int IndexOfDataSetName(const QString &Name, const std::vector<qv::data::Query *> *List);

    // The template functions: the first field of a reserved query's first row for the parameters Param1...
    // (empty text without such a query or row), and counter n (0 to 99; 0 without an argument) increased.
    QString CalcFuncUDF(const QList<qv::RtfFunctionArgument> &Arguments);
    QString CalcCounterUDF(const QList<qv::RtfFunctionArgument> &Arguments);

    // 100 counters, set to 0 at the start of every run.
    std::vector<int> Counters;
    std::unique_ptr<qv::RtfFiller> RtfFiller;
    QStringList UdfList;
    // The queries handed to the filler, in template order, and those reserved for "func".
    std::vector<std::unique_ptr<qv::data::Query>> DataSets;
    std::vector<std::unique_ptr<qv::data::Query>> FunctionDataSets;
    std::vector<std::unique_ptr<qv::data::DataSource>> DataSources;
    // The output file of the last run (empty before one).
    QString OutputFile;

    // How a run that is not shown prints the document: through the office's word processor to the
    // default printer unless replaced (tests print into a file).
    using TDocumentPrinter = std::function<void(const QString &Path)>;
    static TDocumentPrinter SetDocumentPrinter(TDocumentPrinter Printer);
    static void PrintDocument(const QString &Path);

private:
    std::vector<qv::data::Query *> FunctionQueries() const;
    void FreeRun();
};

// Every output file the Word engine wrote while the program runs, in order.
QStringList &ReportOutputFiles();

// Registers the Word engine with the XML template editor as its design handler.
void RegisterWordEngine();
