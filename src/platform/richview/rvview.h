#pragma once

#include "platform/richview/rvdata.h"

#include <QColor>
#include <QList>
#include <QTextEdit>

#include <functional>

class QTimer;
class RvDocument;
struct RvRenderOptions;

// The read-only viewer of a rich-text model; the editor builds on it. It paints through the
// rich-text renderer (paragraph boxes, table borders, symbol fonts, marks), animates GIF pictures
// one frame per tick of its animation timer, and reports jumps, links under the mouse and double
// clicks on items. The text cursor is hidden while the view is read-only.
class RvView : public QTextEdit {
    Q_OBJECT
public:
    static constexpr int AnimationInterval = 3000; // ms

    explicit RvView(QWidget *parent = nullptr);
    ~RvView() override;

    void setRvDocument(RvDocument *document);
    RvDocument *rvDocument() const { return m_document; }

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    // Special characters, checkpoints and page breaks; soft page breaks before model positions (as a
    // print layout gives them, see RvPrintLayout::pageStarts).
    bool showMarks() const { return m_showMarks; }
    void setShowMarks(bool show);
    void setSoftPageBreaks(const QList<int> &positions);
    // Checkpoints and page breaks also while the other marks are off.
    void setShowCheckpointsAndBreaks(bool checkpoints, bool pageBreaks);
    // The cells of borderless tables outlined with a dotted line.
    bool showTableGrid() const { return m_showTableGrid; }
    void setShowTableGrid(bool show);

    // Jumps need Ctrl held while clicking.
    bool ctrlJump() const { return m_ctrlJump; }
    void setCtrlJump(bool ctrl) { m_ctrlJump = ctrl; }

    // A background of its own for an item (invalid: none); the editor highlights placeholders so.
    void setItemBackgroundHook(std::function<QColor(qint64 itemId)> hook);

    // The item under a point of the viewport (invalid when none); the end of a paragraph is none.
    RvItem itemAtPoint(const QPoint &viewportPos) const;
    // The rectangle of an item in viewport coordinates.
    QRect itemRect(const RvItem &item) const;
    // Scrolls so that the item (also one inside nested cells) is at the top of the view.
    void scrollToItem(qint64 id);
    bool scrollToCheckpoint(const QString &name);

    // A hosted object changed its size: its line is laid out again.
    void relayoutItem(qint64 id);

    QTimer *animationTimer() const { return m_animation; }
    // One tick of the animation timer: every animated picture moves on one frame.
    void advanceAnimations();

    bool isLinkItem(const RvItem &item) const;

    // Whether the text cursor is drawn while the view is read-only (off: hidden).
    void setReadOnlyCaretShown(bool shown);

signals:
    void jump(const RvItem &item);
    void linkEntered(const RvItem &item);
    void linkLeft();
    void itemDoubleClicked(const RvItem &item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    QPointF toDocument(const QPoint &viewportPos) const;
    RvRenderOptions renderOptions() const;
    void setHover(const RvItem &item);

    RvDocument *m_document = nullptr;
    QColor m_background = Qt::white;
    bool m_showMarks = false;
    bool m_ctrlJump = false;
    bool m_readOnlyCaret = false;
    bool m_showCheckpoints = false;
    bool m_showPageBreaks = false;
    bool m_showTableGrid = false;
    QList<int> m_softBreaks;
    std::function<QColor(qint64)> m_itemBackground;
    QTimer *m_animation;
    qint64 m_hover = 0;
    QPoint m_pressPos;
    bool m_pressed = false;
};
