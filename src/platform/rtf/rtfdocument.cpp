#include "platform/rtf/rtfdocument.h"

#include "platform/core/codepage.h"
#include "platform/rtf/rtftokenizer.h"

#include <QColor>
#include <QCoreApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextTable>
#include <QUrl>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv::rtf {

namespace {

enum class RtfDestination { Normal, FontTable, ColorTable, Skip, FieldInstruction, Bookmark, Picture, ListText };

enum RtfMerge { RtfMergeRight = 1, RtfMergedLeft = 2, RtfMergeDown = 4, RtfMergedUp = 8 };

enum class RtfPictureKind { None, Png, Jpeg, Dib, Other };

struct RtfState {
    RtfDestination destination = RtfDestination::Normal;
    int font = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int halfPoints = 24;
    int foreground = 0;
    int background = 0;
    int unicodeSkip = 1;
    bool hidden = false;  // inside a destination that is never shown
    bool inTable = false; // \intbl
    QString link;         // the target of the HYPERLINK field around the text
    RtfPictureKind picture = RtfPictureKind::None;
    int pictureWidth = 0; // twips
    int pictureHeight = 0;
};

// What a cell definition of a table row says beyond merges.
struct RtfCellDef {
    int vAlign = 0; // 1 top, 2 middle, 3 bottom
    int color = 0;  // colour table index of the background
    int sides = 0;
    bool sidesSaid = false;
    int width = 0; // preferred width, in the unit of widthUnit (3 twips, 2 fiftieths of a percent)
    int widthUnit = 0;
    int borderWidth = 0; // twips
};

// A control word against a literal: the sizes first, where most comparisons end (a word is compared
// with dozens of literals).
template <std::size_t N>
bool isWord(const QByteArray &word, const char (&literal)[N])
{
    return word.size() == qsizetype(N - 1) && std::memcmp(word.constData(), literal, N - 1) == 0;
}

// Destinations whose text is never shown.
bool rtfSkippedDestination(const QByteArray &word)
{
    static const QSet<QByteArray> skipped = {
        "stylesheet", "info", "pict", "object", "nesttableprops", "header", "footer", "headerl", "headerr", "headerf", "footerl",
        "footerr", "footerf", "footnote", "fldinst", "themedata", "colorschememapping", "latentstyles", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "datastore", "pgdsctbl", "filetbl", "revtbl",
        "author", "operator", "title", "subject", "comment", "keywords", "doccomm", "company", "nonshppict",
        "private", "template", "mmathPr", "userprops", "atnid", "atnauthor", "annotation", "txe", "xe", "tc",
    };
    return skipped.contains(word);
}

// Where the reading stood in a table it left for a paragraph that may yet turn out to belong to it.
struct RtfLeftTable {
    QTextTable *table = nullptr;
    int row = 0;
    int column = 0;
    bool rowDone = false;
    QTextBlockFormat rowEndFormat;
    int position = 0;
    QTextBlockFormat afterFormat; // the format of the paragraph after the table before the text came
};

class RtfReader {
public:
    RtfReader(QByteArrayView input, bool utf8Text, QTextDocument *document, const RtfReadOptions &options = {})
        : m_tokens(input), m_utf8Text(utf8Text), m_options(options), m_document(document), m_cursor(document)
    {
        m_states.emplace_back();
    }

    bool read(QString *error)
    {
        // One edit for the whole reading: the document lays out and rescans its frames once, at the end.
        QTextCursor edit(m_document);
        edit.beginEditBlock();
        const bool ok = readTokens(error);
        edit.endEditBlock();
        return ok;
    }

private:
    bool readTokens(QString *error)
    {
        for (;;) {
            const Token t = m_tokens.next();
            if (t.type == Token::End)
                break;
            // Text goes in a run at a time: the pending run is inserted before anything else can move
            // the cursor or change the looks of the text.
            if (!continuesRun(t))
                flushRun();
            handle(t);
            if (!m_error.isEmpty() || m_closed)
                break;
        }
        flushRun();
        // The words of a paragraph after the table's last row that never started landed in the table's
        // last cell: that cell's paragraph keeps its own format. A paragraph that was begun there (its
        // \pard or a page break came) and holds nothing is the paragraph after the table, with them.
        if (m_options.rich && m_table && m_rowDone && m_error.isEmpty() && (m_paraAfterRow || m_pageBreakPending))
            leaveTable();
        else if (m_table && m_rowDone)
            m_cursor.setBlockFormat(m_rowEndFormat);
        // A last \par followed by nothing ends the last paragraph; it starts no empty one.
        if (m_options.rich && m_afterPar && m_error.isEmpty() && m_cursor.block().length() <= 1 &&
            m_cursor.block() == m_document->lastBlock() && m_cursor.block().previous().isValid()) {
            m_cursor.deletePreviousChar();
        } else if (m_options.rich && m_pageBreakPending && m_error.isEmpty() && !m_cursor.currentTable()) {
            // A last paragraph that holds nothing is read all the same, with the page break before it.
            m_pageBreakPending = false;
            QTextBlockFormat f = m_cursor.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_cursor.setBlockFormat(f);
        }
        const QString reason = m_error.isEmpty() ? m_tokens.error() : m_error;
        if (error)
            *error = reason;
        return reason.isEmpty();
    }

    RtfState &state() { return m_states.back(); }

    // Tokens that add characters and change nothing else that shows: text, \'hh and \uN.
    static bool continuesRun(const Token &t)
    {
        return t.type == Token::Text || (t.type == Token::ControlSymbol && t.symbol == '\'') ||
               (t.type == Token::ControlWord && isWord(t.word, "u"));
    }

    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, m_runFormat);
        m_run.clear();
    }

    void handle(const Token &t)
    {
        switch (t.type) {
        case Token::GroupStart:
            m_states.push_back(m_states.back());
            m_skip = 0;
            return;
        case Token::GroupEnd:
            if (state().destination == RtfDestination::FontTable)
                finishFontName();
            // The document's own group ends: what follows is no part of it.
            if (m_states.size() == 2)
                m_closed = true;
            if (m_states.size() > 1) {
                const RtfState closing = m_states.back();
                m_states.pop_back();
                if (closing.destination == RtfDestination::Picture && state().destination != RtfDestination::Picture)
                    finishPicture(closing);
                else if (closing.destination == RtfDestination::Bookmark &&
                         state().destination != RtfDestination::Bookmark) {
                    // Control characters go first: a name they stood before must not keep a space
                    // that trimming did not reach.
                    m_pendingBookmark = m_bookmark;
                    m_pendingBookmark.removeIf([](QChar c) { return c.unicode() < 0x20; });
                    m_pendingBookmark = m_pendingBookmark.trimmed();
                    m_bookmark.clear();
                } else if (closing.destination == RtfDestination::ListText &&
                           state().destination == RtfDestination::Normal) {
                    finishListText();
                }
            }
            m_skip = 0;
            return;
        case Token::Binary:
            m_skip = 0;
            if (state().destination == RtfDestination::Picture)
                addPictureBytes(t.word);
            return;
        case Token::Text:
            text(t.word);
            return;
        case Token::ControlSymbol:
            symbol(t);
            return;
        case Token::ControlWord:
            word(t);
            return;
        case Token::End:
            return;
        }
    }

    void symbol(const Token &t)
    {
        if (t.symbol == '\'') {
            if (!t.hasParam)
                return;
            if (m_skip > 0) {
                --m_skip;
                return;
            }
            const char byte = char(t.param);
            if (decodesAsCp1251()) {
                const QChar c = cp1251Char(byte);
                append(QStringView(&c, 1));
            } else {
                append(decode(QByteArrayView(&byte, 1)));
            }
            return;
        }
        m_skip = 0;
        switch (t.symbol) {
        case '*':
            state().destination = RtfDestination::Skip;
            return;
        case '\\':
        case '{':
        case '}':
            append(QString(QLatin1Char(t.symbol)));
            return;
        case '~':
            append(QString(QChar(0x00A0)));
            return;
        case '_':
            append(QString(QChar(0x2011)));
            return;
        default:
            return; // \- (an optional hyphen) and the rest show nothing
        }
    }

    void word(const Token &t)
    {
        const QByteArray &w = t.word;
        if (isWord(w, "u") && t.hasParam) {
            const int code = t.param < 0 ? t.param + 65536 : t.param;
            m_skip = 0;
            if (code > 0 && code <= 0xFFFF)
                append(QString(QChar(char16_t(code))));
            m_skip = state().unicodeSkip;
            return;
        }
        m_skip = 0;
        RtfState &s = state();
        const int value = t.hasParam ? t.param : 1;
        if (m_options.rich && !s.hidden && richWord(t))
            return;
        if (isWord(w, "fonttbl")) {
            s.destination = RtfDestination::FontTable;
        } else if (isWord(w, "colortbl")) {
            s.destination = RtfDestination::ColorTable;
            m_colorSet = false;
        } else if (rtfSkippedDestination(w)) {
            s.destination = RtfDestination::Skip;
            s.hidden = true;
        } else if (isWord(w, "ansicpg") && t.hasParam) {
            setCodePage(t.param);
        } else if (isWord(w, "uc") && t.hasParam) {
            s.unicodeSkip = qBound(0, t.param, 16);
        } else if (s.destination == RtfDestination::FontTable) {
            if (isWord(w, "f") && t.hasParam) {
                finishFontName();
                m_fontNumber = t.param;
            } else if (isWord(w, "fcharset") && t.hasParam && m_fontNumber >= 0) {
                m_fontCharsets.insert(m_fontNumber, t.param);
            }
        } else if (s.destination == RtfDestination::ColorTable) {
            const int component = qBound(0, t.param, 255);
            if (isWord(w, "red")) {
                m_color.setRed(component);
                m_colorSet = true;
            } else if (isWord(w, "green")) {
                m_color.setGreen(component);
                m_colorSet = true;
            } else if (isWord(w, "blue")) {
                m_color.setBlue(component);
                m_colorSet = true;
            }
        } else if (s.destination == RtfDestination::Skip) {
            s.hidden = true;
            return;
        } else if (s.destination == RtfDestination::ListText) {
            // Only what the marker's own text needs: its font (for the code page) and its tab.
            if (isWord(w, "f") && t.hasParam)
                s.font = t.param;
            else if (isWord(w, "tab"))
                append(QStringLiteral("\t"));
        } else if (isWord(w, "par")) {
            enterParagraph();
            m_cursor.insertBlock(nextBlockFormat());
            m_afterPar = true;
            paragraphEnded();
        } else if (isWord(w, "line")) {
            append(QString(QChar::LineSeparator));
        } else if (isWord(w, "tab")) {
            append(QStringLiteral("\t"));
        } else if (isWord(w, "plain")) {
            const RtfDestination d = s.destination;
            const int skip = s.unicodeSkip;
            s = RtfState();
            s.destination = d;
            s.unicodeSkip = skip;
        } else if (isWord(w, "b")) {
            s.bold = value != 0;
        } else if (isWord(w, "i")) {
            s.italic = value != 0;
        } else if (isWord(w, "ul")) {
            s.underline = value != 0;
        } else if (isWord(w, "ulnone")) {
            s.underline = false;
        } else if (isWord(w, "strike")) {
            s.strike = value != 0;
        } else if (isWord(w, "fs") && t.hasParam) {
            s.halfPoints = qBound(2, t.param, 3276);
        } else if (isWord(w, "f") && t.hasParam) {
            s.font = t.param;
        } else if (isWord(w, "cf") && t.hasParam) {
            s.foreground = t.param;
        } else if ((isWord(w, "cb") || isWord(w, "highlight") || isWord(w, "chcbpat")) && t.hasParam) {
            s.background = t.param;
        } else if (isWord(w, "pard")) {
            setAlignment(Qt::AlignLeft);
            s.inTable = false;
            m_afterPar = false;
            m_paraAfterRow = m_table && m_rowDone;
        } else if (isWord(w, "ql")) {
            setAlignment(Qt::AlignLeft);
        } else if (isWord(w, "qr")) {
            setAlignment(Qt::AlignRight);
        } else if (isWord(w, "qc")) {
            setAlignment(Qt::AlignHCenter);
        } else if (isWord(w, "qj")) {
            setAlignment(Qt::AlignJustify);
        } else if (isWord(w, "emdash")) {
            append(QString(QChar(0x2014)));
        } else if (isWord(w, "endash")) {
            append(QString(QChar(0x2013)));
        } else if (isWord(w, "bullet")) {
            append(QString(QChar(0x2022)));
        } else if (isWord(w, "lquote")) {
            append(QString(QChar(0x2018)));
        } else if (isWord(w, "rquote")) {
            append(QString(QChar(0x2019)));
        } else if (isWord(w, "ldblquote")) {
            append(QString(QChar(0x201C)));
        } else if (isWord(w, "rdblquote")) {
            append(QString(QChar(0x201D)));
        }
    }

    void text(const QByteArray &bytes)
    {
        QByteArrayView run(bytes);
        if (m_skip > 0) {
            const qsizetype skipped = qMin<qsizetype>(m_skip, run.size());
            run = run.sliced(skipped);
            m_skip -= int(skipped);
        }
        if (run.isEmpty())
            return;
        const QString decoded = m_utf8Text ? QString::fromUtf8(run) : decode(run);
        switch (state().destination) {
        case RtfDestination::FontTable:
            m_fontName += decoded;
            if (m_fontName.contains(u';'))
                finishFontName();
            return;
        case RtfDestination::ColorTable:
            for (QChar c : decoded) {
                if (c == u';') {
                    m_colors.append(m_colorSet ? m_color : QColor());
                    m_runFormats.clear();
                    m_color = QColor(0, 0, 0);
                    m_colorSet = false;
                }
            }
            return;
        case RtfDestination::Skip:
            return;
        case RtfDestination::FieldInstruction:
            m_fieldInstruction += decoded;
            return;
        case RtfDestination::Bookmark:
            m_bookmark += decoded;
            return;
        case RtfDestination::ListText:
            m_listText += decoded;
            return;
        case RtfDestination::Picture:
            addPictureHex(run);
            return;
        case RtfDestination::Normal:
            append(decoded);
            return;
        }
    }

    void finishFontName()
    {
        if (m_fontNumber >= 0) {
            QString name = m_fontName.section(u';', 0, 0).trimmed();
            if (!name.isEmpty() && !m_fonts.contains(m_fontNumber)) {
                m_fonts.insert(m_fontNumber, name);
                m_runFormats.clear();
            }
        }
        m_fontName.clear();
        m_fontNumber = -1;
    }

    // Sets the format of the paragraph under the cursor. Setting the one it has would change nothing
    // and still be an edit of the document: words that say what holds already are frequent.
    void setBlockFormat(const QTextBlockFormat &format)
    {
        if (format != m_cursor.blockFormat())
            m_cursor.setBlockFormat(format);
    }

    void setAlignment(Qt::Alignment alignment)
    {
        QTextBlockFormat f = m_cursor.blockFormat();
        if (f.alignment() != alignment) {
            f.setAlignment(alignment);
            m_cursor.setBlockFormat(f);
        }
    }

    void append(QStringView text)
    {
        if (text.isEmpty())
            return;
        if (state().destination == RtfDestination::FieldInstruction) {
            m_fieldInstruction += text;
            return;
        }
        if (state().destination == RtfDestination::Bookmark) {
            m_bookmark += text;
            return;
        }
        if (state().destination == RtfDestination::ListText) {
            m_listText += text;
            return;
        }
        if (state().destination != RtfDestination::Normal)
            return;
        // Control characters other than the tab are no text (bytes of a damaged or unknown group).
        const auto control = [](QChar c) { return c.unicode() < 0x20 && c != u'\t'; };
        QString shown;
        if (std::any_of(text.cbegin(), text.cend(), control)) {
            shown = text.toString();
            shown.removeIf(control);
            if (shown.isEmpty())
                return;
            text = shown;
        }
        // Characters that follow the run's own with nothing in between have its looks and its place.
        if (!m_run.isEmpty()) {
            m_run += text;
            return;
        }
        enterParagraph();
        m_afterPar = false;
        m_run = text.toString();
        m_runFormat = runFormat(state());
        m_paraHasText = true;
    }

    // What decides the format of a run (besides a bookmark that starts there).
    struct RunLooks {
        QString link;
        int font;
        int halfPoints;
        int foreground;
        int background;
        bool bold;
        bool italic;
        bool underline;
        bool strike;
        bool operator==(const RunLooks &) const = default;
        friend size_t qHash(const RunLooks &l, size_t seed = 0)
        {
            return qHashMulti(seed, l.link, l.font, l.halfPoints, l.foreground, l.background, l.bold, l.italic,
                              l.underline, l.strike);
        }
    };

    // The format of a run that starts now. A document has few and uses each for many runs: each is
    // made once (until the font or colour table changes).
    QTextCharFormat runFormat(const RtfState &s)
    {
        const RunLooks looks{s.link, s.font, s.halfPoints, s.foreground, s.background,
                             s.bold, s.italic, s.underline, s.strike};
        if (m_pendingBookmark.isEmpty())
            if (const auto known = m_runFormats.constFind(looks); known != m_runFormats.constEnd())
                return *known;
        QTextCharFormat f;
        if (!s.link.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(s.link);
        }
        const bool bookmark = !m_pendingBookmark.isEmpty();
        if (bookmark) {
            f.setProperty(RtfBookmarkProperty, m_pendingBookmark);
            m_pendingBookmark.clear();
        }
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        f.setFontPointSize(s.halfPoints / 2.0);
        if (const auto font = m_fonts.constFind(s.font); font != m_fonts.constEnd())
            f.setFontFamilies({*font});
        if (s.foreground > 0 && s.foreground < m_colors.size() && m_colors[s.foreground].isValid())
            f.setForeground(m_colors[s.foreground]);
        if (s.background > 0 && s.background < m_colors.size() && m_colors[s.background].isValid())
            f.setBackground(m_colors[s.background]);
        if (!bookmark)
            m_runFormats.insert(looks, f);
        return f;
    }

    // The words of a rich reading; true when the word was taken.
    bool richWord(const Token &t)
    {
        const QByteArray &w = t.word;
        RtfState &s = state();
        if (isWord(w, "shppict")) {
            s.destination = RtfDestination::Normal;
        } else if (isWord(w, "fldinst")) {
            s.destination = RtfDestination::FieldInstruction;
            m_fieldInstruction.clear();
        } else if (isWord(w, "fldrslt")) {
            s.destination = RtfDestination::Normal;
            s.link = hyperlinkTarget(m_fieldInstruction);
        } else if (isWord(w, "bkmkstart")) {
            s.destination = RtfDestination::Bookmark;
            m_bookmark.clear();
        } else if ((isWord(w, "listtext") || isWord(w, "pntext")) && s.destination == RtfDestination::Normal) {
            s.destination = RtfDestination::ListText;
            m_listText.clear();
        } else if (isWord(w, "ilvl") && t.hasParam && s.destination == RtfDestination::Normal) {
            m_listLevel = qBound(0, t.param, 8);
        } else if (isWord(w, "ls") && t.hasParam && s.destination == RtfDestination::Normal) {
            m_listNumber = qBound(0, t.param, 1 << 20);
        } else if (isWord(w, "pict")) {
            if (!m_options.pictures) {
                s.destination = RtfDestination::Skip;
                s.hidden = true;
                return true;
            }
            s.destination = RtfDestination::Picture;
            s.picture = RtfPictureKind::Other;
            m_pictureData.clear();
            m_pictureHexHigh = -1;
        } else if (s.destination == RtfDestination::Picture) {
            if (isWord(w, "pngblip"))
                s.picture = RtfPictureKind::Png;
            else if (isWord(w, "jpegblip"))
                s.picture = RtfPictureKind::Jpeg;
            else if (isWord(w, "dibitmap"))
                s.picture = RtfPictureKind::Dib;
            else if (isWord(w, "picwgoal") && t.hasParam)
                s.pictureWidth = qBound(0, t.param, 1440 * 100);
            else if (isWord(w, "pichgoal") && t.hasParam)
                s.pictureHeight = qBound(0, t.param, 1440 * 100);
        } else if (s.destination != RtfDestination::Normal) {
            return false;
        } else if (isWord(w, "page")) {
            enterParagraph();
            m_cursor.insertBlock(nextBlockFormat());
            m_pageBreakPending = true;
            paragraphEnded();
        } else if (isWord(w, "pagebb")) {
            m_pageBreakPending = true;
            m_pageBreakProperty = true;
        } else if (isWord(w, "pard")) {
            QTextBlockFormat f = m_cursor.blockFormat();
            for (int property : {int(QTextFormat::BlockLeftMargin), int(QTextFormat::BlockRightMargin),
                                 int(QTextFormat::TextIndent), int(QTextFormat::BlockTopMargin),
                                 int(QTextFormat::BlockBottomMargin), int(QTextFormat::PageBreakPolicy),
                                 RtfListLevelProperty, RtfListNumberProperty, RtfListNumberedProperty,
                                 RtfListTextProperty})
                f.clearProperty(property);
            m_pageBreakProperty = false;
            m_listLevel = 0;
            m_listNumber = 0;
            setBlockFormat(f);
            return false; // the plain reading resets the rest
        } else if ((isWord(w, "li") || isWord(w, "ri") || isWord(w, "fi") || isWord(w, "sb") || isWord(w, "sa")) && t.hasParam) {
            QTextBlockFormat f = m_cursor.blockFormat();
            const qreal pixels = qBound(-100000, t.param, 100000) / 15.0;
            if (isWord(w, "li"))
                f.setLeftMargin(pixels);
            else if (isWord(w, "ri"))
                f.setRightMargin(pixels);
            else if (isWord(w, "fi"))
                f.setTextIndent(pixels);
            else if (isWord(w, "sb"))
                f.setTopMargin(pixels);
            else
                f.setBottomMargin(pixels);
            setBlockFormat(f);
        } else if (isWord(w, "intbl")) {
            if (!s.inTable && m_paraHasText)
                moveParagraphIntoTable();
            s.inTable = true;
        } else if (isWord(w, "trowd")) {
            m_rowCells = 0;
            m_rowMerges.clear();
            m_cellMerge = 0;
            m_rowCellDefs.clear();
            m_cellDef = {};
            m_cellBorderSide = 0;
            m_rowEdge = 0;
        } else if (isWord(w, "trleft") && t.hasParam) {
            m_rowEdge = qBound(-1440 * 100, t.param, 1440 * 100);
        } else if (isWord(w, "clvertalt") || isWord(w, "clvertalc") || isWord(w, "clvertalb")) {
            m_cellDef.vAlign = isWord(w, "clvertalt") ? 1 : isWord(w, "clvertalc") ? 2 : 3;
        } else if (isWord(w, "clcbpat") && t.hasParam) {
            m_cellDef.color = t.param;
        } else if (isWord(w, "clbrdrl") || isWord(w, "clbrdrt") || isWord(w, "clbrdrr") || isWord(w, "clbrdrb")) {
            m_cellBorderSide = isWord(w, "clbrdrl") ? 1 : isWord(w, "clbrdrt") ? 2 : isWord(w, "clbrdrr") ? 4 : 8;
            m_cellDef.sidesSaid = true;
        } else if (isWord(w, "brdrs") || isWord(w, "brdrdb") || isWord(w, "brdrth") || isWord(w, "brdrdot") || isWord(w, "brdrdash")) {
            m_cellDef.sides |= m_cellBorderSide; // a line style names a visible border of the side just named
        } else if (isWord(w, "brdrw") && t.hasParam && m_cellBorderSide) {
            if (m_cellDef.sides & m_cellBorderSide)
                m_cellDef.borderWidth = qBound(0, t.param, 1440);
        } else if (isWord(w, "clwWidth") && t.hasParam) {
            m_cellDef.width = qBound(0, t.param, 1440 * 100);
        } else if (isWord(w, "clftsWidth") && t.hasParam) {
            m_cellDef.widthUnit = t.param;
        } else if (isWord(w, "clmgf") || isWord(w, "clmrg") || isWord(w, "clvmgf") || isWord(w, "clvmrg")) {
            m_cellMerge |= isWord(w, "clmgf") ? RtfMergeRight : isWord(w, "clmrg") ? RtfMergedLeft : isWord(w, "clvmgf") ? RtfMergeDown : RtfMergedUp;
        } else if (isWord(w, "cellx")) {
            ++m_rowCells;
            // A cell that says nothing of its preferred width (\clftsWidth1 says "automatic") is as
            // wide as its edges say: many writers give only the edges.
            if (t.hasParam) {
                const int edge = qBound(-1440 * 100, t.param, 1440 * 100);
                if (m_cellDef.widthUnit == 0 && edge > m_rowEdge) {
                    m_cellDef.width = edge - m_rowEdge;
                    m_cellDef.widthUnit = 3;
                }
                m_rowEdge = edge;
            }
            if (m_rowMerges.size() < 63) {
                m_rowMerges.append(m_cellMerge);
                m_rowCellDefs.append(m_cellDef);
            }
            m_cellMerge = 0;
            m_cellDef = {};
            m_cellBorderSide = 0;
        } else if (isWord(w, "cell")) {
            enterParagraph();
            m_paraList = false;
            paragraphEnded();
            if (m_table && m_column + 1 < m_table->columns()) {
                ++m_column;
                m_cursor = m_table->cellAt(m_row, m_column).firstCursorPosition();
            }
        } else if (isWord(w, "row")) {
            paragraphEnded();
            if (m_table) {
                m_rowDone = true;
                m_paraAfterRow = false;
                mergeRow();
                // A merge moves the content of covered cells into the cell that spans them, and with it
                // the block the cursor stood in: the row ends in the last block of its last cell. The
                // next paragraph's properties land there until it starts, and are then taken back.
                m_cursor = m_table->cellAt(m_row, m_table->columns() - 1).lastCursorPosition();
                m_rowEndFormat = m_cursor.blockFormat();
            }
        } else if (isWord(w, "nestcell") || isWord(w, "nestrow")) {
            enterParagraph();
            m_cursor.insertBlock(nextBlockFormat());
            paragraphEnded();
        } else {
            return false;
        }
        return true;
    }

    // The format a paragraph passes on to the next one: everything but its list marker (a list
    // paragraph says so again with a marker of its own) and a page break that came from \page (a
    // break before one paragraph; only \pagebb is a property that lasts until \pard).
    QTextBlockFormat nextBlockFormat()
    {
        m_paraList = false;
        QTextBlockFormat f = m_cursor.blockFormat();
        if (!m_pageBreakProperty)
            f.clearProperty(QTextFormat::PageBreakPolicy);
        f.clearProperty(RtfListLevelProperty);
        f.clearProperty(RtfListNumberProperty);
        f.clearProperty(RtfListNumberedProperty);
        f.clearProperty(RtfListTextProperty);
        return f;
    }

    // A marker for readers without lists ended: its paragraph is a list paragraph (the marker may come
    // before or after the paragraph's \pard, its level after it). A marker that holds a letter or digit
    // (other than a lone "o", the usual second-level bullet) is a number.
    void finishListText()
    {
        const QString marker = std::exchange(m_listText, {}).trimmed();
        bool numbered = false;
        for (QChar c : marker)
            if (c.isLetterOrNumber())
                numbered = true;
        m_paraList = true;
        m_paraNumbered = numbered && marker != QLatin1String("o");
        m_paraListText = marker;
    }

    // Marks the paragraph under the cursor as a list paragraph when its marker was read.
    void markListParagraph()
    {
        if (!m_paraList)
            return;
        QTextBlockFormat f = m_cursor.blockFormat();
        f.setProperty(RtfListLevelProperty, m_listLevel);
        f.setProperty(RtfListNumberProperty, m_listNumber);
        f.setProperty(RtfListNumberedProperty, m_paraNumbered);
        f.setProperty(RtfListTextProperty, m_paraListText);
        setBlockFormat(f);
    }

    void applyCellDef(QTextTableCell cell, const RtfCellDef &def)
    {
        QTextCharFormat f = cell.format();
        if (def.vAlign)
            f.setProperty(RtfCellVAlignProperty, def.vAlign);
        if (def.sidesSaid)
            f.setProperty(RtfCellSidesProperty, def.sides);
        if (def.borderWidth > 0)
            f.setProperty(RtfCellBorderWidthProperty, qMax(1, qRound(def.borderWidth / 15.0)));
        if (def.width > 0 && def.widthUnit == 3)
            f.setProperty(RtfCellWidthProperty, qRound(def.width / 15.0));
        else if (def.width > 0 && def.widthUnit == 2)
            f.setProperty(RtfCellWidthProperty, -qMax(1, def.width / 50));
        if (def.color > 0 && def.color < m_colors.size() && m_colors[def.color].isValid())
            f.setBackground(m_colors[def.color]);
        cell.setFormat(f);
    }

    // Merges the cells of the row just ended as its cell definitions say: a horizontal merge spans
    // the cells marked as merged into the one before them; a vertical one grows the merge started
    // in an earlier row of that column.
    void mergeRow()
    {
        const int columns = qMin(int(m_rowMerges.size()), m_table->columns());
        for (int c = 0; c < qMin(int(m_rowCellDefs.size()), m_table->columns()); ++c)
            applyCellDef(m_table->cellAt(m_row, c), m_rowCellDefs.at(c));
        for (int c = 0; c < columns; ++c) {
            const int flags = m_rowMerges.at(c);
            if (flags & RtfMergeRight) {
                int span = 1;
                while (c + span < columns && (m_rowMerges.at(c + span) & RtfMergedLeft))
                    ++span;
                if (span > 1)
                    m_table->mergeCells(m_row, c, 1, span);
            }
            if (flags & RtfMergeDown)
                m_mergeOrigins.insert(c, m_row);
            else if ((flags & RtfMergedUp) && m_mergeOrigins.contains(c)) {
                const int origin = m_mergeOrigins.value(c);
                const QTextTableCell start = m_table->cellAt(origin, c);
                if (start.row() == origin && start.column() == c)
                    m_table->mergeCells(origin, c, m_row - origin + 1, start.columnSpan());
            } else {
                m_mergeOrigins.remove(c);
            }
        }
    }

    static QString hyperlinkTarget(const QString &instruction)
    {
        QString text = instruction.trimmed();
        text.removeIf([](QChar c) { return c.unicode() < 0x20; }); // no control characters in an address
        if (!text.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return {};
        const qsizetype open = text.indexOf(u'"');
        if (open >= 0) {
            const qsizetype close = text.indexOf(u'"', open + 1);
            if (close <= open)
                return {};
            // \l names a place (bookmark) in the document itself.
            const bool place = text.left(open).contains(QLatin1String("\\l"));
            const QString target = text.mid(open + 1, close - open - 1);
            return place && !target.isEmpty() ? u'#' + target : target;
        }
        return text.mid(9).trimmed().section(u' ', 0, 0);
    }

    // Puts the cursor where the next paragraph content goes: into the table of an \intbl paragraph
    // (starting the table or its next row), or after the table the text has left.
    void enterParagraph()
    {
        if (!m_options.rich)
            return;
        const RtfState &s = state();
        if (s.inTable) {
            const int cells = qMax(1, m_rowCells);
            // The paragraph's properties came before its text, while the cursor was still outside the
            // new row: they move into its first cell.
            const QTextBlockFormat carried = m_cursor.blockFormat();
            if (!m_table) {
                m_mergeOrigins.clear();
                m_table = m_cursor.insertTable(1, qMin(cells, 63));
                m_row = 0;
                m_column = 0;
                m_cursor = m_table->cellAt(0, 0).firstCursorPosition();
                m_cursor.setBlockFormat(carried);
                m_rowDone = false;
            } else if (m_rowDone) {
                m_cursor.setBlockFormat(m_rowEndFormat);
                m_table->appendRows(1);
                if (m_table->columns() < qMin(cells, 63))
                    m_table->appendColumns(qMin(cells, 63) - m_table->columns());
                ++m_row;
                m_column = 0;
                m_cursor = m_table->cellAt(m_row, 0).firstCursorPosition();
                m_cursor.setBlockFormat(carried);
                m_rowDone = false;
            }
        } else if (m_table) {
            leaveTable();
        }
        if (m_pageBreakPending) {
            m_pageBreakPending = false;
            QTextBlockFormat f = m_cursor.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            m_cursor.setBlockFormat(f);
        }
        markListParagraph();
    }

    // The cursor goes to the paragraph after the table. As for a new row: the paragraph's properties
    // came while the cursor was still in the table's last cell; they belong to the paragraph after it.
    void leaveTable()
    {
        const QTextBlockFormat carried = m_cursor.blockFormat();
        m_left = RtfLeftTable{m_table, m_row, m_column, m_rowDone, m_rowEndFormat, m_cursor.position(), {}};
        if (m_rowDone)
            m_cursor.setBlockFormat(m_rowEndFormat);
        m_cursor = m_table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_left->afterFormat = m_cursor.blockFormat();
        m_cursor.setBlockFormat(carried);
        m_table = nullptr;
    }

    void paragraphEnded()
    {
        m_paraHasText = false;
        m_left.reset();
    }

    // The text of the paragraph under way came before its \intbl (some writers put it last): the text
    // goes into the table, where the paragraph belongs: back into the row it seemed to leave, or into
    // a table it starts.
    void moveParagraphIntoTable()
    {
        QTextCursor part(m_document);
        part.setPosition(m_cursor.block().position());
        part.setPosition(m_cursor.position(), QTextCursor::KeepAnchor);
        const QTextDocumentFragment text = part.selection();
        part.removeSelectedText();
        state().inTable = true;
        if (m_left) {
            const QTextBlockFormat carried = m_cursor.blockFormat();
            m_cursor.setBlockFormat(m_left->afterFormat);
            m_table = m_left->table;
            m_row = m_left->row;
            m_column = m_left->column;
            m_rowDone = m_left->rowDone;
            m_rowEndFormat = m_left->rowEndFormat;
            m_cursor = QTextCursor(m_document);
            m_cursor.setPosition(m_left->position);
            m_cursor.setBlockFormat(carried);
            m_left.reset();
        }
        enterParagraph();
        m_cursor.insertFragment(text);
    }

    void addPictureBytes(QByteArrayView bytes)
    {
        if (m_pictureData.size() + bytes.size() > RtfMaxPicture) {
            m_error = QCoreApplication::translate("RtfReader", "Рисунок больше 20 МБ");
            return;
        }
        m_pictureData.append(bytes);
    }

    void addPictureHex(QByteArrayView hex)
    {
        for (char c : hex) {
            int v = -1;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            if (v < 0)
                continue;
            if (m_pictureHexHigh < 0) {
                m_pictureHexHigh = v;
                continue;
            }
            const char byte = char(m_pictureHexHigh * 16 + v);
            m_pictureHexHigh = -1;
            addPictureBytes(QByteArrayView(&byte, 1));
            if (!m_error.isEmpty())
                return;
        }
    }

    // A device-independent bitmap with the file header that picture readers expect.
    static QByteArray dibToBmp(const QByteArray &dib)
    {
        if (dib.size() < 40)
            return {};
        auto le = [&](int at, int bytes) {
            quint32 v = 0;
            for (int i = bytes - 1; i >= 0; --i)
                v = (v << 8) | quint8(dib.at(at + i));
            return v;
        };
        const quint32 headerSize = le(0, 4);
        const quint32 bits = le(14, 2);
        const quint32 compression = le(16, 4);
        quint32 colors = le(32, 4);
        if (colors == 0 && bits <= 8)
            colors = 1u << bits;
        const quint64 offset = 14ull + headerSize + colors * 4ull + (compression == 3 ? 12 : 0);
        if (headerSize < 40 || offset > quint64(dib.size()) + 14)
            return {};
        QByteArray bmp("BM");
        auto put = [&](quint32 v) {
            for (int i = 0; i < 4; ++i)
                bmp.append(char((v >> (8 * i)) & 0xFF));
        };
        put(quint32(dib.size() + 14));
        put(0);
        put(quint32(offset));
        return bmp + dib;
    }

    void finishPicture(const RtfState &picture)
    {
        QByteArray data = std::exchange(m_pictureData, {});
        if (picture.picture == RtfPictureKind::Dib)
            data = dibToBmp(data);
        const bool known = picture.picture == RtfPictureKind::Png || picture.picture == RtfPictureKind::Jpeg ||
                           picture.picture == RtfPictureKind::Dib;
        QBuffer buffer(&data);
        if (!known || data.isEmpty() || QImage::fromData(data).isNull() || !buffer.open(QIODevice::ReadOnly)) {
            if (m_options.warnings)
                m_options.warnings->append(QCoreApplication::translate("RtfReader", "Неизвестный формат рисунка"));
            return;
        }
        if (state().destination != RtfDestination::Normal)
            return;
        enterParagraph();
        const QString name = QLatin1String(RtfPictureScheme) + QString::number(++m_pictures);
        m_document->addResource(QTextDocument::UserResource, QUrl(name), data);
        QTextImageFormat f;
        f.setName(name);
        // A shown size equal to the natural size (at 96 dpi) is no size of its own.
        const QSize natural = QImageReader(&buffer).size();
        if (picture.pictureWidth > 0 && qRound(picture.pictureWidth / 15.0) != natural.width())
            f.setWidth(picture.pictureWidth / 15.0);
        if (picture.pictureHeight > 0 && qRound(picture.pictureHeight / 15.0) != natural.height())
            f.setHeight(picture.pictureHeight / 15.0);
        if (!state().link.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(state().link);
        }
        m_cursor.insertImage(f);
        m_paraHasText = true;
    }

    void setCodePage(int codePage)
    {
        m_codePage = codePage;
        m_decoder.reset();
        if (codePage != 1251 && codePage > 0) {
            auto decoder = std::make_unique<QStringDecoder>(QByteArray("windows-" + QByteArray::number(codePage)).constData());
            if (decoder->isValid())
                m_decoder = std::move(decoder);
        }
    }

    // The code page of a font charset, or 0 for "the document's"; -1 for a symbol font.
    static int charsetCodePage(int charset)
    {
        switch (charset) {
        case 0: return 1252;
        case 2: return -1;
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        default: return 0;
        }
    }

    // Whether decode() would read the bytes as windows-1251 (the usual case, taken a byte at a time).
    bool decodesAsCp1251() const
    {
        if (const auto charset = m_fontCharsets.constFind(m_states.back().font); charset != m_fontCharsets.constEnd()) {
            const int codePage = charsetCodePage(*charset);
            if (codePage == 1251)
                return true;
            if (codePage == -1 || (codePage > 0 && codePage != m_codePage))
                return false;
        }
        return m_codePage == 1251 || m_codePage <= 0;
    }

    // The characters of the 256 bytes in code page 1251, which maps each byte on its own.
    static const QString &cp1251Table()
    {
        static const QString table = [] {
            QByteArray bytes(256, '\0');
            for (int i = 0; i < 256; ++i)
                bytes[i] = char(i);
            return fromCp1251(bytes);
        }();
        return table;
    }

    static QChar cp1251Char(char byte) { return cp1251Table().at(uchar(byte)); }

    static QString cp1251Text(QByteArrayView bytes)
    {
        const QChar *table = cp1251Table().constData();
        QString out(bytes.size(), Qt::Uninitialized);
        QChar *to = out.data();
        for (const char byte : bytes)
            *to++ = table[uchar(byte)];
        return out;
    }

    QString decode(QByteArrayView bytes)
    {
        if (const auto charset = m_fontCharsets.constFind(state().font); charset != m_fontCharsets.constEnd()) {
            const int codePage = charsetCodePage(*charset);
            if (codePage == -1)
                return QString::fromLatin1(bytes); // a symbol font keeps its codes
            if (codePage == 1251)
                return cp1251Text(bytes);
            if (codePage > 0 && codePage != m_codePage) {
                auto &decoder = m_fontDecoders[codePage];
                if (!decoder)
                    decoder = std::make_shared<QStringDecoder>(
                        QByteArray("windows-" + QByteArray::number(codePage)).constData());
                if (decoder->isValid())
                    return decoder->decode(bytes);
            }
        }
        if (m_codePage == 1251 || m_codePage <= 0)
            return cp1251Text(bytes);
        if (m_decoder)
            return m_decoder->decode(bytes);
        return QString::fromLatin1(bytes);
    }

    Tokenizer m_tokens;
    bool m_utf8Text;
    RtfReadOptions m_options;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    // Text read but not yet inserted at the cursor, and its format (see flushRun).
    QString m_run;
    QTextCharFormat m_runFormat;
    QString m_error;
    QString m_fieldInstruction;
    QString m_bookmark;
    QString m_pendingBookmark;
    QByteArray m_pictureData;
    int m_pictureHexHigh = -1;
    int m_pictures = 0;
    bool m_pageBreakPending = false;
    bool m_pageBreakProperty = false; // \pagebb said since the last \pard
    QTextTable *m_table = nullptr;
    int m_row = 0;
    int m_column = 0;
    int m_rowCells = 0;
    bool m_rowDone = false;
    bool m_paraAfterRow = false; // a \pard came after the last row
    QTextBlockFormat m_rowEndFormat;
    QList<int> m_rowMerges; // RtfMerge bits of each cell definition of the row
    QList<RtfCellDef> m_rowCellDefs;
    RtfCellDef m_cellDef;
    int m_rowEdge = 0; // twips: the right edge of the cell defined last in the row (\trleft at first)
    int m_cellBorderSide = 0; // the side of the cell border being defined
    int m_cellMerge = 0;
    QHash<int, int> m_mergeOrigins; // column -> row where its vertical merge starts
    std::vector<RtfState> m_states;
    int m_skip = 0;
    int m_codePage = 1251;
    std::unique_ptr<QStringDecoder> m_decoder;
    QHash<int, QString> m_fonts;
    QHash<RunLooks, QTextCharFormat> m_runFormats; // see runFormat
    QHash<int, int> m_fontCharsets;
    QHash<int, std::shared_ptr<QStringDecoder>> m_fontDecoders;
    QString m_listText;
    int m_listLevel = 0;
    int m_listNumber = 0;
    bool m_afterPar = false; // nothing but group ends and character formatting since the last \par
    bool m_closed = false;   // the document's outermost group has ended
    bool m_paraHasText = false; // the paragraph under way has text or a picture
    // The table that the paragraph under way left when its text came (see moveParagraphIntoTable).
    std::optional<RtfLeftTable> m_left;
    bool m_paraList = false; // the paragraph under way had a list marker
    bool m_paraNumbered = false;
    QString m_paraListText;
    int m_fontNumber = -1;
    QString m_fontName;
    QList<QColor> m_colors;
    QColor m_color{0, 0, 0};
    bool m_colorSet = false;
};

} // namespace

bool readRtf(QByteArrayView rtf, QTextDocument *document, QString *error)
{
    return RtfReader(rtf, false, document).read(error);
}

bool readRtf(QByteArrayView rtf, QTextDocument *document, const RtfReadOptions &options, QString *error)
{
    return RtfReader(rtf, false, document, options).read(error);
}

bool readRtfText(const QString &rtf, QTextDocument *document, QString *error)
{
    const QByteArray utf8 = rtf.toUtf8();
    return RtfReader(utf8, true, document).read(error);
}

bool looksLikeRtf(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return QStringView(text).mid(i, 5) == QLatin1String("{\\rtf");
}

std::shared_ptr<QTextDocument> DocumentCache::document(const QString &rtf, const QFont &font)
{
    const QString key = font.key() + QChar(0) + rtf;
    if (const auto found = m_index.constFind(key); found != m_index.constEnd()) {
        m_entries.splice(m_entries.begin(), m_entries, *found);
        return m_entries.front().document;
    }
    auto document = std::make_shared<QTextDocument>();
    document->setDefaultFont(font);
    document->setDocumentMargin(0);
    readRtfText(rtf, document.get());
    m_entries.push_front({key, document});
    m_index.insert(key, m_entries.begin());
    while (int(m_entries.size()) > m_capacity) {
        m_index.remove(m_entries.back().key);
        m_entries.pop_back();
    }
    return document;
}

void DocumentCache::clear()
{
    m_entries.clear();
    m_index.clear();
}

} // namespace qv::rtf
