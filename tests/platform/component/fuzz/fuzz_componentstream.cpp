// Arbitrary bytes read as a binary value stream (a collection file): nothing may crash, hang or leak,
// and whatever reads must write and read back to an equal value.

#include "platform/component/componentstream.h"
#include "platform/core/exception.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    qv::FormValue value;
    try {
        value = qv::ComponentStream::readValue(bytes);
    } catch (const qv::Exception &) {
        return 0;
    }
    QByteArray written;
    try {
        written = qv::ComponentStream::writeValue(value);
    } catch (const qv::Exception &e) {
        std::fprintf(stderr, "a value read could not be written: %s\n", e.what());
        std::abort();
    }
    try {
        if (qv::ComponentStream::readValue(written) != value) {
            std::fprintf(stderr, "the value written reads back different\n");
            std::abort();
        }
    } catch (const qv::Exception &e) {
        std::fprintf(stderr, "the value written does not read back: %s\n", e.what());
        std::abort();
    }
    return 0;
}
