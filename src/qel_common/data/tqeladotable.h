/*
 * Declares a table data set whose properties are plain stored settings, read by the hooks and
 * write methods in its source file. The write texts are kept as line lists and joined with
 * newlines when run; a list of only blank lines counts as absent. KeyField names both the field to
 * return to after an open or a write and the command parameter that carries the new key back.
 */
#pragma once

#include "platform/data/datasets/table.h"
#include "qel_common/data/tqeladoquery.h"

#include <QStringList>
#include <QVariant>

// The smaller twin of TQELADOQuery over a whole table: the same write texts, key field, insert limit,
// delete flag and save question, without transactions, write events, sort keeping or kept commands
// (each write builds its command afresh).
class TQELADOTable : public qv::data::Table {
    Q_OBJECT
    Q_PROPERTY(QStringList SQLInsert READ SQLInsert WRITE setSQLInsert)
    Q_PROPERTY(QStringList SQLUpdate READ SQLUpdate WRITE setSQLUpdate)
    Q_PROPERTY(QStringList SQLDelete READ SQLDelete WRITE setSQLDelete)
    Q_PROPERTY(QString KeyField READ KeyField WRITE setKeyField)
    Q_PROPERTY(bool PromtBeforePost READ PromtBeforePost WRITE setPromtBeforePost)
    Q_PROPERTY(int MaxRecordCount READ MaxRecordCount WRITE setMaxRecordCount)
    Q_PROPERTY(bool AllowInsert READ AllowInsert WRITE setAllowInsert)
    Q_PROPERTY(bool AllowDelete READ AllowDelete WRITE setAllowDelete)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit TQELADOTable(QObject *parent = nullptr);
    ~TQELADOTable() override;

    // True only while refreshAndLocate closes and reopens the table after a write.
    bool Refreshing() const { return m_refreshing; }
    const QStringList &SQLInsert() const { return m_sqlInsert; }
    void setSQLInsert(const QStringList &v) { m_sqlInsert = v; }
    const QStringList &SQLUpdate() const { return m_sqlUpdate; }
    void setSQLUpdate(const QStringList &v) { m_sqlUpdate = v; }
    const QStringList &SQLDelete() const { return m_sqlDelete; }
    void setSQLDelete(const QStringList &v) { m_sqlDelete = v; }
    const QString &KeyField() const { return m_keyField; }
    void setKeyField(const QString &v) { m_keyField = v; }
    bool PromtBeforePost() const { return m_promptBeforePost; }
    void setPromtBeforePost(bool v) { m_promptBeforePost = v; }
    // Negative, the default, means no limit. The insert action and doBeforeInsert both compare
    // recordCount against it.
    int MaxRecordCount() const { return m_maxRecordCount; }
    void setMaxRecordCount(int v) { m_maxRecordCount = v; }
    bool AllowInsert() const { return m_allowInsert; }
    void setAllowInsert(bool v) { m_allowInsert = v; }
    // The stored flag alone; unlike the query, there is no per-row narrowing.
    bool AllowDelete() const { return m_allowDelete; }
    void setAllowDelete(bool v) { m_allowDelete = v; }
    const QString &Caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }

    void post() override;
    void cancel() override;

    // post calls it after the save question and before the platform's post. cancel calls
    // BeforeCancelPost in every state.
    TDataSetNotifyEvent BeforeCommitPost;
    TDataSetNotifyEvent BeforeCancelPost;

protected:
    void internalPost() override;
    void internalDelete() override;
    void doBeforeInsert() override;
    void doBeforeDelete() override;
    void doBeforeClose() override;
    void doAfterOpen() override;

private:
    QVariant runOnce(const QStringList &text);
    void refreshAndLocate(const QVariant &key);

    bool m_refreshing = false;
    QStringList m_sqlInsert;
    QStringList m_sqlUpdate;
    QStringList m_sqlDelete;
    QString m_keyField;
    bool m_promptBeforePost = false;
    // Key value of the row that was current at the last close, used by the next open.
    QVariant m_savedKey;
    int m_maxRecordCount = -1;
    bool m_allowInsert = true;
    bool m_allowDelete = true;
    QString m_caption;
};
