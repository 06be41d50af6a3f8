/*
 * Implements the style sheet's lookups and maps its text and paragraph styles onto Qt character
 * and block formats. An out-of-range style number is replaced by 0 through validTextStyle and
 * validParaStyle. Font sizes go through toPoints: relative units are taken against text style 0,
 * and style 0 itself against 10 points. Each format also carries the style number it was asked for
 * as a custom property, so the item's number can be read back from Qt's text document.
 */
#include "platform/richview/rvstylesheet.h"

#include <QBrush>
#include <QTextLength>

// Gives the lower-case name of each item kind; a value outside the listed cases falls through to
// an empty string.
QString rvItemKindName(RvItemKind kind)
{
    switch (kind) {
    case RvItemKind::None:
        return QStringLiteral("none");
    case RvItemKind::Text:
        return QStringLiteral("text");
    case RvItemKind::Picture:
        return QStringLiteral("picture");
    case RvItemKind::HotPicture:
        return QStringLiteral("hotpicture");
    case RvItemKind::HorizontalLine:
        return QStringLiteral("line");
    case RvItemKind::Control:
        return QStringLiteral("control");
    case RvItemKind::ListMarker:
        return QStringLiteral("marker");
    case RvItemKind::Table:
        return QStringLiteral("table");
    }
    return {};
}

// A new sheet holds one default text style and one default paragraph style, so the fallback number
// 0 of validTextStyle and validParaStyle points at a real style; clear() removes these too.
RvStyleSheet::RvStyleSheet()
{
    TextStyles.append(RvTextStyle{});
    ParaStyles.append(RvParaStyle{});
}

void RvStyleSheet::clear()
{
    TextStyles.clear();
    ParaStyles.clear();
    ListStyles.clear();
    // Set back to -1, the member's initial value.
    DefUnicodeStyle = -1;
}

bool RvStyleSheet::operator==(const RvStyleSheet &other) const
{
    return TextStyles == other.TextStyles && ParaStyles == other.ParaStyles && ListStyles == other.ListStyles &&
           DefUnicodeStyle == other.DefUnicodeStyle;
}

// Any number below 0 or past the end maps to 0. For example, 7 in a sheet of 3 styles gives 0. On
// an empty sheet every number gives 0, so callers check for emptiness before indexing.
int RvStyleSheet::validTextStyle(int styleNo) const
{
    return styleNo >= 0 && styleNo < TextStyles.size() ? styleNo : 0;
}

int RvStyleSheet::validParaStyle(int paraNo) const
{
    return paraNo >= 0 && paraNo < ParaStyles.size() ? paraNo : 0;
}

// Pixels are taken at 96 per inch and a pica at 12 points, and ex counts as half an em. For
// example, 16 px gives 12 pt, and 150 percent of a 10 pt base gives 15 pt. A unit not listed
// returns the value unchanged.
double RvStyleSheet::toPoints(double value, RvFontSizeUnit unit, double basePt)
{
    switch (unit) {
    case fsPt:
        return value;
    case fsPx:
        return value * 72.0 / 96.0;
    case fsPc:
        return value * 12.0;
    case fsIn:
        return value * 72.0;
    case fsCm:
        return value * 72.0 / 2.54;
    case fsMm:
        return value * 72.0 / 25.4;
    case fsEm:
        return value * basePt;
    case fsEx:
        return value * basePt / 2.0;
    case fsPercent:
        return value * basePt / 100.0;
    }
    return value;
}

// Style 0 is resolved against a fixed 10 pt, and every other style against style 0's result. For
// example, if style 0 is 1.2 em it is 12 pt, and a style at 50 percent is then 6 pt. An empty
// sheet reports 10 pt.
double RvStyleSheet::fontSizePt(int styleNo) const
{
    if (TextStyles.isEmpty())
        return 10;
    const RvTextStyle &base = TextStyles.first();
    const double basePt = toPoints(base.SpecialSize, base.SpecialUM, 10.0);
    styleNo = validTextStyle(styleNo);
    if (styleNo == 0)
        return basePt;
    const RvTextStyle &style = TextStyles.at(styleNo);
    return toPoints(style.SpecialSize, style.SpecialUM, basePt);
}

QTextCharFormat RvStyleSheet::charFormat(int styleNo) const
{
    QTextCharFormat format;
    const int n = validTextStyle(styleNo);
    // The number is stored as passed, even when it is out of range and the look comes from style
    // 0.
    format.setProperty(rvprop::StyleNo, styleNo);
    if (TextStyles.isEmpty())
        return format;
    const RvTextStyle &style = TextStyles.at(n);
    format.setFontFamilies({style.FontName});
    // The floor of 1 keeps relative sizes such as 0 percent from giving a zero or negative point
    // size.
    format.setFontPointSize(qMax(1.0, fontSizePt(n)));
    format.setFontWeight(style.Style & rvfsBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.Style & rvfsItalic);
    format.setFontUnderline(style.Style & rvfsUnderline);
    format.setFontStrikeOut(style.Style & rvfsStrikeOut);
    format.setFontOverline(style.StyleEx & rvfsOverline);
    format.setFontCapitalization(style.StyleEx & rvfsAllCaps ? QFont::AllUppercase : QFont::MixedCase);
    format.setForeground(QBrush(style.Color));
    if (style.HoverColor.isValid())
        format.setProperty(rvprop::HoverColor, style.HoverColor);
    if (style.VShift != 0)
        format.setBaselineOffset(style.VShift);
    if (style.CharSpacing != 0) {
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(style.CharSpacing);
    }
    // 100 is the unstretched value, so only other scales are set, and the bound keeps the stretch
    // within QFont's range of 1 to 4000.
    if (style.CharScale != 100)
        format.setFontStretch(qBound(1, style.CharScale, 4000));
    // A Jump style only marks the text as an anchor; no link target is set here.
    if (style.Jump)
        format.setAnchor(true);
    return format;
}

QTextBlockFormat RvStyleSheet::blockFormat(int paraNo) const
{
    QTextBlockFormat format;
    format.setProperty(rvprop::ParaNo, paraNo);
    if (ParaStyles.isEmpty())
        return format;
    // As in charFormat, paraNo is stored unchanged while the look comes from the clamped style.
    const RvParaStyle &style = ParaStyles.at(validParaStyle(paraNo));
    format.setLeftMargin(style.LeftIndent);
    format.setRightMargin(style.RightIndent);
    format.setTextIndent(style.FirstIndent);
    format.setTopMargin(style.SpaceBefore);
    format.setBottomMargin(style.SpaceAfter);
    switch (style.Alignment) {
    case RvAlignment::Left:
        // Left and right carry AlignAbsolute so they do not swap in right-to-left text; center and
        // justify do not depend on direction.
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case RvAlignment::Right:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case RvAlignment::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case RvAlignment::Justify:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    // 100 percent is plain spacing; any other value becomes a proportional line height, so 150
    // gives one and a half lines.
    if (style.LineSpacing != 100)
        format.setLineHeight(style.LineSpacing, QTextBlockFormat::ProportionalHeight);
    if (style.Background.Color.isValid())
        format.setBackground(QBrush(style.Background.Color));
    return format;
}
