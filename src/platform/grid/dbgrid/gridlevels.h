#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QSplitter;

namespace qv::data {
class DataSource;
class Field;
}

namespace qv::grid {

class DBGrid;
class GridColumn;

// Master and detail lists shown as levels: one data grid per level, each master above its details in
// a vertical splitter. A detail level shows only the rows whose detail key field holds the master's
// current key value (the grid's own filter, so the data set keeps every row). Focusing another master
// row re-filters its details and reports the change (masterRecordChanged), which is where a caller
// loads a detail list on demand.
//
// A level may have a card view: its records as cards of "caption: value" lines, switched with the
// table (setCardView).
//
// The focused view is the level whose grid (or card view) last took the keyboard focus, the first
// level until then; a detail view counts as its own level.
class GridLevels : public QWidget {
    Q_OBJECT

public:
    explicit GridLevels(QWidget *parent = nullptr);
    ~GridLevels() override;

    // Adds a level over source: master -1 for a top level, otherwise the index of its master level;
    // detailKey is this level's field that holds the master's masterKey. tag is the level's number
    // for the caller (the edit page it chooses). Columns are one per field unless the grid has some.
    DBGrid *addLevel(data::DataSource *source, int tag, int master = -1, const QString &detailKey = QString(),
                     const QString &masterKey = QStringLiteral("id"));

    int levelCount() const { return int(m_levels.size()); }
    DBGrid *view(int level) const;
    int levelOf(const QWidget *view) const;
    int tag(int level) const;
    int master(int level) const;
    // The key value the detail level shows now (Null for a top level).
    QVariant detailKeyValue(int level) const;

    DBGrid *focusedView() const;
    int focusedLevel() const { return m_focused; }
    void setFocusedLevel(int level);

    // The caption shown above a level's view (none when empty).
    void setLevelCaption(int level, const QString &caption);

    // Gives a level a switch between its table and a card view of these fields (the visible ones when
    // empty).
    void setCardViewAvailable(int level, const QStringList &fields = {});
    // The card view of a level: records as cards of "caption: value" lines of the visible fields.
    bool cardView(int level) const;
    void setCardView(int level, bool on);
    // The cards' text as shown (one card per record, blank line between cards).
    QString cardText(int level) const;

    // Filters the details of a master level again from its current record (done on every move).
    void refilterDetails(int masterLevel);

signals:
    void focusedViewChanged(int level);
    // The current record of a level with details changed (moved, or its rows were reloaded).
    void masterRecordChanged(int level);

private:
    struct Level;
    void focusWidgetChanged(QWidget *now);
    void rebuildCards(int level);
    // The text of a field's value in a card view.
    QString cardText(const data::Field &field) const;
    GridColumn *keyColumn(int level) const;

    QSplitter *m_splitter;
    QList<Level *> m_levels;
    int m_focused = -1;
};

} // namespace qv::grid
