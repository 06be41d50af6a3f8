// Opening RTF written by another program in an editor, as "Открыть файл..." does (the editor's RTF
// paste): 10 MB of paragraphs with bold and italic runs, tables of 4 x 3 cells and numbered lists, as a
// word processor writes them. Also half and a quarter of that, to show how the time grows with the size.
//
// Run: bench_richview_rtfopen --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// BM_RtfOpenList opens one long numbered list (1, 2 and 4 MB): the time grows as the size does.
// BM_RtfOpenDeepList opens one long list of items at level 1 or at level 2 (0.5 and 1 MB): the same.
//
// The first repetition of each size is the slowest: opening 10 MB takes about 200 MB, and memory a
// process touches for the first time costs much more than memory it freed and takes again (on
// virtual machines most of all). The median is of the later ones; the first is the single open of a
// file in a program that has not held that much memory before.

#include "../widgetbenchmain.h"

#include "platform/richview/rvedit.h"

#include <QMimeData>

#include <memory>

namespace {

RvStyleSheet rtfOpenSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Times New Roman");
    sheet.TextStyles[0].SpecialSize = 12;
    RvTextStyle bold = sheet.TextStyles[0];
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Numbers");
    RvListLevel level;
    level.ListType = RvListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    numbers.Levels = {level};
    sheet.ListStyles.append(numbers);
    RvListStyle outline;
    outline.StyleName = QStringLiteral("Outline");
    for (int k = 0; k < 3; ++k) {
        RvListLevel l = level;
        l.FormatString =
            QStringList{QStringLiteral("%0:s."), QStringLiteral("%0:s.%1:s."), QStringLiteral("%0:s.%1:s.%2:s.")}.at(k);
        outline.Levels.append(l);
    }
    sheet.ListStyles.append(outline);
    return sheet;
}

// About `bytes` of RTF.
QByteArray rtfOpenInput(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n"
                     "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
                     "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}\n"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
    const QByteArray words = "\\'d2\\'e5\\'ea\\'f1\\'f2 text of a report line with some words in it ";
    int n = 0;
    while (rtf.size() < bytes) {
        ++n;
        rtf += "\\pard\\plain\\f0\\fs24 Paragraph " + QByteArray::number(n) + ' ';
        for (int i = 0; i < 3; ++i)
            rtf += "{\\b " + words + "}" + words + "{\\i " + words + "}";
        rtf += "\\par\n";
        if (n % 10 == 0) {
            for (int r = 0; r < 4; ++r) {
                rtf += "\\trowd\\trgaph75\\cellx3000\\cellx6000\\cellx9000\n";
                for (int c = 0; c < 3; ++c)
                    rtf += "\\pard\\plain\\intbl\\f0\\fs24 Cell " + QByteArray::number(r) + '.' + QByteArray::number(c) +
                           " {\\b " + words + "}\\cell\n";
                rtf += "\\row\n";
            }
        }
        if (n % 15 == 0)
            for (int i = 1; i <= 5; ++i)
                rtf += "{\\listtext\\pard\\plain " + QByteArray::number(i) + ".\\tab}\\pard\\plain\\ls1\\ilvl0\\fi-360\\li720 " +
                       "Item " + QByteArray::number(i) + ' ' + words + "\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

// Times pasting rtf into a fresh editor as an opened file is read, once per iteration; making and
// freeing the editor is not timed.
void timeOpening(benchmark::State &state, const QByteArray &rtf)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<RvDocument>();
        doc->setStyleSheet(rtfOpenSheet());
        auto edit = std::make_unique<RvEdit>();
        edit->resize(1280, 1024);
        edit->setRvDocument(doc.get());
        QMimeData mime;
        mime.setData(QStringLiteral("text/rtf"), rtf);
        state.ResumeTiming();
        if (!edit->pasteAs(&mime, QStringLiteral("text/rtf")))
            state.SkipWithError("not read");
        state.PauseTiming();
        state.counters["MB"] = double(rtf.size()) / (1024 * 1024);
        state.counters["characters"] = double(doc->textDocument()->characterCount());
        edit.reset();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_RtfOpen(benchmark::State &state)
{
    const QByteArray rtf = rtfOpenInput(state.range(0) * 1024 * 1024 / 4);
    timeOpening(state, rtf);
}
// The argument is the size in quarters of a megabyte: 2.5, 5 and 10 MB.
BENCHMARK(BM_RtfOpen)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);

// About `bytes` of one numbered list that runs through the whole text, a paragraph between its items,
// each item showing the number that follows on: each marker's number is counted on from the one before.
QByteArray rtfListInput(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n"
                     "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
                     "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}\n"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
    int n = 0;
    while (rtf.size() < bytes) {
        ++n;
        rtf += "{\\listtext\\pard\\plain " + QByteArray::number(n) + ".\\tab}\\pard\\plain\\ls1\\ilvl0\\fi-360\\li720 Item " +
               QByteArray::number(n) + " of the list with some words in it\\par\n"
               "\\pard\\plain A paragraph between the items of the list\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

void BM_RtfOpenList(benchmark::State &state)
{
    const QByteArray rtf = rtfListInput(state.range(0) * 1024 * 1024 / 4);
    timeOpening(state, rtf);
}
// 1, 2 and 4 MB.
BENCHMARK(BM_RtfOpenList)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// About `bytes` of one list of three levels: one item at level 0 and one at level 1, then items at
// `level` (1 or 2) only, a paragraph between them, each showing the number that follows on: each
// marker's numbers are counted on from its sibling before it.
QByteArray rtfDeepListInput(qsizetype bytes, int level)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n"
                     "{\\*\\listtable{\\list\\listtemplateid2"
                     "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
                     "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}\\fi-360\\li1080}"
                     "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'06\\'00.\\'01.\\'02.;}{\\levelnumbers\\'01\\'03\\'05;}"
                     "\\fi-360\\li1440}\\listid2}}\n"
                     "{\\*\\listoverridetable{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n"
                     "{\\listtext\\pard\\plain 1.\\tab}\\pard\\plain\\ls2\\ilvl0\\fi-360\\li720 The list\\par\n";
    if (level == 2)
        rtf += "{\\listtext\\pard\\plain 1.1.\\tab}\\pard\\plain\\ls2\\ilvl1\\fi-360\\li1080 Its first part\\par\n";
    const QByteArray prefix = level == 2 ? "1.1." : "1.";
    int n = 0;
    while (rtf.size() < bytes) {
        ++n;
        rtf += "{\\listtext\\pard\\plain " + prefix + QByteArray::number(n) + ".\\tab}\\pard\\plain\\ls2\\ilvl" +
               QByteArray::number(level) + "\\fi-360\\li1440 Item " + QByteArray::number(n) +
               " of the list with some words in it\\par\n"
               "\\pard\\plain A paragraph between the items of the list\\par\n";
    }
    rtf += "}\n";
    return rtf;
}

// Opens one long list below level 0: the first argument is its size in quarters of a megabyte, the
// second the level of its items (1 or 2).
void BM_RtfOpenDeepList(benchmark::State &state)
{
    const QByteArray rtf = rtfDeepListInput(state.range(0) * 1024 * 1024 / 4, int(state.range(1)));
    timeOpening(state, rtf);
}
// 0.5 and 1 MB at level 1 and at level 2.
BENCHMARK(BM_RtfOpenDeepList)
    ->Args({2, 1})
    ->Args({4, 1})
    ->Args({2, 2})
    ->Args({4, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
