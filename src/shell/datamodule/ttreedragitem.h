#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

#include <optional>

class QMimeData;

// A node dragged out of a tree of metadata (the base-type tree): its kind letter, its database id, its
// text, and the same for each of its loaded children. Windows that take base types from such a tree
// (the menu set-up) read it without knowing the tree's class.
struct TTreeDragItem {
    QChar ItemType;
    int DBId = 0;
    QString Text;
    QList<TTreeDragItem> Children; // one level: the children carry no children of their own

};

bool operator==(const TTreeDragItem &a, const TTreeDragItem &b);
inline bool operator!=(const TTreeDragItem &a, const TTreeDragItem &b)
{
    return !(a == b);
}

// The MIME type the item travels under.
QString TreeDragItemMimeType();

// The item as bytes: UTF-8 lines, the first "QVTREE 1", then the item and one line per child, each
// "<kind letter>\t<id>\t<text>" with backslash, tab, carriage return and line feed in the text escaped.
QByteArray EncodeTreeDragItem(const TTreeDragItem &Item);
// The item that the bytes hold; nothing when they are not exactly such an item (a wrong header, a kind
// that is not one letter or digit, an id that is not a 32-bit number, a bad escape, more than
// MaxTreeDragChildren children, more than MaxTreeDragBytes bytes).
std::optional<TTreeDragItem> DecodeTreeDragItem(const QByteArray &Bytes);
constexpr int MaxTreeDragChildren = 100000;
constexpr qsizetype MaxTreeDragBytes = 16 * 1024 * 1024;

// Puts the item on the data under its MIME type / reads it back (nothing when absent or malformed).
void SetTreeDragItem(QMimeData &Data, const TTreeDragItem &Item);
std::optional<TTreeDragItem> GetTreeDragItem(const QMimeData &Data);
