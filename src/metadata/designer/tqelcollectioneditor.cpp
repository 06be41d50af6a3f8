/*
 * Edits the items of a collection in a dialog, and loads or saves a collection through file
 * helpers. Each list row stores its CollectionItem as a QObject pointer in Qt::UserRole, and the
 * PropertyGrid is given the items of the selected rows. The Filling flag suppresses
 * selection-change handling while rows are rebuilt by code, and the inspector is emptied before
 * the list is cleared or items are deleted, so it is not left pointing at a removed item.
 * EditCollection calls Setup before running the dialog, and the file buttons call whichever load
 * or save method Setup received.
 */
#include "metadata/designer/tqelcollectioneditor.h"

#include "platform/core/filereplacement.h"
#include "metadata/designer/designerpropeditors.h"
#include "metadata/designer/tfmdesigner.h"

#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/component.h"
#include "platform/component/componentstream.h"
#include "platform/core/exception.h"
#include "platform/core/regularfile.h"
#include "platform/designer/propertygrid.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

TCollectionEditorExecHandler &collectionEditorExecHandler()
{
    static TCollectionEditorExecHandler handler;
    return handler;
}

TCollectionFileNameHandler &collectionFileNameHandler()
{
    static TCollectionFileNameHandler handler;
    return handler;
}

// Returns the chosen path, or an empty string when the dialog is cancelled or nothing is selected;
// an installed handler answers instead of any dialog.
QString collectionFileName(bool Save)
{
    if (collectionFileNameHandler())
        return collectionFileNameHandler()(Save);
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setNameFilter(QCoreApplication::translate("TQELCollectionEditor", "Все файлы (*)"));
    if (Save) {
        dialog.setWindowTitle(QCoreApplication::translate("TQELCollectionEditor", "Сохранение свойств"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("dat"));
    } else {
        dialog.setWindowTitle(QCoreApplication::translate("TQELCollectionEditor", "Загрузка свойств"));
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

// Walks up the QObject parent chain from the collection and stops at the first Component; gives
// null when no ancestor is a Component.
qv::Component *CollectionContextComponent(qv::Collection &Collection)
{
    for (QObject *object = Collection.parent(); object; object = object->parent()) {
        if (auto *component = qobject_cast<qv::Component *>(object))
            return component->owner() ? component->owner() : component;
    }
    return nullptr;
}

TCollectionEditorExecHandler SetCollectionEditorExecHandler(TCollectionEditorExecHandler Handler)
{
    TCollectionEditorExecHandler previous = std::move(collectionEditorExecHandler());
    collectionEditorExecHandler() = std::move(Handler);
    return previous;
}

void SetCollectionFileNameHandler(TCollectionFileNameHandler Handler)
{
    collectionFileNameHandler() = std::move(Handler);
}

void LoadCollectionFromFile(qv::Collection &Collection)
{
    const QString fileName = collectionFileName(false);
    if (fileName.isEmpty())
        return;
    // Stored component properties: a small file.
    constexpr qint64 collectionFileLimit = 16 * 1024 * 1024;
    QString reason;
    // On failure no value comes back, and reason is filled for the exception message.
    const std::optional<QByteArray> read = qv::readRegularFile(fileName, collectionFileLimit, &reason);
    if (!read)
        throw qv::Exception(QCoreApplication::translate("TQELCollectionEditor", "Не удалось открыть файл \"%1\": %2")
                                .arg(fileName, reason));
    const QByteArray &data = *read;
    // Loading needs a context component for the item references, so a collection outside any
    // component is rejected before decoding.
    qv::Component *context = CollectionContextComponent(Collection);
    if (!context)
        throw qv::Exception(QCoreApplication::translate("TQELCollectionEditor", "Коллекция не принадлежит компоненту"));
    // The whole file is decoded before the items are touched: a bad file leaves them as they were.
    qv::ComponentStream::readCollection(Collection, data, *context);
}

void SaveCollectionToFile(qv::Collection &Collection)
{
    const QString fileName = collectionFileName(true);
    if (fileName.isEmpty())
        return;
    // Unlike loading, a null context is not rejected here; it is passed to the writer as is.
    const QByteArray data = qv::ComponentStream::writeCollection(Collection, CollectionContextComponent(Collection));
    qv::writeFileWhole(fileName, data);
}

TQELCollectionEditor::TQELCollectionEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TQELCollectionEditor"));
    resize(560, 400);
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    // Makes a button in the top row wired to a member slot; autoDefault is off so a focused button
    // does not become the dialog's Enter default.
    auto button = [this, buttons](const QString &Caption, const char *Name, void (TQELCollectionEditor::*Slot)()) {
        auto *b = new QPushButton(Caption, this);
        b->setObjectName(QString::fromLatin1(Name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, Slot);
        return b;
    };
    btAdd = button(tr("Добавить"), "btAdd", &TQELCollectionEditor::Add);
    btDelete = button(tr("Удалить"), "btDelete", &TQELCollectionEditor::Delete);
    btUp = button(tr("Переместить выше"), "btUp", &TQELCollectionEditor::MoveUp);
    btDown = button(tr("Переместить ниже"), "btDown", &TQELCollectionEditor::MoveDown);
    btLoad = button(tr("Загрузить из файла"), "btLoad", &TQELCollectionEditor::Load);
    btSave = button(tr("Сохранить в файл"), "btSave", &TQELCollectionEditor::Save);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    auto *splitter = new QSplitter(this);
    lvItems = new QListWidget(splitter);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Inspector = new qv::PropertyGrid(splitter);
    Inspector->setObjectName(QStringLiteral("Inspector"));
    Inspector->setEditorHook(DesignerEditorHook());
    // Nested properties follow the card designer's rules where its inspector has them.
    Inspector->setFilterHook([](QObject *Object, const QString &Property) {
        // This hook and the two below consult ActiveDesignerInspector when called, not when
        // installed, so they follow whichever designer inspector is active at that moment. Without
        // one, every property is shown, no names are offered and lookups find nothing.
        if (ActiveDesignerInspector && ActiveDesignerInspector->model()->filterHook())
            return ActiveDesignerInspector->model()->filterHook()(Object, Property);
        return true;
    });
    Inspector->setNamesHook([](const QMetaObject &ComponentClass) {
        if (ActiveDesignerInspector && ActiveDesignerInspector->model()->namesHook())
            return ActiveDesignerInspector->model()->namesHook()(ComponentClass);
        return QStringList();
    });
    Inspector->setLookupHook([](const QString &Name) -> QObject * {
        if (ActiveDesignerInspector && ActiveDesignerInspector->model()->lookupHook())
            return ActiveDesignerInspector->model()->lookupHook()(Name);
        return nullptr;
    });
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    // Selection changes made by code while Filling is set are ignored; selectRow then calls
    // ListChanged once itself.
    connect(lvItems, &QListWidget::itemSelectionChanged, this, [this] {
        if (!Filling)
            ListChanged();
    });
    // An edit may change an item's display name, so the captions are refreshed after every
    // modification.
    connect(Inspector, &qv::PropertyGrid::modified, this, &TQELCollectionEditor::RefreshCaptions);
}

TQELCollectionEditor::~TQELCollectionEditor()
{
    // Detaches the inspector from the items before the dialog's children are destroyed.
    Inspector->setObjects({});
}

void TQELCollectionEditor::Setup(qv::Collection *Value, TCollectionFileMethod SaveMethod, TCollectionFileMethod LoadMethod)
{
    Collection = Value;
    OnSave = std::move(SaveMethod);
    OnLoad = std::move(LoadMethod);
    btLoad->setVisible(static_cast<bool>(OnLoad));
    btSave->setVisible(static_cast<bool>(OnSave));
    RefreshList();
    // With items, the first is selected; otherwise ListChanged still runs to disable the row
    // buttons and empty the inspector.
    if (lvItems->count() > 0)
        selectRow(0);
    else
        ListChanged();
}

void TQELCollectionEditor::RefreshList()
{
    // Filling keeps the selection changes caused by clear() from reaching ListChanged, and the
    // inspector is emptied before the rows that hold its objects go.
    Filling = true;
    Inspector->setObjects({});
    lvItems->clear();
    if (Collection) {
        for (qv::CollectionItem *item : Collection->items()) {
            auto *row = new QListWidgetItem(item->displayName(), lvItems);
            row->setData(Qt::UserRole, QVariant::fromValue<QObject *>(item));
        }
    }
    Filling = false;
}

// The lowest selected row, or -1 when there is none; the move buttons act on that row only, even
// when several rows are selected.
int TQELCollectionEditor::firstSelectedRow() const
{
    for (int row = 0; row < lvItems->count(); ++row) {
        if (lvItems->item(row)->isSelected())
            return row;
    }
    return -1;
}

// An out-of-range Row, such as -1, leaves nothing selected; NoUpdate moves the current row without
// touching the selection just set.
void TQELCollectionEditor::selectRow(int Row)
{
    Filling = true;
    lvItems->clearSelection();
    if (Row >= 0 && Row < lvItems->count()) {
        lvItems->item(Row)->setSelected(true);
        lvItems->setCurrentRow(Row, QItemSelectionModel::NoUpdate);
    }
    Filling = false;
    ListChanged();
}

void TQELCollectionEditor::ListChanged()
{
    // With three rows and row 2 the first selected, Delete and Up are enabled and Down is
    // disabled; with nothing selected, all three are off.
    const int first = firstSelectedRow();
    btDelete->setEnabled(first >= 0);
    btUp->setEnabled(first > 0);
    btDown->setEnabled(first >= 0 && first < lvItems->count() - 1);
    // Every selected row's item goes to the inspector, so several items are edited at once.
    QList<QObject *> selected;
    for (int row = 0; row < lvItems->count(); ++row) {
        if (lvItems->item(row)->isSelected())
            selected.append(lvItems->item(row)->data(Qt::UserRole).value<QObject *>());
    }
    Inspector->setObjects(selected);
}

void TQELCollectionEditor::Add()
{
    if (!Collection)
        return;
    // The new item's row is appended at the end and becomes the only selection.
    qv::CollectionItem *item = Collection->add();
    Filling = true;
    auto *row = new QListWidgetItem(item->displayName(), lvItems);
    row->setData(Qt::UserRole, QVariant::fromValue<QObject *>(item));
    Filling = false;
    selectRow(lvItems->count() - 1);
}

void TQELCollectionEditor::Delete()
{
    if (!Collection)
        return;
    Filling = true;
    Inspector->setObjects({});
    // Rows are walked from the last so deleting one does not shift the indexes still to be
    // visited. Each selected item object is deleted along with its row, after the inspector was
    // emptied above.
    for (int row = lvItems->count() - 1; row >= 0; --row) {
        QListWidgetItem *listItem = lvItems->item(row);
        if (!listItem->isSelected())
            continue;
        delete listItem->data(Qt::UserRole).value<QObject *>();
        delete listItem;
    }
    Filling = false;
    ListChanged();
}

void TQELCollectionEditor::MoveUp()
{
    const int row = firstSelectedRow();
    if (!Collection || row <= 0)
        return;
    auto *item = qobject_cast<qv::CollectionItem *>(lvItems->item(row)->data(Qt::UserRole).value<QObject *>());
    // The collection itself is reordered and the list rebuilt from it. For row 2 the item moves to
    // index 1 and row 1 alone is selected, so any other selected rows lose their selection.
    item->setIndex(item->index() - 1);
    RefreshList();
    selectRow(row - 1);
}

void TQELCollectionEditor::MoveDown()
{
    const int row = firstSelectedRow();
    if (!Collection || row < 0 || row >= lvItems->count() - 1)
        return;
    auto *item = qobject_cast<qv::CollectionItem *>(lvItems->item(row)->data(Qt::UserRole).value<QObject *>());
    item->setIndex(item->index() + 1);
    RefreshList();
    selectRow(row + 1);
}

void TQELCollectionEditor::Load()
{
    if (!Collection || !OnLoad)
        return;
    QString error;
    try {
        OnLoad(*Collection);
    } catch (const std::exception &e) {
        // The file was not read: the items stay as they were.
        error = QString::fromUtf8(e.what());
    }
    // The list is rebuilt even after a failure so it matches the collection, and the error is
    // shown only after the first row is selected again.
    RefreshList();
    selectRow(lvItems->count() > 0 ? 0 : -1);
    if (!error.isEmpty())
        ShowError(error);
}

void TQELCollectionEditor::Save()
{
    if (!Collection || !OnSave)
        return;
    // Saving leaves the items untouched, so the list is not rebuilt; a failure is only reported.
    try {
        OnSave(*Collection);
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TQELCollectionEditor::RefreshCaptions()
{
    Filling = true;
    // Repaints are held back until every caption is set, and Filling marks the pass as made by
    // code.
    lvItems->setUpdatesEnabled(false);
    for (int row = 0; row < lvItems->count(); ++row) {
        QListWidgetItem *listItem = lvItems->item(row);
        if (auto *item = qobject_cast<qv::CollectionItem *>(listItem->data(Qt::UserRole).value<QObject *>()))
            listItem->setText(item->displayName());
    }
    lvItems->setUpdatesEnabled(true);
    Filling = false;
}

void TQELCollectionEditor::closeEvent(QCloseEvent *event)
{
    // Closing empties the inspector and drops the collection, so later button actions return
    // early.
    Inspector->setObjects({});
    Collection = nullptr;
    QDialog::closeEvent(event);
}

void TQELCollectionEditor::done(int r)
{
    // accept and reject end here without going through closeEvent, so the same detach is repeated.
    Inspector->setObjects({});
    Collection = nullptr;
    QDialog::done(r);
}

void EditCollection(const QString &Caption, qv::Collection *Collection, TCollectionFileMethod OnSave,
                    TCollectionFileMethod OnLoad)
{
    TQELCollectionEditor editor(QApplication::activeWindow());
    editor.setWindowTitle(Caption);
    editor.Setup(Collection, std::move(OnSave), std::move(OnLoad));
    if (collectionEditorExecHandler())
        collectionEditorExecHandler()(editor);
    else
        editor.exec();
    // The collection is dropped again in case the exec handler returned without the dialog
    // finishing.
    editor.Collection = nullptr;
}
