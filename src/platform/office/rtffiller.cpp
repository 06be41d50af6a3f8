/*
 * Fills an RTF layout with data. RtfFillTemplate reads the layout through the RTF tokenizer into
 * items (one token, or one character of text), finds "[[...]]" tags in each paragraph's text,
 * parses each tag as a field, a function call, a band start or a band end, and builds a tree of
 * byte runs, tags and bands. Band tags that stand in a table row are moved to that row's
 * boundaries, so a band repeats whole rows. RtfFillRun then resolves every tag to a data set,
 * field index or function, and writes the tree, repeating a band's children once per record and
 * encoding values into the layout's code page. Every error is an RtfFillError whose line and
 * column come from the byte offset of the token or tag.
 */
#include "platform/office/rtffiller.h"

#include "platform/core/codepage.h"
#include "platform/core/filereplacement.h"
#include "platform/core/regularfile.h"
#include "platform/rtf/rtftokenizer.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <vector>

namespace qv {

namespace {

// A name or tag of the layout as a message quotes it: at most 80 characters, a longer one cut with "…"
// (a layout may hold a tag of megabytes).
QString rtfFillCut(const QString &text)
{
    // For example, a 100-character tag becomes its first 80 characters plus the ellipsis, 81
    // characters in all.
    constexpr qsizetype limit = 80;
    return text.size() <= limit ? text : text.left(limit) + QChar(0x2026);
}

// Gives this file's messages a tr() in the RtfFiller translation context, so they translate
// together with the class's own texts.
struct RtfFillTr {
    Q_DECLARE_TR_FUNCTIONS(RtfFiller)
};

// The characters of a single-byte code page and the way back.
struct RtfFillCodePage {
    int number = 1252;
    // Maps each byte value to the UTF-16 unit it decodes to.
    std::array<char16_t, 256> chars{};
    // Reverse map, filled only for bytes 0x80 and up; when two bytes decode to the same character,
    // the lower byte is kept.
    QHash<char16_t, uchar> bytes;

    // Decodes all 256 byte values in one pass, so one decode gives both directions of the mapping.
    explicit RtfFillCodePage(int codePage) : number(codePage)
    {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QString decoded;
        if (codePage == 1251) {
            decoded = fromCp1251(all);
        } else {
            // The codec is looked up by the name "windows-<number>"; when Qt knows no such codec,
            // decoded stays empty.
            QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
            if (decoder.isValid())
                decoded = decoder.decode(all);
        }
        // An unknown codec, or a byte that decodes to more or fewer than one unit, leaves a size
        // other than 256; the table then falls back to Latin-1, where each byte is the code point
        // of the same number.
        if (decoded.size() != 256)
            decoded = QString::fromLatin1(all);
        for (int b = 0; b < 256; ++b) {
            chars[b] = decoded.at(b).unicode();
            // ASCII bytes are left out because rtfEncodeText writes them as they are; U+FFFD is
            // left out so an unmappable byte is never chosen to encode text.
            if (b >= 0x80 && chars[b] != 0xFFFD && !bytes.contains(chars[b]))
                bytes.insert(chars[b], uchar(b));
        }
    }
};

// Destinations whose text is not part of the document's text: tags are not looked for there.
bool rtfFillSkippedDestination(const QByteArray &word)
{
    // Only matters for the first token of a group: readItems marks that group and the groups
    // nested in it as skipped.
    static const char *const names[] = {"fonttbl",  "colortbl", "stylesheet", "info",       "pict",
                                        "object",   "listtable", "listoverridetable", "rsidtbl", "generator",
                                        "fldinst",  "xmlnstbl", "themedata",  "colorschememapping",
                                        "datastore", "latentstyles", "revtbl", "filetbl", "pgdsctbl",
                                        "bkmkstart", "bkmkend",  "objdata",    "result"};
    for (const char *name : names) {
        if (word == name)
            return true;
    }
    return false;
}

// Words that end a paragraph for the tag search, so a tag cannot run across any of them; \row also
// ends the current table row.
bool rtfFillBreaksText(const QByteArray &word)
{
    return word == "par" || word == "cell" || word == "row" || word == "sect" || word == "page" || word == "line"
           || word == "nestcell" || word == "nestrow";
}

bool rtfFillNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'$';
}

// Typographic quotes that open (“ ” „ «) or close (” “ ») a text constant.
bool rtfFillTypographicQuote(QChar c, bool opening)
{
    // The opening set also holds U+201D and the closing set also holds U+201C, so either curly
    // double quote may open or close a constant; the two ends are not paired.
    const char16_t u = c.unicode();
    if (opening)
        return u == 0x201C || u == 0x201D || u == 0x201E || u == 0x00AB;
    return u == 0x201D || u == 0x201C || u == 0x00BB;
}

// One token of the layout (Char false) or one character of its text (Char true), with its source bytes.
struct RtfFillItem {
    // start and end are byte offsets in the layout; readItems later widens end up to the next
    // item's start.
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype ownEnd = 0; // the end without the line breaks after it
    bool isChar = false;
    char16_t ch = 0;
    // Counter raised by each paragraph-breaking word; findTags looks for tags only among items
    // with the same number.
    int paragraph = 0;
    int row = -1; // index of the table row it stands in, -1 outside rows
    int uc = 1;
    // Tokenizer group depths before and after the token; they differ only for braces.
    int depthBefore = 0;
    int depthAfter = 0;
};

// start is the byte offset of \trowd. end first holds the index of the \row item, then the byte
// end of that item; it stays -1 when the row never ends.
struct RtfFillRow {
    qsizetype start = 0;
    qsizetype end = -1;
};

// Either literal text (a quoted string or a number, kept as written) or a set.field reference.
struct RtfFillArgument {
    bool isField = false;
    QString text;
    QString set;
    QString field;
};

struct RtfFillTag {
    enum Kind { Field, Call, BandStart, BandEnd } kind = Field;
    QString set;   // data set of a field or a band
    QString name;  // field or function name
    QList<RtfFillArgument> arguments;
    QString text;  // the tag as written, for error texts
    // Byte offset of the first character of "[[", used for error positions and for ordering.
    qsizetype offset = 0;
    int row = -1;
    int uc = 1;
};

// A piece of the layout in output order: bytes to copy, or a tag.
struct RtfFillPiece {
    // Band tags in a row take the row's start or end as key instead of their own offset.
    qsizetype key = 0;  // the source offset it sorts by
    // Order 0 is a band end moved to a row end, 1 a band start moved to a row start, 2 everything
    // else; so when one row's end equals the next row's start, the closing band end sorts before
    // the new band start.
    int order = 2;      // at one offset: moved band ends, moved band starts, the rest
    int sequence = 0;
    int depthBefore = 0;
    int depthAfter = 0;
    int tag = -1;       // index into the tags; -1 for bytes
    qsizetype start = 0;
    qsizetype end = 0;
};

// A tree node: Bytes holds copied layout bytes, Field and Call refer to a tag, Band holds the
// nodes repeated per record.
struct RtfFillNode {
    enum Kind { Bytes, Field, Call, Band } kind = Bytes;
    QByteArray bytes;
    int tag = -1;
    std::vector<RtfFillNode> children;
    // Resolved for one fill.
    RtfDataSet *dataSet = nullptr;
    int fieldIndex = -1;
    const RtfFunction *function = nullptr;
    std::vector<std::pair<RtfDataSet *, int>> argumentFields;
};

// Parses a tag's text (between the brackets). False when it is none of the four forms.
bool rtfFillParseTag(const QString &text, RtfFillTag &tag)
{
    qsizetype p = 0;
    const qsizetype n = text.size();
    const auto skipSpaces = [&] {
        while (p < n && text.at(p).isSpace())
            ++p;
    };
    const auto readName = [&] {
        const qsizetype from = p;
        while (p < n && rtfFillNameChar(text.at(p)))
            ++p;
        return text.mid(from, p - from);
    };
    skipSpaces();
    // A band tag is the marker and a name only; "#Orders x" fails because text is left after the
    // name.
    if (p < n && (text.at(p) == u'#' || text.at(p) == u'/')) {
        tag.kind = text.at(p) == u'#' ? RtfFillTag::BandStart : RtfFillTag::BandEnd;
        ++p;
        tag.set = readName();
        skipSpaces();
        return !tag.set.isEmpty() && p == n;
    }
    const QString first = readName();
    if (first.isEmpty())
        return false;
    // The dot must follow the set name directly, since readName stops at a space; "Orders .Total"
    // is no field.
    if (p < n && text.at(p) == u'.') {
        ++p;
        tag.kind = RtfFillTag::Field;
        tag.set = first;
        tag.name = readName();
        skipSpaces();
        return !tag.name.isEmpty() && p == n;
    }
    // A call may have spaces between the name and "(".
    skipSpaces();
    if (p >= n || text.at(p) != u'(')
        return false;
    ++p;
    tag.kind = RtfFillTag::Call;
    tag.name = first;
    skipSpaces();
    if (p < n && text.at(p) == u')') {
        ++p;
        skipSpaces();
        return p == n;
    }
    for (;;) {
        skipSpaces();
        if (p >= n)
            return false;
        RtfFillArgument argument;
        const QChar c = text.at(p);
        // A doubled straight quote inside a constant stands for one: "a""b" gives a"b. An unclosed
        // constant fails.
        if (c == u'"') {
            ++p;
            bool closed = false;
            while (p < n) {
                if (text.at(p) == u'"') {
                    if (p + 1 < n && text.at(p + 1) == u'"') {
                        argument.text += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    closed = true;
                    break;
                }
                argument.text += text.at(p++);
            }
            if (!closed)
                return false;
        } else if (rtfFillTypographicQuote(c, true)) {
            // Word processors turn typed quotes into typographic ones.
            ++p;
            bool closed = false;
            while (p < n) {
                if (rtfFillTypographicQuote(text.at(p), false)) {
                    ++p;
                    closed = true;
                    break;
                }
                argument.text += text.at(p++);
            }
            if (!closed)
                return false;
        } else if (c.isDigit() || c == u'-' || c == u'+') {
            const qsizetype from = p;
            ++p;
            while (p < n && (text.at(p).isDigit() || text.at(p) == u'.'))
                ++p;
            argument.text = text.mid(from, p - from);
            bool ok = false;
            argument.text.toDouble(&ok);
            if (!ok)
                return false;
        } else {
            argument.set = readName();
            if (argument.set.isEmpty() || p >= n || text.at(p) != u'.')
                return false;
            ++p;
            argument.field = readName();
            if (argument.field.isEmpty())
                return false;
            argument.isField = true;
        }
        tag.arguments.append(argument);
        skipSpaces();
        if (p >= n)
            return false;
        // A comma reads another argument; ")" must be the last thing apart from spaces.
        if (text.at(p) == u',') {
            ++p;
            continue;
        }
        if (text.at(p) != u')')
            return false;
        ++p;
        skipSpaces();
        return p == n;
    }
}

// The layout read into a tree of bytes, tags and bands.
class RtfFillTemplate {
public:
    // Records where each line starts, to turn byte offsets into positions, then runs the three
    // passes in the order each needs the one before: items, then tags, then tree. Any error throws
    // from the constructor.
    RtfFillTemplate(const QByteArray &layout, const QString &file) : m_layout(layout), m_file(file)
    {
        for (qsizetype i = 0; i < layout.size(); ++i) {
            if (layout.at(i) == '\n')
                m_lineStarts.push_back(i + 1);
        }
        if (!layout.startsWith("{\\rtf"))
            fail(RtfFillTr::tr("это не документ RTF"), -1);
        readItems();
        findTags();
        buildTree();
    }

    [[noreturn]] void fail(const QString &reason, qsizetype offset) const
    {
        if (offset < 0)
            throw RtfFillError(reason, m_file, 0, 0);
        const auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
        const int line = int(it - m_lineStarts.begin()) + 1;
        const qsizetype lineStart = it == m_lineStarts.begin() ? 0 : *(it - 1);
        throw RtfFillError(reason, m_file, line, int(offset - lineStart) + 1);
    }

    [[noreturn]] void failTag(const QString &reason, int tag) const { fail(reason, m_tags[std::size_t(tag)].offset); }

    int codePage() const { return m_codePage; }
    const std::vector<RtfFillTag> &tags() const { return m_tags; }
    // Not const because RtfFillRun stores resolved sets, fields and functions in the nodes.
    std::vector<RtfFillNode> &nodes() { return m_nodes; }

private:
    void readItems()
    {
        rtf::Tokenizer tokenizer(m_layout);
        struct GroupState {
            bool skip = false;
            int uc = 1;
        };
        // Starts with one outer state, and popping never goes below it, so back() stays valid
        // after an unbalanced "}".
        std::vector<GroupState> groups{GroupState{}};
        bool groupJustStarted = false;
        int paragraph = 0;
        int skipFallback = 0;
        int currentRow = -1;
        bool codePageRead = false;
        std::unique_ptr<RtfFillCodePage> codePage;
        // Builds the byte table lazily from the current m_codePage; characters read before
        // \ansicpg use the default 1252.
        const auto page = [&]() -> const RtfFillCodePage & {
            if (!codePage)
                codePage = std::make_unique<RtfFillCodePage>(m_codePage);
            return *codePage;
        };
        const auto addItem = [&](qsizetype start, qsizetype end, bool isChar, char16_t ch, int depthBefore,
                                 int depthAfter) {
            RtfFillItem item;
            item.start = start;
            item.end = end;
            item.isChar = isChar;
            item.ch = ch;
            item.paragraph = paragraph;
            item.row = currentRow;
            item.uc = groups.back().uc;
            item.depthBefore = depthBefore;
            item.depthAfter = depthAfter;
            m_items.push_back(item);
        };
        for (;;) {
            // Taken before next() so a brace's item records the depth change it makes.
            const int depthBefore = tokenizer.depth();
            const rtf::Token token = tokenizer.next();
            if (token.type == rtf::Token::End)
                break;
            const qsizetype start = tokenizer.tokenStart();
            const qsizetype end = tokenizer.position();
            const int depthAfter = tokenizer.depth();
            // Whether this token is the first in its group, which is what marks a destination.
            const bool startedGroup = groupJustStarted;
            groupJustStarted = false;
            switch (token.type) {
            case rtf::Token::GroupStart:
                groups.push_back(groups.back());
                groupJustStarted = true;
                skipFallback = 0;
                addItem(start, end, false, 0, depthBefore, depthAfter);
                continue;
            case rtf::Token::GroupEnd:
                if (groups.size() > 1)
                    groups.pop_back();
                skipFallback = 0;
                addItem(start, end, false, 0, depthBefore, depthAfter);
                continue;
            default:
                break;
            }
            GroupState &group = groups.back();
            if (startedGroup && ((token.type == rtf::Token::ControlSymbol && token.symbol == '*')
                                 || (token.type == rtf::Token::ControlWord && rtfFillSkippedDestination(token.word))))
                group.skip = true;
            if (token.type == rtf::Token::ControlWord) {
                // Only the first positive \ansicpg counts; resetting the table makes later
                // characters decode with the new page.
                if (token.word == "ansicpg" && token.hasParam && !codePageRead && token.param > 0) {
                    m_codePage = token.param;
                    codePageRead = true;
                    codePage.reset();
                } else if (token.word == "uc" && token.hasParam) {
                    group.uc = qBound(0, token.param, 10);
                } else if (token.word == "trowd" && !group.skip && currentRow < 0) {
                    m_rows.push_back(RtfFillRow{start, -1});
                    currentRow = int(m_rows.size()) - 1;
                }
            }
            // Tokens of skipped groups are copied to the output but never searched for tags.
            if (group.skip) {
                addItem(start, end, false, 0, depthBefore, depthAfter);
                continue;
            }
            if (token.type == rtf::Token::Text) {
                // Each byte becomes its own character item, so a tag's characters map back to
                // exact byte ranges.
                for (qsizetype i = 0; i < token.word.size(); ++i) {
                    if (skipFallback > 0) {
                        --skipFallback;
                        m_items.back().end = start + i + 1;
                        continue;
                    }
                    addItem(start + i, start + i + 1, true, page().chars[uchar(token.word.at(i))], depthBefore,
                            depthAfter);
                }
                continue;
            }
            // \'hh becomes one character decoded through the code page table.
            if (token.type == rtf::Token::ControlSymbol && token.symbol == '\'' && token.hasParam) {
                if (skipFallback > 0) {
                    --skipFallback;
                    m_items.back().end = end;
                } else {
                    addItem(start, end, true, page().chars[uchar(token.param)], depthBefore, depthAfter);
                }
                continue;
            }
            // Any other token ends a pending fallback.
            skipFallback = 0;
            if (token.type == rtf::Token::ControlSymbol
                && (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}' || token.symbol == '~')) {
                addItem(start, end, true, token.symbol == '~' ? char16_t(0xA0) : char16_t(uchar(token.symbol)),
                        depthBefore, depthAfter);
                continue;
            }
            if (token.type == rtf::Token::ControlWord && token.word == "u" && token.hasParam) {
                const int code = token.param < 0 ? token.param + 65536 : token.param;
                addItem(start, end, true, char16_t(code & 0xFFFF), depthBefore, depthAfter);
                skipFallback = group.uc;
                continue;
            }
            // Every other token is kept as a non-character item and copied as is.
            addItem(start, end, false, 0, depthBefore, depthAfter);
            // The break item keeps the old paragraph number because it was added before the
            // increment.
            if (token.type == rtf::Token::ControlWord && rtfFillBreaksText(token.word)) {
                ++paragraph;
                // The row's end holds the \row item's index for now, and the \row item itself is
                // marked outside the row.
                if (token.word == "row" && currentRow >= 0) {
                    // The end is set below, once the line break after \row belongs to it.
                    m_rows[std::size_t(currentRow)].end = qsizetype(m_items.size()) - 1;
                    currentRow = -1;
                    m_items.back().row = -1;
                }
            }
        }
        if (!tokenizer.error().isEmpty())
            fail(tokenizer.error(), tokenizer.tokenStart());
        // Bytes between tokens (line breaks) belong to the token before them, so that a control word
        // keeps the break that ends it.
        for (RtfFillItem &item : m_items)
            item.ownEnd = item.end;
        // Each item takes the bytes up to the next item's start, while ownEnd keeps its own bytes.
        for (std::size_t i = 0; i + 1 < m_items.size(); ++i)
            m_items[i].end = qMax(m_items[i].end, m_items[i + 1].start);
        if (!m_items.empty())
            m_items.back().end = qMax(m_items.back().end, m_layout.size());
        // Turns the stored item index into the byte end of the \row item, line break included.
        for (RtfFillRow &row : m_rows) {
            if (row.end >= 0)
                row.end = m_items[std::size_t(row.end)].end;
        }
    }

    // Joins the character items of each paragraph into one text, so a tag may contain formatting
    // words: "[[Or" then a bold switch then "ders.Total]]" reads as one tag. chars maps each text
    // position back to its item.
    void findTags()
    {
        // m_tagOfItem marks the item holding a tag's first "[" with the tag's index; m_inTag marks
        // every character of every tag.
        m_tagOfItem.assign(m_items.size(), -1);
        m_inTag.assign(m_items.size(), false);
        std::size_t i = 0;
        while (i < m_items.size()) {
            // The characters of one paragraph.
            std::vector<std::size_t> chars;
            QString text;
            const int paragraph = m_items[i].paragraph;
            std::size_t j = i;
            for (; j < m_items.size() && m_items[j].paragraph == paragraph; ++j) {
                if (m_items[j].isChar) {
                    chars.push_back(j);
                    text += QChar(m_items[j].ch);
                }
            }
            qsizetype from = 0;
            for (;;) {
                const qsizetype open = text.indexOf(QLatin1String("[["), from);
                if (open < 0)
                    break;
                // The close is searched after the opening pair, so "[[]]" yields an empty text
                // that parsing rejects; a second "[[" before "]]" stays in the text and also fails
                // parsing.
                const qsizetype close = text.indexOf(QLatin1String("]]"), open + 2);
                const std::size_t firstItem = chars[std::size_t(open)];
                if (close < 0)
                    fail(RtfFillTr::tr("тег \"%1\" не закрыт до конца абзаца (нет \"]]\")")
                             .arg(text.mid(open, 40)),
                         m_items[firstItem].start);
                RtfFillTag tag;
                tag.text = text.mid(open, close + 2 - open);
                tag.offset = m_items[firstItem].start;
                tag.row = m_items[firstItem].row;
                tag.uc = m_items[firstItem].uc;
                if (!rtfFillParseTag(text.mid(open + 2, close - open - 2), tag))
                    fail(RtfFillTr::tr("неизвестный тег \"%1\"").arg(rtfFillCut(tag.text)), tag.offset);
                m_tags.push_back(tag);
                m_tagOfItem[firstItem] = int(m_tags.size()) - 1;
                for (qsizetype k = open; k < close + 2; ++k)
                    m_inTag[chars[std::size_t(k)]] = true;
                // The search goes on after the "]]", so one paragraph may hold several tags.
                from = close + 2;
            }
            i = j;
        }
    }

    // Turns items into pieces in layout order, replacing each tag's characters by one tag piece,
    // sorts them so moved band tags land at row boundaries, then nests the pieces into nodes with
    // a stack of open bands.
    void buildTree()
    {
        std::vector<RtfFillPiece> pieces;
        pieces.reserve(m_items.size());
        int sequence = 0;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const RtfFillItem &item = m_items[i];
            RtfFillPiece piece;
            piece.key = item.start;
            piece.sequence = sequence++;
            piece.depthBefore = item.depthBefore;
            piece.depthAfter = item.depthAfter;
            piece.start = item.start;
            piece.end = item.end;
            if (m_tagOfItem[i] >= 0) {
                const int t = m_tagOfItem[i];
                RtfFillPiece tagPiece = piece;
                tagPiece.tag = t;
                // A tag piece changes no group depth.
                tagPiece.depthAfter = tagPiece.depthBefore;
                const RtfFillTag &tag = m_tags[std::size_t(t)];
                // A band whose start stands in a table row covers whole rows.
                const RtfFillTag *bandStart = tag.kind == RtfFillTag::BandEnd ? findOpenStart(t) : &tag;
                if ((tag.kind == RtfFillTag::BandStart || tag.kind == RtfFillTag::BandEnd) && bandStart
                    && bandStart->row >= 0) {
                    if (tag.row < 0)
                        failTag(RtfFillTr::tr("полоса \"%1\" начинается в строке таблицы, а её тег \"%2\" стоит вне "
                                              "строки таблицы")
                                    .arg(rtfFillCut(tag.set), rtfFillCut(tag.text)),
                                t);
                    const RtfFillRow &row = m_rows[std::size_t(tag.row)];
                    // A start goes to the \trowd of its row with order 1, so it sorts before
                    // \trowd; an end goes past the \row of its own row with order 0. The band then
                    // covers the rows from the start's row through the end's row.
                    if (tag.kind == RtfFillTag::BandStart) {
                        tagPiece.key = row.start;
                        tagPiece.order = 1;
                    } else {
                        if (row.end < 0)
                            failTag(RtfFillTr::tr("строка таблицы с тегом \"%1\" не закончена (нет \\row)")
                                        .arg(rtfFillCut(tag.text)),
                                    t);
                        tagPiece.key = row.end;
                        tagPiece.order = 0;
                    }
                } else if (tag.kind == RtfFillTag::BandEnd && bandStart && bandStart->row < 0 && tag.row >= 0) {
                    failTag(RtfFillTr::tr("полоса \"%1\" начинается вне таблицы, а её тег \"%2\" стоит в строке "
                                          "таблицы")
                                .arg(rtfFillCut(tag.set), rtfFillCut(tag.text)),
                            t);
                }
                // Called in layout order, before sorting, so findOpenStart sees exactly the starts
                // still open at this tag.
                noteBand(t);
                pieces.push_back(tagPiece);
                // The formatting commands within the tag stay; its characters do not (the line breaks
                // after them do).
                if (item.end > item.ownEnd) {
                    piece.start = item.ownEnd;
                    pieces.push_back(piece);
                }
                continue;
            }
            // Other tag characters are dropped the same way; non-character items inside a tag fall
            // through and are kept.
            if (m_inTag[i] && item.isChar) {
                if (item.end > item.ownEnd) {
                    piece.start = item.ownEnd;
                    pieces.push_back(piece);
                }
                continue;
            }
            pieces.push_back(piece);
        }
        // Stable ordering by key, then order, then sequence; moved band tags go before the other
        // piece at their new offset.
        std::stable_sort(pieces.begin(), pieces.end(), [](const RtfFillPiece &a, const RtfFillPiece &b) {
            if (a.key != b.key)
                return a.key < b.key;
            if (a.order != b.order)
                return a.order < b.order;
            return a.sequence < b.sequence;
        });

        struct Open {
            std::vector<RtfFillNode> *children;
            int tag;
            int depth;
        };
        // Each entry holds the list new nodes go into, the band's tag and the group depth at its
        // start; the root has tag -1.
        std::vector<Open> stack{{&m_nodes, -1, 0}};
        int depth = 0;
        for (const RtfFillPiece &piece : pieces) {
            std::vector<RtfFillNode> &children = *stack.back().children;
            if (piece.tag < 0) {
                // Depth follows the byte pieces only, since tag pieces change nothing.
                depth = piece.depthAfter;
                // Consecutive byte pieces merge into one node.
                if (!children.empty() && children.back().kind == RtfFillNode::Bytes) {
                    children.back().bytes.append(m_layout.constData() + piece.start, piece.end - piece.start);
                } else {
                    RtfFillNode node;
                    node.bytes = m_layout.mid(piece.start, piece.end - piece.start);
                    children.push_back(std::move(node));
                }
                continue;
            }
            const RtfFillTag &tag = m_tags[std::size_t(piece.tag)];
            if (tag.kind == RtfFillTag::BandStart) {
                // Two bands of the same set would share one data set, and the inner loop would
                // move the outer loop's record.
                for (const Open &open : stack) {
                    if (open.tag >= 0 && m_tags[std::size_t(open.tag)].set == tag.set)
                        failTag(RtfFillTr::tr("полоса \"%1\" вложена в полосу того же набора данных")
                                    .arg(rtfFillCut(tag.set)),
                                piece.tag);
                }
                RtfFillNode node;
                node.kind = RtfFillNode::Band;
                node.tag = piece.tag;
                children.push_back(std::move(node));
                // The pointer into the new node stays valid because nothing is appended to the
                // enclosing list until this band closes.
                stack.push_back(Open{&children.back().children, piece.tag, depth});
                continue;
            }
            if (tag.kind == RtfFillTag::BandEnd) {
                // An end must close the innermost open band.
                if (stack.size() < 2 || m_tags[std::size_t(stack.back().tag)].set != tag.set)
                    failTag(
                        stack.size() < 2
                            ? RtfFillTr::tr("тег \"%1\" закрывает полосу, которая не начата").arg(rtfFillCut(tag.text))
                            : RtfFillTr::tr("тег \"%1\" закрывает полосу, которая не начата; открыта полоса \"%2\"")
                                  .arg(rtfFillCut(tag.text), rtfFillCut(m_tags[std::size_t(stack.back().tag)].set)),
                        piece.tag);
                // Start and end must lie at the same group depth, so each repetition copies
                // balanced braces.
                if (stack.back().depth != depth)
                    failTag(RtfFillTr::tr("полоса \"%1\" начинается и кончается в разных группах RTF; поставьте её "
                                          "теги в один уровень оформления")
                                .arg(rtfFillCut(tag.set)),
                            piece.tag);
                stack.pop_back();
                continue;
            }
            RtfFillNode node;
            node.kind = tag.kind == RtfFillTag::Field ? RtfFillNode::Field : RtfFillNode::Call;
            node.tag = piece.tag;
            children.push_back(std::move(node));
        }
        // An unclosed band is reported at its start tag.
        if (stack.size() > 1)
            failTag(RtfFillTr::tr("полоса \"%1\" не закончена (нет тега \"[[/%1]]\")")
                        .arg(rtfFillCut(m_tags[std::size_t(stack.back().tag)].set)),
                    stack.back().tag);
    }

    // Band starts in layout order, for finding the start a band end closes (before the tree is built).
    const RtfFillTag *findOpenStart(int endTag) const
    {
        const QString &set = m_tags[std::size_t(endTag)].set;
        for (auto it = m_openStarts.rbegin(); it != m_openStarts.rend(); ++it) {
            if (m_tags[std::size_t(*it)].set == set)
                return &m_tags[std::size_t(*it)];
        }
        return nullptr;
    }

    // A band end removes the latest start of its set; an end with no start removes nothing.
    void noteBand(int t)
    {
        const RtfFillTag &tag = m_tags[std::size_t(t)];
        if (tag.kind == RtfFillTag::BandStart) {
            m_openStarts.push_back(t);
        } else if (tag.kind == RtfFillTag::BandEnd) {
            for (auto it = m_openStarts.rbegin(); it != m_openStarts.rend(); ++it) {
                if (m_tags[std::size_t(*it)].set == tag.set) {
                    // std::next(it).base() turns the reverse iterator into a forward iterator to
                    // the same element.
                    m_openStarts.erase(std::next(it).base());
                    break;
                }
            }
        }
    }

    QByteArray m_layout;
    QString m_file;
    std::vector<qsizetype> m_lineStarts;
    // Stays 1252 unless the layout gives \ansicpg.
    int m_codePage = 1252;
    std::vector<RtfFillItem> m_items;
    std::vector<RtfFillRow> m_rows;
    std::vector<RtfFillTag> m_tags;
    std::vector<int> m_tagOfItem;
    std::vector<bool> m_inTag;
    std::vector<int> m_openStarts;
    std::vector<RtfFillNode> m_nodes;
};

// One fill of a read layout.
class RtfFillRun {
public:
    // Holds references only: the layout, the data set list and the function list must outlive
    // run().
    RtfFillRun(RtfFillTemplate &layout, const QList<RtfDataSet *> &dataSets,
               const QList<std::pair<QString, RtfFunction>> &functions)
        : m_layout(layout), m_dataSets(dataSets), m_functions(functions), m_codePage(layout.codePage())
    {
    }

    // Resolves the whole tree before writing, so every unknown set, field or function fails before
    // any output is built.
    QByteArray run()
    {
        resolve(m_layout.nodes());
        QByteArray out;
        out.reserve(64 * 1024);
        write(m_layout.nodes(), out);
        return out;
    }

private:
    // The first set with the name wins; null entries are passed over. failTag throws, so no value
    // is returned after it.
    RtfDataSet *dataSet(const QString &name, int tag) const
    {
        for (RtfDataSet *set : m_dataSets) {
            if (set && set->name() == name)
                return set;
        }
        m_layout.failTag(RtfFillTr::tr("нет набора данных \"%1\"").arg(rtfFillCut(name)), tag);
    }

    int fieldIndex(RtfDataSet *set, const QString &field, int tag) const
    {
        const int index = set->fieldIndex(field);
        if (index < 0)
            m_layout.failTag(
                RtfFillTr::tr("в наборе данных \"%1\" нет поля \"%2\"").arg(rtfFillCut(set->name()), rtfFillCut(field)),
                tag);
        return index;
    }

    // Recurses into bands. For a call, argumentFields runs parallel to the tag's arguments, with
    // (nullptr, -1) for literal ones.
    void resolve(std::vector<RtfFillNode> &nodes)
    {
        for (RtfFillNode &node : nodes) {
            if (node.kind == RtfFillNode::Bytes)
                continue;
            const RtfFillTag &tag = m_layout.tags()[std::size_t(node.tag)];
            switch (node.kind) {
            case RtfFillNode::Band:
                node.dataSet = dataSet(tag.set, node.tag);
                resolve(node.children);
                break;
            case RtfFillNode::Field:
                node.dataSet = dataSet(tag.set, node.tag);
                node.fieldIndex = fieldIndex(node.dataSet, tag.name, node.tag);
                break;
            case RtfFillNode::Call: {
                node.function = nullptr;
                for (const auto &[name, function] : m_functions) {
                    if (name == tag.name) {
                        // The pointer into m_functions is used during write, so the list must not
                        // change during a run.
                        node.function = &function;
                        break;
                    }
                }
                if (!node.function)
                    m_layout.failTag(RtfFillTr::tr("нет функции \"%1\"").arg(rtfFillCut(tag.name)), node.tag);
                node.argumentFields.clear();
                for (const RtfFillArgument &argument : tag.arguments) {
                    if (!argument.isField) {
                        node.argumentFields.emplace_back(nullptr, -1);
                        continue;
                    }
                    RtfDataSet *set = dataSet(argument.set, node.tag);
                    node.argumentFields.emplace_back(set, fieldIndex(set, argument.field, node.tag));
                }
                break;
            }
            default:
                break;
            }
        }
    }

    // A field writes nothing when its set is at its end; for example, a field of Orders placed
    // after a finished Orders band writes nothing, since the band's loop leaves the set there.
    void write(const std::vector<RtfFillNode> &nodes, QByteArray &out)
    {
        for (const RtfFillNode &node : nodes) {
            switch (node.kind) {
            case RtfFillNode::Bytes:
                out += node.bytes;
                break;
            case RtfFillNode::Field:
                if (!node.dataSet->eof())
                    out += rtfEncodeText(node.dataSet->field(node.fieldIndex).text, m_codePage,
                                         m_layout.tags()[std::size_t(node.tag)].uc);
                break;
            case RtfFillNode::Call:
                out += rtfEncodeText(call(node), m_codePage, m_layout.tags()[std::size_t(node.tag)].uc);
                break;
            case RtfFillNode::Band:
                // A set without records writes the band's children zero times.
                for (node.dataSet->first(); !node.dataSet->eof(); node.dataSet->next())
                    write(node.children, out);
                break;
            }
        }
    }

    // Field arguments carry the current record's text, value and type, or only their names when
    // the set is at its end; literals carry their text as both text and value, numbers included.
    QString call(const RtfFillNode &node)
    {
        const RtfFillTag &tag = m_layout.tags()[std::size_t(node.tag)];
        QList<RtfFunctionArgument> arguments;
        for (qsizetype i = 0; i < tag.arguments.size(); ++i) {
            const RtfFillArgument &source = tag.arguments.at(i);
            RtfFunctionArgument argument;
            argument.isField = source.isField;
            if (source.isField) {
                const auto &[set, index] = node.argumentFields[std::size_t(i)];
                argument.dataSet = source.set;
                argument.field = source.field;
                if (!set->eof()) {
                    const RtfFieldValue value = set->field(index);
                    argument.text = value.text;
                    argument.value = value.value;
                    argument.type = value.type;
                }
            } else {
                argument.text = source.text;
                argument.value = source.text;
            }
            arguments.append(argument);
        }
        try {
            return (*node.function)(arguments);
        } catch (const RtfFillError &) {
            throw;
        } catch (const Exception &e) {
            m_layout.failTag(RtfFillTr::tr("функция \"%1\": %2").arg(rtfFillCut(tag.name), e.message()), node.tag);
        }
    }

    RtfFillTemplate &m_layout;
    const QList<RtfDataSet *> &m_dataSets;
    const QList<std::pair<QString, RtfFunction>> &m_functions;
    int m_codePage;
};

} // namespace

RtfDataSet::~RtfDataSet() = default;

RtfFillError::RtfFillError(const QString &message, const QString &layoutFile, int line, int column)
    : Exception(line > 0 ? RtfFillTr::tr("Шаблон RTF \"%1\", строка %2, столбец %3: %4")
                               .arg(layoutFile)
                               .arg(line)
                               .arg(column)
                               .arg(message)
                         : RtfFillTr::tr("Шаблон RTF \"%1\": %2").arg(layoutFile, message)),
      m_reason(message), m_line(line), m_column(column)
{
}

QByteArray rtfEncodeText(const QString &text, int codePage, int ucSkip)
{
    static thread_local std::unique_ptr<RtfFillCodePage> cached;
    if (!cached || cached->number != codePage)
        cached = std::make_unique<RtfFillCodePage>(codePage);
    const RtfFillCodePage &page = *cached;
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\r') {
            // CRLF gives one \line, not two.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += "\\line ";
        } else if (c == u'\n') {
            out += "\\line ";
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c < 0x20) {
            // Other control characters have no place in document text.
        } else if (const auto it = page.bytes.constFind(c); it != page.bytes.constEnd()) {
            static const char hex[] = "0123456789abcdef";
            out += "\\'";
            // For example, byte 0xE9 is written as \'e9.
            out += hex[*it >> 4];
            out += hex[*it & 15];
        } else {
            const QByteArray code = "\\u" + QByteArray::number(int(qint16(c))) + '?';
            out += ucSkip == 1 ? code : "{\\uc1" + code + '}';
        }
    }
    return out;
}

RtfFiller::RtfFiller(QString layoutFile, QString outputFile)
    : m_layoutFile(std::move(layoutFile)), m_outputFile(std::move(outputFile))
{
}

RtfFiller::~RtfFiller() = default;

// Stores the pointer list as given; each fill looks sets up in it by name.
void RtfFiller::setDataSets(const QList<RtfDataSet *> &dataSets)
{
    m_dataSets = dataSets;
}

// A second function of the same name replaces the first and keeps its place.
void RtfFiller::addFunction(const QString &name, RtfFunction function)
{
    for (auto &entry : m_functions) {
        if (entry.first == name) {
            entry.second = std::move(function);
            return;
        }
    }
    m_functions.append({name, std::move(function)});
}

bool RtfFiller::hasFunction(const QString &name) const
{
    return std::any_of(m_functions.begin(), m_functions.end(), [&name](const auto &e) { return e.first == name; });
}

// Parses the layout anew on each call, then fills it; both steps report errors as RtfFillError.
QByteArray RtfFiller::fill(const QByteArray &layout)
{
    RtfFillTemplate parsed(layout, m_layoutFile);
    return RtfFillRun(parsed, m_dataSets, m_functions).run();
}

// Only parses, so every layout error shows without any data sets or functions; the first error
// found is thrown.
void RtfFiller::check(const QByteArray &layout, const QString &layoutFile)
{
    RtfFillTemplate parsed(layout, layoutFile);
}

// Reads at most the tokenizer's input limit; a read failure is thrown with its reason and no
// position.
void RtfFiller::execute()
{
    QString reason;
    const std::optional<QByteArray> layout = readRegularFile(m_layoutFile, rtf::Tokenizer::MaxInput, &reason);
    if (!layout)
        throw RtfFillError(reason, m_layoutFile, 0, 0);
    const QByteArray filled = fill(*layout);
    writeFileWhole(m_outputFile, filled);
}

} // namespace qv
