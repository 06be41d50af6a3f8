/*
 * Tests the RTF reader, its tokenizer and its document cache. Most cases are tables of RTF
 * snippets that are read into a QTextDocument; each is checked for its plain text and for the
 * character format at chosen pieces of that text. SCOPED_TRACE names the case and the piece, so a
 * failure shows which entry broke. Other tests check text values and paragraph alignment, the
 * bounds on depth, balance and size, the raw token stream, and how the cache reuses and evicts
 * documents.
 */
#include "platform/rtf/rtfdocument.h"
#include "platform/rtf/rtftokenizer.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <optional>

using namespace qv::rtf;

namespace {

// The character format at the first character of a piece of the document's text.
QTextCharFormat formatAt(QTextDocument &doc, const QString &piece)
{
    // indexOf finds only the first occurrence, so each piece must be unique in the case's text. If
    // the piece is missing, at is -1; the expectation fails and the cursor goes to position 0.
    const qsizetype at = doc.toPlainText().indexOf(piece);
    EXPECT_GE(at, 0) << piece.toStdString();
    QTextCursor cursor(&doc);
    // QTextCursor::charFormat gives the format of the character before the cursor, so at + 1 reads
    // the piece's first character.
    cursor.setPosition(int(at) + 1);
    return cursor.charFormat();
}

// The defaults describe an unformatted run: 12 points, no colour, no background, no family. An
// initializer lists fields only up to the last one that differs, for example {"bold", true}.
struct Expected {
    const char *piece;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    double points = 12;
    // nullptr is checked at 229 as "no ForegroundBrush property at all", not as black. After \cf0,
    // "auto" expects no colour.
    const char *color = nullptr;      // "#rrggbb" of the text, nullptr: none set
    const char *background = nullptr; // "#rrggbb", nullptr: none set
    const char *family = nullptr;
};

// formats is empty when a case checks only the plain text.
struct Case {
    const char *name;
    const char *rtf;
    const char *plain;
    std::vector<Expected> formats;
};

TEST(RtfReader, TextAndCharacterFormats)
{
    const Case cases[] = {
        {"plain", R"({\rtf1\ansi Hello, world})", "Hello, world", {{"Hello"}}},
        {"styles",
         R"({\rtf1 plain {\b bold} {\i italic} \ul under\ulnone  {\strike gone} {\b\i both\b0  italic2}})",
         "plain bold italic under gone both italic2",
         {{"plain"},
          {"bold", true},
          {"italic", false, true},
          {"under", false, false, true},
          {"gone", false, false, false, true},
          {"both", true, true},
          {"italic2", false, true}}},
        {"size", R"({\rtf1 \fs40 big \fs16 small})", "big small", {{"big", false, false, false, false, 20}, {"small", false, false, false, false, 8}}},
        {"colours",
         R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red \cf2 blue \cf0 auto \highlight1 marked})",
         "red blue auto marked",
         {{"red", false, false, false, false, 12, "#ff0000"},
          {"blue", false, false, false, false, 12, "#0000ff"},
          {"auto"},
          {"marked", false, false, false, false, 12, nullptr, "#ff0000"}}},
        {"fonts",
         R"({\rtf1{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1\froman{\*\panose 02020603050405020304}Times New Roman;}}\f1 times \f0 arial})",
         "times arial",
         {{"times", false, false, false, false, 12, nullptr, nullptr, "Times New Roman"},
          {"arial", false, false, false, false, 12, nullptr, nullptr, "Arial"}}},
        {"plain resets", R"({\rtf1 \b\i\fs30 x\plain  y})", "x y", {{"x", true, true, false, false, 15}, {"y"}}},
        {"breaks", R"({\rtf1 one\par two\line three\tab four})", "one\ntwo\nthree\tfour", {}},
        {"unicode with skip",
         R"({\rtf1\uc1 \u1055?\u1088?\u1080\'3f\u1074?\u1077?\u1090?, \u-3913?})", "Привет, \xEF\x82\xB7", {}},
        {"unicode without skip", R"({\rtf1\uc0 \u1044\u1072})", "Да", {}},
        {"code page 1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет", {}},
        {"code page absent", R"({\rtf1\ansi \'c4\'e0})", "Да", {}},
        {"code page 1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9})", "café", {}},
        {"escapes", R"({\rtf1 \{ \} \\ a\~b})", "{ } \\ a b", {}}, // toPlainText shows the no-break space as a space
        {"quotes and dashes", R"({\rtf1 \ldblquote x\rdblquote  \emdash  y})", "\xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x94 y", {}},
        {"skipped destinations",
         R"({\rtf1{\*\generator Msftedit;}{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}visible{\*\unknown hidden}{\pict\pngblip 89504e47}})",
         "visible", {}},
        {"field shows its result", R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})", "link", {}},
        {"binary data skipped", R"({\rtf1 a\bin3 }}} b})", "a b", {}},
        {"long words and parameters", R"({\rtf1 \fs99999999999999 x\abcdefghijklmnopqrstuvwxyzabcdefghijklmnop y})", "xy", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(readRtf(QByteArrayView(c.rtf), &doc, &error)) << error.toStdString();
        EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(c.plain));
        for (const Expected &e : c.formats) {
            SCOPED_TRACE(e.piece);
            const QTextCharFormat f = formatAt(doc, QString::fromUtf8(e.piece));
            // Bold is compared as weight == QFont::Bold, so any other weight counts as not bold.
            EXPECT_EQ(f.fontWeight() == QFont::Bold, e.bold);
            EXPECT_EQ(f.fontItalic(), e.italic);
            EXPECT_EQ(f.fontUnderline(), e.underline);
            EXPECT_EQ(f.fontStrikeOut(), e.strike);
            EXPECT_DOUBLE_EQ(f.fontPointSize(), e.points);
            EXPECT_EQ(f.hasProperty(QTextFormat::ForegroundBrush), e.color != nullptr);
            if (e.color) {
                EXPECT_EQ(f.foreground().color().name(), QString::fromLatin1(e.color));
            }
            EXPECT_EQ(f.hasProperty(QTextFormat::BackgroundBrush), e.background != nullptr);
            if (e.background) {
                EXPECT_EQ(f.background().color().name(), QString::fromLatin1(e.background));
            }
            // The family is checked only when given, against the first entry of fontFamilies.
            if (e.family) {
                EXPECT_EQ(f.fontFamilies().toStringList().value(0), QString::fromLatin1(e.family));
            }
        }
    }
}

TEST(RtfReader, TextValuesKeepTheirCharactersAndParagraphsTheirAlignment)
{
    // A field value holds RTF as text: characters outside \'hh are taken as they are.
    QTextDocument doc;
    // readRtfText takes a QString, so Ё is kept as it is while \'c4 is still decoded to Д. \qc and
    // \qr apply per paragraph; \b after \qr changes only the characters.
    EXPECT_TRUE(readRtfText(QStringLiteral("{\\rtf1 Ёлка \\'c4\\par\\qc центр\\par\\qr\\b право}"), &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Ёлка Д\nцентр\nправо"));
    // The mask drops the vertical and direction flags, so only the horizontal alignment is
    // compared.
    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc.findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // Leading whitespace before {\rtf is still accepted.
    EXPECT_TRUE(looksLikeRtf(QStringLiteral("  {\\rtf1 x}")));
    EXPECT_FALSE(looksLikeRtf(QStringLiteral("просто текст")));
}

TEST(RtfReader, HostileInputIsBounded)
{
    // Nesting up to the limit reads; one level more stops the reading and keeps what was read.
    const int limit = Tokenizer::MaxDepth;
    QByteArray deep = "{\\rtf1 start";
    // The outer {\rtf1 group counts as one level, so limit - 1 inner groups reach exactly
    // MaxDepth.
    deep += QByteArray(limit - 1, '{') + "inner" + QByteArray(limit - 1, '}') + "}";
    QTextDocument ok;
    QString error;
    EXPECT_TRUE(readRtf(QByteArrayView(deep), &ok, &error)) << error.toStdString();
    EXPECT_EQ(ok.toPlainText(), QStringLiteral("startinner"));

    // limit inner groups are one level past the limit. The reading fails with an error, yet
    // "start", read before the overflow, stays in the document.
    QByteArray tooDeep = "{\\rtf1 start" + QByteArray(limit, '{') + "inner" + QByteArray(limit, '}') + "}";
    QTextDocument stopped;
    EXPECT_FALSE(readRtf(QByteArrayView(tooDeep), &stopped, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(stopped.toPlainText(), QStringLiteral("start"));

    // Unbalanced groups and a trailing backslash end without harm; what follows the document's
    // closing brace is no part of it.
    QTextDocument unbalanced;
    // Closing braces before the document are ignored. The document ends at the brace that closes
    // {\rtf1, so the extra braces, "{b" and the trailing backslash are dropped.
    EXPECT_TRUE(readRtf(QByteArrayView("}}{\\rtf1 a}}}{b\\"), &unbalanced));
    EXPECT_EQ(unbalanced.toPlainText(), QStringLiteral("a"));
    QTextDocument trailing;
    EXPECT_TRUE(readRtf(QByteArrayView("{\\rtf1 a\\par b}c\\par d"), &trailing));
    EXPECT_EQ(trailing.toPlainText(), QStringLiteral("a\nb"));

    // Text above the size limit is not read at all.
    const QByteArray huge(Tokenizer::MaxInput + 1, 'x');
    QTextDocument big;
    EXPECT_FALSE(readRtf(QByteArrayView(huge), &big, &error));
    EXPECT_TRUE(big.toPlainText().isEmpty());
}

TEST(RtfTokenizer, Tokens)
{
    // The expected eight tokens are: {, \b0, \fs-24, x, \'e9, \*, \bin2 with data "ab", and }. The
    // space after -24 only delimits the word and makes no text token.
    Tokenizer t(QByteArrayView("{\\b0\\fs-24 x\\'e9\\*\\bin2 ab}"));
    std::vector<Token> tokens;
    for (Token k = t.next(); k.type != Token::End; k = t.next())
        tokens.push_back(k);
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[1].word, QByteArray("b"));
    // hasParam tells \b0 apart from a bare \b, since both could carry param 0.
    EXPECT_TRUE(tokens[1].hasParam);
    EXPECT_EQ(tokens[1].param, 0);
    EXPECT_EQ(tokens[2].param, -24);
    EXPECT_EQ(tokens[3].type, Token::Text);
    EXPECT_EQ(tokens[3].word, QByteArray("x"));
    EXPECT_EQ(tokens[4].symbol, '\'');
    EXPECT_EQ(tokens[4].param, 0xe9);
    EXPECT_EQ(tokens[5].symbol, '*');
    EXPECT_EQ(tokens[6].type, Token::Binary);
    EXPECT_EQ(tokens[6].word, QByteArray("ab"));
    EXPECT_EQ(tokens[7].type, Token::GroupEnd);
    EXPECT_TRUE(t.error().isEmpty());
}

TEST(RtfDocumentCache, ATextIsReadOncePerFontAndTheOldestGoesFirst)
{
    // Capacity 2; a document is keyed by its text together with its font.
    DocumentCache cache(2);
    const QFont font(QStringLiteral("Sans"), 10);
    const auto a = cache.document(QStringLiteral("{\\rtf1 a}"), font);
    EXPECT_EQ(cache.document(QStringLiteral("{\\rtf1 a}"), font), a);
    EXPECT_EQ(a->toPlainText(), QStringLiteral("a"));
    EXPECT_EQ(a->defaultFont().pointSize(), 10);
    const auto other = cache.document(QStringLiteral("{\\rtf1 a}"), QFont(QStringLiteral("Sans"), 14));
    EXPECT_NE(other, a);
    // This is the third distinct key, so the oldest entry, "a" at 10 points, is evicted and the
    // size stays at 2.
    cache.document(QStringLiteral("{\\rtf1 b}"), font);
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(cache.document(QStringLiteral("{\\rtf1 a}"), QFont(QStringLiteral("Sans"), 14)), other);
    // Asking again for the evicted key builds a new document, so the pointer differs from a.
    EXPECT_NE(cache.document(QStringLiteral("{\\rtf1 a}"), font), a); // the oldest went first
}

} // namespace
