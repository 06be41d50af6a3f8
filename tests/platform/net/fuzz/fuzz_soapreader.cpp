// Feeds arbitrary bytes to the SOAP answer reader: it must give a fault, no fault or a qv::Exception,
// never crash, hang or leak.

#include "platform/net/soapcodec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        (void)qv::ReadSoapResponse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    } catch (const qv::Exception &) {
    }
    return 0;
}
