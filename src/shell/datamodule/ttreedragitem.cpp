/*
 * Turns a TTreeDragItem and one level of its children into line-based UTF-8 bytes, and parses such
 * bytes back strictly so drag-and-drop MIME data can carry the item. Encoding writes a header
 * line, then one tab-separated line per node with its text escaped. Decoding can split on line
 * feeds because no raw line feed survives escaping. Any bad line rejects the whole payload.
 */
#include "shell/datamodule/ttreedragitem.h"

#include <QMimeData>

namespace {

// Decoding compares it with the entire first line, so any other header is refused.
const QByteArray treeDragHeader = QByteArrayLiteral("QVTREE 1");

void appendEscaped(QByteArray &out, const QString &text)
{
    // Works on UTF-8 bytes. Multi-byte sequences never contain these ASCII bytes, so they pass
    // unchanged. For example, "a<tab>b" becomes a, backslash, t, b.
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

std::optional<QString> unescapeDragText(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // A tab or carriage return is always written escaped.
        if (c == '\t' || c == '\r')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last byte has nothing to escape and is refused.
        if (++i >= bytes.size())
            return std::nullopt;
        switch (bytes[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        // Any other escaped byte, such as "\x", is refused, so only the four escapes that
        // appendEscaped writes decode.
        default: return std::nullopt;
        }
    }
    QString text = QString::fromUtf8(out);
    // Bytes that are no UTF-8 would come back changed: refused.
    if (text.toUtf8() != out)
        return std::nullopt;
    return text;
}

void appendDragLine(QByteArray &out, const TTreeDragItem &item)
{
    // Every node line starts with its own line feed, so the output never ends in one and splitting
    // yields no empty trailing line.
    out += '\n';
    appendEscaped(out, QString(item.ItemType));
    out += '\t';
    out += QByteArray::number(item.DBId);
    out += '\t';
    appendEscaped(out, item.Text);
}

std::optional<TTreeDragItem> decodeDragLine(QByteArrayView line)
{
    const qsizetype tab1 = line.indexOf('\t');
    // The kind must be exactly one byte. For "B<tab>42<tab>Name", tab1 is 1, tab2 is 2 in
    // "42<tab>Name", the id text is "42" and the text is "Name".
    if (tab1 != 1)
        return std::nullopt;
    const qsizetype tab2 = line.sliced(tab1 + 1).indexOf('\t');
    // Below 1 means no second tab, or an empty id.
    if (tab2 < 1)
        return std::nullopt;
    const char kind = line[0];
    if (!((kind >= 'A' && kind <= 'Z') || (kind >= 'a' && kind <= 'z') || (kind >= '0' && kind <= '9')))
        return std::nullopt;
    const QByteArrayView idText = line.sliced(tab1 + 1, tab2);
    bool ok = false;
    const int id = idText.toInt(&ok);
    // Only the canonical form: no sign of plus, no leading zeros, no spaces.
    if (!ok || QByteArray::number(id) != idText)
        return std::nullopt;
    // Everything after the second tab is the text; a further raw tab in it is refused by
    // unescapeDragText.
    const std::optional<QString> text = unescapeDragText(line.sliced(tab1 + 1 + tab2 + 1));
    if (!text)
        return std::nullopt;
    TTreeDragItem item;
    item.ItemType = QChar::fromLatin1(kind);
    item.DBId = id;
    item.Text = *text;
    return item;
}

} // namespace

bool operator==(const TTreeDragItem &a, const TTreeDragItem &b)
{
    // Children are compared in order through a recursive call.
    if (a.ItemType != b.ItemType || a.DBId != b.DBId || a.Text != b.Text || a.Children.size() != b.Children.size())
        return false;
    for (qsizetype i = 0; i < a.Children.size(); ++i) {
        if (!(a.Children[i] == b.Children[i]))
            return false;
    }
    return true;
}

QString TreeDragItemMimeType()
{
    return QStringLiteral("application/x-quorvane-tree-item");
}

QByteArray EncodeTreeDragItem(const TTreeDragItem &Item)
{
    QByteArray out = treeDragHeader;
    appendDragLine(out, Item);
    // Only direct children are written; their own Children are not encoded.
    for (const TTreeDragItem &child : Item.Children)
        appendDragLine(out, child);
    return out;
}

std::optional<TTreeDragItem> DecodeTreeDragItem(const QByteArray &Bytes)
{
    // Checked before splitting, so oversized data is never split.
    if (Bytes.size() > MaxTreeDragBytes)
        return std::nullopt;
    const QList<QByteArray> lines = Bytes.split('\n');
    // The child count is the line count minus the header and the item: 5 lines give 3 children.
    // Empty bytes split into one line and are refused.
    if (lines.size() < 2 || lines.front() != treeDragHeader || lines.size() - 2 > MaxTreeDragChildren)
        return std::nullopt;
    std::optional<TTreeDragItem> item = decodeDragLine(lines[1]);
    if (!item)
        return std::nullopt;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // Children come from decodeDragLine, so they never have children of their own.
        std::optional<TTreeDragItem> child = decodeDragLine(lines[i]);
        if (!child)
            return std::nullopt;
        item->Children.append(*child);
    }
    return item;
}

void SetTreeDragItem(QMimeData &Data, const TTreeDragItem &Item)
{
    Data.setData(TreeDragItemMimeType(), EncodeTreeDragItem(Item));
}

std::optional<TTreeDragItem> GetTreeDragItem(const QMimeData &Data)
{
    if (!Data.hasFormat(TreeDragItemMimeType()))
        return std::nullopt;
    return DecodeTreeDragItem(Data.data(TreeDragItemMimeType()));
}
