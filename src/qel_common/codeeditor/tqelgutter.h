#pragma once

#include <QColor>
#include <QFont>
#include <QMetaType>

// The settings of the code editor's gutter, the strip at the left of the text. A value: reading the
// editor's gutter gives a copy, assigning one gives the editor those settings.
struct TQELGutter {
    Q_GADGET
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool ShowLineNumbers MEMBER ShowLineNumbers)
    Q_PROPERTY(int DigitCount MEMBER DigitCount)
    Q_PROPERTY(bool AutoSize MEMBER AutoSize)
    Q_PROPERTY(int LeftOffset MEMBER LeftOffset)
    Q_PROPERTY(int RightOffset MEMBER RightOffset)
    Q_PROPERTY(QColor Color MEMBER Color)
    Q_PROPERTY(QFont Font MEMBER Font)

public:
    bool Visible = true;
    bool ShowLineNumbers = false;
    // Digits the number strip has room for at least; with AutoSize it widens for longer texts.
    int DigitCount = 4;
    bool AutoSize = true;
    // Pixels before the numbers and after them.
    int LeftOffset = 16;
    int RightOffset = 2;
    QColor Color = QColor(0xF0, 0xF0, 0xF0);
    QFont Font;

    bool operator==(const TQELGutter &other) const = default;
};

Q_DECLARE_METATYPE(TQELGutter)
