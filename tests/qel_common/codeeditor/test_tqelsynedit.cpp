/*
 * Tests the language editors built on TCodeEditControl (SQL, CSS and XML wrappers). They cover how
 * text is set and read back around trailing line breaks, how action shortcuts share keys with the
 * control's commands, and when keys run actions. Further tests cover template lists and expansion,
 * option persistence in the registry under one key per editor class, and file loading and saving
 * with rename handlers. The rest cover EditCodeDialog, the find and replace dialogs, and full
 * screen. Tests that do not check settings call SetRegistryPath(QString()), which stops the editor
 * from reading or writing the registry, as AnEmptyRegistryPathNeitherReadsNorWrites checks.
 */
#include "codeeditortest.h"
#include "qvtest.h"
#include "watchdog.h"

#include "platform/core/codepage.h"
#include "platform/core/exception.h"
#include "platform/registry/registry.h"
#include "qel_common/codeeditor/codetextfile.h"
#include "qel_common/codeeditor/editcodedialog.h"
#include "qel_common/codeeditor/languages/tqelcsssynedit.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/codeeditor/tfinddialog.h"
#include "qel_common/codeeditor/tfmseprop.h"
#include "qel_common/codeeditor/treplacedialog.h"

#include <Qsci/qscicommand.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>

using namespace codeeditortest;
using Opt = TCodeEditControl;

namespace {

// The ASSERT inside this void helper returns only from the helper; the QFile destructor closes the
// file, so the bytes are on disk when the helper returns.
void writeBytes(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds the registry key for one editor class; the settings tests read it directly, and each
// class has its own key.
QString classKey(const char *className)
{
    return QStringLiteral("\\Software\\Tarn\\Editors\\") + QString::fromLatin1(className);
}

} // namespace

class SynEditText : public EditorTest {};

TEST_F(SynEditText, ReadingDropsOneTrailingLineBreak)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    const struct {
        // The cases show the rule: one trailing \n or \r\n is dropped and a second one stays, \r\n
        // becomes \n, and empty stays empty.
        const char *written, *read;
    } cases[] = {
        {"abc\n", "abc"},         {"abc\r\n", "abc"},      {"abc\n\n", "abc\n"},
        {"a\r\nb\r\n", "a\nb"},   {"abc", "abc"},          {"", ""},
    };
    for (const auto &c : cases) {
        editor.SetText(QString::fromUtf8(c.written));
        EXPECT_EQ(editor.GetText(), QString::fromUtf8(c.read)) << c.written;
    }
}

TEST_F(SynEditText, ASingleEmptyLineIsEmptiedAndThenReported)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    editor.SetText(QStringLiteral("abc"));
    QStringList seen;
    editor.OnChange = [&](QObject *sender) {
        EXPECT_EQ(sender, &editor);
        seen.append(editor.GetText());
    };
    // A text that is just one line break is emptied: the control holds "" with one line.
    editor.SetText(QStringLiteral("\r\n"));
    EXPECT_EQ(editor.Editor->text(), QString());
    EXPECT_EQ(editor.Editor->lines(), 1);
    ASSERT_FALSE(seen.isEmpty());
    // The last OnChange already sees the emptied text, so handlers never observe the lone line
    // break.
    EXPECT_EQ(seen.last(), QString()) << "the change is reported with the emptied text";
}

TEST_F(SynEditText, ATypedLineBreakStays)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    editor->SetText(QString());
    // A typed line break stays, unlike one given to SetText: GetText keeps the "\n", and Lines
    // shows the empty second line.
    typeText(editor->Editor, QStringLiteral("abc\n"));
    EXPECT_EQ(editor->GetText(), QStringLiteral("abc\n"));
    EXPECT_EQ(editor->Editor->Lines(), QStringList({QStringLiteral("abc"), QString()}));
    typeText(editor->Editor, QStringLiteral("\n"));
    EXPECT_EQ(editor->GetText(), QStringLiteral("abc\n\n"));
}

TEST_F(SynEditText, SettingTheTextOfAReadOnlyEditorWorks)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    editor.SetReadOnly(true);
    // SetText works even when the editor is read-only, and the read-only state is still set
    // afterwards.
    editor.SetText(QStringLiteral("select 1"));
    EXPECT_EQ(editor.GetText(), QStringLiteral("select 1"));
    EXPECT_TRUE(editor.GetReadOnly());
}

class SynEditKeys : public EditorTest {};

TEST_F(SynEditKeys, ActionShortcutsNeverOverrideTheControlsBindings)
{
    TQELSQLSynEdit editor;
    // Every action shortcut: the control's own command where the control binds the key, else the action.
    const QList<QAction *> actions = editor.Actions();
    // A plain control supplies the default key table to compare against.
    TCodeEditControl plain;
    for (int i = 0; i < actions.size(); ++i) {
        const QKeySequence shortcut = actions[i]->shortcut();
        if (shortcut.isEmpty())
            continue;
        // Only the first key of each shortcut is checked; toCombined packs the key and modifiers
        // into the int that CommandOfKey takes.
        const int key = shortcut[0].toCombined();
        const int own = plain.CommandOfKey(key);
        // Action i gets command ecUserFirst + i, so the action numbers follow the order of
        // Actions().
        const int expected = own != 0 ? own : TCodeEditControl::ecUserFirst + i;
        EXPECT_EQ(editor.Editor->CommandOfKey(key), expected) << qPrintable(actions[i]->text());
    }
    // With the control's default table: Ctrl+Z stays the control's undo, the others reach their actions.
    const struct {
        QKeyCombination key;
        int command;
    } cases[] = {
        {Qt::CTRL | Qt::Key_Z, QsciCommand::Undo},
        {Qt::CTRL | Qt::Key_O, 2001},
        {Qt::CTRL | Qt::Key_S, 2002},
        {Qt::CTRL | Qt::Key_F, 2003},
        {QKeyCombination(Qt::Key_F3), 2004},
        {Qt::CTRL | Qt::Key_H, 2005},
        {Qt::CTRL | Qt::Key_R, 2010},
        {Qt::CTRL | Qt::Key_F5, 2015},
        {QKeyCombination(Qt::Key_F1), 2017},
        {Qt::CTRL | Qt::Key_J, TCodeEditControl::ecAutoCompletion},
    };
    for (const auto &c : cases)
        EXPECT_EQ(editor.Editor->CommandOfKey(c.key.toCombined()), c.command) << qPrintable(QKeySequence(c.key).toString());
}

TEST_F(SynEditKeys, KeysRunTheirActionOnlyWhenEnabledAndVisible)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    editor->SetText(QString());
    // Typing gives the undo and redo below something to act on.
    typeText(editor->Editor, QStringLiteral("select 1"));
    // Ctrl+Z is the control's undo; Ctrl+R reaches the redo action.
    keyClick(editor->Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QString());
    keyClick(editor->Editor, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QStringLiteral("select 1"));

    int parsed = 0;
    // Counts the syntax check runs; Ctrl+F5 runs it once with text and not at all with an empty
    // text.
    editor->OnParseText = [&](QObject *, const QString &, QPoint &) { ++parsed; };
    keyClick(editor->Editor, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(parsed, 1);
    editor->SetText(QString());
    keyClick(editor->Editor, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(parsed, 1) << "the check needs text";

    // A hidden action does not run from its key either.
    typeText(editor->Editor, QStringLiteral("x"));
    keyClick(editor->Editor, Qt::Key_Z, Qt::ControlModifier);
    // Read-only hides aRedo, as ReadOnlyHidesTheEditingActions checks, so Ctrl+R must not bring
    // back the undone x.
    editor->SetReadOnly(true);
    keyClick(editor->Editor, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QString());
}

TEST_F(SynEditKeys, TheKeyListIsAppendedToTheTextAsOneUndoStep)
{
    // Bounds the test's run, since the read-only case opens a modal box that must be closed by the
    // callback.
    const qvtest::Watchdog watchdog(30);
    auto editor = shownEditor<TQELSQLSynEdit>();
    editor->SetText(QStringLiteral("select 'Ключ'"));
    // One line per keystroke binding, written as the name, a dash and the key.
    const QStringList lines = editor->KeyListLines();
    EXPECT_EQ(lines.size(), editor->Editor->Keystrokes().size());
    EXPECT_TRUE(lines.contains(QStringLiteral("Поиск - Ctrl+F")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Горячие клавиши - F1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Undo last command - Ctrl+Z")));
    int changes = 0;
    editor->OnChange = [&](QObject *) { ++changes; };

    // F1: one line for every binding after the text's last line.
    keyClick(editor->Editor, Qt::Key_F1);
    // The key list comes after a line break that follows the existing text.
    EXPECT_EQ(editor->GetText(), QStringLiteral("select 'Ключ'\n") + lines.join(u'\n'));
    EXPECT_GT(changes, 0);
    // One undo step takes all of them back.
    keyClick(editor->Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->GetText(), QStringLiteral("select 'Ключ'"));
    // An empty text gets the lines alone.
    editor->SetText(QString());
    keyClick(editor->Editor, Qt::Key_F1);
    // An empty text gets the lines with no leading line break.
    EXPECT_EQ(editor->GetText(), lines.join(u'\n'));

    // A read-only text stays as it is: the list is shown in a box.
    editor->SetText(QStringLiteral("select 2"));
    editor->SetReadOnly(true);
    QStringList shown;
    // The callback reads the plain-text box in the modal, then closes it so keyClick returns.
    qvtest::whenModalShown([&](QWidget *modal) {
        if (auto *memo = modal->findChild<QPlainTextEdit *>())
            shown = memo->toPlainText().split(QLatin1Char('\n'));
        modal->close();
    });
    keyClick(editor->Editor, Qt::Key_F1);
    // Only the first three lines are compared with the list shown in the box.
    EXPECT_EQ(shown.mid(0, 3), lines.mid(0, 3));
    EXPECT_EQ(editor->GetText(), QStringLiteral("select 2"));
}

TEST_F(SynEditKeys, ReadOnlyHidesTheEditingActions)
{
    TQELSQLSynEdit editor;
    // These six actions change the text or load a file; read-only hides them, while saving,
    // finding, copying, printing and properties stay visible.
    const QList<QAction *> editing = {editor.aOpen, editor.aReplace, editor.aCut, editor.aPaste, editor.aUndo, editor.aRedo};
    for (QAction *action : editing)
        EXPECT_TRUE(action->isVisible());
    editor.SetReadOnly(true);
    for (QAction *action : editing)
        EXPECT_FALSE(action->isVisible()) << qPrintable(action->text());
    for (QAction *action : {editor.aSave, editor.SearchFind1, editor.aCopy, editor.aPrint, editor.aProp})
        EXPECT_TRUE(action->isVisible()) << qPrintable(action->text());
    editor.SetReadOnly(false);
    for (QAction *action : editing)
        EXPECT_TRUE(action->isVisible());
}

TEST_F(SynEditKeys, SyntaxCheckMovesTheCaretWhereTheHandlerSays)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    // aParse stays hidden until an OnParseText handler exists and UpdateActions runs with text.
    EXPECT_FALSE(editor->aParse->isVisible());
    editor->OnParseText = [](QObject *, const QString &text, QPoint &pos) {
        EXPECT_EQ(pos.x(), -1);
        EXPECT_EQ(text, QStringLiteral("select 1\nfrom x"));
        pos = QPoint(3, 2);
    };
    editor->SetText(QStringLiteral("select 1\nfrom x\n"));
    editor->UpdateActions();
    EXPECT_TRUE(editor->aParse->isVisible());
    editor->aParse->trigger();
    EXPECT_EQ(editor->Editor->CaretXY(), QPoint(3, 2));
}

class SynEditTemplates : public EditorTest {};

TEST_F(SynEditTemplates, TheListHoldsHeaderAndBodyAndTheShortcutsInOrder)
{
    TQELCSSSynEdit editor;
    // With no templates, the list action is hidden.
    EXPECT_FALSE(editor.aCompl->isVisible()) << "no templates, no list action";
    // AddTemplate takes a name, a body and a description; the "|" in the body marks where the
    // caret goes.
    editor.AddTemplate(QStringLiteral("BX"), QStringLiteral("border: |;"), QStringLiteral("Рамка"));
    // The list holds a header "[name | description]" followed by the body, and the list box shows
    // only the name.
    EXPECT_EQ(editor.Templates().AutoCompleteList(),
              QStringList({QStringLiteral("[BX | Рамка]"), QStringLiteral("border: |;")}));
    ASSERT_EQ(editor.lbCompl->count(), 1);
    EXPECT_EQ(editor.lbCompl->item(0)->text(), QStringLiteral("BX"));
    EXPECT_TRUE(editor.aCompl->isVisible());
    // The hint shows the description with the Ctrl+J shortcut, then the body with the bar drawn as
    // "_".
    EXPECT_EQ(editor.Templates().HintText(0), QStringLiteral("Рамка [Ctrl+J]\nborder: _;"));
}

TEST_F(SynEditTemplates, ExpansionPutsTheCaretWhereTheBarStood)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    const struct {
        const char *typed;
        const char *text;
        // Ctrl+J expands the word before the caret, matched without regard to case ("sel" after "x
        // = " becomes SELECT); the caret goes where the bar was: "  VC" gives "  varchar ()" with
        // the caret at index 11, column 12, between the brackets.
        QPoint caret;
    } cases[] = {
        {"SEL", "SELECT * \nFROM ", {6, 2}},
        {"x = sel", "x = SELECT * \nFROM ", {6, 2}},
        {"  VC", "  varchar ()", {12, 1}},
        {"  WHIL", "  WHILE  BEGIN\n  \t\n  END", {9, 1}},
        {"(DT", "(datetime ", {11, 1}},
        {"CTRIG", "CREATE TRIGGER trg_ on  for insert, update, delete\nAS\n\tset nocount on\n", {20, 1}},
        {"ATAB", "ALTER TABLE  ADD ", {13, 1}},
        {"CAS", "CASE  \n\tWHEN  THEN \n\tELSE \nEND", {6, 1}},
        {"NOPE", "NOPE", {5, 1}},
    };
    for (const auto &c : cases) {
        editor->SetText(QString());
        typeText(editor->Editor, QString::fromUtf8(c.typed));
        keyClick(editor->Editor, Qt::Key_J, Qt::ControlModifier);
        EXPECT_EQ(editor->Editor->text(), QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(editor->Editor->CaretXY(), c.caret) << c.typed;
    }
}

TEST_F(SynEditTemplates, ADoubleClickOnTheListInsertsAndExpandsAtTheCaret)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    editor->SetText(QStringLiteral("select "));
    editor->Editor->setCursorPosition(0, 7);
    // The list row is found by template name, so the test does not depend on the list's order.
    const int row = editor->Templates().IndexOf(QStringLiteral("VC"));
    emit editor->lbCompl->itemDoubleClicked(editor->lbCompl->item(row));
    EXPECT_EQ(editor->Editor->text(), QStringLiteral("select varchar ()"));
    // "varchar ()" is inserted at index 7 and the caret lands inside the brackets at index 16,
    // column 17.
    EXPECT_EQ(editor->Editor->CaretXY(), QPoint(17, 1));
}

class SynEditSettings : public EditorTest {};

TEST_F(SynEditSettings, OnlyTheListedValuesAreWrittenAndReadBack)
{
    const Opt::TSynEditorOptions changed = Opt::eoAltSetsColumnMode | Opt::eoHalfPageScroll | Opt::eoTabIndent |
                                           Opt::eoShowSpecialChars | Opt::eoGroupUndo;
    {
        TQELSQLSynEdit editor;
        // Loaded comes before the changes, as in normal use; the registry is read at that point.
        editor.Loaded();
        editor.SetOptions(changed);
        editor.Editor->setTabWidth(4);
        editor.Editor->SetRightEdge(100);
        editor.SetComplShown(true);
    }
    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(classKey("TQELSQLSynEdit")));
    QStringList expected;
    // The saved names are the user option names plus three more; 21 in all means 18 user options,
    // matching the 18 check boxes in the options dialog test.
    for (int ordinal : Opt::UserOptionOrdinals())
        expected.append(Opt::OptionName(ordinal));
    expected << QStringLiteral("ShowComplete") << QStringLiteral("TabWidth") << QStringLiteral("RightEdge");
    QStringList names = reg.getValueNames();
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(expected.size(), 21);
    // Flags are stored as "1" or "0" and integers as decimal text.
    EXPECT_EQ(reg.readString(QStringLiteral("eoTabIndent")), QStringLiteral("1"));
    EXPECT_EQ(reg.readString(QStringLiteral("eoAutoIndent")), QStringLiteral("0"));
    EXPECT_EQ(reg.readString(QStringLiteral("TabWidth")), QStringLiteral("4"));
    EXPECT_EQ(reg.readString(QStringLiteral("ShowComplete")), QStringLiteral("1"));

    // A new editor starts in its design-time state, and Loaded then applies the stored values on
    // top of it.
    TQELSQLSynEdit again;
    const Opt::TSynEditorOptions before = again.GetOptions();
    again.Loaded();
    // The listed options come back; the others keep the design-time state.
    EXPECT_EQ(again.GetOptions(), (changed & ~Opt::eoGroupUndo) | (before & Opt::eoGroupUndo) |
                                      (before & (Opt::eoScrollHintFollows)));
    EXPECT_EQ(again.Editor->tabWidth(), 4);
    EXPECT_EQ(again.Editor->GetRightEdge(), 100);
    EXPECT_TRUE(again.ComplShown());
    EXPECT_TRUE(again.aShow->isChecked());
    EXPECT_TRUE(again.aCompl->isChecked());

    // The XML editor reads its own class key, so the SQL editor's eoHalfPageScroll does not reach
    // it.
    TQELXMLSynEdit otherLanguage;
    otherLanguage.Loaded();
    EXPECT_FALSE(otherLanguage.GetOptions().testFlag(Opt::eoHalfPageScroll)) << "each language has its own";
}

TEST_F(SynEditSettings, BadValuesKeepTheCurrentState)
{
    {
        qv::Registry reg;
        ASSERT_TRUE(reg.openKey(classKey("TQELSQLSynEdit"), true));
        // "abc" and "" are not integers and are ignored, while "7" is a non-zero integer and
        // counts as true.
        reg.writeString(QStringLiteral("eoAutoIndent"), QStringLiteral("abc"));
        reg.writeString(QStringLiteral("eoTabIndent"), QStringLiteral("7"));
        reg.writeString(QStringLiteral("eoSmartTabs"), QStringLiteral(""));
        reg.writeString(QStringLiteral("eoGroupUndo"), QStringLiteral("0"));
        // A width of "x", an edge of "1.5" and "yes" are not integers, so each keeps the current
        // value.
        reg.writeString(QStringLiteral("TabWidth"), QStringLiteral("x"));
        reg.writeString(QStringLiteral("RightEdge"), QStringLiteral("1.5"));
        reg.writeString(QStringLiteral("ShowComplete"), QStringLiteral("yes"));
        reg.flush();
    }
    TQELSQLSynEdit editor;
    const Opt::TSynEditorOptions before = editor.GetOptions();
    const int tabWidth = editor.Editor->tabWidth(), rightEdge = editor.Editor->GetRightEdge();
    editor.Loaded();
    // Only eoTabIndent changes: eoAutoIndent and eoSmartTabs keep their state, and eoGroupUndo is
    // not read at all.
    EXPECT_EQ(editor.GetOptions(), before | Opt::eoTabIndent) << "any non-zero integer is true; eoGroupUndo is never read";
    EXPECT_EQ(editor.Editor->tabWidth(), tabWidth);
    EXPECT_EQ(editor.Editor->GetRightEdge(), rightEdge);
    EXPECT_FALSE(editor.ComplShown());
}

TEST_F(SynEditSettings, AnEmptyRegistryPathNeitherReadsNorWrites)
{
    {
        qv::Registry reg;
        ASSERT_TRUE(reg.openKey(classKey("TQELSQLSynEdit"), true));
        // Writes a TabWidth of 3 so the test can see that the editor neither reads it nor replaces
        // it with 5.
        reg.writeString(QStringLiteral("TabWidth"), QStringLiteral("3"));
        reg.flush();
    }
    {
        TQELSQLSynEdit editor;
        editor.SetRegistryPath(QString());
        QApplication::processEvents();
        EXPECT_NE(editor.Editor->tabWidth(), 3);
        editor.Editor->setTabWidth(5);
    }
    qv::Registry reg;
    ASSERT_TRUE(reg.openKeyReadOnly(classKey("TQELSQLSynEdit")));
    EXPECT_EQ(reg.readString(QStringLiteral("TabWidth")), QStringLiteral("3"));
    // One value name only: the editor added nothing to the key.
    EXPECT_EQ(reg.getValueNames().size(), 1);
}

TEST_F(SynEditSettings, TheOptionsDialogShowsAndAppliesTheState)
{
    TQELXMLSynEdit editor;
    editor.SetRegistryPath(QString());
    TfmSEProp dialog;
    dialog.SetValues(&editor);
    dialog.show();
    processEvents(50);
    qvtest::saveScreenshot(&dialog, QStringLiteral("codeeditor_options"));
    // One check box per user option, and the XML editor also shows its auto-complete-tags box.
    ASSERT_EQ(dialog.CheckBoxes.size(), 18);
    EXPECT_FALSE(dialog.cbAutoCompleteTags->isHidden());
    for (QCheckBox *box : dialog.CheckBoxes) {
        // The "tag" property is the option's ordinal plus one, so 0 never stands for an option.
        const int tag = box->property("tag").toInt();
        ASSERT_GT(tag, 0);
        EXPECT_TRUE(Opt::UserOptionOrdinals().contains(tag - 1));
        EXPECT_EQ(box->isChecked(), editor.GetOptions().testFlag(Opt::OptionOfOrdinal(tag - 1)));
        // Every box is flipped, so GetValues has to change each user option.
        box->setChecked(!box->isChecked());
    }
    dialog.seTabWidth->setValue(3);
    dialog.seRightEdge->setValue(40);
    dialog.cbAutoCompleteTags->setChecked(false);
    const Opt::TSynEditorOptions before = editor.GetOptions();
    dialog.GetValues(&editor);
    // For every ordinal, user options must be flipped and the others left as they were.
    for (int ordinal = 0; ordinal < Opt::OptionCount; ++ordinal) {
        const bool user = Opt::UserOptionOrdinals().contains(ordinal);
        EXPECT_EQ(editor.GetOptions().testFlag(Opt::OptionOfOrdinal(ordinal)),
                  user != before.testFlag(Opt::OptionOfOrdinal(ordinal)))
            << qPrintable(Opt::OptionName(ordinal));
    }
    EXPECT_EQ(editor.Editor->tabWidth(), 3);
    EXPECT_EQ(editor.Editor->GetRightEdge(), 40);
    EXPECT_FALSE(editor.GetAutoCompleteTags());

    TQELSQLSynEdit sql;
    sql.SetRegistryPath(QString());
    TfmSEProp sqlDialog;
    sqlDialog.SetValues(&sql);
    // The SQL editor has no tag completion, so the dialog hides that box.
    EXPECT_TRUE(sqlDialog.cbAutoCompleteTags->isHidden());
}

class SynEditFiles : public EditorTest {
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(SynEditFiles, LoadsTheChosenFilesInNameOrderWithTheSeparatorBetween)
{
    // b.sql is UTF-8 with \n breaks, A.sql is cp1251 with \r\n breaks, and c.sql is "go" with no
    // break; both encodings must read back as the same text.
    writeBytes(path("b.sql"), QStringLiteral("select 'б'\nfrom b\n").toUtf8());
    writeBytes(path("A.sql"), qv::toCp1251(QStringLiteral("-- файл А\r\nselect 1\r\n")));
    writeBytes(path("c.sql"), QByteArray("go"));

    TQELSQLSynEdit sql;
    sql.SetRegistryPath(QString());
    QStringList events;
    sql.BeforeOpen = [&](QObject *, QString &name) { events << QStringLiteral("before ") + QFileInfo(name).fileName(); };
    sql.AfterOpen = [&](QObject *, QString &name) { events << QStringLiteral("after ") + QFileInfo(name).fileName(); };
    int changes = 0;
    sql.OnChange = [&](QObject *) { ++changes; };
    // The files are given out of order; they load sorted by name, A.sql, b.sql and then c.sql.
    sql.LoadFiles({path("c.sql"), path("b.sql"), path("A.sql")});
    // In the SQL editor, every file but the last is followed by a GO line naming it and an empty
    // line.
    EXPECT_EQ(sql.Editor->Lines(), QStringList({QStringLiteral("-- файл А"), QStringLiteral("select 1"),
                                                QStringLiteral("GO  -- End of file A.sql"), QString(),
                                                QStringLiteral("select 'б'"), QStringLiteral("from b"),
                                                QStringLiteral("GO  -- End of file b.sql"), QString(),
                                                QStringLiteral("go")}));
    // BeforeOpen and AfterOpen run once per file, in load order.
    EXPECT_EQ(events, QStringList({QStringLiteral("before A.sql"), QStringLiteral("after A.sql"),
                                   QStringLiteral("before b.sql"), QStringLiteral("after b.sql"),
                                   QStringLiteral("before c.sql"), QStringLiteral("after c.sql")}));
    // The whole load is reported as a single change.
    EXPECT_EQ(changes, 1);

    TQELXMLSynEdit xml;
    xml.SetRegistryPath(QString());
    xml.LoadFiles({path("b.sql"), path("A.sql")});
    // The XML editor joins the files with no separator lines.
    EXPECT_EQ(xml.Editor->Lines(), QStringList({QStringLiteral("-- файл А"), QStringLiteral("select 1"),
                                                QStringLiteral("select 'б'"), QStringLiteral("from b")}));
}

TEST_F(SynEditFiles, TheOpenHandlerMayRenameAndAnUnreadableFileKeepsTheEarlierOnes)
{
    writeBytes(path("a.sql"), QByteArray("select 1\n"));
    writeBytes(path("real.sql"), QByteArray("select 2\n"));
    TQELSQLSynEdit sql;
    sql.SetRegistryPath(QString());
    // BeforeOpen may change the name: b.sql does not exist, so the handler points it at real.sql.
    sql.BeforeOpen = [&](QObject *, QString &name) {
        if (name.endsWith(QStringLiteral("b.sql")))
            name = path("real.sql");
    };
    sql.LoadFiles({path("b.sql"), path("a.sql")});
    // The separator keeps the name of the file that was read, and a.sql sorts before b.sql, so
    // a.sql comes first.
    EXPECT_EQ(sql.Editor->Lines(), QStringList({QStringLiteral("select 1"), QStringLiteral("GO  -- End of file a.sql"),
                                                QString(), QStringLiteral("select 2")}));

    sql.BeforeOpen = nullptr;
    // A missing file throws qv::Exception; the lines already loaded, a.sql and its separator, stay
    // in the editor.
    EXPECT_THROW(sql.LoadFiles({path("a.sql"), path("missing.sql")}), qv::Exception);
    EXPECT_EQ(sql.Editor->Lines(), QStringList({QStringLiteral("select 1"), QStringLiteral("GO  -- End of file a.sql"),
                                                QString()}));
}

TEST_F(SynEditFiles, SavesInUtf8UnderTheNameTheHandlerLeaves)
{
    TQELSQLSynEdit sql;
    sql.SetRegistryPath(QString());
    sql.SetText(QStringLiteral("select 'ж'\nfrom t"));
    QString after;
    // BeforeSave redirects the save, and AfterSave receives the final name.
    sql.BeforeSave = [&](QObject *, QString &name) { name = path("renamed.sql"); };
    sql.AfterSave = [&](QObject *, QString &name) { after = name; };
    sql.SaveToFile(path("chosen.sql"));
    EXPECT_EQ(after, path("renamed.sql"));
    EXPECT_FALSE(QFile::exists(path("chosen.sql")));
    QFile file(path("renamed.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is written as UTF-8 with a line break added after the last line; ReadCodeFileLines
    // reads back the two lines.
    EXPECT_EQ(file.readAll(), QStringLiteral("select 'ж'\nfrom t\n").toUtf8());
    EXPECT_EQ(ReadCodeFileLines(path("renamed.sql")), QStringList({QStringLiteral("select 'ж'"), QStringLiteral("from t")}));
}

class SynEditDialog : public EditorTest {};

TEST_F(SynEditDialog, EditCodeDialogDropsAnEmptyLastLineOnOkOnly)
{
    const struct {
        QStringList given;
        const char *button;
        bool result;
        QStringList returned;
    } cases[] = {
        {{QStringLiteral("select 1"), QStringLiteral("from t"), QString()}, "OK", true,
         {QStringLiteral("select 1"), QStringLiteral("from t")}},
        {{QStringLiteral("select 1"), QStringLiteral("from t")}, "OK", true,
         {QStringLiteral("select 1"), QStringLiteral("from t")}},
        {{}, "OK", true, {}},
        {{QStringLiteral("a"), QString()}, "Отмена", false, {QStringLiteral("a"), QString()}},
    };
    for (const auto &c : cases) {
        QStringList lines = c.given;
        QString caption;
        QSize size;
        // The callback records the title, checks that the modal holds an SQL editor, and presses
        // the case's button, which lets EditCodeDialog return.
        qvtest::whenModalShown([&](QWidget *modal) {
            caption = modal->windowTitle();
            size = modal->size();
            EXPECT_NE(modal->findChild<TQELSQLSynEdit *>(), nullptr);
            qvtest::clickButton(modal, QString::fromUtf8(c.button));
        });
        // The meta-object chooses the editor class; lines is both the input and, on OK, the
        // output.
        EXPECT_EQ(EditCodeDialog(TQELSQLSynEdit::staticMetaObject, lines, QStringLiteral("Доп. фильтр")), c.result);
        EXPECT_EQ(lines, c.returned) << c.button;
        EXPECT_EQ(caption, QStringLiteral("Доп. фильтр"));
    }
}

class SynEditSearch : public EditorTest {};

TEST_F(SynEditSearch, FindTakesTheSelectionAndF3SearchesAgain)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    editor->SetText(QStringLiteral("select a\nfrom t\nwhere a in (select b from u)"));
    // Selects "from" on the second line, which becomes the find text when the dialog opens.
    editor->Editor->setSelection(1, 0, 1, 4);
    keyClick(editor->Editor, Qt::Key_F, Qt::ControlModifier);
    auto *find = editor->findChild<TFindDialog *>();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->FindText(), QStringLiteral("from"));
    // Puts the keyboard focus back on the editor, away from the find dialog, so F3 goes to it.
    showFocused(editor.get(), editor->Editor);
    keyClick(editor->Editor, Qt::Key_F3);
    // The next "from" starts at index 21 of the third line; the caret goes to its end, index 25,
    // column 26.
    EXPECT_EQ(editor->Editor->CaretXY(), QPoint(26, 3));
    EXPECT_EQ(editor->Editor->selectedText(), QStringLiteral("from"));
    keyClick(editor->Editor, Qt::Key_F3);
    EXPECT_EQ(editor->Editor->CaretXY(), QPoint(26, 3)) << "nothing further: only a beep";
    // Searching upwards lands on the "from" at the start of the second line, with the caret at the
    // match start, column 1.
    find->rbUp->setChecked(true);
    emit find->find();
    EXPECT_EQ(editor->Editor->CaretXY(), QPoint(1, 2));
    find->close();
}

TEST_F(SynEditSearch, TheReplaceDialogReplacesOnceOrAll)
{
    auto editor = shownEditor<TQELSQLSynEdit>();
    editor->SetText(QStringLiteral("a = 1\nb = a\nc = aa"));
    editor->Editor->setCursorPosition(0, 0);
    keyClick(editor->Editor, Qt::Key_H, Qt::ControlModifier);
    auto *replace = editor->findChild<TReplaceDialog *>();
    ASSERT_NE(replace, nullptr);
    EXPECT_TRUE(replace->isVisible());
    replace->SetFindText(QStringLiteral("a"));
    replace->SetReplaceText(QStringLiteral("x"));
    replace->cbWholeWord->setChecked(true);
    // A single replace with whole word changes only the first "a", on the first line.
    emit replace->replace();
    EXPECT_EQ(editor->GetText(), QStringLiteral("x = 1\nb = a\nc = aa"));
    // Replace all with whole word changes the "a" in "b = a" but not the "aa".
    emit replace->replaceAll();
    EXPECT_EQ(editor->GetText(), QStringLiteral("x = 1\nb = x\nc = aa"));
    replace->cbWholeWord->setChecked(false);
    // Without whole word, both letters of "aa" are replaced.
    emit replace->replaceAll();
    EXPECT_EQ(editor->GetText(), QStringLiteral("x = 1\nb = x\nc = xx"));
    replace->close();
}

TEST_F(SynEditSearch, FullScreenShowsTheFrameAloneAndPutsItBack)
{
    QWidget window;
    auto *editor = new TQELSQLSynEdit(&window);
    editor->SetRegistryPath(QString());
    editor->setGeometry(10, 20, 300, 200);
    window.resize(400, 300);
    window.show();
    bool disabledWhileShown = false;
    QWidget *shownIn = nullptr;
    // While full screen is open, the editor's window is the modal itself and aFull is disabled;
    // closing the modal ends the full-screen view.
    qvtest::whenModalShown([&](QWidget *modal) {
        disabledWhileShown = !editor->aFull->isEnabled();
        shownIn = editor->window();
        EXPECT_EQ(shownIn, modal);
        modal->close();
    });
    editor->aFull->trigger();
    EXPECT_TRUE(disabledWhileShown);
    EXPECT_NE(shownIn, &window);
    // After full screen the editor is back in its first parent, with the same geometry and aFull
    // enabled again.
    EXPECT_EQ(editor->parentWidget(), &window);
    EXPECT_EQ(editor->geometry(), QRect(10, 20, 300, 200));
    EXPECT_TRUE(editor->aFull->isEnabled());
}
