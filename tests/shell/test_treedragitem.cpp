// The drag data of a metadata tree node: what is written reads back the same, and bytes that are not
// exactly such an item are refused.

#include "shell/datamodule/ttreedragitem.h"

#include <QMimeData>
#include <gtest/gtest.h>

namespace {

// The items cover a node with two children, an empty text, the lowest and the highest 32-bit id,
// and texts with tab, newline, carriage return and backslash. The text "\\t is no tab" holds a
// real backslash followed by t, so it must come back as those two characters and not as a tab.
TEST(TreeDragItem, ReadsBackWhatWasWritten)
{
    const TTreeDragItem items[] = {
        {u'G', 7, QStringLiteral("Справочники"), {{u'T', 1, QStringLiteral("Рубрика"), {}}, {u'T', 2, QStringLiteral("Автор"), {}}}},
        {u'T', 0, QString(), {}},
        {u'M', -2147483647 - 1, QStringLiteral("tab\there\nnew line\r\\ back"), {}},
        {u'D', 2147483647, QStringLiteral("\\t is no tab"), {{u'1', 3, QStringLiteral("\t"), {}}}},
    };
    for (const TTreeDragItem &item : items) {
        // Labels any failure with the item's text, so a failure shows which of the four items it
        // came from.
        SCOPED_TRACE(item.Text.toStdString());
        const QByteArray bytes = EncodeTreeDragItem(item);
        EXPECT_EQ(DecodeTreeDragItem(bytes), item);
        // Checks the same round trip through the mime data a drag carries, not only through the
        // bare bytes.
        QMimeData data;
        SetTreeDragItem(data, item);
        EXPECT_EQ(GetTreeDragItem(data), item);
    }
}

// Most cases change one thing in the valid encoding "QVTREE 1\nT\t1\tx", so each refusal comes
// from that one change; "empty" and "header only" check input with no node at all.
TEST(TreeDragItem, RefusesBytesThatAreNoItem)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only", "QVTREE 1"},
        {"other version", "QVTREE 2\nT\t1\tx"},
        {"no text field", "QVTREE 1\nT\t1"},
        {"kind of two letters", "QVTREE 1\nTT\t1\tx"},
        {"kind not a letter", "QVTREE 1\n-\t1\tx"},
        {"empty kind", "QVTREE 1\n\t1\tx"},
        {"id not a number", "QVTREE 1\nT\tone\tx"},
        {"id with a plus", "QVTREE 1\nT\t+1\tx"},
        {"id with leading zero", "QVTREE 1\nT\t01\tx"},
        {"id beyond 32 bits", "QVTREE 1\nT\t2147483648\tx"},
        {"empty id", "QVTREE 1\nT\t\tx"},
        {"bad escape", "QVTREE 1\nT\t1\ta\\qb"},
        {"escape at the end", "QVTREE 1\nT\t1\ta\\"},
        {"a bad child", "QVTREE 1\nT\t1\tx\nB"},
        {"an empty line at the end", "QVTREE 1\nT\t1\tx\n"},
        {"a raw tab in the text", "QVTREE 1\nT\t1\ta\tb"},
        {"a raw carriage return in the text", "QVTREE 1\nT\t1\ta\rb"},
        {"bytes that are no UTF-8", "QVTREE 1\nT\t1\t\xff\xfe"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeTreeDragItem(c.bytes).has_value());
    }
    // Valid bytes placed as plain text must still be refused, so GetTreeDragItem does not take an
    // item from the text of the mime data.
    QMimeData other;
    other.setText(QStringLiteral("QVTREE 1\nT\t1\tx"));
    EXPECT_FALSE(GetTreeDragItem(other).has_value());
}

TEST(TreeDragItem, RefusesTooManyChildren)
{
    TTreeDragItem item{u'G', 1, QStringLiteral("g"), {}};
    // The loop runs from 0 through MaxTreeDragChildren inclusive, so the node gets one child more
    // than the limit and must be refused; after removeLast it has exactly the limit and must read
    // back.
    for (int i = 0; i <= MaxTreeDragChildren; ++i)
        item.Children.append({u'T', i, QString(), {}});
    EXPECT_FALSE(DecodeTreeDragItem(EncodeTreeDragItem(item)).has_value());
    item.Children.removeLast();
    EXPECT_EQ(DecodeTreeDragItem(EncodeTreeDragItem(item)), item);
}

} // namespace
