#pragma once

// The nodes, check marks and picks behind the instance selection frame, kept apart from the widget so
// that the rules (mark propagation, picks, the result list, the footer counts) work without a screen.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The data of one node of the selection tree: the group id, type id or instance id by the node's level.
class TExportInfo {
public:
    TExportInfo(int Id, int InstCount, const QString &Name, const QString &BaseTypeAlias, const QString &Descript)
        : Id(Id), BaseTypeAlias(BaseTypeAlias), Name(Name), InstCount(InstCount), Descript(Descript)
    {
    }
    int Id = 0;
    QString BaseTypeAlias;
    QString Name;
    int InstCount = 0;
    QString Descript;
};

// One chosen instance of the result list.
class TInstanceInfo {
public:
    TInstanceInfo(int IdInstance, int IdBaseType, const QString &InstanceName, const QString &BaseTypeAlias,
                  const QString &BaseTypeName)
        : IdInstance(IdInstance), IdBaseType(IdBaseType), InstanceName(InstanceName), BaseTypeAlias(BaseTypeAlias),
          BaseTypeName(BaseTypeName)
    {
    }
    int IdInstance = 0;
    int IdBaseType = 0;
    QString InstanceName;
    QString BaseTypeAlias;
    QString BaseTypeName;
};

// An entry of the result list: the instance id in decimal and its record, which the receiver owns.
struct TSelectedInstance {
    QString Text;
    std::unique_ptr<TInstanceInfo> Object;
};
using TSelectedInstances = std::vector<TSelectedInstance>;

// The check marks: checked, unchecked and grey (partly checked).
namespace SelectMark {
inline const QString Checked = QStringLiteral("1");
inline const QString Unchecked = QStringLiteral("0");
inline const QString Grey = QString();
} // namespace SelectMark

enum class TSelectLevel { Group, Type, Placeholder, Pick };

// A node owns its data and its children; the children go first, then the data.
class TSelectNode {
public:
    TSelectNode(TSelectLevel Level, std::unique_ptr<TExportInfo> Data, TSelectNode *Parent);
    ~TSelectNode();
    TSelectNode(const TSelectNode &) = delete;
    TSelectNode &operator=(const TSelectNode &) = delete;

    TSelectLevel Level;
    QString Mark = SelectMark::Unchecked;
    std::unique_ptr<TExportInfo> Data;
    TSelectNode *Parent;

    int count() const { return static_cast<int>(Children.size()); }
    TSelectNode *item(int index) const { return Children.at(static_cast<std::size_t>(index)).get(); }
    int index() const;
    // The text of the name column.
    QString text() const;

private:
    friend class TSelectInstanceModel;
    std::vector<std::unique_ptr<TSelectNode>> Children;
};

// The rows of the group and type queries, in query order.
struct TSelectGroupRow {
    int IdBaseTypeGroup = 0;
    QString Name;
    int InstCount = 0;
};
struct TSelectTypeRow {
    int IdBaseTypeGroup = 0;
    int IdBaseType = 0;
    QString Name;
    QString Descript;
    QString Alias;
    int InstCount = 0;
};

class TSelectInstanceModel {
public:
    TSelectInstanceModel();
    ~TSelectInstanceModel();

    static QString PlaceholderText();

    // Rebuilds the tree from the rows (every mark "0"): per group, the type rows found by
    // PositionOnGroup from the row the previous group stopped at, as long as they belong to the group.
    void Load(const QList<TSelectGroupRow> &Groups, const QList<TSelectTypeRow> &Types);
    void Clear();
    // The first row of the group: searched forward from Current, then again from the first row, stopping
    // at the row where the search began; -1 when the group has no rows. Current may be past the end.
    static int PositionOnGroup(const QList<TSelectTypeRow> &Types, int Current, int IdBaseTypeGroup);

    int count() const { return static_cast<int>(m_groups.size()); }
    TSelectNode *group(int index) const { return m_groups.at(static_cast<std::size_t>(index)).get(); }
    // Every type node, in tree order.
    QList<TSelectNode *> TypeNodes() const;

    // Gives the node the mark; its descendants (a type's placeholder aside) take it too; upwards a parent
    // turns grey as soon as one of its children differs, else it takes the mark and the rule goes on.
    void SetMark(TSelectNode *Node, const QString &Mark);

    // The picks of a type node marked "1" (name and id), in tree order.
    QList<QPair<QString, int>> CheckedPicks(const TSelectNode *Type) const;
    // Replaces the picks of a type node by these (marked "1") and sets its placeholder to "0".
    void ReplacePicks(TSelectNode *Type, const QList<QPair<QString, int>> &Picks);
    // Removes a pick node (and frees it).
    void RemovePick(TSelectNode *Pick);

    // Every instance of a type, in id order (id, name).
    using TInstancesOfType = std::function<QList<QPair<int, QString>>(int IdBaseType)>;
    // Asked before each type node with the percent done; true stops.
    using TProgress = std::function<bool(int Percent)>;
    // Fills List with the chosen instances (picks marked "1" from the last to the first, or every
    // instance of a chosen type without picks); unchecked picks of a chosen type leave the tree. False
    // when Progress asked to stop.
    bool GetSelected(TSelectedInstances &List, const TInstancesOfType &InstancesOf, const TProgress &Progress);

    // The footer: the number of chosen instances, and the sum of the group counts.
    int ChosenCount() const;
    int TotalCount() const;

    // Called after every change of marks or nodes (the widget repaints or rebuilds).
    std::function<void()> OnChanged;
    // Called before a node leaves the tree.
    std::function<void(TSelectNode *)> OnRemoving;

private:
    static void markDown(TSelectNode *Node, const QString &Mark);
    void changed();

    std::vector<std::unique_ptr<TSelectNode>> m_groups;
};
