/*
 * Reads, writes and exports the key=value entries of rich-text item tags. Each key is looked up by
 * index in one of the fixed key tables through rvTagsEntry, and each change goes through
 * rvTagsSetValue, which parses the comma text, edits one entry and writes it back. Link tags come
 * in two shapes: structured ones with a url_type entry, and bare addresses, which GetLinkTagValue
 * and BuildLinkAttributes treat as the whole address. BuildLinkAttributes turns a structured tag
 * into the quoted text of an anchor, escaping each value through rvTagsQuoted.
 */
#include "platform/richview/rvtags.h"

#include "platform/core/commatext.h"

#include <QCoreApplication>
#include <QStringList>

#include <iterator>

namespace {

// The first six entries are indexed by RvTagsLinkKey; LinkTagKey reaches all seven by position.
const char *const rvTagsLinkKeys[] = {"url_type", "address", "subject", "target", "title", "class", "noindex"};

const char *const rvTagsItemKeys[] = {"dbId",       "align",         "left-margin", "right-margin", "top-margin",
                                      "bottom-margin", "alt",        "height",      "class",        "div"};

// Indexed by the stored target number; entry 0 is empty, so target 0 adds no attribute to an
// anchor.
const char *const rvTagsTargetAttributes[] = {"", "target=\"_self\"", "target=\"_top\"", "target=\"_blank\"",
                                              "target=\"_parent\""};

const char *const rvTagsTargetCaptions[] = {
    QT_TRANSLATE_NOOP("RichViewTags", "Страница по умолчанию (ничего)"),
    QT_TRANSLATE_NOOP("RichViewTags", "Та же рамка"),
    QT_TRANSLATE_NOOP("RichViewTags", "Страница целиком"),
    QT_TRANSLATE_NOOP("RichViewTags", "Новое окно"),
    QT_TRANSLATE_NOOP("RichViewTags", "Родительская рамка"),
};

const char *const rvTagsWarnings[] = {
    QT_TRANSLATE_NOOP("RichViewTags", "Неизвестный формат рисунка"),
    QT_TRANSLATE_NOOP("RichViewTags", "Неизвестный элемент управления"),
    QT_TRANSLATE_NOOP("RichViewTags", "Неизвестный стиль"),
    QT_TRANSLATE_NOOP("RichViewTags", "Неверный индекс картинки"),
    QT_TRANSLATE_NOOP("RichViewTags", "Конвертация в Unicode"),
    QT_TRANSLATE_NOOP("RichViewTags", "Конвертация из unicode"),
    QT_TRANSLATE_NOOP("RichViewTags", "Неверный рисунок"),
    QT_TRANSLATE_NOOP("RichViewTags", "Неизвестные свойства стиля"),
};

// An index outside the table trips the assertion in debug builds and otherwise yields an empty
// text, so a bad index reads as no key.
template <std::size_t N>
const char *rvTagsEntry(const char *const (&table)[N], int index)
{
    Q_ASSERT(index >= 0 && std::size_t(index) < N);
    return index >= 0 && std::size_t(index) < N ? table[index] : "";
}

enum RvTagsLinkKey { rvlkUrlType, rvlkAddress, rvlkSubject, rvlkTarget, rvlkTitle, rvlkClass };

const QString &rvTagsUrlTypeKey()
{
    static const QString key = QString::fromLatin1(rvTagsLinkKeys[rvlkUrlType]);
    return key;
}

// A link tag is structured when it has an entry whose key is url_type. Merely containing the text
// "url_type" is not enough: a bare address such as page.htm?url_type=1 stays an address.
bool rvTagsIsStructured(const QStringList &entries)
{
    return qv::IndexOfName(entries, rvTagsUrlTypeKey()) >= 0;
}

// The tag comes back unchanged, without being rewritten, when the key is empty or when an absent
// key would be cleared. Example: setting title to Top on a tag holding url_type and address
// appends a third entry after them; setting title to empty later removes only that entry.
QString rvTagsSetValue(const QString &tag, const QString &key, const QString &value)
{
    if (key.isEmpty())
        return tag;
    QStringList entries = qv::ReadCommaText(tag);
    const int i = qv::IndexOfName(entries, key);
    if (i < 0) {
        if (value.isEmpty())
            return tag;
        entries.append(key + u'=' + value);
    } else if (value.isEmpty()) {
        entries.removeAt(i);
    } else {
        entries[i] = key + u'=' + value;
    }
    return qv::WriteCommaText(entries);
}

// A number read from a tag; text that is no number reads as 0.
int rvTagsNumber(const QString &text)
{
    // Example: " 12 " reads as 12, while "abc" or an empty text reads as 0, so a url_type that is
    // no number exports as a plain address.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A value enclosed in double quotes, with the characters that could end the value or start markup
// written as entities.
QString rvTagsQuoted(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out.append(u'"');
    // Each character is escaped on its own: a"b<c becomes "a&quot;b&lt;c", and text already
    // holding &amp; becomes &amp;amp;.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            out.append(QLatin1String("&amp;"));
            break;
        case u'"':
            out.append(QLatin1String("&quot;"));
            break;
        case u'<':
            out.append(QLatin1String("&lt;"));
            break;
        case u'>':
            out.append(QLatin1String("&gt;"));
            break;
        default:
            out.append(c);
        }
    }
    out.append(u'"');
    return out;
}

} // namespace

QString LinkTagKey(int index)
{
    return QString::fromLatin1(rvTagsEntry(rvTagsLinkKeys, index));
}

QString ItemTagKey(int index)
{
    return QString::fromLatin1(rvTagsEntry(rvTagsItemKeys, index));
}

QString LinkTargetAttribute(int index)
{
    return QString::fromLatin1(rvTagsEntry(rvTagsTargetAttributes, index));
}

QString LinkTargetCaption(int index)
{
    return QCoreApplication::translate("RichViewTags", rvTagsEntry(rvTagsTargetCaptions, index));
}

QString GetLinkTagValue(const QString &tag, int index)
{
    const QString key = LinkTagKey(index);
    const QStringList entries = qv::ReadCommaText(tag);
    // For a bare address no key is looked up: index 1 gives the whole tag and every other index
    // gives an empty text, even when the tag holds key=value pairs.
    if (!rvTagsIsStructured(entries))
        return index == rvlkAddress ? tag : QString();
    return qv::ValueOfName(entries, key);
}

QString SetLinkTagValue(const QString &tag, int index, const QString &value)
{
    return rvTagsSetValue(tag, LinkTagKey(index), value);
}

QString GetTagValue(const QString &tag, int index)
{
    return qv::ValueOfName(qv::ReadCommaText(tag), ItemTagKey(index));
}

QString SetTagValue(const QString &tag, int index, const QString &value)
{
    return rvTagsSetValue(tag, ItemTagKey(index), value);
}

QString BuildLinkAttributes(const QString &tag)
{
    const QStringList entries = qv::ReadCommaText(tag);
    // A bare address is quoted whole; an empty tag gives an empty text rather than a pair of
    // quotes.
    if (!rvTagsIsStructured(entries))
        return tag.isEmpty() ? QString() : rvTagsQuoted(tag);

    auto value = [&](int index) { return qv::ValueOfName(entries, QString::fromLatin1(rvTagsLinkKeys[index])); };
    QString out;
    const int urlType = rvTagsNumber(value(rvlkUrlType));
    // Example: url_type 1, address top, target 3 gives "#top" target="_blank"; url_type 2 with
    // address a b@x and subject Hi gives "mailto:a%20b@x?subject=Hi" and no target. Any other
    // url_type writes no address, so the output starts with the space before the first attribute.
    switch (urlType) {
    case 0:
        out = rvTagsQuoted(value(rvlkAddress));
        break;
    case 1:
        out = rvTagsQuoted(u'#' + value(rvlkAddress));
        break;
    case 2: {
        QString address = value(rvlkAddress);
        // Only spaces in the address are encoded; the subject is added as stored, and rvTagsQuoted
        // then escapes the whole text.
        address.replace(u' ', QLatin1String("%20"));
        out = rvTagsQuoted(QLatin1String("mailto:") + address + QLatin1String("?subject=") + value(rvlkSubject));
        break;
    }
    default:
        break;
    }
    if (urlType != 2) {
        // The target comes from stored text: an index outside the table means no target.
        const int target = rvTagsNumber(value(rvlkTarget));
        const bool known = target >= 0 && std::size_t(target) < std::size(rvTagsTargetAttributes);
        const QString attribute = known ? QString::fromLatin1(rvTagsTargetAttributes[target]) : QString();
        if (!attribute.isEmpty())
            out += u' ' + attribute;
    }
    const QString cssClass = value(rvlkClass);
    if (!cssClass.isEmpty())
        out += QLatin1String(" class=") + rvTagsQuoted(cssClass);
    const QString title = value(rvlkTitle);
    if (!title.isEmpty())
        out += QLatin1String(" title=") + rvTagsQuoted(title);
    return out;
}

bool IsStyleAliasProperty(const QString &alias)
{
    return alias == QLatin1String("RVF_STYLE_ALIAS");
}

QString RVXMLWarningText(int index)
{
    if (index < 0 || std::size_t(index) >= std::size(rvTagsWarnings))
        return QString();
    return QCoreApplication::translate("RichViewTags", rvTagsWarnings[index]);
}
