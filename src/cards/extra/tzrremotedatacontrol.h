#pragma once

#include "cards/framework/tzrattributecontrol.h"

#include <QStringList>

class TQELButtonEdit;

// A text attribute holding a snapshot of a query result: on request the control runs its own SQL on a
// connection of its own (ConnectionString), keeps the rows as the XML of a persisted rowset and stores
// that text as the value. The value can be viewed (as XML and as a table) and cleared. The edit shows
// only "(Нет)" or the caption in brackets; nothing is typed into it.
//
// ConnectionString may hold a password: it is never shown, logged or put into an error text.
class TZRRemoteDataControl : public TZRAttributeControl {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQL WRITE SetSQL)
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(bool Unicode READ Unicode WRITE SetUnicode)

public:
    // The edit's buttons by position.
    enum TZRRemoteDataButton { rbView = 0, rbClear = 1, rbLoad = 2 };

    Q_INVOKABLE explicit TZRRemoteDataControl(qv::Component *owner);
    ~TZRRemoteDataControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;

    const QStringList &SQL() const { return m_sql; }
    void SetSQL(const QStringList &Value) { m_sql = Value; }
    const QString &ConnectionString() const { return m_connectionString; }
    void SetConnectionString(const QString &Value) { m_connectionString = Value; }
    // False: the value is the decoded text. True: the value keeps the UTF-8 bytes of the document, one
    // character per byte as code page 1251 reads them.
    bool Unicode() const { return m_unicode; }
    void SetUnicode(bool Value) { m_unicode = Value; }

    TQELButtonEdit *Edit() const;
    // Shows the state of the value: which buttons are visible and the edit's text.
    void UpdateView();
    // What a click on button Index does (nothing while read-only).
    void ButtonClick(int Index);
    // The view button: the value in the XML data window, taken over when it comes back changed.
    void ViewData();
    // The clear button: asks, then clears the value.
    void ClearData();
    // The load button: asks over an existing value, asks the query's parameters, runs the query and
    // takes its rows as the new value. A failure leaves the value and goes to the caller.
    void LoadData();

    // The value as the bytes the XML data window edits (UTF-8), and the value such bytes give.
    QByteArray ValueBytes() const;
    QString ValueFromBytes(const QByteArray &Bytes) const;

protected:
    void CreateControl() override;

private:
    QStringList m_sql;
    QString m_connectionString;
    bool m_unicode = false;
    QString m_valueText;
    bool m_modified = false;
    bool m_readOnly = false;
};
