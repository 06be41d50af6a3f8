// The host interface: classes bound to QObjects and to plain C++ objects, host routines, predeclared
// variables, and host exceptions.

#include "scripttest.h"
#include "testobjects.h"

#include "platform/pascalscript/scripthost.h"

#include <gtest/gtest.h>

#include <QMetaEnum>

#include <memory>
#include <stdexcept>

using qv::ps::HostCall;
using qv::ps::ScriptEngine;

namespace {

// A host with the test components: Self is a button, Other an edit box.
struct Components {
    // self is bound to the script's Self and other to Other; inner is set as self's child so
    // member chains have a second level.
    TTestButton self;
    TTestEdit other;
    TTestControl inner;

    // Gives inner the name FindChild looks for and the caption "in" that MemberChains reads
    // through Self.Child.
    Components()
    {
        inner.setObjectName(QStringLiteral("inner"));
        inner.setCaption(QStringLiteral("in"));
        self.setChild(&inner);
    }

    // The returned setup registers the classes, the two variables and Kill before compiling, and
    // only then fills bind, which stores the object values. setup() must run before bind is
    // called; an empty std::function throws std::bad_function_call.
    std::function<void(ScriptEngine &)> setup()
    {
        return [this](ScriptEngine &e) {
            e.host().addQObjectClass(&TTestButton::staticMetaObject);
            e.host().addQObjectClass(&TTestEdit::staticMetaObject);
            // Both variables are declared as TTestControl although the objects are a button and an
            // edit box, so is, as and casts must look at the run-time class.
            e.host().addVariable(QStringLiteral("Self"), QStringLiteral("TTestControl"));
            e.host().addVariable(QStringLiteral("Other"), QStringLiteral("TTestControl"));
            // Kill deletes the object it is given, which lets a test destroy a component while the
            // script still holds it.
            e.host().addRoutine(QStringLiteral("procedure Kill(Obj: TTestControl);"), [](HostCall &c) {
                delete c.args.value(0).value<QObject *>();
                return QVariant();
            });
            // bind captures this, so the Components object must outlive any call to it.
            bind = [this](ScriptEngine &engine) {
                engine.setVariable(QStringLiteral("Self"), QVariant::fromValue<QObject *>(&self));
                engine.setVariable(QStringLiteral("Other"), QVariant::fromValue<QObject *>(&other));
            };
        };
    }
    // Stays empty until the function returned by setup has run.
    std::function<void(ScriptEngine &)> bind;
};

// Runs source against the components; variables are bound after compiling.
QString runWith(Components &c, const QString &source)
{
    qv::ps::ScriptEngine engine;
    engine.setFormatSettings(scripttest::settings());
    QStringList lines;
    engine.host().addVariadicRoutine(QStringLiteral("WriteLn"), [&lines](HostCall &call) {
        QString line;
        for (const QVariant &v : call.args)
            line += scripttest::text(v);
        lines << line;
        return QVariant();
    });
    c.setup()(engine);
    if (!engine.compile(source)) {
        const qv::ps::CompileMessage m = engine.messages().value(0);
        return QStringLiteral("compile %1:%2: %3").arg(m.line).arg(m.column).arg(m.text);
    }
    // Variables get their values only after a successful compile, matching the order setup and
    // bind need.
    c.bind(engine);
    try {
        engine.run();
    } catch (const qv::ps::ScriptError &e) {
        lines << QStringLiteral("!%1@%2: %3").arg(e.className()).arg(e.line()).arg(e.message());
    }
    return lines.join(u'\n');
}

TEST(PascalHost, QObjectPropertiesAreReadAndWritten)
{
    Components c;
    // Self.Count reads 3 before any write, so Other.Caption becomes IntToStr(3 * 2) = "6".
    // Assigning Null stores a valid but null QVariant, which is what the check on value() below
    // tells apart from Unassigned.
    EXPECT_EQ(runWith(c, QStringLiteral(R"(begin
  Self.Caption := 'Hello';
  WriteLn(Self.Caption, ' ', Self.Count, ' ', Self.Enabled);
  Self.Enabled := not Self.Enabled;
  Self.Ratio := Self.Ratio + 2.5;
  Self.Value := Null;
  Other.Value := 'text';
  Other.Caption := IntToStr(Self.Count * 2);
end.)")),
              QStringLiteral("Hello 3 TRUE"));
    EXPECT_EQ(c.self.caption(), QStringLiteral("Hello"));
    EXPECT_FALSE(c.self.enabled());
    EXPECT_EQ(c.self.ratio(), 2.5);
    EXPECT_TRUE(c.self.value().isValid() && c.self.value().isNull());
    EXPECT_EQ(c.other.value(), QVariant(QStringLiteral("text")));
    EXPECT_EQ(c.other.caption(), QStringLiteral("6"));
}

TEST(PascalHost, AReadOnlyPropertyCannotBeWritten)
{
    Components c;
    // Writing a read-only property is a compile error, reported at the start of the designator
    // "Self".
    EXPECT_EQ(runWith(c, QStringLiteral("begin\n  Self.Count := 5;\nend.")),
              QStringLiteral("compile 2:3: Свойство 'Count' доступно только для чтения"));
}

TEST(PascalHost, MethodsAreCalled)
{
    Components c;
    c.self.setCaption(QStringLiteral("c"));
    // Describe is called both with and without parentheses; the second WriteLn shows that Reset
    // set Count to 0.
    EXPECT_EQ(runWith(c, QStringLiteral("begin WriteLn(Self.Add(2, 3), ' ', Self.Describe, ' ', Self.Describe()); "
                                        "Self.Reset; WriteLn(Self.Count); end.")),
              QStringLiteral("5 control c control c\n0"));
    // A call with the wrong number of arguments fails at compile time; only the "compile 1:"
    // prefix is fixed.
    EXPECT_EQ(runWith(c, QStringLiteral("begin Self.Add(1); end.")).left(10), QStringLiteral("compile 1:"));
    // Column 12 is the N of Nothing in "begin Self.Nothing", just after the dot.
    EXPECT_EQ(runWith(c, QStringLiteral("begin Self.Nothing; end.")),
              QStringLiteral("compile 1:12: У класса 'TTestControl' нет свойства или метода 'Nothing'"));
}

TEST(PascalHost, MemberChains)
{
    Components c;
    // inner has no child, so Self.Child.Child = nil is TRUE, and FindChild('none') gives nil. The
    // writes go through the chain to inner itself, and Self.Child := Other replaces self's child,
    // as the checks below show.
    EXPECT_EQ(runWith(c, QStringLiteral(R"(var x: TTestControl;
begin
  WriteLn(Self.Child.Caption, ' ', Self.Child.Child = nil, ' ', Self.FindChild('inner').Caption, ' ', Self.FindChild('none') = nil);
  Self.Child.Caption := 'changed';
  x := Self.Child;
  x.Ratio := 1.5;
  Self.Child := Other;
  Other.Child := nil;
end.)")),
              QStringLiteral("in TRUE in TRUE"));
    EXPECT_EQ(c.inner.caption(), QStringLiteral("changed"));
    EXPECT_EQ(c.inner.ratio(), 1.5);
    EXPECT_EQ(c.self.child(), &c.other);
}

TEST(PascalHost, IsAndAsFollowTheClassTree)
{
    Components c;
    // Self is TTestButton is TRUE because the run-time object is a button, while Self.Child is
    // inner, a plain TTestControl. Both the hard cast and as reach Click, so clicks ends at 2.
    EXPECT_EQ(runWith(c, QStringLiteral(R"(begin
  WriteLn(Self is TTestButton, ' ', Self is TTestControl, ' ', Self is TObject, ' ', Other is TTestButton, ' ', Self.Child is TTestButton);
  (Self as TTestButton).Kind := 'push';
  TTestButton(Self).Click;
  (Self as TTestButton).Click();
  if Other is TTestEdit then WriteLn('edit');
end.)")),
              QStringLiteral("TRUE TRUE TRUE FALSE FALSE\nedit"));
    EXPECT_EQ(c.self.kind(), QStringLiteral("push"));
    EXPECT_EQ(c.self.clicks, 2);
    EXPECT_EQ(runWith(c, QStringLiteral("begin\n  (Other as TTestButton).Click;\nend.")).section(u':', 0, 0),
              QStringLiteral("!EInvalidCast@2"));
    EXPECT_EQ(runWith(c, QStringLiteral("begin\n  TTestButton(Other).Click;\nend.")).section(u':', 0, 0),
              QStringLiteral("!EInvalidCast@2"));
    // Kind belongs to TTestButton only, so through Self's declared type TTestControl it is a
    // compile error.
    EXPECT_EQ(runWith(c, QStringLiteral("begin Self.Kind := 'x' end.")).left(10), QStringLiteral("compile 1:"));
}

TEST(PascalHost, EnumerationsAndVariantsOfQObjects)
{
    Components c;
    // Style prints as its ordinal and takes an integer; 2 is read back as Sunken below. Echo
    // passes Variants through: 5 + 1 = 6, 'x' stays a string and Null stays Null.
    EXPECT_EQ(
        runWith(c, QStringLiteral("begin WriteLn(Self.Style); Self.Style := 2; WriteLn(Self.Style, ' ', Self.Echo(5) + "
                                  "1, ' ', Self.Echo('x'), ' ', VarIsNull(Self.Echo(Null))) end.")),
        QStringLiteral("0\n2 6 x TRUE"));
    EXPECT_EQ(c.self.style(), TTestControl::Sunken);
}

TEST(PascalHost, DateTimePropertiesTravelAsTDateTime)
{
    Components c;
    // EncodeDate(2024, 5, 1) + 0.5 is noon of that day; the property holds a QDateTime and reads
    // back as a TDateTime that FormatDateTime prints.
    EXPECT_EQ(runWith(c, QStringLiteral("begin Self.Stamp := EncodeDate(2024, 5, 1) + 0.5; "
                                        "WriteLn(FormatDateTime('yyyy-mm-dd hh:nn', Self.Stamp)) end.")),
              QStringLiteral("2024-05-01 12:00"));
    EXPECT_EQ(c.self.stamp(), QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
}

TEST(PascalHost, ADestroyedObjectIsNoticed)
{
    Components c;
    auto *doomed = new TTestControl;
    c.self.setChild(doomed);
    EXPECT_EQ(
        runWith(c, QStringLiteral(
                       "var x: TTestControl;\nbegin\n  x := Self.Child;\n  Kill(x);\n  WriteLn(x.Caption);\nend."))
            .section(u':', 0, 0),
        QStringLiteral("!EAccessViolation@5"));
    // self must no longer point at the deleted object when c is destroyed.
    c.self.setChild(nullptr);
}

// A class that is not a QObject: members are callables.
struct Counter {
    // No QObject here: the class's callables reach a Counter only through the void pointer they
    // are given.
    QString name;
    int value = 0;
};

void addCounterClass(ScriptEngine &e, std::vector<std::unique_ptr<Counter>> &made, Counter &main)
{
    // addClass returns the class to fill in; property getters and setters get the object as void
    // *, methods get it as HostCall::self.
    qv::ps::ScriptClass &cls = e.host().addClass(QStringLiteral("TCounter"));
    cls.addProperty(
        QStringLiteral("Value"), QStringLiteral("Integer"),
        [](void *p) { return QVariant(static_cast<Counter *>(p)->value); },
        [](void *p, const QVariant &v) { static_cast<Counter *>(p)->value = v.toInt(); });
    // Name has only a getter, which makes it read-only to scripts, as the second run below checks.
    cls.addProperty(QStringLiteral("Name"), QStringLiteral("string"),
                    [](void *p) { return QVariant(static_cast<Counter *>(p)->name); });
    cls.addMethod(QStringLiteral("procedure Add(N: Integer)"), [](HostCall &c) {
        static_cast<Counter *>(c.self)->value += c.args.value(0).toInt();
        return QVariant();
    });
    cls.addMethod(QStringLiteral("function Twice: Integer"),
                  [](HostCall &c) { return QVariant(static_cast<Counter *>(c.self)->value * 2); });
    // An ObjectRef pairs the class with a raw object pointer; both lambdas below build one to hand
    // a Counter to the script.
    const qv::ps::ScriptClass *clsPtr = &cls;
    // made owns every Counter that TCounter.Create makes, so they outlive the run and can be
    // checked afterwards; made must outlive the engine.
    cls.addConstructor(QStringLiteral("constructor Create(const AName: string)"), [&made, clsPtr](HostCall &c) {
        made.push_back(std::make_unique<Counter>());
        made.back()->name = c.args.value(0).toString();
        return QVariant::fromValue(qv::ps::ObjectRef{clsPtr, made.back().get()});
    });
    // MainCounter gives the test's own counter, so the script's changes land in main: 7 from Add
    // plus 1 makes 8.
    e.host().addRoutine(QStringLiteral("function MainCounter: TCounter;"), [&main, clsPtr](HostCall &) {
        return QVariant::fromValue(qv::ps::ObjectRef{clsPtr, &main});
    });
}

TEST(PascalHost, PlainCppClasses)
{
    std::vector<std::unique_ptr<Counter>> made;
    Counter main;
    main.name = QStringLiteral("main");
    // For c: Create('a'), Add(5) gives 5, Value * 2 gives 10 and Twice reads 20, which is the
    // first output line.
    const QString out = scripttest::run(QStringLiteral(R"(var c: TCounter;
begin
  c := TCounter.Create('a');
  c.Add(5);
  c.Value := c.Value * 2;
  WriteLn(c.Name, ' ', c.Value, ' ', c.Twice, ' ', c is TCounter);
  MainCounter.Add(7);
  MainCounter.Value := MainCounter.Value + 1;
  WriteLn(MainCounter.Name);
end.)"),
                                        [&](ScriptEngine &e) { addCounterClass(e, made, main); });
    EXPECT_EQ(out, QStringLiteral("a 10 20 TRUE\nmain"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->value, 10);
    EXPECT_EQ(main.value, 8);
    EXPECT_EQ(scripttest::run(QStringLiteral("begin MainCounter.Name := 'x' end."),
                              [&](ScriptEngine &e) { addCounterClass(e, made, main); }),
              QStringLiteral("compile 1:7: Свойство 'Name' доступно только для чтения"));
    // Secret has an empty getter and only a setter, so reading it in WriteLn is the compile error
    // at column 52, after the write was accepted.
    EXPECT_EQ(scripttest::run(QStringLiteral("begin MainCounter.Secret := 5; WriteLn(MainCounter.Secret) end."),
                              [&](ScriptEngine &e) {
                                  addCounterClass(e, made, main);
                                  e.host()
                                      .findClass(QStringLiteral("TCounter"))
                                      ->addProperty(QStringLiteral("Secret"), QStringLiteral("Integer"), {},
                                                    [](void *p, const QVariant &v) {
                                                        static_cast<Counter *>(p)->value = v.toInt();
                                                    });
                              }),
              QStringLiteral("compile 1:52: Свойство 'Secret' доступно только для записи"));
}

TEST(PascalHost, AQObjectMayHaveHandWrittenMembers)
{
    TTestControl control;
    control.setCaption(QStringLiteral("glued"));
    const QString out =
        scripttest::run(QStringLiteral("begin WriteLn(Widget.Text); Widget.Text := 'new' end."), [&](ScriptEngine &e) {
            e.host()
                .addClass(QStringLiteral("TGlue"))
                .addProperty(
                    QStringLiteral("Text"), QStringLiteral("string"),
                    [](void *p) { return QVariant(static_cast<TTestControl *>(static_cast<QObject *>(p))->caption()); },
                    [](void *p, const QVariant &v) {
                        static_cast<TTestControl *>(static_cast<QObject *>(p))->setCaption(v.toString());
                    });
            e.host().addRoutine(QStringLiteral("function Widget: TGlue;"),
                                [&control](HostCall &) { return QVariant::fromValue<QObject *>(&control); });
        });
    EXPECT_EQ(out, QStringLiteral("glued"));
    EXPECT_EQ(control.caption(), QStringLiteral("new"));
}

TEST(PascalHost, HostRoutines)
{
    // Twice writes its var argument back through c.args[0]. Join is declared from separate
    // parameter and result lists rather than a Pascal header. Kind names the type a Variant
    // arrives with, so an integer literal shows as qlonglong.
    auto setup = [](ScriptEngine &e) {
        e.host().addRoutine(QStringLiteral("procedure Twice(var X: Integer);"), [](HostCall &c) {
            c.args[0] = c.args[0].toInt() * 2;
            return QVariant();
        });
        e.host().addRoutine(
            QStringLiteral("Join"),
            {{QStringLiteral("A"), QStringLiteral("string")}, {QStringLiteral("B"), QStringLiteral("string")}},
            QStringLiteral("string"),
            [](HostCall &c) { return QVariant(c.args[0].toString() + u'+' + c.args[1].toString()); });
        e.host().addRoutine(QStringLiteral("function Kind(const V: Variant): string;"), [](HostCall &c) {
            const QVariant &v = c.args[0];
            return QVariant(!v.isValid() ? QStringLiteral("unassigned")
                            : v.isNull() ? QStringLiteral("null")
                                         : QString::fromLatin1(v.typeName()));
        });
        e.host().addRoutine(QStringLiteral("function Now: Double;"), [](HostCall &) { return QVariant(42.0); });
    };
    // JOIN finds Join because names are case-insensitive; Now here is the host routine, printing
    // 42.
    EXPECT_EQ(scripttest::run(QStringLiteral(R"(var n: Integer;
begin
  n := 4; Twice(n); WriteLn(n);
  WriteLn(Join('a', 'b'), ' ', JOIN('c', 'd'));
  WriteLn(Kind(Null), ' ', Kind(Unassigned), ' ', Kind(1), ' ', Kind('s'), ' ', Kind(True));
  WriteLn(Now);
end.)"),
                              setup),
              QStringLiteral("8\na+b c+d\nnull unassigned qlonglong QString bool\n42"));
    // A literal cannot bind to a var parameter, so this is a compile error.
    EXPECT_EQ(scripttest::run(QStringLiteral("begin Twice(3) end."), setup).left(10), QStringLiteral("compile 1:"));
}

// HostFailure derives from std::runtime_error only, while CheckFailure derives from qv::Exception;
// the test below covers both kinds.
struct HostFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CheckFailure : qv::Exception {
    using qv::Exception::Exception;
};

TEST(PascalHost, HostExceptionsLeaveTheRunUnchanged)
{
    QStringList lines;
    ScriptEngine engine;
    engine.host().addVariadicRoutine(QStringLiteral("WriteLn"), [&lines](HostCall &call) {
        lines << call.args.value(0).toString();
        return QVariant();
    });
    engine.host().addRoutine(QStringLiteral("procedure Fail(const Why: string);"),
                             [](HostCall &c) -> QVariant { throw HostFailure(c.args[0].toString().toStdString()); });
    engine.host().addRoutine(QStringLiteral("procedure Check;"), [](HostCall &) -> QVariant {
        throw CheckFailure(QStringLiteral("Поле 'Имя' должно иметь значение"));
    });

    // The finally block runs while the host exception passes through, and run rethrows it with its
    // own C++ type.
    ASSERT_TRUE(engine.compile(QStringLiteral("begin try Fail('disk'); finally WriteLn('cleanup'); end; end.")));
    EXPECT_THROW(engine.run(), HostFailure);
    EXPECT_EQ(lines, QStringList{QStringLiteral("cleanup")});

    lines.clear();
    // on E: Exception catches a qv::Exception from the host and sees its message; the bare raise
    // then passes on the CheckFailure itself.
    ASSERT_TRUE(engine.compile(
        QStringLiteral("begin try Check; except on E: Exception do begin WriteLn(E.Message); raise; end; end; end.")));
    try {
        engine.run();
        FAIL() << "no exception";
    } catch (const CheckFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Поле 'Имя' должно иметь значение"));
    }
    EXPECT_EQ(lines, QStringList{QStringLiteral("Поле 'Имя' должно иметь значение")});

    // A plain except also handles a host exception that is not a qv::Exception, and the script
    // goes on after it.
    lines.clear();
    ASSERT_TRUE(
        engine.compile(QStringLiteral("begin try Fail('x'); except WriteLn('handled'); end; WriteLn('on'); end.")));
    engine.run();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("handled"), QStringLiteral("on")}));
}

TEST(PascalHost, PredeclaredVariables)
{
    ScriptEngine engine;
    engine.host().addVariable(QStringLiteral("GlobalBuffer"), QStringLiteral("string"));
    engine.host().addVariable(QStringLiteral("Limit"), QStringLiteral("Integer"));
    // The script spells the host variables in other cases, and hasVariable below takes lower case:
    // names match case-insensitively.
    ASSERT_TRUE(engine.compile(QStringLiteral("begin\n  GLOBALBUFFER := GlobalBuffer + '+out' + IntToStr(limit);\n  if "
                                              "Limit > 5 then raise Exception.Create('late');\nend.")));
    EXPECT_TRUE(engine.hasVariable(QStringLiteral("globalbuffer")));
    // Host variables take their values between compile and run.
    engine.setVariable(QStringLiteral("GlobalBuffer"), QStringLiteral("in"));
    engine.setVariable(QStringLiteral("Limit"), 3);
    engine.run();
    EXPECT_EQ(engine.variable(QStringLiteral("GlobalBuffer")).toString(), QStringLiteral("in+out3"));

    // the value written before a run-time error is still there
    engine.setVariable(QStringLiteral("Limit"), 9);
    EXPECT_THROW(engine.run(), qv::ps::ScriptError);
    EXPECT_EQ(engine.variable(QStringLiteral("GlobalBuffer")).toString(), QStringLiteral("in+out3+out9"));

    // Setting a name the host never declared throws.
    EXPECT_THROW(engine.setVariable(QStringLiteral("Missing"), 1), qv::Exception);
}

TEST(PascalHost, ScriptGlobalsStartAfreshEachRun)
{
    ScriptEngine engine;
    engine.host().addVariable(QStringLiteral("Runs"), QStringLiteral("Integer"));
    // n is a script global, reset to 0 at each run, so Runs grows 0 + 1 = 1 and then 1 + 1 = 2
    // instead of 1 + 2 = 3; n is still readable after the run.
    ASSERT_TRUE(engine.compile(QStringLiteral("var n: Integer; begin n := n + 1; Runs := Runs + n; end.")));
    engine.run();
    engine.run();
    EXPECT_EQ(engine.variable(QStringLiteral("Runs")).toInt(), 2);
    EXPECT_EQ(engine.variable(QStringLiteral("n")).toInt(), 1);
}

// A list of strings with an indexed default property and a named indexed one.
struct StringListFixture {
    QStringList items{QStringLiteral("a"), QStringLiteral("b")};
    void add(ScriptEngine &e)
    {
        qv::ps::ScriptClass &cls = e.host().addClass(QStringLiteral("TList"));
        // getAt raises a ScriptError of class EStringListError for an index outside the list,
        // which the script sees as a run-time error, as the L[5] case shows.
        auto getAt = [](void *p, const QVariant &i) -> QVariant {
            auto *l = static_cast<QStringList *>(p);
            const int k = i.toInt();
            if (k < 0 || k >= l->size())
                throw qv::ps::ScriptError(QStringLiteral("EStringListError"), QStringLiteral("index %1").arg(k));
            return l->at(k);
        };
        auto setAt = [](void *p, const QVariant &i, const QVariant &v) { (*static_cast<QStringList *>(p))[i.toInt()] = v.toString(); };
        // The last argument makes Strings the default property, so L[1] means L.Strings[1].
        cls.addIndexedProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"), getAt, setAt, true);
        // Upper has no setter, which makes it read-only.
        cls.addIndexedProperty(QStringLiteral("Upper"), QStringLiteral("Integer"), QStringLiteral("string"),
                               [](void *p, const QVariant &i) -> QVariant {
                                   return static_cast<QStringList *>(p)->value(i.toInt()).toUpper();
                               });
        // the list, through a routine: a designator that is a call takes selectors too
        e.host().addRoutine(QStringLiteral("function L: TList;"), [this, &e](HostCall &) {
            return QVariant::fromValue(qv::ps::ObjectRef{e.host().findClass(QStringLiteral("TList")), &items});
        });
        e.host().addConstant(QStringLiteral("clRed"), 255);
        e.host().addConstant(QStringLiteral("Greeting"), QStringLiteral("hi"));
        // 1 shl 40 = 1099511627776, a value beyond the Integer range, printed in full.
        e.host().addConstant(QStringLiteral("Big"), qint64(1) << 40);
        // Adds each key of Qt::GlobalColor with the prefix "qt", so the script's qtred is Qt::red,
        // 7.
        e.host().addEnumConstants(QMetaEnum::fromType<Qt::GlobalColor>(), QStringLiteral("qt"));
    }
};

TEST(PascalHost, IndexedPropertiesAndHostConstants)
{
    struct Case {
        const char *source;
        const char *out;
    } cases[] = {
        {"WriteLn(L.Strings[0], L[1], L.Upper[1])", "abB"},
        {"L[0] := 'x' + L.Strings[1]; L.Strings[1] := 'y'; WriteLn(L[0], L[1])", "xby"},
        {"WriteLn(clRed, ' ', Greeting, ' ', Big, ' ', qtred)", "255 hi 1099511627776 7"},
        {"WriteLn(L[5])", "!EStringListError@1: index 5"},
        {"L.Upper[0] := 'z'", "compile 1:1: Свойство 'Upper' доступно только для чтения"},
        {"WriteLn(L.Strings)", "compile 1:18: Свойство 'Strings' требует индекса: Strings[...]"},
        {"L['a'] := ''", "compile 1:3: Несовместимые типы: 'Integer' и 'Char'"},
        {"clRed := 1", "compile 1:1: Левой части нельзя присвоить значение"},
    };
    for (const Case &c : cases) {
        // A fresh fixture per case, so the writes of one case do not change the list for the next.
        StringListFixture f;
        const QString out = scripttest::run(QString::fromUtf8(c.source), [&f](ScriptEngine &e) { f.add(e); });
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.source;
    }
}

} // namespace
