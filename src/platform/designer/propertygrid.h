#pragma once

#include "platform/designer/propertygridmodel.h"

#include <QSet>
#include <QWidget>

class QTreeView;

namespace qv {

// A property inspector: the published properties of the selected components (or collection items)
// in a two-column tree, edited in place. Enter commits a typed value, Esc reverts it; drop-down
// choices commit when picked; colours, string lists and plug-ins open their dialog from the row's
// "..." button. A refused value shows its error and the old value stays. Opened rows (Font,
// Anchors) stay open when the selection changes.
class PropertyGrid : public QWidget {
    Q_OBJECT

public:
    explicit PropertyGrid(QWidget *parent = nullptr);
    ~PropertyGrid() override;

    PropertyGridModel *model() const { return m_model; }
    QTreeView *view() const { return m_view; }

    void setObjects(const QList<QObject *> &objects);
    QList<QObject *> objects() const { return m_model->objects(); }
    // Reads every value again (after the host moved or changed the objects).
    void refresh();
    // Whether the inspector or one of its editors has the keyboard focus (the host's clipboard
    // commands then leave the components alone).
    bool hasInspectorFocus() const;

    void setFilterHook(PropertyGridModel::FilterHook hook) { m_model->setFilterHook(std::move(hook)); }
    void setEditorHook(PropertyGridModel::EditorHook hook) { m_model->setEditorHook(std::move(hook)); }
    void setNamesHook(PropertyGridModel::NamesHook hook) { m_model->setNamesHook(std::move(hook)); }
    void setLookupHook(PropertyGridModel::LookupHook hook) { m_model->setLookupHook(std::move(hook)); }
    // Replaces the message box that shows a refused value's error.
    void setErrorHook(PropertyGridModel::ErrorHook hook);

signals:
    // Once after every value the user changed through the inspector.
    void modified();

private:
    void restoreExpanded();

    PropertyGridModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
    QSet<QString> m_expanded; // lower-case paths of the opened rows
};

} // namespace qv
