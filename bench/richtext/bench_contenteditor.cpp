// The content editor opened on the bench document: from the call until the window is shown and idle.

#include "../rvbenchdocument.h"
#include "../widgetbenchmain.h"

#include "richtext/tfmqelrvxmledit.h"

#include "platform/richview/rvxml.h"

#include <QCoreApplication>

#include <memory>

namespace {

QString *g_text = nullptr;
RvStyleSheet *g_sheet = nullptr;

// Shows the window and returns once the queued work after showing has run.
class TBenchContentEditor : public TfmQELRVXMLEdit {
public:
    using TfmQELRVXMLEdit::TfmQELRVXMLEdit;
    void ShowModal() override
    {
        resize(1280, 1024);
        show();
        QCoreApplication::processEvents();
    }
};

void BM_EditRichTextShown(benchmark::State &state)
{
    const TRVEditorClass factory = [](QWidget *owner) { return new TBenchContentEditor(owner); };
    for (auto _ : state)
        EditRichText(QStringLiteral("bench"), false, *g_text, {}, factory, false, false, {}, false, *g_sheet, {},
                     nullptr, {}, nullptr, true, {}, nullptr);
}
BENCHMARK(BM_EditRichTextShown)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QString text;
    RvStyleSheet sheet;
    return runWidgetBenchmarks(argc, argv, [&] {
        const rvbench::BenchDocument bench = rvbench::buildBenchDocument();
        text = rvxmlWriteText(*bench.doc);
        sheet = bench.doc->styleSheet();
        // The editor needs a list style too.
        RvListStyle list;
        list.StyleName = QStringLiteral("List");
        list.Levels = {RvListLevel{}};
        sheet.ListStyles.append(list);
        g_text = &text;
        g_sheet = &sheet;
    });
}
