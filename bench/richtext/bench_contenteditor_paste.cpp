// A paste of RTF and HTML through the clipboard into the content editor ("Вставить", Ctrl+V) against
// opening the same text in an editor of its own (the editor's RTF or HTML read into an empty document, as
// "Открыть файл..." does and the 10 MB RTF benchmark times it). The paste goes into a short text at its
// end, in an editor opened by EditRichText with a host that answers its requests, as the card's text
// control opens it. Paragraphs of short lines with a bold and an italic run, 5,000 and 50,000 of them.
//
// Run: bench_contenteditor_paste --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The ratio of BM_Paste to BM_Open for the same format and count is the cost of the paste over the read.

#include "../widgetbenchmain.h"

#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "richtext/rvfcommands.h"
#include "richtext/tfmqelrvxmledit.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace {

RvStyleSheet pasteSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Times New Roman");
    sheet.TextStyles[0].SpecialSize = 12;
    RvTextStyle bold = sheet.TextStyles[0];
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    RvTextStyle italic = sheet.TextStyles[0];
    italic.StyleName = QStringLiteral("Italic");
    italic.Style = rvfsItalic;
    sheet.TextStyles.append(italic);
    RvListStyle list;
    list.StyleName = QStringLiteral("List");
    list.Levels = {RvListLevel{}};
    sheet.ListStyles.append(list);
    return sheet;
}

QByteArray pasteRtf(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard Line of big RTF text with \\b bold\\b0  and \\i italic\\i0  words.\\par\n";
    rtf += "}\n";
    return rtf;
}

QByteArray pasteHtml(int paragraphs)
{
    QByteArray html = "<html><body>\n";
    for (int i = 0; i < paragraphs; ++i)
        html += "<p>Line of big HTML text with <b>bold</b> and <i>italic</i> words.</p>\n";
    html += "</body></html>\n";
    return html;
}

QMimeData *pasteMime(bool rtf, int paragraphs)
{
    auto *mime = new QMimeData;
    if (rtf)
        mime->setData(QStringLiteral("text/rtf"), pasteRtf(paragraphs));
    else
        mime->setHtml(QString::fromUtf8(pasteHtml(paragraphs)));
    return mime;
}

// The short text pasted after: three paragraphs.
const QString &pasteStartText()
{
    static const QString text = [] {
        RvDocument doc;
        doc.setStyleSheet(pasteSheet());
        RvEdit edit;
        edit.setRvDocument(&doc);
        QMimeData mime;
        mime.setText(QStringLiteral("The text of the article.\nIts second paragraph.\nIts third paragraph."));
        edit.pasteAs(&mime, QStringLiteral("text/plain"));
        return rvxmlWriteText(doc);
    }();
    return text;
}

benchmark::State *g_state = nullptr;

// Shows the window, then pastes the clipboard at the end of its text with "Вставить" (timed).
class TPasteBenchEditor : public TfmQELRVXMLEdit {
public:
    using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
    void ShowModal() override
    {
        resize(1280, 1024);
        show();
        QCoreApplication::processEvents();
        Editor()->moveCursor(QTextCursor::End);
        QAction *paste = Commands()->action(RvfCommands::Paste);
        g_state->ResumeTiming();
        paste->trigger();
        g_state->PauseTiming();
        g_state->counters["characters"] = double(Editor()->document()->characterCount());
        if (Editor()->document()->characterCount() < 1000)
            g_state->SkipWithError("nothing pasted");
    }
};

void BM_Paste(benchmark::State &state)
{
    g_state = &state;
    const bool rtf = state.range(0) == 0;
    const int paragraphs = int(state.range(1));
    QGuiApplication::clipboard()->setMimeData(pasteMime(rtf, paragraphs));
    const TRVEditorClass factory = [](QWidget *owner) { return new TPasteBenchEditor(owner); };
    // The host of the card's text control answers the editor's requests with its instance and type.
    const TRVRequestCallback requests = [](void *, QObject *, int kind, QVariant &, qint64 &id, const QString &) {
        if (kind == 1 || kind == 3)
            id = 1;
    };
    const TRVValueCallback values = [](void *, QObject *, int, QVariant &, qint64 &, const QString &) {};
    for (auto _ : state) {
        state.PauseTiming();
        EditRichText(QStringLiteral("bench"), false, pasteStartText(), {}, factory, false, false, {}, false,
                     pasteSheet(), values, nullptr, requests, nullptr, true, {}, nullptr);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(rtf ? "RTF" : "HTML");
}

void BM_Open(benchmark::State &state)
{
    const bool rtf = state.range(0) == 0;
    const int paragraphs = int(state.range(1));
    const std::unique_ptr<QMimeData> mime(pasteMime(rtf, paragraphs));
    const QString format = rtf ? QStringLiteral("text/rtf") : QStringLiteral("text/html");
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<RvDocument>();
        doc->setStyleSheet(pasteSheet());
        auto edit = std::make_unique<RvEdit>();
        edit->resize(1280, 1024);
        edit->setRvDocument(doc.get());
        state.ResumeTiming();
        if (!edit->pasteAs(mime.get(), format))
            state.SkipWithError("not read");
        state.PauseTiming();
        state.counters["characters"] = double(doc->textDocument()->characterCount());
        edit.reset();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetLabel(rtf ? "RTF" : "HTML");
}

// The first argument: 0 RTF, 1 HTML; the second: the number of paragraphs.
BENCHMARK(BM_Open)->ArgsProduct({{0, 1}, {5000, 50000}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Paste)->ArgsProduct({{0, 1}, {5000, 50000}})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv);
}
