/*
 * Implements the menu set-up window, which edits the database menu as a tree of entries, and the
 * hot-key line edit used for an entry's shortcut cell. The tree edits the menu entries themselves,
 * with two read-only lookup lists: the registered form classes, and the base types plus menu
 * parameters. A detail set holds the roles granted the focused entry, a further list holds the
 * roles not yet granted, and a stored procedure moves an entry among its siblings. The constructor
 * builds the data sets, then the controls, and opens the data only over a live connection. Entries
 * come from the add action or from dropped type-tree items, are reparented by dragging within the
 * tree, and get shortcuts through a floating TMenuHotKey.
 */
#include "shell/admin/tfmmenuset.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/codeeditor/editcodedialog.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/builtinimages.h"
#include "shell/main/formregistry.h"
#include "shell/ui/commandkeys.h"
#include "shell/ui/shortcutcodes.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmiconset.h"
#include "shell/admin/tfmmenuparams.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tdatabasemenu.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarcustomize.h"
#include "shell/datamodule/ttreedragitem.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <tuple>

using qv::isNullOrEmpty;
using qv::data::DataSetState;
using qv::data::Field;
using qv::data::FieldKind;
using qv::data::FieldType;
using qv::grid::GridColumn;

namespace {

// MIME type of a drag inside the tree. Its payload is the dragged entry's id as decimal text.
const char *const MenuSetEntryMime = "application/x-quorvane-menu-entry";
// Dynamic property set on a lookup combo after the user cleared it with Del; it is read when the
// editor's value is written back.
const char *const MenuSetClearedProperty = "MenuSetCleared";

// One field as addMenuSetFields creates it. The size matters for strings and is 0 for other types.
// The label is marked with QT_TRANSLATE_NOOP in the tables and translated at run time.
struct MenuSetFieldDef {
    const char *name;
    FieldType type;
    int size;
    const char *label;
    bool required;
};

// Creates the listed fields on ds in order, translating each label in the tfmmenuset context. Any
// AutoInc field is made read-only.
void addMenuSetFields(qv::data::DataSet *ds, std::initializer_list<MenuSetFieldDef> defs)
{
    for (const MenuSetFieldDef &d : defs) {
        auto *f = new Field(ds, QString::fromLatin1(d.name), d.type, d.size);
        f->setDisplayLabel(QCoreApplication::translate("tfmmenuset", d.label));
        f->setRequired(d.required);
        if (d.type == FieldType::AutoInc)
            f->setReadOnly(true);
    }
}

// Adds a 100-character lookup field: keyField of ds is matched against listKey in list, and
// listResult of the matching row is shown.
Field *addMenuSetLookup(qv::data::DataSet *ds, const char *name, const QString &label, qv::data::DataSet *list,
                        const char *keyField, const char *listKey, const char *listResult)
{
    auto *f = new Field(ds, QString::fromLatin1(name), FieldType::String, 100, FieldKind::Lookup);
    f->setDisplayLabel(label);
    f->setLookupDataSet(list);
    f->setKeyFields(QString::fromLatin1(keyField));
    f->setLookupKeyFields(QString::fromLatin1(listKey));
    f->setLookupResultField(QString::fromLatin1(listResult));
    return f;
}

// A text literal of SQL: in apostrophes, the apostrophes inside doubled.
QString menuSetQuoted(const QString &text)
{
    QString quoted = text;
    // Example: the text it's becomes 'it''s'.
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// The drop-down of a lookup column: the lookup's entries, Del clears the value, and it may open at once.
// Runs OnOpen before the entries are read and OnClose when the editor goes.
class MenuSetLookupColumn : public GridColumn {
public:
    explicit MenuSetLookupColumn(qv::grid::TreeListControl *control) : GridColumn(control) {}

    // When true, the drop-down opens by itself as soon as the editor is made, one event-loop turn
    // later.
    bool OpenAtOnce = false;
    std::function<void()> OnOpen;
    std::function<void()> OnClose;

    // OnOpen runs before lookupEntries() is read, so a filter it sets narrows the items listed.
    // Each item stores its entry's keys as data, and setInplaceModelData writes those keys back.
    QWidget *createInplaceEditor(QWidget *parent) const override
    {
        if (OnOpen)
            OnOpen();
        auto *combo = new QComboBox(parent);
        combo->setFrame(false);
        for (const LookupEntry &e : lookupEntries())
            combo->addItem(e.text, QVariant(e.keys));
        // The column filters the combo's own key presses to catch Del. The const_cast is needed
        // because this method is const.
        combo->installEventFilter(const_cast<MenuSetLookupColumn *>(this));
        if (OnClose)
            QObject::connect(combo, &QObject::destroyed, combo, [close = OnClose] { close(); });
        if (OpenAtOnce)
            QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        return combo;
    }
    void setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // The item is matched by display text. A text not in the list gives index -1, an empty
        // selection.
        combo->setCurrentIndex(combo->findText(cell.data(Qt::DisplayRole).toString()));
    }
    void setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // A combo cleared with Del writes an empty key list. This is skipped when the cell is
        // already empty and the record is browsing, so clearing an empty cell does not start an
        // edit.
        if (combo->property(MenuSetClearedProperty).toBool()) {
            if (!cell.data(Qt::DisplayRole).toString().isEmpty() || field()->dataSet()->state() != DataSetState::Browse)
                model->setData(cell, QVariant(QVariantList()), qv::grid::Role::Value);
            return;
        }
        // Only a real choice whose text differs from the shown one is written; leaving the editor
        // without picking changes nothing.
        if (combo->currentIndex() >= 0 && combo->currentText() != cell.data(Qt::DisplayRole).toString())
            model->setData(cell, combo->currentData(), qv::grid::Role::Value);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *combo = qobject_cast<QComboBox *>(watched);
        // Del empties the selection and marks the combo cleared. The key is consumed so the combo
        // itself never acts on it.
        if (combo && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            combo->setCurrentIndex(-1);
            combo->setProperty(MenuSetClearedProperty, true);
            return true;
        }
        // Any other key removes the mark, so picking an item after Del writes that item instead of
        // clearing.
        if (combo && event->type() == QEvent::KeyPress)
            combo->setProperty(MenuSetClearedProperty, false);
        return GridColumn::eventFilter(watched, event);
    }
};

// Inserting is on and the tree's updates held while it lives, and back off also after a failure.
class MenuSetInsertScope {
public:
    // spMenu refuses inserts outside this scope, because createData turns inserting off. The
    // tree's updates are held while rows are inserted and posted.
    explicit MenuSetInsertScope(TfmMenuSet &form) : m_form(form)
    {
        m_form.spMenu->setAllowInsert(true);
        m_form.Tree->beginUpdate();
    }
    // The destructor runs on normal exit and when an exception leaves the scope, so inserting is
    // turned off again and every beginUpdate is matched by an endUpdate.
    ~MenuSetInsertScope()
    {
        m_form.spMenu->setAllowInsert(false);
        m_form.Tree->endUpdate();
    }
    // Not copyable: a copy would turn inserting off and end the tree's update twice.
    MenuSetInsertScope(const MenuSetInsertScope &) = delete;
    MenuSetInsertScope &operator=(const MenuSetInsertScope &) = delete;

private:
    TfmMenuSet &m_form;
};

// The name of the program's command that takes Keys (empty when none does): the main window's commands,
// the instance lists' state commands (the states on the lists' bar, numbered as the lists number them)
// and the commands other parts of the program registered.
QString CommandOfKey(const QKeySequence &keys)
{
    // An empty sequence names no command. This also stops a cleared shortcut from matching actions
    // that have no shortcut.
    if (keys.isEmpty())
        return {};
    if (MainForm && MainForm->Actions) {
        for (QAction *action : MainForm->Actions->All())
            if (action->shortcut() == keys)
                return QString(action->text()).remove(u'&');
    }
    // The instance states list is opened here on demand when its connection is up. Only rows with
    // ToolBar = 1 are counted, numbered from 1 in list order, and StatusCommandKey gives the keys
    // for each number. The second such row is number 2 even if other rows lie between them. The
    // loop moves stat's current row.
    if (dm && dm->stat) {
        qv::data::Query *stat = dm->stat;
        if (!stat->active() && stat->connection() && stat->connection()->connected())
            stat->open();
        if (stat->active()) {
            int number = 0;
            for (stat->first(); !stat->eof(); stat->next()) {
                if (stat->fieldByName(u"ToolBar")->asInteger() != 1)
                    continue;
                if (StatusCommandKey(++number) == keys)
                    return stat->fieldByName(u"StatusName")->asString();
            }
        }
    }
    // Registered commands are checked last. The first match wins, and the sources are tried in
    // this order.
    for (const TCommandKey &command : RegisteredCommandKeys())
        if (command.Keys == keys)
            return command.Command;
    return {};
}

} // namespace

// ---- the hot-key control ------------------------------------------------------------------------------

TMenuHotKey::TMenuHotKey(QWidget *parent) : QLineEdit(parent)
{
    // The edit is read-only, so typed characters never enter the text; the text is set only from
    // the captured code.
    setReadOnly(true);
    setObjectName(QStringLiteral("HotKey"));
}

void TMenuHotKey::SetCode(int code)
{
    // A negative code is stored as 0. The text is the code's key sequence in the platform's native
    // notation.
    m_code = qMax(0, code);
    setText(ShortCutToKeySequence(m_code).toString(QKeySequence::NativeText));
}

bool TMenuHotKey::event(QEvent *event)
{
    // Accepting ShortcutOverride sends every key combination on to keyPressEvent, including ones
    // bound to window or application shortcuts, so they can be captured.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TMenuHotKey::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // A modifier pressed alone is swallowed; the capture waits for the key it modifies.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0) {
        event->accept();
        return;
    }
    // Meta is dropped from the captured modifiers. Keypad is kept, so a keypad key gives its own
    // code.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    // Backspace with no modifier clears the shortcut; Ctrl+Backspace, for example, is captured
    // like any other key.
    if (key == Qt::Key_Backspace && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
        SetCode(0);
        event->accept();
        return;
    }
    // Shift alone would take a capital letter or a sign from typing.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
        event->accept();
        return;
    }
    // A code of 0 or less means the combination has no shortcut code and is ignored. Accepts may
    // refuse a code, and the previous code then stays in place.
    const int code = KeySequenceToShortCut(QKeySequence(QKeyCombination(modifiers, Qt::Key(key))));
    if (code > 0 && (!Accepts || Accepts(code)))
        SetCode(code);
    event->accept();
}

void TMenuHotKey::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first. OnExit then commits the code, which in this window is
    // EndShortCutEdit.
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        OnExit();
}

// ---- the window ---------------------------------------------------------------------------------------

QString TfmMenuSet::FormsSQL(const QStringList &registry)
{
    // Builds one SELECT per registry line of the form Class=Description and joins them with UNION,
    // so identical rows appear once. Example: the lines A=x and B give SELECT 'A' AS FormClass,
    // 'x' AS FormName, then UNION, then SELECT 'B' AS FormClass, '' AS FormName (x possibly
    // translated). An empty registry gives an empty string, which openData treats as nothing to
    // open.
    QStringList lines;
    for (const QString &line : registry) {
        const qsizetype eq = line.indexOf(u'=');
        // A line without = is a class with an empty description.
        const QString className = eq < 0 ? line : line.left(eq);
        // Descriptions are registered untranslated, before the program loads its translation.
        const QString description = eq < 0 ? QString() : QCoreApplication::translate("formregistry", line.mid(eq + 1).toUtf8().constData());
        if (!lines.isEmpty())
            lines << QStringLiteral("UNION");
        lines << QStringLiteral("SELECT %1 AS FormClass, %2 AS FormName")
                     .arg(menuSetQuoted(className), menuSetQuoted(description));
    }
    return lines.join(u'\n');
}

QString TfmMenuSet::BaseSQL()
{
    // Each base type is listed twice, once under TfmMetadata and once under TfmSchedule. Each menu
    // parameter is listed once, under TfmBrowser with icon -1. The class column lets the name
    // lookups and FilterBaseList pick the right rows for an entry. ORDER BY sorts the whole union
    // by name.
    return QStringList{
        QStringLiteral("SELECT b.IdBaseType, BaseTypeName, IdIconClosed, 'TfmMetadata' AS FormClassName"),
        QStringLiteral("FROM vw_MD_BaseTypes b"),
        QStringLiteral("LEFT OUTER JOIN vw_APP_BaseTypeView i ON i.IdBaseType = b.IdBaseType"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT b.IdBaseType, BaseTypeName, IdIconClosed, 'TfmSchedule' AS FormClassName"),
        QStringLiteral("FROM vw_MD_BaseTypes b"),
        QStringLiteral("LEFT OUTER JOIN vw_APP_BaseTypeView i ON i.IdBaseType = b.IdBaseType"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT IdMenuParam AS IdBaseType, ParamName AS BaseTypeName, -1 AS IdIconClosed, "
                       "'TfmBrowser' AS FormClassName"),
        QStringLiteral("FROM vw_APP_MenuParams"),
        QStringLiteral("ORDER BY BaseTypeName"),
    }
        .join(u'\n');
}

// An icon id is resolved through GetIconImageIndex. A null, non-numeric or unknown id falls back
// to a built-in picture: the menu button for a leaf, and for a node with children an open folder
// when selected, a closed one otherwise.
int TfmMenuSet::NodeImageIndex(const QVariant &IdIcon, bool hasChildren, bool selected)
{
    if (!isNullOrEmpty(IdIcon)) {
        bool ok = false;
        const int id = IdIcon.toInt(&ok);
        const int image = ok ? GetIconImageIndex(id) : -1;
        if (image >= 0)
            return image;
    }
    if (!hasChildren)
        return BuiltInImage::MenuButton;
    return selected ? BuiltInImage::FolderOpen : BuiltInImage::FolderClosed;
}

TfmMenuSet::TfmMenuSet(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmMenuSet"));
    setWindowTitle(tr("Настройка меню"));
    if (dm)
        m_connection = &dm->Connection();
    // The three hooks start out as the program's own dialogs: the role picker over a query, the
    // icon chooser and the SQL code editor.
    OnChooseRole = [](qv::data::DataSet *roles) {
        return SelectFromQuery(roles, QCoreApplication::translate("tfmmenuset", "Выберите группу пользователей"));
    };
    OnSelectIcon = [](int &IdIcon) { return SelectIcon(IdIcon); };
    OnEditFilter = [](QStringList &lines, const QString &caption) {
        return EditCodeDialog(TQELSQLSynEdit::staticMetaObject, lines, caption);
    };
    // The order matters: fields and lookups must exist before createControls binds columns to
    // them. Without a connected data module openData is skipped and the window opens empty.
    createData();
    createControls();
    AskBeforeClosing(spMenu);
    if (m_connection && m_connection->connected())
        openData();
    UpdateActions();
}

TfmMenuSet::~TfmMenuSet()
{
    // These callbacks capture this. They are cleared so none of them runs on a half-destroyed
    // window while the child objects are torn down, for example when HotKey loses focus.
    dsMenu->OnDataChange = nullptr;
    dsMenu->OnStateChange = nullptr;
    dsUserGroups->OnDataChange = nullptr;
    HotKey->OnExit = nullptr;
}

void TfmMenuSet::createData()
{
    // The form list's SQL is set in openData, from the form registry as it stands at that time.
    spForms = new qv::data::Query(this);
    spForms->setObjectName(QStringLiteral("spForms"));
    spForms->setConnection(m_connection);
    spForms->setReadOnly(true);
    addMenuSetFields(spForms, {{"FormClass", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Класс"), false},
                               {"FormName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Форма"), false}});

    spBase = new qv::data::Query(this);
    spBase->setObjectName(QStringLiteral("spBase"));
    spBase->setConnection(m_connection);
    spBase->setSqlText(BaseSQL());
    spBase->setReadOnly(true);
    addMenuSetFields(spBase, {{"IdBaseType", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Код"), false},
                              {"BaseTypeName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Наименование"), false},
                              {"IdIconClosed", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Иконка"), false},
                              {"FormClassName", FieldType::String, 11, QT_TRANSLATE_NOOP("tfmmenuset", "Форма"), false}});

    // Entries are read from the view and written through sp_APP_MenuEntry, whose last argument is
    // 0, 1 or 2 for insert, update or delete. On insert the new id comes back through the output
    // parameter.
    spMenu = new TQELADOQuery(this);
    spMenu->setObjectName(QStringLiteral("spMenu"));
    spMenu->setConnection(m_connection);
    spMenu->setSqlText(QStringLiteral("SELECT IdMenuEntry, IdMenuParent, MenuEntryName, ClassFormName, ClassFormParam, "
                                      "IconIndex, BTForBrowse, Ordinal, hide_icon, auto_start, ShortCut, ExtFilter "
                                      "FROM vw_APP_MenuEntry"));
    spMenu->setKeyField(QStringLiteral("IdMenuEntry"));
    // args ends with a comma and a space so that the action number can be appended.
    const QString args = QStringLiteral(":IdMenuParent, :MenuEntryName, :ClassFormName, :ClassFormParam, :IconIndex, "
                                        ":BTForBrowse, :hide_icon, :auto_start, :ShortCut, :ExtFilter, ");
    spMenu->setSQLInsert({QStringLiteral("exec sp_APP_MenuEntry :IdMenuEntry out, ") + args + QStringLiteral("0")});
    spMenu->setSQLUpdate({QStringLiteral("exec sp_APP_MenuEntry :IdMenuEntry, ") + args + QStringLiteral("1")});
    spMenu->setSQLDelete({QStringLiteral("exec sp_APP_MenuEntry :IdMenuEntry, @Action = 2")});
    // Inserting is off except inside a MenuSetInsertScope, so new entries come only from AddEntry
    // or a drop and not from the tree's own insert.
    spMenu->setAllowInsert(false);
    addMenuSetFields(spMenu, {
                                 {"IdMenuEntry", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Код"), false},
                                 {"IdMenuParent", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Родительский пункт"), true},
                                 {"MenuEntryName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Наименование"), true},
                                 {"ClassFormName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Форма"), false},
                                 {"ClassFormParam", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Базовый тип/Параметр"), false},
                                 {"IconIndex", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Иконка"), false},
                                 {"BTForBrowse", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Группировочный тип"), false},
                                 {"Ordinal", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Порядковый №"), false},
                                 {"hide_icon", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Скрыть кнопку"), false},
                                 {"auto_start", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Автозапуск"), false},
                                 {"ShortCut", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Клавиша"), false},
                                 {"ExtFilter", FieldType::String, 4000, QT_TRANSLATE_NOOP("tfmmenuset", "Доп. фильтр"), false},
                             });
    // Ordinal is not edited here; entries change places through spMove and a refresh.
    spMenu->fieldByName(u"Ordinal")->setReadOnly(true);
    // FormName shows the form list's description for the entry's ClassFormName.
    addMenuSetLookup(spMenu, "FormName", QCoreApplication::translate("tfmmenuset", "Форма"), spForms, "ClassFormName", "FormClass", "FormName");
    Field *baseName = addMenuSetLookup(spMenu, "BaseTypeName", QCoreApplication::translate("tfmmenuset", "Базовый тип/Параметр"), spBase, "ClassFormParam",
                                       "IdBaseType", "BaseTypeName");
    // The browse type uses the same base list, through BTForBrowse.
    Field *browseName = addMenuSetLookup(spMenu, "BrowseTypeName", QCoreApplication::translate("tfmmenuset", "Группировочный тип"), spBase, "BTForBrowse",
                                         "IdBaseType", "BaseTypeName");
    // The base list holds every id once per window class: the name shown is the one of the entry's class
    // (a browser entry names its menu parameter, not the base type of the same number).
    baseName->OnGetText = [this](Field *sender, QString &text, bool) {
        qv::data::DataSet *ds = sender->dataSet();
        text = baseTypeNameOf(ds->fieldByName(u"ClassFormParam")->value(), ds->fieldByName(u"ClassFormName")->asString());
    };
    browseName->OnGetText = [this](Field *sender, QString &text, bool) {
        // The browse type is read as a base type in every case, so its name is looked up under
        // TfmMetadata.
        text = baseTypeNameOf(sender->dataSet()->fieldByName(u"BTForBrowse")->value(), QStringLiteral("TfmMetadata"));
    };
    // ShortCut is stored as an integer code and shown as its key sequence in native text.
    spMenu->fieldByName(u"ShortCut")->OnGetText = [](Field *sender, QString &text, bool) {
        text = ShortCutToKeySequence(sender->asInteger()).toString(QKeySequence::NativeText);
    };
    // Changing the window class re-checks whether the base-type column may be edited.
    spMenu->fieldByName(u"ClassFormName")->OnChange = [this](Field *) { applyColumnRules(); };
    // A new entry goes under the entry focused before the insert (at the top level without one).
    spMenu->BeforeInsert = [this](qv::data::DataSet *) { m_newParent = FocusedEntryId(); };
    // BeforeInsert records the parent while the old entry is still focused; OnNewRecord then
    // writes it into the new row. 0 puts the entry at the top level.
    spMenu->OnNewRecord = [this](qv::data::DataSet *ds) { ds->fieldByName(u"IdMenuParent")->setValue(m_newParent); };
    // A stored name shows at once in the main window's menu and toolbar.
    spMenu->AfterSendSQL = [](qv::data::DataSet *ds, TSQLEventKind kind, const QVariant &) {
        // Only updates are passed on, which renames the entry in the main window's database menu.
        if (kind == ekUpdate && MainForm && MainForm->DatabaseMenu)
            MainForm->DatabaseMenu->RenameEntry(ds->fieldByName(u"IdMenuEntry")->asInteger(),
                                                ds->fieldByName(u"MenuEntryName")->asString());
    };
    dsMenu = new qv::data::DataSource(this, spMenu);

    UserGroups = new TQELADOQuery(this);
    UserGroups->setObjectName(QStringLiteral("UserGroups"));
    UserGroups->setConnection(m_connection);
    // This is a detail of the entries: :IdMenuEntry is bound through the master source dsMenu, so
    // the role grid lists the roles granted the current entry.
    UserGroups->setSqlText(
        QStringLiteral("SELECT IdRole, RoleName, IdMenuEntry FROM vw_USR_AllowedMenuEntries WHERE IdMenuEntry = :IdMenuEntry"));
    UserGroups->setMasterSource(dsMenu);
    UserGroups->setKeyField(QStringLiteral("IdRole"));
    // Roles are granted with action 0 and revoked with action 2; no update statement is set.
    UserGroups->setSQLInsert({QStringLiteral("EXEC st_USR_AllowedMenuEntries :IdRole, :IdMenuEntry, 0")});
    UserGroups->setSQLDelete({QStringLiteral("EXEC st_USR_AllowedMenuEntries :IdRole, :IdMenuEntry, 2")});
    addMenuSetFields(UserGroups, {{"IdRole", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Группа пользователей"), false},
                                  {"RoleName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Название группы"), false},
                                  {"IdMenuEntry", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Элемент меню"), false}});
    UserGroups->fieldByName(u"RoleName")->setReadOnly(true);
    // A new grant belongs to the current entry.
    UserGroups->OnNewRecord = [this](qv::data::DataSet *ds) {
        ds->fieldByName(u"IdMenuEntry")->setValue(spMenu->fieldByName(u"IdMenuEntry")->value());
    };
    // Role rows are granted and revoked, never changed.
    UserGroups->BeforeEdit = [](qv::data::DataSet *) { qv::data::DataSet::abort(); };
    dsUserGroups = new qv::data::DataSource(this, UserGroups);
    // Auto-edit is off; role rows change only through AddRole and DeleteRole.
    dsUserGroups->setAutoEdit(false);

    AvGroups = new qv::data::Query(this);
    AvGroups->setObjectName(QStringLiteral("AvGroups"));
    AvGroups->setConnection(m_connection);
    // Lists the roles not yet granted the current entry, sorted by name. The parameter comes
    // through dsMenu, and the list is opened only for the pick in AddRole.
    AvGroups->setSql({QStringLiteral("SELECT idRole, RoleName FROM vw_USR_Roles"), QStringLiteral("WHERE idRole NOT IN ("),
                      QStringLiteral("SELECT idRole FROM vw_USR_AllowedMenuEntries WHERE IdMenuEntry = :IdMenuEntry)"),
                      QStringLiteral("ORDER BY RoleName")});
    AvGroups->setDataSource(dsMenu);
    AvGroups->setReadOnly(true);
    addMenuSetFields(AvGroups, {{"IdRole", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmmenuset", "Группа пользователей"), false},
                                {"RoleName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmmenuset", "Название группы"), false}});
    // IdRole is hidden, so the picker shows role names only.
    AvGroups->fieldByName(u"IdRole")->setVisible(false);

    spMove = new qv::data::StoredProc(this);
    spMove->setObjectName(QStringLiteral("spMove"));
    spMove->setConnection(m_connection);
    spMove->setProcedureName(QStringLiteral("sp_APP_MenuEntryMove;1"));
    // The parameters are declared here: the return value first, then the entry and the direction.
    // The direction is -1 for up and 1 for down, taken from the move actions' data.
    spMove->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, qv::data::ParameterDirection::ReturnValue);
    spMove->parameters().add(QStringLiteral("@IdMenuEntry"), FieldType::Integer);
    spMove->parameters().add(QStringLiteral("@Direction"), FieldType::Integer);
}

void TfmMenuSet::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    aAdd = new QAction(tr("Добавить запись"), this);
    aAdd->setObjectName(QStringLiteral("aAdd"));
    aAdd->setShortcut(QKeySequence(Qt::Key_F6));
    // The action is added to ClientArea below, so F6 works anywhere inside the client area but not
    // outside it.
    aAdd->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aAdd->setIcon(ProgramImages().Icon(BuiltInImage::InsertRecord));
    connect(aAdd, &QAction::triggered, this, [this] { GuardedCall([this] { AddEntry(); }); });
    aUp = new QAction(tr("Переместить выше"), this);
    aUp->setObjectName(QStringLiteral("aUp"));
    // The move direction is carried in the action's data and passed to spMove as @Direction.
    aUp->setData(-1);
    aDown = new QAction(tr("Переместить ниже"), this);
    aDown->setObjectName(QStringLiteral("aDown"));
    aDown->setData(1);
    for (QAction *move : {aUp, aDown}) {
        move->setIcon(style()->standardIcon(move == aUp ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
        connect(move, &QAction::triggered, this, [this, move] { GuardedCall([this, move] { MoveEntry(move->data().toInt()); }); });
    }
    aCustomize = new QAction(CommandIcon(QStringLiteral("preferences-system"), tr("Настройка...")), tr("Настройка..."), this);
    aCustomize->setObjectName(QStringLiteral("aCustomize"));
    // The choice is written at once, under the same key and entry that SaveLayout and LoadLayout
    // use.
    connect(aCustomize, &QAction::triggered, this, [this] {
        CustomizeToolBarItems(ToolBar, aCustomize, this);
        TRegistryIniFile ini(GetLayoutKey());
        ini.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems(ToolBar).join(u','));
    });
    ClientArea->addAction(aAdd);

    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // Without the main window's actions the toolbar holds only this window's add, move and
    // customise actions.
    TMainActions *shared = MainForm ? MainForm->Actions : nullptr;
    if (shared) {
        ToolBar->addActions(QList<QAction *>{shared->RefreshDataSet1, shared->dxDBGridSave1, shared->dxDBGridPreview1,
                                             shared->dxDBGridPrint1});
        ToolBar->addSeparator();
    }
    ToolBar->addAction(aAdd);
    if (shared)
        ToolBar->addActions(QList<QAction *>{shared->ADODeleteDataset1, shared->PostDataSet1, shared->CancelDataSet1});
    ToolBar->addSeparator();
    ToolBar->addActions(QList<QAction *>{aUp, aDown});
    if (shared) {
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{shared->dxDBGridAutoSearch1, shared->dxDBGridSearchDlg1});
    }
    ToolBar->addSeparator();
    ToolBar->addAction(aCustomize);
    layout->addWidget(ToolBar);

    auto *splitter = new QSplitter(Qt::Horizontal, ClientArea);
    splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(splitter, 1);

    Tree = new qv::grid::DBTreeList(splitter);
    Tree->setObjectName(QStringLiteral("Tree"));
    // Rows are nested by IdMenuParent under the entry with that IdMenuEntry.
    Tree->setKeyField(QStringLiteral("IdMenuEntry"));
    Tree->setParentField(QStringLiteral("IdMenuParent"));
    Tree->setOption(qv::grid::TreeListOption::Editing, true);
    Tree->setOption(qv::grid::TreeListOption::CanDelete, true);
    Tree->setDataSource(dsMenu);
    Tree->beginUpdate();
    colName = Tree->createColumn(QStringLiteral("MenuEntryName"));
    colName->setWidth(220);
    // Each lookup column is a MenuSetLookupColumn and is added to the tree before its options are
    // set.
    auto lookupColumn = [this](const char *field, bool atOnce) {
        auto *c = new MenuSetLookupColumn(Tree);
        Tree->addColumn(c, QString::fromLatin1(field));
        c->OpenAtOnce = atOnce;
        c->setWidth(150);
        return c;
    };
    colForm = lookupColumn("FormName", false);
    // The base-type drop-down opens at once. While it is open it lists only the rows of the
    // entry's window class, and OnClose lifts the filter again.
    auto *base = lookupColumn("BaseTypeName", true);
    base->OnOpen = [this] { FilterBaseList(true); };
    base->OnClose = [this] { FilterBaseList(false); };
    colBase = base;
    // The browse type is a base type: the list offers each base type once.
    auto *browse = lookupColumn("BrowseTypeName", false);
    browse->OnOpen = [this] { FilterBaseList(true, QStringLiteral("TfmMetadata")); };
    browse->OnClose = [this] { FilterBaseList(false); };
    colBrowse = browse;
    // The icon cell shows a picture from the value table built by FillIconColumn and has no
    // in-place editor; a double click opens the icon chooser instead.
    colIcon = Tree->createColumn(QStringLiteral("IconIndex"));
    colIcon->setKind(GridColumn::Kind::Image);
    colIcon->setWidth(50);
    colIcon->setDisableEditor(true);
    colOrdinal = Tree->createColumn(QStringLiteral("Ordinal"));
    // Ordinal is hidden but sets the order: the tree sorts by it, and OnColumnSorting refuses
    // sorting by any other column.
    colOrdinal->setVisible(false);
    colShortCut = Tree->createColumn(QStringLiteral("ShortCut"));
    colShortCut->setWidth(90);
    colShortCut->setAlignment(Qt::AlignLeft);
    colHideIcon = Tree->createColumn(QStringLiteral("hide_icon"));
    colAutoStart = Tree->createColumn(QStringLiteral("auto_start"));
    for (GridColumn *check : {colHideIcon, colAutoStart}) {
        check->setKind(GridColumn::Kind::Check);
        // The check columns store 1 and 0.
        check->setValueChecked(QStringLiteral("1"));
        check->setValueUnchecked(QStringLiteral("0"));
        check->setWidth(80);
    }
    // The extra filter is edited in the SQL code editor, opened by the column's button.
    colExtFilter = new qv::grid::GridButtonColumn(Tree);
    Tree->addColumn(colExtFilter, QStringLiteral("ExtFilter"));
    colExtFilter->setHideEditCursor(true);
    colExtFilter->setWidth(160);
    colExtFilter->OnButtonClick = [this](qv::grid::GridButtonColumn *) { GuardedCall([this] { EditExtFilter(); }); };
    colOrdinal->setSorted(qv::grid::SortOrder::Ascending);
    Tree->endUpdate();
    Tree->OnColumnSorting = [this](qv::grid::TreeListControl *, GridColumn *column, bool &allow) {
        allow = column == colOrdinal;
    };
    // The shortcut cell is never edited in place; the floating hot-key control takes over. The
    // base-type cell is refused while the entry's class takes no base type.
    Tree->OnEditing = [this](qv::grid::TreeListControl *, const QModelIndex &, bool &allow) {
        GridColumn *column = Tree->focusedColumn();
        if (column == colShortCut) {
            allow = false;
            BeginShortCutEdit();
        } else if (column == colBase && !BaseTypeEditable()) {
            allow = false;
        }
    };
    Tree->OnCustomDrawCell = [this](qv::grid::TreeListControl *, const QModelIndex &node, GridColumn *column,
                                    QStyleOptionViewItem &option) {
        // Only the name column draws the node picture.
        if (column != colName)
            return;
        const QModelIndex focused = Tree->focusedNode();
        // The node is compared by row and parent, which identifies it among its siblings.
        const bool selected = focused.isValid() && focused.row() == node.row() && focused.parent() == node.parent();
        int image = BuiltInImage::MenuButton;
        // If reading the row's icon throws, the picture is chosen by child count and selection
        // alone.
        try {
            image = NodeImageIndex(menuValueAt(Tree->displayRowOf(node), "IconIndex"), Tree->childCount(node) > 0, selected);
        } catch (const qv::Exception &) {
            image = Tree->childCount(node) > 0 ? (selected ? BuiltInImage::FolderOpen : BuiltInImage::FolderClosed)
                                               : BuiltInImage::MenuButton;
        }
        // An index beyond the tree's image list leaves the cell without a picture.
        if (image >= 0 && image < Tree->images().size()) {
            option.icon = Tree->images().at(image);
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.decorationSize = QSize(16, 16);
        }
    };
    // A focus change re-applies the base column's read-only rule and updates the move actions.
    connect(Tree, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] {
        applyColumnRules();
        UpdateActions();
    });
    connect(Tree, &qv::grid::TreeListControl::focusedColumnChanged, this, [this] { applyColumnRules(); });
    connect(Tree, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this](const QModelIndex &) {
        if (Tree->focusedColumn() == colIcon)
            GuardedCall([this] { ChooseIcon(); });
    });
    // The viewport filter starts in-tree drags and handles drops; accepting drops lets entries and
    // type-tree items land on nodes.
    Tree->view()->viewport()->installEventFilter(this);
    Tree->view()->viewport()->setAcceptDrops(true);
    dsMenu->OnStateChange = [this](qv::data::DataSource *) { UpdateActions(); };

    // The hot-key editor is a hidden child of the viewport. BeginShortCutEdit places it over the
    // shortcut cell, and losing focus commits its code.
    HotKey = new TMenuHotKey(Tree->view()->viewport());
    HotKey->hide();
    HotKey->OnExit = [this] { GuardedCall([this] { EndShortCutEdit(); }); };
    // A code is refused, with a message naming the command, when a program command already uses
    // its keys; otherwise it is accepted.
    HotKey->Accepts = [](int code) {
        const QKeySequence keys = ShortCutToKeySequence(code);
        const QString command = CommandOfKey(keys);
        if (command.isEmpty())
            return true;
        ShowError(QCoreApplication::translate("tfmmenuset", "Клавиша %1 занята командой \"%2\": в окне с этой "
                                                            "командой она выполнит команду, а не откроет пункт меню. "
                                                            "Выберите другую клавишу.")
                      .arg(keys.toString(QKeySequence::NativeText), command));
        return false;
    };

    auto *rolePanel = new QWidget(splitter);
    rolePanel->setObjectName(QStringLiteral("RolePanel"));
    auto *roles = new QVBoxLayout(rolePanel);
    roles->setContentsMargins(4, 4, 4, 4);
    auto *caption = new QLabel(tr("Доступ пользователей"), rolePanel);
    caption->setAlignment(Qt::AlignCenter);
    roles->addWidget(caption);
    auto *buttons = new QHBoxLayout;
    btnAddRole = new QPushButton(tr("Добавить ..."), rolePanel);
    btnAddRole->setObjectName(QStringLiteral("btnAddRole"));
    btnDeleteRole = new QPushButton(tr("Удалить ..."), rolePanel);
    btnDeleteRole->setObjectName(QStringLiteral("btnDeleteRole"));
    // Disabled until the role data shows a granted row; see OnDataChange below.
    btnDeleteRole->setEnabled(false);
    buttons->addWidget(btnAddRole);
    buttons->addWidget(btnDeleteRole);
    roles->addLayout(buttons);
    connect(btnAddRole, &QPushButton::clicked, this, [this] { GuardedCall([this] { AddRole(); }); });
    connect(btnDeleteRole, &QPushButton::clicked, this, [this] { GuardedCall([this] { DeleteRole(); }); });
    RoleGrid = new qv::grid::DBGrid(rolePanel);
    RoleGrid->setObjectName(QStringLiteral("RoleGrid"));
    RoleGrid->setShowHeader(false);
    RoleGrid->setOption(qv::grid::TreeListOption::Editing, false);
    RoleGrid->setOption(qv::grid::TreeListOption::RowSelect, true);
    RoleGrid->setDataSource(dsUserGroups);
    RoleGrid->setKeyField(QStringLiteral("IdRole"));
    RoleGrid->createColumn(QStringLiteral("RoleName"))->setSorted(qv::grid::SortOrder::Ascending);
    RoleGrid->column(0)->setWidth(180);
    roles->addWidget(RoleGrid, 1);
    // Acts only on whole-record changes, where field is null; single-field changes are ignored.
    // Delete is enabled only for a browsing, non-empty list whose current IdRole is positive.
    dsUserGroups->OnDataChange = [this](qv::data::DataSource *, Field *field) {
        if (field)
            return;
        const Field *role = UserGroups->active() ? UserGroups->findField(u"IdRole") : nullptr;
        btnDeleteRole->setEnabled(role && !UserGroups->isEmpty() && UserGroups->state() == DataSetState::Browse &&
                                  role->asInteger() > 0);
    };

    splitter->addWidget(Tree);
    splitter->addWidget(rolePanel);
    // The tree takes any extra width when the window grows; the role panel starts at 200 pixels.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({560, 200});
}

void TfmMenuSet::openData()
{
    // The form list is rebuilt from the registry on every open, so classes registered later are
    // included. An empty registry leaves the list closed.
    spForms->setSqlText(FormsSQL(FormRegistry()));
    if (!spForms->sqlText().isEmpty())
        spForms->open();
    // The icon pictures are loaded only when the data module has none yet.
    if (dm && dm->LImages.Count() == 0)
        dm->LoadIconImages();
    FillIconColumn();
    // The lookup list opens before the entries so their name texts can be resolved. UserGroups
    // opens after its master.
    spBase->open();
    spMenu->open();
    UserGroups->open();
    Tree->fullExpand();
    applyColumnRules();
}

void TfmMenuSet::FillIconColumn()
{
    // The tree's pictures: the program's images, then the icons of the data module after them.
    QList<QIcon> images = ProgramImages().Icons();
    // The data module's pictures start after the program's, at this offset. Example: with 40
    // program images, the icon id in IconIds line n maps to tree image 40 + n. Lines are read as
    // text=id; a line without = or with a non-numeric id maps to a null value.
    m_iconOffset = int(images.size());
    QVariantList values;
    QList<int> indexes;
    if (dm) {
        images += dm->LImages.Icons();
        for (int n = 0; n < dm->LImages.Count(); ++n) {
            const QString line = n < dm->IconIds.size() ? dm->IconIds.at(n) : QString();
            const qsizetype eq = line.indexOf(u'=');
            bool ok = false;
            const int id = eq < 0 ? 0 : line.mid(eq + 1).toInt(&ok);
            values << (ok ? QVariant(id) : QVariant());
            indexes << m_iconOffset + n;
        }
    }
    // A final null-to-minus-one pair shows an entry without an icon as no picture.
    values << QVariant();
    indexes << -1;
    Tree->setImages(images);
    colIcon->setImageItems(values, indexes);
}

QVariant TfmMenuSet::menuValueAt(int displayRow, const char *field) const
{
    // A negative row or a closed set gives null; otherwise the field is read through
    // withDisplayRow at that row.
    if (displayRow < 0 || !spMenu->active())
        return QVariant();
    return spMenu->withDisplayRow(displayRow, [&] { return spMenu->fieldByName(QString::fromLatin1(field))->value(); });
}

// Walks spBase's shown rows, so while FilterBaseList is active only the filtered rows count. A row
// with the id and the requested class wins at once. Otherwise the first matching row whose class
// is not TfmBrowser is kept and returned, unless the requested class is TfmBrowser. So a browser
// entry never shows a base type's name.
QString TfmMenuSet::baseTypeNameOf(const QVariant &id, const QString &formClass) const
{
    if (isNullOrEmpty(id) || !spBase->active())
        return QString();
    const Field *idField = spBase->fieldByName(u"IdBaseType");
    const Field *classField = spBase->fieldByName(u"FormClassName");
    const Field *nameField = spBase->fieldByName(u"BaseTypeName");
    QString any;
    for (int row = 0; row < spBase->displayRowCount(); ++row) {
        const auto [match, sameClass, name] = spBase->withDisplayRow(row, [&] {
            return std::tuple(idField->asInteger() == id.toInt(),
                              classField->asString().compare(formClass, Qt::CaseInsensitive) == 0, nameField->asString());
        });
        if (match && sameClass)
            return name;
        // An entry of another window class names a base type.
        if (match && any.isEmpty() && spBase->withDisplayRow(row, [&] { return classField->asString(); }) != u"TfmBrowser")
            any = name;
    }
    return formClass.compare(u"TfmBrowser", Qt::CaseInsensitive) == 0 ? QString() : any;
}

int TfmMenuSet::FocusedEntryId() const
{
    // The result is 0 when no node is focused, its id is null or reading it throws; callers treat
    // 0 and below as no entry.
    const QModelIndex node = Tree->focusedNode();
    if (!node.isValid())
        return 0;
    try {
        const QVariant id = menuValueAt(Tree->displayRowOf(node), "IdMenuEntry");
        return isNullOrEmpty(id) ? 0 : id.toInt();
    } catch (const qv::Exception &) {
        return 0;
    }
}

bool TfmMenuSet::BaseTypeEditable() const
{
    // Editable only when a row is current or being inserted, and its class is one of the three
    // that BaseSQL lists, compared without case.
    if (!spMenu->active() || (spMenu->isEmpty() && spMenu->state() != DataSetState::Insert))
        return false;
    const QString form = spMenu->fieldByName(u"ClassFormName")->asString().toLower();
    return form == u"tfmmetadata" || form == u"tfmschedule" || form == u"tfmbrowser";
}

void TfmMenuSet::applyColumnRules()
{
    colBase->setReadOnly(!BaseTypeEditable());
}

void TfmMenuSet::FilterBaseList(bool on, const QString &formClass)
{
    // Narrows spBase to one window class while a lookup drop-down is open: the given class, or the
    // current entry's class when none is given. Turning it off clears both the flag and the
    // filter. Example: for a TfmBrowser entry the list shows only menu parameters.
    if (!spBase->active())
        return;
    if (on) {
        const QString shown = formClass.isEmpty() ? spMenu->fieldByName(u"ClassFormName")->asString() : formClass;
        spBase->setFilter(QStringLiteral("FormClassName = ") + menuSetQuoted(shown));
        spBase->setFiltered(true);
    } else {
        spBase->setFiltered(false);
        spBase->setFilter(QString());
    }
}

void TfmMenuSet::UpdateActions()
{
    // Up is enabled when the focused node has a sibling above it, down when it has one below, and
    // both only while browsing. Example: the third of three siblings gets up but not down.
    const QModelIndex node = Tree->focusedNode();
    const bool browsing = spMenu->active() && spMenu->state() == DataSetState::Browse;
    const int siblings = node.isValid() ? Tree->childCount(Tree->parentNode(node)) : 0;
    const int position = node.isValid() ? node.row() : -1;
    aUp->setEnabled(browsing && node.isValid() && position > 0);
    aDown->setEnabled(browsing && node.isValid() && position < siblings - 1);
    aAdd->setEnabled(spMenu->active());
}

// Posts any pending edit, then inserts and posts a row named 'Новый пункт меню' at once, so the
// entry exists on the server before its name is edited in place.
void TfmMenuSet::AddEntry()
{
    if (!spMenu->active())
        return;
    spMenu->checkBrowseMode();
    MenuSetInsertScope inserting(*this);
    spMenu->insert();
    try {
        spMenu->fieldByName(u"MenuEntryName")->setValue(tr("Новый пункт меню"));
        spMenu->post();
    } catch (...) {
        // An entry the server does not take leaves the tree as it was: the new row goes.
        spMenu->cancel();
        throw;
    }
    // Focus follows the posted row, and its name cell is opened for editing.
    Tree->syncFocusFromDataSet();
    Tree->setFocusedColumn(colName);
    Tree->view()->edit(Tree->view()->currentIndex());
}

void TfmMenuSet::MoveEntry(int direction)
{
    // The move runs on the server; the entries are then read again so that the tree's order
    // follows the new Ordinal values.
    const int id = FocusedEntryId();
    if (id <= 0)
        return;
    spMenu->checkBrowseMode();
    spMove->parameters().paramByName(u"@IdMenuEntry")->setValue(id);
    spMove->parameters().paramByName(u"@Direction")->setValue(direction);
    spMove->execProc();
    RefreshQuery(spMenu, false);
    UpdateActions();
}

// Follows IdMenuParent upward from IdTarget and returns true when IdMenuEntry is met, that is,
// when the target is the entry itself or lies below it. Example: in A > B > C, dropping A on C
// meets A two steps up, so the drop is refused.
bool TfmMenuSet::IsSelfOrAncestor(int IdMenuEntry, int IdTarget) const
{
    int current = IdTarget;
    // At most as many steps as there are entries: a broken chain cannot loop.
    for (int steps = 0; current > 0 && steps <= spMenu->recordCount(); ++steps) {
        if (current == IdMenuEntry)
            return true;
        const QVariant parent =
            const_cast<TQELADOQuery *>(spMenu)->lookup(QStringLiteral("IdMenuEntry"), current, QStringLiteral("IdMenuParent"));
        current = isNullOrEmpty(parent) ? 0 : parent.toInt();
    }
    return false;
}

bool TfmMenuSet::DropEntry(int IdMenuEntry, int IdTarget)
{
    // Reparents the entry by editing and posting it. Non-positive ids, a drop onto the entry
    // itself or a descendant, and an entry not found all give false.
    if (IdMenuEntry <= 0 || IdTarget <= 0 || IsSelfOrAncestor(IdMenuEntry, IdTarget))
        return false;
    spMenu->checkBrowseMode();
    if (!LocateFieldValue(spMenu, QStringLiteral("IdMenuEntry"), IdMenuEntry))
        return false;
    spMenu->edit();
    spMenu->fieldByName(u"IdMenuParent")->setValue(IdTarget);
    spMenu->post();
    return true;
}

bool TfmMenuSet::DropTypesItem(const TTreeDragItem &Item, int IdTarget)
{
    // Item types T (one base type) and G (a group of base types) are accepted, in either case.
    const QChar kind = Item.ItemType.toUpper();
    if ((kind != u'T' && kind != u'G') || Item.DBId <= 0 || IdTarget <= 0 || !spMenu->active())
        return false;
    spMenu->checkBrowseMode();
    // Looks a base type up in its TfmMetadata row and returns [name, closed icon], or an empty
    // list when it is not there.
    const auto baseRow = [this](int id) {
        return spBase->lookup(QStringLiteral("IdBaseType;FormClassName"), QVariantList{id, QStringLiteral("TfmMetadata")},
                              QStringLiteral("BaseTypeName;IdIconClosed"))
            .toList();
    };
    // Each call inserts and posts one row and returns the id the server gave it, so a group's
    // folder id can parent its children. Without a type the row is a plain folder.
    const auto insertEntry = [this](int parent, const QString &name, const QVariant &type, const QVariant &icon) {
        spMenu->insert();
        spMenu->fieldByName(u"IdMenuParent")->setValue(parent);
        spMenu->fieldByName(u"MenuEntryName")->setValue(name);
        if (type.isValid()) {
            // BaseTypeEditable and baseTypeNameOf compare the class without case.
            spMenu->fieldByName(u"ClassFormName")->setValue(QStringLiteral("TfmMetaData"));
            spMenu->fieldByName(u"ClassFormParam")->setValue(type);
            spMenu->fieldByName(u"IconIndex")->setValue(isNullOrEmpty(icon) ? QVariant() : icon);
        }
        spMenu->post();
        return spMenu->fieldByName(u"IdMenuEntry")->asInteger();
    };
    // A single type is checked before the question, so a missing type ends without asking; a group
    // is asked about directly.
    if (kind == u'T') {
        const QVariantList row = baseRow(Item.DBId);
        if (row.isEmpty())
            return false;
        if (!AskYesNo(tr("Создать пункт меню для базового типа ") + u'"' + Item.Text + QStringLiteral("\"?")))
            return false;
    } else if (!AskYesNo(tr("Создать пункты меню для группы базовых типов ") + u'"' + Item.Text + QStringLiteral("\"?"))) {
        return false;
    }
    // Rows are inserted only after the answer, and only inside the scope.
    MenuSetInsertScope inserting(*this);
    if (kind == u'T') {
        // The row is read again after the question, and its icon goes to the new entry.
        const QVariantList row = baseRow(Item.DBId);
        insertEntry(IdTarget, Item.Text, Item.DBId, row.value(1));
        return true;
    }
    // A group becomes a folder named after it. Each child of type T found in the base list gets an
    // entry under the folder, named from the list; other children are skipped.
    const int folder = insertEntry(IdTarget, Item.Text, QVariant(), QVariant());
    for (const TTreeDragItem &child : Item.Children) {
        if (child.ItemType.toUpper() != u'T' || child.DBId <= 0)
            continue;
        const QVariantList row = baseRow(child.DBId);
        if (row.isEmpty())
            continue;
        insertEntry(folder, row.value(0).toString(), child.DBId, row.value(1));
    }
    return true;
}

void TfmMenuSet::AddRole()
{
    // Opens a pending grant row and the list of roles not yet granted, lets the user pick one, and
    // posts the grant. On every exit, early returns and exceptions included, Finish closes the
    // list and cancels a grant that was not posted.
    if (!spMenu->active() || spMenu->isEmpty())
        return;
    spMenu->checkBrowseMode();
    struct Finish {
        TfmMenuSet *form;
        ~Finish()
        {
            form->AvGroups->close();
            if (form->UserGroups->state() == DataSetState::Insert)
                form->UserGroups->cancel();
        }
    } finish{this};
    UserGroups->insert();
    AvGroups->open();
    // No picker, a cancelled pick or an empty list leaves the entry's roles unchanged.
    if (!OnChooseRole || !OnChooseRole(AvGroups) || AvGroups->isEmpty())
        return;
    const int role = AvGroups->fieldByName(u"IdRole")->asInteger();
    if (role <= 0)
        return;
    UserGroups->fieldByName(u"IdRole")->setValue(role);
    UserGroups->post();
}

void TfmMenuSet::DeleteRole()
{
    // Revokes the current grant; nothing happens without a positive role.
    if (!UserGroups->active() || UserGroups->isEmpty() || UserGroups->fieldByName(u"IdRole")->asInteger() <= 0)
        return;
    UserGroups->deleteRecord();
}

void TfmMenuSet::ChooseIcon()
{
    if (!spMenu->active() || spMenu->isEmpty() || !OnSelectIcon)
        return;
    Field *icon = spMenu->fieldByName(u"IconIndex");
    const int current = icon->asInteger();
    int chosen = current;
    // A cancelled chooser or the same icon changes nothing.
    if (!OnSelectIcon(chosen) || chosen == current)
        return;
    // An icon made in the chooser is not among the column's pictures yet.
    if (!colIcon->imageValues().contains(QVariant(chosen)) && dm) {
        // The icons are reloaded and the column refilled, so the new id gets its picture.
        dm->LoadIconImages();
        FillIconColumn();
    }
    // A browsing record is switched to edit; an insert or edit in progress keeps its state.
    if (spMenu->state() == DataSetState::Browse)
        spMenu->edit();
    icon->setValue(chosen);
}

void TfmMenuSet::EditExtFilter()
{
    if (!spMenu->active() || (spMenu->isEmpty() && spMenu->state() != DataSetState::Insert) || !OnEditFilter)
        return;
    Field *filter = spMenu->fieldByName(u"ExtFilter");
    // Stored lines end in CR LF. They are split on LF with the trailing CR removed for the editor,
    // and joined back with CR LF.
    QStringList lines = filter->asString().split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    if (!OnEditFilter(lines, filter->displayLabel()))
        return;
    if (spMenu->state() == DataSetState::Browse)
        spMenu->edit();
    filter->setValue(lines.join(QStringLiteral("\r\n")));
}

void TfmMenuSet::BeginShortCutEdit()
{
    if (!spMenu->active() || spMenu->isEmpty())
        return;
    // The editor covers the focused node's shortcut cell and starts with the stored code.
    const QModelIndex cell = Tree->cell(Tree->focusedNode(), colShortCut);
    if (!cell.isValid())
        return;
    HotKey->setGeometry(Tree->view()->visualRect(cell));
    HotKey->SetCode(spMenu->fieldByName(u"ShortCut")->asInteger());
    HotKey->show();
    HotKey->raise();
    HotKey->setFocus();
}

void TfmMenuSet::EndShortCutEdit()
{
    // Runs when HotKey loses focus; a hidden editor means no capture is in progress.
    if (HotKey->isHidden())
        return;
    HotKey->hide();
    if (!spMenu->active() || spMenu->isEmpty())
        return;
    Field *shortCut = spMenu->fieldByName(u"ShortCut");
    // An unchanged code does not put the record into edit mode.
    if (HotKey->Code() == shortCut->asInteger())
        return;
    if (spMenu->state() == DataSetState::Browse)
        spMenu->edit();
    shortCut->setValue(HotKey->Code());
}

bool TfmMenuSet::treeDropEvent(QEvent *event)
{
    // Handles drag enter, drag move and drop. Two payloads are understood: an entry id from a drag
    // inside the tree, and a type-tree item. The target is the entry under the cursor. The drop is
    // valid for an entry that is not dropped onto itself or a descendant, or for a type item of
    // kind T or G with a positive id.
    auto *de = static_cast<QDropEvent *>(event);
    const QModelIndex node = Tree->view()->indexAt(de->position().toPoint());
    const QMimeData *data = de->mimeData();
    const bool entry = data->hasFormat(QString::fromLatin1(MenuSetEntryMime));
    const std::optional<TTreeDragItem> item = entry ? std::nullopt : GetTreeDragItem(*data);
    const int target = node.isValid() ? menuValueAt(Tree->displayRowOf(node), "IdMenuEntry").toInt() : 0;
    bool ok = target > 0;
    if (ok && entry)
        ok = !IsSelfOrAncestor(data->data(QString::fromLatin1(MenuSetEntryMime)).toInt(), target);
    else if (ok && item)
        ok = (item->ItemType.toUpper() == u'T' || item->ItemType.toUpper() == u'G') && item->DBId > 0;
    else
        ok = false;
    if (event->type() != QEvent::Drop) {
        // DragEnter is accepted even off a valid target, so later DragMove events still arrive and
        // can be accepted once the cursor reaches a node; an invalid DragMove is ignored.
        if (ok || event->type() == QEvent::DragEnter) {
            // Entries are moved, not copied, so the drag source sees a move action.
            if (entry)
                de->setDropAction(Qt::MoveAction);
            de->accept();
        }
        if (!ok && event->type() == QEvent::DragMove)
            de->ignore();
        return true;
    }
    // An invalid drop is still reported as handled, so the view's own drop handling does not run.
    if (!ok)
        return true;
    if (entry)
        de->setDropAction(Qt::MoveAction);
    de->accept();
    GuardedCall([&] {
        if (entry)
            DropEntry(data->data(QString::fromLatin1(MenuSetEntryMime)).toInt(), target);
        else
            DropTypesItem(*item, target);
    });
    return true;
}

bool TfmMenuSet::eventFilter(QObject *watched, QEvent *event)
{
    // Only the tree's viewport is handled here; other objects go to the base class.
    if (!Tree || watched != Tree->view()->viewport())
        return TfmMDIOwner::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton)
            m_dragStart = me->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // A drag starts only with the left button held, no cell editor open and a move of at least
        // the platform's drag distance; there must also be a focused entry and the set must be
        // browsing.
        if (!(me->buttons() & Qt::LeftButton) || Tree->isEditing() ||
            (me->position().toPoint() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            break;
        const int id = FocusedEntryId();
        if (id <= 0 || spMenu->state() != DataSetState::Browse)
            break;
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(MenuSetEntryMime), QByteArray::number(id));
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // exec returns when the drag ends; the reparenting itself happens in the drop handler.
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return treeDropEvent(event);
    default:
        break;
    }
    return TfmMDIOwner::eventFilter(watched, event);
}

void TfmMenuSet::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // The tree's columns go under a sub-key of the layout key, and the hidden toolbar items are
    // written comma-joined to the ini file.
    Tree->saveToRegistry(GetLayoutKey() + QStringLiteral("\\Tree"));
    IniFile.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems(ToolBar).join(u','));
}

void TfmMenuSet::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    Tree->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\Tree"));
    // SkipEmptyParts makes an empty or missing entry hide nothing.
    SetHiddenToolBarItems(ToolBar, IniFile.ReadString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), QString())
                                       .split(u',', Qt::SkipEmptyParts),
                          aCustomize);
}

void RegisterMenuForms()
{
    // Each window is registered under its class name only when it is not registered yet, so a
    // second call changes nothing. The descriptions stay untranslated here and are translated
    // later, as FormsSQL does.
    if (!GetFormClass(QStringLiteral("TfmMenuSet")))
        RegisterForm<TfmMenuSet>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Настройка меню")));
    if (!GetFormClass(QStringLiteral("TfmMenuParams")))
        RegisterForm<TfmMenuParams>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Параметры меню")));
}
