/*
 * Converts margin values between millimetres and the offered unit systems, and supplies the names
 * of those systems in enum order.
 */
#include "qel_common/codeeditor/tcodeprintmargins.h"

namespace {

// Millimetres in one unit; e.g. ToMM(2, usCM) is 20 and FromMM(254, usInch) is 10. Any other value
// counts as millimetres.
double mmPerUnit(TUnitSystem unit)
{
    switch (unit) {
    case TUnitSystem::usMM:
        return 1.0;
    case TUnitSystem::usCM:
        return 10.0;
    case TUnitSystem::usInch:
        return 25.4;
    case TUnitSystem::muThousandthsOfInches:
        return 0.0254;
    }
    return 1.0;
}

} // namespace

double TCodePrintMargins::FromMM(double mm, TUnitSystem unit)
{
    return mm / mmPerUnit(unit);
}

double TCodePrintMargins::ToMM(double value, TUnitSystem unit)
{
    return value * mmPerUnit(unit);
}

QStringList TCodePrintMargins::UnitNames()
{
    return {QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("Inches"), QStringLiteral("Thousandths Of Inches")};
}
