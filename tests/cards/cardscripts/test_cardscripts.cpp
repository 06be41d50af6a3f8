// Card scripts on the instance card: the routines, variables and classes a script sees, the card events
// that run script components, the card's own routines, and what happens when a script fails.

#include "instancecardtest.h"

#include "cards/card/tfminstancecard.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cards/scripting/zrscript.h"
#include "cards/scripting/zrscriptimports.h"
#include "platform/controls/panel.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/query.h"
#include "platform/pascalscript/scriptengine.h"
#include "qvtest.h"
#include "scriptstopper.h"
#include "shell/datamodule/defaultconnection.h"
#include "shell/main/tmainform.h"

#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// A script component block of a layout; lines are the script's lines.
QString scriptBlock(const QString &name, const QString &actions, const QString &target, const QStringList &lines)
{
    // Each block opens with the component's name, class and fixed placement; Actions is always
    // written, even as an empty set '[]', while the TargetControl and Script.Strings lines are
    // added only when a target or lines are given.
    QString text = QStringLiteral("  object %1: TZRPascalScript\n    Left = 490\n    Top = 40\n").arg(name);
    // An empty target leaves the TargetControl line out, so event scripts such as load, saving or
    // close run with no control bound to them.
    if (!target.isEmpty())
        text += QStringLiteral("    TargetControl = %1\n").arg(target);
    text += QStringLiteral("    Actions = [%1]\n").arg(actions);
    if (!lines.isEmpty()) {
        text += QStringLiteral("    Script.Strings = (");
        for (const QString &line : lines)
            text += QStringLiteral("\n      '%1'").arg(QString(line).replace(u'\'', QStringLiteral("''")));
        text += QStringLiteral(")\n");
    }
    // Every block is closed with its own end, so blocks can simply be concatenated into one
    // layout.
    return text + QStringLiteral("  end\n");
}

// Fixture for scripts on the article card: before each test it makes TZRPascalScript known to
// layouts, empties the shared buffer and sets the default connection to the admin connection, and
// afterwards it undoes these and restores the step limit.
class CardScripts : public InstanceCardTest {
protected:
    void SetUp() override
    {
        InstanceCardTest::SetUp();
        // Without this registration a layout block naming TZRPascalScript would give no script
        // component on the card.
        zrobj::RegisterScriptClass(TZRPascalScript::staticMetaObject, zrobj::CardFactory<TZRPascalScript>(), 4);
        // The buffer is shared between runs and between cards, so each test starts from an empty
        // one.
        SetGlobalBuffer(QString());
        DefaultConnection = &m_admin;
    }
    void TearDown() override
    {
        // The default connection is cleared before the base teardown runs.
        DefaultConnection = nullptr;
        // Puts back the limit captured in m_steps, since the endless-loop tests lower it to stop
        // their scripts quickly.
        TZRPascalScript::SetStepLimit(m_steps);
        SetGlobalBuffer(QString());
        InstanceCardTest::TearDown();
    }

    // The controls of the article card and the script components given.
    QString layout(const QString &scripts = QString()) const
    {
        // Every layout holds the title and lead text controls, the authors grid and zsRun bound to
        // zrLead with no actions, so run() always finds a component; extra blocks go after these
        // and so come later in component order, which is why the first test counts 4 components on
        // zrTitle's owner.
        return layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                          controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 56) +
                          controlBlock(QStringLiteral("zrAuthors"), QStringLiteral("TCardTestGrid"), dAuthors, 104, 60) +
                          scriptBlock(QStringLiteral("zsRun"), QString(), QStringLiteral("zrLead"), {}) + scripts);
    }
    TTestTextControl *text(TfrmInstanceCard &card, const QString &alias)
    {
        // Gives null when the alias has no control or the control is not a TTestTextControl;
        // callers dereference the result, so the alias must be one of the layout's text controls.
        return qobject_cast<TTestTextControl *>(card.FindAttribControl(alias, false));
    }
    // Runs a script through the layout's component zsRun (its target is zrLead).
    void run(TfrmInstanceCard &card, const QString &script)
    {
        // zsRun's target is zrLead, so Self inside the script is zrLead; the first test expects
        // Self.Name to be 'zrLead'.
        auto *component = qobject_cast<TZRPascalScript *>(card.pRoot->findComponent(QStringLiteral("zsRun")));
        ASSERT_NE(component, nullptr);
        // The text is split at newlines into the script's lines, so error positions count lines of
        // this string, as in the '(3:3)' reported for a raise on its third line.
        component->SetScript(script.split(u'\n'));
        // Failures come back either as boxes, read with takeBoxes, or as a qv::Exception thrown
        // out of run(), as the refused-save and unknown-alias tests expect.
        component->ExecuteScript(false);
    }
    QString stored(int id, const QString &alias)
    {
        qv::xml::XmlDocument doc;
        // The instance is read back from storage rather than from the card, so the value checked
        // is the one that was saved.
        exchange->LoadInstanceXML(articleType, id, doc);
        return valueOf(doc, alias);
    }

    // Taken when the fixture is built, before any test changes the limit, so TearDown can restore
    // it.
    qint64 m_steps = TZRPascalScript::StepLimit();
};

TEST_F(CardScripts, RoutinesVariablesAndClassesGiveWhatTheScriptAsksFor)
{
    storeLayout(articleType, layout());
    const int id = newArticle(QStringLiteral("Первая"));
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    // The title control is given its value so the cases reading zrTitle.STRINGVALUE and
    // ATTRIBVALUE find 'Первая' there.
    text(card, aTitle)->SetValue(QStringLiteral("Первая"));
    // Each case pairs a script with the buffer it must leave; for example the path case expects
    // '.gz' + 'c.tar.gz' + '/tmp/a.b/' + '|' + '', since only the last dot of the name counts and
    // the dot in the folder a.b gives 'c' no extension.
    struct Case {
        // In the list case, Add, Insert and Add give a,b,c, Delete(2) leaves a,b, b becomes b!,
        // CommaText appends 'x y', so Count is 3, Text is three lines and IndexOf('x y') is 2.
        QString script;
        // ATTRIBVALUE gives an empty string both for an unknown alias and for the authors grid,
        // hence the expected '||'.
        QString buffer;
    } const cases[] = {
        // a main block without begin and end
        {QStringLiteral("GlobalBuffer := 'plain'"), QStringLiteral("plain")},
        {QStringLiteral("GlobalBuffer := ExtractFileExt('/tmp/a.b/c.tar.gz') + ExtractFileName('/tmp/a.b/c.tar.gz') + "
                        "ExtractFilePath('/tmp/a.b/c.tar.gz') + '|' + ExtractFileExt('/tmp/a.b/c')"),
         QStringLiteral(".gzc.tar.gz/tmp/a.b/|")},
        {QStringLiteral("GlobalBuffer := StringReplace('aXbxc', 'x', '-')"), QStringLiteral("a-b-c")},
        {QStringLiteral("if VarIsNull(Null) and not VarIsNull(1) and (VarToStr(Null) = '') then GlobalBuffer := 'null'"),
         QStringLiteral("null")},
        {QStringLiteral("SetGlobalBuffer('set');\nGlobalBuffer := GetGlobalBuffer + '!'"), QStringLiteral("set!")},
        {QStringLiteral("GlobalBuffer := FormatDateTime('dd.mm.yyyy hh:nn', 45000.5)"), QStringLiteral("15.03.2023 12:00")},
        {QStringLiteral("if (Trunc(Now) = Trunc(Date)) and (Time < 1) and (DateToStr(Date) <> '') then GlobalBuffer := 'today'"),
         QStringLiteral("today")},
        {QStringLiteral("GlobalBuffer := Self.Name + ',' + zrTitle.STRINGVALUE + ',' + ParentForm.ATTRIBVALUE('%1')").arg(aTitle),
         QStringLiteral("zrLead,Первая,Первая")},
        {QStringLiteral("GlobalBuffer := IntToStr(ParentForm.IDINSTANCE) + ',' + IntToStr(ParentForm.IDBASETYPE)"),
         QStringLiteral("%1,%2").arg(id).arg(articleType)},
        {QStringLiteral("GlobalBuffer := ParentForm.ATTRIBVALUE('nosuch') + '|' + ParentForm.ATTRIBVALUE('%1') + '|'").arg(dAuthors),
         QStringLiteral("||")},
        {QStringLiteral("GlobalBuffer := ParentForm.ATTRIBCONTROL('%1').STRINGVALUE;\n"
                        "if ParentForm.ATTRIBCONTROL('nosuch') = nil then GlobalBuffer := GlobalBuffer + ' nil'")
             .arg(aTitle),
         QStringLiteral("Первая nil")},
        {QStringLiteral("var L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.Add('b'); L.Insert(0, 'a'); L.Add('c'); "
                        "L.Delete(2);\n  L[1] := L.Strings[1] + '!';\n  L.CommaText := L.CommaText + ',\"x y\"';\n"
                        "  GlobalBuffer := IntToStr(L.Count) + L.Text + IntToStr(L.IndexOf('x y'));\n  L.Free;\nend."),
         QStringLiteral("3a\nb!\nx y\n2")},
        {QStringLiteral("GlobalBuffer := zrTitle.Owner.FindComponent('zrLead').Name + ' ' + zrTitle.Owner.Components[0].Name + "
                        "' ' + IntToStr(zrTitle.Owner.ComponentCount)"),
         QStringLiteral("zrLead zrTitle 4")},
        {QStringLiteral("zrTitle.Font.Bold := True; zrTitle.Hide;\nif zrTitle.Font.Bold and not zrTitle.Visible then "
                        "GlobalBuffer := 'styled';\nzrTitle.Show; zrTitle.Font.Bold := False"),
         QStringLiteral("styled")},
        {QStringLiteral("GlobalBuffer := IntToStr(clRed) + IntToStr(mrYes) + IntToStr(MB_YESNO) + IntToStr(alClient) + "
                        "IntToStr(IDNO)"),
         QStringLiteral("2556457")},
        {QStringLiteral("if (Screen.Width > 0) and (Application.ExeName <> '') then GlobalBuffer := 'app'"),
         QStringLiteral("app")},
        {QStringLiteral("if (zrTitle is TZRAttributeControl) and (zsRun is TZRPascalScript) and not zrTitle.ISNULL then "
                        "GlobalBuffer := 'classes'"),
         QStringLiteral("classes")},
    };
    // The buffer is emptied before each case, so a script that never assigns leaves it empty and
    // fails against its expected text.
    for (const Case &c : cases) {
        SetGlobalBuffer(QString());
        run(card, c.script);
        EXPECT_EQ(GlobalBuffer(), c.buffer) << c.script.toStdString();
        // A case that shows any box, warning or runtime error, fails and names its script.
        EXPECT_EQ(takeBoxes(), QStringList()) << c.script.toStdString();
    }
    // The styling case hides and shows zrTitle again; the title must end up visible unless the
    // card itself was never shown.
    EXPECT_TRUE(text(card, aTitle)->isVisible() || !card.isVisible());

    // the information box and the question
    answers = {mrYes};
    // With the prepared answer mrYes, MsgConfirm gives true; the information box and the question
    // are both recorded, in that order.
    run(card, QStringLiteral("ShowMessage('hello');\nif MsgConfirm('sure?') then GlobalBuffer := 'yes'"));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("yes"));
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("hello"), QStringLiteral("sure?")}));
}

TEST_F(CardScripts, CardEventsRunTheirScriptsInComponentOrder)
{
    // Each event script appends its own tag and a semicolon, so the buffer lists the events in the
    // order they ran.
    auto append = [](const QString &what) { return QStringList{QStringLiteral("GlobalBuffer := GlobalBuffer + '%1;'").arg(what)}; };
    // zsLoad2 carries two actions, so it runs both on load and on close, each time after the
    // single-action component placed before it.
    storeLayout(articleType,
                layout(scriptBlock(QStringLiteral("zsLoad"), QStringLiteral("saInstanceLoad"), QString(), append(QStringLiteral("load"))) +
                       scriptBlock(QStringLiteral("zsChanged"), QStringLiteral("saControlChanged"), QStringLiteral("zrLead"),
                                   append(QStringLiteral("changed"))) +
                       scriptBlock(QStringLiteral("zsSaving"), QStringLiteral("saInstanceSaving"), QString(), append(QStringLiteral("saving"))) +
                       scriptBlock(QStringLiteral("zsSaved"), QStringLiteral("saInstanceSaved"), QString(), append(QStringLiteral("saved"))) +
                       scriptBlock(QStringLiteral("zsClose"), QStringLiteral("saFormClose"), QString(), append(QStringLiteral("close"))) +
                       scriptBlock(QStringLiteral("zsLoad2"), QStringLiteral("saInstanceLoad, saFormClose"), QString(),
                                   append(QStringLiteral("load2")))));
    const int id = newArticle(QStringLiteral("События"));
    TfrmInstanceCard card;
    // Values put into the controls while loading fire change scripts too, so only the end of the
    // buffer is checked for the load order.
    card.OpenInstance(id, articleType, false);
    // (the values put into the controls while loading report their changes too)
    EXPECT_TRUE(GlobalBuffer().endsWith(QStringLiteral("load;load2;"))) << GlobalBuffer().toStdString();

    SetGlobalBuffer(QString());
    // A change of zrTitle fires nothing, since zsChanged's target is zrLead only.
    text(card, aTitle)->SetNewValue(QStringLiteral("не цель"));
    EXPECT_EQ(GlobalBuffer(), QString());
    text(card, aLead)->SetNewValue(QStringLiteral("цель"));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("changed;"));

    SetGlobalBuffer(QString());
    // Saving runs the saving scripts before the saved ones, and the stored lead shows the change
    // was written.
    card.SaveValues();
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("saving;saved;"));
    EXPECT_EQ(stored(id, aLead), QStringLiteral("цель"));

    SetGlobalBuffer(QString());
    // CanClose runs the close scripts in component order, zsClose before zsLoad2, and with no
    // abort the card may close.
    EXPECT_TRUE(card.CanClose());
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("close;load2;"));
    EXPECT_EQ(takeBoxes(), QStringList());
}

TEST_F(CardScripts, AbortKeepsAClosingCardOpen)
{
    // The close script aborts only for a stored instance, IDINSTANCE > 0, so the same layout still
    // lets a new card close.
    storeLayout(articleType, layout(scriptBlock(QStringLiteral("zsClose"), QStringLiteral("saFormClose"), QString(),
                                                {QStringLiteral("if ParentForm.IDINSTANCE > 0 then ParentForm.ABORT")})));
    const int id = newArticle(QStringLiteral("Не закроется"));
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    // ABORT makes CanClose refuse and leaves MayClose false.
    EXPECT_FALSE(card.CanClose());
    EXPECT_FALSE(card.MayClose);
    // a new instance has no close scripts
    TfrmInstanceCard fresh;
    fresh.OpenInstance(0, articleType, false);
    // Modified is cleared so CanClose is decided without pending changes on the new card.
    fresh.Modified = false;
    EXPECT_TRUE(fresh.CanClose());
}

TEST_F(CardScripts, ARefusedSaveLeavesTheCardOperationThatRanTheScript)
{
    // With the title required, saving a new card that has no title fails with the required-value
    // message checked below.
    sql("update MD_BaseAttribs set AllowNull = false where BaseAttribAlias = :a", {aTitle});
    storeLayout(articleType, layout(scriptBlock(QStringLiteral("zsChanged"), QStringLiteral("saControlChanged"),
                                                QStringLiteral("zrLead"), {QStringLiteral("ParentForm.SAVECHANGES")})));
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    // The failed save inside SAVECHANGES stops the script after 'before' and leaves run() as a
    // qv::Exception, so 'after' is never assigned.
    try {
        run(card, QStringLiteral("GlobalBuffer := 'before';\nParentForm.SAVECHANGES;\nGlobalBuffer := 'after'"));
        FAIL() << "the save was not refused";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Свойство \"Title\" должно иметь значение"));
    }
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("before"));
    // the change that fired the script fails with it
    EXPECT_THROW(text(card, aLead)->SetNewValue(QStringLiteral("x")), qv::Exception);
    // No save succeeded, so the card keeps instance id 0.
    EXPECT_EQ(card.IdInstance, 0);
    EXPECT_EQ(takeBoxes(), QStringList());
}

TEST_F(CardScripts, ValueLoadsAndNewValueChanges)
{
    storeLayout(articleType, layout());
    const int id = newArticle(QStringLiteral("Старое"));
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    // VALUE sets the control as if loaded and leaves it unmodified, while NEWVALUE marks a change;
    // only the modified lead is saved, the stored title stays 'Старое'.
    run(card, QStringLiteral("zrTitle.VALUE := 'Не сохранится';\nzrLead.NEWVALUE := 'Сохранится'"));
    EXPECT_FALSE(text(card, aTitle)->GetModified());
    EXPECT_TRUE(text(card, aLead)->GetModified());
    card.SaveValues();
    EXPECT_EQ(stored(id, aTitle), QStringLiteral("Старое"));
    EXPECT_EQ(stored(id, aLead), QStringLiteral("Сохранится"));
}

TEST_F(CardScripts, GlobalBufferPassesBetweenRunsAndCardsAlsoAfterAnError)
{
    storeLayout(articleType, layout());
    TfrmInstanceCard first;
    first.OpenInstance(0, articleType, false);
    TfrmInstanceCard second;
    second.OpenInstance(0, articleType, false);
    run(first, QStringLiteral("GlobalBuffer := GlobalBuffer + 'a'"));
    // The 'b' appended before the raise is kept, so the buffer reads 'ab' across two cards even
    // though this run failed.
    run(second, QStringLiteral("begin\n  GlobalBuffer := GlobalBuffer + 'b';\n  raise Exception.Create('сбой');\nend."));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("ab"));
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front(), QStringLiteral("[Ошибка выполнения] (3:3): сбой"));
    run(first, QStringLiteral("GlobalBuffer := GlobalBuffer + 'c'"));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("abc"));
    first.Modified = second.Modified = false;
}

TEST_F(CardScripts, AScriptThatChangesItsOwnTargetDoesNotRunAgain)
{
    storeLayout(articleType,
                layout(scriptBlock(QStringLiteral("zsChanged"), QStringLiteral("saControlChanged"), QStringLiteral("zrLead"),
                                   {QStringLiteral("GlobalBuffer := GlobalBuffer + 'r';"),
                                    QStringLiteral("zrLead.NEWVALUE := zrLead.STRINGVALUE + '!'")})));
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    // The script sets zrLead itself; a single 'r' and the value 'x!' show that this nested change
    // did not fire zsChanged a second time.
    text(card, aLead)->SetNewValue(QStringLiteral("x"));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("r"));
    EXPECT_EQ(text(card, aLead)->GetStringValue(), QStringLiteral("x!"));
    card.Modified = false;
}

TEST_F(CardScripts, CompileErrorsAndRefusedMembersShowAWarningAndTheCardGoesOn)
{
    storeLayout(articleType, layout());
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    // The cases cover a syntax error, an external routine declaration, members the script classes
    // do not expose, a dataset field used as a component and freeing an object the script did not
    // create; warnings are matched by prefix, so where only '(1:' is given the column is left
    // open.
    struct Case {
        QString script;
        QString warning;
    } const cases[] = {
        {QStringLiteral("GlobalBuffer := ;"),
         QStringLiteral("Ошибка компиляции:\n[Ошибка] (1:17): Ожидается выражение, а найдено ';'")},
        {QStringLiteral("function Sys(const C: PChar): Integer; external 'libc.so.6' name 'system';\nbegin Sys('true') end."),
         QStringLiteral("Ошибка компиляции:\n[Ошибка] (1:")},
        {QStringLiteral("var L: TStringList;\nbegin\n  L := TStringList.Create;\n  L.LoadFromFile('/etc/passwd')\nend."),
         QStringLiteral("Ошибка компиляции:\n[Ошибка] (4:5): У класса 'TStringList' нет свойства или метода 'LoadFromFile'")},
        {QStringLiteral("Application.HelpCommand(0, 0)"),
         QStringLiteral("Ошибка компиляции:\n[Ошибка] (1:13): У класса 'TApplication' нет свойства или метода 'HelpCommand'")},
        // a field stands under TComponent without being a component: its members are refused, not misread
        {QStringLiteral("var Q: TADOQuery; begin Q := CreateADOQuery(Self); Q.SQL := 'select 1 as n'; Q.Open; "
                        "GlobalBuffer := Q.FieldByName('n').Name end."),
         QStringLiteral("[Ошибка выполнения] (1:")},
        {QStringLiteral("zrTitle.Free"),
         QStringLiteral("[Ошибка выполнения] (1:1): Сценарий может освобождать только созданные им объекты")},
    };
    for (const Case &c : cases) {
        // The buffer is set to 'kept' first, and every failing case must leave it so.
        SetGlobalBuffer(QStringLiteral("kept"));
        run(card, c.script);
        const QStringList shown = takeBoxes();
        ASSERT_FALSE(shown.isEmpty()) << c.script.toStdString();
        // Only the last box shown is checked, and only by its start.
        EXPECT_TRUE(shown.back().startsWith(c.warning)) << shown.back().toStdString();
        EXPECT_EQ(GlobalBuffer(), QStringLiteral("kept"));
    }
    ASSERT_NE(text(card, aTitle), nullptr);
    // After all the failures the same card still runs a script and takes the new value.
    run(card, QStringLiteral("zrTitle.NEWVALUE := 'жив'"));
    EXPECT_EQ(text(card, aTitle)->GetStringValue(), QStringLiteral("жив"));
    card.Modified = false;
}

TEST_F(CardScripts, AnEndlessLoopIsStoppedAndTheCardStaysUsable)
{
    // A low step limit stops the endless loop quickly; TearDown restores the previous one.
    TZRPascalScript::SetStepLimit(100000);
    storeLayout(articleType, layout());
    const int id = newArticle(QStringLiteral("Цикл"));
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    run(card, QStringLiteral("while True do GlobalBuffer := 'looping'"));
    // The loop body ran before the stop, so its assignment stays; the stop itself shows exactly
    // one non-empty box.
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("looping"));
    const QStringList shown = takeBoxes();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown.front().isEmpty());
    // The card still runs a script afterwards and saves its result.
    run(card, QStringLiteral("zrLead.NEWVALUE := 'после'"));
    card.SaveValues();
    EXPECT_EQ(stored(id, aLead), QStringLiteral("после"));
}

// A load script that shows message boxes for good: once it has run a while its boxes offer "Прервать",
// which stops it; the card says so and opens.
TEST_F(CardScripts, AnEndlessLoopOfMessagesIsStoppedByTheUserAndTheCardOpens)
{
    // The step limit is lowered for the endless message loop; each round shows one box, numbered
    // by the counter i.
    TZRPascalScript::SetStepLimit(1500);
    storeLayout(articleType,
                layout(scriptBlock(
                    QStringLiteral("zsLoad"), QStringLiteral("saInstanceLoad"), QString(),
                    {QStringLiteral("var i: Integer;"), QStringLiteral("begin"),
                     QStringLiteral("  while True do begin i := i + 1; ShowMessage('Круг ' + IntToStr(i)); end;"),
                     QStringLiteral("end.")})));
    const int id = newArticle(QStringLiteral("Петля"));
    TMainForm main;
    main.resize(1000, 700);
    main.show();
    // The box handler is cleared for this test, so the boxes are left to the stopper named below.
    SetMessageBoxHandler(nullptr);
    qvtest::ScriptStopper user(QStringLiteral("cardscript-message-stop"));
    TfrmInstanceCard *card = nullptr;
    // The accept callback always agrees, and OpenInstanceCard gives the id once the card is open,
    // here only after the load script was stopped.
    EXPECT_EQ(OpenInstanceCard(
                  id, articleType, false, [](bool, bool) { return true; }, nullptr, &card),
              id);
    // The stopper's timer is stopped before the checks so it answers nothing more.
    user.timer.stop();
    EXPECT_TRUE(user.stopped) << user.answered << " boxes answered without an offer to stop";
    // More than two boxes were answered before the stop was offered, so the loop did run a while.
    EXPECT_GT(user.answered, 2);
    // After the stop exactly one box reports that the script was interrupted.
    EXPECT_EQ(user.afterStop, QStringList{QStringLiteral("Выполнение сценария прервано")});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->IdInstance, id);
    EXPECT_TRUE(card->HostWindow()->isVisible());
    // The card opened with its stored title even though the load script never finished.
    EXPECT_EQ(text(*card, aTitle)->GetStringValue(), QStringLiteral("Петля"));
    card->HostWindow()->close();
}

// A load script whose queries wait for the server in a loop: after a while the wait box offers
// "Прервать", which cancels the statement on the server and stops the script; the card says so and opens.
TEST_F(CardScripts, ALoopOfSlowQueriesIsStoppedByTheUserAndTheCardOpens)
{
    TZRPascalScript::SetStepLimit(2);
    // Each query sleeps 20 seconds on the server and carries the tag script_stop_probe with the
    // round's counter, so a still running statement can be found in pg_stat_activity.
    storeLayout(articleType,
                layout(scriptBlock(
                    QStringLiteral("zsLoad"), QStringLiteral("saInstanceLoad"), QString(),
                    {QStringLiteral("var q: TADOQuery; i: Integer;"), QStringLiteral("begin"),
                     QStringLiteral("  q := CreateADOQuery(zrLead);"), QStringLiteral("  while True do begin"),
                     QStringLiteral("    i := i + 1;"),
                     QStringLiteral("    q.SQL := 'select pg_sleep(20), ' + IntToStr(i) + ' as script_stop_probe';"),
                     QStringLiteral("    q.Open;"), QStringLiteral("    q.Close;"), QStringLiteral("  end;"),
                     QStringLiteral("end.")})));
    const int id = newArticle(QStringLiteral("Запросы"));
    TMainForm main;
    main.resize(1000, 700);
    main.show();
    SetMessageBoxHandler(nullptr);
    qvtest::ScriptStopper user(QStringLiteral("cardscript-wait-stop"));
    TfrmInstanceCard *card = nullptr;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(OpenInstanceCard(
                  id, articleType, false, [](bool, bool) { return true; }, nullptr, &card),
              id);
    user.timer.stop();
    EXPECT_TRUE(user.stopped) << user.answered << " boxes answered without an offer to stop";
    // Opening in under 15 seconds, less than one 20-second sleep, shows the stop did not wait for
    // the running statement.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(user.afterStop, QStringList{QStringLiteral("Выполнение сценария прервано")});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->IdInstance, id);
    EXPECT_TRUE(card->HostWindow()->isVisible());
    // No other session still runs a query with the probe tag; pid <> pg_backend_pid() leaves out
    // this check's own query, whose text also contains the tag.
    EXPECT_EQ(sql("select count(*) from pg_stat_activity where state = 'active' and query like '%script_stop_probe%' "
                  "and pid <> pg_backend_pid()")
                  .toInt(),
              0);
    card->HostWindow()->close();
}

TEST_F(CardScripts, CardRoutinesAskTheModalHelpers)
{
    storeLayout(articleType, layout());
    QList<QPair<int, int>> opened;
    // The modal card helper is replaced: it records the id and type asked for and answers 42,
    // which SHOWCARD passes back to the script.
    NeighbourServices().ShowInstanceCardModal = [&opened](int id, int type, const QList<TDefaultValue *> *, bool) {
        opened.append({id, type});
        return 42;
    };
    QList<QPair<int, int>> asked;
    // The selection helper is replaced: it records the browse and target types, expects a single
    // choice and offers two instances, of which SELECTINSTANCE gives the first's id, 7.
    NeighbourServices().SelectInstances = [&asked](int browse, const QString &, const QString &, TChosenInstances &list,
                                                   int type, bool, bool multi, int) {
        asked.append({browse, type});
        EXPECT_FALSE(multi);
        list = {{QStringLiteral("Первый"), 7}, {QStringLiteral("Второй"), 8}};
        return 1;
    };
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    // SHOWCARD(5, '') opens instance 5 of the card's own type, SHOWCARD(0, author alias) a new
    // author, and SELECTINSTANCE browses authors for the article type, giving '42,42,7'.
    run(card, QStringLiteral("GlobalBuffer := IntToStr(ParentForm.SHOWCARD(5, '')) + ',' + IntToStr(ParentForm.SHOWCARD(0, '%1')) "
                             "+ ',' + IntToStr(ParentForm.SELECTINSTANCE('Выбор', 'Автор', '%2', '%1'))")
                  .arg(authorAlias, articleAlias));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("42,42,7"));
    EXPECT_EQ(opened, (QList<QPair<int, int>>{{5, articleType}, {0, authorType}}));
    EXPECT_EQ(asked, (QList<QPair<int, int>>{{authorType, articleType}}));
    try {
        // An unknown alias shows no box; it is thrown out of run() as a qv::Exception.
        run(card, QStringLiteral("ParentForm.SHOWCARD(0, 'nosuchalias')"));
        FAIL() << "an unknown alias was taken";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неверно указан псевдоним базового типа"));
    }
    // SETPUBLISHVISIBLE hides and shows the card's BitBtn6 button.
    run(card, QStringLiteral("ParentForm.SETPUBLISHVISIBLE(False)"));
    EXPECT_TRUE(card.BitBtn6->isHidden());
    run(card, QStringLiteral("ParentForm.SETPUBLISHVISIBLE(True)"));
    EXPECT_FALSE(card.BitBtn6->isHidden());
    EXPECT_EQ(takeBoxes(), QStringList());
    card.Modified = false;

    QStringList declarations;
    // The card exports 9 routine declarations.
    TfrmInstanceCard::GetScriptDeclarations(declarations);
    ASSERT_EQ(declarations.size(), 9);
    // Indexes -1 and 9 lie outside 0 to 8 and must give no routine; each routine found must have
    // its name in the declaration of the same index.
    for (int k = -1; k <= 9; ++k) {
        void *proc = nullptr;
        QString name;
        TfrmInstanceCard::GetScriptFunction(proc, name, k);
        EXPECT_EQ(proc != nullptr, k >= 0 && k < 9) << k;
        if (proc) {
            EXPECT_TRUE(declarations.at(k).contains(name)) << k;
        }
    }
}

TEST_F(CardScripts, QueriesReadWalkAndExecuteWithTheUsersConnection)
{
    storeLayout(articleType, layout());
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    // Walks 1 to 3 into '123', RecordCount gives 3, First then MoveBy(1) gives RecNo 2, and the
    // temporary table the script creates gives 7, so the buffer becomes '123/3/2/7'.
    run(card, QStringLiteral("var Q, R: TADOQuery; S: string;\nbegin\n"
                             "  Q := CreateADOQuery(Self);\n"
                             "  Q.SQL := 'select n from generate_series(1, 3) as n order by n';\n"
                             "  Q.Open;\n"
                             "  while not Q.EOF do begin S := S + Q.FieldByName('n').AsString; Q.Next; end;\n"
                             "  S := S + '/' + IntToStr(Q.RecordCount);\n"
                             "  Q.First; Q.MoveBy(1); S := S + '/' + IntToStr(Q.RecNo);\n"
                             "  Q.Close;\n"
                             "  R := CreateADOQuery(Self);\n"
                             "  R.SQL := 'create temporary table script_t60 as select 7 as v';\n"
                             "  R.ExecSQL;\n"
                             "  R.SQL := 'select v from script_t60';\n"
                             "  R.Open;\n"
                             "  S := S + '/' + VarToStr(R.FieldByName('v').Value);\n"
                             "  GlobalBuffer := S;\n"
                             "  Q.Free;\n"
                             "end."));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("123/3/2/7"));
    EXPECT_EQ(takeBoxes(), QStringList());
    // The table created by the script is visible to sql(), which the test uses as proof that the
    // script's query ran on the connection it checks with.
    EXPECT_EQ(sql("select count(*) from script_t60").toInt(), 1);
    // the scripts' queries are read-only: a field write is refused and nothing is stored
    EXPECT_THROW(run(card, QStringLiteral("var R: TADOQuery;\nbegin\n  R := CreateADOQuery(Self);\n"
                                          "  R.SQL := 'select v from script_t60';\n  R.Open;\n"
                                          "  R.FieldByName('v').Value := 8;\nend.")),
                 qv::Exception);
    // The refused write left the stored value at 7.
    EXPECT_EQ(sql("select v from script_t60").toInt(), 7);
    card.Modified = false;
}

// A field write of a script on a dataset that may be written: edit, set, post at once.
TEST_F(CardScripts, AFieldWriteEditsSetsAndPosts)
{
    sql("create temporary table script_w60 (id integer primary key, v text)");
    sql("insert into script_w60 values (1, 'old'), (2, 'two')");
    // This query is built here and handed to the engine, not made by CreateADOQuery, so it is the
    // kind of dataset that may be written.
    qv::data::Query query;
    query.setConnection(&m_admin);
    query.setSqlText(QStringLiteral("select id, v from script_w60 order by id"));
    qv::ps::ScriptEngine engine;
    // Only the standard and data classes are imported; Q is declared before compiling and given
    // its value after, with setVariable.
    TZRScriptImports::ImportStandardClasses(engine.host(), nullptr);
    TZRScriptImports::ImportDataClasses(engine.host());
    engine.host().addVariable(QStringLiteral("Q"), QStringLiteral("TADOQuery"));
    // Row 1 is set through AsString, then Last moves to row 2 and sets it through Value; each
    // write is posted at once, as the two database checks show.
    ASSERT_TRUE(engine.compile(QStringLiteral("Q.Open; Q.FieldByName('v').AsString := 'new'; Q.Last; "
                                              "Q.FieldByName('v').Value := 'zwei'")));
    engine.setVariable(QStringLiteral("Q"), QVariant::fromValue<QObject *>(&query));
    engine.run();
    EXPECT_EQ(sql("select v from script_w60 where id = 1").toString(), QStringLiteral("new"));
    EXPECT_EQ(sql("select v from script_w60 where id = 2").toString(), QStringLiteral("zwei"));
}

// A control's change handler runs after each change of its value, through a component of the script class.
TEST_F(CardScripts, AChangeHandlerRunsAfterEachChange)
{
    storeLayout(articleType, layout());
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    // The handler reads the control as Self and the new card's id, 0, so each change appends the
    // value followed by 0.
    text(card, aLead)->SetChangeHandler({QStringLiteral("GlobalBuffer := GlobalBuffer + Self.STRINGVALUE + IntToStr(ParentForm.IDINSTANCE) + ';'")});
    SetGlobalBuffer(QString());
    text(card, aLead)->SetNewValue(QStringLiteral("a"));
    text(card, aLead)->SetNewValue(QStringLiteral("b"));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("a0;b0;"));
    EXPECT_EQ(takeBoxes(), QStringList());
    // a faulty handler: nothing runs, the compile errors show, the value stays changed
    text(card, aLead)->SetChangeHandler({QStringLiteral("GlobalBuffer := ;")});
    EXPECT_FALSE(takeBoxes().isEmpty());
    text(card, aLead)->SetNewValue(QStringLiteral("c"));
    EXPECT_TRUE(takeBoxes().front().startsWith(QStringLiteral("Ошибка компиляции:")));
    EXPECT_EQ(GlobalBuffer(), QStringLiteral("a0;b0;"));
    // The failed handler does not undo the value change.
    EXPECT_EQ(text(card, aLead)->GetStringValue(), QStringLiteral("c"));
    card.Modified = false;
}

// Sizes of 2 GB and more reach scripts as the largest Integer, not as a wrapped negative number.
TEST_F(CardScripts, BinarySizesAboveTheIntegerRangeGiveItsLargestValue)
{
    // A bare panel holds a blob control and a script targeting it, with no card; Self is then the
    // blob control, so Self.FILESIZE and zrBlob.DATASIZE read the same size.
    qv::Panel root;
    auto *blob = TZRComponent::Create<TZRBlobControl>(&root);
    blob->setName(QStringLiteral("zrBlob"));
    auto *script = TZRComponent::Create<TZRPascalScript>(&root);
    script->SetTargetControl(blob);
    for (const qint64 size : {qint64(0), qint64(1234), qint64(2147483647), qint64(2147483648), qint64(5000000000)}) {
        blob->SetDataSize(size);
        script->SetScript({QStringLiteral("GlobalBuffer := IntToStr(zrBlob.DATASIZE) + ' ' + IntToStr(Self.FILESIZE) + "
                                          "' [' + zrBlob.FILENAME + ']'")});
        script->ExecuteScript(false);
        // Sizes are capped at 2147483647: 2147483648 and 5000000000 both give 2147483647, while 0,
        // 1234 and 2147483647 come through as they are; the file name is empty, giving '[]'.
        const qint64 expected = qMin<qint64>(size, 2147483647);
        EXPECT_EQ(GlobalBuffer(), QStringLiteral("%1 %1 []").arg(expected)) << size;
    }
    EXPECT_EQ(takeBoxes(), QStringList());
}

} // namespace
