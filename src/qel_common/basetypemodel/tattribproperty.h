#pragma once

#include <QDomNode>
#include <QString>

#include <memory>
#include <vector>

// One named property of a base or related attribute. Property names are free text; the system gives
// meaning to some of them ("RVF_STYLE_ALIAS", "graphic", "fIsStyleBody").
class TAttribProperty {
public:
    TAttribProperty(const QString &propertyAlias, const QString &propertyValue, int idProperty);

    QString PropertyAlias;
    QString PropertyValue;
    int IdProperty = 0;  // 0 or less for a property not yet stored
};

// The owned property list of an attribute.
using TAttribPropertyList = std::vector<std::unique_ptr<TAttribProperty>>;

// Appends one property per child element of the properties element (whatever its name), in document
// order, read from its PropertyValue, IdProperty and PropertyAlias. Nothing for a null node.
void ReadAttribProperties(TAttribPropertyList &list, const QDomNode &propsNode);
