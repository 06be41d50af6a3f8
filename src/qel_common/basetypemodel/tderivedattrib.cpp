/*
 * Builds related attributes, either from explicit values or from one DerivedAttribs item element
 * of a base-type document. The shared id, alias, name and description go to TSomeAttrib, the link
 * data to the derived fields, and the element's property child fills Props.
 */
#include "qel_common/basetypemodel/tderivedattrib.h"

#include "qel_common/xml/documentvalues.h"

// RelationPower is not passed in, so it keeps its default of false until whoever builds the object
// sets it.
TDerivedAttrib::TDerivedAttrib(int idDerivedAttrib, int idRelationType, int idBaseTypeDerived, int idBaseMethod,
                               const QString &name, const QString &descript, const QString &alias,
                               const QString &baseTypeDerivedAlias, int idBaseTypeRoot)
    : TSomeAttrib(idDerivedAttrib, alias, name, descript),
      IdRelationType(idRelationType),
      IdBaseTypeDerived(idBaseTypeDerived),
      IdBaseMethod(idBaseMethod),
      BaseTypeDerivedAlias(baseTypeDerivedAlias),
      IdBaseTypeRoot(idBaseTypeRoot)
{
}

std::unique_ptr<TDerivedAttrib> TDerivedAttrib::CreateFromNode(const QDomNode &element)
{
    // All fields are read through one DocumentValues wrapper of the element, each by its child
    // name.
    const DocumentValues values(element);
    const int idRelationType = values.Int(QStringLiteral("IdRelationType"));
    const int idBaseTypeDerived = values.Int(QStringLiteral("IdBaseTypeDerived"));
    const int idBaseMethod = values.Int(QStringLiteral("IdBaseMethod"));
    const QString name = values.Text(QStringLiteral("DerivedAttribName"));
    const QString descript = values.Text(QStringLiteral("DerivedAttribDescript"));
    const QString alias = values.Text(QStringLiteral("DerivedAttribAlias"));
    const QString derivedAlias = values.Text(QStringLiteral("BaseTypeDerivedAlias"));
    const int id = values.Int(QStringLiteral("IdDerivedAttrib"));
    // The constructor has no property arguments, so the object is created first and its Props
    // filled in afterwards. IdBaseTypeRoot is set to -1 because the document does not carry it.
    auto attrib = std::make_unique<TDerivedAttrib>(id, idRelationType, idBaseTypeDerived, idBaseMethod, name, descript,
                                                   alias, derivedAlias, -1);
    // Reads the DerivedAttribProps child into the attribute's own property list.
    ReadAttribProperties(attrib->Props, values.Node(QStringLiteral("DerivedAttribProps")));
    return attrib;
}
