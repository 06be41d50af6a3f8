/*
 * Exports a report through an RTF layout. Execute loads the XML template, gathers the parameters
 * and builds the filler, then creates one query per "commands" element and links details to
 * masters. It then moves the queries named under "functions" aside for "func" and opens the rest
 * for the layout. The filler reads those queries through WordQueryDataSet adapters and calls back
 * into CalcFuncUDF and CalcCounterUDF while it writes. The output path is recorded in
 * ReportOutputFiles, then opened on the desktop or printed, and a Cleanup guard calls FreeRun on
 * every exit.
 */
#include "reports/twordengine.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/office/rtffiller.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/data/basetype.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/reportfiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDomElement>

#include <algorithm>
#include <utility>

namespace {

// Gives tr() the TWordEngine context, so the messages of these free functions translate under that
// class.
struct WordTr {
    Q_DECLARE_TR_FUNCTIONS(TWordEngine)
};

// A query of the run as the filler sees it: named by its object name, fields with their display text.
class WordQueryDataSet : public qv::RtfDataSet {
public:
    explicit WordQueryDataSet(qv::data::Query *query) : m_query(query) {}

    QString name() const override { return m_query->objectName(); }
    void first() override { m_query->first(); }
    void next() override { m_query->next(); }
    // A closed query counts as ended, so the filler never steps through one that is not open.
    bool eof() const override { return !m_query->active() || m_query->eof(); }
    // Field names match ignoring case; the first match wins and -1 means no such field.
    int fieldIndex(const QString &name) const override
    {
        const QList<qv::data::Field *> &fields = m_query->fields();
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i)->fieldName().compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    qv::RtfFieldValue field(int index) const override
    {
        const qv::data::Field *f = m_query->fields().at(index);
        // A null field gives empty display text but still passes its value and its data type as a
        // plain int.
        return {f->isNull() ? QString() : f->displayText(), f->value(), int(f->dataType())};
    }

private:
    qv::data::Query *m_query;
};

// One printer shared by every engine; it stays empty until SetDocumentPrinter fills it, and
// PrintDocument falls back to the spreadsheet while it is empty.
TWordEngine::TDocumentPrinter &wordDocumentPrinter()
{
    static TWordEngine::TDocumentPrinter printer;
    return printer;
}

} // namespace

// Every output file created in this process, appended by CreateRtfFiller; Execute removes a name
// only when its document was never written.
QStringList &ReportOutputFiles()
{
    static QStringList files;
    return files;
}

TWordEngine::TWordEngine() = default;
TWordEngine::~TWordEngine() = default;

QStringList TWordEngine::ClassNames() const
{
    return QStringList{QStringLiteral("TWordEngine")} + TXMLEngine::ClassNames();
}

bool TWordEngine::CanPrint()
{
    return true;
}

void TWordEngine::GetEngineName(QString &Name)
{
    Name = WordTr::tr("Экспорт в MS Word");
}

// Returns the previous printer, so a caller can put it back afterwards.
TWordEngine::TDocumentPrinter TWordEngine::SetDocumentPrinter(TDocumentPrinter Printer)
{
    return std::exchange(wordDocumentPrinter(), std::move(Printer));
}

void TWordEngine::PrintDocument(const QString &Path)
{
    if (wordDocumentPrinter()) {
        wordDocumentPrinter()(Path);
        return;
    }
    qv::CalcSpreadsheet::shared().printTextDocument(Path, QString(), QString());
}

// Names must match exactly, case included; null entries are skipped, the first match wins, and a
// null list gives -1.
int TWordEngine::IndexOfDataSetName(const QString &Name, const std::vector<qv::data::Query *> *List)
{
    if (!List)
        return -1;
    for (std::size_t i = 0; i < List->size(); ++i) {
        if ((*List)[i] && (*List)[i]->objectName() == Name)
            return int(i);
    }
    return -1;
}

// Non-owning pointers in reservation order, valid only while FunctionDataSets still owns the
// queries.
std::vector<qv::data::Query *> TWordEngine::FunctionQueries() const
{
    std::vector<qv::data::Query *> list;
    for (const auto &query : FunctionDataSets)
        list.push_back(query.get());
    return list;
}

// Both user functions capture this, so the filler must not outlive the engine; FreeRun resets it
// before the template goes.
void TWordEngine::CreateRtfFiller(const QString &LayoutFile)
{
    OutputFile = ReportOutputFile(QStringLiteral(".rtf"));
    ReportOutputFiles().append(OutputFile);
    RtfFiller = std::make_unique<qv::RtfFiller>(LayoutFile, OutputFile);
    UdfList = QStringList{QStringLiteral("func"), QStringLiteral("Counter")};
    RtfFiller->addFunction(QStringLiteral("func"),
                           [this](const QList<qv::RtfFunctionArgument> &arguments) { return CalcFuncUDF(arguments); });
    RtfFiller->addFunction(QStringLiteral("Counter"), [this](const QList<qv::RtfFunctionArgument> &arguments) {
        return CalcCounterUDF(arguments);
    });
}

// A later query with the same name replaces an earlier one. A master equal to its detail is never
// found, because the first branch takes it. The master is opened here so the detail's parameter
// types can come from its fields. The source is kept in DataSources, because the detail only
// points at it.
void TWordEngine::LinkMasterDetail(const QString &DetailName, const QString &MasterName,
                                   const std::vector<qv::data::Query *> &Queries)
{
    qv::data::Query *detail = nullptr;
    qv::data::Query *master = nullptr;
    for (qv::data::Query *query : Queries) {
        if (query->objectName() == DetailName)
            detail = query;
        else if (query->objectName() == MasterName)
            master = query;
    }
    // A master that names no command leaves the detail on its own.
    if (!master)
        return;
    auto source = std::make_unique<qv::data::DataSource>();
    source->setDataSet(master);
    master->open();
    if (detail) {
        SetParamTypesFromFields(detail->parameters(), *master);
        detail->setDataSource(source.get());
    }
    DataSources.push_back(std::move(source));
}

// The first argument names a reserved query, and argument k fills parameter "Param<k>"; a
// parameter the query lacks is skipped. For "func(Total; 5; abc)", Param1 gets 5 converted by its
// type and Param2 gets "abc". The result is the first field of the first row as a string, or empty
// when nothing matches.
QString TWordEngine::CalcFuncUDF(const QList<qv::RtfFunctionArgument> &Arguments)
{
    using qv::data::FieldType;
    if (Arguments.isEmpty())
        return QString();
    const std::vector<qv::data::Query *> reserved = FunctionQueries();
    const int index = IndexOfDataSetName(Arguments.first().text, &reserved);
    if (index < 0)
        return QString();
    qv::data::Query *query = reserved[std::size_t(index)];
    // Closing first lets the new parameter values take effect on the open below; each call
    // therefore runs the query again.
    query->close();
    for (qsizetype k = 1; k < Arguments.size(); ++k) {
        qv::data::Parameter *param = query->parameters().findParam(QStringLiteral("Param%1").arg(k));
        if (!param)
            continue;
        const qv::RtfFunctionArgument &argument = Arguments.at(k);
        if (argument.isField) {
            // A field argument sets the type only on a parameter that has none, so a declared type
            // is kept.
            if (param->dataType() == FieldType::Unknown)
                param->setDataType(FieldType(argument.type));
            param->setValue(argument.value);
            continue;
        }
        const QString &text = argument.text;
        switch (param->dataType()) {
        case FieldType::Unknown:
            param->setDataType(FieldType::String);
            param->setValue(text);
            break;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::LargeInt: {
            const QVariant v = XmlParamTextValue(text, ptInt);
            // A null or string result is set as it came; any other is stored as a 64-bit integer.
            param->setValue(qv::isNull(v) || v.typeId() == QMetaType::QString ? v : QVariant(v.toLongLong()));
            break;
        }
        case FieldType::Boolean:
            param->setValue(XmlParamTextValue(text, ptLogical));
            break;
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            param->setValue(XmlParamTextValue(text, ptFloat));
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            param->setValue(XmlParamTextValue(text, ptDateTime));
            break;
        default:
            param->setValue(text);
            break;
        }
    }
    QString result;
    query->open();
    if (!query->eof() && !query->fields().isEmpty())
        result = query->fields().first()->asString();
    query->close();
    return result;
}

// The counter number comes from the first argument, field value or trimmed text, and is 0 with no
// arguments. Each call returns the incremented value, so "Counter(3)" gives "1" and then "2". The
// range follows Counters' size, which Execute sets to 100.
QString TWordEngine::CalcCounterUDF(const QList<qv::RtfFunctionArgument> &Arguments)
{
    int n = 0;
    if (!Arguments.isEmpty()) {
        const qv::RtfFunctionArgument &argument = Arguments.first();
        bool ok = false;
        n = argument.isField ? argument.value.toInt(&ok) : argument.text.trimmed().toInt(&ok);
        if (!ok)
            throw qv::Exception(WordTr::tr("номер счётчика \"%1\" не целое число").arg(argument.text));
    }
    if (n < 0 || n >= int(Counters.size()))
        throw qv::Exception(WordTr::tr("счётчика %1 нет: номера счётчиков от 0 до 99").arg(n));
    return QString::number(++Counters[std::size_t(n)]);
}

// Queries go before the data sources that details point at, then the filler, then the template.
void TWordEngine::FreeRun()
{
    DataSets.clear();
    FunctionDataSets.clear();
    DataSources.clear();
    RtfFiller.reset();
    FreeTemplate();
}

void TWordEngine::Execute(const QString &ReportFile, const QString &Caption, bool Show,
                          const TParamCallback &ParamCallback, void *UserData, int IdReport, QVariant &Result)
{
    // 1. No result; the hourglass until the end, failures included.
    Result = qv::nullVariant();
    // Values an earlier run left pending (it failed or was cancelled) are never this run's to remember.
    PendingRememberedValues.clear();
    FunctionDataSets.clear();
    // The cursor is only touched when a QApplication exists; a console run skips it.
    const bool gui = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (gui)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Its destructor also runs when loading, the parameter dialog or opening a query throws, so a
    // failed run still releases everything.
    struct Cleanup {
        TWordEngine *engine;
        bool gui;
        ~Cleanup()
        {
            engine->FreeRun();
            if (gui)
                QApplication::restoreOverrideCursor();
        }
    } cleanup{this, gui};

    // 2. The template and the layout.
    QString path = ReportFile;
    LoadTemplate(path);
    const QString layout = TemplateLayoutFile(path, QStringLiteral(".rtf"));
    // 3. The parameters (a cancelled dialog ends the run).
    PrepareReportParams(IdReport, Caption, ParamCallback, UserData);
    // 4. - 6.
    CreateRtfFiller(layout);
    RunPrepareCommands();
    // Fresh counters for each run, numbered 0 to 99.
    Counters.assign(100, 0);

    // 7. The queries in template order, then the master/detail links.
    std::vector<std::unique_ptr<qv::data::Query>> working;
    std::vector<qv::data::Query *> workingList;
    const QDomElement commands = RootChild(QStringLiteral("commands"));
    // All queries are created before any link, so a master may come after its detail in the
    // template.
    for (QDomElement e = commands.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        std::unique_ptr<qv::data::Query> query = CreateCommandQuery(XmlTemplateFirstText(e), true);
        query->setObjectName(e.tagName());
        workingList.push_back(query.get());
        working.push_back(std::move(query));
    }
    for (QDomElement e = commands.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.hasAttribute(QStringLiteral("master")))
            LinkMasterDetail(e.tagName(), e.attribute(QStringLiteral("master")), workingList);
    }

    // 8. The queries reserved for "func".
    const QDomElement functions = RootChild(QStringLiteral("functions"));
    if (!functions.isNull()) {
        for (QDomElement e = functions.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (!e.hasAttribute(QStringLiteral("command")))
                continue;
            const int index = IndexOfDataSetName(e.attribute(QStringLiteral("command")), &workingList);
            if (index < 0)
                continue;
            // Erasing from both vectors at the same index keeps working and workingList aligned. A
            // name reserved twice is found only once. Reserved queries are not opened here;
            // CalcFuncUDF opens them per call.
            FunctionDataSets.push_back(std::move(working[std::size_t(index)]));
            working.erase(working.begin() + index);
            workingList.erase(workingList.begin() + index);
        }
    }

    // 9. The rest goes to the layout, opened.
    DataSets = std::move(working);
    // A failure to open passes to the caller without a message; Cleanup still runs.
    for (const auto &query : DataSets)
        query->open();

    // 10. Fill, then open or print the result; failures here are shown, not passed on. A document that
    // could not be written whole is neither opened nor printed nor left behind.
    bool written = false;
    try {
        // The adapters only need to live through execute; the filler reads the queries through
        // them.
        std::vector<std::unique_ptr<WordQueryDataSet>> adapters;
        QList<qv::RtfDataSet *> sets;
        for (const auto &query : DataSets) {
            adapters.push_back(std::make_unique<WordQueryDataSet>(query.get()));
            sets.append(adapters.back().get());
        }
        RtfFiller->setDataSets(sets);
        RtfFiller->execute();
        // Set before remembering and opening, so a later failure keeps the complete file.
        written = true;
        RememberParamValues();
        if (Show)
            qv::CalcSpreadsheet::openWithDesktop(OutputFile);
        else
            PrintDocument(OutputFile);
    } catch (const std::exception &e) {
        if (!written) {
            DiscardReportOutputFile(OutputFile);
            ReportOutputFiles().removeAll(OutputFile);
        }
        // The cursor is restored before the message box appears, and the flag is cleared so
        // Cleanup does not restore it a second time.
        if (gui) {
            QApplication::restoreOverrideCursor();
            cleanup.gui = false;
        }
        ShowInfo(QString::fromUtf8(e.what()));
    }
    // 11. The queries and the template go with the cleanup.
}

void RegisterWordEngine()
{
    auto engine = std::make_unique<TWordEngine>();
    // The XML template editor serves as the design handler, as for the other template engines.
    engine->DesignHandler = EditXmlTemplate;
    RegisterReportEngine(std::move(engine));
}
