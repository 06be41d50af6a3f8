// Feeds arbitrary bytes to the report template reader as a template file's contents: it must load or
// refuse the text, then answer every parameter operation (count, names, types, input and advanced
// flags, parameter records, lookups by name, values written and read back) or raise a qv::Exception,
// and lay out the lines of every "rows" section as the text export does where a section has no query
// (fixed texts, character codes, lengths, fill characters, quotes and separators); never crash, hang,
// leak or grow without bound.

#include "platform/core/exception.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/ttextengine.h"

#include <QDate>
#include <QDomElement>

#include <cstddef>
#include <cstdint>

namespace {

// The lines of a "rows" section and of the sections inside it, each with its own or the enclosing
// quote and separator, as the export writes them when no section has a query.
void fuzzTemplateRows(const QDomElement &rows, const QString &quote, const QString &separator, int depth)
{
    if (depth > 64)
        return;
    const QString ownQuote = rows.hasAttribute(QStringLiteral("quote")) ? rows.attribute(QStringLiteral("quote")) : quote;
    const QString ownSeparator =
        rows.hasAttribute(QStringLiteral("separator")) ? rows.attribute(QStringLiteral("separator")) : separator;
    try {
        (void)TextEngineLine(rows.firstChildElement(QStringLiteral("fields")), nullptr, depth, ownQuote, ownSeparator,
                             qv::data::FormatSettings());
    } catch (const qv::Exception &) {
    }
    for (QDomElement child = rows.firstChildElement(QStringLiteral("rows")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("rows")))
        fuzzTemplateRows(child, ownQuote, ownSeparator, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TTextEngine engine;
    engine.Template = std::make_unique<qv::xml::XmlDocument>();
    if (!engine.Template->load(bytes))
        return 0;
    const int count = engine.GetParamCount();
    for (int i = 0; i < count; ++i) {
        QString name;
        engine.GetParamName(i, name);
        (void)engine.GetParamType(i);
        (void)engine.IsInputParam(i);
        (void)engine.IsAdvancedParam(i);
        try {
            (void)engine.CreateParamRec(i);
        } catch (const qv::Exception &) {
        }
        (void)engine.FindParamIndex(name);
        (void)engine.ParamValue(name);
        const QVariant values[] = {QVariant(i), QVariant(QDate(2024, 2, 3)), QVariant(name)};
        engine.SetParamValue(i, values[i % 3]);
        (void)engine.ParamValue(name);
    }
    const QDomElement root = engine.Template->documentElement();
    for (QDomElement rows = root.firstChildElement(QStringLiteral("rows")); !rows.isNull();
         rows = rows.nextSiblingElement(QStringLiteral("rows")))
        fuzzTemplateRows(rows, root.attribute(QStringLiteral("quote")), root.attribute(QStringLiteral("separator")), 0);
    return 0;
}
