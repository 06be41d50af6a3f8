#pragma once

#include "platform/pascalscript/value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qv::ps {

class ScriptClass;

enum class TypeKind : uint8_t {
    Integer, // every integer type and subranges of them
    Boolean,
    Char,
    Enum,  // enumerations and their subranges
    Float, // Double, Single, Extended, Currency, TDateTime
    String,
    Variant,
    Set,
    StaticArray,
    DynArray,
    Record,
    Class,
    Nil,      // the type of nil
    ClassRef, // the type of a class name used as a value (TFoo.Create, TFoo(x), x is TFoo)
    Void      // the "result" of a procedure
};

enum class FloatKind : uint8_t { Double, Single, Currency, DateTime };

// A type as the compiler knows it. Types are immutable once built; the compiler owns the script's own
// types, the built-in ones live for the process.
class ScriptType {
public:
    struct Field {
        QString name;
        QString key; // upper case
        const ScriptType *type;
    };

    ScriptType(TypeKind kind, QString name) : kind(kind), name(std::move(name)) {}

    TypeKind kind;
    QString name;

    // Ordinal types: the range and, for integers, the width a stored value is wrapped to.
    int64_t low = 0;
    int64_t high = 0;
    uint8_t bits = 64;
    bool isSigned = true;
    const ScriptType *base = nullptr; // subranges: the type they are a range of; enumerations: themselves
    QStringList enumNames;            // enumerations

    FloatKind floatKind = FloatKind::Double;

    const ScriptType *elem = nullptr;  // arrays, sets
    const ScriptType *index = nullptr; // static arrays: the index type (low..high above)

    std::vector<Field> fields; // records
    int64_t valueCount = 1;    // values a variable of the type holds (records and static arrays: all of them)

    const ScriptClass *cls = nullptr; // classes and class references

    bool isOrdinal() const
    {
        return kind == TypeKind::Integer || kind == TypeKind::Boolean || kind == TypeKind::Char ||
               kind == TypeKind::Enum;
    }
    // Integer types whose arithmetic is done in 32 bits (Integer and the smaller ones, not Cardinal).
    bool isNarrowInteger() const { return bits < 32 || (bits == 32 && isSigned); }
    bool isNumeric() const { return kind == TypeKind::Integer || kind == TypeKind::Float; }
    bool isObject() const { return kind == TypeKind::Class || kind == TypeKind::Nil; }
    bool isStringLike() const { return kind == TypeKind::String || kind == TypeKind::Char; }
    // The tag that variables of this type keep.
    VT storage() const;
    // The value a fresh variable of this type holds.
    Value defaultValue() const;
    // An integer value brought into the width of this type, as a store into such a variable does.
    int64_t wrap(int64_t v) const
    {
        switch (bits) {
        case 8:
            return isSigned ? int64_t(int8_t(v)) : int64_t(uint8_t(v));
        case 16:
            return isSigned ? int64_t(int16_t(v)) : int64_t(uint16_t(v));
        case 32:
            return isSigned ? int64_t(int32_t(v)) : int64_t(uint32_t(v));
        default:
            return v;
        }
    }
    // The ordinal type a subrange belongs to (itself for the others).
    const ScriptType *ordinalBase() const { return base ? base : this; }
    int64_t ordinalCount() const { return high - low + 1; }
    // Name used in messages.
    QString displayName() const;
    // Number of elements of a static array.
    int64_t length() const { return high - low + 1; }

    // The built-in types.
    static const ScriptType *integer();
    static const ScriptType *int64();
    static const ScriptType *cardinal();
    static const ScriptType *byte();
    static const ScriptType *word();
    static const ScriptType *shortInt();
    static const ScriptType *smallInt();
    static const ScriptType *boolean();
    static const ScriptType *character();
    static const ScriptType *doubleType();
    static const ScriptType *single();
    static const ScriptType *currency();
    static const ScriptType *dateTime();
    static const ScriptType *string();
    static const ScriptType *variant();
    static const ScriptType *nil();
    static const ScriptType *setOfChar();
    static const ScriptType *voidType();
    // Looks a built-in type up by its upper-case name (INTEGER, WIDESTRING, TDATETIME...).
    static const ScriptType *builtin(const QString &upperName);
};

} // namespace qv::ps
