// Reads arbitrary text as a browser address. An instance id comes only from an "id:" address, is above
// 0, and the same digits after the prefix give the same id.

#include "shell/datamodule/idaddress.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString address = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const int id = InstanceIdOfAddress(address);
    if (id < 0)
        std::abort();
    if (id > 0) {
        if (!address.startsWith(QLatin1String("id:"), Qt::CaseInsensitive))
            std::abort();
        if (InstanceIdOfAddress(QStringLiteral("ID:") + address.mid(3)) != id)
            std::abort();
    }
    return 0;
}
