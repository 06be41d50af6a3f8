/*
 * This is the property list of an attribute dialog: a two-column QTreeWidget of alias/value rows,
 * edited through a combo-box delegate that offers the known texts and limits their length. Each
 * row keeps its property id in a custom item role. SetProperties loads rows with their ids, and
 * ApplyTo rebuilds the property list from the rows in order, with rows added here carrying id 0.
 * LoadKnownValues fills the drop-down lists that the delegate reads at each edit. CheckRows throws
 * on the first row with an empty cell.
 */
#include "metadata/basetypes/tfrmattribprops.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/query.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/ui/messageboxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The property id of a row, kept on column 0 next to the alias text.
constexpr int AttribPropsIdRole = Qt::UserRole + 1;

// Edits a cell in an editable combo box that offers the known texts of its column and keeps the text
// within the column's length.
class TAttribPropsDelegate : public QStyledItemDelegate {
public:
    // The owner pointer is kept so each editor reads the owner's current lists. Texts loaded after
    // construction therefore show up at the next edit.
    explicit TAttribPropsDelegate(TfrmAttribProps *owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // NoInsert keeps typed text out of the offered list. Column 0 offers aliases; the other
        // column offers values.
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        const bool alias = index.column() == 0;
        box->addItems(alias ? m_owner->KnownAliases : m_owner->KnownValues);
        box->lineEdit()->setMaxLength(alias ? TfrmAttribProps::AliasMaxLength : TfrmAttribProps::ValueMaxLength);
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        // setCurrentText shows the cell's text even when it is not among the offered items.
        box->setCurrentText(index.data(Qt::EditRole).toString());
        box->lineEdit()->selectAll();
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // currentText is stored, so a typed text is kept as well as a picked one.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    TfrmAttribProps *m_owner;
};

void appendKnownText(QStringList &list, const QString &text)
{
    // Skips empty texts and exact duplicates; the contains check is case-sensitive.
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

} // namespace

TfrmAttribProps::TfrmAttribProps(QWidget *parent) : QGroupBox(tr("Свойства"), parent)
{
    setObjectName(QStringLiteral("gbProps"));
    btnAdd = new QPushButton(tr("Добавить свойство"), this);
    btnAdd->setObjectName(QStringLiteral("btnAddProp"));
    btnDelete = new QPushButton(tr("Удалить свойство"), this);
    btnDelete->setObjectName(QStringLiteral("btnDeleteProp"));
    PropTree = new QTreeWidget(this);
    PropTree->setObjectName(QStringLiteral("PropTree"));
    PropTree->setColumnCount(2);
    PropTree->setHeaderLabels({tr("Псевдоним"), tr("Значение")});
    PropTree->setRootIsDecorated(false);
    PropTree->setUniformRowHeights(true);
    // AnyKeyPressed starts editing as soon as the user types on a cell.
    PropTree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    // The delegate is parented to this widget and deleted with it.
    PropTree->setItemDelegate(new TAttribPropsDelegate(this));
    PropTree->header()->resizeSection(0, 160);
    PropTree->header()->setStretchLastSection(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(PropTree, 1);

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddProperty(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteProperty(); });
    connect(PropTree, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
    // With no current row at start, Delete starts disabled.
    updateButtons();
}

TfrmAttribProps::~TfrmAttribProps() = default;

void TfrmAttribProps::LoadKnownValues(qv::data::Connection *connection, const QString &sql)
{
    // The lists are built on copies and assigned only after the whole read succeeds. A failure
    // midway therefore leaves the earlier lists whole.
    QStringList aliases = KnownAliases;
    QStringList values = KnownValues;
    try {
        std::unique_ptr<qv::data::Query> query = CreateHelperQuery(connection, true);
        query->setSqlText(sql);
        query->open();
        for (query->first(); !query->eof(); query->next()) {
            // Column 0 feeds the aliases and column 1 the values, each filtered through
            // appendKnownText.
            appendKnownText(aliases, query->field(0)->asString());
            appendKnownText(values, query->field(1)->asString());
        }
    } catch (const std::exception &) {
        // The drop-downs are a convenience: without them the cells are typed.
        return;
    }
    KnownAliases = aliases;
    KnownValues = values;
}

QTreeWidgetItem *TfrmAttribProps::appendRow(const QString &alias, const QString &value, int id)
{
    auto *item = new QTreeWidgetItem(PropTree, {alias, value});
    // Without ItemIsEditable, the delegate's editor would never open.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(0, AttribPropsIdRole, id);
    return item;
}

void TfrmAttribProps::SetProperties(const TAttribPropertyList &props)
{
    PropTree->clear();
    for (const auto &p : props)
        appendRow(p->PropertyAlias, p->PropertyValue, p->IdProperty);
    updateButtons();
}

void TfrmAttribProps::ApplyTo(TAttribPropertyList &props) const
{
    TAttribPropertyList rows;
    rows.reserve(static_cast<std::size_t>(RowCount()));
    for (int i = 0; i < RowCount(); ++i)
        rows.push_back(std::make_unique<TAttribProperty>(RowAlias(i), RowValue(i), RowId(i)));
    // The whole list is replaced, so properties whose rows were deleted are dropped.
    props = std::move(rows);
}

int TfrmAttribProps::RowCount() const
{
    return PropTree->topLevelItemCount();
}

QString TfrmAttribProps::RowAlias(int row) const
{
    return PropTree->topLevelItem(row)->text(0);
}

QString TfrmAttribProps::RowValue(int row) const
{
    return PropTree->topLevelItem(row)->text(1);
}

int TfrmAttribProps::RowId(int row) const
{
    return PropTree->topLevelItem(row)->data(0, AttribPropsIdRole).toInt();
}

bool TfrmAttribProps::FindProperty(const QString &alias, QString *value) const
{
    for (int i = 0; i < RowCount(); ++i) {
        // The first matching row wins; a null value pointer just tests for presence.
        if (RowAlias(i) == alias) {
            if (value)
                *value = RowValue(i);
            return true;
        }
    }
    return false;
}

void TfrmAttribProps::AddProperty()
{
    const QString alias = KnownAliases.isEmpty() ? tr("Новое свойство") : KnownAliases.first();
    const QString value = KnownValues.isEmpty() ? tr("Новое значение") : KnownValues.first();
    // Id 0 marks a row that is not yet stored.
    QTreeWidgetItem *item = appendRow(alias, value, 0);
    PropTree->setCurrentItem(item, 0);
    PropTree->setFocus();
    // The alias cell opens first, with its text selected by setEditorData.
    PropTree->editItem(item, 0);
    updateButtons();
}

void TfrmAttribProps::DeleteProperty()
{
    QTreeWidgetItem *item = PropTree->currentItem();
    if (!item || !AskYesNo(tr("Удалить свойство?")))
        return;
    // The open cell editor goes with its row.
    delete PropTree->takeTopLevelItem(PropTree->indexOfTopLevelItem(item));
    updateButtons();
}

void TfrmAttribProps::CheckRows()
{
    for (int i = 0; i < RowCount(); ++i) {
        if (RowAlias(i).isEmpty() || RowValue(i).isEmpty()) {
            // Focus goes to the alias column when the alias is empty, otherwise to the value
            // column.
            PropTree->setCurrentItem(PropTree->topLevelItem(i), RowAlias(i).isEmpty() ? 0 : 1);
            PropTree->setFocus();
            throw qv::Exception(tr("Для всех свойств должны быть заполнены псевдонимы и значения"));
        }
    }
}

void TfrmAttribProps::updateButtons()
{
    // Delete is usable only while a row is current.
    btnDelete->setEnabled(PropTree->currentItem() != nullptr);
}
