// Every command a user reaches runs once: each window of the demo's menu, a card of every demo type, and in
// each every enabled command of its menus, tool bars and context menus, given as the user gives it, every
// dialog cancelled and every question answered with its safe answer. The program must not end, hang, or
// show a box whose text is not one of its own messages.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/tfmlistdesign.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/trees/tfrmtypestree.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/richview/rvedit.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext_forms/tzrrvxmlcontrol.h"
#include "slotsbrowser.h"

#include "commandsweep.h"
#include "sweepfixture.h"
#include "typestree.h"
#include "watchdog.h"

#include "platform/data/connection/command.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <iostream>

namespace {

// Boxes the sweep shows that are the program's own answer to the state it finds them in, though their
// text reads like a foreign one: (window, command, words of the box).
struct KnownBox {
    const char *where;
    const char *command;
    const char *words;
    const char *why;
};
const KnownBox kKnownBoxes[] = {
    {"", "", "\x01", ""},
};

bool known(const qvtest::CommandSweep::Box &box)
{
    for (const KnownBox &k : kKnownBoxes)
        if (box.where.contains(QString::fromUtf8(k.where)) && box.where.contains(QString::fromUtf8(k.command)) &&
            box.text.contains(QString::fromUtf8(k.words)))
            return true;
    return false;
}

// What the sweep takes for a text that is not the program's own, and what it leaves as the program's.
TEST(ForeignMessage, InternalNamesServerErrorsAndEnglishSentencesAreForeign)
{
    const std::pair<const char *, bool> cases[] = {
        {"qv::data::Error: column not found", true},
        {"std::bad_alloc", true},
        {"QObject::connect: No such signal", true},
        {"ERROR:  relation \"md_x\" does not exist", true},
        {"duplicate key value violates unique constraint \"pk\"", true},
        {"\"Новый\" не является допустимым именем компонента", true},
        {"Cannot insert the item here", true},
        {"Удалить объект \"Форум читателей\"?", false},
        {"Цифровая подпись отсутствует.", false},
        {"Ошибка запроса к http://127.0.0.1:55433/xmlrpc: Connection refused", false},
        {"Не удалось открыть файл /tmp/a b c/report.docx", false},
    };
    for (const auto &[text, foreign] : cases)
        EXPECT_EQ(qvtest::IsForeignMessage(QString::fromUtf8(text)), foreign) << text;
}

class CommandsOnce : public ProgramTest {
protected:
    QList<QAction *> demoEntries() const { return DemoMenuEntries(*form); }

    // The names of the window's commands, a name that repeats counted.
    static QStringList commandNames(QWidget *window)
    {
        QStringList names;
        for (QAction *a : qvtest::CommandSweep::commandsOf(window)) {
            const QString base = qvtest::CommandSweep::nameOf(a);
            QString n = base;
            for (int i = 2; names.contains(n); ++i)
                n = base + QStringLiteral(" #%1").arg(i);
            names << n;
        }
        return names;
    }
    static QAction *commandNamed(QWidget *window, const QString &name)
    {
        const QList<QAction *> commands = qvtest::CommandSweep::commandsOf(window);
        const QStringList names = commandNames(window);
        const int at = names.indexOf(name);
        return at >= 0 ? commands.at(at) : nullptr;
    }

    // Runs every command of a modal window that show opens (and that waits until it closes; isIt tells the
    // window): show is given the sweep (to keep the modal windows on the way open) and the function that
    // runs the commands, for the window once it shows (qvtest::whenModalShown). The commands run from the
    // window's own event loop, and where a command closed it, show opens it again for the rest.
    using ModalSweep = std::function<void(QWidget *)>;
    void sweepModal(const QString &name, const std::function<void(qvtest::CommandSweep &, const ModalSweep &)> &show,
                    const std::function<bool(QWidget *)> &isIt)
    {
        qvtest::CommandSweep sweep;
        QStringList names;
        int next = 0;
        QStringList disabled;
        QStringList closedBy;
        int opened = 0;
        while (opened == 0 || next < names.size()) {
            const int before = next;
            bool shown = false;
            const ModalSweep sweepIt = [&](QWidget *modal) {
                if (!isIt(modal)) {
                    ADD_FAILURE() << name.toStdString() << ": not the window: " << modal->metaObject()->className();
                    modal->close();
                    return;
                }
                shown = true;
                sweep.addHome(modal);
                sweep.pause(false);
                QPointer<QWidget> window = modal;
                sweep.settle();
                if (names.isEmpty())
                    names = commandNames(window);
                while (next < names.size() && window && window->isVisible()) {
                    const QString n = names.at(next++);
                    QAction *command = commandNamed(window, n);
                    if (command == nullptr || !command->isEnabled()) {
                        disabled << n;
                        continue;
                    }
                    window->activateWindow();
                    QApplication::setActiveWindow(window);
                    sweep.keepTopLevels();
                    sweep.run(command, window, name + QStringLiteral(" / ") + n);
                    if (!window || !window->isVisible())
                        closedBy << n;
                }
                if (window && window->isVisible()) {
                    sweep.setWhere(name + QStringLiteral(" (closing)"));
                    window->close();
                }
                // A window that asks on closing and was told "Нет" stays: it goes without its changes.
                if (window && window->isVisible()) {
                    if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                        dialog->reject();
                }
            };
            sweep.setWhere(name + QStringLiteral(" (opening)"));
            sweep.pause(true);
            show(sweep, sweepIt);
            sweep.pause(false);
            settle();
            ++opened;
            ASSERT_TRUE(shown) << name.toStdString() << " did not open";
            ASSERT_GT(next, before) << name.toStdString() << ": no command ran";
            ASSERT_LT(opened, 40) << name.toStdString();
        }
        report(name, sweep, names, disabled, closedBy);
    }

    void report(const QString &name, qvtest::CommandSweep &sweep, const QStringList &names, const QStringList &disabled,
                const QStringList &closedBy)
    {
        std::cout << name.toStdString() << ": " << names.size() << " commands, " << sweep.ran_ << " ran, "
                  << closedBy.size() << " closed it (" << closedBy.join(u", ").toStdString()
                  << ")\n  disabled: " << disabled.join(u", ").toStdString() << '\n';
        for (const QString &d : std::as_const(sweep.dialogs))
            std::cout << "  dialog " << d.toStdString() << '\n';
        for (const QString &d : std::as_const(sweep.windows))
            std::cout << "  window " << d.toStdString() << '\n';
        for (const QString &u : sweep.urls())
            std::cout << "  address " << u.toStdString() << '\n';
        for (const qvtest::CommandSweep::Box &box : std::as_const(sweep.boxes)) {
            std::cout << "  box " << box.where.toStdString() << ": " << box.text.toStdString()
                      << (box.foreign ? "  <-- FOREIGN" : "") << '\n';
            if (box.foreign && !known(box))
                ADD_FAILURE() << "a box that is not the program's own message after " << box.where.toStdString()
                              << ":\n"
                              << box.text.toStdString();
        }
        std::cout.flush();
    }

    // Opens the window with open (which returns it, nullptr for none) and runs every command of it once,
    // opening it again where a command closed it.
    void sweepWindow(const QString &name, const std::function<QWidget *()> &open)
    {
        qvtest::CommandSweep sweep;
        // "Просмотр событий" asks for the period first: the one it offers is taken.
        sweep.acceptDialog(QStringLiteral("Выбор периода"));
        sweep.setWhere(name + QStringLiteral(" (opening)"));
        QPointer<QWidget> window = open();
        ASSERT_TRUE(window) << name.toStdString();
        sweep.settle();
        focusMainView(window);
        const QStringList names = commandNames(window);
        QStringList disabled;
        QStringList notRun;
        QStringList closedBy;
        for (const QString &n : std::as_const(names)) {
            if (!window) {
                sweep.setWhere(name + QStringLiteral(" (opening again)"));
                window = open();
                ASSERT_TRUE(window) << name.toStdString() << " does not open again after " << n.toStdString();
                sweep.settle();
                focusMainView(window);
            }
            // A closed dialog leaves no window active offscreen: the user's window is made active again.
            if (QApplication::activeWindow() != window->window() || QApplication::focusWidget() == nullptr)
                focusMainView(window);
            QAction *command = commandNamed(window, n);
            if (command == nullptr || !command->isEnabled()) {
                disabled << n;
                continue;
            }
            if (auto *sub = qobject_cast<QMdiSubWindow *>(window->window() == form ? window.data() : nullptr))
                form->MdiArea->setActiveSubWindow(sub);

            sweep.keepTopLevels();
            if (!sweep.run(command, window, name + QStringLiteral(" / ") + n))
                notRun << n;
            if (!window)
                closedBy << n;
            ASSERT_TRUE(form->isVisible())
                << "the main window closed after " << name.toStdString() << " / " << n.toStdString();
        }
        // The context menus the window makes when right-clicked: every entry that is no command above.
        QStringList menuEntries;
        for (int m = 0;; ++m) {
            if (!window) {
                sweep.setWhere(name + QStringLiteral(" (opening again)"));
                window = open();
                ASSERT_TRUE(window) << name.toStdString();
                sweep.settle();
                focusMainView(window);
            }
            const QList<QWidget *> holders = qvtest::CommandSweep::contextMenuWidgets(window);
            if (m >= holders.size())
                break;
            const QString where =
                name + QStringLiteral(" / context menu of ") + holders.at(m)->metaObject()->className();
            const QStringList entries =
                sweep.contextMenu(holders.at(m), -1, where, qvtest::CommandSweep::commandsOf(window));
            QList<int> fresh;
            for (int k = 0; k < entries.size(); ++k)
                if (!entries.at(k).startsWith(u'='))
                    fresh << k;
            for (int k : std::as_const(fresh)) {
                if (!window)
                    break;
                const QList<QWidget *> again = qvtest::CommandSweep::contextMenuWidgets(window);
                if (m >= again.size())
                    break;
                sweep.keepTopLevels();
                const QStringList shown = sweep.contextMenu(again.at(m), k, where);
                if (k < shown.size())
                    menuEntries << shown.at(k);
                ASSERT_TRUE(form->isVisible()) << "the main window closed after " << where.toStdString();
            }
        }
        std::cout << name.toStdString() << ": context menu entries run: " << menuEntries.join(u", ").toStdString()
                  << '\n';
        if (window)
            window->close();
        sweep.settle();
        sweep.closeNewWindows();

        report(name, sweep, names, disabled + notRun, closedBy);
    }

    // The user starts in the window's largest list, where its commands apply.
    static void focusMainView(QWidget *window)
    {
        QAbstractItemView *largest = nullptr;
        for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>())
            if (v->isVisible() &&
                (largest == nullptr || v->width() * v->height() > largest->width() * largest->height()))
                largest = v;
        // The window the user works in is the active one (offscreen nothing activates it by itself), so that
        // the focus is where the grid commands look for their list.
        QWidget *top = window->window();
        top->activateWindow();
        QApplication::setActiveWindow(top);
        // A window without a list that fills much of it (a card) is worked in from its first text field.
        QWidget *target = largest;
        if (largest == nullptr || largest->width() * largest->height() * 4 < window->width() * window->height()) {
            for (QWidget *w : window->findChildren<QWidget *>()) {
                if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                     qobject_cast<QTextEdit *>(w)) &&
                    w->isVisible() && w->isEnabled()) {
                    target = w;
                    break;
                }
            }
        }
        if (target != nullptr) {
            target->setFocus(Qt::MouseFocusReason);
            settle();
        }
    }

    QMdiSubWindow *openEntry(const QString &text)
    {
        QAction *entry = FindMenuEntry(form->menuBar()->actions(), text);
        if (entry == nullptr)
            return nullptr;
        const QList<QMdiSubWindow *> before = form->MdiArea->subWindowList();
        entry->trigger();
        settle();
        for (QMdiSubWindow *w : form->MdiArea->subWindowList())
            if (!before.contains(w))
                return w;
        return nullptr;
    }
};

// The entries of the demo's menu that open a window, as the menu names them.
const char *const kMenuEntries[] = {"Статьи",
                                    "Авторы",
                                    "Рубрики",
                                    "Статьи на главной",
                                    "Календарь публикаций",
                                    "Рукописи (элементы карточек)",
                                    "Выпуски (таблица запроса)",
                                    "Форум (модерация)",
                                    "Фотоальбомы",
                                    "Подборки статей",
                                    "Стили текста",
                                    "Управление базовыми типами",
                                    "Справочники",
                                    "Редактирование справочников",
                                    "Элементы презентации",
                                    "Настройка меню",
                                    "Параметры меню",
                                    "Управление иконками",
                                    "Управление операциями",
                                    "Управление конфигурацией",
                                    "Просмотр событий",
                                    "Службы",
                                    "Состояния объектов",
                                    "Экспорт данных",
                                    "Импорт данных",
                                    "Отчёты",
                                    "Домашняя страница",
                                    "Справочная система",
                                    "Поиск по архиву"};

class MenuWindowCommands : public CommandsOnce, public ::testing::WithParamInterface<const char *> {};

TEST_P(MenuWindowCommands, RunOnce)
{
    const qvtest::Watchdog watchdog(400);
    // The list above is the demo menu's (a sweep of "Настройка меню" before may have added entries).
    QStringList entries;
    for (QAction *a : demoEntries())
        entries << a->text();
    for (const char *e : kMenuEntries)
        EXPECT_TRUE(entries.contains(QString::fromUtf8(e))) << e;
    const QString text = QString::fromUtf8(GetParam());
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    settle();
    sweepWindow(text, [&] { return openEntry(text); });
}

INSTANTIATE_TEST_SUITE_P(Demo, MenuWindowCommands, ::testing::ValuesIn(kMenuEntries),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::to_string(info.index); });

// The demo has instances of this many types.
constexpr int kDemoTypes = 14;

class CardCommands : public CommandsOnce, public ::testing::WithParamInterface<int> {};

TEST_P(CardCommands, RunOnce)
{
    const qvtest::Watchdog watchdog(400);
    qv::data::Command command;
    command.setConnection(form->MainConn);
    command.setCommandText(
        QStringLiteral("select distinct on (i.IdBaseType) i.IdInstance, i.IdBaseType, t.BaseTypeName "
                       "from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                       "order by i.IdBaseType, i.IdInstance"));
    const std::vector<qv::data::Recordset> sets = command.execute();
    ASSERT_FALSE(sets.empty());
    QList<std::tuple<int, int, QString>> cards;
    const qv::data::Recordset &rows = sets.front();
    for (int i = 0; i < rows.count(); ++i)
        cards << std::tuple{rows.valueAt(i, 0).toInt(), rows.valueAt(i, 1).toInt(), rows.valueAt(i, 2).toString()};
    for (const auto &[id, type, typeName] : cards)
        std::cout << id << ' ' << type << ' ' << typeName.toStdString() << '\n';
    ASSERT_EQ(cards.size(), kDemoTypes);
    const auto [id, type, typeName] = cards.at(GetParam());
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    settle();
    // The card as the lists open it: in a window of the area.
    sweepWindow(QStringLiteral("Карточка «%1» %2").arg(typeName).arg(id), [&]() -> QWidget * {
        OpenInstanceCard(id, type, false, {}, form, &openedCard);
        settle();
        return openedCard != nullptr ? openedCard->HostWindow() : nullptr;
    });
}

INSTANTIATE_TEST_SUITE_P(Demo, CardCommands, ::testing::Range(0, kDemoTypes));

// The content editor of an article's text, opened with a double click on the text in the article's card.
TEST_F(CommandsOnce, ContentEditorCommands)
{
    const qvtest::Watchdog watchdog(400);
    // "Запуск нового спутника связи", whose text has a style to show it in.
    const int article = 7;
    const int type = DemoValue(*form->MainConn,
                               QStringLiteral("select IdBaseType from MD_Instances where IdInstance = :i"), {article})
                         .toInt();
    OpenInstanceCard(article, type, false, {}, form, &openedCard);
    settle();
    TfrmInstanceCard *card = openedCard;
    ASSERT_NE(card, nullptr);
    TZRRVXMLControl *text = nullptr;
    for (TZRBaseControl *control : std::as_const(card->Controls))
        if (auto *t = dynamic_cast<TZRRVXMLControl *>(control))
            text = t;
    ASSERT_NE(text, nullptr);
    sweepModal(
        QStringLiteral("Редактор содержимого"),
        [&](qvtest::CommandSweep &, const ModalSweep &sweepIt) {
            qvtest::whenModalShown(sweepIt);
            QTest::mouseDClick(text->View()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        },
        [](QWidget *w) { return qobject_cast<TfmQELRVXMLEdit *>(w) != nullptr; });
    // The card goes without what the editor's commands changed.
    qvtest::CommandSweep answers;
    ASSERT_NE(openedCard, nullptr);
    openedCard->aCancel->trigger();
    settle();
    EXPECT_EQ(openedCard, nullptr) << "the card stays open after \"Отмена\"";
}

// The base type "Рубрика" from "Управление базовыми типами", its card with "Свойства" and in it the card
// designer ("Дизайнер ...") and the list designer of the type's list layout.
class DesignerCommands : public CommandsOnce {
protected:
    // The type card and the designers offer the controls of the second control library too.
    static void SetUpTestSuite()
    {
        CommandsOnce::SetUpTestSuite();
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), qv::com::S_OK);
    }
    // Opens the type card of "Рубрика" and in it runs inside: the card is kept open by the sweep.
    void inTypeCard(qvtest::CommandSweep &sweep, const std::function<void(TfmTypeCard *)> &inside)
    {
        if (list == nullptr) {
            list = qobject_cast<TfmBaseTypes *>(
                OpenFromDemoMenu(*form, QStringLiteral("Управление базовыми типами"), TfmBaseTypes::staticMetaObject));
            ASSERT_NE(list, nullptr);
            TfrmTypesTree *tree = list->Tree;
            qv::grid::TreeListNode *rubric = qvtest::typeNode(tree, QStringLiteral("Рубрика"));
            ASSERT_NE(rubric, nullptr);
            tree->setFocusedTreeNode(rubric);
            list->UpdateActions();
        }
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *card = qobject_cast<TfmTypeCard *>(modal);
            if (card == nullptr) {
                ADD_FAILURE() << "not the type card: " << modal->metaObject()->className();
                modal->close();
                return;
            }
            sweep.addHome(card);
            inside(card);
            card->reject();
        });
        list->aProp->trigger();
        settle();
    }
    TfmBaseTypes *list = nullptr;
};

TEST_F(DesignerCommands, CardDesigner)
{
    const qvtest::Watchdog watchdog(400);
    sweepModal(
        QStringLiteral("Дизайнер карточки"),
        [&](qvtest::CommandSweep &sweep, const ModalSweep &sweepIt) {
            inTypeCard(sweep, [&](TfmTypeCard *card) {
                qvtest::whenModalShown(sweepIt);
                card->BtnDesign->click();
            });
        },
        [](QWidget *w) { return qobject_cast<TfmDesigner *>(w) != nullptr; });
}

TEST_F(DesignerCommands, ListDesigner)
{
    const qvtest::Watchdog watchdog(400);
    sweepModal(
        QStringLiteral("Дизайнер списка"),
        [&](qvtest::CommandSweep &sweep, const ModalSweep &sweepIt) {
            inTypeCard(sweep, [&](TfmTypeCard *card) {
                qvtest::whenModalShown(sweepIt);
                // "Дизайнер ..." of the list's group.
                auto *design = card->findChild<QAbstractButton *>(QStringLiteral("BtnDesList"));
                ASSERT_NE(design, nullptr) << "no list designer button";
                design->click();
            });
        },
        [](QWidget *w) { return qobject_cast<TfmListDesign *>(w) != nullptr; });
}

// The cards of the page items: a template, a container and a slot, from "Элементы презентации" with
// "Свойства" on the item's node.
class PageItemCommands : public CommandsOnce, public ::testing::WithParamInterface<int> {};

TEST_P(PageItemCommands, RunOnce)
{
    const qvtest::Watchdog watchdog(400);
    const QList<QStringList> paths{
        {QStringLiteral("Статья")},
        {QStringLiteral("Статья"), QStringLiteral("Страница статьи")},
        {QStringLiteral("Статья"), QStringLiteral("Страница статьи"), QStringLiteral("Текст статьи")}};
    const QStringList path = paths.at(GetParam());
    for (QMdiSubWindow *w : form->MdiArea->subWindowList())
        w->close();
    settle();
    sweepWindow(QStringLiteral("Элемент презентации «%1»").arg(path.join(u'/')), [&]() -> QWidget * {
        auto *browser = qobject_cast<TfmSlots *>(
            OpenFromDemoMenu(*form, QStringLiteral("Элементы презентации"), TfmSlots::staticMetaObject));
        if (browser == nullptr)
            return nullptr;
        settle();
        qv::grid::TreeListNode *node = qvtest::slotsPath(*browser->Tree, path);
        if (node == nullptr)
            return nullptr;
        browser->Tree->setFocusedTreeNode(node);
        browser->UpdateActions();
        browser->aProp->trigger();
        settle();
        QMdiSubWindow *mdi = nullptr;
        TfmPageItemCard *card = qvtest::openedPageItemCard(*form, &mdi);
        if (mdi != nullptr)
            return mdi;
        return card;
    });
}

INSTANTIATE_TEST_SUITE_P(Demo, PageItemCommands, ::testing::Range(0, 3));

} // namespace
