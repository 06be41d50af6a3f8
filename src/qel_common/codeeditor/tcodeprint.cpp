/*
 * Prints the editor's text page by page. readText copies the editor's characters and style bytes
 * into lines of same-style runs with tabs expanded. layout measures those runs with the printer's
 * fonts, splits lines into rows that fit the text width and groups the rows into pages. paintPage
 * then draws one page's header, footer, line numbers and runs. PageCount and Print both call
 * readText before layout, so each reflects the editor's text, margins and flags at the time of the
 * call.
 */
#include "qel_common/codeeditor/tcodeprint.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

// The pages of one print: geometry in device pixels and the rows of text on each page.
struct TCodePrint::TLayout {
    // Full paper size in device pixels, taken from the page layout's full rect at the printer's
    // resolution, margins included.
    QSizeF Paper;
    double DpiX = 0;
    double DpiY = 0;
    // Line spacing of the plain font; every row advances by exactly this much.
    double LineHeight = 0;
    // Largest ascent over the plain font and every style in use, so the baseline leaves room for
    // the tallest styled run.
    double Ascent = 0;
    double NumberWidth = 0;  // the line number column with its gap
    double HeaderTop = 0;
    double HeaderHeight = 0;
    // Top edge of the footer, placed so that its bottom sits the footer margin above the paper's
    // bottom.
    double FooterTop = 0;
    double FooterHeight = 0;
    // Top of the first row: below both the top margin and the bottom of the header.
    double TextTop = 0;
    double Internal = 0;
    double LeftIndent = 0;
    double RightIndent = 0;
    // Rows of each page in print order; layout always leaves at least one page, which may be
    // empty.
    std::vector<std::vector<TRow>> Pages;

    // Millimetres to device pixels at 25.4 mm per inch; e.g. 25 mm at 1200 dpi gives about 1181.1
    // pixels.
    double X(double mm) const { return mm * DpiX / 25.4; }
    double Y(double mm) const { return mm * DpiY / 25.4; }
};

TCodePrint::TCodePrint(QObject *parent)
    : QObject(parent)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // The margins are the print's own, measured from the paper's edges.
    m_printer->setFullPage(true);
    Font = QFont(QStringLiteral("Courier New"), 10);
    // The fixed-pitch hint lets font matching pick a monospaced font where Courier New is not
    // installed.
    Font.setStyleHint(QFont::TypeWriter);
}

TCodePrint::~TCodePrint() = default;

QFont TCodePrint::styleFont(int style) const
{
    // Family and size always come from Font; a lexer contributes only bold, italic and underline.
    QFont font = Font;
    if (Highlight && m_editor && m_editor->lexer()) {
        const QFont lexerFont = m_editor->lexer()->font(style);
        font.setBold(lexerFont.bold());
        font.setItalic(lexerFont.italic());
        font.setUnderline(lexerFont.underline());
    }
    return font;
}

QColor TCodePrint::styleColor(int style) const
{
    // Black unless highlighting and colours are both on and the editor has a lexer.
    if (Highlight && Colors && m_editor && m_editor->lexer())
        return m_editor->lexer()->color(style);
    return Qt::black;
}

void TCodePrint::readText()
{
    // Cleared first, so with no editor there are no lines and layout yields one empty page.
    m_lines.clear();
    if (!m_editor)
        return;
    const long length = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    QByteArray chars;
    QByteArray styles;
    if (length > 0) {
        const bool styled = Highlight && m_editor->lexer();
        if (styled) {
            // Styles the whole document first, so style bytes exist for text the editor has not
            // styled yet.
            m_editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            // GETSTYLEDTEXT writes a character byte and a style byte per position plus a
            // terminating pair, hence 2 * length + 2.
            QByteArray buffer(2 * length + 2, '\0');
            m_editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, 0L, length, buffer.data());
            chars.resize(length);
            styles.resize(length);
            // Splits the interleaved buffer: even bytes are UTF-8 text, odd bytes are their
            // styles.
            for (qsizetype i = 0; i < qsizetype(length); ++i) {
                chars[i] = buffer[2 * i];
                styles[i] = buffer[2 * i + 1];
            }
        } else {
            // Without styling, every byte gets style 0.
            chars = m_editor->text().toUtf8();
            styles = QByteArray(chars.size(), '\0');
        }
    }

    // Lines of runs, each run the characters of one style; tabs become spaces up to the next stop.
    TLine line;
    int column = 0;
    QByteArray pending;
    int pendingStyle = -1;
    // Closes the pending run: decodes its bytes as UTF-8 and expands tabs, with column counting
    // characters from the line's start across all of its runs.
    auto flush = [&] {
        if (!pending.isEmpty()) {
            QString text;
            for (QChar c : QString::fromUtf8(pending)) {
                if (c == QLatin1Char('\t')) {
                    // Pads with spaces up to the next multiple of TabWidth; e.g. TabWidth 8 at
                    // column 3 gives 5 spaces and column 8. A TabWidth of zero or less turns each
                    // tab into one space.
                    const int width = TabWidth > 0 ? TabWidth - column % TabWidth : 1;
                    text.append(QString(width, QLatin1Char(' ')));
                    column += width;
                } else {
                    text.append(c);
                    ++column;
                }
            }
            line.Runs.append({text, pendingStyle});
            pending.clear();
        }
    };
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char c = chars[i];
        if (c == '\r' || c == '\n') {
            // A "\r\n" pair counts as one break; a lone "\r" or "\n" also ends a line.
            if (c == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n')
                ++i;
            flush();
            m_lines.append(line);
            line = TLine();
            column = 0;
            continue;
        }
        // Read as unsigned so that style bytes above 127 stay positive.
        const int style = static_cast<unsigned char>(styles[i]);
        // A style change closes the pending run; bytes are collected raw and decoded only when
        // their run closes.
        if (style != pendingStyle)
            flush();
        pendingStyle = style;
        pending.append(c);
    }
    flush();
    // The last line is always added, so empty text gives one empty line and text ending in a line
    // break gives a trailing empty line.
    m_lines.append(line);
}

std::unique_ptr<TCodePrint::TLayout> TCodePrint::layout(QPrinter *printer)
{
    auto lay = std::make_unique<TLayout>();
    lay->DpiX = printer->resolution();
    lay->DpiY = printer->resolution();
    lay->Paper = printer->pageLayout().fullRectPixels(printer->resolution()).size();

    // Measured against the printer device, so all sizes are in its pixels.
    const QFontMetricsF plain(Font, printer);
    lay->LineHeight = plain.lineSpacing();
    lay->Ascent = plain.ascent();
    QHash<int, QFontMetricsF> metrics;
    // Caches metrics per style, so each style's font is built and measured once per layout.
    auto metricsOf = [&](int style) -> const QFontMetricsF & {
        auto it = metrics.find(style);
        if (it == metrics.end())
            it = metrics.insert(style, QFontMetricsF(styleFont(style), printer));
        return it.value();
    };
    for (const TLine &line : std::as_const(m_lines))
        for (const TRun &run : line.Runs)
            lay->Ascent = std::max(lay->Ascent, metricsOf(run.Style).ascent());

    if (LineNumbers) {
        // digits + 1 nines: the extra digit is the gap between the numbers and the code; e.g. 250
        // lines reserve the width of "9999".
        const int digits = int(QString::number(m_lines.size()).size());
        lay->NumberWidth = plain.horizontalAdvance(QString(digits + 1, QLatin1Char('9')));
    }

    const TCodePrintMargins &m = Margins;
    // The header and footer internal margin in pixels, passed both to Height and to Paint.
    lay->Internal = lay->Y(m.Value(TCodePrintMargins::HFInternalMargin));
    lay->LeftIndent = lay->X(m.Value(TCodePrintMargins::LeftHFTextIndent));
    lay->RightIndent = lay->X(m.Value(TCodePrintMargins::RightHFTextIndent));
    lay->HeaderTop = lay->Y(m.Value(TCodePrintMargins::Header));
    lay->HeaderHeight = Header.Height(printer, lay->Internal);
    lay->FooterHeight = Footer.Height(printer, lay->Internal);
    lay->FooterTop = lay->Paper.height() - lay->Y(m.Value(TCodePrintMargins::Footer)) - lay->FooterHeight;
    // Header and footer never overlap the text.
    lay->TextTop = std::max(lay->Y(m.Value(TCodePrintMargins::Top)), lay->HeaderTop + lay->HeaderHeight);
    double textBottom = lay->Paper.height() - lay->Y(m.Value(TCodePrintMargins::Bottom));
    // A footer with no height does not limit the text area.
    if (lay->FooterHeight > 0)
        textBottom = std::min(textBottom, lay->FooterTop);
    // Whole rows between TextTop and textBottom, never fewer than one; the 1e-6 keeps an exact fit
    // from being lost to rounding. E.g. 1000 pixels at 50 per row give 20 rows.
    const int rowsPerPage = std::max(1, int(std::floor((textBottom - lay->TextTop) / lay->LineHeight + 1e-6)));

    // Taken from the unmirrored margins; mirroring in paintPage only swaps the sides, so this
    // width holds on every page.
    const double textWidth = lay->Paper.width() - lay->X(m.Value(TCodePrintMargins::Left) +
                                                           m.Value(TCodePrintMargins::Right) +
                                                           m.Value(TCodePrintMargins::Gutter)) -
                             (LineNumbersInMargin ? 0 : lay->NumberWidth);

    std::vector<TRow> rows;
    for (int i = 0; i < m_lines.size(); ++i) {
        const TLine &line = m_lines[i];
        int length = 0;
        for (const TRun &run : line.Runs)
            length += int(run.Text.size());
        // Without wrapping, or for an empty line, one row spans the whole line; text beyond the
        // width is cut by the clip in paintPage.
        if (!Wrap || length == 0) {
            rows.push_back({i, 0, length});
            continue;
        }
        // Breaks after the last space that fits, or inside a word longer than the width.
        QList<double> advances;
        QString chars;
        for (const TRun &run : line.Runs) {
            const QFontMetricsF &fm = metricsOf(run.Style);
            for (QChar c : run.Text)
                advances.append(fm.horizontalAdvance(c));
            chars += run.Text;
        }
        int start = 0, lastBreak = -1;
        double width = 0;
        for (int pos = 0; pos < length; ++pos) {
            // Breaks when the next character would overflow; pos > start keeps at least one
            // character on each row.
            if (width + advances[pos] > textWidth && pos > start) {
                // Ends at lastBreak when it lies inside this row, else at pos. With 1-pixel
                // characters, a width of 10 and "aaaa bbbbbbb", pos 10 overflows and lastBreak is
                // 5, so the row is 0–5 ("aaaa ") and the next row starts at 5.
                const int end = lastBreak > start ? lastBreak : pos;
                rows.push_back({i, start, end});
                start = end;
                lastBreak = -1;
                width = 0;
                // Recounts the width of the characters carried to the new row, from start up to
                // pos; 5 pixels in the example above.
                for (int k = start; k < pos; ++k)
                    width += advances[k];
            }
            width += advances[pos];
            // lastBreak points after the space, so the space stays at the end of the earlier row.
            if (chars[pos] == QLatin1Char(' '))
                lastBreak = pos + 1;
        }
        rows.push_back({i, start, length});
    }
    // Slices the rows into pages of rowsPerPage rows each, the last page holding the remainder.
    for (size_t i = 0; i < rows.size(); i += rowsPerPage)
        lay->Pages.emplace_back(rows.begin() + qsizetype(i), rows.begin() + qsizetype(std::min(rows.size(), i + rowsPerPage)));
    // No rows at all still gives one blank page.
    if (lay->Pages.empty())
        lay->Pages.emplace_back();
    return lay;
}

int TCodePrint::PageCount(QPrinter *printer)
{
    // Reads the text again, so the count matches what Print would lay out right now.
    readText();
    // A null printer means the object's own printer.
    return int(layout(printer ? printer : m_printer.get())->Pages.size());
}

void TCodePrint::Print(QPrinter *printer)
{
    if (!printer)
        printer = m_printer.get();
    readText();
    const std::unique_ptr<TLayout> lay = layout(printer);
    // A copy count below 1 becomes 1.
    printer->setCopyCount(std::max(1, Copies));
    printer->setDocName(Title);

    // Date and time are taken once, so every page shows the same values.
    const QDateTime now = QDateTime::currentDateTime();
    THeaderFooterValues values;
    values.PageCount = int(lay->Pages.size());
    values.Title = Title;
    values.Date = QLocale().toString(now.date(), QLocale::ShortFormat);
    values.Time = now.time().toString(QStringLiteral("HH:mm:ss"));

    QPainter painter(printer);
    for (int page = 0; page < values.PageCount; ++page) {
        // newPage comes before each page except the first, so no blank page trails the output.
        if (page > 0)
            printer->newPage();
        values.PageNum = page + 1;
        paintPage(painter, *lay, page, values);
    }
}

void TCodePrint::paintPage(QPainter &painter, const TLayout &lay, int page, const THeaderFooterValues &values)
{
    const TCodePrintMargins &m = Margins;
    // page is 0-based, so even is true for printed page numbers 2, 4 and so on.
    const bool even = (page + 1) % 2 == 0;
    const bool mirrored = m.MirrorMargins && even;
    // The gutter is added on the binding side; on mirrored even pages the left and right margins
    // swap, which moves the gutter to the right.
    double left = lay.X(m.Value(TCodePrintMargins::Left) + m.Value(TCodePrintMargins::Gutter));
    double right = lay.Paper.width() - lay.X(m.Value(TCodePrintMargins::Right));
    if (mirrored) {
        left = lay.X(m.Value(TCodePrintMargins::Right));
        right = lay.Paper.width() - lay.X(m.Value(TCodePrintMargins::Left) + m.Value(TCodePrintMargins::Gutter));
    }

    Header.Paint(painter, QRectF(left, lay.HeaderTop, right - left, lay.HeaderHeight), lay.Internal, lay.LeftIndent,
                 lay.RightIndent, values, even);
    Footer.Paint(painter, QRectF(left, lay.FooterTop, right - left, lay.FooterHeight), lay.Internal, lay.LeftIndent,
                 lay.RightIndent, values, even);

    // With numbers in the margin, the code starts at left and the numbers sit left of it;
    // otherwise the number column lies inside the text area.
    const double codeLeft = LineNumbersInMargin ? left : left + lay.NumberWidth;
    painter.save();
    const QFont plain = Font;
    for (size_t r = 0; r < lay.Pages[page].size(); ++r) {
        const TRow &row = lay.Pages[page][r];
        const double baseline = lay.TextTop + double(r) * lay.LineHeight + lay.Ascent;
        // Numbers appear only on the first row of a line, not on its wrapped continuations.
        if (LineNumbers && row.Start == 0) {
            const QString number = QString::number(row.Line + 1);
            painter.setFont(plain);
            painter.setPen(Qt::black);
            const QFontMetricsF fm(plain, painter.device());
            const double gap = fm.horizontalAdvance(QLatin1Char('9'));
            // Right-aligned one '9' width before the code, which uses the extra digit reserved in
            // NumberWidth.
            painter.drawText(QPointF(codeLeft - gap - fm.horizontalAdvance(number), baseline), number);
        }
        // The clip keeps unwrapped text from running past the right margin; it is set per row
        // because the line number is drawn outside it.
        painter.setClipRect(QRectF(codeLeft, lay.TextTop, right - codeLeft, lay.Paper.height() - lay.TextTop));
        double x = codeLeft;
        int offset = 0;
        for (const TRun &run : m_lines[row.Line].Runs) {
            const int runStart = offset, runEnd = offset + int(run.Text.size());
            offset = runEnd;
            // Intersects the run's offsets with the row's range; runs outside the row are skipped
            // but still advance offset.
            const int from = std::max(runStart, row.Start), to = std::min(runEnd, row.End);
            if (from >= to)
                continue;
            const QString part = run.Text.mid(from - runStart, to - from);
            const QFont font = styleFont(run.Style);
            painter.setFont(font);
            painter.setPen(styleColor(run.Style));
            painter.drawText(QPointF(x, baseline), part);
            // x advances by the part's width in its own font, so the next run starts where this
            // one ends.
            x += QFontMetricsF(font, painter.device()).horizontalAdvance(part);
        }
        painter.setClipping(false);
    }
    painter.restore();
}
