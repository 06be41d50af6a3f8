// The instance card: OpenInstance of a type whose stored layout holds 200 standard attribute controls
// (40 of them on two tab pages) with every value set, offscreen, from the call until the values are
// shown; then its parts apart: reading the layout text, binding the controls to the attributes, loading
// the values, and a second instance of the same type in the open card.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/standard/zrctrls.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"

#include <QCoreApplication>
#include <QDomCDATASection>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// kControls is the total number of attributes and controls, and BM_OpenInstance checks the card's
// control count against it; kOnTabs of them are split evenly over the two tab sheets, 20 on each,
// and the other 160 lie directly on the root panel.
constexpr int kControls = 200;
constexpr int kOnTabs = 40;

// Process-wide fixture built once before the benchmarks run and reached through cardBench: a
// scratch database holding one type with kControls attributes, the stored layout of its card and
// two saved instances of that type.
struct CardBenchSetup {
    QTemporaryDir dir;
    // The process id in the name keeps two benchmark processes running at once from using the same
    // scratch database.
    QString database = QStringLiteral("bench_instancecard_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> data;
    int type = 0, first = 0, second = 0;
    QString layout;

    CardBenchSetup()
    {
        // The variable points into the temporary directory and is set before
        // RegisterServerLibrary, which comes next; the file goes away with dir when the fixture is
        // destroyed.
        qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        if (qv::com::failed(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY))))
            qFatal("cannot register the controller library");
        // Each message box raised during setup or the runs prints its text to stderr, and the
        // handler returns 0 for every kind.
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            std::fprintf(stderr, "message: %s\n", qPrintable(text));
            return 0;
        });
        qv::registerControlClasses();
        RegisterCardsLibrary();
        RegisterStandardControls();

        // admin and connection are used right after this call and again in the destructor, so the
        // call has to leave both set.
        benchCreateScratchDatabase(database, admin, connection);
        data = std::make_unique<Tdm>(*connection);

        // The returned IdBaseType becomes the type of every attribute, layout and instance made
        // below.
        type = scalar("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Широкий', 'Wide') "
                      "returning IdBaseType").toInt();
        // Attribute types in turn: 1 decimal, 2 date, 3 boolean, 5 integer, 6 text, 7 string.
        connection->execute(QStringLiteral(
            "insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, Ordinal) "
            "select %1, t.IdBaseAttribType, t.DataKind, 'Атрибут ' || g, 'Wide.A' || g, g "
            "from generate_series(1, %2) g join MD_BaseAttribTypes t "
            "on t.IdBaseAttribType = (array[1, 2, 3, 5, 6, 7])[1 + g % 6]").arg(type).arg(kControls));
        // The layout text is kept so that BM_ReadLayout and BM_BindControls can read it again
        // without asking the database.
        layout = layoutText();
        // The stored size of 1300 x 1000 matches the size the benchmarks give the card before
        // opening it.
        qv::data::Command store;
        store.setConnection(connection.get());
        store.setCommandText(QStringLiteral("insert into APP_InstanceCards (IdBaseType, FormWidth, FormHeight, CardControls) "
                                            "values (:t, 1300, 1000, :c)"));
        // Parameters are taken by position: 0 is :t and 1 is :c, in the order they appear in the
        // statement.
        store.parameters().at(0)->setValue(type);
        store.parameters().at(1)->setValue(layout);
        store.execute();
        // The two instances differ only in the word inside their text values, so switching between
        // them changes the shown values but not the layout.
        first = saveInstance(QStringLiteral("первый"));
        second = saveInstance(QStringLiteral("второй"));
        // Cached data from the writes above is dropped so that the benchmarks read what was
        // stored.
        data->DropCaches();
    }

    // The data module and the connection are released first, because PostgreSQL refuses to drop a
    // database while sessions are still connected to it.
    ~CardBenchSetup()
    {
        data.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1").arg(database));
    }

    // Returns the first column of the first row of the query, for example the id produced by the
    // insert ... returning statement.
    QVariant scalar(const char *sql)
    {
        qv::data::Command cmd;
        cmd.setConnection(connection.get());
        cmd.setCommandText(QString::fromUtf8(sql));
        return cmd.open().valueAt(0, 0);
    }

    // Worked example: n = 4 gives classes[3], TZRMemoControl, and attribute 4 gets
    // (array[1,2,3,5,6,7])[5] = 6, which is text.
    static const char *controlClass(int n)
    {
        static const char *const classes[] = {"TZRDateControl", "TZRBoolControl", "TZRNumControl",
                                              "TZRMemoControl", "TZRTextControl", "TZRNumControl"};
        return classes[(n - 1) % 6]; // follows the attribute types of the statement above: 1 + n % 6
    }

    // Controls sit in four columns at Left 8, 318, 628 and 938, each 300 wide. The name is zrA<n>,
    // and AttribAlias 'Wide.A<n>' is the alias the insert gave attribute n.
    static QString controlBlock(int n, int top, const QString &indent)
    {
        return QStringLiteral("%1object zrA%2: %3\n%1  Left = %4\n%1  Top = %5\n%1  Width = 300\n%1  Height = 24\n"
                              "%1  AttribAlias = 'Wide.A%2'\n%1end\n")
            .arg(indent)
            .arg(n)
            .arg(QString::fromLatin1(controlClass(n)))
            .arg(8 + ((n - 1) % 4) * 310)
            .arg(top);
    }

    // Builds the nested object ... end text. On the root, rows of four are 28 apart, so n = 160
    // gets Top 8 + 39 * 28 = 1100. The page control goes below the last row, at Top 16 + 40 * 28 =
    // 1136.
    static QString layoutText()
    {
        QString text = QStringLiteral("object pRoot: TPanel\n  Left = 0\n  Top = 0\n  Width = 1280\n  Height = 980\n");
        const int onRoot = kControls - kOnTabs;
        for (int n = 1; n <= onRoot; ++n)
            text += controlBlock(n, 8 + ((n - 1) / 4) * 28, QStringLiteral("  "));
        text += QStringLiteral("  object pcPages: TPageControl\n    Left = 8\n    Top = %1\n    Width = 1260\n"
                               "    Height = 200\n    ActivePage = tsFirst\n")
                    .arg(16 + (onRoot / 4) * 28);
        // There are two sheets, tsFirst with caption '1' and tsSecond with caption '2'; ActivePage
        // above makes tsFirst the one shown.
        for (int page = 0; page < 2; ++page) {
            text += QStringLiteral("    object %1: TTabSheet\n      Caption = '%2'\n")
                        .arg(page == 0 ? QStringLiteral("tsFirst") : QStringLiteral("tsSecond"))
                        .arg(page + 1);
            for (int i = 0; i < kOnTabs / 2; ++i) {
                // Numbering continues after the root controls: page 0 holds 161 to 180 and page 1
                // holds 181 to 200. Top starts again at 8 on each sheet.
                const int n = onRoot + page * (kOnTabs / 2) + i + 1;
                text += controlBlock(n, 8 + (i / 4) * 28, QStringLiteral("      "));
            }
            text += QStringLiteral("    end\n");
        }
        // The first end closes the page control and the second closes the root panel.
        text += QStringLiteral("  end\nend\n");
        return text;
    }

    // Gets the type's instance XML for instance 0, puts a value into every attribute element and
    // saves it. The returned number is used later as the instance passed to OpenInstance.
    int saveInstance(const QString &word)
    {
        qv::xml::XmlDocument doc;
        data->LoadInstanceXML(type, 0, doc);
        const QDomElement attributes =
            doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
        int n = 0;
        for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            ++n;
            QString value;
            // The value kind uses the same 1 + n % 6 as the attribute types, with n counting
            // elements from 1. For example, n = 6 gives case 1 and the value "6.25", and n = 4
            // gives case 5 and a text value.
            switch (1 + n % 6) {
            case 1: value = QStringLiteral("%1.25").arg(n); break;
            // The day is 1 + n % 28 written as two digits, so it always lies between 01 and 28.
            case 2: value = QStringLiteral("2026-12-%1T10:30:00.000").arg(1 + n % 28, 2, 10, QChar(u'0')); break;
            case 3: value = QString::number(n % 2); break;
            case 4: value = QString::number(n * 7); break;
            default: value = QStringLiteral("%1 %2").arg(word).arg(n); break;
            }
            // Every existing child is removed first, so the new value is the element's only
            // content.
            while (!e.firstChild().isNull())
                e.removeChild(e.firstChild());
            e.appendChild(doc.dom().createCDATASection(value));
            e.setAttribute(QStringLiteral("action"), QString());
        }
        return data->SaveInstanceXML(0, doc);
    }
};

// Set in main's setup callback and cleared before the fixture is destroyed; the benchmarks read it
// only between those two points.
CardBenchSetup *cardBench = nullptr;

// Runs the events that are already queued once, so the painting and layout work that a call
// triggers is counted with that call.
void settle()
{
    QCoreApplication::processEvents();
}

// The whole opening: layout, binding and values of a new card, until they are shown.
void BM_OpenInstance(benchmark::State &state)
{
    // Creating, showing and settling the card is untimed, and so are the check and the
    // destruction; only OpenInstance and the events it queues are timed.
    for (auto _ : state) {
        state.PauseTiming();
        auto card = std::make_unique<TfrmInstanceCard>();
        card->resize(1300, 1000);
        card->show();
        settle();
        state.ResumeTiming();
        card->OpenInstance(cardBench->first, cardBench->type, true);
        settle();
        state.PauseTiming();
        if (card->Controls.size() != kControls)
            state.SkipWithError("the layout did not give every control");
        card.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenInstance)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Reading the stored layout text into the card's root.
void BM_ReadLayout(benchmark::State &state)
{
    // Only LoadLayoutText is timed; this card is never shown.
    for (auto _ : state) {
        state.PauseTiming();
        auto card = std::make_unique<TfrmInstanceCard>();
        state.ResumeTiming();
        card->LoadLayoutText(cardBench->layout);
        state.PauseTiming();
        card.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadLayout)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Wiring the read controls and binding them to the type's attributes.
void BM_BindControls(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto card = std::make_unique<TfrmInstanceCard>();
        // OpenInstance is not called here, so the type is set by hand before the controls are
        // bound.
        card->IdBaseType = cardBench->type;
        card->LoadLayoutText(cardBench->layout);
        state.ResumeTiming();
        card->WireControls();
        card->BindAttributes();
        state.PauseTiming();
        card.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BindControls)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Loading the values into the bound controls of an open card.
void BM_LoadValues(benchmark::State &state)
{
    // The card is opened once, outside the loop; each iteration loads values again into the
    // controls that are already bound.
    TfrmInstanceCard card;
    card.resize(1300, 1000);
    card.show();
    card.OpenInstance(cardBench->first, cardBench->type, true);
    settle();
    for (auto _ : state) {
        card.LoadValues();
        settle();
    }
}
BENCHMARK(BM_LoadValues)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A second instance of the same type in the open card: the layout stays, only the values change.
void BM_SecondInstanceOfTheType(benchmark::State &state)
{
    TfrmInstanceCard card;
    card.resize(1300, 1000);
    card.show();
    card.OpenInstance(cardBench->first, cardBench->type, true);
    settle();
    // Alternating between the two instances means every timed call opens a different instance than
    // the one currently shown.
    bool second = true;
    for (auto _ : state) {
        card.OpenInstance(second ? cardBench->second : cardBench->first, cardBench->type, true);
        settle();
        second = !second;
    }
}
BENCHMARK(BM_SecondInstanceOfTheType)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    // The setup callback builds the fixture. The teardown callback clears cardBench before
    // destroying it, so the global never points to a destroyed object.
    std::unique_ptr<CardBenchSetup> setup;
    return runWidgetBenchmarks(
        argc, argv,
        [&] {
            setup = std::make_unique<CardBenchSetup>();
            cardBench = setup.get();
        },
        [&] {
            cardBench = nullptr;
            setup.reset();
        });
}
