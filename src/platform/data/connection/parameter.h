#pragma once

#include "platform/data/datasets/fieldtype.h"

#include <QString>
#include <QVariant>

namespace qv::data {

enum class ParameterDirection { Unknown, Input, Output, InputOutput, ReturnValue };

// A parameter of a command: name, data type, size, direction and value. The value is Unassigned until
// set; Null is a value of its own.
class Parameter {
public:
    explicit Parameter(QString name = QString(), FieldType type = FieldType::Unknown,
                       ParameterDirection direction = ParameterDirection::Input, int size = 0,
                       QVariant value = QVariant());

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }
    ParameterDirection direction() const { return m_direction; }
    void setDirection(ParameterDirection d) { m_direction = d; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int precision() const { return m_precision; }
    void setPrecision(int p) { m_precision = p; }
    int numericScale() const { return m_scale; }
    void setNumericScale(int s) { m_scale = s; }
    bool nullable() const { return m_nullable; }
    void setNullable(bool n) { m_nullable = n; }

    const QVariant &value() const { return m_value; }
    // Stores the value as given (converted to the data type when one is set); throws DataError when it
    // does not convert.
    void setValue(const QVariant &value);
    void clear() { m_value = QVariant(); }
    bool isNull() const;

    bool isInput() const;
    bool isOutput() const;

    // Copies name, type, size, precision, direction and value.
    void assign(const Parameter &other);

private:
    QString m_name;
    FieldType m_type;
    ParameterDirection m_direction;
    int m_size;
    int m_precision = 0;
    int m_scale = 0;
    bool m_nullable = true;
    QVariant m_value;
};

} // namespace qv::data
