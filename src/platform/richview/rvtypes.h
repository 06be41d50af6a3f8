#pragma once

#include <QColor>
#include <QString>
#include <QTextFormat>

// Shared kinds, constants and property keys of the rich-text model.

enum class RvItemKind {
    None,
    Text,
    Picture,
    HotPicture,
    HorizontalLine,
    Control,
    ListMarker,
    Table,
};

QString rvItemKindName(RvItemKind kind);

// Vertical alignment of pictures and controls relative to the line.
enum class RvVAlign { Baseline, Middle, AbsTop, AbsBottom, AbsMiddle };

// Vertical alignment of table rows and cells; Default (cells only) means "as the row says".
enum class RvCellVAlign { Top, Middle, Bottom, Default };

// Units of a text style's SpecialSize.
enum RvFontSizeUnit { fsPt, fsPx, fsPc, fsIn, fsCm, fsMm, fsEm, fsEx, fsPercent };

// Table and cell border styles; Raised and Lowered are the two three-dimensional ones.
enum class RvTableBorderStyle { Raised, Lowered, Color, RaisedColor, LoweredColor };

enum class RvLineStyle { Normal, Rectangle, ThreeD, Dotted, Dashed };

// Transparency of a picture: none, the automatic colour (the bottom-left pixel) or a fixed colour.
enum class RvTransparency { None, Automatic, Fixed };

// Messages the model sends to a hosted control.
constexpr int RV_MSG_MEASURE_AGAIN = 1912;
constexpr int RV_MSG_ATTACHED = 1913;

// Text and object types and format properties that carry the item layer inside the QTextDocument.
namespace rvprop {
constexpr int ObjectPicture = QTextFormat::UserObject + 1;
constexpr int ObjectHotPicture = QTextFormat::UserObject + 2;
constexpr int ObjectLine = QTextFormat::UserObject + 3;
constexpr int ObjectControl = QTextFormat::UserObject + 4;
constexpr int ObjectMarker = QTextFormat::UserObject + 5;

enum : int {
    // character formats
    ItemId = QTextFormat::UserProperty + 1,
    StyleNo,
    Tag,
    HasCheckpoint,
    CheckpointName,
    CheckpointTag,
    VAlign,
    VShift,
    VShiftRelative,
    DisplayWidth,
    DisplayHeight,
    Transparency,
    TransparentColor,
    LineColor,
    LineWidth,
    LineStyle,
    ListNo,
    ListLevel,
    HoverColor,
    ListStart,
    // block formats
    ParaNo = QTextFormat::UserProperty + 40,
    PageBreak,
    // table formats
    TableTag = QTextFormat::UserProperty + 60,
    CellHSpacing,
    CellVSpacing,
    BorderHSpacing,
    BorderVSpacing,
    TableBorderWidth,
    TableBorderStyle,
    TableBorderColor,
    TableBorderLightColor,
    CellBorderWidth,
    CellBorderStyle,
    CellBorderColor,
    CellBorderLightColor,
    TableColor,
    NoSplit,
    HeadingRows,
    BestWidth,
    RowData,
    // table cell formats
    CellBestWidth = QTextFormat::UserProperty + 90,
    CellBestHeight,
    CellColor,
    CellVAlign,
    CellVisibleSides,
    CellOwnBorderColor,
    CellOwnLightColor,
    CellClass,
};
} // namespace rvprop

// Visible border sides of a cell, as a bit set.
enum RvSides : int { rvsLeft = 1, rvsTop = 2, rvsRight = 4, rvsBottom = 8, rvsAll = 15 };
