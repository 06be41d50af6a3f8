#pragma once

#include "cards/zrxmlrpcrows.h"

#include <QVariantList>
#include <QWidget>

#include <functional>

class QAction;
class QSplitter;
class QTabWidget;
class QTimer;

// The base of the forum moderation frames: one cached array data set per list of the forum server,
// an edit panel with one page per list, and all XML-RPC traffic. A list's kind is its data set's
// "Tag" property; its name (objectName) is what the relation table names.
//
// Descendants create their data sets (fields declared, "Tag" set) and pages, then call Init().
class TfrmZRXMLBaseTree : public QWidget {
    Q_OBJECT
public:
    explicit TfrmZRXMLBaseTree(QWidget *parent = nullptr);
    ~TfrmZRXMLBaseTree() override;

    // Creation step for the data sets: one Null saved id each; null values, locating and the handlers.
    void Init();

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

    QSplitter *Splitter1 = nullptr;
    QWidget *Grid = nullptr;
    QWidget *Panel1 = nullptr;
    QTabWidget *Pages = nullptr;
    QWidget *pBottom = nullptr;
    QAction *aPost = nullptr;
    QAction *aCancel = nullptr;
    QTimer *Timer1 = nullptr;

    virtual void ApplyRecord(TArrayDataSet *dataSet, QVariant &values, TUpdateReason reason);
    virtual int GetDataSetCount() const = 0;
    virtual TArrayDataSet *GetDataSet(int index) const = 0;
    virtual void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row);
    virtual void LoadTopLevel();
    virtual bool CanDelete(TArrayDataSet *dataSet);
    virtual bool CanInsert(TArrayDataSet *dataSet);
    virtual bool HasPendingChanges() const;
    virtual void ApplyAll();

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

private:
    void newRecord(TArrayDataSet *dataSet);
    void timerFired();
    TArrayDataSet *dataSetByName(const QString &name) const;
};

// The list kind of a data set (its "Tag" property).
int XmlRpcDataSetTag(const TArrayDataSet *dataSet);
