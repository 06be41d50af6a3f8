/*
 * Keeps one table, for the whole process, of the custom parameter-editor classes, keyed by the
 * lower-cased class name so that registering, removing and finding a class all ignore case. It
 * also gives the base editor its defaults: no data source for cascades, and loading a description
 * from text by refusing a DTD, parsing, checking the parse and handing the document element to the
 * descendant's LoadDescription.
 */
#include "qel_common/reportparams/tparamcontrol.h"

#include "platform/xml/xmldocument.h"
#include "qel_common/reportparams/paramcontrolclasses.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QHash>

namespace {

QHash<QString, std::shared_ptr<const TParamControlClass>> &paramControlClassTable()
{
    // A function-local static is built on first use, so a registration made during another file's
    // static initialisation still finds the table ready.
    static QHash<QString, std::shared_ptr<const TParamControlClass>> table;
    return table;
}

} // namespace

void RegisterParamControlClass(const QString &className, std::function<QWidget *(QWidget *owner)> factory)
{
    // Registering a name that exists in any case replaces the earlier entry; the entry keeps the
    // name as it was given.
    paramControlClassTable().insert(className.toLower(),
                                    std::make_shared<const TParamControlClass>(TParamControlClass{className, std::move(factory)}));
}

void UnregisterParamControlClass(const QString &className)
{
    paramControlClassTable().remove(className.toLower());
}

std::shared_ptr<const TParamControlClass> FindParamControlClass(const QString &className)
{
    if (className.isEmpty())
        return nullptr;
    return paramControlClassTable().value(className.toLower());
}

TParamControl::TParamControl(QWidget *parent) : QFrame(parent) {}

TParamControl::~TParamControl() = default;

qv::data::DataSource *TParamControl::GetSourceObject()
{
    return nullptr;
}

void TParamControl::LoadDescriptionText(const QString &text)
{
    if (text.isEmpty())
        return;
    // The DTD check runs before loadXML, so no entity of a declaration is ever expanded.
    RefuseParamDescriptionDtd(text);
    qv::xml::XmlDocument doc;
    doc.loadXML(text);
    CheckXMLParseError(doc);
    LoadDescription(doc.documentElement());
}
