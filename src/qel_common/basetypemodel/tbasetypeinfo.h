#pragma once

#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/basetypemodel/townedstringlist.h"

#include <QDomNode>
#include <QObject>
#include <QString>

#include <memory>

// The description of one base type read from a base-type document: its general data and its base
// attributes, related attributes and methods, each list keyed by the items' aliases in document order.
// The description owns its items and ImportInfo.
class TBaseTypeInfo {
public:
    TBaseTypeInfo(int idBaseType, int idBaseTypeGroup, const QString &baseTypeAlias, const QString &baseTypeName,
                  const QString &baseTypeDescript);
    // Reads the BaseType element of a base-type document.
    static std::unique_ptr<TBaseTypeInfo> CreateFromNode(const QDomNode &baseTypeElement);

    TBaseTypeInfo(const TBaseTypeInfo &) = delete;
    TBaseTypeInfo &operator=(const TBaseTypeInfo &) = delete;

    int GetBaseAttribCount() const { return BaseAttribs.Count(); }
    // Raises the list's index error for an index out of range.
    TBaseAttrib *GetBaseAttrib(int index) const { return BaseAttribs.Objects(index); }
    int GetDerivedAttribCount() const { return DerivedAttribs.Count(); }
    TDerivedAttrib *GetDerivedAttrib(int index) const { return DerivedAttribs.Objects(index); }
    // The index of the first item with that alias, without regard to case; -1 when none.
    int IndexOfBaseAttrib(const QString &alias) const { return BaseAttribs.IndexOf(alias); }
    int IndexOfDerivedAttrib(const QString &alias) const { return DerivedAttribs.IndexOf(alias); }

    TOwnedStringList<TBaseAttrib> BaseAttribs;
    TOwnedStringList<TDerivedAttrib> DerivedAttribs;
    TOwnedStringList<TBaseMethod> BaseMethods;
    int IdBaseType = 0;
    QString BaseTypeAlias;
    QString BaseTypeName;
    int IdBaseTypeGroup = 0;
    QString BaseTypeDescript;
    // Bookkeeping that the import of instances attaches; none after construction.
    std::unique_ptr<QObject> ImportInfo;
};
