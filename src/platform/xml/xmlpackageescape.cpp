/*
 * Implements the rich-text package's own escaping, a layer kept separate from XML escaping.
 * packageEscape turns &, < and > into entities and control characters into decimal references.
 * packageUnescape undoes those, but it also collapses CR LF and tab to blanks, so the two
 * functions are not exact inverses.
 */
#include "platform/xml/xmlpackageescape.h"

namespace qv::xml {

QString packageEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            // Every character below 32, including tab, CR and LF, becomes a decimal reference; a
            // tab gives "&#9;".
            if (ch.unicode() < 32)
                out += QStringLiteral("&#%1;").arg(int(ch.unicode()));
            else
                out += ch;
        }
    }
    return out;
}

QString packageUnescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        // Only the pair CR LF becomes a blank; a CR not followed by LF is copied as it is.
        if (ch == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1Char(' ');
            ++i;
            continue;
        }
        if (ch == QLatin1Char('\t')) {
            out += QLatin1Char(' ');
            continue;
        }
        if (ch != QLatin1Char('&')) {
            out += ch;
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // A reference is tried only when a ';' follows within 12 characters of the '&'. Otherwise
        // the '&' is copied alone and scanning resumes at the next character.
        if (semi < 0 || semi - i > 12) {
            out += ch;
            continue;
        }
        const QStringView name = QStringView(text).mid(i + 1, semi - i - 1);
        QString decoded;
        if (name == u"lt")
            decoded = QStringLiteral("<");
        else if (name == u"gt")
            decoded = QStringLiteral(">");
        else if (name == u"apos")
            decoded = QStringLiteral("'");
        else if (name == u"amp")
            decoded = QStringLiteral("&");
        else if (name == u"quot")
            decoded = QStringLiteral("\"");
        else if (name.size() > 1 && name.front() == QLatin1Char('#')) {
            bool ok = false;
            // toUInt reads decimal digits only, so a hex form such as "&#x41;" fails to parse and
            // stays in the text.
            const uint code = name.mid(1).toUInt(&ok);
            if (ok && code == 8209)
                decoded = QStringLiteral("\u00AC");
            else if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000)) {
                const char32_t cp = code;
                decoded = QString::fromUcs4(&cp, 1);
            }
        }
        if (decoded.isNull()) {
            out += ch;
            continue;
        }
        out += decoded;
        // This jumps to the ';', and the loop increment then moves past it.
        i = semi;
    }
    return out;
}

} // namespace qv::xml
