#pragma once

#include "platform/designer/propertyeditorplugin.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class PropertyEntry;

// The rows of a property inspector: the published properties that every one of the shown objects
// has, sorted by name, with sets opened into one check per element and sub-objects (a Font) into
// their own properties. Column 0 is the name, column 1 the value; a value shows only when it is
// the same in every object, and a write sets it on all of them. Knows nothing of what the objects
// are; the host's hooks decide what is shown, which editor a property gets and what references
// may point to.
class PropertyGridModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // How the value column of a row is edited.
    enum class EditorKind {
        None,       // not editable (binary data, collections, sub-objects, read-only properties)
        Text,       // typed in place
        Choice,     // a drop-down list of identifiers (booleans, enumerations)
        Color,      // colour identifiers or numbers typed or chosen, and a colour dialog
        Reference,  // a drop-down of component names
        StringList, // a text dialog
        Check,      // one element of a set, a check box in the name column
        Plugin,     // the host's editor plug-in
    };

    enum Role {
        EditorKindRole = Qt::UserRole + 1, // EditorKind as int
        ChoicesRole,                       // QStringList of the drop-down (Choice, Color, Reference)
        PathRole,                          // "Font.Name", "Anchors.akLeft"
        DialogRole,                        // bool: the row has a dialog button
        ReadOnlyTextRole,                  // bool: the text cannot be typed over
    };

    // Whether a property of an object is shown; a property is shown when every object allows it.
    using FilterHook = std::function<bool(QObject *object, const QString &property)>;
    // An editor plug-in for a property, or nullptr for the inspector's own editor.
    using EditorHook =
        std::function<std::unique_ptr<PropertyEditorPlugin>(QObject *object, const PropertyEntry &entry)>;
    // The names of the components of a class (descendants included) that a reference may point to.
    using NamesHook = std::function<QStringList(const QMetaObject &componentClass)>;
    // The component a name stands for, nullptr when none.
    using LookupHook = std::function<QObject *(const QString &name)>;
    // Shows a refused value's error; a message box by default in the inspector widget.
    using ErrorHook = std::function<void(const QString &message)>;

    explicit PropertyGridModel(QObject *parent = nullptr);
    ~PropertyGridModel() override;

    void setFilterHook(FilterHook hook) { m_filter = std::move(hook); }
    void setEditorHook(EditorHook hook) { m_editor = std::move(hook); }
    void setNamesHook(NamesHook hook) { m_names = std::move(hook); }
    void setLookupHook(LookupHook hook) { m_lookup = std::move(hook); }
    void setErrorHook(ErrorHook hook) { m_error = std::move(hook); }
    const FilterHook &filterHook() const { return m_filter; }
    const NamesHook &namesHook() const { return m_names; }
    const LookupHook &lookupHook() const { return m_lookup; }
    // The widget that editor plug-ins open their dialogs over.
    void setDialogParent(QWidget *widget) { m_dialogParent = widget; }

    // Shows the common properties of these objects (components or collection items); the hooks
    // are asked again. Objects freed later take the whole list down.
    void setObjects(const QList<QObject *> &objects);
    QList<QObject *> objects() const;
    // Reads every value again after outside changes (a control moved on a design surface).
    void refresh();

    // The row of a property path ("Font.Name", "Anchors.akLeft"), case-insensitive; invalid when none.
    QModelIndex indexOfPath(const QString &path, int column = 0) const;
    // The text of the value column of a row: empty when the objects differ.
    QString valueText(const QModelIndex &index) const;
    // Writes typed input to every object; false (and the error reported) when it does not convert
    // or a setter refuses it, every object then keeping its old value.
    bool setValueText(const QModelIndex &index, const QString &text);
    // Writes a value of the property's own type (a string list, a colour number, a component).
    bool setValue(const QModelIndex &index, const QVariant &value);
    // Runs the dialog of a row: the plug-in's edit action; false for rows without a plug-in.
    bool runPlugin(const QModelIndex &index);
    // The plug-in of a row, nullptr when it has the inspector's own editor.
    PropertyEditorPlugin *plugin(const QModelIndex &index) const;
    // The first object's value of a row's property (a string list for its dialog).
    QVariant firstValue(const QModelIndex &index) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;

signals:
    // After every successful write made through the inspector: once per user edit.
    void modified();

private:
    struct Node;
    class PluginContext;

    Node *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfNode(const Node *node, int column) const;
    void buildChildren(Node *parent, const QList<QObject *> &objects, bool topLevel);
    void resetCaches(Node *node);
    const QString &cachedText(Node *node) const;
    QString computeText(const Node *node) const;
    // Writes with every object's old value restored when one of them refuses.
    bool writeAll(Node *node, const std::function<QVariant(QObject *, const PropertyEntry &)> &make);
    QVariant parseText(const Node *node, const PropertyEntry &entry, const QString &text) const;
    void reportError(const QString &message) const;
    void afterWrite();
    void objectGone();

    FilterHook m_filter;
    EditorHook m_editor;
    NamesHook m_names;
    LookupHook m_lookup;
    ErrorHook m_error;
    QPointer<QWidget> m_dialogParent;
    std::unique_ptr<Node> m_root;
    QList<QMetaObject::Connection> m_watch;
};

} // namespace qv
