#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QListWidget;
class QPushButton;

namespace qv {
class Collection;
class Component;
class PropertyGrid;
} // namespace qv

// The component that references inside a collection's items are named from: the owner of the
// component that holds the collection (its form), or that component itself without an owner.
qv::Component *CollectionContextComponent(qv::Collection &Collection);

// A file action on a collection (loading or saving); raises qv::Exception on failure.
using TCollectionFileMethod = std::function<void(qv::Collection &Collection)>;

// The collection editor: the items of a collection in a list, added, deleted and moved there, and
// edited in its own inspector (the items selected, several at once).
class TQELCollectionEditor : public QDialog {
    Q_OBJECT

public:
    explicit TQELCollectionEditor(QWidget *parent = nullptr);
    ~TQELCollectionEditor() override;

    QPointer<qv::Collection> Collection;
    TCollectionFileMethod OnSave;
    TCollectionFileMethod OnLoad;
    bool Filling = false; // the list is being filled: its changes are not acted upon

    QListWidget *lvItems = nullptr;
    qv::PropertyGrid *Inspector = nullptr;
    QPushButton *btAdd = nullptr, *btDelete = nullptr, *btUp = nullptr, *btDown = nullptr, *btLoad = nullptr,
                *btSave = nullptr;

    // Binds the editor to a collection and its file methods (a missing method hides its button).
    void Setup(qv::Collection *Value, TCollectionFileMethod Save, TCollectionFileMethod Load);
    // One row per item in collection order, captioned with the item's display name.
    void RefreshList();
    // After the selection changed: the buttons and the inspector.
    void ListChanged();

    void Add();
    void Delete();
    void MoveUp();
    void MoveDown();
    void Load();
    void Save();
    // After an inspector change: every row's caption again.
    void RefreshCaptions();

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;

private:
    void selectRow(int Row);
    int firstSelectedRow() const;
};

// The collection editor, modal, over Collection with the two file methods (either may be empty).
void EditCollection(const QString &Caption, qv::Collection *Collection, TCollectionFileMethod OnSave,
                    TCollectionFileMethod OnLoad);

// Replaces showing the collection editor modally (tests drive the editor); returns the previous one.
using TCollectionEditorExecHandler = std::function<void(TQELCollectionEditor &Editor)>;
TCollectionEditorExecHandler SetCollectionEditorExecHandler(TCollectionEditorExecHandler Handler);

// The file actions of the collection property: a file chosen in a dialog ("Загрузка свойств" /
// "Сохранение свойств", every file, default extension "dat"), read or written in the binary value
// layout. A cancelled dialog does nothing. A file that cannot be read leaves the collection as it
// was and raises the reader's error.
void LoadCollectionFromFile(qv::Collection &Collection);
void SaveCollectionToFile(qv::Collection &Collection);
// Replaces the file dialogs: the file name for loading (Save false) or saving, empty to cancel.
using TCollectionFileNameHandler = std::function<QString(bool Save)>;
void SetCollectionFileNameHandler(TCollectionFileNameHandler Handler);
