// Arbitrary bytes read as stored rich text with the panel controls' hooks in place (text blocks, tables
// of contents, attribute fields and unknown or malformed panels): a text that reads is written, read
// again and written again, and both texts must be equal.

#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "richtext/rvfhostprotocol.h"
#include "richtext/rvfpanelcontrol.h"

#include <QApplication>
#include <QImageReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fuzzPanelsFail(const char *what, const QString &a, const QString &b)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

// Reads bytes (or, without bytes, the text) into a fresh view with the panel hooks; false when the
// text is refused.
bool fuzzPanelsRead(RvView &view, RvDocument &doc, const QByteArray &bytes, const QString &text = QString())
{
    view.setRvDocument(&doc);
    RvXmlReadOptions options;
    qv::setPanelControlReadHook(options, &view);
    try {
        if (text.isNull())
            rvxmlReadBytes(doc, bytes, options);
        else
            rvxmlReadText(doc, text, options);
    } catch (const ERvXmlError &) {
        return false;
    }
    return true;
}

QString fuzzPanelsWrite(RvDocument &doc)
{
    RvXmlWriteOptions write;
    qv::setPanelControlWriteHook(write);
    return rvxmlWriteText(doc, write);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rvfpanels";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QImageReader::setAllocationLimit(64);
    qv::registerStandardPanelControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<QString> clip = DecodeRVXMLClip(bytes)) {
        RvDocument clipDoc;
        RvView clipView;
        fuzzPanelsRead(clipView, clipDoc, QByteArray(), *clip);
    }
    RvDocument doc;
    RvView view;
    if (!fuzzPanelsRead(view, doc, bytes))
        return 0;
    const QString text = fuzzPanelsWrite(doc);
    RvDocument again;
    RvView againView;
    if (!fuzzPanelsRead(againView, again, QByteArray(), text))
        fuzzPanelsFail("the writer's text was refused", text, QString());
    const QString second = fuzzPanelsWrite(again);
    if (second != text)
        fuzzPanelsFail("the text written again differs", text, second);
    return 0;
}
