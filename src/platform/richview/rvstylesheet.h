#pragma once

#include "platform/richview/rvtypes.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// Text style flags.
enum RvFontStyle : int { rvfsBold = 1, rvfsItalic = 2, rvfsUnderline = 4, rvfsStrikeOut = 8 };
enum RvFontStyleEx : int { rvfsOverline = 1, rvfsAllCaps = 2 };

// One text style of a style sheet. The names are the ones stored style texts and dialogs use.
struct RvTextStyle {
    QString StyleName = QStringLiteral("Normal text");
    QString CSSName;
    int ShortCut = 0;
    QString FontName = QStringLiteral("Arial");
    double SpecialSize = 10;
    RvFontSizeUnit SpecialUM = fsPt;
    int Charset = 1; // the default charset
    int Style = 0;   // RvFontStyle bits
    int StyleEx = 0; // RvFontStyleEx bits
    QColor Color = Qt::black;
    QColor HoverColor; // invalid = none
    int VShift = 0;    // percent of the font height, positive = up
    int CharSpacing = 0;
    int CharScale = 100;
    bool Jump = false;
    bool NameInherit = false;
    bool SizeInherit = false;
    bool Unicode = true;

    bool operator==(const RvTextStyle &) const = default;
};

enum class RvAlignment { Left, Right, Center, Justify };
enum class RvBorderStyle { None, Single, Double, Triple, ThickInside, ThickOutside };

struct RvBorder {
    RvBorderStyle Style = RvBorderStyle::None;
    QColor Color = Qt::black;
    int Width = 1;
    int InternalWidth = 1;
    int VisibleBorders = rvsAll; // RvSides bits
    QMargins BorderOffsets;

    bool operator==(const RvBorder &) const = default;
};

struct RvBackground {
    QColor Color; // invalid = none
    QMargins BorderOffsets;

    bool operator==(const RvBackground &) const = default;
};

struct RvParaStyle {
    QString StyleName = QStringLiteral("Normal");
    QString CSSName;
    int ShortCut = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int FirstIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    RvAlignment Alignment = RvAlignment::Left;
    int LineSpacing = 100; // percent
    RvBorder Border;
    RvBackground Background;

    bool operator==(const RvParaStyle &) const = default;
};

enum class RvListType {
    Bullet,
    Picture,
    ImageList,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman,
    ImageListCounter,
    UnicodeBullet,
};

enum class RvMarkerAlignment { Left, Right, Center };

struct RvListLevel {
    RvListType ListType = RvListType::Bullet;
    QString FormatString = QStringLiteral("\u00B7");
    QString FormatStringW;
    QFont Font;
    QColor FontColor;   // the marker's colour; invalid = the colour of the item's text
    QByteArray Picture; // picture file bytes, empty when none
    int StartFrom = 1;
    int LeftIndent = 24;
    int FirstIndent = 0;
    int MarkerIndent = 0;
    RvMarkerAlignment MarkerAlignment = RvMarkerAlignment::Left;

    bool operator==(const RvListLevel &) const = default;
};

struct RvListStyle {
    QString StyleName = QStringLiteral("List");
    QString CSSName;
    int ShortCut = 0;
    QList<RvListLevel> Levels;
    bool OneLevelPreview = false;

    bool operator==(const RvListStyle &) const = default;
};

// Text, paragraph and list styles by number, and their mapping to Qt formats. Items keep numbers;
// a number outside the sheet falls back to 0. Sizes in em, ex and percent are taken against text
// style 0 (whose own relative size is taken against 10 points).
class RvStyleSheet {
public:
    RvStyleSheet();

    QList<RvTextStyle> TextStyles;
    QList<RvParaStyle> ParaStyles;
    QList<RvListStyle> ListStyles;
    int DefUnicodeStyle = -1;

    bool operator==(const RvStyleSheet &other) const;
    // Removes every style: the sheet is empty.
    void clear();

    int validTextStyle(int styleNo) const;
    int validParaStyle(int paraNo) const;
    bool hasListStyle(int listNo) const { return listNo >= 0 && listNo < ListStyles.size(); }

    // The size of a text style in points, its unit converted.
    double fontSizePt(int styleNo) const;
    // The character format of a text style: font, colours, effects and the style number.
    QTextCharFormat charFormat(int styleNo) const;
    // The block format of a paragraph style: indents, spacing, alignment, line height, background
    // and the paragraph style number.
    QTextBlockFormat blockFormat(int paraNo) const;

    // Size of a value of a unit in points; em, ex and percent against base points.
    static double toPoints(double value, RvFontSizeUnit unit, double basePt);
};
