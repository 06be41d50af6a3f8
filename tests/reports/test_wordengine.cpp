// The Word export engine against the reference database: the layout's data sets, master and detail,
// the reserved queries of "func" with their parameter typing, "Counter", output names, the layout's
// place, failures shown in the message box, opening and printing the result, and its registration.

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/query.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/rtf/rtfdocument.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/reportfiles.h"
#include "reports/tcmprintengine.h"
#include "reports/twordengine.h"

#include "qvtest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Tests the Word export engine end to end. Each test writes a template XML and an RTF layout into
// a temporary directory, runs the engine, and reads the written RTF back as plain text. The
// fixture swaps the desktop opener, the document printer, the message boxes and the parameter
// dialog for recorders. Tests then check those recorded lists. SetUp installs the recorders before
// any run, and TearDown puts back the handlers it saved.
const char *const wordRubricsSql =
    "SELECT * FROM (VALUES (1, 'Наука'), (2, 'Спорт'), (3, 'Пусто')) v(IdRubric, Name) ORDER BY IdRubric";
// The detail query keeps only the articles whose IdRubric matches the master's current row. Rubric
// 3 has no articles, so its detail is empty.
const char *const wordArticlesSql = "SELECT Title FROM (VALUES (1, 'Атом'), (1, 'Квант'), (2, 'Мяч')) a(IdRubric, Title) "
                                    "WHERE IdRubric = :IdRubric ORDER BY Title";

// Every test gets a fresh temporary directory, engine and set of recording lists. The lists grow
// across repeated runs within one test.
class WordEngineRun : public testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT here ends the test before anything runs when the temporary directory can't be
        // made.
        ASSERT_TRUE(dir.isValid());
        conn.setConnectionString(qvtest::database().connectionString());
        conn.open();
        engine.Connection = &conn;
        engine.ParamConnection = &conn;
        // Opened paths are recorded instead of launched. run() reads the last one back.
        qv::CalcSpreadsheet::setDesktopOpener([this](const QString &path) { opened << path; });
        // The old printer, message box handler and dialog handler are kept so TearDown can restore
        // them.
        previousPrinter = TWordEngine::SetDocumentPrinter([this](const QString &path) { printed << path; });
        // Every box answers 0 and its text is recorded. Failure tests count these texts and match
        // their endings.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            messages << text;
            return 0;
        });
        // The dialog records each parameter's name in list order and returns true, as if the user
        // confirmed it.
        previousDialog = SetShowReportParamsHandler([this](const QList<TParamRec *> &list, qv::data::Connection *,
                                                           const QString &, const QString &, const TParamCallback &,
                                                           void *) {
            for (TParamRec *rec : list)
                asked << rec->Name;
            return true;
        });
    }
    void TearDown() override
    {
        // A lambda that ignores the path replaces the one capturing this, so no hook points at a
        // destroyed fixture after the test.
        qv::CalcSpreadsheet::setDesktopOpener([](const QString &) {});
        TWordEngine::SetDocumentPrinter(previousPrinter);
        SetMessageBoxHandler(previousBoxes);
        SetShowReportParamsHandler(previousDialog);
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // A failed open is only reported by the EXPECT. The path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
    // The template report.xml and its layout report.rtf (the body in an RTF document of code page 1251).
    QString report(const QString &xml, const QString &body)
    {
        // The layout is written as report.rtf beside report.xml. With no TemplateName the engine
        // looks for the layout named after the XML, as the nolayout test shows.
        writeFile(QStringLiteral("report.rtf"), layout(body));
        return writeFile(QStringLiteral("report.xml"), xml.toUtf8());
    }
    static QByteArray layout(const QString &body)
    {
        // The body is encoded in code page 1251 to match the \ansicpg1251 header and the Cyrillic
        // charset 204, so Cyrillic text reads back unchanged.
        return "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 " + qv::toCp1251(body) + "}";
    }
    // Runs the report; the text of the written document (empty when nothing was opened or printed).
    QString run(const QString &file, bool show = true)
    {
        // The result starts at 1, so the null check proves Execute actually assigned it.
        QVariant result = 1;
        engine.Execute(file, QStringLiteral("Отчёт"), show, {}, nullptr, 0, result);
        EXPECT_TRUE(qv::isNull(result));
        // A shown report is read from the opened list and a printed one from the printed list. For
        // example, PrintsWhenNotShown calls run(file, false).
        const QStringList &done = show ? opened : printed;
        if (done.isEmpty())
            return QString();
        // The last path is used because earlier runs in the same test stay in the list.
        return documentText(done.last());
    }
    static QString documentText(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing %1>").arg(path);
        QTextDocument doc;
        QString error;
        // A layout the reader refuses is reported with its error text.
        EXPECT_TRUE(qv::rtf::readRtf(f.readAll(), &doc, &error)) << error.toStdString();
        return doc.toPlainText();
    }

    QTemporaryDir dir;
    qv::data::Connection conn;
    TWordEngine engine;
    QStringList opened;
    QStringList printed;
    QStringList messages;
    QStringList asked;
    TWordEngine::TDocumentPrinter previousPrinter;
    MessageBoxHandler previousBoxes;
    TShowReportParamsHandler previousDialog;
};

// Gives the rubrics master and the articles detail. Extra commands go inside commands, and the
// caller closes the report itself or first appends functions and params.
QString wordCommands(const QString &extra = QString())
{
    return QStringLiteral("<report><commands><rubrics><![CDATA[%1]]></rubrics>"
                          "<articles master=\"rubrics\"><![CDATA[%2]]></articles>%3</commands>")
        .arg(QString::fromUtf8(wordRubricsSql), QString::fromUtf8(wordArticlesSql), extra);
}

} // namespace

TEST_F(WordEngineRun, FillsMasterAndDetailFromTheTemplatesCommands)
{
    // The detail's parameter is not declared anywhere: it takes the type of the master's field.
    const QString file = report(wordCommands() + QStringLiteral("</report>"),
                                QStringLiteral("[[#rubrics]][[rubrics.Name]]:[[#articles]] [[articles.Title]][[/articles]]"
                                               "\\par [[/rubrics]]"));
    // Наука gets Атом and Квант sorted by Title, Спорт gets Мяч, and Пусто has only its colon.
    // Each \par reads back as a newline.
    EXPECT_EQ(run(file), QStringLiteral("Наука: Атом Квант\nСпорт: Мяч\nПусто:\n"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], engine.OutputFile);
    EXPECT_TRUE(ReportOutputFiles().contains(engine.OutputFile));
    // The file name starts with "Отчет(" even though the title passed is "Отчёт".
    EXPECT_TRUE(QFileInfo(engine.OutputFile).fileName().startsWith(QStringLiteral("Отчет(")));
    EXPECT_TRUE(engine.DataSets.empty() && engine.FunctionDataSets.empty() && engine.DataSources.empty())
        << "the run's queries are freed";
    EXPECT_FALSE(engine.Template);
}

TEST_F(WordEngineRun, HandsTheLayoutOnlyTheQueriesNotReservedForFunctions)
{
    // Only author is reserved. g names an unknown command and h names none, and neither adds a
    // message.
    const QString xml = wordCommands(QStringLiteral("<title><![CDATA[SELECT 'Заголовок' AS T]]></title>"
                                                    "<author><![CDATA[SELECT 'x' AS A]]></author>")) +
                        QStringLiteral("<functions><f command=\"author\"/><g command=\"missing\"/><h/></functions></report>");
    // The reserved query is not a data set of the layout.
    EXPECT_EQ(run(report(xml, QStringLiteral("[[title.T]] [[author.A]]"))), QString());
    ASSERT_EQ(messages.size(), 1);
    // The failure ends with the line and column of the field that used the reserved name.
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("строка 1, столбец 74: нет набора данных \"author\""))) << messages[0].toStdString();
    EXPECT_TRUE(opened.isEmpty()) << "a failed fill opens nothing";
    messages.clear();
    // A field outside any region takes the first row, so rubrics.Name gives Наука.
    EXPECT_EQ(run(report(xml, QStringLiteral("[[title.T]] [[rubrics.Name]]"))), QStringLiteral("Заголовок Наука"));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WordEngineRun, FuncRunsTheReservedQueryWithTypedParameters)
{
    // Param1..Param4 typed by the template's parameters (integer, float, date, text): a constant argument
    // is converted by that type.
    const QString typedXml =
        wordCommands(QStringLiteral("<typed><![CDATA[SELECT CAST(:Param1 + 1 AS text) || ';' || CAST(:Param2 * 2 AS text) "
                                    "|| ';' || TO_CHAR(:Param3 + interval '1 day', 'YYYY-MM-DD') || ';' || :Param4 || '!']]>"
                                    "</typed>")) +
        QStringLiteral("<functions><f command=\"typed\"/></functions>"
                       "<params><p1 name=\"Param1\" datatype=\"ptInt\"/><p2 name=\"Param2\" datatype=\"ptFloat\"/>"
                       "<p3 name=\"Param3\" datatype=\"ptDate\"/><p4 name=\"Param4\" datatype=\"ptString\"/></params>"
                       "</report>");
    // Tracing the arguments: 41 + 1 gives 42, the text "2,5" read as a float with a decimal comma
    // gives 2.5 * 2 = 5, and 05.03.2024 read as day.month.year plus a day gives 2024-03-06.
    EXPECT_EQ(run(report(typedXml, QStringLiteral("[[func(\"typed\", 41, \"2,5\", \"05.03.2024\", \"abc\")]]"))),
              QStringLiteral("42;5;2024-03-06;abc!"));
    // The declared parameters are put to the dialog in their declaration order.
    EXPECT_EQ(asked, (QStringList{"Param1", "Param2", "Param3", "Param4"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // Untyped parameters: a field argument gives its type and value, a constant makes a text; arguments
    // without a parameter of their number are left out; no reserved query or no row gives nothing.
    const QString xml = wordCommands(QStringLiteral(
                            "<field><![CDATA[SELECT CAST(:Param1 * 10 AS text) || ' ' || :Param2]]></field>"
                            "<untyped><![CDATA[SELECT 'u:' || :Param7 || pg_typeof(:Param7)::text]]></untyped>"
                            "<empty><![CDATA[SELECT 1 WHERE false]]></empty>")) +
                        QStringLiteral("<functions><g command=\"field\"/><h command=\"untyped\"/><i command=\"empty\"/>"
                                       "</functions></report>");
    // Tracing the calls: field gives IdRubric*10 and Name per row. untyped uses only Param7, so
    // "seven" binds as text and arguments one to six are dropped. empty returns no row, and
    // "nothing" and rubrics are not reserved, so all three give empty text without a message.
    const QString text = run(report(
        xml, QStringLiteral("[[#rubrics]][[func(\"field\", rubrics.IdRubric, rubrics.Name)]],[[/rubrics]]|"
                            "[[func(\"untyped\", 1, 2, 3, 4, 5, 6, \"seven\")]]|[[func(\"empty\")]]|[[func(\"nothing\", 1)]]|"
                            "[[func(\"rubrics\")]]")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(text, QStringLiteral("10 Наука,20 Спорт,30 Пусто,|u:seventext|||"));
}

TEST_F(WordEngineRun, CountersCountPerNumberAndStartAgainEachRun)
{
    const QString file = report(wordCommands() + QStringLiteral("</report>"),
                                QStringLiteral("[[#rubrics]][[Counter()]].[[Counter(3)]].[[Counter()]].[[Counter(rubrics.IdRubric)]] "
                                               "[[/rubrics]]"));
    // Tracing the counters: on row one Counter() gives 1, Counter(3) gives 1, Counter() gives 2
    // and Counter(1) gives 1. On row three Counter(3) is already at 3 when Counter(IdRubric = 3)
    // raises it to 4.
    EXPECT_EQ(run(file), QStringLiteral("1.1.2.1 3.2.4.1 5.3.6.4 "));
    EXPECT_EQ(run(file), QStringLiteral("1.1.2.1 3.2.4.1 5.3.6.4 ")) << "counters start from 0 on every run";
    // Each run writes a new output file.
    EXPECT_NE(opened[0], opened[1]);

    struct Case {
        const char *call;
        const char *reason;
    };
    // A number outside 0..99 and a non-integer each give one message with its reason.
    const Case cases[] = {
        {"[[Counter(100)]]", "функция \"Counter\": счётчика 100 нет: номера счётчиков от 0 до 99"},
        {"[[Counter(-1)]]", "функция \"Counter\": счётчика -1 нет: номера счётчиков от 0 до 99"},
        {"[[Counter(\"x\")]]", "функция \"Counter\": номер счётчика \"x\" не целое число"},
    };
    for (const Case &c : cases) {
        messages.clear();
        // Every case sits right after the same layout header, so every message gives the same
        // column.
        run(report(QStringLiteral("<report/>"), QString::fromUtf8(c.call)));
        ASSERT_EQ(messages.size(), 1) << c.call;
        EXPECT_TRUE(messages[0].endsWith(QStringLiteral("строка 1, столбец 62: ") + QString::fromUtf8(c.reason)))
            << messages[0].toStdString();
    }
}

TEST_F(WordEngineRun, OutputFilesAreNamedByTheMillisecondAndNeverTwice)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9, 42));
    const QString a = ReportOutputFile(QStringLiteral(".rtf"), now);
    const QString b = ReportOutputFile(QStringLiteral(".rtf"), now);
    // The name is yymmdd-hhmmss followed by the milliseconds: 2024-03-05 14:07:09.042 becomes
    // 240305-140709042.
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("Отчет(240305-140709042).rtf"));
    EXPECT_NE(a, b);
    QFile::remove(a);
    QFile::remove(b);

    const QString file = report(QStringLiteral("<report/>"), QStringLiteral("x"));
    run(file);
    run(file);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[0], opened[1]);
    const QStringList &all = ReportOutputFiles();
    EXPECT_TRUE(all.contains(opened[0]) && all.contains(opened[1]));
}

TEST_F(WordEngineRun, TakesTheLayoutTheTemplateNames)
{
    // other.rtf says другой. The TemplateName path wins over report.rtf beside the XML.
    writeFile(QStringLiteral("other.rtf"), layout(QStringLiteral("другой")));
    const QString file = report(QStringLiteral("<report TemplateName=\"%1\"/>").arg(dir.filePath(QStringLiteral("other.rtf"))),
                                QStringLiteral("свой"));
    EXPECT_EQ(run(file), QStringLiteral("другой"));
    EXPECT_EQ(run(report(QStringLiteral("<report/>"), QStringLiteral("свой"))), QStringLiteral("свой"));
}

TEST_F(WordEngineRun, ShowsFillFailuresAndPassesQueryFailuresOn)
{
    // A missing layout: shown, not passed on.
    const QString file = writeFile(QStringLiteral("nolayout.xml"), "<report/>");
    EXPECT_NO_THROW(run(file));
    ASSERT_EQ(messages.size(), 1);
    // The expected layout path takes the XML's base name, so nolayout.xml leads to nolayout.rtf.
    EXPECT_EQ(messages[0], QStringLiteral("Шаблон RTF \"%1\": файл не найден").arg(dir.filePath(QStringLiteral("nolayout.rtf"))));
    EXPECT_TRUE(opened.isEmpty());

    // A missing template, and SQL that fails, go to the caller.
    EXPECT_THROW(run(dir.filePath(QStringLiteral("absent.xml"))), qv::Exception);
    EXPECT_THROW(run(report(QStringLiteral("<report><commands><a>SELECT * FROM no_such_table</a></commands></report>"),
                            QStringLiteral("x"))),
                 std::exception);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(engine.DataSets.empty());
}

TEST_F(WordEngineRun, RunsWithoutCommandsOrWithoutTheNamedMaster)
{
    EXPECT_EQ(run(report(QStringLiteral("<report/>"), QStringLiteral("Только текст"))), QStringLiteral("Только текст"));
    // A master that names no command leaves solo a plain data set.
    EXPECT_EQ(run(report(QStringLiteral("<report><commands><solo master=\"nobody\">SELECT 'один' AS T</solo></commands></report>"),
                         QStringLiteral("[[solo.T]]"))),
              QStringLiteral("один"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(WordEngineRun, PrintsWhenNotShown)
{
    const QString text = run(report(wordCommands() + QStringLiteral("</report>"), QStringLiteral("[[rubrics.Name]]")), false);
    EXPECT_EQ(text, QStringLiteral("Наука"));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], engine.OutputFile);
}

TEST_F(WordEngineRun, DataSetNamesKeepTheirCase)
{
    qv::data::Query a;
    a.setObjectName(QStringLiteral("Rubrics"));
    qv::data::Query b;
    b.setObjectName(QStringLiteral("rubrics"));
    const std::vector<qv::data::Query *> list{&a, &b};
    // The lookup matches case exactly. The two names differ only in case, RUBRICS matches neither,
    // and a null list gives -1.
    EXPECT_EQ(TWordEngine::IndexOfDataSetName(QStringLiteral("rubrics"), &list), 1);
    EXPECT_EQ(TWordEngine::IndexOfDataSetName(QStringLiteral("Rubrics"), &list), 0);
    EXPECT_EQ(TWordEngine::IndexOfDataSetName(QStringLiteral("RUBRICS"), &list), -1);
    EXPECT_EQ(TWordEngine::IndexOfDataSetName(QStringLiteral("rubrics"), nullptr), -1);
}

TEST_F(WordEngineRun, IsRegisteredWithTheTemplateEditor)
{
    // Unregistering first makes the lookup see only what RegisterReportEngines adds. The last line
    // unregisters again so later tests start clean.
    UnregisterReportEngines();
    RegisterReportEngines();
    TCMPrintEngine *found = FindReportEngine(QStringLiteral("twordengine"));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->InheritsFrom(QStringLiteral("TXMLEngine")));
    EXPECT_EQ(found->EngineName(), QStringLiteral("Экспорт в MS Word"));
    EXPECT_TRUE(found->CanPrint());
    EXPECT_TRUE(static_cast<bool>(found->DesignHandler));
    UnregisterReportEngines();
}
