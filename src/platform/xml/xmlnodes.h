#pragma once

#include <QDomAttr>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace qv::xml {

// True when the text is an XML 1.0 name.
bool isValidName(const QString &name);

// Node factories that refuse what the DOM would accept but could not be written back: an element or
// attribute whose name is not an XML name raises qv::Exception.
QDomElement createElement(QDomDocument doc, const QString &name);
QDomAttr createAttribute(QDomDocument doc, const QString &name);

} // namespace qv::xml
