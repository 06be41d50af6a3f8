#pragma once

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QPaintDevice;
class QRectF;

enum class THeaderFooterAlign { hfaLeft, hfaRight, hfaCenter };

// One text of a header or footer: its line counts from 1.
struct THeaderFooterItem {
    QString Text;
    QFont Font;
    THeaderFooterAlign Alignment = THeaderFooterAlign::hfaLeft;
    int LineNumber = 1;
};

enum TFrameType { ftLine = 1, ftBox = 2, ftShaded = 4 };
Q_DECLARE_FLAGS(TFrameTypes, TFrameType)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFrameTypes)

// The values the macros of header and footer texts stand for on one page.
struct THeaderFooterValues {
    int PageNum = 1;
    int PageCount = 1;
    QString Title;
    QString Date;
    QString Time;
};

// The header or the footer of printed code pages: texts on numbered lines, each left, centred or
// right, with its own font; a frame (a line under the header or above the footer, a box, a shading).
// Texts may hold "$PAGENUM$", "$PAGECOUNT$", "$TIME$", "$DATE$" and "$TITLE$".
class THeaderFooter {
public:
    explicit THeaderFooter(bool footer);

    bool IsFooter() const { return m_footer; }
    void Add(const QString &text, const QFont &font, THeaderFooterAlign alignment, int lineNumber);
    void Clear() { m_items.clear(); }
    int Count() const { return int(m_items.size()); }
    const QList<THeaderFooterItem> &Items() const { return m_items; }

    TFrameTypes FrameTypes;
    QColor LineColor = Qt::black;
    QColor ShadedColor = QColor(0xC0, 0xC0, 0xC0);
    // On even pages left and right texts change places.
    bool MirrorPosition = false;
    QFont DefaultFont;

    static QString ExpandMacros(const QString &text, const THeaderFooterValues &values);
    // The height the band takes on the device, internal margins included; 0 when it has no texts.
    double Height(const QPaintDevice *device, double internalMargin) const;
    // Paints the band into rect (its full width and Height); lengths in device pixels.
    void Paint(QPainter &painter, const QRectF &rect, double internalMargin, double leftIndent, double rightIndent,
               const THeaderFooterValues &values, bool evenPage) const;

private:
    struct TLineMetrics {
        double Ascent = 0;
        double Descent = 0;
    };
    QList<TLineMetrics> lineMetrics(const QPaintDevice *device) const;

    bool m_footer;
    QList<THeaderFooterItem> m_items;
};
