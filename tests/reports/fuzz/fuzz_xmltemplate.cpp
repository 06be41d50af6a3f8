// Feeds arbitrary bytes to the report template reader as a template file's contents: it must load or
// refuse the text, then answer every parameter operation (count, names, types, input and advanced
// flags, parameter records, lookups by name, values written and read back) or raise a qv::Exception;
// never crash, hang or leak.

#include "platform/core/exception.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/ttextengine.h"

#include <QDate>

#include <cstddef>
#include <cstdint>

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
    return 0;
}
