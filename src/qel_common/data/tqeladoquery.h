#pragma once

#include "platform/data/datasets/query.h"
#include "qel_common/data/datasetroutines.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace qv::data {
class Command;
class DataSource;
class Parameter;
} // namespace qv::data

enum TSQLEventKind { ekInsert = 0, ekUpdate = 1, ekDelete = 2 };

using TDataSetNotifyEvent = std::function<void(qv::data::DataSet *)>;
using TKeyDataSetEvent = std::function<void(qv::data::DataSet *, TSQLEventKind, const QVariant &keyValue)>;
using TDataSetParamEvent = std::function<void(qv::data::DataSet *, qv::data::Parameter *)>;

// The data set of nearly every form: a query that writes its rows through its own SQL texts
// (SQLInsert, SQLUpdate, SQLDelete; usually "EXEC st_X :Key OUTPUT, :Field, ..., 0|1|2"), whose
// parameters are filled from the fields of the same name. After a write it re-reads itself and returns
// to the written row by KeyField. It limits inserts, lets the select text veto deletes row by row
// ("_dataset_candelete"), can ask before saving, can write inside a transaction, and keeps position
// and sort across every close and open. Without a write text the data set writes the row itself.
class TQELADOQuery : public qv::data::Query {
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName WRITE setTableName)
    Q_PROPERTY(QString KeyField READ KeyField WRITE setKeyField)
    Q_PROPERTY(QString CurrentSort READ CurrentSort WRITE setCurrentSort)
    Q_PROPERTY(bool PromtBeforePost READ PromtBeforePost WRITE setPromtBeforePost)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE setIndexFieldNames)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE setMasterFields)
    Q_PROPERTY(QStringList SQLInsert READ SQLInsert WRITE setSQLInsert)
    Q_PROPERTY(QStringList SQLUpdate READ SQLUpdate WRITE setSQLUpdate)
    Q_PROPERTY(QStringList SQLDelete READ SQLDelete WRITE setSQLDelete)
    Q_PROPERTY(int MaxRecordCount READ MaxRecordCount WRITE setMaxRecordCount)
    Q_PROPERTY(bool AllowInsert READ AllowInsert WRITE setAllowInsert)
    Q_PROPERTY(bool AllowDelete READ AllowDelete WRITE setAllowDelete)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(bool UseTransactions READ UseTransactions WRITE setUseTransactions)

public:
    explicit TQELADOQuery(QObject *parent = nullptr);
    ~TQELADOQuery() override;

    // True while RefreshQuery closes and reopens the data set.
    bool Refreshing() const { return m_refreshing; }

    const QString &TableName() const { return m_tableName; }
    void setTableName(const QString &v) { m_tableName = v; }
    const QString &KeyField() const { return m_keyField; }
    void setKeyField(const QString &v) { m_keyField = v; }
    // The rows' sort text while open, the one kept from the last close otherwise.
    QString CurrentSort() const;
    // Keeps the text and, while open, sorts by it and returns to the current row.
    void setCurrentSort(const QString &sort);
    bool PromtBeforePost() const { return m_promptBeforePost; }
    void setPromtBeforePost(bool v) { m_promptBeforePost = v; }
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString &v) { m_indexFieldNames = v; }
    const QString &MasterFields() const { return m_masterFields; }
    void setMasterFields(const QString &v) { m_masterFields = v; }
    const QStringList &SQLInsert() const { return m_sqlInsert; }
    void setSQLInsert(const QStringList &v) { m_sqlInsert = v; }
    const QStringList &SQLUpdate() const { return m_sqlUpdate; }
    void setSQLUpdate(const QStringList &v) { m_sqlUpdate = v; }
    const QStringList &SQLDelete() const { return m_sqlDelete; }
    void setSQLDelete(const QStringList &v) { m_sqlDelete = v; }
    int MaxRecordCount() const { return m_maxRecordCount; }
    void setMaxRecordCount(int v) { m_maxRecordCount = v; }
    bool AllowInsert() const { return m_allowInsert; }
    void setAllowInsert(bool v) { m_allowInsert = v; }
    // The effective value: the stored flag, narrowed by the current row's "_dataset_candelete".
    bool AllowDelete() const;
    void setAllowDelete(bool v) { m_allowDelete = v; }
    const QString &Caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }
    bool UseTransactions() const { return m_useTransactions; }
    void setUseTransactions(bool v) { m_useTransactions = v; }
    // The platform's DataSource under another name: the master of a detail query.
    qv::data::DataSource *MasterSource() const { return dataSource(); }
    void setMasterSource(qv::data::DataSource *source) { setDataSource(source); }

    void post() override;
    void cancel() override;

    TDataSetNotifyEvent BeforeCommitPost;
    TDataSetNotifyEvent BeforeCancelPost;
    TKeyDataSetEvent AfterSendSQL;
    TDataSetNotifyEvent AfterRefreshing;
    TDataSetNotifyEvent BeforeInternalDelete;
    TDataSetNotifyEvent AfterCommitPostTrans;
    TDataSetParamEvent OnGetSQLParam;
    // Text fields whose blank text is written as it is; every other blank text is stored as Null.
    QStringList KeepBlankText;

protected:
    void internalPost() override;
    void internalDelete() override;
    void doBeforeInsert() override;
    void doBeforeDelete() override;
    void doBeforeClose() override;
    void doAfterOpen() override;

private:
    friend void RefreshQuery(TQELADOQuery *dataSet, bool refreshLookups);
    qv::data::Command *writeCommand(std::unique_ptr<qv::data::Command> &slot, const QStringList &text);
    QVariant runWrite(qv::data::Command &command);
    void saveKey();
    void restorePosition();
    void internalPostSql(qv::data::Command &command);

    bool m_refreshing = false;
    QString m_tableName;
    QString m_keyField;
    QString m_savedSort;
    bool m_promptBeforePost = false;
    QString m_indexFieldNames;
    QString m_masterFields;
    QStringList m_sqlInsert;
    QStringList m_sqlUpdate;
    QStringList m_sqlDelete;
    QVariant m_savedKey;
    int m_maxRecordCount = -1;
    bool m_allowInsert = true;
    bool m_allowDelete = true;
    QString m_caption;
    bool m_useTransactions = false;
    std::unique_ptr<qv::data::Command> m_updateCommand;
    std::unique_ptr<qv::data::Command> m_insertCommand;
    std::unique_ptr<qv::data::Command> m_deleteCommand;
    bool m_written = false;   // the current post reached its write step
    bool m_writeDone = false; // and the write itself went through
    QVariant m_lastKey;
};
