/*
 * Converts colour, cursor and charset values between integers and their identifiers through the
 * Q_ENUM tables, and resolves colours to RGB. Text goes through identToEnum, which tries the enum
 * keys and then numbers. Output goes through enumToIdent, which falls back to a number. Negative
 * colours name system colours, which systemColor takes from the application palette, and RGB
 * values are packed with red in the low byte.
 */
#include "platform/controls/colors.h"

#include "platform/controls/controltypes.h"
#include "platform/core/exception.h"

#include <QGuiApplication>
#include <QMetaEnum>
#include <QPalette>
#include <QCoreApplication>

namespace qv {

namespace {

QString enumToIdent(const QMetaEnum &e, int value, bool hexFallback)
{
    if (const char *key = e.valueToKey(value))
        return QString::fromLatin1(key);
    if (hexFallback)
        return QStringLiteral("$%1").arg(quint32(value), 8, 16, QLatin1Char('0')).toUpper();
    return QString::number(value);
}

bool identToEnum(const QMetaEnum &e, const QString &text, int *value)
{
    // Keys match case-insensitively after trimming; only when none matches is the text read as a
    // number.
    const QString t = text.trimmed();
    for (int i = 0; i < e.keyCount(); ++i) {
        if (t.compare(QLatin1StringView(e.key(i)), Qt::CaseInsensitive) == 0) {
            *value = e.value(i);
            return true;
        }
    }
    bool ok = false;
    qint64 n = 0;
    // "$" and "0x" mark hexadecimal; anything else must be decimal.
    if (t.startsWith(u'$'))
        n = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive))
        n = t.mid(2).toLongLong(&ok, 16);
    else
        n = t.toLongLong(&ok, 10);
    // Both signed and unsigned 32-bit spellings are accepted: "$FFFFFFFF" and "-1" both store -1.
    if (!ok || n < -0x80000000LL || n > 0xFFFFFFFFLL)
        return false;
    *value = int(quint32(n));
    return true;
}

QRgb systemColor(int index)
{
    // Without a QGuiApplication the default QPalette is used.
    const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
    auto role = [&](QPalette::ColorRole r, QPalette::ColorGroup g = QPalette::Active) {
        return palette.color(g, r).rgb();
    };
    switch (index) {
    case 0: // scroll bar
        return role(QPalette::Mid);
    case 1: // desktop
        return role(QPalette::Dark);
    case 2: // active caption
    case 13: // highlight
    case 27:
    case 29:
        return role(QPalette::Highlight);
    case 3: // inactive caption
    case 28:
        return role(QPalette::Highlight, QPalette::Inactive);
    case 4: // menu
    case 30:
    case 15: // button face
        return role(QPalette::Button);
    case 5: // window
        return role(QPalette::Base);
    case 6: // window frame
    case 21: // dark shadow
        return role(QPalette::Shadow);
    case 7: // menu text
    case 8: // window text
        return role(QPalette::Text);
    case 9: // caption text
    case 14: // highlight text
        return role(QPalette::HighlightedText);
    case 10:
    case 11: // borders
        return role(QPalette::Button);
    case 12: // application work space
        return role(QPalette::Mid);
    case 16: // button shadow
        return role(QPalette::Dark);
    case 17: // grey text
        return role(QPalette::Text, QPalette::Disabled);
    case 18: // button text
        return role(QPalette::ButtonText);
    case 19:
        return role(QPalette::HighlightedText, QPalette::Inactive);
    case 20: // button highlight
        return role(QPalette::Light);
    case 22: // 3D light
        return role(QPalette::Midlight);
    case 23:
        return role(QPalette::ToolTipText);
    case 24:
        return role(QPalette::ToolTipBase);
    case 26:
        return role(QPalette::Link);
    default:
        // Indexes not listed come out black.
        return qRgb(0, 0, 0);
    }
}

} // namespace

QString ColorToString(int color)
{
    return enumToIdent(QMetaEnum::fromType<ControlTypes::TColor>(), color, true);
}

bool IdentToColor(const QString &text, int *color)
{
    return identToEnum(QMetaEnum::fromType<ControlTypes::TColor>(), text, color);
}

int StringToColor(const QString &text)
{
    int color = 0;
    // Unlike IdentToColor, this throws qv::Exception naming the text instead of returning false.
    if (!IdentToColor(text, &color))
        throw Exception(QCoreApplication::translate("colors", "Недопустимое значение цвета: %1").arg(text));
    return color;
}

int ColorToRGB(int color)
{
    if (color < 0) {
        // A negative colour has its low byte taken as the system index, so $FF000005 gives index
        // 5, the Base colour. The palette colour is then repacked with red in the low byte and
        // blue in the third.
        const QRgb rgb = systemColor(color & 0xFF);
        return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
    }
    return color;
}

QColor toQColor(int color)
{
    // clNone becomes fully transparent, and clDefault is resolved as clWindow before the RGB
    // lookup.
    if (color == ControlTypes::clNone)
        return QColor(Qt::transparent);
    if (color == ControlTypes::clDefault)
        color = ControlTypes::clWindow;
    const int rgb = ColorToRGB(color);
    // Unpacks in the same order ColorToRGB packs: low byte red, next green, third blue.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QString CursorToString(int cursor)
{
    return enumToIdent(QMetaEnum::fromType<ControlTypes::TCursor>(), cursor, false);
}

int StringToCursor(const QString &text)
{
    int value = 0;
    if (!identToEnum(QMetaEnum::fromType<ControlTypes::TCursor>(), text, &value))
        throw Exception(QCoreApplication::translate("colors", "Недопустимое значение курсора: %1").arg(text));
    return value;
}

QString CharsetToString(int charset)
{
    return enumToIdent(QMetaEnum::fromType<ControlTypes::TFontCharset>(), charset, false);
}

int StringToCharset(const QString &text)
{
    int value = 0;
    if (!identToEnum(QMetaEnum::fromType<ControlTypes::TFontCharset>(), text, &value))
        throw Exception(QCoreApplication::translate("colors", "Недопустимое значение набора символов: %1").arg(text));
    return value;
}

} // namespace qv
