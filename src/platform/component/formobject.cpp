/*
 * Builds FormValue instances through factories that set the kind and the one field that kind uses.
 * Also compares form values, properties and objects field by field, recursing through lists,
 * collection items and children.
 */
#include "platform/component/formobject.h"

#include <cstring>

namespace qv {

FormValue FormValue::ofInteger(qint64 value)
{
    FormValue v;
    v.kind = Integer;
    v.integer = value;
    return v;
}

FormValue FormValue::ofFloat(double value, char suffix)
{
    FormValue v;
    v.kind = Float;
    v.number = value;
    v.floatSuffix = suffix;
    return v;
}

FormValue FormValue::ofString(const QString &value)
{
    FormValue v;
    v.kind = String;
    v.text = value;
    return v;
}

FormValue FormValue::ofIdent(const QString &value)
{
    FormValue v;
    v.kind = Ident;
    v.text = value;
    return v;
}

FormValue FormValue::ofBoolean(bool value)
{
    FormValue v;
    v.kind = Boolean;
    v.boolean = value;
    return v;
}

FormValue FormValue::ofKind(Kind kind)
{
    FormValue v;
    v.kind = kind;
    return v;
}

bool operator==(const FormValue &a, const FormValue &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case FormValue::Integer:
        return a.integer == b.integer;
    // Comparing bits makes 0.0 and -0.0 different and makes a NaN equal to a NaN with the same
    // bits.
    case FormValue::Float:
        // Bitwise, so that the comparison tells whether both print the same.
        return std::memcmp(&a.number, &b.number, sizeof a.number) == 0 && a.floatSuffix == b.floatSuffix;
    case FormValue::String:
        return a.text == b.text;
    case FormValue::Ident:
        // Identifiers compare without regard to case, so True equals TRUE.
        return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
    case FormValue::Boolean:
        return a.boolean == b.boolean;
    // These kinds carry no data, so matching kinds are enough for equality.
    case FormValue::Nil:
    case FormValue::Null:
        return true;
    case FormValue::Set:
        return a.names == b.names;
    case FormValue::List:
        return a.list == b.list;
    case FormValue::Collection:
        return a.items == b.items;
    case FormValue::Binary:
        return a.bytes == b.bytes;
    }
    // Reached only for a kind value that no case names.
    return false;
}

bool operator==(const FormProperty &a, const FormProperty &b)
{
    return a.name == b.name && a.value == b.value;
}

bool operator==(const FormObject &a, const FormObject &b)
{
    // Every field counts, including position, and children compare recursively through this
    // operator.
    return a.kind == b.kind && a.name == b.name && a.className == b.className && a.position == b.position &&
           a.properties == b.properties && a.children == b.children;
}

} // namespace qv
