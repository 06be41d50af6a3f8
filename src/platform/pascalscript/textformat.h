#pragma once

#include "platform/pascalscript/formatsettings.h"
#include "platform/pascalscript/value.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace qv::ps {

// Text and date routines of scripts, with Pascal's rules: TDateTime is a Double counting days since
// 30 December 1899 with the time of day as fraction; FloatToStr gives up to 15 significant digits.
class TextFormat {
public:
    static QString floatToStr(double v, const FormatSettings &fs);
    // Pascal's general, fixed, scientific and number formats ('G', 'F', 'E', 'N').
    static QString floatToText(double v, char format, int precision, int digits, const FormatSettings &fs);
    static bool tryStrToFloat(const QString &text, const FormatSettings &fs, double &out);
    // Decimal or $hex, optional sign, surrounding blanks allowed; false when not an integer.
    static bool tryStrToInt(const QString &text, int64_t &out);
    // Format('%d items of %s', [n, s]); throws EConvertError on a bad or mismatched directive.
    // Arguments flagged in fromVariant came from Variants and are converted to what the directive
    // needs, as Pascal does; the others must be of the directive's kind.
    static QString format(const QString &pattern, const std::vector<Value> &args, const FormatSettings &fs,
                          const std::vector<bool> &fromVariant = {});
    static QString formatDateTime(const QString &pattern, double dt, const FormatSettings &fs);

    static bool tryEncodeDate(int year, int month, int day, double &out);
    static bool tryEncodeTime(int hour, int minute, int second, int msec, double &out);
    static void decodeDate(double dt, int &year, int &month, int &day);
    static void decodeTime(double dt, int &hour, int &minute, int &second, int &msec);
    static int dayOfWeek(double dt); // 1 = Sunday
    static double fromDateTime(const QDateTime &dt);
    static QDateTime toDateTime(double dt);
    static double now();
};

} // namespace qv::ps
