/*
 * Declares the enumerations and flag sets used by the control properties. Q_ENUM and Q_FLAG
 * register their identifiers with the meta-object system, so property values can be turned into
 * names and back. The flag sets get their operators at the end of the file.
 */
#pragma once

#include <QObject>

namespace qv {

// The enumerations and sets that the published properties of the visual components use, with the
// identifiers stored layouts spell them with.
// Every enumeration has int as its underlying type: a layout may hold a number that no identifier
// stands for, and such a value must be representable.
class ControlTypes : public QObject {
    Q_OBJECT
public:
    // A colour: the identifiers below, or a number $00BBGGRR. System colours have the top bit set and
    // their index in the low byte; they are taken from the application's palette.
    enum TColor : int {
        // Ordinary colours hold blue, green and red from the high byte down: clRed 0x0000FF has
        // red in the low byte, and clBlue 0xFF0000 has blue in the high byte.
        clBlack = 0x000000,
        clMaroon = 0x000080,
        clGreen = 0x008000,
        clOlive = 0x008080,
        clNavy = 0x800000,
        clPurple = 0x800080,
        clTeal = 0x808000,
        clGray = 0x808080,
        clSilver = 0xC0C0C0,
        clRed = 0x0000FF,
        clLime = 0x00FF00,
        clYellow = 0x00FFFF,
        clBlue = 0xFF0000,
        clFuchsia = 0xFF00FF,
        clAqua = 0xFFFF00,
        clWhite = 0xFFFFFF,
        clMoneyGreen = 0xC0DCC0,
        clSkyBlue = 0xF0CAA6,
        clCream = 0xF0FBFF,
        clMedGray = 0xA4A0A0,
        // The cast is needed because 0x80000000 and up do not fit an int; these system colours are
        // negative as ints.
        clScrollBar = int(0x80000000),
        clBackground = int(0x80000001),
        clActiveCaption = int(0x80000002),
        clInactiveCaption = int(0x80000003),
        clMenu = int(0x80000004),
        clWindow = int(0x80000005),
        clWindowFrame = int(0x80000006),
        clMenuText = int(0x80000007),
        clWindowText = int(0x80000008),
        clCaptionText = int(0x80000009),
        clActiveBorder = int(0x8000000A),
        clInactiveBorder = int(0x8000000B),
        clAppWorkSpace = int(0x8000000C),
        clHighlight = int(0x8000000D),
        clHighlightText = int(0x8000000E),
        clBtnFace = int(0x8000000F),
        clBtnShadow = int(0x80000010),
        clGrayText = int(0x80000011),
        clBtnText = int(0x80000012),
        clInactiveCaptionText = int(0x80000013),
        clBtnHighlight = int(0x80000014),
        cl3DDkShadow = int(0x80000015),
        cl3DLight = int(0x80000016),
        clInfoText = int(0x80000017),
        clInfoBk = int(0x80000018),
        clHotLight = int(0x8000001A),
        clGradientActiveCaption = int(0x8000001B),
        clGradientInactiveCaption = int(0x8000001C),
        clMenuHighlight = int(0x8000001D),
        clMenuBar = int(0x8000001E),
        // clNone and clDefault have the top bit clear but lie above the 24-bit colour range, so
        // they are neither plain nor system colours.
        clNone = 0x1FFFFFFF,
        clDefault = 0x20000000,
        // Second names of two colours above; the first name is the one written.
        clLtGray = 0xC0C0C0,
        clDkGray = 0x808080,
    };
    Q_ENUM(TColor)

    enum TCursor : int {
        // crDefault is 0 and every other cursor is negative; no identifier stands for -5.
        crDefault = 0,
        crNone = -1,
        crArrow = -2,
        crCross = -3,
        crIBeam = -4,
        crSizeNESW = -6,
        crSizeNS = -7,
        crSizeNWSE = -8,
        crSizeWE = -9,
        crUpArrow = -10,
        crHourGlass = -11,
        crDrag = -12,
        crNoDrop = -13,
        crHSplit = -14,
        crVSplit = -15,
        crMultiDrag = -16,
        crSQLWait = -17,
        crNo = -18,
        crAppStart = -19,
        crHelp = -20,
        crHandPoint = -21,
        crSizeAll = -22,
        // crSize has the same number as crSizeAll.
        crSize = -22,
    };
    Q_ENUM(TCursor)

    enum TFontCharset : int {
        // Character set numbers as stored in layouts; the gaps between them have no identifiers.
        ANSI_CHARSET = 0,
        DEFAULT_CHARSET = 1,
        SYMBOL_CHARSET = 2,
        MAC_CHARSET = 77,
        SHIFTJIS_CHARSET = 128,
        HANGEUL_CHARSET = 129,
        JOHAB_CHARSET = 130,
        GB2312_CHARSET = 134,
        CHINESEBIG5_CHARSET = 136,
        GREEK_CHARSET = 161,
        TURKISH_CHARSET = 162,
        VIETNAMESE_CHARSET = 163,
        HEBREW_CHARSET = 177,
        ARABIC_CHARSET = 178,
        BALTIC_CHARSET = 186,
        RUSSIAN_CHARSET = 204,
        THAI_CHARSET = 222,
        EASTEUROPE_CHARSET = 238,
        OEM_CHARSET = 255,
    };
    Q_ENUM(TFontCharset)

    enum TFontPitch : int { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)
    enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
    Q_ENUM(TAlign)
    enum TAnchorKind : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
    Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
    Q_FLAG(TAnchors)

    enum TBevelCut : int { bvNone, bvLowered, bvRaised, bvSpace };
    Q_ENUM(TBevelCut)
    enum TBevelEdge : int { beLeft = 1, beTop = 2, beRight = 4, beBottom = 8 };
    Q_DECLARE_FLAGS(TBevelEdges, TBevelEdge)
    Q_FLAG(TBevelEdges)
    enum TBevelKind : int { bkNone, bkTile, bkSoft, bkFlat };
    Q_ENUM(TBevelKind)

    enum TBiDiMode : int { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
    Q_ENUM(TBiDiMode)
    enum TDragKind : int { dkDrag, dkDock };
    Q_ENUM(TDragKind)
    enum TDragMode : int { dmManual, dmAutomatic };
    Q_ENUM(TDragMode)
    enum THelpType : int { htKeyword, htContext };
    Q_ENUM(THelpType)

    enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum TTextLayout : int { tlTop, tlCenter, tlBottom };
    Q_ENUM(TTextLayout)
    enum TBorderStyle : int { bsNone, bsSingle };
    Q_ENUM(TBorderStyle)

    enum TBevelShape : int { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
    Q_ENUM(TBevelShape)
    enum TBevelStyle : int { bsLowered, bsRaised };
    Q_ENUM(TBevelStyle)

    enum TShapeType : int { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
    Q_ENUM(TShapeType)
    enum TPenStyle : int { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
    Q_ENUM(TPenStyle)
    enum TPenMode : int {
        pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
        pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
    };
    Q_ENUM(TPenMode)
    enum TBrushStyle : int { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
    Q_ENUM(TBrushStyle)

    enum TCheckBoxState : int { cbUnchecked, cbChecked, cbGrayed };
    Q_ENUM(TCheckBoxState)
    enum TTabPosition : int { tpTop, tpBottom, tpLeft, tpRight };
    Q_ENUM(TTabPosition)
    enum TTabStyle : int { tsTabs, tsButtons, tsFlatButtons };
    Q_ENUM(TTabStyle)
    enum TResizeStyle : int { rsNone, rsLine, rsUpdate, rsPattern };
    Q_ENUM(TResizeStyle)
    enum TPageScrollerOrientation : int { soHorizontal, soVertical };
    Q_ENUM(TPageScrollerOrientation)
};

// Gives the enum values an operator| that yields the flag types, which expressions such as akLeft
// | akTop rely on.
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlTypes::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlTypes::TAnchors)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlTypes::TBevelEdges)

} // namespace qv
