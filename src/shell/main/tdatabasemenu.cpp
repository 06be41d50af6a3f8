/*
 * Builds the database-driven part of the main window's menu from two read-only queries on the main
 * connection. spIcon fills the form's image list and the icon map before any level is built.
 * spMenu is then run once per level with a new idParent. BuildMenuLevel turns each row into a
 * submenu tagged with its IdMenuEntry or into a TMenuButton, then descends into the submenus it
 * added. FillObjectsBar walks the same tree and copies buttons with entries onto bData. Every
 * generated object is kept in m_items, which RenameEntry searches and FreeMenus deletes before
 * ClearMenuIcons drops the loaded pictures.
 */
#include "shell/main/tdatabasemenu.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/builtinimages.h"
#include "shell/main/formregistry.h"
#include "shell/main/shelltexts.h"
#include "shell/ui/shortcutcodes.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainform.h"
#include "shell/main/tmenubutton.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

const char *const TagProperty = "MenuTag";
const char *const ButtonProperty = "MenuButton";
// The IdMenuEntry of a generated button, also of one whose window class is not registered.
const char *const EntryIdProperty = "MenuEntryId";

// Prefers the platform exception's own message; for any other exception, what() is read as UTF-8.
QString exceptionText(const std::exception &e)
{
    if (const auto *ex = dynamic_cast<const qv::Exception *>(&e))
        return ex->message();
    return QString::fromUtf8(e.what());
}

// Locks the widget's painting until it goes, also after a failure; a widget locked already by its own
// caller stays locked.
struct UpdatesLocked {
    QWidget *widget;
    bool was;
    // was is true when the caller had not already disabled painting, so the destructor re-enables
    // painting only in that case.
    explicit UpdatesLocked(QWidget *w) : widget(w), was(!w->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        w->setUpdatesEnabled(false);
    }
    ~UpdatesLocked()
    {
        widget->setUpdatesEnabled(was);
        // Repaints once, covering everything changed while locked.
        widget->update();
    }
};

} // namespace

TDatabaseMenu::TDatabaseMenu(TMainForm &form) : QObject(&form), m_form(form)
{
    // Both queries are children of this object and go with it.
    spMenu = new qv::data::Query(this);
    spMenu->setObjectName(QStringLiteral("spMenu"));
    spMenu->setConnection(form.MainConn);
    spMenu->setSql({QStringLiteral("SELECT * FROM vw_APP_MenuEntry WHERE idMenuParent = :idParent"),
                    QStringLiteral("ORDER BY Ordinal")});
    spMenu->parameters().paramByName(u"idParent")->setDataType(qv::data::FieldType::Integer);
    spMenu->setReadOnly(true);

    spIcon = new qv::data::Query(this);
    spIcon->setObjectName(QStringLiteral("spIcon"));
    spIcon->setConnection(form.MainConn);
    spIcon->setSql({QStringLiteral("SELECT * FROM vw_APP_Icons")});
    spIcon->setReadOnly(true);
}

TDatabaseMenu::~TDatabaseMenu() = default;

TMenuButton *TDatabaseMenu::ButtonOf(QAction *link)
{
    if (auto *button = qobject_cast<TMenuButton *>(link))
        return button;
    if (link != nullptr)
        return qobject_cast<TMenuButton *>(link->property(ButtonProperty).value<QObject *>());
    return nullptr;
}

int TDatabaseMenu::SubmenuTag(const QAction *link)
{
    // Only links that carry a menu are read. An untagged menu, such as the fixed mConnection,
    // gives 0 from toInt, as do null and button links, so callers never descend into it.
    return link != nullptr && link->menu() != nullptr ? link->property(TagProperty).toInt() : 0;
}

void TDatabaseMenu::resetMainMenu()
{
    // Leaves the bar holding only mConnection, mWindow, mLocal and mHelp, in that order;
    // removeAction does not delete the generated actions, which m_items still tracks.
    QMenuBar *bar = m_form.menuBar();
    for (QAction *link : bar->actions())
        bar->removeAction(link);
    bar->addAction(m_form.mConnection->menuAction());
    bar->addAction(m_form.mWindow->menuAction());
    bar->addAction(m_form.mLocal->menuAction());
    bar->addAction(m_form.mHelp->menuAction());
}

void TDatabaseMenu::BuildMenus(QList<QAction *> *autoStartList)
{
    QMenuBar *bar = m_form.menuBar();
    try {
        {
            // Runs before the lock so the bar starts from the known four menus; the lock covers
            // the rebuilding until this block ends.
            resetMainMenu();
            UpdatesLocked locked(bar);
            // Must come before BuildMenuLevel, which maps each row's IconIndex through the icon
            // map filled here.
            LoadMenuIcons();
            // Only "&Подключение" stays; the database menu follows it.
            for (int i = 0; i < 3; ++i)
                bar->removeAction(bar->actions().constLast());
            // The root level has idParent 0; every deeper level follows by descent.
            BuildMenuLevel(bar, 0, autoStartList);
            // Kept false so the first toolbar group taken from the bar itself gets no leading
            // separator.
            GroupPending = false;
            bar->addAction(m_form.mWindow->menuAction());
            bar->addAction(m_form.mLocal->menuAction());
            m_form.BuildLanguageMenu();
            bar->addAction(m_form.mHelp->menuAction());
        }
        // The toolbar is filled after the bar's lock is released, under FillObjectsBar's own lock.
        m_form.bData->clear();
        FillObjectsBar(bar);
    } catch (const std::exception &e) {
        // Whatever was added before the failure stays on the bar and toolbar.
        ShowError(ShellText::MenuBuildError() + u'\n' + exceptionText(e));
    }
    // Runs after success or failure: the toolbar shows only if at least one button reached it.
    m_form.bData->setVisible(!m_form.bData->actions().isEmpty());
}

QAction *TDatabaseMenu::addButtonLink(QWidget *links, TMenuButton *button)
{
    if (qobject_cast<QMenuBar *>(links) == nullptr) {
        links->addAction(button);
        return button;
    }
    // The bar shows a link's picture instead of its caption: the bar gets a stand-in without one, and
    // the button itself goes to the window, where its shortcut works.
    auto *link = new QAction(button->text(), links);
    link->setProperty(ButtonProperty, QVariant::fromValue<QObject *>(button));
    link->setEnabled(button->isEnabled());
    link->setStatusTip(button->statusTip());
    connect(link, &QAction::triggered, button, &QAction::trigger);
    connect(button, &QAction::changed, link, [link, button] { link->setEnabled(button->isEnabled()); });
    m_form.addAction(button);
    links->addAction(link);
    m_items.append(link);
    return link;
}

void TDatabaseMenu::BuildMenuLevel(QWidget *links, int idParent, QList<QAction *> *autoStartList)
{
    // On the bar, submenus get no icon, because the bar would show the picture instead of the
    // caption.
    const bool topLevel = qobject_cast<QMenuBar *>(links) != nullptr;
    // The one query serves every level; sub-levels are built only after this level's rows are read
    // and the query closed, so the descent never meets an open cursor.
    spMenu->close();
    spMenu->parameters().paramByName(u"idParent")->setValue(idParent);
    spMenu->open();
    {
        struct CloseAtEnd {
            qv::data::Query *q;
            ~CloseAtEnd() { q->close(); }
        } close{spMenu};
        auto value = [this](const char16_t *name) { return spMenu->fieldByName(name); };
        for (spMenu->first(); !spMenu->eof(); spMenu->next()) {
            const QString caption = value(u"MenuEntryName")->asString();
            // -1 means the row's icon has no loaded picture.
            const int picture = GetIconImageIndex(value(u"IconIndex")->asInteger());
            // HasChildren equal to 1 makes a submenu; any other value makes a button.
            if (value(u"HasChildren")->asInteger() == 1) {
                auto *submenu = new QMenu(caption, &m_form);
                m_items.append(submenu);
                // The submenu stays empty until the loop below finds this tag after the whole
                // level is read.
                submenu->menuAction()->setProperty(TagProperty, value(u"IdMenuEntry")->asInteger());
                if (picture != -1 && !topLevel)
                    submenu->setIcon(m_form.Images->Icon(picture));
                links->addAction(submenu->menuAction());
                continue;
            }
            auto *button = new TMenuButton(&m_form);
            m_items.append(button);
            button->setProperty(EntryIdProperty, value(u"IdMenuEntry")->asInteger());
            const QString className = value(u"ClassFormName")->asString();
            const TFormClass *formClass = nullptr;
            // A class name missing from the registry leaves formClass null, so the button gets no
            // entry and no click handler.
            if (!className.isEmpty() && HasFormRegistryLine(className))
                formClass = GetFormClass(className);
            // Example: a row whose IconIndex maps to -1 gets BuiltInImage::MenuButton, and that
            // index is also what the entry stores.
            const int image = picture == -1 ? BuiltInImage::MenuButton : picture;
            button->setIcon(m_form.Images->Icon(image));
            button->setText(caption);
            button->setIconText(caption);
            button->setStatusTip(caption);
            if (formClass != nullptr) {
                connect(button, &QAction::triggered, this, [this, button] { MenuItemClick(button); });
                auto entry = std::make_unique<TMenuEntry>(
                    formClass, value(u"IdMenuEntry")->asInteger(), value(u"IdMenuParent")->asInteger(),
                    value(u"ClassFormParam")->asInteger(), value(u"BTforBrowse")->asInteger(),
                    value(u"ExtFilter")->asString());
                entry->Caption = caption;
                entry->SetImageIndex(image);
                button->SetMenuEntry(std::move(entry));
            }
            // A window class that is not registered (it comes with a later part of the program): the
            // button is shown like the others, has no entry, and a click on it does nothing.
            if (value(u"hide_icon")->asBoolean())
                button->Tag = -1;
            const int shortCut = value(u"ShortCut")->asInteger();
            // A ShortCut of 0 or less sets no shortcut, and the tooltip is built with an empty
            // sequence.
            if (shortCut > 0)
                button->setShortcut(ShortCutToKeySequence(shortCut));
            button->setToolTip(HintWithShortCut(caption, button->shortcut()));
            // Auto-start buttons are appended in build order: a whole level before any of its
            // sub-levels.
            if (autoStartList != nullptr && value(u"auto_start")->asBoolean())
                autoStartList->append(button);
            addButtonLink(links, button);
        }
    }
    // Every link of this widget is scanned, fixed menus included; only generated submenus have a
    // positive tag.
    const QList<QAction *> all = links->actions();
    for (QAction *link : all) {
        const int tag = SubmenuTag(link);
        if (tag > 0)
            BuildMenuLevel(link->menu(), tag, autoStartList);
    }
}

void TDatabaseMenu::FillObjectsBar(QWidget *links)
{
    QToolBar *toolbar = m_form.bData;
    UpdatesLocked locked(toolbar);
    // Entering a submenu arms a separator, which stays armed through nested submenus until a
    // button is copied. Each submenu's buttons thus form one group, and an empty submenu adds no
    // separator.
    if (!GroupPending)
        GroupPending = links != m_form.menuBar();
    const QList<QAction *> all = links->actions();
    for (QAction *link : all) {
        TMenuButton *button = ButtonOf(link);
        if (button != nullptr && button->MenuEntry() != nullptr && button->Tag >= 0) {
            if (GroupPending) {
                // The first button on an empty toolbar gets no separator in front of it.
                if (!toolbar->actions().isEmpty())
                    toolbar->addSeparator();
                GroupPending = false;
            }
            // The toolbar holds the button itself, so renaming the button changes the toolbar copy
            // too.
            toolbar->addAction(button);
        } else if (SubmenuTag(link) > 0) {
            FillObjectsBar(link->menu());
        }
    }
}

void TDatabaseMenu::RenameEntry(int IdMenuEntry, const QString &Caption)
{
    if (IdMenuEntry <= 0)
        return;
    // Items already deleted come back null from their QPointer; qobject_cast and ButtonOf then
    // give null, so they are skipped.
    for (const QPointer<QObject> &item : std::as_const(m_items)) {
        if (auto *submenu = qobject_cast<QMenu *>(item.data())) {
            if (submenu->menuAction()->property(TagProperty).toInt() == IdMenuEntry)
                submenu->setTitle(Caption);
            continue;
        }
        auto *action = qobject_cast<QAction *>(item.data());
        TMenuButton *button = ButtonOf(action);
        if (!button || button->property(EntryIdProperty).toInt() != IdMenuEntry)
            continue;
        // The toolbar shows the button itself; the menu bar a stand-in.
        action->setText(Caption);
        if (action != button)
            continue;
        button->setIconText(Caption);
        button->setStatusTip(Caption);
        // Rebuilt so the tooltip keeps showing the shortcut next to the new caption.
        button->setToolTip(HintWithShortCut(Caption, button->shortcut()));
        if (button->MenuEntry())
            button->MenuEntry()->Caption = Caption;
    }
}

void TDatabaseMenu::MenuItemClick(TMenuButton *button)
{
    // Buttons of unregistered classes have no entry, so a click on them does nothing.
    if (button != nullptr && button->MenuEntry() != nullptr)
        button->MenuEntry()->Execute();
}

void TDatabaseMenu::LoadMenuIcons()
{
    // Closed first so a reload reads the icons afresh.
    spIcon->close();
    try {
        spIcon->open();
    } catch (const std::exception &e) {
        // A failed open leaves the image list unchanged, and BuildMenus goes on without the
        // library's pictures.
        ShowError(ShellText::IconListError() + u'\n' + exceptionText(e));
        return;
    }
    struct CloseAtEnd {
        qv::data::Query *q;
        ~CloseAtEnd() { q->close(); }
    } close{spIcon};
    for (spIcon->first(); !spIcon->eof(); spIcon->next()) {
        // A picture that cannot be read costs only that picture.
        const QPixmap picture = TImageList::FromStoredBitmap(spIcon->fieldByName(u"IconValue")->asBytes());
        if (picture.isNull())
            continue;
        // Each picture is appended, and its IdIcon is mapped to the new index, which
        // GetIconImageIndex later reads.
        const int index = m_form.Images->Add(picture);
        AddIconMapEntry(spIcon->fieldByName(u"IdIcon")->asInteger(), index);
    }
}

void TDatabaseMenu::ClearMenuIcons()
{
    // Does nothing while dm is null, leaving the loaded pictures in the image list.
    if (dm == nullptr)
        return;
    dm->LImages.Clear();
    dm->IconIds.clear();
    // Loaded pictures were appended in order, so the map's indexes rise. Example: entries for 40,
    // 41 and 42 are deleted as 42, 41, 40, so no index still to be deleted shifts.
    while (GetIconMapCount() > 0) {
        const int last = GetIconMapCount() - 1;
        m_form.Images->Delete(GetIconMapImageIndex(last));
        DeleteIconMapEntry(last);
    }
}

void TDatabaseMenu::FreeMenus()
{
    // The toolbar is emptied before the buttons it shows are deleted.
    m_form.bData->clear();
    m_form.bData->setVisible(false);
    resetMainMenu();
    {
        UpdatesLocked locked(m_form.menuBar());
        // Walks from the newest item back to the oldest.
        for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
            QObject *item = m_items.at(i);
            if (item == nullptr)
                continue;
            if (auto *button = qobject_cast<TMenuButton *>(item)) {
                // Freeing the entry also frees the window it holds; removing the button from the
                // form ends its shortcut.
                button->FreeMenuEntry();
                m_form.removeAction(button);
            }
            // The item may be the one whose click led here; it goes once control is back in the event loop.
            item->deleteLater();
        }
        m_items.clear();
    }
    // Pictures go last, once no generated item refers to them.
    ClearMenuIcons();
}
