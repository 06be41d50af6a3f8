// Arbitrary bytes read as RTF into a model that already holds a paragraph: an input that reads is
// written as RTF and read again into a fresh model, and both models must dump equal; an input that is
// refused leaves the model exactly as it was.
//
// Depth and size, built from a few bytes so that no input itself has to be large: an input that starts
// with byte 1 is nested inside up to 1020 groups (twice the depth limit), and nested past the limit it
// is refused for the depth; an input that starts with byte 2 gets a run of up to 16,320 of one of its
// bytes where its third byte says (a long text, control word, parameter, hex run or group run).

#include "rtffuzzinput.h"
#include "rvfuzzsupport.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvrtf.h"
#include "platform/rtf/rtftokenizer.h"

#include <QCoreApplication>

#include <cstdint>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    rvFuzzStartApplication("fuzz_rvrtf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const RtfFuzzInput input = rtfFuzzInput(data, size, 64);
    const QByteArray &bytes = input.bytes;
    const bool nestedPastLimit = input.nestedPastLimit;
    RvDocument doc;
    doc.setStyleSheet(fuzzRtfSheet());
    const QString before = doc.dump();
    RvRtfReader reader;
    if (reader.read(doc, 0, bytes) < 0) {
        if (doc.dump() != before)
            rvFuzzFail("a refused input changed the model", before, doc.dump());
        const QString depthError = rtfDepthError();
        if (nestedPastLimit && reader.error() != depthError)
            rvFuzzFail("RTF nested past the limit was refused for another reason", depthError, reader.error());
        return 0;
    }
    if (nestedPastLimit)
        rvFuzzFail("RTF nested past the limit was read", QString(), QString::fromLatin1(bytes.left(4096)));
    const QByteArray rtf = RvRtfWriter().write(doc);
    RvDocument again;
    again.setStyleSheet(fuzzRtfSheet());
    if (reader.read(again, 0, rtf) < 0)
        rvFuzzFail("the writer's RTF was refused", reader.error(), QString::fromLatin1(rtf));
    if (again.dump() != doc.dump())
        rvFuzzFail("the model read back differs", doc.dump(), again.dump());
    return 0;
}
