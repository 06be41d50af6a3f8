#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qv::rtf {

// One token of RTF text.
struct Token {
    enum Type {
        GroupStart,    // {
        GroupEnd,      // }
        ControlWord,   // \word or \wordN; word holds the letters
        ControlSymbol, // \x for a non-letter x (symbol); \'hh gives symbol '\'' and the byte in param
        Text,          // a run of plain bytes (line breaks of the source left out)
        Binary,        // the data of \binN
        End,           // end of the input, or the reading stopped (see Tokenizer::error)
    };
    Type type = End;
    QByteArray word; // ControlWord: the letters; Text and Binary: the bytes
    bool hasParam = false;
    int param = 0;
    char symbol = 0;
};

// Splits RTF text into tokens. Hostile input is bounded: text longer than MaxInput is not read at all,
// groups nested deeper than MaxDepth end the reading, and parameters are clamped to the int range.
// After End, error() tells whether the reading stopped early.
class Tokenizer {
public:
    static constexpr qsizetype MaxInput = 64 * 1024 * 1024;
    static constexpr int MaxDepth = 500;
    static constexpr int MaxWordLength = 32;

    explicit Tokenizer(QByteArrayView input);

    Token next();
    // The group depth after the last token.
    int depth() const { return m_depth; }
    // The byte offset in the input where the last token began, and where reading goes on.
    qsizetype tokenStart() const { return m_tokenStart; }
    qsizetype position() const { return m_pos; }
    // Why the reading stopped early; empty when the input was read to its end.
    const QString &error() const { return m_error; }

private:
    Token fail(const QString &reason);

    QByteArrayView m_input;
    qsizetype m_pos = 0;
    qsizetype m_tokenStart = 0;
    int m_depth = 0;
    QString m_error;
};

} // namespace qv::rtf
