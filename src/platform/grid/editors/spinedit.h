#pragma once

#include "platform/grid/editors/fielddatalink.h"

#include <QAbstractSpinBox>

namespace qv::grid {

// A spin editor of a number (whole or with a fraction). Without a display format it shows the number as
// it is (decimal comma); with one, it shows the number through DisplayFormat::formatFloat and reads the
// text back without blanks and thousands separators. Values are held within [MinValue, MaxValue] unless
// both are equal (no limit); whole numbers are rounded half to even. Text that does not read as a number
// reads as MinValue.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double Increment READ increment WRITE setIncrement)
    Q_PROPERTY(QString DisplayFormat READ displayFormat WRITE setDisplayFormat)

public:
    enum class ValueType { Integer, Float };

    explicit SpinEdit(QWidget *parent = nullptr);

    ValueType valueType() const { return m_valueType; }
    void setValueType(ValueType type);
    double minValue() const { return m_min; }
    void setMinValue(double v) { m_min = v; }
    double maxValue() const { return m_max; }
    void setMaxValue(double v) { m_max = v; }
    double increment() const { return m_increment; }
    void setIncrement(double v) { m_increment = v; }
    const QString &displayFormat() const { return m_displayFormat; }
    // Shows the current value again in the new format.
    void setDisplayFormat(const QString &format);
    // With Ctrl held, the arrows and the wheel step by ten increments.
    bool useCtrlIncrement() const { return m_useCtrlIncrement; }
    void setUseCtrlIncrement(bool on) { m_useCtrlIncrement = on; }

    // The value that the text stands for.
    double value() const;
    // Clamps, rounds whole numbers and shows the value; the text is replaced only when it differs, and the
    // editor's modified flag stays as it was.
    void setValue(double value);
    // The value within the limits (unchanged when MinValue equals MaxValue).
    double clamp(double value) const;
    // The text of a value, and the value of a text (ok false when it does not read as a number).
    QString textOfValue(double value) const;
    double valueOfText(const QString &text, bool *ok = nullptr) const;

    void stepBy(int steps) override;

signals:
    // The user changed the value (typing or stepping).
    void valueEdited();

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    double rounded(double value) const;

    ValueType m_valueType = ValueType::Integer;
    double m_min = 0;
    double m_max = 0;
    double m_increment = 1;
    QString m_displayFormat;
    bool m_useCtrlIncrement = false;
};

// A data-aware spin editor: shows the field's number, puts the record into edit when the user types or
// steps, and writes the number on UpdateRecord and when it loses the focus (an empty text writes Null).
class DBSpinEdit : public SpinEdit {
    Q_OBJECT
    Q_PROPERTY(qv::data::DataSource *DataSource READ dataSource WRITE setDataSource)
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)

public:
    explicit DBSpinEdit(QWidget *parent = nullptr);
    ~DBSpinEdit() override;

    data::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(data::DataSource *source) { m_link.setDataSource(source); }
    const QString &dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    FieldDataLink &link() { return m_link; }

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showFieldValue();
    bool startEdit();

    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace qv::grid
