#pragma once

#include "platform/grid/editors/fielddatalink.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv::data {
class DataSource;
}

namespace qv::grid {

// A data-aware line editor: shows the field's text (its display text while the editor has no focus),
// puts the record into edit when the user types, and hands the text to the field on the data set's
// UpdateRecord and when it loses the focus. Read-only while the field or its data set cannot be modified.
class DBEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool ReadOnly READ isDataReadOnly WRITE setDataReadOnly)

public:
    explicit DBEdit(QWidget *parent = nullptr);
    ~DBEdit() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    bool isDataReadOnly() const { return m_link.readOnly(); }
    void setDataReadOnly(bool on) { m_link.setReadOnly(on); }
    data::Field *field() const { return m_link.field(); }
    FieldDataLink &link() { return m_link; }

protected:
    // The text shown for the field (focused: the edit text) and the writing of a typed text.
    virtual QString fieldText(bool focused) const;
    virtual void writeText(const QString &text);

    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showFieldValue();

private:
    void userEdited();
    void updateReadOnly();

    FieldDataLink m_link;
    bool m_showing = false;
};

// A data-aware date, time or date-and-time editor: typed text is completed as dates are typed
// (CompleteDateText: "5" is the 5th of this month); a text that makes no date is refused with a message
// and the record keeps its value.
class DBDateEdit : public DBEdit {
    Q_OBJECT

public:
    enum class Kind { Date, Time, DateTime };
    explicit DBDateEdit(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The value that a typed text stands for (Null for an empty text); throws qv::Exception when the text
    // makes no date or time.
    QVariant valueOfText(const QString &text) const;

protected:
    QString fieldText(bool focused) const override;
    void writeText(const QString &text) override;

private:
    Kind m_kind;
};

// A data-aware memo: the multi-line text of a memo or string field.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DBMemo(QWidget *parent = nullptr);
    ~DBMemo() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    FieldDataLink &link() { return m_link; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool startEdit();

    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace qv::grid
