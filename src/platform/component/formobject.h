#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The syntax tree of form text: what the parser gives and the printer takes. It knows nothing of
// components; the writer builds it from a component tree and the reader applies it to one.
namespace qv {

// Objects inside objects, and values inside values, nest at most this deep in form text and in the
// component stream: deeper input is refused as unreadable (no layout or value needs a tenth of it).
constexpr int kFormMaxDepth = 64;

struct FormProperty;

// One property value.
struct FormValue {
    enum Kind {
        Integer,    // 12, -3, $1F
        Float,      // 1.5, 2E-5; floatSuffix 's' (single), 'c' (currency), 'd' (date) or 0
        String,     // 'text'#13#10'more'
        Ident,      // alClient, clWindowText, Form1.Button1
        Boolean,    // True, False
        Nil,        // nil
        Null,       // Null
        Set,        // [akLeft, akTop]
        List,       // ( 'a' 'b' )
        Collection, // < item ... end >
        Binary,     // { 0A1B... }
    };

    Kind kind = Nil;
    qint64 integer = 0;
    double number = 0;
    char floatSuffix = 0;
    bool boolean = false;
    QString text;                                // String and Ident
    QStringList names;                           // Set
    std::vector<FormValue> list;                 // List
    std::vector<std::vector<FormProperty>> items; // Collection: the properties of each item
    QByteArray bytes;                            // Binary

    static FormValue ofInteger(qint64 value);
    static FormValue ofFloat(double value, char suffix = 0);
    static FormValue ofString(const QString &value);
    static FormValue ofIdent(const QString &value);
    static FormValue ofBoolean(bool value);
    static FormValue ofKind(Kind kind);

    friend bool operator==(const FormValue &a, const FormValue &b);
    friend bool operator!=(const FormValue &a, const FormValue &b) { return !(a == b); }
};

// "Name = value", Name possibly a dotted path (Font.Name, Lines.Strings).
struct FormProperty {
    QString name;
    FormValue value;
    int line = 0; // 1-based line in the text it was read from, 0 when built in memory

    friend bool operator==(const FormProperty &a, const FormProperty &b);
    friend bool operator!=(const FormProperty &a, const FormProperty &b) { return !(a == b); }
};

// "object Name: TClass" ... "end" with its properties and nested objects.
struct FormObject {
    enum Kind {
        Object,    // a new component
        Inherited, // a component that already exists (from the ancestor)
        Inline,    // a new nested root (a frame): the blocks inside it belong to it
    };

    Kind kind = Object;
    QString name; // may be empty: "object TClass"
    QString className;
    int position = -1; // the "[n]" after the class name, -1 without one
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
    int line = 0;

    friend bool operator==(const FormObject &a, const FormObject &b);
    friend bool operator!=(const FormObject &a, const FormObject &b) { return !(a == b); }
};

} // namespace qv
