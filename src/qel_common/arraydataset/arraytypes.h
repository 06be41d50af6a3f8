#pragma once

#include <QString>

// Descriptions of the array types that an array data set can present, in place of run-time type
// information: a name, the kind of value and, for a dynamic array, the type of its elements. Array types
// are registered once at start-up and named by the data sets that present them.

enum class TArrayTypeKind { Unknown, Integer, Float, String, Variant, Record, Class, DynArray };

struct TArrayTypeInfo {
    QString name;
    TArrayTypeKind kind = TArrayTypeKind::Unknown;
    // The element type of a dynamic array (nullptr when it is unknown); unused for other kinds.
    const TArrayTypeInfo *elementType = nullptr;
};

// Lists a named dynamic-array type (once; a null type does nothing). Throws qv::Exception "Невозможно
// зарегистрировать тип %s как массив" for a type that is no dynamic array or has no name. The
// descriptor must live as long as the program.
void RegisterArrayType(const TArrayTypeInfo *typeInfo);
// The registered type of exactly that name, or nullptr.
const TArrayTypeInfo *FindArrayType(const QString &name);

// The row type the system registers: an array of rows, each row an array of Variant values (the name
// keeps its historical spelling).
const TArrayTypeInfo *ArrayOfVarinatArrayType();
