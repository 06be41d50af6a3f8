/*
 * Formats a number by a display format, turning blank-grouped integer digits into thousands
 * separators for the data layer and back into blanks.
 */
#include "platform/grid/editors/numberformat.h"

#include "platform/data/datasets/displayformat.h"

#include <QRegularExpression>

namespace qv::grid {

QString formatNumber(const QString &format, double value)
{
    static const QRegularExpression blankGroups(QStringLiteral("^([#0]{1,3})((?: [#0]{3})+)(\\.[#0]*)?$"));
    // Example: "### ### ##0.00" becomes "###,###,##0.00", and the no-break separators in the
    // result are replaced by blanks.
    if (blankGroups.match(format).hasMatch()) {
        QString grouped = format;
        grouped.replace(u' ', u',');
        return data::DisplayFormat::formatFloat(grouped, value).replace(data::DisplayFormat::ThousandSeparator, u' ');
    }
    return data::DisplayFormat::formatFloat(format, value);
}

} // namespace qv::grid
