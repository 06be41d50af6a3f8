#pragma once

// Instance documents whose declared binary sizes no save can hold, as any program on the desktop can put
// them on the clipboard or into an import folder: ten sizes of 999999999999999999, whose plain 64-bit sum
// goes negative, and nineteen whose plain sum is 2^64 + 64, so that it comes to 64. Header only.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qvtest {

inline QStringList sizesSummingNegative()
{
    return QStringList(10, QStringLiteral("999999999999999999"));
}

inline QStringList sizesSummingTo64()
{
    QStringList sizes(18, QStringLiteral("970881267037344825"));
    sizes << QStringLiteral("970881267037344830");
    return sizes;
}

// The aliases "<stem>00", "<stem>01", ... of count attributes.
inline QStringList numberedAliases(const QString &stem, int count)
{
    QStringList aliases;
    for (int i = 0; i < count; ++i)
        aliases << stem + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return aliases;
}

// An instance document of the type with one binary value per alias and size, marked changed; the first
// value holds firstValue in Base64 (as the clipboard carries values), the others "AAA".
inline QByteArray declaredSizesDocument(const QString &typeAlias, const QStringList &aliases, const QStringList &sizes,
                                        const QByteArray &firstValue)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InstanceDocument><Instance BaseTypeAlias=\"" +
                     typeAlias.toUtf8() + "\"><attributes>";
    for (qsizetype i = 0; i < aliases.size() && i < sizes.size(); ++i) {
        xml += "<BaseAttrib BaseAttribAlias=\"" + aliases.at(i).toUtf8() + "\" size=\"" + sizes.at(i).toUtf8() +
               "\" action=\"\"><![CDATA[" + (i == 0 ? firstValue.toBase64() : QByteArray("QUFB")) + "]]></BaseAttrib>";
    }
    xml += "</attributes></Instance></InstanceDocument>";
    return xml;
}

} // namespace qvtest
