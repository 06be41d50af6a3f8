#pragma once

#include "qel_common/basetypemodel/tattribproperty.h"

#include <QGroupBox>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::data {
class Connection;
}

// The property list of an attribute dialog (group "Свойства"): an editable two-column list "Псевдоним"
// (at most 100 characters) and "Значение" (at most 7000), each cell edited in a combo box that offers the
// aliases and values already used in the information space, with "Добавить свойство" and "Удалить
// свойство".
//
// The list works on a copy of the attribute's properties: SetProperties copies the rows in, and only
// ApplyTo (called by the dialog's OK) hands them back, so a cancelled dialog leaves the attribute's own
// list as it was.
class TfrmAttribProps : public QGroupBox {
    Q_OBJECT
public:
    explicit TfrmAttribProps(QWidget *parent = nullptr);
    ~TfrmAttribProps() override;

    static constexpr int AliasMaxLength = 100;
    static constexpr int ValueMaxLength = 7000;

    QTreeWidget *PropTree;
    QPushButton *btnAdd;
    QPushButton *btnDelete;

    // The known aliases and values offered by the drop-downs, each non-empty text once, in the order read.
    QStringList KnownAliases;
    QStringList KnownValues;

    // Reads the known aliases and values with SQL (two columns: alias, value) on a temporary read-only
    // query; any failure is ignored and leaves the lists as they were.
    void LoadKnownValues(qv::data::Connection *connection, const QString &sql);

    // Replaces the rows with copies of the properties (texts and ids).
    void SetProperties(const TAttribPropertyList &props);
    // Makes the list the rows: for each row, in order, a property with the row's texts and id (0 for a
    // row added here). Properties of deleted rows are dropped.
    void ApplyTo(TAttribPropertyList &props) const;

    int RowCount() const;
    QString RowAlias(int row) const;
    QString RowValue(int row) const;
    int RowId(int row) const;
    // The value of the first row whose alias is exactly Alias (letter case counts); false when none.
    bool FindProperty(const QString &alias, QString *value = nullptr) const;

    // "Добавить свойство": appends a row (alias and value from the first drop-down entries, else "Новое
    // свойство" / "Новое значение"), focuses it and opens the cell editor.
    void AddProperty();
    // "Удалить свойство": after "Удалить свойство?" removes the focused row; nothing without one.
    void DeleteProperty();
    // Focuses the first row with an empty alias or value and raises "Для всех свойств должны быть
    // заполнены псевдонимы и значения"; nothing when every row is filled.
    void CheckRows();

private:
    QTreeWidgetItem *appendRow(const QString &alias, const QString &value, int id);
    void updateButtons();
};
