/*
 * Lays out and paints one header or footer band of printed code pages. Add collects texts, each
 * with a font, an alignment and a line counted from 1. lineMetrics gives each line the largest
 * ascent and descent of the fonts on it, or the default font's when the line has no text. Height
 * and Paint both build on lineMetrics, so the painted baselines fit the height reserved for the
 * band. Paint draws the frame first and then each text with its macros expanded, swapping left and
 * right texts on even pages when MirrorPosition is set.
 */
#include "qel_common/codeeditor/theaderfooter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>

THeaderFooter::THeaderFooter(bool footer)
    : m_footer(footer)
{
    DefaultFont = QFont(QStringLiteral("Arial"), 10);
    DefaultFont.setStyleHint(QFont::SansSerif);
}

void THeaderFooter::Add(const QString &text, const QFont &font, THeaderFooterAlign alignment, int lineNumber)
{
    m_items.append({text, font, alignment, std::max(1, lineNumber)});
}

QString THeaderFooter::ExpandMacros(const QString &text, const THeaderFooterValues &values)
{
    QString result = text;
    // Replacements ignore case, so "$pagenum$" also expands. They run in this order, so a Time
    // value holding "$DATE$" is replaced again by the next step, while Title, replaced last, goes
    // in as is.
    result.replace(QStringLiteral("$PAGENUM$"), QString::number(values.PageNum), Qt::CaseInsensitive);
    result.replace(QStringLiteral("$PAGECOUNT$"), QString::number(values.PageCount), Qt::CaseInsensitive);
    result.replace(QStringLiteral("$TIME$"), values.Time, Qt::CaseInsensitive);
    result.replace(QStringLiteral("$DATE$"), values.Date, Qt::CaseInsensitive);
    result.replace(QStringLiteral("$TITLE$"), values.Title, Qt::CaseInsensitive);
    return result;
}

QList<THeaderFooter::TLineMetrics> THeaderFooter::lineMetrics(const QPaintDevice *device) const
{
    int lineCount = 0;
    for (const THeaderFooterItem &item : m_items)
        lineCount = std::max(lineCount, item.LineNumber);
    QList<TLineMetrics> lines(lineCount);
    QList<bool> used(lineCount, false);
    for (const THeaderFooterItem &item : m_items) {
        // Metrics are taken for the target device, so heights come out in its pixels, which differ
        // between screen and printer resolution.
        const QFontMetricsF fm(item.Font, device);
        TLineMetrics &m = lines[item.LineNumber - 1];
        m.Ascent = std::max(m.Ascent, fm.ascent());
        m.Descent = std::max(m.Descent, fm.descent());
        used[item.LineNumber - 1] = true;
    }
    // Lines without texts keep the height of the default font.
    const QFontMetricsF fm(DefaultFont, device);
    for (int i = 0; i < lineCount; ++i)
        if (!used[i])
            lines[i] = {fm.ascent(), fm.descent()};
    return lines;
}

double THeaderFooter::Height(const QPaintDevice *device, double internalMargin) const
{
    if (m_items.isEmpty())
        return 0;
    // One margin above the first line and one below the last.
    double height = 2 * internalMargin;
    for (const TLineMetrics &m : lineMetrics(device))
        height += m.Ascent + m.Descent;
    return height;
}

void THeaderFooter::Paint(QPainter &painter, const QRectF &rect, double internalMargin, double leftIndent,
                          double rightIndent, const THeaderFooterValues &values, bool evenPage) const
{
    if (m_items.isEmpty())
        return;
    // save and restore leave the caller's pen, brush and font unchanged after painting.
    painter.save();
    // The pen width scales with the device's horizontal DPI and is never thinner than 1 pixel: 600
    // dpi gives 4 pixels, 96 dpi gives 0.64, raised to 1.
    const double penWidth = std::max(1.0, painter.device()->logicalDpiX() / 150.0);
    // The shading is filled before the box and the line so that it does not cover them.
    if (FrameTypes.testFlag(ftShaded))
        painter.fillRect(rect, ShadedColor);
    painter.setPen(QPen(LineColor, penWidth));
    if (FrameTypes.testFlag(ftBox)) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
    if (FrameTypes.testFlag(ftLine)) {
        // The line sits on the side facing the text body: the bottom edge of a header, the top
        // edge of a footer.
        const double y = m_footer ? rect.top() : rect.bottom();
        painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    }

    const QList<TLineMetrics> lines = lineMetrics(painter.device());
    QList<double> baselines;
    // Baselines stack down from the top margin: each baseline is the line's top plus its ascent,
    // and the next line starts after ascent plus descent, the same sum Height adds up.
    double y = rect.top() + internalMargin;
    for (const TLineMetrics &m : lines) {
        baselines.append(y + m.Ascent);
        y += m.Ascent + m.Descent;
    }
    painter.setPen(Qt::black);
    for (const THeaderFooterItem &item : m_items) {
        THeaderFooterAlign alignment = item.Alignment;
        // Only left and right swap; centred texts stay where they are.
        if (MirrorPosition && evenPage) {
            if (alignment == THeaderFooterAlign::hfaLeft)
                alignment = THeaderFooterAlign::hfaRight;
            else if (alignment == THeaderFooterAlign::hfaRight)
                alignment = THeaderFooterAlign::hfaLeft;
        }
        const QString text = ExpandMacros(item.Text, values);
        painter.setFont(item.Font);
        const double width = QFontMetricsF(item.Font, painter.device()).horizontalAdvance(text);
        // Left texts start at leftIndent and right texts end rightIndent from the right edge;
        // centred texts ignore both indents. For a rect from 0 to 1000, a text 200 wide and
        // indents of 50: left x=50, right x=750, centre x=400.
        double x = rect.left() + leftIndent;
        if (alignment == THeaderFooterAlign::hfaRight)
            x = rect.right() - rightIndent - width;
        else if (alignment == THeaderFooterAlign::hfaCenter)
            x = rect.left() + (rect.width() - width) / 2;
        painter.drawText(QPointF(x, baselines[item.LineNumber - 1]), text);
    }
    painter.restore();
}
