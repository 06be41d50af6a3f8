// The main window's own behaviour without a database: shortcut codes, the clock, the symbol and edit
// actions, the edit popup, the language menu, the hidden console, hints, the error box, the window
// registry, the closing question and the MDI base form's layout.

#include "shellfixture.h"

#include "fulldisk.h"

#include "platform/data/connection/dataerror.h"
#include "platform/registry/registry.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "shell/ui/builtinimages.h"
#include "shell/errors/ezrexception.h"
#include "shell/main/formregistry.h"
#include "shell/ui/shortcutcodes.h"
#include "shell/main/tapplication.h"
#include "shell/ui/teditaction.h"
#include "shell/ui/teditpopup.h"
#include "shell/ui/timagelist.h"
#include "qel_common/gridactions/tdxinsertchar.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmenuentry.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/main/twindowlist.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>

// Each stored code keeps the key in its low byte and modifier flags above it: the cases show 16384
// (0x4000) for Ctrl, 8192 (0x2000) for Shift and 32768 (0x8000) for Alt. Zero, a negative code and
// a low byte with no key give an empty sequence. For example, 16433 = 16384 + 49, the code of '1',
// so it gives Ctrl+1, and 24608 = 16384 + 8192 + 32 gives Ctrl+Shift+Space.
TEST(ShortCutCodes, StoredCodesBecomeKeySequences)
{
    struct Case {
        int code;
        QKeySequence keys;
    };
    // 16493 and 16573 both give a Ctrl+minus but differ in the low byte (109 against 189), so only
    // the first carries the keypad modifier. The last case, 16384 + 0xFF, checks that a low byte
    // with no key yields nothing, not a bare Ctrl.
    const Case cases[] = {
        {0, {}},
        {-5, {}},
        {112, QKeySequence(Qt::Key_F1)},
        {16433, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {16384 + 'U', QKeySequence(Qt::CTRL | Qt::Key_U)},
        {24608, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)},
        {16493, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {16490, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Asterisk))},
        {16573, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {49219, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {32960, QKeySequence(Qt::ALT | Qt::Key_QuoteLeft)},
        {24796, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash)},
        {16384 + 8192 + 32768 + 0x26, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Up)},
        {16384 + 0x2E, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {16384 + 0xFF, {}},
    };
    // Streaming the code names the failing case, since the loop shares one assertion.
    for (const Case &c : cases)
        EXPECT_EQ(ShortCutToKeySequence(c.code), c.keys) << c.code;
}

// The seconds are dropped, so 09:05:40 shows as 09:05. The day and hour keep two digits, the month
// is abbreviated with a full stop and the weekday stands in brackets before the time.
TEST(MainWindowClock, ShowsRussianAbbreviations)
{
    EXPECT_EQ(TMainForm::ClockText(QDateTime(QDate(2024, 2, 3), QTime(9, 5, 40))),
              QStringLiteral("03 фев. 2024 (Сб) 09:05"));
    EXPECT_EQ(TMainForm::ClockText(QDateTime(QDate(2026, 12, 14), QTime(23, 59))),
              QStringLiteral("14 дек. 2026 (Пн) 23:59"));
}

TEST_F(ShellTest, SymbolActionsGetTheirShortcutsByCharacter)
{
    TMainActions &a = *form->Actions;
    // The count is asserted first because the edit popup test also expects all 33 symbols in its
    // submenu.
    ASSERT_EQ(a.SymbolActions.size(), 33);
    struct Case {
        const char *caption;
        QString text;
        QKeySequence keys;
    };
    // A symbol is stored either as a character (0xA0 by code) or as a string; entities such as
    // "&lt;" stay as literal text, not the character they name. The line break and the sum sign
    // have no shortcut.
    const Case cases[] = {
        {"Разрыв строки", QStringLiteral("‡"), {}},
        {"Неразрывный пробел", QString(QChar(0xA0)), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)},
        {"Длинное тире", QStringLiteral("—"), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {"Короткое тире", QStringLiteral("–"), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {"Авторское право", QStringLiteral("©"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {"Градус", QStringLiteral("°"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2)},
        {"Угловая закрывающая кавычка", QStringLiteral("»"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Apostrophe)},
        {"Левая угловая скобка", QStringLiteral("&lt;"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma)},
        {"Амперсанд", QStringLiteral("&amp;"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_7)},
        {"Знак суммы", QStringLiteral("&#8721;"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        TdxInsertChar *found = nullptr;
        // The search keeps the last action with a matching caption, so with a duplicate caption
        // the later action is the one checked.
        for (TdxInsertChar *s : a.SymbolActions)
            if (s->text() == QString::fromUtf8(c.caption))
                found = s;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->Text(), c.text);
        EXPECT_EQ(found->shortcut(), c.keys);
    }
    // The bars show the shortcut in the hint; the status bar the hint alone.
    EXPECT_EQ(a.dxEditCut1->toolTip(), QStringLiteral("Вырезать (Ctrl+X)"));
    EXPECT_EQ(a.dxEditCut1->statusTip(), QStringLiteral("Вырезать"));
    EXPECT_EQ(a.RefreshDataSet1->toolTip(), QStringLiteral("Обновить данные (F5)"));
    EXPECT_EQ(a.aAbout->toolTip(), QStringLiteral("О программе"));
    // The short dash and "Свернуть все" share one shortcut, as stored.
    EXPECT_EQ(a.aCollapse->shortcut(), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)));
    EXPECT_EQ(a.aExpand->shortcut(), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Asterisk)));
    EXPECT_EQ(a.aWindow->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_Up));
    // A character code gets its shortcut whatever action holds it.
    TdxInsertChar notSign;
    notSign.setCharCode(172);
    EXPECT_EQ(a.SymbolShortCut(&notSign), 24765);
    // Code and text exclude each other.
    notSign.setCharString(QStringLiteral("&amp;"));
    EXPECT_EQ(notSign.CharCode(), 0);
    notSign.setCharCode(169);
    EXPECT_TRUE(notSign.CharString().isEmpty());
}

TEST_F(ShellTest, SymbolAndEditActionsWorkOnTheFocusedTextControl)
{
    // The edit is put in the MDI area and the form made active, so that QApplication::focusWidget
    // returns it; the actions work on that focused widget.
    auto *edit = new QLineEdit(form->MdiArea);
    edit->setText(QStringLiteral("a-b"));
    edit->show();
    edit->setFocus();
    QApplication::setActiveWindow(form.get());
    // Selecting the one character "-" lets the inserted dash replace it: "a-b" becomes "a—b", with
    // the cursor after the dash.
    edit->setSelection(1, 1);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    TMainActions &a = *form->Actions;
    // UpdateTextActions reads the focused control's state, so it is called again after each change
    // of selection, text or read-only flag, before isEnabled is checked.
    a.UpdateTextActions();
    TdxInsertChar *dash = nullptr;
    for (TdxInsertChar *s : a.SymbolActions)
        if (s->text() == QStringLiteral("Длинное тире"))
            dash = s;
    ASSERT_TRUE(dash->isEnabled());
    dash->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("a—b"));
    // The ampersand goes in at the cursor as the five characters "&amp;", so the text becomes
    // "a—&amp;b".
    a.aAmp->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("a—&amp;b"));

    edit->selectAll();
    a.UpdateTextActions();
    EXPECT_TRUE(a.dxEditCopy1->isEnabled());
    a.dxEditCopy1->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a—&amp;b"));
    // Clear removes the selection, here the whole text, and leaves the edit empty.
    a.dxEditClear1->trigger();
    EXPECT_TRUE(edit->text().isEmpty());
    // With no text there is nothing to copy or select, but the clear can be undone, so Undo stays
    // on and brings back "a—&amp;b".
    a.UpdateTextActions();
    EXPECT_FALSE(a.dxEditCopy1->isEnabled());
    EXPECT_FALSE(a.dxEditSelectAll1->isEnabled());
    EXPECT_TRUE(a.dxEditUndo1->isEnabled());
    a.dxEditUndo1->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("a—&amp;b"));

    // A read-only control takes no symbols.
    edit->setReadOnly(true);
    a.UpdateTextActions();
    EXPECT_FALSE(dash->isEnabled());
    EXPECT_FALSE(a.dxEditPaste1->isEnabled());
    // After the focused control is deleted, the update must find no target, so the symbols stay
    // off.
    delete edit;
    a.UpdateTextActions();
    EXPECT_FALSE(dash->isEnabled());
}

TEST_F(ShellTest, TheEditPopupKeepsAControlsOwnItemsInFront)
{
    QLineEdit plain;
    form->AttachEditPopup(&plain);
    QMenu *popup = TEditPopup::PopupOf(&plain);
    ASSERT_NE(popup, nullptr);
    // In these lists "|" stands for a separator. A plain control gets undo and redo, the symbol
    // submenu, the clipboard commands and select all.
    EXPECT_EQ(texts(popup->actions()), (QStringList{"Отменить", "Вернуть", "|", "Вставить символ", "|", "Вырезать",
                                                    "Копировать", "Вставить", "Очистить", "|", "Выделить все"}));
    // Item 3 is the "Вставить символ" submenu, which holds one entry per symbol action.
    QMenu *symbols = popup->actions().at(3)->menu();
    ASSERT_NE(symbols, nullptr);
    EXPECT_EQ(symbols->actions().size(), 33);
    // The custom policy makes the control emit customContextMenuRequested instead of showing its
    // own built-in menu.
    EXPECT_EQ(plain.contextMenuPolicy(), Qt::CustomContextMenu);

    // A control that already names a popup in its "PopupMenu" property keeps that menu with its
    // own items first; only a separator and the symbol submenu are appended, with no edit
    // commands.
    QPlainTextEdit own;
    auto *ownPopup = new QMenu(&own);
    ownPopup->addAction(QStringLiteral("Своё"));
    own.setProperty("PopupMenu", QVariant::fromValue<QObject *>(ownPopup));
    form->AttachEditPopup(&own);
    EXPECT_EQ(TEditPopup::PopupOf(&own), ownPopup);
    EXPECT_EQ(texts(ownPopup->actions()), (QStringList{"Своё", "|", "Вставить символ"}));

    // A button is not a text control, so it gets no popup, and a null control must pass through
    // without effect.
    QPushButton button;
    form->AttachEditPopup(&button);
    form->AttachEditPopup(nullptr);
    EXPECT_EQ(TEditPopup::PopupOf(&button), nullptr);
}

TEST_F(ShellTest, TheLanguageMenuListsTheLanguagesWithTheCurrentOneDisabled)
{
    // Each caption holds " - ", and exactly one item, the current language, is disabled.
    const QList<QAction *> items = form->iLanguages->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items.first()->text().contains(QStringLiteral(" - ")));
    int disabled = 0;
    for (QAction *item : items)
        disabled += item->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabled, 1);
}

TEST_F(ShellTest, ChangingTheLanguageRestartsTheProgramOnlyWhenItClosed)
{
    struct Case {
        const char *name;
        bool confirm;
        int closeAnswer;
        bool restarted;
    };
    // The restart happens only when both questions are answered yes: declining the restart stops
    // everything, and mrNo to the closing question keeps the window open and skips the restart.
    const Case cases[] = {
        {"restart declined", false, mrYes, false},
        {"closing declined", true, mrNo, false},
        {"restart and close", true, mrYes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh form, since the last case closes the old one.
        restart();
        QString asked;
        // These hooks stand in for the restart question and the restart itself, so nothing leaves
        // the test process.
        form->ConfirmRestart = [&](const QString &text) {
            asked = text;
            return c.confirm;
        };
        bool restarted = false;
        form->RestartProgram = [&] { restarted = true; };
        boxes.answer({c.closeAnswer});
        form->LanguageClick(0);
        EXPECT_EQ(restarted, c.restarted);
        EXPECT_EQ(form->isVisible(), !c.restarted);
        // Only the fixed start and end of the question are checked; the language name between them
        // is not.
        EXPECT_TRUE(asked.startsWith(QStringLiteral("Вы изменили язык интерфейса на ")));
        EXPECT_TRUE(asked.endsWith(QStringLiteral("необходимо перезагрузить приложение\nПерезагрузить?")));
    }
}

// A language chosen while the settings file's disk is full: the user hears that the settings file could
// not be written and why, and the file stays as it was.
TEST_F(ShellTest, ASettingThatCannotBeWrittenIsToldAndTheFileStaysAsItWas)
{
    // The full disk needs a small mounted file system; without the rights to mount one, the test
    // is skipped rather than failed.
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "a full disk needs the right to mount a small file system";
    const QString file = disk.path() + QStringLiteral("/registry.ini");
    {
        // The file is written while there is still room, so it exists with known contents before
        // the disk is filled.
        QFile settings(file);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Kept]\nValue=1\n");
    }
    const auto contents = [&file] {
        QFile settings(file);
        return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray("<missing>");
    };
    const QByteArray before = contents();
    const QByteArray previous = qgetenv("QV_REGISTRY_FILE");
    // The variable points the settings at the file on the full disk. The scope guard puts the
    // previous value back however the test ends.
    qputenv("QV_REGISTRY_FILE", QFile::encodeName(file));
    const auto restore = qScopeGuard([&previous] { qputenv("QV_REGISTRY_FILE", previous); });
    // Filling comes after the first write, so only the language's own write can fail.
    disk.fill();

    // Declining the restart keeps the closing question away, so the only box expected is the
    // warning.
    form->ConfirmRestart = [](const QString &) { return false; };
    boxes.texts.clear();
    boxes.kinds.clear();
    form->LanguageClick(0);
    // The wait lets events posted by the click run before the boxes are counted.
    QTest::qWait(50);

    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'\n').toStdString();
    EXPECT_EQ(boxes.kinds[0], MessageBoxKind::Warning);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Не удалось записать файл настроек %1: на диске нет места. Изменённые "
                                             "настройки не сохранены.")
                                  .arg(file));
    // Byte equality shows that the failed write neither truncated nor partly replaced the file.
    EXPECT_EQ(contents(), before);
}

TEST_F(ShellTest, TheHiddenConsoleOpensOnlyForItsExactCode)
{
    // The action is disabled here, so the test calls aWindowExecute directly; the two hooks
    // replace the console window and the code prompt.
    EXPECT_FALSE(form->Actions->aWindow->isEnabled()) << "no console without the SQL editor";
    int opened = 0;
    form->SqlConsole = [&](qv::data::Connection &c) {
        EXPECT_EQ(&c, form->MainConn);
        ++opened;
    };
    QString typed;
    form->AskConsoleCode = [&](QString &code) {
        code = typed;
        return true;
    };
    const struct {
        const char *typed;
        int opened;
    } cases[] = {{"margolex", 0}, {"MARGOLEX ", 0}, {"MARGOLEX", 1}};
    for (const auto &c : cases) {
        opened = 0;
        typed = QString::fromLatin1(c.typed);
        form->aWindowExecute();
        EXPECT_EQ(opened, c.opened) << c.typed;
    }
    // The code is a setting; the built-in one is only its default.
    qv::Registry registry;
    registry.openKey(QStringLiteral("\\Software\\Quorvane\\2.0\\Application"), true);
    registry.writeString(QStringLiteral("SQLConsoleCode"), QStringLiteral("Другой-код"));
    EXPECT_EQ(TMainForm::ConsoleAccessCode(), QStringLiteral("Другой-код"));
    opened = 0;
    typed = QStringLiteral("MARGOLEX");
    form->aWindowExecute();
    EXPECT_EQ(opened, 0);
    typed = QStringLiteral("Другой-код");
    form->aWindowExecute();
    EXPECT_EQ(opened, 1);
}

TEST_F(ShellTest, TheStatusBarShowsTheLongPartOfAHint)
{
    // Of a hint "short|long", the status bar shows only the text after the bar; a hint without a
    // bar is shown whole.
    QStatusTipEvent longHint(QStringLiteral("Кратко|Подробное описание"));
    QApplication::sendEvent(form.get(), &longHint);
    EXPECT_EQ(form->iHint->text(), QStringLiteral("Подробное описание"));
    QStatusTipEvent shortHint(QStringLiteral("Только кратко"));
    QApplication::sendEvent(form.get(), &shortHint);
    EXPECT_EQ(form->iHint->text(), QStringLiteral("Только кратко"));
    // The date label is filled by the clock and needs no hint.
    EXPECT_FALSE(form->iDate->text().isEmpty());
}

TEST_F(ShellTest, UnhandledExceptionsGoToTheErrorBox)
{
    // The texts of qv::Exception, EZRException and a std::exception reach the box. SilentAbort
    // shows nothing, so four calls give three boxes.
    TApplication::HandleException(qv::Exception(QStringLiteral("Что-то сломалось")));
    TApplication::HandleException(EZRException(QStringLiteral("Ожидаемая ошибка")));
    TApplication::HandleException(qv::data::SilentAbort());
    TApplication::HandleException(std::runtime_error("plain"));
    EXPECT_EQ(boxes.texts, (QStringList{"Что-то сломалось", "Ожидаемая ошибка", "plain"}));
    EXPECT_EQ(boxes.kinds.value(0), MessageBoxKind::Error);
}

TEST_F(ShellTest, ClosingTheProgramAsksFirstAndSkipsTheDisconnectSteps)
{
    // The answer mrNo makes close() return false and keeps the window visible.
    boxes.answer({mrNo});
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Вы действительно хотите завершить работу с программой?"));
    boxes.answer({mrYes});
    EXPECT_TRUE(form->close());
    // The claim in the test's name that the disconnect steps are skipped rests on MainConn's
    // AfterDisconnect testing false after the close.
    EXPECT_FALSE(form->MainConn->AfterDisconnect);
}

TEST(FormRegistry, LinesFollowTheRegistrationsAndClassesAreFoundByName)
{
    // A plain TEST has no fixture, so the test forms are registered here, and the size is taken
    // only after that.
    RegisterTestForms();
    const qsizetype before = FormRegistry().size();
    // Each registration appends a line of the form "Class=Description", even for a class
    // registered before.
    RegisterForm<TfmTestOther>(QStringLiteral("Ещё раз"));
    ASSERT_EQ(FormRegistry().size(), before + 1);
    EXPECT_EQ(FormRegistry().constLast(), QStringLiteral("TfmTestOther=Ещё раз"));
    EXPECT_TRUE(FormRegistry().contains(QStringLiteral("TfmTestList=Тестовый список")));
    // GetFormClass matches names without regard to case. HasFormRegistryLine also ignores case but
    // wants the whole class name, so the prefix "TfmTest" is not found.
    ASSERT_NE(GetFormClass(QStringLiteral("tfmtestlist")), nullptr);
    EXPECT_EQ(GetFormClass(QStringLiteral("tfmtestlist"))->ClassName, QStringLiteral("TfmTestList"));
    EXPECT_EQ(GetFormClass(QStringLiteral("TfmNothing")), nullptr);
    EXPECT_TRUE(HasFormRegistryLine(QStringLiteral("TFMTESTDIALOG")));
    EXPECT_FALSE(HasFormRegistryLine(QStringLiteral("TfmTest")));
}

TEST_F(ShellTest, AnEntrysPictureBecomesItsWindowsIconOnlyForAValidIndex)
{
    TMenuEntry entry(GetFormClass(QStringLiteral("TfmTestOther")), 1, 0, 0, 0, QString());
    entry.Caption = QStringLiteral("Окно");
    entry.Execute();
    ASSERT_NE(entry.Form, nullptr);
    const QIcon initial = entry.Form->windowIcon();
    // Index 0, Count and -1 are all stored in ImageIndex, but the window keeps its initial icon,
    // as its unchanged cacheKey shows.
    for (int index : {0, form->Images->Count(), -1}) {
        entry.SetImageIndex(index);
        EXPECT_EQ(entry.ImageIndex, index);
        EXPECT_EQ(entry.Form->windowIcon().cacheKey(), initial.cacheKey()) << index;
    }
    entry.SetImageIndex(BuiltInImage::Database);
    // The expected picture is converted to the window icon's image format first, so the comparison
    // checks pixels, not formats.
    EXPECT_EQ(entry.Form->windowIcon().pixmap(16).toImage(),
              form->Images->Pixmap(BuiltInImage::Database).toImage().convertToFormat(
                  entry.Form->windowIcon().pixmap(16).toImage().format()));
}

TEST_F(ShellTest, AMissingLayoutLeavesTheWindowAtItsOwnSize)
{
    auto *window = new TfmTestOther;
    // The window is shown before its size is taken, so the size compared later is its real one.
    form->MdiArea->addSubWindow(window);
    window->show();
    const QSize size = window->size();
    EXPECT_EQ(window->GetLayoutKey(), QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmTestOther"));
    // With no stored layout, InitFromMenu still sets the title and ExtFilter but leaves the size
    // alone; the content keeps at least 618 by 415.
    window->InitFromMenu(0, 0, QStringLiteral("Без разметки"), -1, QStringLiteral("f"));
    EXPECT_EQ(window->size(), size);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Без разметки"));
    EXPECT_EQ(window->ExtFilter, QStringLiteral("f"));
    EXPECT_GE(window->widget()->width(), 618);
    EXPECT_GE(window->widget()->height(), 415);
    // The layout key ends with the object name, so a renamed window reads a different key.
    window->setObjectName(QStringLiteral("fmNamed"));
    EXPECT_TRUE(window->GetLayoutKey().endsWith(QStringLiteral("\\fmNamed")));
    // A layout of another form does not count.
    TRegistryIniFile ini(QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\fmOther"));
    ini.WriteInteger(QStringLiteral("Layout"), QStringLiteral("Width"), 300);
    window->InitFromMenu(0, 0, QStringLiteral("Без разметки"), -1, QString());
    EXPECT_EQ(window->size(), size);
}

TEST_F(ShellTest, TheWindowListChecksTheActiveWindowAndShowsTheOneClicked)
{
    TMenuEntry first(GetFormClass(QStringLiteral("TfmTestList")), 1, 0, 0, 0, QString());
    first.Caption = QStringLiteral("Первое");
    TMenuEntry second(GetFormClass(QStringLiteral("TfmTestOther")), 2, 0, 0, 0, QString());
    second.Caption = QStringLiteral("Второе");
    first.Execute();
    second.Execute();
    form->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(second.Form.data()));
    QMenu *menu = form->iWindows->Menu();
    // The menu is never shown here, so aboutToShow is emitted by hand; the list is rebuilt on that
    // signal, with the active window checked.
    Q_EMIT menu->aboutToShow();
    ASSERT_EQ(texts(menu->actions()), (QStringList{"Первое", "Второе"}));
    EXPECT_FALSE(menu->actions().at(0)->isChecked());
    EXPECT_TRUE(menu->actions().at(1)->isChecked());

    auto *firstWindow = qobject_cast<QMdiSubWindow *>(first.Form.data());
    // Triggering an item restores a minimized window and makes it active, and the next rebuild
    // moves the check to it.
    firstWindow->showMinimized();
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(firstWindow->isMinimized());
    EXPECT_EQ(form->MdiArea->activeSubWindow(), firstWindow);
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
}

TEST_F(ShellTest, TheBarLayoutIsKeptAcrossARestart)
{
    // The bar visibility is saved when the form closes and read back by the next form, so the
    // swapped states of bHelp and bEdit must come back.
    EXPECT_TRUE(form->bHelp->isVisibleTo(form.get()));
    EXPECT_FALSE(form->bEdit->isVisibleTo(form.get()));
    form->bHelp->hide();
    form->bEdit->show();
    boxes.answer({mrYes});
    ASSERT_TRUE(form->close());
    restart();
    EXPECT_FALSE(form->bHelp->isVisibleTo(form.get()));
    EXPECT_TRUE(form->bEdit->isVisibleTo(form.get()));
    // bData stays hidden after the restart, since that toolbar is shown only when it has buttons.
    EXPECT_FALSE(form->bData->isVisibleTo(form.get())) << "the toolbar Объекты shows only with buttons";
}
