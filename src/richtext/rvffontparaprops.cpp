/*
 * Converts text and paragraph styles into widget-free dialog state and back, and keeps the
 * dependent fields of that state consistent while it is edited. The Load functions copy a style
 * into the state, splitting signed values into a magnitude and a direction. The Save functions
 * write back only the values that are set, so unset fields leave the style unchanged. The sample
 * functions run SaveFontDialog or SaveParaDialog over a default style and adjust the result. The
 * …Chosen, …Edited and …Touched functions take the state after one change and fix the fields that
 * depend on it.
 */
#include "richtext/rvffontparaprops.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>

#include <cmath>

// "(Default)" comes first although its number is 1; the rest go by ascending number.
QList<QPair<int, QString>> rvCharsetList()
{
    return {
        {1, QStringLiteral("(Default)")}, {0, QStringLiteral("ANSI")},       {2, QStringLiteral("Symbol")},
        {77, QStringLiteral("Mac")},      {128, QStringLiteral("ShiftJIS")}, {129, QStringLiteral("Hangeul")},
        {130, QStringLiteral("Johab")},   {134, QStringLiteral("GB2312")},   {136, QStringLiteral("Chinese Big5")},
        {161, QStringLiteral("Greek")},   {162, QStringLiteral("Turkish")},  {163, QStringLiteral("Vietnamese")},
        {177, QStringLiteral("Hebrew")},  {178, QStringLiteral("Arabic")},   {186, QStringLiteral("Baltic")},
        {204, QStringLiteral("Russian")}, {222, QStringLiteral("Thai")},     {238, QStringLiteral("East Europe")},
        {255, QStringLiteral("OEM")},
    };
}

// ---- text style ----

std::optional<double> rvFontSizeFromText(const QString &text, const QLocale &locale)
{
    bool ok = false;
    // Parses with the locale's decimal separator, so "10,5" reads as 10.5 in a comma locale;
    // surrounding spaces are trimmed.
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Infinite or NaN results count as unreadable, as does text that fails to parse.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString rvFontSizeToText(double size, const QLocale &locale)
{
    // Works on a copy, so the caller's locale keeps its number options.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Up to 10 significant digits in 'g' form: 12.0 gives "12" and 10.5 gives "10.5".
    return plain.toString(size, 'g', 10);
}

void LoadFontDialog(const RvTextStyle &style, RvFontDialogState &state, const QLocale &locale)
{
    state.bold = style.Style & rvfsBold;
    state.italic = style.Style & rvfsItalic;
    state.allCaps = style.StyleEx & rvfsAllCaps;
    // The state holds one line choice, so if several line bits are set, underline wins over
    // strike-out and strike-out over overline.
    if (style.Style & rvfsUnderline)
        state.line = rvflUnderline;
    else if (style.Style & rvfsStrikeOut)
        state.line = rvflStrikeOut;
    else if (style.StyleEx & rvfsOverline)
        state.line = rvflOverline;
    else
        state.line = rvflNone;

    state.fontName = style.FontName;
    state.color = style.Color;
    state.hoverColor = style.HoverColor;
    state.sizeText = rvFontSizeToText(style.SpecialSize, locale);
    state.sizeUnit = style.SpecialUM;
    state.charset = style.Charset;

    // CharSpacing -3 loads as spacing 3, condensed; 0 loads as spacing 0 with no direction (-1),
    // so the value is still set.
    state.spacing = std::abs(style.CharSpacing);
    state.spacingDir = style.CharSpacing < 0 ? rvsdCondensed : style.CharSpacing > 0 ? rvsdExpanded : -1;
    state.charScale = style.CharScale;
    // VShift 5 loads as shift 5, up; -2 loads as 2, down.
    state.shift = std::abs(style.VShift);
    state.shiftDir = style.VShift < 0 ? rvshDown : style.VShift > 0 ? rvshUp : -1;

    state.jump = style.Jump;
    state.nameInherit = style.NameInherit;
    state.sizeInherit = style.SizeInherit;
}

void SaveFontDialog(const RvFontDialogState &state, RvTextStyle &style, const QLocale &locale)
{
    // Style and StyleEx are rebuilt and replaced whole, so any of their bits that this function
    // does not set are cleared.
    int bits = 0;
    int bitsEx = 0;
    if (state.bold)
        bits |= rvfsBold;
    if (state.italic)
        bits |= rvfsItalic;
    if (state.allCaps)
        bitsEx |= rvfsAllCaps;
    switch (state.line) {
    case rvflUnderline:
        bits |= rvfsUnderline;
        break;
    case rvflStrikeOut:
        bits |= rvfsStrikeOut;
        break;
    case rvflOverline:
        bitsEx |= rvfsOverline;
        break;
    // Covers rvflNone and -1 (none chosen): no line bit is written.
    default:
        break;
    }
    style.Style = bits;
    style.StyleEx = bitsEx;

    // A blank font name keeps the style's font.
    if (!state.fontName.trimmed().isEmpty())
        style.FontName = state.fontName.trimmed();

    // A blank size keeps the style's size and unit; unreadable text falls back to 10 pt.
    if (!state.sizeText.trimmed().isEmpty()) {
        const std::optional<double> size = rvFontSizeFromText(state.sizeText, locale);
        if (size) {
            // A unit outside fsPt..fsPercent, such as -1 for none chosen, is saved as points.
            style.SpecialUM = state.sizeUnit >= fsPt && state.sizeUnit <= fsPercent
                                  ? static_cast<RvFontSizeUnit>(state.sizeUnit)
                                  : fsPt;
            style.SpecialSize = *size;
        } else {
            style.SpecialUM = fsPt;
            style.SpecialSize = 10;
        }
    }

    if (state.charset)
        style.Charset = *state.charset;
    if (state.spacing)
        style.CharSpacing = state.spacingDir == rvsdCondensed ? -*state.spacing : *state.spacing;
    if (state.charScale)
        style.CharScale = *state.charScale;
    if (state.shift)
        style.VShift = state.shiftDir == rvshUp ? *state.shift : -*state.shift;
    if (state.color)
        style.Color = *state.color;
    if (state.hoverColor)
        style.HoverColor = *state.hoverColor;

    // These three flags are always written; they have no unset state.
    style.Jump = state.jump;
    style.NameInherit = state.nameInherit;
    style.SizeInherit = state.sizeInherit;
}

// An optional holding 0 counts as set, so a style loaded with CharSpacing 0 (spacing 0, direction
// -1) shows as expanded.
void rvFontDialogShown(RvFontDialogState &state)
{
    if (state.spacing && state.spacingDir < 0)
        state.spacingDir = rvsdExpanded;
    if (state.shift && state.shiftDir < 0)
        state.shiftDir = rvshDown;
}

int rvFontSpacingMaximum(int dir)
{
    // Any direction other than condensed, including -1, gets the expanded maximum.
    return dir == rvsdCondensed ? 20 : 100;
}

void rvFontSpacingDirChosen(RvFontDialogState &state, int dir)
{
    state.spacingDir = dir;
    if (!state.spacing)
        state.spacing = 1;
    // Switching to condensed clamps the value: spacing 50 becomes 20.
    state.spacing = std::min(*state.spacing, rvFontSpacingMaximum(dir));
}

// Unlike spacing, the shift has no per-direction maximum here.
void rvFontShiftDirChosen(RvFontDialogState &state, int dir)
{
    state.shiftDir = dir;
    if (!state.shift)
        state.shift = 1;
}

void rvFontValuesEdited(RvFontDialogState &state)
{
    // Only a cleared (unset) field drops its direction; a value of 0 keeps it.
    if (!state.spacing)
        state.spacingDir = -1;
    if (!state.shift)
        state.shiftDir = -1;
}

QString rvFontSampleSizeText(const QString &text, const QLocale &locale)
{
    bool ok = false;
    // Non-integer text such as "10.5" fails toInt and is returned unchanged, as is any text that
    // is not a number.
    const int value = locale.toInt(text.trimmed(), &ok);
    if (!ok)
        return text;
    // "0" or "-3" gives "1" and "250" gives "100"; integers in range return the original text,
    // spaces included.
    if (value <= 0)
        return QStringLiteral("1");
    if (value > 100)
        return QStringLiteral("100");
    return text;
}

// Priority: the caller's sample text, then the trimmed font name, then a translated default.
QString rvFontSampleText(const RvFontDialogState &state)
{
    if (!state.sampleText.isEmpty())
        return state.sampleText;
    if (!state.fontName.trimmed().isEmpty())
        return state.fontName.trimmed();
    return QCoreApplication::translate("TfrmRVFontProp", "Образец текста");
}

RvTextStyle rvFontSampleStyle(const RvFontDialogState &state, const QColor &windowText, const QLocale &locale)
{
    RvTextStyle style;
    style.FontName = state.fontName.trimmed().isEmpty() ? QStringLiteral("Arial") : state.fontName.trimmed();
    // The size is clamped to 1..100 only when it is an integer; unreadable text falls back to 10
    // pt.
    const std::optional<double> size = rvFontSizeFromText(rvFontSampleSizeText(state.sizeText, locale), locale);
    if (size) {
        style.SpecialSize = *size;
        style.SpecialUM =
            state.sizeUnit >= fsPt && state.sizeUnit <= fsPercent ? static_cast<RvFontSizeUnit>(state.sizeUnit) : fsPt;
    } else {
        style.SpecialSize = 10;
        style.SpecialUM = fsPt;
    }
    style.Charset = state.charset.value_or(1);
    // Name, size and charset are already set on style with their fallbacks, so they are cleared in
    // the copy and SaveFontDialog leaves them alone.
    RvFontDialogState flags = state;
    flags.fontName.clear();
    flags.sizeText.clear();
    flags.charset.reset();
    // An indeterminate colour, or one that is set but invalid, is drawn in the window's text
    // colour.
    flags.color = state.color ? state.color : RvColorValue(windowText);
    if (flags.color && !flags.color->isValid())
        flags.color = windowText;
    // No hover colour is passed as an invalid QColor, so the hover colour is always written.
    flags.hoverColor = state.hoverColor ? state.hoverColor : RvColorValue(QColor());
    // An unset scale draws at 100.
    if (!flags.charScale)
        flags.charScale = 100;
    SaveFontDialog(flags, style, locale);
    return style;
}

// ---- paragraph style ----

int rvBorderTotalWidth(RvBorderStyle style, int width, int internalWidth)
{
    // For width 2 and internal width 1: single 2, double 5, triple 8, thick inside or outside 7.
    switch (style) {
    case RvBorderStyle::None:
        return 0;
    case RvBorderStyle::Single:
        return width;
    case RvBorderStyle::Double:
        return 2 * width + internalWidth;
    case RvBorderStyle::Triple:
        return 3 * width + 2 * internalWidth;
    case RvBorderStyle::ThickInside:
    case RvBorderStyle::ThickOutside:
        return 3 * width + internalWidth;
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return width;
}

namespace {
RvSideValues rvParaSidesOf(const QMargins &m)
{
    return {m.left(), m.top(), m.right(), m.bottom()};
}

// Unset sides are written as 0.
QMargins rvParaMarginsOf(const RvSideValues &v)
{
    return QMargins(v.left.value_or(0), v.top.value_or(0), v.right.value_or(0), v.bottom.value_or(0));
}
} // namespace

void LoadParaDialog(const RvParaStyle &style, RvParaDialogState &state)
{
    // Widths 1..6 map to indices 0..5; any other width loads as -1 (none).
    state.widthIndex = style.Border.Width >= 1 && style.Border.Width <= 6 ? style.Border.Width - 1 : -1;
    state.borderColor = style.Border.Color;
    state.background = style.Background.Color;
    // The background always counts as set after loading, so saving writes it back even when it is
    // invalid (transparent).
    state.backgroundSet = true;
    state.borderType = static_cast<int>(style.Border.Style);
    state.internalWidth = style.Border.InternalWidth;
    state.offsets = rvParaSidesOf(style.Border.BorderOffsets);
    state.padding = rvParaSidesOf(style.Background.BorderOffsets);
    for (int i = 0; i < 4; ++i)
        state.sides[i] = {bool(style.Border.VisibleBorders & rvSideBit(i)), false};
    state.alignment = static_cast<int>(style.Alignment);
    // FirstIndent 20 loads as indent 20; -15 as hanging 15; 0 as 0 with no direction.
    state.firstDir = style.FirstIndent > 0 ? rvfdIndent : style.FirstIndent < 0 ? rvfdHanging : -1;
    state.firstIndent = std::abs(style.FirstIndent);
    state.leftIndent = style.LeftIndent;
    state.rightIndent = style.RightIndent;
    state.spaceBefore = style.SpaceBefore;
    state.spaceAfter = style.SpaceAfter;
    // Cleared first so that only the multiple case carries a number: LineSpacing 120 loads as
    // multiple 1.2.
    state.lineSpacingValue.reset();
    switch (style.LineSpacing) {
    case 100:
        state.lineSpacing = rvlsSingle;
        break;
    case 150:
        state.lineSpacing = rvlsOneAndHalf;
        break;
    case 200:
        state.lineSpacing = rvlsDouble;
        break;
    default:
        state.lineSpacing = rvlsMultiple;
        state.lineSpacingValue = style.LineSpacing / 100.0;
        break;
    }
}

void SaveParaDialog(const RvParaDialogState &state, RvParaStyle &style)
{
    if (state.widthIndex >= 0)
        style.Border.Width = state.widthIndex + 1;
    if (state.borderColor)
        style.Border.Color = *state.borderColor;
    if (state.backgroundSet)
        style.Background.Color = state.background;
    if (state.borderType >= 0)
        style.Border.Style = static_cast<RvBorderStyle>(state.borderType);
    if (state.internalWidth)
        style.Border.InternalWidth = *state.internalWidth;

    // Offsets and padding are always written, so an unset side saves as 0.
    style.Border.BorderOffsets = rvParaMarginsOf(state.offsets);
    style.Background.BorderOffsets = rvParaMarginsOf(state.padding);
    // The visible borders are rebuilt from the four side buttons and replace the old bits.
    int visible = 0;
    for (int i = 0; i < 4; ++i)
        if (state.sides[i].down)
            visible |= rvSideBit(i);
    style.Border.VisibleBorders = visible;

    if (state.alignment >= 0)
        style.Alignment = static_cast<RvAlignment>(state.alignment);
    if (state.spaceBefore)
        style.SpaceBefore = *state.spaceBefore;
    if (state.spaceAfter)
        style.SpaceAfter = *state.spaceAfter;
    if (state.leftIndent)
        style.LeftIndent = *state.leftIndent;
    if (state.rightIndent)
        style.RightIndent = *state.rightIndent;
    if (state.firstIndent)
        style.FirstIndent = state.firstDir == rvfdHanging ? -*state.firstIndent : *state.firstIndent;

    switch (state.lineSpacing) {
    case rvlsSingle:
        style.LineSpacing = 100;
        break;
    case rvlsOneAndHalf:
        style.LineSpacing = 150;
        break;
    case rvlsDouble:
        style.LineSpacing = 200;
        break;
    case rvlsMultiple:
        if (state.lineSpacingValue)
            style.LineSpacing = int(std::lround(*state.lineSpacingValue * 100));
        break;
    // No kind chosen (-1) leaves LineSpacing unchanged.
    default:
        break;
    }

    // Indents and spacing grow to leave room for the border, using the style's values after the
    // save. A single border of width 3 with left offset 4 gives w = 2, so LeftIndent becomes at
    // least 6.
    if (style.Border.Style != RvBorderStyle::None) {
        const int w = rvBorderTotalWidth(style.Border.Style, style.Border.Width, style.Border.InternalWidth) - 1;
        const QMargins &o = style.Border.BorderOffsets;
        style.LeftIndent = std::max(style.LeftIndent, o.left() + w);
        style.SpaceBefore = std::max(style.SpaceBefore, o.top() + w);
        style.RightIndent = std::max(style.RightIndent, o.right() + w);
        style.SpaceAfter = std::max(style.SpaceAfter, o.bottom() + w);
    }
}

void rvParaFirstIndentEdited(RvParaDialogState &state)
{
    // A first indent of 0, or none at all, clears the direction; otherwise a missing direction
    // defaults to indent.
    if (state.firstIndent.value_or(0) == 0) {
        state.firstDir = -1;
        return;
    }
    if (state.firstDir < 0)
        state.firstDir = rvfdIndent;
    // While hanging, the left indent is raised to the hanging value: hanging 30 with left 10 makes
    // left 30.
    if (state.firstDir == rvfdHanging && state.leftIndent.value_or(0) < *state.firstIndent)
        state.leftIndent = *state.firstIndent;
}

void rvParaLeftIndentEdited(RvParaDialogState &state)
{
    // The reverse coupling: lowering the left indent to 10 under a hanging 30 lowers the hanging
    // to 10. An unset left indent counts as 0.
    if (state.firstDir == rvfdHanging && state.firstIndent.value_or(0) > 0 &&
        state.leftIndent.value_or(0) < *state.firstIndent)
        state.firstIndent = state.leftIndent.value_or(0);
}

void rvParaFirstDirChosen(RvParaDialogState &state, int dir)
{
    state.firstDir = dir;
    // An unset first indent becomes 0 so the direction has a value to go with.
    if (!state.firstIndent)
        state.firstIndent = 0;
    if (dir == rvfdHanging && state.leftIndent.value_or(0) < *state.firstIndent)
        state.leftIndent = *state.firstIndent;
}

void rvParaBorderTypeChosen(RvParaDialogState &state, int type)
{
    state.borderType = type;
    // Choosing a real type turns every side on; choosing none leaves the sides as they are.
    if (type > static_cast<int>(RvBorderStyle::None))
        for (RvSideButton &side : state.sides)
            side = {true, false};
}

void rvParaBorderTouched(RvParaDialogState &state)
{
    if (state.borderType == static_cast<int>(RvBorderStyle::None))
        state.borderType = static_cast<int>(RvBorderStyle::Single);
}

void rvParaBackgroundChosen(RvParaDialogState &state, const QColor &color)
{
    state.background = color;
    state.backgroundSet = true;
}

RvParaStyle rvParaSampleStyle(const RvParaDialogState &state)
{
    RvParaStyle style;
    // Unset fields take RvParaStyle's defaults, and the border adjustment in SaveParaDialog can
    // raise the indents before they are halved.
    SaveParaDialog(state, style);
    RvParaStyle half;
    half.StyleName = style.StyleName;
    half.Alignment = style.Alignment;
    half.LineSpacing = style.LineSpacing;
    // Integer halving truncates: 15 gives 7, and a first indent of -15 gives -7. Border and
    // background are not carried over.
    half.LeftIndent = style.LeftIndent / 2;
    half.RightIndent = style.RightIndent / 2;
    half.FirstIndent = style.FirstIndent < 0 ? -(-style.FirstIndent / 2) : style.FirstIndent / 2;
    half.SpaceBefore = style.SpaceBefore / 2;
    half.SpaceAfter = style.SpaceAfter / 2;
    return half;
}

RvParaStyle rvBorderSampleStyle(const RvParaDialogState &state)
{
    RvParaStyle style;
    SaveParaDialog(state, style);
    RvParaStyle sample;
    sample.Border = style.Border;
    sample.Background = style.Background;
    // Computed from the border itself, not from the indents SaveParaDialog raised. With total 5,
    // offset 2 and padding 4, the indent is 7.
    const int total = style.Border.Style == RvBorderStyle::None
                          ? 0
                          : rvBorderTotalWidth(style.Border.Style, style.Border.Width, style.Border.InternalWidth);
    const QMargins &o = style.Border.BorderOffsets;
    const QMargins &p = style.Background.BorderOffsets;
    sample.LeftIndent = std::max(p.left(), total + o.left());
    sample.SpaceBefore = std::max(p.top(), total + o.top());
    sample.RightIndent = std::max(p.right(), total + o.right());
    sample.SpaceAfter = std::max(p.bottom(), total + o.bottom());
    return sample;
}

// Texts of the list below, translated in the context of the window that shows them.
struct ParaPropText {
    // Gives tr() the TfrmRVParaProp context, so these texts share that dialog's translations.
    Q_DECLARE_TR_FUNCTIONS(TfrmRVParaProp)
};

QList<QPair<QColor, QString>> rvBackgroundColorGrid()
{
    // The invalid entry must stay first; rvBackgroundColorName returns the first entry that
    // matches.
    return {
        {QColor(), ParaPropText::tr("Прозрачный")},
        {QColor(0, 0, 0), ParaPropText::tr("Черный")},
        {QColor(128, 128, 128), ParaPropText::tr("Серый")},
        {QColor(192, 192, 192), ParaPropText::tr("Серебристый")},
        {QColor(255, 255, 255), ParaPropText::tr("Белый")},
        {QColor(128, 0, 0), ParaPropText::tr("Бордовый")},
        {QColor(255, 0, 0), ParaPropText::tr("Красный")},
        {QColor(255, 128, 0), ParaPropText::tr("Оранжевый")},
        {QColor(255, 255, 0), ParaPropText::tr("Желтый")},
        {QColor(255, 255, 192), ParaPropText::tr("Светло-желтый")},
        {QColor(128, 128, 0), ParaPropText::tr("Оливковый")},
        {QColor(0, 128, 0), ParaPropText::tr("Зеленый")},
        {QColor(0, 255, 0), ParaPropText::tr("Ярко-зеленый")},
        {QColor(192, 255, 192), ParaPropText::tr("Светло-зеленый")},
        {QColor(0, 128, 128), ParaPropText::tr("Сине-зеленый")},
        {QColor(0, 255, 255), ParaPropText::tr("Бирюзовый")},
        {QColor(192, 255, 255), ParaPropText::tr("Светло-бирюзовый")},
        {QColor(0, 0, 128), ParaPropText::tr("Темно-синий")},
        {QColor(0, 0, 255), ParaPropText::tr("Синий")},
        {QColor(192, 192, 255), ParaPropText::tr("Светло-синий")},
        {QColor(128, 0, 128), ParaPropText::tr("Фиолетовый")},
        {QColor(255, 0, 255), ParaPropText::tr("Лиловый")},
        {QColor(255, 192, 255), ParaPropText::tr("Светло-лиловый")},
        {QColor(255, 192, 192), ParaPropText::tr("Розовый")},
    };
}

QString rvBackgroundColorName(const QColor &color)
{
    // An invalid colour matches only the invalid entry. Valid colours are compared by rgb(), which
    // ignores alpha.
    for (const auto &[c, name] : rvBackgroundColorGrid())
        if (c.isValid() == color.isValid() && (!c.isValid() || c.rgb() == color.rgb()))
            return name;
    // Colours not in the grid: (10,20,30) gives "RGB(10,20,30)".
    return QStringLiteral("RGB(%1,%2,%3)").arg(color.red()).arg(color.green()).arg(color.blue());
}

int rvSidesAverage(const RvSideValues &v)
{
    // With sides 1, 2, 3 and one unset, the sum is 6 and the average is 1; a sum of -6 gives -1.
    const int sum = v.left.value_or(0) + v.top.value_or(0) + v.right.value_or(0) + v.bottom.value_or(0);
    return sum / 4; // integer division truncates toward zero
}

bool rvSidesEqual(const RvSideValues &v)
{
    // Any mix of set and unset sides is unequal, even if the set ones match.
    const bool allSet = v.left && v.top && v.right && v.bottom;
    const bool noneSet = !v.left && !v.top && !v.right && !v.bottom;
    return noneSet || (allSet && *v.left == *v.top && *v.left == *v.right && *v.left == *v.bottom);
}
