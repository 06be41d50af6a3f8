/*
 * Splits one-line comma text into entries and joins entries back into it, and looks up
 * "name=value" entries in such lists. ReadCommaText moves a single position through the text:
 * first any quoted section, then the rest of the entry up to the next comma. WriteCommaText quotes
 * only the entries that commaTextNeedsQuotes marks, which is why reading its output gives back the
 * same list. The name helpers all split an entry at its first equals sign, and ValueOfName
 * combines IndexOfName with ValueOfEntry.
 */
#include "platform/core/commatext.h"

namespace qv {

namespace {

constexpr QChar commaTextQuote = u'"';
constexpr QChar commaTextSeparator = u',';

bool commaTextNeedsQuotes(const QString &entry)
{
    // An empty entry is quoted so that a list holding one empty entry is written as "" with its
    // quotes, while an empty list is written as an empty text and reads back as no entries.
    if (entry.isEmpty())
        return true;
    for (const QChar c : entry) {
        if (c.unicode() <= u' ' || c == commaTextSeparator || c == commaTextQuote)
            return true;
    }
    return false;
}

} // namespace

QStringList ReadCommaText(const QString &text)
{
    QStringList out;
    const qsizetype size = text.size();
    if (size == 0)
        return out;
    qsizetype pos = 0;
    while (true) {
        QString entry;
        if (text.at(pos) == commaTextQuote) {
            ++pos;
            while (pos < size) {
                const QChar c = text.at(pos);
                if (c == commaTextQuote) {
                    // A doubled quote stands for one quote and does not end the entry: "a""b"
                    // reads as a"b.
                    if (pos + 1 < size && text.at(pos + 1) == commaTextQuote) {
                        entry.append(commaTextQuote);
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                entry.append(c);
                ++pos;
            }
        }
        // The unquoted entry, or what follows the closing quote, up to the next comma.
        const qsizetype comma = text.indexOf(commaTextSeparator, pos);
        const qsizetype end = comma < 0 ? size : comma;
        // Text after a closing quote is kept with the entry: "a"b,c gives the entries ab and c.
        entry.append(QStringView(text).mid(pos, end - pos));
        out.append(entry);
        if (comma < 0)
            break;
        pos = comma + 1;
        // A comma at the very end adds the empty last entry here, because the loop would otherwise
        // read past the end at the quote test: "a," gives "a" and "".
        if (pos == size) {
            out.append(QString());
            break;
        }
    }
    return out;
}

QString WriteCommaText(const QStringList &entries)
{
    QString out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out.append(commaTextSeparator);
        const QString &entry = entries.at(i);
        if (!commaTextNeedsQuotes(entry)) {
            out.append(entry);
            continue;
        }
        out.append(commaTextQuote);
        for (const QChar c : entry) {
            if (c == commaTextQuote)
                out.append(commaTextQuote);
            out.append(c);
        }
        out.append(commaTextQuote);
    }
    return out;
}

QString NameOfEntry(const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    return equals < 0 ? QString() : entry.left(equals);
}

QString ValueOfEntry(const QString &entry)
{
    const qsizetype equals = entry.indexOf(u'=');
    return equals < 0 ? QString() : entry.mid(equals + 1);
}

int IndexOfName(const QStringList &entries, const QString &name)
{
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const qsizetype equals = entry.indexOf(u'=');
        // The equals sign must sit exactly at the name's length before the case-insensitive
        // compare, so "ab=1" does not match the name "a". An entry without an equals sign has -1
        // there and never matches.
        if (equals == name.size() && QStringView(entry).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString ValueOfName(const QStringList &entries, const QString &name)
{
    const int i = IndexOfName(entries, name);
    return i < 0 ? QString() : ValueOfEntry(entries.at(i));
}

} // namespace qv
