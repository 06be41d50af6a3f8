// psrun [--compile-only] [--steps N] [--depth N] FILE
//
// Compiles and runs a Pascal script. The host gives it ShowMessage(const Msg: string) and WriteLn(...)
// (any number of values), both printing to standard output. Compile and run-time errors are printed
// to standard error with their positions: exit status 1 for compile errors, 2 for run-time errors,
// 3 for other failures, 64 for wrong usage.

#include "platform/pascalscript/scriptengine.h"
#include "platform/pascalscript/textformat.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// Flushing after every write keeps standard output and standard error in the order they were
// written.
void print(FILE *stream, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream);
    std::fflush(stream);
}

// Converts one WriteLn argument to text: true and false become TRUE and FALSE, doubles use the
// engine's float formatting, null becomes empty, and QObject pointers become a placeholder.
QString textOf(const QVariant &v, const qv::ps::FormatSettings &fs)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Double:
        return qv::ps::TextFormat::floatToStr(v.toDouble(), fs);
    case QMetaType::Nullptr:
        return QString();
    default:
        if (v.metaType().flags().testFlag(QMetaType::PointerToQObject))
            return QStringLiteral("<object>");
        return v.toString();
    }
}

int usage()
{
    print(stderr, QStringLiteral("usage: psrun [--compile-only] [--steps N] [--depth N] FILE\n"));
    return 64;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(1) drops the program name.
    QStringList args = app.arguments().mid(1);
    bool compileOnly = false;
    // The values -1 mean the option was not given, so the engine keeps its own limits.
    qint64 steps = -1;
    int depth = -1;
    QString file;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--compile-only")) {
            compileOnly = true;
        } else if (a == QLatin1String("--steps") && !args.isEmpty()) {
            bool ok = false;
            steps = args.takeFirst().toLongLong(&ok);
            // Negative or non-numeric counts are rejected, but 0 is accepted and passed on as a
            // limit of 0.
            if (!ok || steps < 0)
                return usage();
        } else if (a == QLatin1String("--depth") && !args.isEmpty()) {
            bool ok = false;
            depth = args.takeFirst().toInt(&ok);
            if (!ok || depth < 1)
                return usage();
        } else if (a.startsWith(QLatin1String("--")) || !file.isEmpty()) {
            return usage();
        } else {
            file = a;
        }
    }
    if (file.isEmpty())
        return usage();

    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        print(stderr, QStringLiteral("%1: не удалось открыть файл: %2\n").arg(file, f.errorString()));
        return 3;
    }
    const QString source = QString::fromUtf8(f.readAll());

    qv::ps::ScriptEngine engine;
    // WriteLn captures this reference, so it reads the engine's settings each time it is called.
    const qv::ps::FormatSettings &fs = engine.formatSettings();
    engine.host().addRoutine(QStringLiteral("procedure ShowMessage(const Msg: string);"), [](qv::ps::HostCall &call) {
        // Only the first argument is printed; value(0) gives an empty string when no argument is
        // present.
        print(stdout, call.args.value(0).toString() + u'\n');
        return QVariant();
    });
    // Arguments are joined with no separator, and the line ends after the last one.
    engine.host().addVariadicRoutine(QStringLiteral("WriteLn"), [&fs](qv::ps::HostCall &call) {
        QString line;
        for (const QVariant &v : call.args)
            line += textOf(v, fs);
        print(stdout, line + u'\n');
        return QVariant();
    });
    if (steps >= 0)
        engine.setStepLimit(steps);
    if (depth > 0)
        engine.setMaxDepth(depth);

    // Every compile message is printed as FILE(line,column), and the script is never run.
    if (!engine.compile(source)) {
        for (const qv::ps::CompileMessage &m : engine.messages())
            print(stderr,
                  QStringLiteral("%1(%2,%3): Ошибка компиляции: %4\n").arg(file).arg(m.line).arg(m.column).arg(m.text));
        return 1;
    }
    if (compileOnly)
        return 0;
    try {
        engine.run();
    } catch (const qv::ps::ScriptError &e) {
        print(stderr, QStringLiteral("%1(%2,%3): Ошибка выполнения: %4: %5\n")
                          .arg(file)
                          .arg(e.line())
                          .arg(e.column())
                          .arg(e.className(), e.message()));
        return 2;
    } catch (const std::exception &e) {
        print(stderr, QStringLiteral("%1: %2\n").arg(file, QString::fromUtf8(e.what())));
        return 3;
    }
    return 0;
}
