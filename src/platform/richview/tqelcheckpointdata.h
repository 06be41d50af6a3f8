#pragma once

#include "platform/richview/rvdata.h"

#include <QList>
#include <QString>

// One entry of a checkpoint list: the container (the document or a table cell) that holds the
// checkpoint, and the checkpoint: the item that carries it with its name and tag. It owns neither;
// the container handle is valid while the table and cell exist.
struct TQELCheckPointData {
    RvData RVData;
    RvItem Item;
    QString Name;
    int Tag = 0;
};

// One line of a checkpoint list: the checkpoint's name and its entry, which the list's owner frees.
struct TQELCheckPointLine {
    QString Name;
    TQELCheckPointData *Data = nullptr;
};

// Appends one line per checkpoint of the container, in document order: its items in order and, for
// a table item, its rows in order and each row's existing cells in order, depth first (a checkpoint
// inside a cell comes before the items after the table). Every line holds a new entry.
void ListCheckpoints(const RvData &data, QList<TQELCheckPointLine> &items);
// Frees the entries of a checkpoint list and empties it.
void FreeCheckpointList(QList<TQELCheckPointLine> &items);
