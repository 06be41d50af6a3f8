#pragma once

#include "platform/richview/rvtypes.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class QTextTable;
class RvEdit;

// The values of the item-properties dialog, apart from its widgets, so that loading and applying
// work (and are checked) without a window. A value that is mixed over the selection or not set is
// held as "none" (an empty field, an indeterminate colour, a greyed box, no radio choice, a flat side
// button) and applying leaves it unchanged.

enum class RvCheck { Unchecked, Checked, Greyed };

// Units of a width or height field: none chosen, percent or pixels (the combo's entry order).
enum RvUnit : int { rvuNone = -1, rvuPercent = 0, rvuPixels = 1 };

// A border side button: down = the side is visible; flat = mixed and untouched (keeps each cell's side).
struct RvSideButton {
    bool down = true;
    bool flat = false;
    bool operator==(const RvSideButton &) const = default;
};

// A colour combo: nullopt = indeterminate; an invalid colour = the automatic colour.
using RvColorValue = std::optional<QColor>;

struct RvItemPropState {
    enum Page { PicturePage, AttributesPage, LinePage, TablePage, RowsPage, CellsPage, PageCount };
    std::array<bool, PageCount> pages{};
    bool resetVisible = false;
    bool printGroupVisible = true; // off in web mode
    bool classesVisible = false;   // the table, row and cell class fields (the table command in web mode)

    // ---- picture ----
    RvItemKind itemKind = RvItemKind::None;
    qint64 itemId = 0;
    bool isBitmap = false;
    bool isIcon = false;
    bool transparencyVisible = false;
    bool transparent = false;
    QColor transparentColor; // invalid = automatic
    int alignTo = -1;        // "left", "right", "top", "middle", "bottom"
    std::optional<int> topMargin, leftMargin, rightMargin, bottomMargin;
    QString alt, imageClass;
    bool sizeVisible = true;
    std::optional<int> width, height;
    QSize naturalSize;

    // ---- line ----
    QColor lineColor; // invalid = automatic (none)
    int lineWidthIndex = 0;

    // ---- table ----
    std::optional<int> tableWidth;
    int tableWidthUnit = rvuNone;
    int tableAlign = -1; // "left", "center", "right"
    std::optional<int> tableHeight;
    int tableHeightUnit = rvuNone;
    RvColorValue tableColor = QColor();
    std::optional<int> cellPadding;
    std::optional<int> cellSpacing;
    std::optional<int> headingRows;
    bool noSplit = false;
    QString tableClass;
    bool div = false;

    // Working state: the four spacings (cell h, cell v, border h, border v; nullopt = not set by the
    // spacing dialog) and the table and cell borders.
    std::array<std::optional<int>, 4> spacings{};
    int tableBorderWidth = 0;
    RvTableBorderStyle tableBorderStyle = RvTableBorderStyle::Raised;
    QColor tableBorderColor, tableBorderLightColor;
    int cellBorderWidth = 0;
    RvTableBorderStyle cellBorderStyle = RvTableBorderStyle::Lowered;
    QColor cellBorderColor, cellBorderLightColor;

    // ---- rows ----
    int rowVAlign = -1; // top, middle, bottom
    QString rowClass;
    bool rowClassMixed = false;

    // ---- cells ----
    RvCheck cellWidthCheck = RvCheck::Unchecked;
    std::optional<int> cellBestWidth;
    int cellWidthUnit = rvuPixels;
    RvCheck cellHeightCheck = RvCheck::Unchecked;
    std::optional<int> cellBestHeight;
    int cellHeightUnit = rvuPixels;
    RvColorValue cellColor = QColor();
    int cellVAlign = -1;                             // top, middle, bottom, default
    std::array<RvSideButton, 4> sides{};             // top, left, right, bottom
    RvColorValue cellOwnBorderColor = QColor();      // invalid = automatic (the table's)
    RvColorValue cellOwnBorderLightColor = QColor(); // invalid = automatic (the table's)
    QString cellClass;
    bool cellClassMixed = false;

    // Shown by UpdateCellBorderControls.
    bool cellBorderGroupVisible = false;
    bool cellBorderColorVisible = false;
    bool cellBorderLightColorVisible = false;
    QColor cellBorderAutoColor, cellBorderAutoLightColor; // the combos' automatic colours
    bool singleColorCaption = false; // the first label reads "Цвет:" instead of "Цвет &тени:"
};

// Side button order of the state and the Ctrl+T/L/R/B keys.
enum RvSideIndex : int { rvsiTop, rvsiLeft, rvsiRight, rvsiBottom };
int rvSideBit(int sideIndex);

// Picture alignment and table alignment lists.
QStringList rvPictureAlignList();
QStringList rvTableAlignList();

// Fills the state from the current item of the editor (or of the table cell being edited). False when
// it is not a picture, a line or a table.
bool LoadItemProperties(RvEdit *edit, RvItemPropState &state);
// Writes the state back to that item as one undo step, and tells the editor that the document changed.
void ApplyItemProperties(RvEdit *edit, const RvItemPropState &state);
// The table: its page (and, unless tableOnly, the row and cell pages from the selected or edited cells).
void LoadTableProperties(RvEdit *edit, QTextTable *table, bool tableOnly, RvItemPropState &state);
// Writes the table (and rows and cells when chosen); the caller brackets it in an undo group.
void ApplyTableProperties(RvEdit *edit, QTextTable *table, const RvItemPropState &state);
// The values of "Сброс" (nothing reaches the table until applied).
void ResetTableFormatting(RvItemPropState &state);
// Shows or hides the cell-border group and its colour combos for the cell border style.
void UpdateCellBorderControls(RvItemPropState &state);

// The small events of the dialog, as state changes.
void rvSetTransparentColor(RvItemPropState &state, const QColor &color, bool formVisible);
void rvTableSizeChanged(RvItemPropState &state);
void rvCellSpacingChanged(RvItemPropState &state);
// A Ctrl+T/L/R/B press or a click on a side button: toggles and un-flattens. False when the cell
// border group is not shown (the key then is not the form's).
bool rvToggleSide(RvItemPropState &state, int sideIndex);
// The common value of the four spacings, or nothing when they differ or one is unset.
std::optional<int> rvCommonSpacing(const RvItemPropState &state);
