/*
 * Visual Basic highlighting for Scintilla's "vb" lexer: one key word list, names for the lexer's
 * styles, and default colours and fonts. keywords() serves only set 1. description() names each
 * style its switch lists and returns an empty string for any other number, which QScintilla takes
 * as a style that is not defined.
 */
#include "qel_common/codeeditor/languages/tqelvblexer.h"

TQELVBLexer::TQELVBLexer(QObject *parent)
    : QsciLexer(parent)
{
}

const char *TQELVBLexer::language() const
{
    return "Visual Basic";
}

const char *TQELVBLexer::lexer() const
{
    return "vb";
}

// Only set 1 has words; every other set gets nullptr, so the Keyword2 to Keyword4 styles get no
// words from this class.
const char *TQELVBLexer::keywords(int set) const
{
    if (set != 1)
        return nullptr;
    // One space-separated string, all words in lower case.
    return "addressof alias and as attribute base begin binary boolean byref byte byval call case cbool cbyte "
           "ccur cdate cdbl cdec cint clng compare const csng cstr currency cvar cverr date debug declare "
           "defbool defbyte defcur defdate defdbl defdec defint deflng defobj defsng defstr defvar dim do double "
           "each else elseif empty end enum eqv erase error event exit explicit false for friend function get "
           "global gosub goto if imp implements in input integer is len let lib like load lock long loop lset "
           "me mid mod module new next not nothing null object on option optional or paramarray preserve "
           "print private property public raiseevent randomize redim rem resume return rset seek select set "
           "single static step stop string sub then to true type typeof unload until variant wend while with "
           "withevents xor";
}

// Display names for the nineteen styles the switch covers.
QString TQELVBLexer::description(int style) const
{
    switch (style) {
    case Default:
        return QStringLiteral("Default");
    case Comment:
        return QStringLiteral("Comment");
    case Number:
        return QStringLiteral("Number");
    case Keyword:
        return QStringLiteral("Keyword");
    case String:
        return QStringLiteral("String");
    case Preprocessor:
        return QStringLiteral("Preprocessor");
    case Operator:
        return QStringLiteral("Operator");
    case Identifier:
        return QStringLiteral("Identifier");
    case Date:
        return QStringLiteral("Date");
    case UnclosedString:
        return QStringLiteral("Unclosed string");
    case Keyword2:
        return QStringLiteral("Keyword set 2");
    case Keyword3:
        return QStringLiteral("Keyword set 3");
    case Keyword4:
        return QStringLiteral("Keyword set 4");
    case Constant:
        return QStringLiteral("Constant");
    case Asm:
        return QStringLiteral("Inline assembler");
    case Label:
        return QStringLiteral("Label");
    case Error:
        return QStringLiteral("Error");
    case HexNumber:
        return QStringLiteral("Hexadecimal number");
    case BinNumber:
        return QStringLiteral("Binary number");
    default:
        return QString();
    }
}

// Comments green; numbers of every base and dates maroon; all four keyword styles navy; strings,
// closed or not, purple; preprocessor lines olive; errors red; everything else black.
QColor TQELVBLexer::defaultColor(int style) const
{
    switch (style) {
    case Comment:
        return QColor(0x00, 0x80, 0x00);
    case Number:
    case HexNumber:
    case BinNumber:
    case Date:
        return QColor(0x80, 0x00, 0x00);
    case Keyword:
    case Keyword2:
    case Keyword3:
    case Keyword4:
        return QColor(0x00, 0x00, 0x80);
    case String:
    case UnclosedString:
        return QColor(0x80, 0x00, 0x80);
    case Preprocessor:
        return QColor(0x80, 0x80, 0x00);
    case Error:
        return QColor(0xFF, 0x00, 0x00);
    default:
        return QColor(0x00, 0x00, 0x00);
    }
}

// Built on QsciLexer's default font for the style; only the Keyword style turns bold and only
// comments italic.
QFont TQELVBLexer::defaultFont(int style) const
{
    QFont font = QsciLexer::defaultFont(style);
    if (style == Keyword)
        font.setBold(true);
    if (style == Comment)
        font.setItalic(true);
    return font;
}
