/*
 * Implements the window-free side of the content editor's host protocol. It applies ReplaceChars
 * lines to inserted text, where each side of a line is decoded from comma text into code points or
 * literal pieces. It also wraps and unwraps the editor's own clipboard block, which is a length
 * header followed by windows-1251 bytes. Finally, it computes the hyperlink dialog's tag and OK
 * rule and the checkpoint dialog's button states, all from plain values.
 */
#include "richtext/rvfhostprotocol.h"

#include "platform/core/commatext.h"
#include "platform/richview/rvtags.h"
#include "platform/xml/xmlencoding.h"
#include "qel_common/graphics/clipboardutils.h"

#include <QtEndian>

// Each comma-text element becomes one code point when it is a plain decimal number, and is
// otherwise appended as written; for example, "65,b" yields "Ab".
QString DecodeReplaceChars(const QString &side)
{
    QString result;
    for (const QString &element : qv::ReadCommaText(side)) {
        bool ok = false;
        const uint code = element.toUInt(&ok);
        // Digits only: "+5" or " 5" stand for themselves.
        bool digits = !element.isEmpty();
        for (QChar c : element)
            digits = digits && c >= u'0' && c <= u'9';
        // Values above U+10FFFF and those in the surrogate range D800–DFFF cannot stand for one
        // character, so they are kept as literal text; for example, "55296" stays five digit
        // characters.
        if (digits && ok && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            const char32_t cp = code;
            result += QString::fromUcs4(&cp, 1);
        } else {
            result += element;
        }
    }
    return result;
}

QString ApplyReplaceChars(const QString &text, const QStringList &replaceChars)
{
    QString result = text;
    for (const QString &line : replaceChars) {
        const qsizetype eq = line.indexOf(u'=');
        // An index of -1 means the line has no "=", and an index of 0 means the name is empty;
        // both lines are skipped.
        if (eq <= 0)
            continue;
        const QString from = DecodeReplaceChars(line.left(eq));
        // A name that decodes to nothing is also skipped, so replace() is never asked to search
        // for an empty string.
        if (from.isEmpty())
            continue;
        // Lines act on the result of the earlier ones, so "a=b" followed by "b=c" turns "a" into
        // "c".
        result.replace(from, DecodeReplaceChars(line.mid(eq + 1)));
    }
    return result;
}

QString RVXMLClipboardFormatName()
{
    return QStringLiteral("RichView XML Format");
}

QString RVXMLClipboardMimeType()
{
    return ClipboardFormatMimeType(RVXMLClipboardFormatName());
}

QByteArray EncodeRVXMLClip(const QString &xml)
{
    const QByteArray bytes = qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(xml);
    // The header is the byte count, not the character count; for 3 encoded bytes it reads 03 00 00
    // 00.
    QByteArray block(4, '\0');
    qToLittleEndian<quint32>(quint32(bytes.size()), block.data());
    return block + bytes;
}

std::optional<QString> DecodeRVXMLClip(const QByteArray &block)
{
    if (block.size() < 4)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(block.constData());
    // The length is checked against what the block really holds (clipboard blocks may be padded, so
    // more is allowed, never less).
    if (length == 0 || quint64(length) > quint64(block.size() - 4))
        return std::nullopt;
    QString text;
    if (!qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).decode(block.mid(4, length), text))
        return std::nullopt;
    const QString trimmed = text.trimmed();
    // The payload must start with "<" after leading whitespace and contain no NUL, which rejects
    // blocks that decode as text but are not markup.
    if (!trimmed.startsWith(u'<') || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

QString BuildHyperlinkTag(const THyperlinkState &state, QString &Text)
{
    // A deleted link yields an empty tag and leaves Text untouched.
    if (state.Delete)
        return QString();
    if (state.InsertNew)
        Text = state.Text;
    QString tag;
    // Key 0 records the page, and the meaning of key 1 depends on it; any page other than 0 or 1
    // is treated as e-mail.
    tag = SetLinkTagValue(tag, 0, QString::number(state.Page));
    switch (state.Page) {
    case 0:
        tag = SetLinkTagValue(tag, 1, state.Address);
        break;
    case 1:
        // The first place entry, at index 0, is written as "_top" instead of its name.
        tag = SetLinkTagValue(tag, 1, state.PlaceIndex == 0 ? QStringLiteral("_top") : state.PlaceName);
        break;
    default:
        tag = SetLinkTagValue(tag, 1, state.Mail);
        tag = SetLinkTagValue(tag, 2, state.Subject);
        break;
    }
    tag = SetLinkTagValue(tag, 4, state.Title);
    tag = SetLinkTagValue(tag, 5, state.Class);
    if (state.NoIndex)
        tag = SetLinkTagValue(tag, 6, QStringLiteral("!"));
    // E-mail links (page 2) get no target key.
    if (state.Page != 2)
        tag = SetLinkTagValue(tag, 3, QString::number(state.Target));
    return tag;
}

bool HyperlinkOkEnabled(const QString &text, int page, const QString &address, int placeIndex, const QString &mail)
{
    if (text.isEmpty())
        return false;
    switch (page) {
    case 0:
        return !address.isEmpty();
    case 1:
        return placeIndex >= 0;
    default:
        return !mail.isEmpty();
    }
}

TCheckpointButtons CheckpointButtons(const QStringList &names, int currentIndex, const QString &name)
{
    TCheckpointButtons b;
    // The name must match an entry exactly. For names {"a","b"} with currentIndex 1: "b" enables
    // Remove, Go and Add; "a" enables only Go; "c" gives Selected -1 and only Add.
    b.Selected = names.indexOf(name);
    b.Remove = b.Selected >= 0 && b.Selected == currentIndex;
    b.Go = b.Selected >= 0;
    b.Add = !name.isEmpty() && (b.Selected < 0 || b.Selected == currentIndex);
    return b;
}
