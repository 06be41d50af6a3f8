/*
 * Keeps a process-wide list of named dynamic-array type descriptors: RegisterArrayType adds to it
 * and FindArrayType searches it by exact name. ArrayOfVarinatArrayType builds a fixed chain of
 * descriptors separately. Only pointers are stored, so every registered descriptor must outlive
 * its use.
 */
#include "qel_common/arraydataset/arraytypes.h"

#include "platform/core/exception.h"

#include <QCoreApplication>
#include <QList>

namespace {

QList<const TArrayTypeInfo *> &registeredArrayTypes()
{
    // A function-local static makes sure the list exists before the first registration at
    // start-up, whatever order static initialisation runs in.
    static QList<const TArrayTypeInfo *> types;
    return types;
}

} // namespace

void RegisterArrayType(const TArrayTypeInfo *typeInfo)
{
    if (!typeInfo)
        return;
    if (typeInfo->kind != TArrayTypeKind::DynArray || typeInfo->name.isEmpty())
        throw qv::Exception(qv::formatMessage(
            QCoreApplication::translate("TArrayDataSet", "Невозможно зарегистрировать тип %s как массив"),
            {typeInfo->name}));
    QList<const TArrayTypeInfo *> &types = registeredArrayTypes();
    // This check compares pointers: registering the same descriptor twice keeps one entry. Two
    // distinct descriptors with the same name are both kept, and FindArrayType returns the one
    // registered first.
    if (!types.contains(typeInfo))
        types.append(typeInfo);
}

const TArrayTypeInfo *FindArrayType(const QString &name)
{
    for (const TArrayTypeInfo *t : registeredArrayTypes()) {
        if (t->name == name)
            return t;
    }
    return nullptr;
}

const TArrayTypeInfo *ArrayOfVarinatArrayType()
{
    // The three descriptors link outward: the outer array's elements are rows, and each row's
    // elements are Variant. They are built once on the first call and are not added to the
    // registry here.
    static const TArrayTypeInfo variant{QStringLiteral("Variant"), TArrayTypeKind::Variant, nullptr};
    static const TArrayTypeInfo row{QStringLiteral("TVariantArray"), TArrayTypeKind::DynArray, &variant};
    static const TArrayTypeInfo rows{QStringLiteral("ArrayOfVarinatArray"), TArrayTypeKind::DynArray, &row};
    return &rows;
}
