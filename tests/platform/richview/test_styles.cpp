// The style sheet: units and flags mapped to Qt formats, properties Qt ignores kept, numbers beyond
// the sheet, and re-deriving item formats when a style or the sheet changes.

#include "richviewfixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace rvtest;

namespace {

QTextCharFormat formatOfItem(const RvDocument &doc, qint64 id)
{
    QTextCursor cursor(doc.textDocument());
    cursor.setPosition(doc.findItem(id).position + 1);
    return cursor.charFormat();
}

} // namespace

TEST(RichViewStyles, SizeUnitsAreConvertedAgainstTextStyleZero)
{
    struct Case {
        RvFontSizeUnit unit;
        double size;
        double points;
    };
    const Case cases[] = {
        {fsPt, 10, 10},   {fsPx, 16, 12}, {fsPc, 1, 12}, {fsIn, 1, 72},        {fsCm, 2.54, 72},
        {fsMm, 25.4, 72}, {fsEm, 2, 24},  {fsEx, 2, 12}, {fsPercent, 150, 18},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.unit));
        RvStyleSheet sheet;
        sheet.TextStyles[0].SpecialSize = 12;
        RvTextStyle style;
        style.SpecialSize = c.size;
        style.SpecialUM = c.unit;
        sheet.TextStyles.append(style);
        EXPECT_NEAR(sheet.fontSizePt(1), c.points, 1e-9);
        EXPECT_NEAR(sheet.charFormat(1).fontPointSize(), c.points, 1e-9);
    }
    // Style 0 in a relative unit is taken against 10 points.
    RvStyleSheet sheet;
    sheet.TextStyles[0].SpecialSize = 120;
    sheet.TextStyles[0].SpecialUM = fsPercent;
    EXPECT_NEAR(sheet.fontSizePt(0), 12, 1e-9);
}

TEST(RichViewStyles, FlagsMapToQtFormatsAndTheRestIsKept)
{
    struct Case {
        const char *name;
        std::function<void(RvTextStyle &)> set;
        std::function<bool(const QTextCharFormat &)> holds;
    };
    const Case cases[] = {
        {"bold", [](RvTextStyle &s) { s.Style = rvfsBold; },
         [](const QTextCharFormat &f) { return f.fontWeight() == QFont::Bold; }},
        {"italic", [](RvTextStyle &s) { s.Style = rvfsItalic; },
         [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {"underline", [](RvTextStyle &s) { s.Style = rvfsUnderline; },
         [](const QTextCharFormat &f) { return f.fontUnderline(); }},
        {"strike-out", [](RvTextStyle &s) { s.Style = rvfsStrikeOut; },
         [](const QTextCharFormat &f) { return f.fontStrikeOut(); }},
        {"overline", [](RvTextStyle &s) { s.StyleEx = rvfsOverline; },
         [](const QTextCharFormat &f) { return f.fontOverline(); }},
        {"capitals", [](RvTextStyle &s) { s.StyleEx = rvfsAllCaps; },
         [](const QTextCharFormat &f) { return f.fontCapitalization() == QFont::AllUppercase; }},
        {"font and colour",
         [](RvTextStyle &s) {
             s.FontName = QStringLiteral("Courier New");
             s.Color = Qt::red;
         },
         [](const QTextCharFormat &f) {
             return f.fontFamilies().toStringList() == QStringList{QStringLiteral("Courier New")} &&
                    f.foreground().color() == QColor(Qt::red);
         }},
        {"shift up", [](RvTextStyle &s) { s.VShift = 30; },
         [](const QTextCharFormat &f) { return f.baselineOffset() == 30; }},
        {"condensed", [](RvTextStyle &s) { s.CharSpacing = -3; },
         [](const QTextCharFormat &f) {
             return f.fontLetterSpacingType() == QFont::AbsoluteSpacing && f.fontLetterSpacing() == -3;
         }},
        {"scale", [](RvTextStyle &s) { s.CharScale = 150; },
         [](const QTextCharFormat &f) { return f.fontStretch() == 150; }},
        {"jump", [](RvTextStyle &s) { s.Jump = true; }, [](const QTextCharFormat &f) { return f.isAnchor(); }},
        {"hover colour", [](RvTextStyle &s) { s.HoverColor = Qt::green; },
         [](const QTextCharFormat &f) { return f.property(rvprop::HoverColor).value<QColor>() == QColor(Qt::green); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RvStyleSheet sheet;
        RvTextStyle style;
        style.CSSName = QStringLiteral("big");
        style.NameInherit = true;
        style.SizeInherit = true;
        style.ShortCut = 0x43000041;
        style.Charset = 204;
        c.set(style);
        sheet.TextStyles.append(style);
        EXPECT_TRUE(c.holds(sheet.charFormat(1)));
        EXPECT_FALSE(c.holds(sheet.charFormat(0)));
        // Qt has no place for these; the sheet keeps them through a document.
        RvDocument doc;
        doc.setStyleSheet(sheet);
        const RvTextStyle &kept = doc.styleSheet().TextStyles.at(1);
        EXPECT_EQ(kept, style);
        EXPECT_EQ(kept.CSSName, QStringLiteral("big"));
        EXPECT_TRUE(kept.NameInherit && kept.SizeInherit);
    }
}

TEST(RichViewStyles, ParagraphStylesMapToBlockFormats)
{
    RvStyleSheet sheet;
    RvParaStyle para;
    para.LeftIndent = 10;
    para.RightIndent = 11;
    para.FirstIndent = -5;
    para.SpaceBefore = 3;
    para.SpaceAfter = 4;
    para.Alignment = RvAlignment::Justify;
    para.LineSpacing = 150;
    para.Background.Color = Qt::yellow;
    para.CSSName = QStringLiteral("quote");
    para.Border.Style = RvBorderStyle::Double;
    sheet.ParaStyles.append(para);
    const QTextBlockFormat f = sheet.blockFormat(1);
    EXPECT_EQ(f.leftMargin(), 10);
    EXPECT_EQ(f.rightMargin(), 11);
    EXPECT_EQ(f.textIndent(), -5);
    EXPECT_EQ(f.topMargin(), 3);
    EXPECT_EQ(f.bottomMargin(), 4);
    EXPECT_EQ(f.alignment(), Qt::AlignJustify);
    EXPECT_EQ(f.lineHeight(), 150);
    EXPECT_EQ(f.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_EQ(f.background().color(), QColor(Qt::yellow));
    // Numbers beyond the sheet look like number 0 but keep their number.
    EXPECT_EQ(sheet.blockFormat(7).leftMargin(), 0);
    EXPECT_EQ(sheet.blockFormat(7).intProperty(rvprop::ParaNo), 7);
    EXPECT_EQ(sheet.charFormat(9).fontPointSize(), sheet.charFormat(0).fontPointSize());
    EXPECT_EQ(sheet.charFormat(9).intProperty(rvprop::StyleNo), 9);
}

TEST(RichViewStyles, ChangingAStyleRederivesItsItemsOnly)
{
    RvDocument doc;
    doc.setStyleSheet(sampleSheet());
    const qint64 normal = addText(doc, QStringLiteral("normal")).id;
    const qint64 bold = addText(doc, QStringLiteral("bold"), true, 1).id;
    RvNewItem link = doc.newItem(RvItemKind::Text);
    link.styleNo = 2;
    link.text = QStringLiteral("link");
    link.tag = QStringLiteral("a.htm");
    link.checkpoint = RvCheckpoint{QStringLiteral("here"), 0};
    const qint64 linkId = doc.appendItem(link).id;
    const qint64 beyond = addText(doc, QStringLiteral("beyond"), false, 42).id;
    const QString before = doc.dump(true);

    RvTextStyle changed = doc.styleSheet().TextStyles.at(1);
    changed.Style = rvfsItalic;
    changed.SpecialSize = 20;
    doc.setTextStyle(1, changed);
    EXPECT_TRUE(formatOfItem(doc, bold).fontItalic());
    EXPECT_EQ(formatOfItem(doc, bold).fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOfItem(doc, bold).fontPointSize(), 20);
    EXPECT_FALSE(formatOfItem(doc, normal).fontItalic());
    EXPECT_EQ(doc.dump(true), before); // numbers, ids and properties unchanged

    // Text style 0 is also the look of numbers beyond the sheet and the base of relative sizes.
    RvTextStyle base = doc.styleSheet().TextStyles.at(0);
    base.SpecialSize = 16;
    doc.setTextStyle(0, base);
    EXPECT_EQ(formatOfItem(doc, normal).fontPointSize(), 16);
    EXPECT_EQ(formatOfItem(doc, beyond).fontPointSize(), 16);

    // Replacing the sheet: the link loses its looks but keeps tag and checkpoint.
    RvStyleSheet plain;
    plain.TextStyles.append(RvTextStyle{});
    plain.TextStyles.append(RvTextStyle{});
    doc.setStyleSheet(plain);
    EXPECT_FALSE(formatOfItem(doc, linkId).isAnchor());
    EXPECT_EQ(doc.itemTag(doc.findItem(linkId)), QStringLiteral("a.htm"));
    EXPECT_EQ(doc.dump(true), before);
    doc.setStyleSheet(sampleSheet());
    EXPECT_TRUE(formatOfItem(doc, linkId).isAnchor());
    EXPECT_EQ(formatOfItem(doc, linkId).anchorHref(), QStringLiteral("a.htm"));

    // Paragraph styles likewise.
    doc.applyParaStyle(doc.findItem(normal).position, doc.findItem(normal).position, 1);
    EXPECT_EQ(doc.paraNo(doc.findItem(normal)), 1);
    RvParaStyle heading = doc.styleSheet().ParaStyles.at(1);
    heading.SpaceBefore = 30;
    doc.setParaStyle(1, heading);
    EXPECT_EQ(doc.textDocument()->findBlock(doc.findItem(normal).position).blockFormat().topMargin(), 30);
    EXPECT_EQ(doc.textDocument()->findBlock(doc.findItem(beyond).position).blockFormat().topMargin(), 0);
}
