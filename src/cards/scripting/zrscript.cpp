/*
 * Runs card scripts on the Pascal script engine and holds the process-wide state they share.
 * RunCardScript builds a fresh engine and calls CompileImport to register routines, imported
 * classes and variable types. It then compiles the text, and ExecuteImport binds the variable
 * values before the engine runs. Each run is pushed onto a static list of ZRScriptRun, so
 * StopOffered and StopRunning, used by TZRScriptWait and by the script's message boxes, can time
 * the outermost run and cancel every engine. GLOBALBUFFER is a static string copied into each run
 * and read back afterwards; objects the script made are deleted when its run ends.
 */
#include "cards/scripting/zrscript.h"

#include "cards/framework/controlclassrows.h"
#include "cards/framework/tzrbasecontrol.h"
#include "cards/scripting/tzrscriptquery.h"
#include "cards/scripting/zrscriptimports.h"
#include "platform/component/classregistry.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/query.h"
#include "platform/pascalscript/scriptengine.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/defaultconnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QWidget>


using qv::ps::HostCall;

namespace {

QString &zrScriptBuffer()
{
    // Process-wide storage behind GlobalBuffer and SetGlobalBuffer; it outlives every run, so one
    // script can leave text for the next.
    static QString buffer;
    return buffer;
}

// A card script run in progress; runs nest when a script's routine runs another script (a change
// handler), the innermost last.
struct ZRScriptRun {
    qv::ps::ScriptEngine *engine = nullptr;
    QElapsedTimer clock;
    bool stopped = false;
};

QList<ZRScriptRun *> &zrScriptRuns()
{
    // Holds pointers to ZRScriptRun objects that live on RunCardScript's stack; each is removed by
    // its Unlist guard before the object dies. The front entry is the outermost run.
    static QList<ZRScriptRun *> runs;
    return runs;
}

// The script's own boxes: once it has run for a while they also offer to stop it.
int zrScriptBox(MessageBoxKind kind, const QString &text)
{
    // Until the outermost run has taken StopOfferDelayMs, plain boxes are shown: YesNo gives mrYes
    // or mrNo, and Information gives 0.
    if (!TZRPascalScript::StopOffered()) {
        if (kind == MessageBoxKind::YesNo)
            return AskYesNo(text) ? mrYes : mrNo;
        ShowInfo(text);
        return 0;
    }
    // After the delay the box also carries "Прервать"; choosing it stops every run in progress and
    // returns mrAbort, so MsgConfirm then returns false.
    const int answer = AskOrStop(kind, text);
    if (answer == mrAbort)
        TZRPascalScript::StopRunning();
    return answer;
}

// One limit shared by all runs; RunCardScript copies it into each new engine, so a change applies
// from the next run on.
qint64 &zrScriptSteps()
{
    // Enough for any sensible card script; an endless loop stops within about a second.
    static qint64 steps = 10'000'000;
    return steps;
}

// TDateTime numbers: days since 30 December 1899, the time as the fraction of a day.
double zrScriptDateTime(const QDateTime &value)
{
    // Example: 1 January 1900 00:00 gives 2.0, and 31 December 1899 18:00 gives 1.75; both sides
    // are built from date and time alone.
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    return double(epoch.msecsTo(QDateTime(value.date(), value.time()))) / 86400000.0;
}

QDateTime zrScriptFromDateTime(double value)
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // Rounds to the nearest millisecond, away from zero for negative days; 1.5 gives 31 December
    // 1899 12:00.
    return epoch.addMSecs(qint64(value * 86400000.0 + (value >= 0 ? 0.5 : -0.5)));
}

// The text of a Variant: empty for Null and Unassigned.
QString zrScriptVarText(const QVariant &v)
{
    // Anything else goes through QVariant::toString, so a number comes out in its plain C-locale
    // form.
    if (!v.isValid() || qv::isNull(v))
        return QString();
    return v.toString();
}

// Delphi's date and time format letters, as far as scripts use them, in Qt's terms.
QString zrScriptQtFormat(const QString &format)
{
    QString out;
    bool minutes = false;
    for (int k = 0; k < format.size();) {
        const QChar c = format.at(k);
        // n counts the run of the same letter in either case, so "MMM" and "mmm" both count as 3.
        int n = 1;
        while (k + n < format.size() && format.at(k + n).toLower() == c.toLower())
            ++n;
        const QChar l = c.toLower();
        // Quoted text becomes a Qt literal with inner single quotes doubled; an unclosed quote
        // takes the rest of the format.
        if (c == u'"' || c == u'\'') {
            const int end = format.indexOf(c, k + 1);
            const QString literal = format.mid(k + 1, end < 0 ? -1 : end - k - 1);
            out += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
            k = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (l == u'y')
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (l == u'm')
            out += minutes ? QString(qMin(n, 2), u'm') : QString(qMin(n, 4), u'M');
        else if (l == u'd')
            out += QString(qMin(n, 4), u'd');
        else if (l == u'h')
            out += QString(qMin(n, 2), u'H');
        else if (l == u'n')
            out += QString(qMin(n, 2), u'm');
        else if (l == u's')
            out += QString(qMin(n, 2), u's');
        else if (l == u'z')
            out += QString(qMin(n, 3), u'z');
        else if (c.isLetter())
            out += u'\'' + QString(n, c) + u'\'';
        else
            out += QString(n, c);
        // An "m" run counts as minutes only when it comes straight after an "h" run, since any
        // other character resets the flag. Example: "dd.mm.yyyy hh:nn" becomes "dd.MM.yyyy HH:mm".
        minutes = l == u'h';
        k += n;
    }
    return out;
}

} // namespace

QString GlobalBuffer()
{
    return zrScriptBuffer();
}

void SetGlobalBuffer(const QString &Value)
{
    zrScriptBuffer() = Value;
}

TZRPascalScript::TZRPascalScript(qv::Component *owner) : TZRCustomScript(owner) {}

TZRPascalScript::~TZRPascalScript() = default;

void TZRPascalScript::SetStepLimit(qint64 Steps)
{
    // Zero means no limit, per the header; the value is only passed on to the engine.
    zrScriptSteps() = Steps;
}

qint64 TZRPascalScript::StepLimit()
{
    return zrScriptSteps();
}

bool TZRPascalScript::StopOffered()
{
    const QList<ZRScriptRun *> &runs = zrScriptRuns();
    // Times the outermost run, so a nested run started by a change handler does not restart the
    // one-second delay.
    return !runs.isEmpty() && runs.front()->clock.elapsed() >= StopOfferDelayMs;
}

void TZRPascalScript::StopRunning()
{
    // Every run on the list is marked and its engine cancelled; the mark lets RunCardScript report
    // StoppedText whatever error the cancel produces.
    for (ZRScriptRun *run : zrScriptRuns()) {
        run->stopped = true;
        if (run->engine)
            run->engine->cancel();
    }
}

QObject *TZRPascalScript::ScriptSelf() const
{
    // SELF is the target control when there is one; otherwise it is the script component itself.
    if (TZRBaseControl *target = TargetControl())
        return target;
    return const_cast<TZRPascalScript *>(this);
}

QObject *TZRPascalScript::ScriptParentForm() const
{
    // The OnFindControl handler, when set, is asked first for the object under
    // TZRBaseControl::ParentFormAlias; a null answer falls back to the owner.
    if (OnFindControl)
        if (QObject *card = OnFindControl(const_cast<TZRPascalScript *>(this), TZRBaseControl::ParentFormAlias))
            return card;
    // Outside a card: the form that holds the component, or, for a form a control opened maximised, the
    // form that holds that control.
    QObject *form = owner();
    if (form)
        if (auto *control = qobject_cast<TZRBaseControl *>(form->parent()))
            form = control->owner();
    return form;
}

QList<TZRComponent *> TZRPascalScript::OwnerComponents() const
{
    QList<TZRComponent *> list;
    // Keeps the owner's component order; components that are not TZRComponent are skipped.
    if (qv::Component *holder = owner())
        for (qv::Component *c : holder->components())
            if (auto *zr = qobject_cast<TZRComponent *>(c))
                list.append(zr);
    return list;
}

QList<qv::Component *> TZRPascalScript::VariableComponents() const
{
    // Named components of the owner; a name taken already (by the fixed variables or an earlier
    // component) gives no second variable.
    QList<qv::Component *> list;
    // Names compare in upper case, so a component named "self" or a second "Edit1" spelled "EDIT1"
    // gives no variable. Unnamed components are skipped too.
    QSet<QString> taken{QStringLiteral("APPLICATION"), QStringLiteral("SCREEN"), QStringLiteral("GLOBALBUFFER"),
                        QStringLiteral("SELF"), QStringLiteral("PARENTFORM")};
    if (qv::Component *holder = owner())
        for (qv::Component *c : holder->components()) {
            const QString key = c->name().toUpper();
            if (key.isEmpty() || taken.contains(key))
                continue;
            taken.insert(key);
            list.append(c);
        }
    return list;
}

void TZRPascalScript::CompileImport(qv::ps::ScriptHost &Host)
{
    Host.addRoutine(QStringLiteral("procedure ShowMessage(const Msg: string);"), [](HostCall &c) {
        // The result of zrScriptBox is dropped; after the delay, choosing "Прервать" stops the
        // runs as a side effect.
        zrScriptBox(MessageBoxKind::Information, c.args.value(0).toString());
        return QVariant();
    });
    Host.addRoutine(QStringLiteral("function VarIsNull(const V: variant): boolean;"),
                    [](HostCall &c) { return QVariant(qv::isNull(c.args.value(0))); });
    Host.addRoutine(QStringLiteral("function MsgConfirm(AMessage: string): boolean;"), [](HostCall &c) {
        return QVariant(zrScriptBox(MessageBoxKind::YesNo, c.args.value(0).toString()) == mrYes);
    });
    Host.addRoutine(QStringLiteral("function VarToStr(const V: variant): string;"),
                    [](HostCall &c) { return QVariant(zrScriptVarText(c.args.value(0))); });
    Host.addRoutine(QStringLiteral("function ExtractFileExt(const FileName: string): string;"), [](HostCall &c) {
        // Only the file-name part is searched, so a dot in a directory does not count: "a.b/c"
        // gives "", and "x/y.tar.gz" gives ".gz".
        const QString name = QFileInfo(c.args.value(0).toString()).fileName();
        const int dot = name.lastIndexOf(u'.');
        return QVariant(dot < 0 ? QString() : name.mid(dot));
    });
    Host.addRoutine(QStringLiteral("function ExtractFileName(const FileName: string): string;"),
                    [](HostCall &c) { return QVariant(QFileInfo(c.args.value(0).toString()).fileName()); });
    Host.addRoutine(
        QStringLiteral("function StringReplace(const Source: string; OldPattern: string; NewPattern: string): string;"),
        [](HostCall &c) {
            QString text = c.args.value(0).toString();
            const QString old = c.args.value(1).toString();
            // Every occurrence is replaced, case-insensitively; an empty pattern leaves the text
            // as it is.
            if (!old.isEmpty())
                text.replace(old, c.args.value(2).toString(), Qt::CaseInsensitive);
            return QVariant(text);
        });
    Host.addRoutine(QStringLiteral("function ExtractFilePath(const FileName: string): string;"), [](HostCall &c) {
        const QString name = c.args.value(0).toString();
        // Only a forward slash counts: "a/b/c.txt" gives "a/b/", and a name without one gives "".
        const int slash = name.lastIndexOf(u'/');
        return QVariant(slash < 0 ? QString() : name.left(slash + 1));
    });
    Host.addRoutine(QStringLiteral("function CreateADOQuery(Sender: TZRBaseControl): TADOQuery;"),
                    [this](HostCall &c) {
                        auto *sender = qobject_cast<TZRBaseControl *>(c.args.value(0).value<QObject *>());
                        // Raised as a script error, so the run reports it and the card goes on.
                        if (!DefaultConnection)
                            throw qv::ps::ScriptError(QStringLiteral("EDatabaseError"),
                                                      tr("Нет соединения с базой данных"));
                        // Owned by the control (freed with it), read-only, on the user's own connection;
                        // a slow statement waits with the offer to stop the script.
                        auto *query = new TZRScriptQuery(sender);
                        query->setConnection(DefaultConnection);
                        query->setReadOnly(true);
                        // Listed as script-made so Free accepts it; the cleanup at the end of the
                        // run skips queries, which stay with the control that owns them.
                        AddScriptCreated(query);
                        return QVariant::fromValue<QObject *>(query);
                    });
    Host.addRoutine(QStringLiteral("function Now: double;"),
                    [](HostCall &) { return QVariant(zrScriptDateTime(QDateTime::currentDateTime())); });
    Host.addRoutine(QStringLiteral("function Date: double;"), [](HostCall &) {
        return QVariant(zrScriptDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    });
    Host.addRoutine(QStringLiteral("function Time: double;"), [](HostCall &) {
        // The date is pinned to the TDateTime epoch so only the day fraction remains: 06:00 gives
        // 0.25.
        return QVariant(zrScriptDateTime(QDateTime(QDate(1899, 12, 30), QTime::currentTime())));
    });
    Host.addRoutine(QStringLiteral("function DateToStr(const DateTime: double): string;"), [](HostCall &c) {
        return QVariant(QLocale().toString(zrScriptFromDateTime(c.args.value(0).toDouble()).date(), QLocale::ShortFormat));
    });
    Host.addRoutine(QStringLiteral("function FormatDateTime(const Format: string; DateTime: TDateTime): string;"),
                    [](HostCall &c) {
                        const QVariant v = c.args.value(1);
                        // Accepts either a QDateTime or a TDateTime number for the second
                        // argument.
                        const QDateTime when = v.metaType().id() == QMetaType::QDateTime
                                                   ? v.toDateTime()
                                                   : zrScriptFromDateTime(v.toDouble());
                        return QVariant(QLocale().toString(when, zrScriptQtFormat(c.args.value(0).toString())));
                    });
    Host.addRoutine(QStringLiteral("function GetGlobalBuffer: string;"), [](HostCall &) { return QVariant(GlobalBuffer()); });
    Host.addRoutine(QStringLiteral("procedure SetGlobalBuffer(const Value: string);"), [](HostCall &c) {
        SetGlobalBuffer(c.args.value(0).toString());
        return QVariant();
    });

    TZRScriptImports::ImportClasses(Host, *this);

    Host.addVariable(QStringLiteral("Application"), QStringLiteral("TApplication"));
    Host.addVariable(QStringLiteral("Screen"), QStringLiteral("TScreen"));
    Host.addVariable(QStringLiteral("GlobalBuffer"), QStringLiteral("string"));
    // The variable's declared type is the host class of the object bound later by ExecuteImport,
    // so both must see the same ScriptSelf.
    Host.addVariable(QStringLiteral("Self"), TZRScriptImports::ClassNameFor(Host, ScriptSelf()));
    // With no parent form the variable is still declared, as TWinControl, so scripts that name
    // ParentForm still compile.
    if (QObject *form = ScriptParentForm())
        Host.addVariable(QStringLiteral("ParentForm"), TZRScriptImports::ParentFormClass(Host, form));
    else
        Host.addVariable(QStringLiteral("ParentForm"), QStringLiteral("TWinControl"));
    // Same list and order as ExecuteImport uses, so every declared variable gets a value.
    for (qv::Component *c : VariableComponents())
        Host.addVariable(c->name(), TZRScriptImports::ClassNameFor(Host, c));
}

void TZRPascalScript::ExecuteImport(qv::ps::ScriptEngine &Engine)
{
    // Each run starts with the current buffer; readBack in RunCardScript copies the script's final
    // value back.
    Engine.setVariable(QStringLiteral("GlobalBuffer"), GlobalBuffer());
    Engine.setVariable(QStringLiteral("Application"), TZRScriptImports::ApplicationObject(Engine.host()));
    Engine.setVariable(QStringLiteral("Screen"), TZRScriptImports::ScreenObject(Engine.host()));
    Engine.setVariable(QStringLiteral("Self"), QVariant::fromValue<QObject *>(ScriptSelf()));
    Engine.setVariable(QStringLiteral("ParentForm"), QVariant::fromValue<QObject *>(ScriptParentForm()));
    for (qv::Component *c : VariableComponents())
        Engine.setVariable(c->name(), QVariant::fromValue<QObject *>(c));
}

bool TZRPascalScript::IsScriptCreated(QObject *Object) const
{
    // A null pointer is never script-made.
    return Object && m_created.contains(Object);
}

QList<QObject *> TZRPascalScript::ScriptCreatedObjects() const
{
    QList<QObject *> list;
    // Objects already deleted elsewhere are left out, since their QPointer has become null.
    for (const QPointer<QObject> &o : m_created)
        if (o)
            list.append(o.data());
    return list;
}

void TZRPascalScript::ForgetScriptCreated(QObject *Object)
{
    // Dropping the entry before deletion keeps the end-of-run cleanup from deleting the object a
    // second time.
    m_created.removeAll(Object);
}

void TZRPascalScript::RunCardScript(bool CompileOnly)
{
    const QString text = Script().join(u'\n');
    // An empty script does nothing, and so does a run of this component that would nest inside its
    // own run in progress.
    if (text.trimmed().isEmpty() || m_running)
        return;
    m_running = true;
    // Guards the cleanup: if the component is destroyed while its script runs, Finish touches
    // nothing.
    QPointer<TZRPascalScript> alive(this);
    // Whatever leaves the run: the objects the script made and did not free go with it (queries stay
    // with the control that owns them), and the component may run again.
    struct Finish {
        TZRPascalScript *script;
        QPointer<TZRPascalScript> &alive;
        ~Finish()
        {
            // Finish is declared before the engine, so it runs after the engine is destroyed; the
            // script-made objects go last.
            if (!alive)
                return;
            for (const QPointer<QObject> &o : std::as_const(script->m_created))
                if (o && !qobject_cast<qv::data::Query *>(o.data()))
                    delete o.data();
            script->m_created.clear();
            script->m_running = false;
        }
    } finish{this, alive};

    // A new engine per run, so no compiled state or variable values carry over between runs.
    qv::ps::ScriptEngine engine;
    engine.setStepLimit(StepLimit());
    CompileImport(engine.host());
    if (!engine.compile(text)) {
        QString message = tr("Ошибка компиляции:");
        for (const qv::ps::CompileMessage &m : engine.messages())
            message += u'\n' + m.toString();
        // Compile errors go through ReportRunFailure with one line per engine message; Finish
        // still resets the running flag.
        ReportRunFailure(message);
        return;
    }
    // A compile-only run stops here, without binding values or running.
    if (CompileOnly)
        return;
    ExecuteImport(engine);
    // Only a string value is copied back, so a buffer the script left unassigned or of another
    // type keeps the old text.
    auto readBack = [&engine] {
        const QVariant buffer = engine.variable(QStringLiteral("GlobalBuffer"));
        if (buffer.metaType().id() == QMetaType::QString)
            SetGlobalBuffer(buffer.toString());
    };
    ZRScriptRun run;
    run.engine = &engine;
    run.clock.start();
    zrScriptRuns().append(&run);
    // Declared after run, so it is destroyed first and removes the pointer from the list before
    // the ZRScriptRun object dies.
    struct Unlist {
        ZRScriptRun *run;
        ~Unlist() { zrScriptRuns().removeAll(run); }
    } unlist{&run};
    try {
        engine.run();
    } catch (const qv::ps::ScriptError &e) {
        // The script's own error (also a run stopped as endless, or by the user): the card goes on.
        readBack();
        ReportRunFailure(run.stopped ? StoppedText() : e.text());
        return;
    } catch (...) {
        // The buffer is read back on every exit, so what the script stored before failing is kept.
        readBack();
        // What a routine raised after the user stopped the run ends the run only.
        if (run.stopped) {
            ReportRunFailure(StoppedText());
            return;
        }
        // A routine of the card refused (a save failing its check): that leaves the card operation too.
        throw;
    }
    // Normal end: the buffer is copied back, then Unlist and Finish clean up as the locals go.
    readBack();
}

void RegisterPascalScript()
{
    static bool registered = false;
    // Every call empties the buffer and registers the control class again; only the shutdown
    // routine is guarded by the static flag.
    SetGlobalBuffer(QString());
    zrobj::RegisterControlClass<TZRPascalScript>();
    if (registered)
        return;
    registered = true;
    // The post routine runs when the QCoreApplication is destroyed, and it is added once however
    // often this is called.
    qAddPostRoutine([] {
        zrobj::UnregisterScriptClass(TZRPascalScript::staticMetaObject);
        SetGlobalBuffer(QString());
    });
}
