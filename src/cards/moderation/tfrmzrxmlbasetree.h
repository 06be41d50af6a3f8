#pragma once

#include "cards/moderation/zrxmlrpcrows.h"

#include <QVariantList>
#include <QWidget>

#include <functional>

class QAction;
class QSplitter;
class QTabWidget;
class QTimer;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
class GridLevels;
}

// The base of the forum moderation frames: one cached array data set per list of the forum server,
// an edit panel with one page per list, and all XML-RPC traffic. A list's kind is its data set's
// "Tag" property; its name (objectName) is what the relation table names.
//
// Descendants create their data sets (fields declared, "Tag" set), add a grid level per data set
// (AddLevel, masters first) and an edit page per list kind (page index = the kind), then call Init().
// The focused grid view chooses the edit page; aPost and aCancel act on its data set.
class TfrmZRXMLBaseTree : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZRXMLBaseTree(QWidget *parent = nullptr);
    ~TfrmZRXMLBaseTree() override;

    // Creation step for the data sets: one Null saved id each; null values, locating and the handlers.
    void Init();
    // The forum server's address that a frame starts with: "http://" + the host of the setting ForumHost
    // (under Software\Quorvane\2.0\Application, a name with an optional port) + "/xmlrpc"; empty when the
    // setting is not given.
    static QString DefaultUrl();

    // The server's address; at creation DefaultUrl().
    QString Url;
    bool BasicAuthentication = false;
    QString Password;
    QString UserName;
    bool ReadOnly = false;
    int BusyCount = 0;
    QVariantList SavedIds;
    int NextNewId = 0;
    std::function<void()> OnChange;
    bool Loaded = false;

    // The fault code with which the forum server answers an update or a delete of a row it does not have.
    static constexpr int NoSuchRowFault = 404;

    QSplitter *Splitter1 = nullptr;
    qv::grid::GridLevels *Grid = nullptr;
    QWidget *Panel1 = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *pBottom = nullptr;
    QAction *aPost = nullptr;
    QAction *aCancel = nullptr;
    QTimer *Timer1 = nullptr;

    virtual void ApplyRecord(TArrayDataSet *dataSet, QVariant &values, TUpdateReason reason);
    virtual int GetDataSetCount() const = 0;
    virtual TArrayDataSet *GetDataSet(int index) const = 0;
    // The value sent for a field of a record (default: XmlRpcFieldValue, strings escaped).
    virtual QVariant GetFieldValue(const TArrayDataSet *dataSet, const TVariantArray &values, const qv::data::Field &field);
    virtual void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row);
    virtual void LoadTopLevel();
    virtual bool CanDelete(TArrayDataSet *dataSet);
    virtual bool CanInsert(TArrayDataSet *dataSet);
    // The struct member name of a field (default: the field name).
    virtual QString GetMemberName(const qv::data::Field &field);
    // True while a list has changes not yet sent, a record in edit with changed values included.
    virtual bool HasPendingChanges() const;
    // A record of the data set in edit or insert whose values were changed.
    static bool EditPending(const TArrayDataSet *dataSet);
    // Sends every pending change, list by list. A change the server refuses is shown and not sent again
    // (the record keeps its values); SendFailed then tells the card to stay open and show them.
    virtual void ApplyAll();
    // True when the last ApplyAll met a change the server refused or a row it no longer has.
    bool SendFailed() const { return m_sendFailed; }

    // Empties every data set, loads the top level and returns to the saved records.
    void Refresh();
    // Loads the rows of a list: top level without a key field (keyValue 0); under a master with the
    // key field: nothing for 0 or for a key already loaded. A fault is shown; the data set stays.
    void LoadRows(TArrayDataSet *dataSet, const QString &keyField, const QVariant &keyValue);
    void NotifyChanged();

    // Seconds between refreshes; 0 switches the timer off.
    int RefreshInterval() const;
    void SetRefreshInterval(int seconds);

    TZRXmlRpcConnection Connection() const;

    // Adds the grid level of a data set: a top level, or the detail of the level of its master in the
    // relation table (found by the master's component name), keyed by the master's relation field.
    qv::grid::DBGrid *AddLevel(TArrayDataSet *dataSet);
    qv::data::DataSource *DataSourceOf(const TArrayDataSet *dataSet) const;
    // The data set of the focused grid view; nullptr without one.
    TArrayDataSet *FocusedDataSet() const;
    // The active edit page's index; -1 when no page is active.
    int ActivePageIndex() const;
    // Shows the page of a list kind; an index outside the pages leaves no page active.
    void SetActivePage(int index);
    // Fits the edit panel to the active page's controls (grows only; its minimum height follows).
    void FitPanel();
    virtual void UpdateActions();
    // Adds an edit page at an index (a list kind); the places below it that no page holds are filled
    // with hidden empty tabs.
    void AddPage(int index, QWidget *page, const QString &caption);
    // Puts buttons of these actions on the bottom panel (instead of the ones there) and shows it.
    void SetBottomActions(const QList<QAction *> &actions);

protected:
    // After the active page changed (the focused view moved, or a tab was chosen).
    virtual void PageChanged();
    TArrayDataSet *dataSetByName(const QString &name) const;
    void focusedViewChanged(int level);

private:
    void newRecord(TArrayDataSet *dataSet);
    void timerFired();
    void focusFirstPageControl();

    QList<qv::data::DataSource *> m_sources;
    int m_activePage = -1;

private:
    bool m_sendFailed = false;
};

// The list kind of a data set (its "Tag" property).
int XmlRpcDataSetTag(const TArrayDataSet *dataSet);
