// Reads arbitrary bytes as the drag data of a tree node. Whatever reads must write back to the same
// bytes, and the written bytes must read to the same item.

#include "shell/datamodule/ttreedragitem.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<TTreeDragItem> item = DecodeTreeDragItem(bytes);
    if (!item)
        return 0;
    const QByteArray written = EncodeTreeDragItem(*item);
    if (written != bytes || DecodeTreeDragItem(written) != item)
        std::abort();
    return 0;
}
