// Compiles arbitrary text and runs what compiles, with a small step budget and depth limit: the
// interpreter must stop every program with a result or a script error, never crash, hang or leak.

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
    host->addRoutine(QStringLiteral("procedure Twice(var X: Integer; out S: string);"), [](qv::ps::HostCall &c) {
        c.args[0] = c.args[0].toInt() * 2;
        c.args[1] = QStringLiteral("s");
        return QVariant();
    });
    host->addVariadicRoutine(QStringLiteral("WriteLn"), [](qv::ps::HostCall &) { return QVariant(); });
    host->addQObjectClass(&QTimer::staticMetaObject, QStringLiteral("TTimer"));
    host->addVariable(QStringLiteral("Self"), QStringLiteral("TTimer"));
    host->addVariable(QStringLiteral("GlobalBuffer"), QStringLiteral("string"));
    return host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static qv::ps::ScriptHost *host = makeHost(); // lives for the process
    static QTimer *timer = new QTimer;
    qv::ps::ScriptEngine engine(*host);
    engine.setStepLimit(20000);
    engine.setMaxDepth(64);
    if (!engine.compile(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    engine.setVariable(QStringLiteral("Self"), QVariant::fromValue<QObject *>(timer));
    try {
        engine.run();
    } catch (const qv::Exception &) {
        // script errors and aborts are expected outcomes
    }
    return 0;
}
