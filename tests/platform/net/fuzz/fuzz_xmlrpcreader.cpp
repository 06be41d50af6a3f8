// Feeds arbitrary bytes to the XML-RPC answer reader: it must give parameters, a fault or a
// qv::Exception, never crash, hang or leak.

#include "platform/net/xmlrpc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        (void)qv::ReadXmlRpcResponse(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    } catch (const qv::Exception &) {
    }
    return 0;
}
