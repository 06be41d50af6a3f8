#pragma once

#include <QString>
#include <QStringList>

// The unit systems of the print margins, in the order the page setup offers them.
enum class TUnitSystem { usMM, usCM, usInch, muThousandthsOfInches };

// The margins of a printed code page. The values are kept in millimetres whatever unit system is
// chosen; the unit system only decides how they are shown and typed.
struct TCodePrintMargins {
    // The margins in the order of Value/SetValue.
    enum TMargin { Left, Right, Top, Bottom, Gutter, Header, Footer, LeftHFTextIndent, RightHFTextIndent, HFInternalMargin };
    static constexpr int MarginCount = 10;

    // Distances from the paper's edges: Left and Right to the text, Top and Bottom to the text,
    // Header to the top of the header, Footer to the bottom of the footer; Gutter is added to the
    // binding side. The text indents are kept from the left and right ends of header and footer
    // lines, and the internal margin between their frame and their text.
    double Values[MarginCount] = {25, 15, 25, 25, 0, 15, 15, 2, 2, 0.5};
    bool MirrorMargins = false;
    TUnitSystem UnitSystem = TUnitSystem::usMM;

    double Value(int margin) const { return Values[margin]; }
    void SetValue(int margin, double mm) { Values[margin] = mm; }

    // Conversion between millimetres and a unit system.
    static double FromMM(double mm, TUnitSystem unit);
    static double ToMM(double value, TUnitSystem unit);
    // The names the page setup lists the unit systems with.
    static QStringList UnitNames();
};
