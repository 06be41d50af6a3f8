/*
 * Lets the user mark base types, grouped by their base-type group, and the interface instances of
 * each type for export, then turns the marks into a list of selected instances. A
 * TSelectInstanceModel holds the nodes at four levels: group, type, pick and placeholder. A
 * TreeList mirrors that model: each shown node stores a raw pointer to its model node, syncTree
 * rebuilds the shown tree after every model change, and OnRemoving drops a shown node before its
 * model node goes. LoadTree must run first, since it fills the model from two grouped queries.
 * After that, check edits, the placeholder button (PickInstances) and GetSelectedInstances work on
 * the loaded model.
 */
#include "metadata/trees/tfrmselectinstance.h"

#include "metadata/basetypes/tfmtypecard.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/editcolumns.h"
#include "platform/grid/treelist/gridtypes.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/ui/uihelpers.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/ui/builtinimages.h"
#include "platform/core/exception.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include <memory>

using qv::grid::TreeListNode;

// Run by SelectInstancesDialog after the tree has loaded and before the dialog runs modally, with
// the frame and its form.
std::function<void(TfrmSelectInstance &, QDialog &)> OnSelectInstancesShown;

namespace {

// Indices of the columns in the order the constructor creates them; the handlers compare
// QModelIndex::column() and setValue columns against these.
enum SelectInstanceColumn { selColCheck = 0, selColName = 1, selColCount = 2 };

// Suspends the tree's painting for as long as it lives, also after a failure. It gives back the tree's
// own setting: a tree whose window is itself locked while the tree loads (updatesEnabled() says false
// then) must not stay locked, and blank, once its window paints again.
class SelectInstancePaintLock {
public:
    // It reads the widget's own WA_ForceUpdatesDisabled flag, not updatesEnabled(), which is also
    // false while only an ancestor is locked.
    explicit SelectInstancePaintLock(QWidget *widget)
        : m_widget(widget), m_was(!widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        m_widget->setUpdatesEnabled(false);
    }
    // Restores the widget's own setting on every exit path, including when LoadTree throws from a
    // query.
    ~SelectInstancePaintLock() { m_widget->setUpdatesEnabled(m_was); }
    // Copying is deleted so that only one object restores the setting.
    SelectInstancePaintLock(const SelectInstancePaintLock &) = delete;
    SelectInstancePaintLock &operator=(const SelectInstancePaintLock &) = delete;

private:
    QWidget *m_widget;
    bool m_was;
};

// Builds a read-only query on the connection with the given SQL lines; the caller owns it, binds
// parameters, and opens and closes it.
std::unique_ptr<qv::data::Query> selectInstanceQuery(qv::data::Connection *connection, const QStringList &sql)
{
    auto query = std::make_unique<qv::data::Query>();
    query->setConnection(connection);
    query->setReadOnly(true);
    query->setSql(sql);
    return query;
}

} // namespace

TfrmSelectInstance::TfrmSelectInstance(QWidget *parent, qv::data::Connection *Connection)
    : QWidget(parent), m_connection(Connection), m_tree(new qv::grid::TreeList(this))
{
    setObjectName(QStringLiteral("frmSelectInstance"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setObjectName(QStringLiteral("tvExport"));
    m_tree->setImages(ProgramImages().Icons());

    m_colCheck = m_tree->createColumn(QString(), QStringLiteral("colCheck"));
    m_colCheck->setKind(qv::grid::GridColumn::Kind::Check);
    m_colCheck->setValueChecked(SelectMark::Checked);
    m_colCheck->setValueUnchecked(SelectMark::Unchecked);
    m_colCheck->setCaption(QString());
    m_colCheck->setWidth(70);

    // The name column has a button, but only a Placeholder row can enter editing (see OnEditing),
    // so clicking it always acts on a placeholder and opens the instance picker for its parent
    // type.
    auto *name = new qv::grid::GridButtonColumn(m_tree);
    name->setObjectName(QStringLiteral("colName"));
    name->setCaption(tr("Наименование"));
    name->setHideEditCursor(true);
    name->setWidth(360);
    name->OnButtonClick = [this](qv::grid::GridButtonColumn *) {
        TSelectNode *node = ModelNodeOf(m_tree->focusedTreeNode());
        if (node && node->Level == TSelectLevel::Placeholder)
            PickInstances(node->Parent);
    };
    m_tree->addColumn(name, QString(), QStringLiteral("colName"));
    m_colName = name;

    m_colCount = m_tree->createColumn(QString(), QStringLiteral("colCount"));
    m_colCount->setCaption(tr("Экземпляров"));
    m_colCount->setAlignment(Qt::AlignRight);
    m_colCount->setReadOnly(true);
    m_colCount->setWidth(100);

    // Editing must be on for the check box and the name button to work; OnEditing then narrows it
    // per cell, and the count column never edits.
    m_tree->setOption(qv::grid::TreeListOption::Editing, true);
    m_tree->setOption(qv::grid::TreeListOption::Preview, true);
    m_tree->setShowFooter(true);

    // Name cells edit only on placeholder rows; check cells edit on any row backed by a model
    // node.
    m_tree->OnEditing = [this](qv::grid::TreeListControl *, const QModelIndex &index, bool &allow) {
        const TSelectNode *node = ModelNodeOf(m_tree->nodeOf(index));
        if (index.column() == selColName)
            allow = node && node->Level == TSelectLevel::Placeholder;
        else
            allow = node && index.column() == selColCheck;
    };
    // Writes the edited check text back to the model; any text other than SelectMark::Checked
    // counts as Unchecked. The model then reports the change and syncTree redraws.
    m_tree->OnNodeValueEdited = [this](qv::grid::TreeList *, TreeListNode *shown, int column) {
        if (column != selColCheck)
            return;
        if (TSelectNode *node = ModelNodeOf(shown))
            m_model.SetMark(node, shown->text(selColCheck) == SelectMark::Checked ? SelectMark::Checked
                                                                                  : SelectMark::Unchecked);
    };
    // The preview line shows the description of group, type and pick data; placeholders and nodes
    // without data get an empty line.
    m_tree->OnGetPreviewText = [this](qv::grid::TreeList *, TreeListNode *shown, QString &text) {
        const TSelectNode *node = ModelNodeOf(shown);
        text = node && node->Data && node->Level != TSelectLevel::Placeholder ? node->Data->Descript : QString();
    };
    // Group rows are bold, yellow when selected or focused and blue otherwise; type rows are bold;
    // pick rows are struck out while unchecked.
    m_tree->OnCustomDrawCell = [this](qv::grid::TreeListControl *, const QModelIndex &index, qv::grid::GridColumn *,
                                      QStyleOptionViewItem &option) {
        const TSelectNode *node = ModelNodeOf(m_tree->nodeOf(index));
        if (!node)
            return;
        switch (node->Level) {
        case TSelectLevel::Group: {
            option.font.setBold(true);
            const bool selected = (option.state & QStyle::State_Selected) || m_tree->focusedTreeNode() == m_tree->nodeOf(index);
            const QColor color = selected ? QColor(Qt::yellow) : QColor(Qt::blue);
            option.palette.setColor(QPalette::Text, color);
            option.palette.setColor(QPalette::HighlightedText, color);
            break;
        }
        case TSelectLevel::Type: option.font.setBold(true); break;
        case TSelectLevel::Pick: option.font.setStrikeOut(node->Mark == SelectMark::Unchecked); break;
        case TSelectLevel::Placeholder: break;
        }
    };
    // The check column's footer shows the model's chosen count, and the count column's footer
    // shows its total; other columns get no footer text.
    m_tree->OnGetFooterText = [this](const qv::grid::TreeList *, const qv::grid::GridColumn *column, QString &text) {
        if (column == m_colCheck)
            text = ChosenFooter();
        else if (column == m_colCount)
            text = TotalFooter();
    };
    connect(m_tree, &qv::grid::TreeListControl::nodeDoubleClicked, this,
            [this](const QModelIndex &index) { OpenNodeCard(ModelNodeOf(m_tree->nodeOf(index))); });

    // Deletes the shown node of a model node being removed, so no shown node keeps a pointer to
    // it.
    m_model.OnRemoving = [this](TSelectNode *node) {
        if (TreeListNode *shown = TreeNodeOf(node))
            m_tree->deleteNode(shown);
    };
    // Any other model change rebuilds or updates the shown tree to match.
    m_model.OnChanged = [this] { syncTree(); };
}

// The handlers are cleared first so that the model, destroyed after this body, no longer calls
// back into this frame; clearing the nodes drops every stored model pointer.
TfrmSelectInstance::~TfrmSelectInstance()
{
    m_model.OnChanged = nullptr;
    m_model.OnRemoving = nullptr;
    m_tree->clearNodes();
}

// The inner joins count instances per group across all its types, so a group without any instance
// gives no row.
QStringList TfrmSelectInstance::GroupSQL()
{
    return {QStringLiteral("SELECT g.IdBaseTypeGroup, BaseTypeGroupName, count(*) AS InstCount"),
            QStringLiteral("FROM vw_MD_BaseTypeGroups g, vw_MD_BaseTypes t, vw_APP_InterfaceInstances i"),
            QStringLiteral("WHERE t.IdBaseTypeGroup = g.IdBaseTypeGroup and i.IdBaseType = t.IdBaseType"),
            QStringLiteral("GROUP BY g.IdBaseTypeGroup, BaseTypeGroupName"),
            QStringLiteral("ORDER BY g.IdBaseTypeGroup")};
}

// One row per type with its instance count; types without instances are left out, as groups are.
QStringList TfrmSelectInstance::TypeSQL()
{
    return {QStringLiteral("SELECT IdBaseTypeGroup, t.IdBaseType, t.BaseTypeName, BaseTypeDescript, BaseTypeAlias, "
                           "count(*) AS InstCount"),
            QStringLiteral("FROM vw_MD_BaseTypes t, vw_APP_InterfaceInstances i"),
            QStringLiteral("WHERE i.IdBaseType = t.IdBaseType"),
            QStringLiteral("GROUP BY IdBaseTypeGroup, t.IdBaseType, t.BaseTypeName, BaseTypeDescript, BaseTypeAlias"),
            QStringLiteral("ORDER BY IdBaseTypeGroup")};
}

QStringList TfrmSelectInstance::DataSQL()
{
    return {QStringLiteral("SELECT IdInstance, InstanceName FROM vw_APP_InterfaceInstances WHERE IdBaseType = :IdBaseType"),
            QStringLiteral("ORDER BY IdInstance")};
}

QStringList TfrmSelectInstance::RootSQL()
{
    // The menu class is compared without case (the server may be case-sensitive); of several entries
    // browsing the type, the first one made decides.
    return {QStringLiteral("SELECT BTForBrowse FROM vw_APP_MenuEntry WHERE UPPER(ClassFormName) = 'TFMMETADATA' "
                           "and ClassFormParam = :IdBaseType"),
            QStringLiteral("ORDER BY IdMenuEntry")};
}

// Uses the connection given to the constructor, else the data module's; throws when there is
// neither.
qv::data::Connection *TfrmSelectInstance::connection() const
{
    if (m_connection)
        return m_connection;
    if (!dm)
        throw qv::Exception(tr("Нет соединения с базой данных"));
    return &dm->Connection();
}

// The model is cleared before the queries open, so a failing open leaves an empty model. Both
// queries are read fully into plain row lists and closed before Model::Load, which then never
// touches a dataset.
void TfrmSelectInstance::LoadTree()
{
    HourglassCursor hourglass;
    SelectInstancePaintLock paintLock(m_tree);
    m_model.Clear();
    auto spGroup = selectInstanceQuery(connection(), GroupSQL());
    auto spType = selectInstanceQuery(connection(), TypeSQL());
    spGroup->open();
    spType->open();
    QList<TSelectGroupRow> groups;
    {
        // Column positions are looked up once by field name, and each row is read by position.
        const int cId = spGroup->fieldByName(u"IdBaseTypeGroup")->column();
        const int cName = spGroup->fieldByName(u"BaseTypeGroupName")->column();
        const int cCount = spGroup->fieldByName(u"InstCount")->column();
        const qv::data::Recordset &rows = spGroup->recordset();
        for (int i = 0; i < rows.count(); ++i)
            groups.append({rows.valueAt(i, cId).toInt(), rows.valueAt(i, cName).toString(), rows.valueAt(i, cCount).toInt()});
    }
    QList<TSelectTypeRow> types;
    {
        const int cGroup = spType->fieldByName(u"IdBaseTypeGroup")->column();
        const int cId = spType->fieldByName(u"IdBaseType")->column();
        const int cName = spType->fieldByName(u"BaseTypeName")->column();
        const int cDescript = spType->fieldByName(u"BaseTypeDescript")->column();
        const int cAlias = spType->fieldByName(u"BaseTypeAlias")->column();
        const int cCount = spType->fieldByName(u"InstCount")->column();
        const qv::data::Recordset &rows = spType->recordset();
        for (int i = 0; i < rows.count(); ++i)
            types.append({rows.valueAt(i, cGroup).toInt(), rows.valueAt(i, cId).toInt(), rows.valueAt(i, cName).toString(),
                          rows.valueAt(i, cDescript).toString(), rows.valueAt(i, cAlias).toString(),
                          rows.valueAt(i, cCount).toInt()});
    }
    spGroup->close();
    spType->close();
    m_model.Load(groups, types);
}

// One parameterised query is reused for every type the model asks about: close, bind the type id,
// open, copy its (id, name) rows in id order, close again. The parameter's type is set to Integer
// once, before any call. The frame-level progress callback is adapted to the model's form, which
// takes only a percent, and is left empty when none is given. The result is the model's own.
bool TfrmSelectInstance::GetSelectedInstances(TSelectedInstances &List, const TProgress &OnProgress)
{
    auto spData = selectInstanceQuery(connection(), DataSQL());
    spData->parameters().paramByName(u"IdBaseType")->setDataType(qv::data::FieldType::Integer);
    const auto instancesOf = [&spData](int IdBaseType) {
        QList<QPair<int, QString>> instances;
        spData->close();
        spData->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
        spData->open();
        const int cId = spData->fieldByName(u"IdInstance")->column();
        const int cName = spData->fieldByName(u"InstanceName")->column();
        const qv::data::Recordset &rows = spData->recordset();
        instances.reserve(rows.count());
        for (int i = 0; i < rows.count(); ++i)
            instances.append({rows.valueAt(i, cId).toInt(), rows.valueAt(i, cName).toString()});
        spData->close();
        return instances;
    };
    TSelectInstanceModel::TProgress progress;
    if (OnProgress)
        progress = [this, &OnProgress](int Percent) { return OnProgress(this, Percent); };
    return m_model.GetSelected(List, instancesOf, progress);
}

// Returns the BTForBrowse value of the first matching menu entry, or 0 when no entry browses the
// type.
int TfrmSelectInstance::BTForBrowse(int IdBaseType)
{
    auto spRoot = selectInstanceQuery(connection(), RootSQL());
    spRoot->parameters().paramByName(u"IdBaseType")->setDataType(qv::data::FieldType::Integer);
    spRoot->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    spRoot->open();
    const qv::data::Recordset &rows = spRoot->recordset();
    const int view = rows.count() > 0 ? rows.valueAt(0, spRoot->fieldByName(u"BTForBrowse")->column()).toInt() : 0;
    spRoot->close();
    return view;
}

// Works only on type nodes. The type's currently checked picks go into the chooser as its starting
// selection. Only a result of 1 from SelectInstances replaces the picks; any other result leaves
// the model unchanged. For example, confirming with two instances replaces the picks with those
// two (name, id) pairs and expands the type.
void TfrmSelectInstance::PickInstances(TSelectNode *Type)
{
    if (!Type || Type->Level != TSelectLevel::Type)
        return;
    const int view = BTForBrowse(Type->Data->Id);
    TChosenInstances chosen;
    for (const auto &[name, id] : m_model.CheckedPicks(Type))
        chosen.append({name, id});
    const QString prompt = tr("Выберите объекты типа") + u' ' + u'"' + Type->Data->Name + u'"' + u' ' + tr("для экспорта");
    if (SelectInstances(view, tr("Экспорт данных"), prompt, chosen, Type->Data->Id, false, true, 0) != 1)
        return;
    QList<QPair<QString, int>> picks;
    for (const TChosenInstance &c : chosen)
        picks.append({c.Name, c.Id});
    m_model.ReplacePicks(Type, picks);
    if (TreeListNode *shown = TreeNodeOf(Type))
        shown->setExpanded(true);
}

// A type opens its type card with the parent group's id (0 without a parent); a pick opens its
// instance card modally with the id of its parent type. Groups and placeholders open nothing.
void TfrmSelectInstance::OpenNodeCard(TSelectNode *Node)
{
    if (!Node || !Node->Data)
        return;
    if (Node->Level == TSelectLevel::Type)
        ShowTypeCard(Node->Data->Id, Node->Parent ? Node->Parent->Data->Id : 0, true);
    else if (Node->Level == TSelectLevel::Pick)
        ShowInstanceCardModal(Node->Data->Id, Node->Parent->Data->Id, nullptr, true);
}

// Depth-first search over every shown node, comparing stored model pointers; the cost is linear in
// the number of shown nodes, and the result is nullptr when the model node is not shown.
TreeListNode *TfrmSelectInstance::TreeNodeOf(const TSelectNode *Node) const
{
    if (!Node)
        return nullptr;
    std::vector<TreeListNode *> stack;
    for (int i = 0; i < m_tree->count(); ++i)
        stack.push_back(m_tree->item(i));
    while (!stack.empty()) {
        TreeListNode *n = stack.back();
        stack.pop_back();
        if (ModelNodeOf(n) == Node)
            return n;
        for (int i = 0; i < n->count(); ++i)
            stack.push_back(n->item(i));
    }
    return nullptr;
}

// Reads back the pointer that syncChildren stored as void* in the node's data.
TSelectNode *TfrmSelectInstance::ModelNodeOf(const TreeListNode *Node) const
{
    return Node ? static_cast<TSelectNode *>(Node->data().value<void *>()) : nullptr;
}

// Formatted with the default QLocale, so the number gets that locale's digit grouping.
QString TfrmSelectInstance::ChosenFooter() const
{
    return QLocale().toString(m_model.ChosenCount());
}

QString TfrmSelectInstance::TotalFooter() const
{
    return QLocale().toString(m_model.TotalCount());
}

// Matches the shown children of Shown (the top level when Shown is null) to Nodes. If both have
// the same pointers in the same order, the shown nodes are kept and only their check values are
// refreshed. Otherwise this level is deleted and rebuilt. Either way each child recurses, so
// adding one pick to a type rebuilds only that type's children, and its siblings and parents stay
// as they are.
void TfrmSelectInstance::syncChildren(TreeListNode *Shown, const std::vector<TSelectNode *> &Nodes)
{
    const int shownCount = Shown ? Shown->count() : m_tree->count();
    const auto shownAt = [&](int i) { return Shown ? Shown->item(i) : m_tree->item(i); };
    bool same = shownCount == static_cast<int>(Nodes.size());
    for (int i = 0; same && i < shownCount; ++i)
        same = ModelNodeOf(shownAt(i)) == Nodes[static_cast<std::size_t>(i)];
    if (!same) {
        if (Shown)
            Shown->deleteChildren();
        else
            m_tree->clearNodes();
    }
    for (std::size_t i = 0; i < Nodes.size(); ++i) {
        TSelectNode *node = Nodes[i];
        TreeListNode *shown = same ? shownAt(static_cast<int>(i)) : (Shown ? Shown->addChild() : m_tree->add());
        if (!same) {
            shown->setData(QVariant::fromValue(static_cast<void *>(node)));
            shown->setValue(selColName, node->text());
            // Only groups and types show an instance count; picks and placeholders get no image
            // (-1).
            if (node->Level == TSelectLevel::Group || node->Level == TSelectLevel::Type)
                shown->setValue(selColCount, node->Data->InstCount);
            shown->setImageIndex(node->Level == TSelectLevel::Group  ? BuiltInImage::FolderGroup
                                 : node->Level == TSelectLevel::Type ? BuiltInImage::BaseType
                                                                     : -1);
        }
        // An empty mark is shown as a null value rather than an empty string, so both the text and
        // the null state are compared; the cell is written only when one of them differs.
        if (shown->value(selColCheck).toString() != node->Mark || shown->value(selColCheck).isNull() != node->Mark.isEmpty())
            shown->setValue(selColCheck, node->Mark.isEmpty() ? QVariant() : QVariant(node->Mark));
        std::vector<TSelectNode *> children;
        for (int c = 0; c < node->count(); ++c)
            children.push_back(node->item(c));
        syncChildren(shown, children);
    }
}

// The model's groups form the top level; nodesChanged and update then make the control show the
// changed nodes.
void TfrmSelectInstance::syncTree()
{
    std::vector<TSelectNode *> groups;
    for (int i = 0; i < m_model.count(); ++i)
        groups.push_back(m_model.group(i));
    syncChildren(nullptr, groups);
    m_tree->nodesChanged();
    m_tree->update();
}

// Opens a modal OK/Cancel form holding a fresh frame, sized 640x480 and centred on the primary
// screen when there is one. The tree loads before the hook and exec. On cancel the result is false
// and List is left as it was; on OK, List is filled from the marks and the result is true.
bool SelectInstancesDialog(TSelectedInstances &List)
{
    std::unique_ptr<TOkCancelForm> form(CreateOkCancelForm(TfrmSelectInstance::tr("Выбор экземпляров"), true));
    auto *frame = new TfrmSelectInstance(form->ClientArea);
    auto *layout = new QVBoxLayout(form->ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    form->resize(640, 480);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form->move(screen->availableGeometry().center() - QPoint(form->width() / 2, form->height() / 2));
    frame->LoadTree();
    if (OnSelectInstancesShown)
        OnSelectInstancesShown(*frame, *form);
    if (form->exec() != QDialog::Accepted)
        return false;
    frame->GetSelectedInstances(List);
    return true;
}
