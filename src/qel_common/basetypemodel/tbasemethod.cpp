/*
 * Constructs base methods and reads one from a BaseMethods item element, including the ids of its
 * parameter methods.
 */
#include "qel_common/basetypemodel/tbasemethod.h"

#include "qel_common/util/utils.h"
#include "qel_common/xml/documentvalues.h"
#include "qel_common/xml/xmlhelpers.h"

TBaseMethod::TBaseMethod(int idBaseMethod, const QString &name, const QString &descript, const QString &parsedValue,
                         const QString &alias, bool isParamSet)
    : IdBaseMethod(idBaseMethod), Name(name), Descript(descript), ParsedValue(parsedValue), Alias(alias),
      IsParamSet(isParamSet)
{
}

std::unique_ptr<TBaseMethod> TBaseMethod::CreateFromNode(const QDomNode &element)
{
    const DocumentValues values(element);
    const QString name = values.Text(QStringLiteral("BaseMethodName"));
    const QString descript = values.Text(QStringLiteral("BaseMethodDescript"));
    const QString parsedValue = values.Text(QStringLiteral("ParsedValue"));
    const QString alias = values.Text(QStringLiteral("BaseMethodAlias"));
    // Only the exact text "1" sets IsParamSet; "0", "true" or an empty value leave it false.
    const bool isParamSet = values.Text(QStringLiteral("IsParamSet")) == QLatin1String("1");
    const int id = values.Int(QStringLiteral("IdBaseMethod"));
    auto method = std::make_unique<TBaseMethod>(id, name, descript, parsedValue, alias, isParamSet);
    const QDomNode params = values.Node(QStringLiteral("BaseMethodParams"));
    // Each child element's value is converted with default 0 and kept only when positive, then
    // stored back as a decimal string. Entries that are "0", negative or not a number are dropped.
    for (QDomNode child = params.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const int param = VarStrToIntDef(ReadNodeValue(child), 0);
        if (param > 0)
            method->Params.append(QString::number(param));
    }
    return method;
}
