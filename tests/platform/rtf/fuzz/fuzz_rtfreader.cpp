// Reads arbitrary bytes as RTF into a text document, as bytes and as text. Whatever the input, the
// reading ends (the tokenizer bounds depth and size) and the document stays usable.
//
// Depth and size, built from a few bytes so that no input itself has to be large:
// - an input that starts with byte 1 is nested inside up to 1020 groups (twice the depth limit); nested
//   past the limit, both readings stop for the depth;
// - an input that starts with byte 2 gets a run of up to 261,120 of one of its bytes where its third byte
//   says (a long text, control word, parameter, hex run or group run); with the longest run the same
//   input made longer than the size limit is refused before it is read.

#include "rtffuzzinput.h"

#include "platform/rtf/rtfdocument.h"
#include "platform/rtf/rtftokenizer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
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

[[noreturn]] void fuzzRtfFail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s\n%s\n", what, qPrintable(detail));
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzApplication();
    const RtfFuzzInput input = rtfFuzzInput(data, size, 1024);
    const QByteArray &bytes = input.bytes;
    if (input.longestRun) {
        // Made longer than the size limit (64 MB, so only for the longest run): nothing is read.
        QByteArray tooLong = bytes;
        tooLong.resize(qv::rtf::Tokenizer::MaxInput + 1, input.filler);
        QTextDocument refused;
        if (qv::rtf::readRtf(tooLong, &refused) || !refused.isEmpty())
            fuzzRtfFail("RTF longer than the limit was read", QString::number(tooLong.size()));
    }
    QTextDocument fromBytes;
    QString bytesError;
    const bool bytesRead = qv::rtf::readRtf(bytes, &fromBytes, &bytesError);
    QTextDocument fromText;
    QString textError;
    const bool textRead = qv::rtf::readRtfText(QString::fromUtf8(bytes), &fromText, &textError);
    if (input.nestedPastLimit) {
        const QString depthError = rtfDepthError();
        if (bytesRead || bytesError != depthError)
            fuzzRtfFail("RTF nested past the limit was read", bytesError);
        if (textRead || textError != depthError)
            fuzzRtfFail("RTF text nested past the limit was read", textError);
    }
    if (fromBytes.toPlainText().size() > bytes.size() * 2 + 1)
        fuzzRtfFail("the text is longer than twice the RTF", QString::number(fromBytes.toPlainText().size()));
    return 0;
}
