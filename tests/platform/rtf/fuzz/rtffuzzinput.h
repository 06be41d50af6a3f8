#pragma once

// Deep and long RTF built from a few bytes of a fuzz input, so that no input itself has to be large:
// - an input that starts with byte 1 is nested inside up to 1020 groups (its second byte times four,
//   twice the tokenizer's depth limit);
// - an input that starts with byte 2 gets a run of up to 255 times runUnit of one of its bytes where its
//   third byte says (a long text, control word, parameter, hex run or group run).
// Any other input is read as it is.

#include "platform/rtf/rtftokenizer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>

struct RtfFuzzInput {
    QByteArray bytes;
    bool nestedPastLimit = false; // nested deeper than the tokenizer reads
    bool longestRun = false;      // a run of 255 times runUnit bytes
    char filler = 'x';            // the byte of the run
};

inline RtfFuzzInput rtfFuzzInput(const std::uint8_t *data, std::size_t size, qsizetype runUnit)
{
    RtfFuzzInput input;
    input.bytes = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size >= 2 && data[0] == 1) {
        const int levels = data[1] * 4;
        input.bytes =
            "{\\rtf1 " + QByteArray("{").repeated(levels) + input.bytes.mid(2) + QByteArray("}").repeated(levels) + "}";
        input.nestedPastLimit = levels + 1 > qv::rtf::Tokenizer::MaxDepth;
    } else if (size >= 3 && data[0] == 2) {
        const QByteArray rest = input.bytes.mid(3);
        const qsizetype at = data[2] % (rest.size() + 1);
        if (at < rest.size())
            input.filler = rest.at(at);
        input.bytes = rest.left(at) + QByteArray(qsizetype(data[1]) * runUnit, input.filler) + rest.mid(at);
        input.longestRun = data[1] == 255;
    }
    return input;
}

// The reader's words for RTF nested past the limit.
inline QString rtfDepthError()
{
    return QCoreApplication::translate("rtf", "Группы RTF вложены глубже %1 уровней").arg(qv::rtf::Tokenizer::MaxDepth);
}
