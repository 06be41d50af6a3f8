/*
 * Keeps the selection tree as owned nodes. Load builds the groups and their types, each type
 * holding a placeholder, and sorts siblings by name. SetMark pushes a mark down and resolves each
 * parent to checked, unchecked or grey. ReplacePicks and RemovePick change a type's pick children,
 * calling OnRemoving before a pick leaves. GetSelected turns the marks and picks into the result
 * list, and ChosenCount and TotalCount feed the footers. Load, Clear, SetMark, ReplacePicks and
 * RemovePick end by calling changed(), which runs OnChanged.
 */
#include "metadata/trees/tselectinstancemodel.h"

#include <QCoreApplication>

#include <algorithm>

TSelectNode::TSelectNode(TSelectLevel Level, std::unique_ptr<TExportInfo> Data, TSelectNode *Parent)
    : Level(Level), Data(std::move(Data)), Parent(Parent)
{
}

TSelectNode::~TSelectNode()
{
    // The children first, then the node's own data.
    Children.clear();
    Data.reset();
}

int TSelectNode::index() const
{
    // A top-level group has no parent and gives -1; otherwise the index is found by a linear scan
    // of the siblings.
    if (!Parent)
        return -1;
    for (int i = 0; i < Parent->count(); ++i) {
        if (Parent->item(i) == this)
            return i;
    }
    return -1;
}

QString TSelectNode::text() const
{
    // A placeholder shows the fixed placeholder text, not the type name its data carries.
    if (Level == TSelectLevel::Placeholder)
        return TSelectInstanceModel::PlaceholderText();
    return Data ? Data->Name : QString();
}

namespace {

// Siblings in the order of the name column, a type's placeholder always first.
bool selectNodeBefore(const std::unique_ptr<TSelectNode> &a, const std::unique_ptr<TSelectNode> &b)
{
    const bool pa = a->Level == TSelectLevel::Placeholder;
    const bool pb = b->Level == TSelectLevel::Placeholder;
    // When exactly one node is a placeholder, returning pa puts it first. Otherwise names compare
    // by locale, and the stable sort keeps equal names in insertion order.
    if (pa != pb)
        return pa;
    return QString::localeAwareCompare(a->text(), b->text()) < 0;
}

} // namespace

TSelectInstanceModel::TSelectInstanceModel() = default;

TSelectInstanceModel::~TSelectInstanceModel()
{
    // The callbacks are dropped before the groups are freed, so the owner hears nothing while the
    // model is torn down.
    OnRemoving = nullptr;
    OnChanged = nullptr;
    m_groups.clear();
}

QString TSelectInstanceModel::PlaceholderText()
{
    return QCoreApplication::translate("TfrmSelectInstance", "<выбрать экземпляры...>");
}

void TSelectInstanceModel::Clear()
{
    m_groups.clear();
    changed();
}

int TSelectInstanceModel::PositionOnGroup(const QList<TSelectTypeRow> &Types, int Current, int IdBaseTypeGroup)
{
    const int n = static_cast<int>(Types.size());
    // Current is clamped: -3 starts at 0, and 9 with 5 rows starts at 5, so the first loop does
    // nothing and the second searches every row.
    const int start = std::clamp(Current, 0, n);
    for (int i = start; i < n; ++i) {
        if (Types[i].IdBaseTypeGroup == IdBaseTypeGroup)
            return i;
    }
    for (int i = 0; i < start; ++i) {
        if (Types[i].IdBaseTypeGroup == IdBaseTypeGroup)
            return i;
    }
    return -1;
}

void TSelectInstanceModel::Load(const QList<TSelectGroupRow> &Groups, const QList<TSelectTypeRow> &Types)
{
    m_groups.clear();
    // current carries over between groups, so when groups come in the same order as the type rows,
    // each search finds its run without going back to the start.
    int current = 0;
    for (const TSelectGroupRow &g : Groups) {
        auto group = std::make_unique<TSelectNode>(
            TSelectLevel::Group, std::make_unique<TExportInfo>(g.IdBaseTypeGroup, g.InstCount, g.Name, QString(), QString()),
            nullptr);
        const int found = PositionOnGroup(Types, current, g.IdBaseTypeGroup);
        if (found >= 0) {
            current = found;
            // Only the consecutive run of the group's rows is taken. A row of the group that comes
            // after another group's row is not reached from here.
            while (current < Types.size() && Types[current].IdBaseTypeGroup == g.IdBaseTypeGroup) {
                const TSelectTypeRow &t = Types[current];
                auto type = std::make_unique<TSelectNode>(
                    TSelectLevel::Type, std::make_unique<TExportInfo>(t.IdBaseType, t.InstCount, t.Name, t.Alias, t.Descript),
                    group.get());
                // Each type gets a placeholder carrying the type's id and names with count 0; this
                // is the child through which instances are picked.
                type->Children.push_back(std::make_unique<TSelectNode>(
                    TSelectLevel::Placeholder, std::make_unique<TExportInfo>(t.IdBaseType, 0, t.Name, t.Alias, t.Descript),
                    type.get()));
                group->Children.push_back(std::move(type));
                ++current;
            }
            std::stable_sort(group->Children.begin(), group->Children.end(), selectNodeBefore);
        }
        m_groups.push_back(std::move(group));
    }
    std::stable_sort(m_groups.begin(), m_groups.end(), selectNodeBefore);
    changed();
}

QList<TSelectNode *> TSelectInstanceModel::TypeNodes() const
{
    QList<TSelectNode *> types;
    for (const auto &g : m_groups) {
        for (const auto &t : g->Children)
            types.append(t.get());
    }
    return types;
}

void TSelectInstanceModel::markDown(TSelectNode *Node, const QString &Mark)
{
    Node->Mark = Mark;
    for (const auto &child : Node->Children) {
        // A type's placeholder keeps its own mark when the type is marked, so checking a type
        // leaves the placeholder as it was.
        if (Node->Level == TSelectLevel::Type && child->Level == TSelectLevel::Placeholder)
            continue;
        markDown(child.get(), Mark);
    }
}

void TSelectInstanceModel::SetMark(TSelectNode *Node, const QString &Mark)
{
    if (!Node)
        return;
    markDown(Node, Mark);
    TSelectNode *node = Node;
    // Example: a type has a placeholder at "0"; SetMark(pick, "1") finds that the placeholder
    // differs, so the type, its group and every node above turn grey. When all siblings agree, the
    // parent takes the mark and the climb goes on.
    while (TSelectNode *parent = node->Parent) {
        const bool differs = std::any_of(parent->Children.begin(), parent->Children.end(),
                                         [&](const auto &child) { return child->Mark != node->Mark; });
        if (differs) {
            for (TSelectNode *up = parent; up; up = up->Parent)
                up->Mark = SelectMark::Grey;
            break;
        }
        parent->Mark = node->Mark;
        node = parent;
    }
    changed();
}

QList<QPair<QString, int>> TSelectInstanceModel::CheckedPicks(const TSelectNode *Type) const
{
    QList<QPair<QString, int>> picks;
    if (!Type)
        return picks;
    for (const auto &child : Type->Children) {
        if (child->Level == TSelectLevel::Pick && child->Mark == SelectMark::Checked)
            picks.append({child->Data->Name, child->Data->Id});
    }
    return picks;
}

void TSelectInstanceModel::ReplacePicks(TSelectNode *Type, const QList<QPair<QString, int>> &Picks)
{
    if (!Type || Type->Level != TSelectLevel::Type)
        return;
    // Picks are removed from the back, so the indices still to be visited stay valid.
    for (int i = Type->count() - 1; i >= 0; --i) {
        if (Type->item(i)->Level == TSelectLevel::Pick) {
            if (OnRemoving)
                OnRemoving(Type->item(i));
            Type->Children.erase(Type->Children.begin() + i);
        }
    }
    for (const auto &[name, id] : Picks) {
        auto pick = std::make_unique<TSelectNode>(TSelectLevel::Pick,
                                                  std::make_unique<TExportInfo>(id, 0, name, QString(), QString()), Type);
        pick->Mark = SelectMark::Checked;
        Type->Children.push_back(std::move(pick));
    }
    std::stable_sort(Type->Children.begin(), Type->Children.end(), selectNodeBefore);
    TSelectNode *placeholder = nullptr;
    // If there were several placeholders, the last found would win; Load gives each type exactly
    // one.
    for (const auto &child : Type->Children) {
        if (child->Level == TSelectLevel::Placeholder)
            placeholder = child.get();
    }
    // The placeholder's "0" against the picks' "1" turns the type and its group grey.
    if (placeholder)
        SetMark(placeholder, SelectMark::Unchecked);
    else
        changed();
}

void TSelectInstanceModel::RemovePick(TSelectNode *Pick)
{
    if (!Pick || Pick->Level != TSelectLevel::Pick || !Pick->Parent)
        return;
    TSelectNode *type = Pick->Parent;
    // The index is taken before OnRemoving runs; the erase then frees the pick.
    const int i = Pick->index();
    if (OnRemoving)
        OnRemoving(Pick);
    type->Children.erase(type->Children.begin() + i);
    changed();
}

bool TSelectInstanceModel::GetSelected(TSelectedInstances &List, const TInstancesOfType &InstancesOf,
                                       const TProgress &Progress)
{
    List.clear();
    const QList<TSelectNode *> types = TypeNodes();
    const int n = static_cast<int>(types.size());
    int number = 0;
    for (TSelectNode *type : types) {
        ++number;
        // Percent counts the types reached including this one: with 3 types it is 33, 66 and 100.
        // No types means no call at all.
        if (Progress && Progress(number * 100 / n))
            return false;
        // Only an unchecked type is skipped; a grey or checked one goes on.
        if (type->Mark == SelectMark::Unchecked)
            continue;
        const TExportInfo &t = *type->Data;
        bool added = false;
        // Walking from last to first puts the picks into the list in reverse tree order and lets
        // RemovePick erase during the walk.
        for (int i = type->count() - 1; i >= 0; --i) {
            TSelectNode *pick = type->item(i);
            if (pick->Level != TSelectLevel::Pick)
                continue;
            if (pick->Mark == SelectMark::Unchecked) {
                RemovePick(pick);
                continue;
            }
            List.push_back({QString::number(pick->Data->Id),
                            std::make_unique<TInstanceInfo>(pick->Data->Id, t.Id, pick->Data->Name, t.BaseTypeAlias, t.Name)});
            added = true;
        }
        // A checked or grey type with no checked pick falls back to every instance InstancesOf
        // returns, even when its unchecked picks were just removed.
        if (!added && InstancesOf) {
            for (const auto &[id, name] : InstancesOf(t.Id))
                List.push_back({QString::number(id), std::make_unique<TInstanceInfo>(id, t.Id, name, t.BaseTypeAlias, t.Name)});
        }
    }
    return true;
}

int TSelectInstanceModel::ChosenCount() const
{
    int chosen = 0;
    for (const TSelectNode *type : TypeNodes()) {
        const QList<QPair<QString, int>> picks = CheckedPicks(type);
        bool hasPicks = false;
        for (const auto &child : type->Children)
            hasPicks = hasPicks || child->Level == TSelectLevel::Pick;
        // A checked type without picks counts its InstCount; otherwise only its checked picks
        // count. Example: a checked type of 40 instances counts 40; after two picks, one of them
        // checked, it counts 1.
        if (type->Mark == SelectMark::Checked && !hasPicks)
            chosen += type->Data->InstCount;
        else
            chosen += static_cast<int>(picks.size());
    }
    return chosen;
}

int TSelectInstanceModel::TotalCount() const
{
    int total = 0;
    // Only the group counts are summed; the type counts are not added again.
    for (const auto &g : m_groups)
        total += g->Data->InstCount;
    return total;
}

void TSelectInstanceModel::changed()
{
    if (OnChanged)
        OnChanged();
}
