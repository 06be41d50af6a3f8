#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QList>
#include <QPalette>

#include <functional>

class QPainter;
class QRectF;
class QTextDocument;
class RvStyleSheet;

// What a rendering of the model shows beyond the text itself.
struct RvRenderOptions {
    QPalette palette;  // text and highlight colours
    QColor background; // invalid: the painter's surface is left as it is
    int cursorPosition = -1;
    QList<QAbstractTextDocumentLayout::Selection> selections;
    // Special characters (spaces, tabs, paragraph ends, soft hyphens, non-breaking spaces),
    // checkpoints and hard page breaks; soft page breaks before the given positions.
    bool showMarks = false;
    // Checkpoints and hard page breaks alone (also without the other marks).
    bool showCheckpoints = false;
    bool showPageBreaks = false;
    QList<int> softPageBreaks;
    QColor marksColor = QColor(110, 110, 110);
    QColor checkpointColor = QColor(0, 150, 0);
    QColor pageBreakColor = QColor(90, 90, 200);
    // The cells of tables without cell borders outlined with a dotted line (not printed).
    bool showTableGrid = false;
    QColor tableGridColor = QColor(170, 170, 170);
    // The item under the mouse: a jump item shows its style's hover colour.
    qint64 hoverItem = 0;
    // A background of its own for an item (invalid colour: none); placeholders are drawn with one.
    std::function<QColor(qint64 itemId)> itemBackground;
};

// Paints a text document of the model in document coordinates within clip: paragraph backgrounds
// with their padding and paragraph borders, item backgrounds, the text, text in symbol fonts through
// its character table, table and cell borders (raised, lowered, visible sides) and, on request, marks.
// Only the blocks that meet clip are visited, so a first screen paints without the whole layout.
void rvRender(QPainter *painter, QTextDocument *doc, const RvStyleSheet &sheet, const QRectF &clip,
              const RvRenderOptions &options);

// The rectangle of the characters [from, to) of a document, in document coordinates (the union of
// their line pieces); empty when the range is not laid out on one page of lines.
QRectF rvRangeRect(QTextDocument *doc, int from, int to);
