// Feeds arbitrary text to the script compiler: it must give a program or messages, never crash, hang
// or leak. The host has routines, a QObject class and variables, so that their declarations are read
// and their members looked up as in a real card.

#include "platform/pascalscript/scriptengine.h"

#include <QTimer>

#include <cstddef>
#include <cstdint>

namespace {

qv::ps::ScriptHost *makeHost()
{
    auto *host = new qv::ps::ScriptHost;
    host->addRoutine(QStringLiteral("procedure ShowMessage(const Msg: string);"),
                     [](qv::ps::HostCall &) { return QVariant(); });
    host->addRoutine(QStringLiteral("function MsgConfirm(AMessage: string): boolean;"),
                     [](qv::ps::HostCall &) { return QVariant(true); });
    host->addRoutine(QStringLiteral("procedure Twice(var X: Integer; out S: string);"),
                     [](qv::ps::HostCall &) { return QVariant(); });
    host->addVariadicRoutine(QStringLiteral("WriteLn"), [](qv::ps::HostCall &) { return QVariant(); });
    host->addQObjectClass(&QTimer::staticMetaObject, QStringLiteral("TTimer"));
    qv::ps::ScriptClass &fields = host->addClass(QStringLiteral("TField"));
    fields.addProperty(
        QStringLiteral("Value"), QStringLiteral("Variant"), [](void *) { return QVariant(); },
        [](void *, const QVariant &) {});
    fields.addMethod(QStringLiteral("function FieldByName(AName: WideString): TField"),
                     [](qv::ps::HostCall &) { return QVariant(); });
    host->addVariable(QStringLiteral("Self"), QStringLiteral("TTimer"));
    host->addVariable(QStringLiteral("GlobalBuffer"), QStringLiteral("string"));
    host->addVariable(QStringLiteral("Field"), QStringLiteral("TField"));
    return host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qv::ps::ScriptHost *host = makeHost(); // lives for the process
    qv::ps::ScriptEngine engine(*host);
    engine.compile(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
