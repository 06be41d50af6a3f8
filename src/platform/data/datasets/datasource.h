#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace qv::data {

class DataSet;
class DataSource;
class Field;
enum class DataSetState;

// What happened to a data set, as passed to the links of its data sources.
enum class DataEvent {
    FieldChange,     // a value of the current record changed (the field is given)
    RecordChange,    // the current record changed as a whole (edit begun, cancelled, values reloaded)
    DataSetChange,   // the rows changed: opened, refreshed, sorted, filtered, posted, deleted
    DataSetScroll,   // the current record moved (the distance is given)
    LayoutChange,    // the fields changed
    UpdateRecord,    // controls must hand their pending values to the fields now
    UpdateState,     // the state changed (browse, edit, insert, inactive)
    CheckBrowseMode, // the data set is about to leave edit or insert
    FocusControl,    // a control of the given field should take the focus
};

// A link from a control (a grid model, an editor) to a data source: receives the data set's events.
class DataLink {
public:
    DataLink();
    virtual ~DataLink();
    DataLink(const DataLink &) = delete;
    DataLink &operator=(const DataLink &) = delete;

    DataSource *dataSource() const { return m_source.data(); }
    void setDataSource(DataSource *source);
    DataSet *dataSet() const;
    // True when the data source is enabled and its data set open.
    bool active() const;

protected:
    friend class DataSource;
    virtual void activeChanged() {}
    virtual void dataSetChanged() {}
    virtual void recordChanged(Field *field) { Q_UNUSED(field); }
    virtual void dataSetScrolled(int distance) { Q_UNUSED(distance); }
    virtual void layoutChanged() { dataSetChanged(); }
    virtual void editingChanged() {}
    virtual void updateData() {}
    // The data set is about to leave edit or insert, or to be read again: a control that holds a value
    // not yet handed over (the text of an open cell editor) hands it over now, which may start an edit.
    virtual void checkBrowseMode() {}
    virtual void focusControl(Field *field, bool &handled) { Q_UNUSED(field); Q_UNUSED(handled); }

private:
    QPointer<DataSource> m_source;
    bool m_wasActive = false;
    bool m_wasEditing = false;
};

// Connects controls to a data set. AutoEdit lets a control put the data set into edit state when the
// user starts typing; a disabled source passes no events.
class DataSource : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AutoEdit READ autoEdit WRITE setAutoEdit)
    Q_PROPERTY(bool Enabled READ enabled WRITE setEnabled)

public:
    explicit DataSource(QObject *parent = nullptr, DataSet *dataSet = nullptr);
    ~DataSource() override;

    DataSet *dataSet() const;
    void setDataSet(DataSet *dataSet);
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    DataSetState state() const;
    // With AutoEdit, puts a browsing data set into edit state.
    void edit();

    std::function<void(DataSource *, Field *)> OnDataChange;
    std::function<void(DataSource *)> OnStateChange;
    std::function<void(DataSource *)> OnUpdateData;

    // Called by the data set.
    void dataEvent(DataEvent event, Field *field = nullptr, int distance = 0);

private:
    friend class DataLink;
    void notifyLinks(const std::function<void(DataLink *)> &f);

    QPointer<DataSet> m_dataSet;
    QList<DataLink *> m_links;
    bool m_autoEdit = true;
    bool m_enabled = true;
    bool m_notifying = false;
};

} // namespace qv::data
