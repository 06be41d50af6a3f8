#pragma once

#include "platform/richview/rvtypes.h"

#include <QList>

#include <functional>

class QTextBlock;
class QTextFrame;
class QTextTable;
class RvDocument;
class RvData;

// The deepest nesting of tables the model holds: a table in the document is at level 1, a table in a
// cell of it at level 2. Every way that brings tables into the model (the stored form's reader
// included) keeps within it: a table that would be deeper gives its cells' content to the deepest
// cell allowed. The text layout's work doubles with each level (a table lays its cells out twice):
// 12 levels take a few tenths of a second, 20 a minute and a half.
constexpr int RV_MAX_TABLE_NESTING = 12;

// The largest table the model holds (a table is at least one cell): a larger one would be dropped by
// the stored form's reader, so every way that brings tables into the model keeps within it as well.
constexpr int RV_MAX_TABLE_ROWS = 10000;
constexpr int RV_MAX_TABLE_COLUMNS = 1000;
constexpr int RV_MAX_TABLE_CELLS = 100000;

inline bool rvTableSizeAllowed(int rows, int columns)
{
    return rows >= 1 && columns >= 1 && rows <= RV_MAX_TABLE_ROWS && columns <= RV_MAX_TABLE_COLUMNS &&
           qint64(rows) * columns <= RV_MAX_TABLE_CELLS;
}

// One item of a container, as found at the moment of asking: its kind, its id and where its
// characters are. Positions change with every edit; the id stays.
struct RvItem {
    RvItemKind kind = RvItemKind::None;
    qint64 id = 0;
    int position = -1; // first character (for a table: the table's frame start)
    int length = 0;
    QTextTable *table = nullptr;

    bool isValid() const { return kind != RvItemKind::None; }
    bool operator==(const RvItem &) const = default;
};

// A container of items: the document itself or one table cell (an existing one: cells merged away
// are not containers). A light handle, valid while the table and cell exist.
class RvData {
public:
    RvData() = default;
    static RvData document(const RvDocument *document);
    static RvData cell(const RvDocument *document, QTextTable *table, int row, int column);

    bool isValid() const { return m_document != nullptr; }
    bool isDocument() const { return m_document && !m_table; }
    bool isCell() const { return m_table != nullptr; }
    const RvDocument *rvDocument() const { return m_document; }
    QTextTable *table() const { return m_table; }
    int row() const { return m_row; }
    int column() const { return m_column; }

    // The items in order. Paragraphs without characters count as one empty text item (id 0), except
    // the empty paragraphs right next to a table, which the text layout does not show.
    QList<RvItem> items() const;
    // The first item, the item after or before a given one (invalid at the ends).
    RvItem firstItem() const;
    RvItem lastItem() const;
    RvItem nextItem(const RvItem &item) const;
    RvItem previousItem(const RvItem &item) const;

    // The items of one paragraph (runs of one item id), without the empty-paragraph rule.
    static QList<RvItem> blockItems(const QTextBlock &block);
    // The first of them (invalid for an empty paragraph), without walking the rest of the paragraph.
    static RvItem firstBlockItem(const QTextBlock &block);
    // The cells of a table item in row order, merged-away cells left out.
    static QList<RvData> cells(const RvDocument *document, QTextTable *table);

    bool operator==(const RvData &other) const
    {
        return m_document == other.m_document && m_table == other.m_table && m_row == other.m_row &&
               m_column == other.m_column;
    }

private:
    const RvDocument *m_document = nullptr;
    QTextTable *m_table = nullptr;
    int m_row = -1;
    int m_column = -1;
};

enum class RvWalk { Forwards, Backwards };

// Visits every item of a container and, depth first, of the cells of its tables: forwards, a table
// item before its cells' items; backwards, the exact reverse. The visitor returns false to stop.
void rvWalkItems(const RvData &data, RvWalk direction,
                 const std::function<bool(const RvData &data, const RvItem &item)> &visit);
