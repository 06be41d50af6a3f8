// Reads arbitrary bytes as RTF into a text document, as bytes and as text. Whatever the input, the
// reading ends (the tokenizer bounds depth and size) and the document stays usable.
//
// Depth and size, built from a few bytes so that no input itself has to be large:
// - an input that starts with byte 1 is nested inside up to 1020 groups (twice the depth limit); nested
//   past the limit, both readings stop for the depth;
// - an input that starts with byte 2 gets a run of up to 261,120 of one of its bytes where its third byte
//   says (a long text, control word, parameter, hex run or group run); with the longest run the same
//   input made longer than the size limit is refused before it is read.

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
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    bool nestedPastLimit = false;
    if (size >= 2 && data[0] == 1) {
        const int levels = data[1] * 4;
        bytes = "{\\rtf1 " + QByteArray("{").repeated(levels) + bytes.mid(2) + QByteArray("}").repeated(levels) + "}";
        nestedPastLimit = levels + 1 > qv::rtf::Tokenizer::MaxDepth;
    } else if (size >= 3 && data[0] == 2) {
        const QByteArray rest = bytes.mid(3);
        const qsizetype at = data[2] % (rest.size() + 1);
        const char filler = at < rest.size() ? rest.at(at) : 'x';
        bytes = rest.left(at) + QByteArray(qsizetype(data[1]) * 1024, filler) + rest.mid(at);
        if (data[1] == 255) {
            // Made longer than the size limit (64 MB, so only for the longest run): nothing is read.
            QByteArray tooLong = bytes;
            tooLong.resize(qv::rtf::Tokenizer::MaxInput + 1, filler);
            QTextDocument refused;
            if (qv::rtf::readRtf(tooLong, &refused) || !refused.isEmpty())
                fuzzRtfFail("RTF longer than the limit was read", QString::number(tooLong.size()));
        }
    }
    QTextDocument fromBytes;
    QString bytesError;
    const bool bytesRead = qv::rtf::readRtf(bytes, &fromBytes, &bytesError);
    QTextDocument fromText;
    QString textError;
    const bool textRead = qv::rtf::readRtfText(QString::fromUtf8(bytes), &fromText, &textError);
    if (nestedPastLimit) {
        const QString depthError = QCoreApplication::translate("rtf", "Группы RTF вложены глубже %1 уровней")
                                       .arg(qv::rtf::Tokenizer::MaxDepth);
        if (bytesRead || bytesError != depthError)
            fuzzRtfFail("RTF nested past the limit was read", bytesError);
        if (textRead || textError != depthError)
            fuzzRtfFail("RTF text nested past the limit was read", textError);
    }
    if (fromBytes.toPlainText().size() > bytes.size() * 2 + 1)
        fuzzRtfFail("the text is longer than twice the RTF", QString::number(fromBytes.toPlainText().size()));
    return 0;
}
