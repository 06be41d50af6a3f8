/*
 * Turns an edit mask string into a list of positions, each either a literal character or an input
 * slot with a kind, a required flag and a case mode, and then uses that list to build an
 * equivalent Qt input mask, to turn a stored value into display text and back, and to judge
 * whether display text has any input or is complete. After an unescaped ';' the mask string may
 * also carry a flag for whether values keep literals, and a blank character. The constructor fills
 * m_positions, m_saveLiterals and m_blank, and the other methods only read them, indexing display
 * text one character per position.
 */
#include "cards/standard/teditmask.h"

namespace {

// The characters a Qt input mask reads as meta characters; as literals they take a backslash.
bool editMaskIsQtMeta(QChar ch)
{
    static const QString meta = QStringLiteral("AaNnXx90DdHhBb#><!\\[]{};");
    return meta.contains(ch);
}

// Applies the case mode a position was parsed under; Keep returns the character as it is.
QChar editMaskCased(TEditMask::Case caseMode, QChar ch)
{
    switch (caseMode) {
    case TEditMask::Case::Upper:
        return ch.toUpper();
    case TEditMask::Case::Lower:
        return ch.toLower();
    case TEditMask::Case::Keep:
        break;
    }
    return ch;
}

} // namespace

TEditMask::TEditMask(const QString &EditMask)
{
    // The mask ends at the first ';' that no backslash escapes.
    qsizetype end = -1;
    // A backslash skips the character after it, so an escaped ';' stays in the mask; e.g. 'a\;b;0'
    // ends at index 4.
    for (qsizetype i = 0; i < EditMask.size(); ++i) {
        if (EditMask.at(i) == u'\\') {
            ++i;
            continue;
        }
        if (EditMask.at(i) == u';') {
            end = i;
            break;
        }
    }
    const QString mask = end < 0 ? EditMask : EditMask.left(end);
    // A first field other than '0' keeps literals in values, and an empty one leaves the default;
    // the character after the next ';' becomes the blank. E.g. '99;0;*' gives m_saveLiterals false
    // and blank '*'.
    if (end >= 0) {
        const QString rest = EditMask.mid(end + 1);
        if (!rest.isEmpty())
            m_saveLiterals = rest.at(0) != u'0';
        const qsizetype second = rest.indexOf(u';');
        if (second >= 0 && second + 1 < rest.size())
            m_blank = rest.at(second + 1);
    }

    // A case mode holds for all later positions until changed: '>' upper, '<' lower, '<>' back to
    // keep; '!' adds no position.
    Case caseMode = Case::Keep;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar ch = mask.at(i);
        Position position;
        switch (ch.unicode()) {
        case u'!':
            continue;
        case u'>':
            caseMode = Case::Upper;
            continue;
        case u'<':
            if (i + 1 < mask.size() && mask.at(i + 1) == u'>') {
                caseMode = Case::Keep;
                ++i;
            } else {
                caseMode = Case::Lower;
            }
            continue;
        case u'\\':
            // A trailing backslash is dropped; otherwise the next character becomes a literal even
            // if it is a mask code.
            if (i + 1 >= mask.size())
                continue;
            position.ch = mask.at(++i);
            break;
        case u'L':
        case u'l':
            position.kind = Kind::Letter;
            position.required = ch == u'L';
            break;
        case u'A':
        case u'a':
            position.kind = Kind::LetterOrDigit;
            position.required = ch == u'A';
            break;
        case u'C':
        case u'c':
            position.kind = Kind::Any;
            position.required = ch == u'C';
            break;
        case u'0':
        case u'9':
            position.kind = Kind::Digit;
            position.required = ch == u'0';
            break;
        case u'#':
            position.kind = Kind::DigitOrSign;
            break;
        // '/' and '_' stand for the fixed literals '.' and ' '.
        case u'/':
            position.ch = u'.';
            break;
        case u'_':
            position.ch = u' ';
            break;
        default:
            position.ch = ch;
            break;
        }
        // Literals record the case mode too, so qtInputMask can switch case before them.
        position.caseMode = caseMode;
        m_positions.append(position);
    }
    // A blank that a literal or the mask syntax uses would make the display text ambiguous.
    // Nor may it be a character that an input position takes.
    if (m_blank.isNull() || editMaskIsQtMeta(m_blank) || !m_blank.isPrint() || m_blank.isLetterOrNumber()
        || m_blank == u'+' || m_blank == u'-')
        m_blank = u'_';
}

// Literal positions take no input, so every character is refused there.
bool TEditMask::accepts(Kind kind, QChar ch)
{
    switch (kind) {
    case Kind::Literal:
        return false;
    case Kind::Letter:
        return ch.isLetter();
    case Kind::LetterOrDigit:
        return ch.isLetterOrNumber();
    case Kind::Any:
        return ch.isPrint();
    case Kind::Digit:
        return ch.isDigit();
    case Kind::DigitOrSign:
        return ch.isDigit() || ch == u'+' || ch == u'-';
    }
    return false;
}

QString TEditMask::qtInputMask() const
{
    if (m_positions.isEmpty())
        return QString();
    // A Qt input mask ends at its first ';', escaped or not: a literal ';' cannot be expressed, and
    // such a mask is then kept by our own rules only (the edit holds the display text unmasked).
    for (const Position &p : m_positions) {
        if (p.kind == Kind::Literal && p.ch == u';')
            return QString();
    }
    // A case switch is written only where the mode differs from the previous position, starting
    // from Keep; a required digit is written as '9' and an optional one as '0'. E.g. '>LL-00'
    // becomes '>AA-99;_'.
    QString out;
    Case current = Case::Keep;
    for (const Position &p : m_positions) {
        if (p.caseMode != current) {
            out += p.caseMode == Case::Upper ? u'>' : p.caseMode == Case::Lower ? u'<' : u'!';
            current = p.caseMode;
        }
        switch (p.kind) {
        case Kind::Literal:
            if (editMaskIsQtMeta(p.ch))
                out += u'\\';
            out += p.ch;
            break;
        case Kind::Letter:
            out += p.required ? u'A' : u'a';
            break;
        case Kind::LetterOrDigit:
            out += p.required ? u'N' : u'n';
            break;
        case Kind::Any:
            out += p.required ? u'X' : u'x';
            break;
        case Kind::Digit:
            out += p.required ? u'9' : u'0';
            break;
        case Kind::DigitOrSign:
            out += u'#';
            break;
        }
    }
    out += u';';
    out += m_blank;
    return out;
}

// With saved literals the value is read at the position's own index, skipping its literal
// characters; otherwise value characters fill only input positions in turn. Refused characters
// show as the blank, and past the value's end a space is read, which an Any position keeps. E.g.
// '00-00;0' with value '1234' displays '12-34'.
QString TEditMask::displayOfValue(const QString &Value) const
{
    if (m_positions.isEmpty())
        return Value;
    QString out;
    qsizetype at = 0;
    for (qsizetype i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        if (m_saveLiterals)
            at = i;
        if (p.kind == Kind::Literal) {
            out += p.ch;
            continue;
        }
        const QChar ch = at < Value.size() ? Value.at(at) : QChar(u' ');
        ++at;
        out += accepts(p.kind, ch) ? editMaskCased(p.caseMode, ch) : m_blank;
    }
    return out;
}

// The display is read one character per position; blank or refused characters become spaces, and
// literals are copied only when m_saveLiterals is set. E.g. '12-3_' under '00-00;0' gives '123 '.
QString TEditMask::valueOfDisplay(const QString &Display) const
{
    if (m_positions.isEmpty())
        return Display;
    QString out;
    for (qsizetype i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        if (p.kind == Kind::Literal) {
            if (m_saveLiterals)
                out += p.ch;
            continue;
        }
        const QChar ch = i < Display.size() ? Display.at(i) : m_blank;
        // The value holds only what the position takes, in its case.
        out += ch == m_blank || !accepts(p.kind, ch) ? QChar(u' ') : editMaskCased(p.caseMode, ch);
    }
    return out;
}

// With no mask any text counts; otherwise one input position holding neither the blank nor a space
// is enough, checked only as far as the display reaches.
bool TEditMask::hasInput(const QString &Display) const
{
    if (m_positions.isEmpty())
        return !Display.isEmpty();
    for (qsizetype i = 0; i < m_positions.size() && i < Display.size(); ++i) {
        if (m_positions.at(i).kind != Kind::Literal && Display.at(i) != m_blank && Display.at(i) != u' ')
            return true;
    }
    return false;
}

// Each input position must be unfilled and optional, or hold a character it accepts; past the
// display's end it counts as blank. With no positions any text is complete.
bool TEditMask::isComplete(const QString &Display) const
{
    for (qsizetype i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        if (p.kind == Kind::Literal)
            continue;
        const QChar ch = i < Display.size() ? Display.at(i) : m_blank;
        const bool unfilled = ch == m_blank || ch == u' ';
        if (unfilled ? p.required : !accepts(p.kind, ch))
            return false;
    }
    return true;
}
