/*
 * Reads attribute lists for a type through the data module's shared queries and registers the two
 * placeholder classes.
 */
#include "richtext_forms/tzrrvattribute.h"

#include "platform/data/datasets/query.h"
#include "richtext_forms/tzrrvbaseattribute.h"
#include "richtext_forms/tzrrvderivedattribute.h"
#include "shell/datamodule/tdm.h"

QList<QPair<QString, int>> RVAttributeListRows(bool derived, bool display, int idType)
{
    QList<QPair<QString, int>> rows;
    // Without a data module there is nothing to query, so the list is empty.
    if (dm == nullptr)
        return rows;
    // The display flag takes precedence over derived. The display list is bound by IdType, the
    // other two by IdBaseType.
    qv::data::Query *query = display ? dm->spRVFDisplay : (derived ? dm->spRVFDer : dm->spRVFBase);
    query->close();
    query->parameters()
        .paramByName(display ? QStringLiteral("IdType") : QStringLiteral("IdBaseType"))
        ->setValue(idType);
    query->open();
    for (query->first(); !query->eof(); query->next())
        rows.append({query->fieldByName(u"AttribName")->asString(), query->fieldByName(u"IdAttrib")->asInteger()});
    // Closed after reading so the shared query is left closed for its other users.
    query->close();
    return rows;
}

void RegisterRVAttributes()
{
    RegisterRVAttributeClass(&TZRRVBaseAttribute::staticMetaObject);
    RegisterRVAttributeClass(&TZRRVDerivedAttribute::staticMetaObject);
}
