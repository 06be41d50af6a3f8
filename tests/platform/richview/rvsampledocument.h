/*
 * Builds one fixed document for view, paint and export tests, entirely in SampleDocument's
 * constructor. The constructor installs sampleViewSheet, then appends items in reading order,
 * partly through the text helper and partly through direct newItem and appendItem calls, and keeps
 * handles to the items tests need. Items carry style numbers taken from the SampleText, SamplePara
 * and SampleList enumerators. Those numbers are right only while the sheet appends its styles in
 * the enumerators' order. The document points at the control and both owners, which live in the
 * same struct. Pictures are drawn with QPainter at run time and stored as PNG bytes. The one
 * exception is the GIF, which comes from a fixed byte table.
 */
#pragma once

// A sample document with every item kind, lists of every kind, boxed paragraphs, a table with merged
// cells, raised borders and hidden sides, special characters, a checkpoint and a page break.

#include "richviewfixture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextTable>

namespace rvtest {

// A two-frame-or-more GIF (8 x 8: red, blue, green), as an image tool writes it.
inline QByteArray animatedGif()
{
    static const unsigned char bytes[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x08, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53,
        0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00,
        0x08, 0x00, 0x08, 0x00, 0x00, 0x02, 0x07, 0x84, 0x8f, 0xa9, 0xcb, 0xed, 0x5d, 0x00, 0x00, 0x21, 0xf9,
        0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x80, 0x00,
        0x00, 0xff, 0x00, 0x00, 0x00, 0x02, 0x07, 0x84, 0x8f, 0xa9, 0xcb, 0xed, 0x5d, 0x00, 0x00, 0x21, 0xf9,
        0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x80, 0x00,
        0xff, 0x00, 0x00, 0x00, 0x00, 0x02, 0x07, 0x84, 0x8f, 0xa9, 0xcb, 0xed, 0x5d, 0x00, 0x00, 0x3b};
    // The elements are single bytes, so sizeof gives the count and the array is returned as it
    // stands.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// Encodes through an in-memory QBuffer; the result of save is not checked, so the caller gets
// whatever bytes were written.
inline QByteArray pngOf(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// A picture on a magenta ground (transparent with the automatic colour) with a dark green disc.
inline QByteArray discPicture(int size = 32)
{
    // RGB32 has no alpha channel, so the magenta ground is opaque in the file; it can only vanish
    // through the item's transparency settings.
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    // Without antialiasing the disc edge has only pure green and pure magenta pixels, so keying
    // out magenta leaves no blended fringe.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(QColor(0, 120, 0));
    painter.setPen(Qt::NoPen);
    // The disc is inset 2 pixels on each side: at size 32 it is 28 by 28 from (2, 2).
    painter.drawEllipse(QRect(2, 2, size - 4, size - 4));
    return pngOf(image);
}

// A hosted control that paints a framed box with its caption in the host's font and counts double clicks.
class BoxControl : public IRvHostedControl {
public:
    explicit BoxControl(QString caption) : m_caption(std::move(caption)) {}
    // Width is the caption's advance plus 16 and height the font's line height plus 8, both in the
    // host's font, so the box grows with the text around it.
    QSizeF measure(const QTextCharFormat &hostFormat) override
    {
        return QSizeF(QFontMetricsF(hostFormat.font()).horizontalAdvance(m_caption) + 16,
                      QFontMetricsF(hostFormat.font()).height() + 8);
    }
    void paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &hostFormat) override
    {
        // save and restore keep the fill, pen and font changes out of the host's painter.
        painter->save();
        painter->fillRect(rect, QColor(230, 230, 250));
        painter->setPen(QColor(0, 0, 160));
        // Pulling the rectangle in by half a pixel keeps a one-pixel pen inside rect instead of
        // straddling its edge.
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setFont(hostFormat.font());
        painter->drawText(rect, Qt::AlignCenter, m_caption);
        painter->restore();
    }
    QString hint() const override { return QStringLiteral("Embedded panel"); }
    void setCaption(const QString &caption) { m_caption = caption; }
    void doubleClick() override { ++doubleClicks; }
    void message(int message, qint64) override { messages.append(message); }

    int doubleClicks = 0;
    QList<int> messages;

private:
    QString m_caption;
};

// Text style numbers: stNormal is the style the sheet starts with, and each later enumerator
// matches the order in which sampleViewSheet calls addText.
enum SampleText { stNormal, stBold, stLink, stSymbol, stPlaceholder, stHeading, stWingdings };
// spNormal is paragraph style 0 of the default sheet; the others follow the order of addPara
// calls.
enum SamplePara { spNormal, spBoxed, spDouble, spThick, spTriple, spHeading };
// slNumbers is 0, so list styles are numbered from the first one appended; the appends below must
// keep this order.
enum SampleList { slNumbers, slBullets, slPicture, slUnicode, slRoman, slImageList };

inline QFont sampleFont(const QString &family, int pt)
{
    QFont font(family);
    font.setPointSize(pt);
    return font;
}

inline RvStyleSheet sampleViewSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].SpecialSize = 11;
    sheet.TextStyles[0].FontName = QStringLiteral("DejaVu Sans");
    // Each new text style copies style 0 after its font and size are set, so every style is DejaVu
    // Sans 11 unless edit changes it; Heading changes only the size, to 15.
    auto addText = [&](const QString &name, auto edit) {
        RvTextStyle style = sheet.TextStyles[0];
        style.StyleName = name;
        edit(style);
        sheet.TextStyles.append(style);
    };
    addText(QStringLiteral("Bold"), [](RvTextStyle &s) { s.Style = rvfsBold; });
    addText(QStringLiteral("Link"), [](RvTextStyle &s) {
        s.Jump = true;
        s.Color = Qt::blue;
        s.Style = rvfsUnderline;
        s.HoverColor = Qt::red;
    });
    addText(QStringLiteral("Symbol"), [](RvTextStyle &s) { s.FontName = QStringLiteral("Symbol"); });
    addText(QStringLiteral("Placeholder"), [](RvTextStyle &s) { s.Color = QColor(120, 0, 120); });
    addText(QStringLiteral("Heading"), [](RvTextStyle &s) {
        s.SpecialSize = 15;
        s.Style = rvfsBold;
    });
    addText(QStringLiteral("Wingdings"), [](RvTextStyle &s) { s.FontName = QStringLiteral("Wingdings"); });

    // Paragraph styles start from a default RvParaStyle, not from paragraph style 0.
    auto addPara = [&](const QString &name, auto edit) {
        RvParaStyle style;
        style.StyleName = name;
        edit(style);
        sheet.ParaStyles.append(style);
    };
    addPara(QStringLiteral("Boxed"), [](RvParaStyle &s) {
        s.Border.Style = RvBorderStyle::Single;
        s.Border.Color = QColor(0, 0, 200);
        s.Border.Width = 2;
        s.Border.BorderOffsets = QMargins(4, 4, 4, 4);
        s.Background.Color = QColor(255, 250, 200);
        s.Background.BorderOffsets = QMargins(4, 4, 4, 4);
        s.SpaceBefore = 20;
        s.SpaceAfter = 20;
        s.LeftIndent = 12;
        s.RightIndent = 12;
    });
    // Double sets InternalWidth and no Width, while Thick outside sets both to 2.
    addPara(QStringLiteral("Double"), [](RvParaStyle &s) {
        s.Border.Style = RvBorderStyle::Double;
        s.Border.Color = QColor(200, 0, 0);
        s.Border.InternalWidth = 2;
        s.Border.BorderOffsets = QMargins(6, 6, 6, 6);
        s.Background.Color = QColor(220, 240, 255);
        s.Background.BorderOffsets = QMargins(6, 6, 6, 6);
        s.SpaceBefore = 22;
        s.SpaceAfter = 22;
        s.LeftIndent = 12;
        s.RightIndent = 12;
    });
    addPara(QStringLiteral("Thick outside"), [](RvParaStyle &s) {
        s.Border.Style = RvBorderStyle::ThickOutside;
        s.Border.Color = QColor(0, 120, 0);
        s.Border.Width = 2;
        s.Border.InternalWidth = 2;
        s.Border.BorderOffsets = QMargins(3, 3, 3, 3);
        s.SpaceBefore = 22;
        s.SpaceAfter = 22;
        s.LeftIndent = 12;
        s.RightIndent = 12;
    });
    addPara(QStringLiteral("Triple, two sides"), [](RvParaStyle &s) {
        s.Border.Style = RvBorderStyle::Triple;
        s.Border.Color = QColor(120, 60, 0);
        s.Border.InternalWidth = 1;
        // Only the left and bottom sides are drawn; QMargins takes left, top, right, bottom, so
        // the offsets are 4 across and 2 down.
        s.Border.VisibleBorders = rvsLeft | rvsBottom;
        s.Border.BorderOffsets = QMargins(4, 2, 4, 2);
        s.SpaceBefore = 10;
        s.SpaceAfter = 10;
        s.LeftIndent = 12;
    });
    addPara(QStringLiteral("Heading"), [](RvParaStyle &s) { s.SpaceBefore = 8; });

    // Level k gets marker indent 24k and left indent 24 + 24k: level 2 has its marker at 48 and
    // its text at 72.
    auto level = [](RvListType type, const QString &format, const QFont &font, int k) {
        RvListLevel l;
        l.ListType = type;
        l.FormatString = format;
        l.Font = font;
        l.LeftIndent = 24 + 24 * k;
        l.MarkerIndent = 24 * k;
        return l;
    };
    const QFont numberFont = sampleFont(QStringLiteral("DejaVu Sans"), 10);
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Numbers");
    numbers.Levels = {level(RvListType::Decimal, QStringLiteral("%0:s."), numberFont, 0),
                      level(RvListType::Decimal, QStringLiteral("%0:s.%1:s."), numberFont, 1),
                      level(RvListType::LowerAlpha, QStringLiteral("%0:s.%1:s.%2:s)"), numberFont, 2)};
    // The computed left indents of levels 1 and 2 (48 and 72) become 60 and 100; their marker
    // indents stay 24 and 48.
    numbers.Levels[1].LeftIndent = 60;
    numbers.Levels[2].LeftIndent = 100;
    sheet.ListStyles.append(numbers);

    RvListStyle bullets;
    bullets.StyleName = QStringLiteral("Bullet presets");
    // Six levels, one for each level that the bullet loop in the constructor uses (0 to 5); each
    // has a one-character marker in its own font, and the left indents run from 24 to 144.
    bullets.Levels = {level(RvListType::Bullet, QString(QChar(0xB7)), sampleFont(QStringLiteral("Symbol"), 12), 0),
                      level(RvListType::Bullet, QStringLiteral("o"), sampleFont(QStringLiteral("Courier New"), 12), 1),
                      level(RvListType::Bullet, QString(QChar(0xA7)), sampleFont(QStringLiteral("Wingdings"), 12), 2),
                      level(RvListType::Bullet, QStringLiteral("q"), sampleFont(QStringLiteral("Wingdings"), 12), 3),
                      level(RvListType::Bullet, QStringLiteral("v"), sampleFont(QStringLiteral("Wingdings"), 12), 4),
                      level(RvListType::Bullet, QString(QChar(0xFC)), sampleFont(QStringLiteral("Wingdings"), 12), 5)};
    sheet.ListStyles.append(bullets);

    RvListStyle picture;
    picture.StyleName = QStringLiteral("Picture bullets");
    picture.Levels = {level(RvListType::Picture, QString(), numberFont, 0)};
    // ARGB32 filled with transparent leaves only the antialiased orange disc opaque, unlike
    // discPicture's opaque ground.
    QImage dot(10, 10, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    {
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(220, 120, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 10, 10));
    }
    picture.Levels[0].Picture = pngOf(dot);
    sheet.ListStyles.append(picture);

    RvListStyle unicode;
    unicode.StyleName = QStringLiteral("Unicode bullets");
    // FormatString keeps "-" while FormatStringW is set on its own; the marker is right-aligned at
    // 20 and the text starts at 28.
    unicode.Levels = {level(RvListType::UnicodeBullet, QStringLiteral("-"), numberFont, 0)};
    unicode.Levels[0].FormatStringW = QStringLiteral("\u25BA");
    unicode.Levels[0].MarkerAlignment = RvMarkerAlignment::Right;
    unicode.Levels[0].MarkerIndent = 20;
    unicode.Levels[0].LeftIndent = 28;
    sheet.ListStyles.append(unicode);

    RvListStyle roman;
    roman.StyleName = QStringLiteral("Roman");
    roman.Levels = {level(RvListType::UpperRoman, QStringLiteral("%0:s."), numberFont, 0)};
    // StartFrom 4 makes the first of the two Roman paragraphs count from 4, with the next one
    // following on.
    roman.Levels[0].StartFrom = 4;
    roman.Levels[0].MarkerAlignment = RvMarkerAlignment::Right;
    roman.Levels[0].MarkerIndent = 36;
    roman.Levels[0].LeftIndent = 44;
    sheet.ListStyles.append(roman);

    RvListStyle images;
    images.StyleName = QStringLiteral("Image list");
    // The image-list level has no format and no picture; the paragraph text says it shows a plain
    // bullet.
    images.Levels = {level(RvListType::ImageList, QString(), numberFont, 0)};
    sheet.ListStyles.append(images);
    return sheet;
}

// doc is declared first, so it exists before the control and owners that hold its address; log
// comes before the owners that take a pointer to it.
struct SampleDocument {
    RvDocument doc;
    BoxControl control{QStringLiteral("Panel")};
    QStringList log;
    LoggingOwner placeholder{QStringLiteral("ph"), &log, &doc};
    LoggingOwner emptyPlaceholder{QStringLiteral("empty"), &log, &doc};
    // Handles kept from appendItem so tests can find these items again.
    RvItem picture, hotPicture, gif, controlItem, placeholderItem, emptyItem, checkpointItem, link;
    // Set by the constructor from findTable; cellText uses it, so it is null only before the table
    // is appended.
    QTextTable *table = nullptr;

    // Each call appends one item; with continues false it starts a new paragraph in paragraph
    // style para.
    RvItem text(const QString &s, int style = stNormal, bool continues = false, int para = spNormal)
    {
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = s;
        item.styleNo = style;
        item.continuesLine = continues;
        item.paraNo = para;
        return doc.appendItem(item);
    }

    // Appends the text as its own paragraph, then applies the list to the one-position range at
    // that item.
    void listParagraph(int list, int level, const QString &s)
    {
        const RvItem item = text(s);
        doc.applyListStyle(item.position, item.position, list, level);
    }

    // Inserts at the cell's first position, so it works only after table is set.
    void cellText(int row, int column, const QString &s, int style = stNormal)
    {
        RvNewItem item = doc.newItem(RvItemKind::Text);
        item.text = s;
        item.styleNo = style;
        doc.insertItem(table->cellAt(row, column).firstPosition(), item);
    }

    SampleDocument()
    {
        // Cleared before any item is appended, so the second placeholder's owner reports no value
        // from the start.
        emptyPlaceholder.hasValue = false;
        doc.setStyleSheet(sampleViewSheet());
        text(QStringLiteral("Every item kind"), stHeading, false, spHeading);
        text(QStringLiteral("Plain text, "));
        text(QStringLiteral("bold text, "), stBold, true);
        link = text(QStringLiteral("a jump"), stLink, true);
        text(QStringLiteral(", a picture "), stNormal, true);
        RvNewItem p = doc.newItem(RvItemKind::Picture);
        p.continuesLine = true;
        p.pictureData = discPicture();
        p.picture.transparency = RvTransparency::Automatic;
        picture = doc.appendItem(p);
        // The next picture reuses p, with the same disc bytes and automatic transparency, and adds
        // a relative shift of 50 and a 20 x 20 display size; the text before it says this raises
        // it by half its height.
        text(QStringLiteral(" raised by half its height "), stNormal, true);
        p.picture.vShift = 50;
        p.picture.vShiftRelative = true;
        p.picture.displayWidth = 20;
        p.picture.displayHeight = 20;
        doc.appendItem(p);
        text(QStringLiteral(", a hot picture "), stNormal, true);
        RvNewItem hp = doc.newItem(RvItemKind::HotPicture);
        hp.continuesLine = true;
        hp.pictureData = discPicture(24);
        // Fixed transparency with magenta matches discPicture's ground, so this picture is keyed
        // by a set colour rather than the automatic one.
        hp.picture.transparency = RvTransparency::Fixed;
        hp.picture.transparentColor = QColor(255, 0, 255);
        hotPicture = doc.appendItem(hp);
        text(QStringLiteral(", a GIF "), stNormal, true);
        RvNewItem g = doc.newItem(RvItemKind::Picture);
        g.continuesLine = true;
        g.pictureData = animatedGif();
        g.picture.displayWidth = 16;
        g.picture.displayHeight = 16;
        gif = doc.appendItem(g);
        text(QStringLiteral(", a control "), stNormal, true);
        RvNewItem c = doc.newItem(RvItemKind::Control);
        c.continuesLine = true;
        c.control = &control;
        // The control item has the Bold style, so measure and paint receive that style's host
        // format.
        c.styleNo = stBold;
        controlItem = doc.appendItem(c);
        text(QStringLiteral(" and placeholders: "), stNormal, true);
        RvNewItem ph = doc.newItem(RvItemKind::Text);
        ph.text = QStringLiteral("[Title value]");
        ph.styleNo = stPlaceholder;
        ph.continuesLine = true;
        ph.owner = &placeholder;
        placeholderItem = doc.appendItem(ph);
        // ph is reused: the second placeholder keeps the style and continuesLine and changes only
        // the text and the owner, which is emptyPlaceholder.
        ph.text = QStringLiteral("[EMPTYVALUE]");
        ph.owner = &emptyPlaceholder;
        emptyItem = doc.appendItem(ph);
        text(QStringLiteral("."), stNormal, true);
        text(QStringLiteral("Symbol font: "));
        // fromLatin1 turns each byte into the code point of the same value, so these code points
        // reach the Symbol style unchanged.
        text(QString::fromLatin1("abgdp \xA5 \xB9 \xB3 \xD6 \xE5"), stSymbol, true);
        text(QStringLiteral("   Wingdings: "), stNormal, true);
        text(QString::fromLatin1("\xA7 q v \xFC J"), stWingdings, true);
        // Five rules in this order; Normal is 2 wide and the others 4.
        for (RvLineStyle style : {RvLineStyle::Normal, RvLineStyle::ThreeD, RvLineStyle::Dotted, RvLineStyle::Dashed,
                                  RvLineStyle::Rectangle}) {
            RvNewItem line = doc.newItem(RvItemKind::HorizontalLine);
            line.line.color = QColor(0, 100, 160);
            line.line.width = style == RvLineStyle::Normal ? 2 : 4;
            line.line.style = style;
            doc.appendItem(line);
        }

        text(QStringLiteral("Lists"), stHeading, false, spHeading);
        listParagraph(slNumbers, 0, QStringLiteral("First level"));
        listParagraph(slNumbers, 1, QStringLiteral("Second level"));
        listParagraph(slNumbers, 2, QStringLiteral("Third level"));
        listParagraph(slNumbers, 2, QStringLiteral("Third level again"));
        listParagraph(slNumbers, 1, QStringLiteral("Second level again"));
        listParagraph(slNumbers, 0, QStringLiteral("First level again"));
        // One paragraph for each bullet level, 0 to 5.
        for (int k = 0; k < 6; ++k)
            listParagraph(slBullets, k, QStringLiteral("Bullet preset %1").arg(k + 1));
        listParagraph(slPicture, 0, QStringLiteral("Picture bullet"));
        listParagraph(slUnicode, 0, QStringLiteral("Unicode bullet, right-aligned marker"));
        listParagraph(slRoman, 0, QStringLiteral("Upper roman from 4, right-aligned"));
        listParagraph(slRoman, 0, QStringLiteral("Upper roman, next"));
        listParagraph(slImageList, 0, QStringLiteral("Image-list type: a plain bullet"));

        // Two spBoxed paragraphs in a row; the text says they share one box.
        text(QStringLiteral("A bordered paragraph with a background and padding; the box holds both lines of "
                            "this paragraph and the one after it, which has the same style."),
             stNormal, false, spBoxed);
        text(QStringLiteral("Second paragraph of the box."), stNormal, false, spBoxed);
        text(QStringLiteral("Double border with its internal width."), stNormal, false, spDouble);
        text(QStringLiteral("Thick outside, thin inside."), stNormal, false, spThick);
        text(QStringLiteral("Triple border, left and bottom sides only."), stNormal, false, spTriple);

        // A 3 x 3 table with a raised outer border and lowered cell borders; HeadingRows marks row
        // 0 as a heading row.
        RvNewItem t = doc.newItem(RvItemKind::Table);
        t.rows = 3;
        t.columns = 3;
        t.table.BorderWidth = 3;
        t.table.BorderStyle = RvTableBorderStyle::Raised;
        t.table.BorderColor = QColor(90, 90, 90);
        t.table.BorderLightColor = QColor(235, 235, 235);
        t.table.CellBorderWidth = 2;
        t.table.CellBorderStyle = RvTableBorderStyle::Lowered;
        t.table.CellBorderColor = QColor(90, 90, 90);
        t.table.CellBorderLightColor = QColor(235, 235, 235);
        t.table.Color = QColor(200, 200, 200);
        t.table.CellHSpacing = 4;
        t.table.HeadingRows = 1;
        // appendItem's id is turned into the QTextTable that cellText and setCellProps need.
        table = doc.findTable(doc.appendItem(t).id);
        // mergeCells takes row, column, rows and columns: (0, 0) spans two columns and (1, 2)
        // spans two rows, so (0, 1) and (2, 2) are covered and get no text.
        table->mergeCells(0, 0, 1, 2);
        table->mergeCells(1, 2, 2, 1);
        cellText(0, 0, QStringLiteral("Merged across two columns"), stBold);
        cellText(0, 2, QStringLiteral("Head 3"), stBold);
        cellText(1, 0, QStringLiteral("Cell 1,0"));
        cellText(1, 1, QStringLiteral("No left and top sides"));
        cellText(1, 2, QStringLiteral("Merged down two rows"));
        cellText(2, 0, QStringLiteral("Cell 2,0"));
        cellText(2, 1, QStringLiteral("Cell 2,1"));
        // Cell (1, 1) shows only its right and bottom sides, which matches its text.
        RvCellProps hidden;
        hidden.VisibleSides = rvsRight | rvsBottom;
        hidden.Color = QColor(255, 255, 255);
        doc.setCellProps(table, 1, 1, hidden);
        RvCellProps white;
        white.Color = QColor(255, 255, 255);
        // These six and (1, 1) are all seven cells left after the merges, so every visible cell is
        // white over the grey table colour.
        for (auto [r, col] : {std::pair{0, 0}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}})
            doc.setCellProps(table, r, col, white);

        text(QStringLiteral("Marks"), stHeading, false, spHeading);
        // The text holds a tab, U+00A0 no-break spaces and a U+00AD soft hyphen.
        text(QStringLiteral("Spaces and\ttabs,\u00A0non-breaking\u00A0spaces and a soft\u00ADhyphen; "));
        checkpointItem = text(QStringLiteral("a checkpoint here"), stBold, true);
        // The checkpoint is set by item id and named "mark".
        doc.setCheckpoint(checkpointItem.id, QStringLiteral("mark"));
        RvNewItem broken = doc.newItem(RvItemKind::Text);
        broken.text = QStringLiteral("This paragraph starts a new page (hard page break).");
        // Built directly because the text helper has no parameter for a page break before.
        broken.pageBreakBefore = true;
        doc.appendItem(broken);
        text(QStringLiteral("The end."));
    }
};

} // namespace rvtest
