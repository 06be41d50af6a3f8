// Every command a user reaches runs once: each window of the demo's menu, a card of every demo type, and in
// each every enabled command of its menus, tool bars and context menus, given as the user gives it, every
// dialog cancelled and every question answered with its safe answer. The program must not end, hang, or
// show a box whose text is not one of its own messages.

#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"

#include "commandsweep.h"
#include "sweepfixture.h"
#include "watchdog.h"

#include "platform/data/connection/command.h"

#include <QAbstractItemView>
#include <QMenuBar>

#include <iostream>

namespace qvtest {

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    return makeProgramApplication(argc, argv);
}

} // namespace qvtest

namespace {

const bool g_prepared = [] {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    PrepareProgram();
    return true;
}();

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

// The entries of the demo's menu that open something: the leaves of its menus, depth first. The program's
// own menus ("Подключение", "Окно", "Локальные настройки", "?") are not the demo's.
void collectDemoEntries(const QList<QAction *> &actions, const QList<QAction *> &programMenus, QList<QAction *> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator() || programMenus.contains(a))
            continue;
        if (a->menu() != nullptr)
            collectDemoEntries(a->menu()->actions(), programMenus, out);
        else if (a->isEnabled())
            out << a;
    }
}

class CommandsOnce : public ProgramTest {
protected:
    QList<QAction *> demoEntries() const
    {
        QList<QAction *> entries;
        collectDemoEntries(form->menuBar()->actions(),
                           {form->mConnection->menuAction(), form->mWindow->menuAction(), form->mLocal->menuAction(),
                            form->mHelp->menuAction()},
                           entries);
        return entries;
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
        // The commands by name, a name that repeats counted.
        QStringList names;
        for (QAction *a : qvtest::CommandSweep::commandsOf(window)) {
            const QString base = qvtest::CommandSweep::nameOf(a);
            QString n = base;
            for (int i = 2; names.contains(n); ++i)
                n = base + QStringLiteral(" #%1").arg(i);
            names << n;
        }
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
            QAction *command = nullptr;
            QStringList seen;
            for (QAction *a : qvtest::CommandSweep::commandsOf(window)) {
                const QString base = qvtest::CommandSweep::nameOf(a);
                QString key = base;
                for (int i = 2; seen.contains(key); ++i)
                    key = base + QStringLiteral(" #%1").arg(i);
                seen << key;
                if (key == n)
                    command = a;
            }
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
        if (window)
            window->close();
        sweep.settle();
        sweep.closeNewWindows();

        std::cout << name.toStdString() << ": " << names.size() << " commands, " << sweep.ran_ << " ran, "
                  << closedBy.size() << " closed it (" << closedBy.join(u", ").toStdString()
                  << ")\n  disabled: " << disabled.join(u", ").toStdString()
                  << "\n  not reached: " << notRun.join(u", ").toStdString() << '\n';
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

    // The user starts in the window's largest list, where its commands apply.
    static void focusMainView(QWidget *window)
    {
        QAbstractItemView *largest = nullptr;
        for (QAbstractItemView *v : window->findChildren<QAbstractItemView *>())
            if (v->isVisible() &&
                (largest == nullptr || v->width() * v->height() > largest->width() * largest->height()))
                largest = v;
        if (largest != nullptr) {
            largest->setFocus(Qt::MouseFocusReason);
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
        TfrmInstanceCard *card = nullptr;
        OpenInstanceCard(id, type, false, {}, form, &card);
        settle();
        return card != nullptr ? card->HostWindow() : nullptr;
    });
}

INSTANTIATE_TEST_SUITE_P(Demo, CardCommands, ::testing::Range(0, kDemoTypes));

} // namespace
