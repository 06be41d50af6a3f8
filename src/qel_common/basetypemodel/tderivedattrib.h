#pragma once

#include "qel_common/basetypemodel/tsomeattrib.h"

#include <QDomNode>

#include <memory>

// A related attribute: links an instance to instances of another base type.
class TDerivedAttrib : public TSomeAttrib {
public:
    // RelationPower is false.
    TDerivedAttrib(int idDerivedAttrib, int idRelationType, int idBaseTypeDerived, int idBaseMethod,
                   const QString &name, const QString &descript, const QString &alias,
                   const QString &baseTypeDerivedAlias, int idBaseTypeRoot);
    // Reads an item element of DerivedAttribs; IdBaseTypeRoot is -1 and RelationPower false.
    static std::unique_ptr<TDerivedAttrib> CreateFromNode(const QDomNode &element);

    int IdRelationType = 0;     // a row of vw_APP_RelationTypes
    int IdBaseTypeDerived = 0;  // the related base type
    // True when the relation type allows several linked instances. Not part of the document: whoever
    // builds the object fills it from the relation type.
    bool RelationPower = false;
    int IdBaseMethod = 0;  // the method that proposes the default link; 0 or less for none
    QString BaseTypeDerivedAlias;
    int IdBaseTypeRoot = -1;  // root type offered when candidates are browsed; -1 when not looked up
};
