#pragma once

#include <QList>
#include <QString>

// An edit mask as stored layouts write it: "<mask>[;<save literals 0|1>[;<blank character>]]".
// Mask characters: L/l letter, A/a letter or digit, C/c any character, 0/9 digit, # digit or sign
// (upper case required, lower case optional; # optional), "/" the date separator ".", ":" the time
// separator, "_" a blank, "\" takes the next character literally, ">" upper case, "<" lower case,
// "<>" no case change, "!" (blanks at the start) is accepted and has no effect here; every other
// character is a literal. Without the second field literals are saved; the blank defaults to "_", which
// also stands in for a blank that an input position would take (a letter, digit or sign) or that the
// mask syntax uses. A stored value holds at each input position only what the position takes.
//
// The mask is translated into a Qt input mask for a line edit; the value that a card stores is read
// from the edit's display text by the mask's own rules (literals kept or not, blanks as spaces).
class TEditMask {
public:
    enum class Kind { Literal, Letter, LetterOrDigit, Any, Digit, DigitOrSign };
    enum class Case { Keep, Upper, Lower };
    struct Position {
        Kind kind = Kind::Literal;
        QChar ch;          // the literal character
        bool required = false;
        Case caseMode = Case::Keep;
    };

    TEditMask() = default;
    explicit TEditMask(const QString &EditMask);

    // True when the mask has no positions (no mask at all).
    bool isEmpty() const { return m_positions.isEmpty(); }
    bool saveLiterals() const { return m_saveLiterals; }
    QChar blank() const { return m_blank; }
    const QList<Position> &positions() const { return m_positions; }

    // The mask for QLineEdit::setInputMask; empty for no mask, and for a mask with a literal ';'
    // (which a Qt input mask cannot hold).
    QString qtInputMask() const;
    // The text the edit shows for a stored value (literals in place, unfilled positions blank).
    QString displayOfValue(const QString &Value) const;
    // The stored value of a display text: with saveLiterals the whole text, else only the input
    // positions; unfilled positions become spaces.
    QString valueOfDisplay(const QString &Display) const;
    // True when some input position of the display text is filled.
    bool hasInput(const QString &Display) const;
    // True when every required position is filled and every filled one holds a character it takes.
    bool isComplete(const QString &Display) const;
    // Whether a character fits an input position.
    static bool accepts(Kind kind, QChar ch);

private:
    QList<Position> m_positions;
    bool m_saveLiterals = true;
    QChar m_blank = u'_';
};
