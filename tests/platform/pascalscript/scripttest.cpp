/*
 * Gives the tests a locale-independent format and a runner that compiles one script in a fresh
 * engine, collects what WriteLn prints and turns compile or run-time errors into text lines. run
 * registers WriteLn, then calls the optional setup, so names added by setup are known to the
 * compiler. text renders each WriteLn argument the way the expected outputs are written.
 */
#include "scripttest.h"

#include "platform/pascalscript/textformat.h"

#include <QStringList>

namespace scripttest {

qv::ps::FormatSettings settings()
{
    qv::ps::FormatSettings s;
    s.decimalSeparator = u'.';
    // The space as thousand separator is why Format's %n turns 1234567.891 into "1 234 567.89" in
    // the language tests.
    s.thousandSeparator = u' ';
    s.dateSeparator = u'.';
    s.shortDateFormat = QStringLiteral("dd.mm.yyyy");
    s.longTimeFormat = QStringLiteral("hh:nn:ss");
    return s;
}

QString text(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
        return qv::ps::TextFormat::floatToStr(v.toDouble(), settings());
    case QMetaType::Nullptr:
        return QStringLiteral("<Null>");
    // An invalid QVariant is how a script's Unassigned reaches WriteLn.
    case QMetaType::UnknownType:
        return QStringLiteral("<Unassigned>");
    default:
        return v.toString();
    }
}

QString run(const QString &source, const std::function<void(qv::ps::ScriptEngine &)> &setup)
{
    qv::ps::ScriptEngine engine;
    engine.setFormatSettings(settings());
    QStringList lines;
    engine.host().addVariadicRoutine(QStringLiteral("WriteLn"), [&lines](qv::ps::HostCall &call) {
        QString line;
        for (const QVariant &v : call.args)
            line += text(v);
        lines << line;
        return QVariant();
    });
    if (setup)
        setup(engine);
    if (!engine.compile(source)) {
        // Only the first message is reported; value(0) gives a default message if the list is
        // empty.
        const qv::ps::CompileMessage m = engine.messages().value(0);
        return QStringLiteral("compile %1:%2: %3").arg(m.line).arg(m.column).arg(m.text);
    }
    try {
        engine.run();
    } catch (const qv::ps::ScriptError &e) {
        // Only ScriptError becomes a "!Class@Line: message" line; any other exception, such as one
        // thrown by a host routine, reaches the calling test.
        lines << QStringLiteral("!%1@%2: %3").arg(e.className()).arg(e.line()).arg(e.message());
    }
    return lines.join(u'\n');
}

} // namespace scripttest
