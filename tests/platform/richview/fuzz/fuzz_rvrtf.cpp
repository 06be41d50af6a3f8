// Arbitrary bytes read as RTF into a model that already holds a paragraph: an input that reads is
// written as RTF and read again into a fresh model, and both models must dump equal; an input that is
// refused leaves the model exactly as it was.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvrtf.h"

#include <QGuiApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

RvStyleSheet fuzzRtfSheet()
{
    RvStyleSheet sheet;
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    RvTextStyle link;
    link.StyleName = QStringLiteral("Link");
    link.Jump = true;
    link.Color = Qt::blue;
    sheet.TextStyles.append(link);
    RvParaStyle centered;
    centered.StyleName = QStringLiteral("Centered");
    centered.Alignment = RvAlignment::Center;
    sheet.ParaStyles.append(centered);
    return sheet;
}

[[noreturn]] void fuzzRtfFail(const char *what, const QString &a, const QString &b)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rvrtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    QImageReader::setAllocationLimit(64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RvDocument doc;
    doc.setStyleSheet(fuzzRtfSheet());
    const QString before = doc.dump();
    RvRtfReader reader;
    if (reader.read(doc, 0, bytes) < 0) {
        if (doc.dump() != before)
            fuzzRtfFail("a refused input changed the model", before, doc.dump());
        return 0;
    }
    const QByteArray rtf = RvRtfWriter().write(doc);
    RvDocument again;
    again.setStyleSheet(fuzzRtfSheet());
    if (reader.read(again, 0, rtf) < 0)
        fuzzRtfFail("the writer's RTF was refused", reader.error(), QString::fromLatin1(rtf));
    if (again.dump() != doc.dump())
        fuzzRtfFail("the model read back differs", doc.dump(), again.dump());
    return 0;
}
