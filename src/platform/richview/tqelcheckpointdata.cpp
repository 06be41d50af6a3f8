/*
 * Fills a checkpoint list with one heap-allocated entry per checkpoint that the container's
 * document reports, and frees them; each filled list needs FreeCheckpointList.
 */
#include "platform/richview/tqelcheckpointdata.h"

#include "platform/richview/rvdocument.h"

void ListCheckpoints(const RvData &data, QList<TQELCheckPointLine> &items)
{
    // An invalid container appends nothing; existing lines stay.
    if (!data.isValid())
        return;
    for (const RvCheckpointEntry &entry : data.rvDocument()->listCheckpoints(data)) {
        auto *found = new TQELCheckPointData{entry.data, entry.item, entry.checkpoint.name, entry.checkpoint.tag};
        items.append({entry.checkpoint.name, found});
    }
}

void FreeCheckpointList(QList<TQELCheckPointLine> &items)
{
    for (const TQELCheckPointLine &line : items)
        delete line.Data;
    // Emptying after deleting leaves no line with a dangling entry.
    items.clear();
}
