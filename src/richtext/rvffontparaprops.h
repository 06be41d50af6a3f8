#pragma once

#include "platform/richview/rvstylesheet.h"
#include "richtext/rvfitemprops.h"

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

#include <array>
#include <optional>

// The values of the font and paragraph dialogs apart from their widgets, and the rules that map a
// text or paragraph style to them and back, so that they work (and are checked) without a window.
// A value that is not set is "none" (an empty field, no radio choice, an indeterminate colour) and
// saving leaves the style's value unchanged.

// The Windows charset numbers with their names, "(Default)" first. Qt has no charsets per font, so
// every font offers this list.
QList<QPair<int, QString>> rvCharsetList();
constexpr int rvCharsetAnsi = 0;
constexpr int rvCharsetDefault = 1; // in the symbol dialog: Unicode
constexpr int rvCharsetSymbol = 2;

// Entries of the line choice and of the spacing, shift and first-line directions.
enum RvFontLine : int { rvflNone = 0, rvflUnderline, rvflStrikeOut, rvflOverline };
enum RvSpacingDir : int { rvsdExpanded = 0, rvsdCondensed = 1 };
enum RvShiftDir : int { rvshUp = 0, rvshDown = 1 };
enum RvFirstDir : int { rvfdIndent = 0, rvfdHanging = 1 };
enum RvLineSpacingKind : int { rvlsSingle = 0, rvlsOneAndHalf, rvlsDouble, rvlsMultiple };

struct RvFontDialogState {
    QString fontName;  // the font box's text
    QString sizeText;  // the size box's text
    int sizeUnit = -1; // RvFontSizeUnit, -1 = none chosen
    bool nameInherit = false;
    bool sizeInherit = false;
    std::optional<int> charset; // none = not chosen
    RvColorValue color;         // nullopt = indeterminate
    RvColorValue hoverColor;    // an invalid colour = none
    bool bold = false;
    bool italic = false;
    bool allCaps = false;
    int line = rvflNone; // RvFontLine, -1 = none chosen
    bool jump = false;
    int spacingDir = -1; // RvSpacingDir, -1 = none
    std::optional<int> spacing;
    int shiftDir = -1; // RvShiftDir, -1 = none
    std::optional<int> shift;
    std::optional<int> charScale;
    QString sampleText; // given by the caller; empty = the font name

    bool operator==(const RvFontDialogState &) const = default;
};

// Reading a size text with the locale's decimal separator; nullopt when it is not a number.
std::optional<double> rvFontSizeFromText(const QString &text, const QLocale &locale = QLocale());
QString rvFontSizeToText(double size, const QLocale &locale = QLocale());

void LoadFontDialog(const RvTextStyle &style, RvFontDialogState &state, const QLocale &locale = QLocale());
void SaveFontDialog(const RvFontDialogState &state, RvTextStyle &style, const QLocale &locale = QLocale());

// The defaults set when the dialog shows: a spacing without a direction is expanded, a shift without
// one goes down.
void rvFontDialogShown(RvFontDialogState &state);
// Choosing a spacing or shift direction: an empty value becomes 1.
void rvFontSpacingDirChosen(RvFontDialogState &state, int dir);
void rvFontShiftDirChosen(RvFontDialogState &state, int dir);
// The spacing field's maximum for a direction: 100 expanded, 20 condensed.
int rvFontSpacingMaximum(int dir);
// Clearing the spacing or shift field clears its direction.
void rvFontValuesEdited(RvFontDialogState &state);
// The size text the sample keeps: integers below 1 become "1", above 100 "100"; other texts stay.
QString rvFontSampleSizeText(const QString &text, const QLocale &locale = QLocale());
// The text the sample shows and the style it is drawn in.
QString rvFontSampleText(const RvFontDialogState &state);
RvTextStyle rvFontSampleStyle(const RvFontDialogState &state, const QColor &windowText,
                              const QLocale &locale = QLocale());

// Four side values, each possibly not set.
struct RvSideValues {
    std::optional<int> left, top, right, bottom;
    bool operator==(const RvSideValues &) const = default;
};

struct RvParaDialogState {
    // "Основные"
    std::optional<int> leftIndent, rightIndent, firstIndent;
    int firstDir = -1;  // RvFirstDir, -1 = none
    int alignment = -1; // RvAlignment order, -1 = none
    std::optional<int> spaceBefore, spaceAfter;
    int lineSpacing = -1; // RvLineSpacingKind, -1 = none
    std::optional<double> lineSpacingValue;
    // " Рамка "
    int borderType = -1; // RvBorderStyle order, -1 = none
    RvColorValue borderColor;
    int widthIndex = -1; // width - 1, -1 = none
    std::optional<int> internalWidth;
    RvSideValues offsets;
    std::array<RvSideButton, 4> sides{}; // in RvSideIndex order
    // " Цвет "
    QColor background; // invalid = transparent
    bool backgroundSet = false;
    RvSideValues padding;

    bool operator==(const RvParaDialogState &) const = default;
};

// The border's total width by type: single = width; double = 2 width + internal; triple = 3 width
// + 2 internal; thick inside or outside = 3 width + internal; none = 0.
int rvBorderTotalWidth(RvBorderStyle style, int width, int internalWidth);

void LoadParaDialog(const RvParaStyle &style, RvParaDialogState &state);
void SaveParaDialog(const RvParaDialogState &state, RvParaStyle &style);

// Indent coupling while "Выступ" is chosen: the left indent may not be less than the hanging value.
void rvParaFirstIndentEdited(RvParaDialogState &state);
void rvParaLeftIndentEdited(RvParaDialogState &state);
void rvParaFirstDirChosen(RvParaDialogState &state, int dir);
// Border page rules: a type other than "нет" turns all four sides on; setting the colour, the
// width, a side or the offsets while the type is "нет" chooses "одинарная".
void rvParaBorderTypeChosen(RvParaDialogState &state, int type);
void rvParaBorderTouched(RvParaDialogState &state);
// A background colour chosen from the grid or the colour dialog.
void rvParaBackgroundChosen(RvParaDialogState &state, const QColor &color);

// The paragraph sample's middle paragraph: the edited style at half scale.
RvParaStyle rvParaSampleStyle(const RvParaDialogState &state);
// The border sample's paragraph: border, sides, offsets, background and padding; its indents are the
// larger of the padding and the border's total width plus its offset.
RvParaStyle rvBorderSampleStyle(const RvParaDialogState &state);

// The colour grid of the background page: "Прозрачный" (an invalid colour) first, then named colours.
QList<QPair<QColor, QString>> rvBackgroundColorGrid();
// The label of a background colour: the grid's name, or "RGB(r,g,b)".
QString rvBackgroundColorName(const QColor &color);

// The sides dialog's "equal values" rules: the average truncated toward zero (empty sides count as 0),
// and whether four values count as equal (all set and equal, or all unset).
int rvSidesAverage(const RvSideValues &values);
bool rvSidesEqual(const RvSideValues &values);
