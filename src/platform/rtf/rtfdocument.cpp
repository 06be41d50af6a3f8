#include "platform/rtf/rtfdocument.h"

#include "platform/core/codepage.h"
#include "platform/rtf/rtftokenizer.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace qv::rtf {

namespace {

enum class RtfDestination { Normal, FontTable, ColorTable, Skip };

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
};

// Destinations whose text is never shown.
bool rtfSkippedDestination(const QByteArray &word)
{
    static const QSet<QByteArray> skipped = {
        "stylesheet", "info", "pict", "object", "header", "footer", "headerl", "headerr", "headerf", "footerl",
        "footerr", "footerf", "footnote", "fldinst", "themedata", "colorschememapping", "latentstyles", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "datastore", "pgdsctbl", "filetbl", "revtbl",
        "author", "operator", "title", "subject", "comment", "keywords", "doccomm", "company", "nonshppict",
        "private", "template", "mmathPr", "userprops", "atnid", "atnauthor", "annotation", "txe", "xe", "tc",
    };
    return skipped.contains(word);
}

class RtfReader {
public:
    RtfReader(QByteArrayView input, bool utf8Text, QTextDocument *document)
        : m_tokens(input), m_utf8Text(utf8Text), m_cursor(document)
    {
        m_states.emplace_back();
    }

    bool read(QString *error)
    {
        for (;;) {
            const Token t = m_tokens.next();
            if (t.type == Token::End)
                break;
            handle(t);
        }
        if (error)
            *error = m_tokens.error();
        return m_tokens.error().isEmpty();
    }

private:
    RtfState &state() { return m_states.back(); }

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
            if (m_states.size() > 1)
                m_states.pop_back();
            m_skip = 0;
            return;
        case Token::Binary:
            m_skip = 0;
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
            append(decode(QByteArrayView(&byte, 1)));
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
        if (w == "u" && t.hasParam) {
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
        if (w == "fonttbl") {
            s.destination = RtfDestination::FontTable;
        } else if (w == "colortbl") {
            s.destination = RtfDestination::ColorTable;
            m_colorSet = false;
        } else if (rtfSkippedDestination(w)) {
            s.destination = RtfDestination::Skip;
        } else if (w == "ansicpg" && t.hasParam) {
            setCodePage(t.param);
        } else if (w == "uc" && t.hasParam) {
            s.unicodeSkip = qBound(0, t.param, 16);
        } else if (s.destination == RtfDestination::FontTable) {
            if (w == "f" && t.hasParam) {
                finishFontName();
                m_fontNumber = t.param;
            }
        } else if (s.destination == RtfDestination::ColorTable) {
            const int component = qBound(0, t.param, 255);
            if (w == "red") {
                m_color.setRed(component);
                m_colorSet = true;
            } else if (w == "green") {
                m_color.setGreen(component);
                m_colorSet = true;
            } else if (w == "blue") {
                m_color.setBlue(component);
                m_colorSet = true;
            }
        } else if (s.destination == RtfDestination::Skip) {
            return;
        } else if (w == "par") {
            m_cursor.insertBlock(m_cursor.blockFormat());
        } else if (w == "line") {
            append(QString(QChar::LineSeparator));
        } else if (w == "tab") {
            append(QStringLiteral("\t"));
        } else if (w == "plain") {
            const RtfDestination d = s.destination;
            const int skip = s.unicodeSkip;
            s = RtfState();
            s.destination = d;
            s.unicodeSkip = skip;
        } else if (w == "b") {
            s.bold = value != 0;
        } else if (w == "i") {
            s.italic = value != 0;
        } else if (w == "ul") {
            s.underline = value != 0;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "strike") {
            s.strike = value != 0;
        } else if (w == "fs" && t.hasParam) {
            s.halfPoints = qBound(2, t.param, 3276);
        } else if (w == "f" && t.hasParam) {
            s.font = t.param;
        } else if (w == "cf" && t.hasParam) {
            s.foreground = t.param;
        } else if ((w == "cb" || w == "highlight" || w == "chcbpat") && t.hasParam) {
            s.background = t.param;
        } else if (w == "pard") {
            setAlignment(Qt::AlignLeft);
        } else if (w == "ql") {
            setAlignment(Qt::AlignLeft);
        } else if (w == "qr") {
            setAlignment(Qt::AlignRight);
        } else if (w == "qc") {
            setAlignment(Qt::AlignHCenter);
        } else if (w == "qj") {
            setAlignment(Qt::AlignJustify);
        } else if (w == "emdash") {
            append(QString(QChar(0x2014)));
        } else if (w == "endash") {
            append(QString(QChar(0x2013)));
        } else if (w == "bullet") {
            append(QString(QChar(0x2022)));
        } else if (w == "lquote") {
            append(QString(QChar(0x2018)));
        } else if (w == "rquote") {
            append(QString(QChar(0x2019)));
        } else if (w == "ldblquote") {
            append(QString(QChar(0x201C)));
        } else if (w == "rdblquote") {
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
                    m_color = QColor(0, 0, 0);
                    m_colorSet = false;
                }
            }
            return;
        case RtfDestination::Skip:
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
            if (!name.isEmpty() && !m_fonts.contains(m_fontNumber))
                m_fonts.insert(m_fontNumber, name);
        }
        m_fontName.clear();
        m_fontNumber = -1;
    }

    void setAlignment(Qt::Alignment alignment)
    {
        QTextBlockFormat f = m_cursor.blockFormat();
        if (f.alignment() != alignment) {
            f.setAlignment(alignment);
            m_cursor.setBlockFormat(f);
        }
    }

    void append(const QString &text)
    {
        if (text.isEmpty() || state().destination != RtfDestination::Normal)
            return;
        const RtfState &s = state();
        QTextCharFormat f;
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
        m_cursor.insertText(text, f);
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

    QString decode(QByteArrayView bytes)
    {
        if (m_codePage == 1251 || m_codePage <= 0)
            return fromCp1251(bytes.toByteArray());
        if (m_decoder)
            return m_decoder->decode(bytes);
        return QString::fromLatin1(bytes);
    }

    Tokenizer m_tokens;
    bool m_utf8Text;
    QTextCursor m_cursor;
    std::vector<RtfState> m_states;
    int m_skip = 0;
    int m_codePage = 1251;
    std::unique_ptr<QStringDecoder> m_decoder;
    QHash<int, QString> m_fonts;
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
