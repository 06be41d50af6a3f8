// Feeds arbitrary text to the comma-text reader: it must never crash, and writing what it read and
// reading that again must give the same entries.

#include "platform/core/commatext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList entries = qv::ReadCommaText(text);
    const QString written = qv::WriteCommaText(entries);
    if (qv::ReadCommaText(written) != entries)
        std::abort();
    if (qv::WriteCommaText(qv::ReadCommaText(written)) != written)
        std::abort();
    return 0;
}
