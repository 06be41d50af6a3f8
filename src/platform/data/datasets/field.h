#pragma once

#include "platform/data/datasets/fieldtype.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace qv::data {

class DataSet;

enum class FieldKind { Data, Calculated, Lookup };

// A field of a data set: a column of its rows (Data), a value that the data set's OnCalcFields computes
// (Calculated), or a value looked up in another data set through key fields (Lookup). Its value is the
// current record's; reading and writing follow the data set's state. Fields created before the data set
// opens are persistent: they stay, and only they are shown; otherwise the data set makes one field per
// column at every open. Owned by its data set.
class Field : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ fieldName)
    Q_PROPERTY(QString DisplayLabel READ displayLabel WRITE setDisplayLabel)
    Q_PROPERTY(int DisplayWidth READ displayWidth WRITE setDisplayWidth)
    Q_PROPERTY(QString DisplayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString EditFormat READ editFormat WRITE setEditFormat)
    Q_PROPERTY(bool ReadOnly READ readOnly WRITE setReadOnly)
    Q_PROPERTY(bool Required READ required WRITE setRequired)
    Q_PROPERTY(bool Visible READ visible WRITE setVisible)
    Q_PROPERTY(int Size READ size)
    Q_PROPERTY(QString KeyFields READ keyFields WRITE setKeyFields)
    Q_PROPERTY(QString LookupKeyFields READ lookupKeyFields WRITE setLookupKeyFields)
    Q_PROPERTY(QString LookupResultField READ lookupResultField WRITE setLookupResultField)

public:
    // Adds the field to the data set's fields (as a persistent field while it is closed).
    Field(DataSet *dataSet, const QString &name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    ~Field() override;

    DataSet *dataSet() const { return m_dataSet; }
    const QString &fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    FieldKind fieldKind() const { return m_kind; }
    int size() const { return m_size; }
    int precision() const { return m_precision; }
    void setPrecision(int p) { m_precision = p; }
    // Position among the data set's fields, from 0.
    int index() const;
    // Column of the data set's rows that a data field reads, from 0; -1 for other fields and while closed.
    int column() const { return m_column; }

    const QString &displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    // The label shown in messages: the display label, else the name.
    QString displayName() const { return displayLabel(); }
    int displayWidth() const;
    void setDisplayWidth(int w) { m_displayWidth = w; }
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    const QString &editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &f) { m_editFormat = f; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool required() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }

    // Lookup definition: the value of LookupResultField in LookupDataSet at the row whose
    // LookupKeyFields equal this data set's KeyFields (several names separated by ';').
    DataSet *lookupDataSet() const;
    void setLookupDataSet(DataSet *ds);
    const QString &keyFields() const { return m_keyFields; }
    void setKeyFields(const QString &f) { m_keyFields = f; }
    const QString &lookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString &f) { m_lookupKeyFields = f; }
    const QString &lookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &f) { m_lookupResultField = f; }

    // The current record's value: Null when there is none or the cell is empty.
    QVariant value() const;
    // Writes the value into the record being edited (converted to the field's type). Throws DataError
    // "Набор данных (Dataset) не в режиме редактирования или вставки" outside edit and insert, and
    // "Поле '%s' не может быть изменено" for a read-only field.
    void setValue(const QVariant &value);
    bool isNull() const;
    void clear();
    // The value at the start of the current edit (the current value outside an edit).
    QVariant oldValue() const;

    QString asString() const;
    void setAsString(const QString &text);
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // The text an editor shows (OnGetText with displayText false, else the edit format).
    QString text() const;
    // The text a grid shows (OnGetText with displayText true, else the display format).
    QString displayText() const;
    // Takes a typed text: OnSetText when assigned, else the text converted to the field's type (an empty
    // text is Null for every type but strings).
    void setText(const QString &text);

    bool canModify() const;
    // Asks the controls bound to the field to take the focus.
    void focusControl();

    std::function<void(Field *sender, QString &text, bool displayText)> OnGetText;
    std::function<void(Field *sender, const QString &text)> OnSetText;
    std::function<void(Field *sender)> OnValidate;
    std::function<void(Field *sender)> OnChange;

private:
    friend class DataSet;
    QString formatValue(const QVariant &v, const QString &format) const;

    DataSet *m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_precision = 0;
    int m_column = -1;
    bool m_persistent = false;
    QString m_label;
    int m_displayWidth = 0;
    QString m_displayFormat;
    QString m_editFormat;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    QPointer<DataSet> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

} // namespace qv::data
