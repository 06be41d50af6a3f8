// Reads arbitrary bytes as RTF into a text document, as bytes and as text. Whatever the input, the
// reading ends (the tokenizer bounds depth and size) and the document stays usable.

#include "platform/rtf/rtfdocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {
QGuiApplication &fuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_rtfreader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzApplication();
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QTextDocument fromBytes;
    qv::rtf::readRtf(bytes, &fromBytes);
    QTextDocument fromText;
    qv::rtf::readRtfText(QString::fromUtf8(bytes), &fromText);
    if (fromBytes.toPlainText().size() > qsizetype(size) * 2 + 1)
        std::abort();
    return 0;
}
