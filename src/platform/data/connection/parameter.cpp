/*
 * Holds one command parameter and keeps its value in the declared type. setValue converts on every
 * store, the constructor's included. Untyped, Variant, null or empty values are kept as given, and
 * a failed conversion is rethrown naming the parameter.
 */
#include "platform/data/connection/parameter.h"

#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

Parameter::Parameter(QString name, FieldType type, ParameterDirection direction, int size, QVariant value)
    : m_name(std::move(name)), m_type(type), m_direction(direction), m_size(size)
{
    setValue(value);
}

void Parameter::setValue(const QVariant &value)
{
    // Unknown and Variant types accept any value. Values that isNullOrEmpty reports as null or
    // empty skip conversion, so they stay as they are instead of failing to convert.
    if (m_type == FieldType::Unknown || m_type == FieldType::Variant || isNullOrEmpty(value)) {
        m_value = value;
        return;
    }
    try {
        m_value = convertValue(value, m_type);
    } catch (const qv::Exception &e) {
        // A parameter error says which parameter it is about.
        throw DataError(e.message() + QCoreApplication::translate("parameter", ".\r\nПараметр: ") + m_name);
    }
}

bool Parameter::isNull() const
{
    return isNullOrEmpty(m_value);
}

bool Parameter::isInput() const
{
    // Unknown counts as input but not as output; InputOutput counts as both.
    return m_direction == ParameterDirection::Input || m_direction == ParameterDirection::InputOutput ||
           m_direction == ParameterDirection::Unknown;
}

bool Parameter::isOutput() const
{
    return m_direction == ParameterDirection::Output || m_direction == ParameterDirection::InputOutput ||
           m_direction == ParameterDirection::ReturnValue;
}

// Also copies scale and nullable. The value is taken as stored, without passing through setValue's
// conversion again.
void Parameter::assign(const Parameter &other)
{
    m_name = other.m_name;
    m_type = other.m_type;
    m_direction = other.m_direction;
    m_size = other.m_size;
    m_precision = other.m_precision;
    m_scale = other.m_scale;
    m_nullable = other.m_nullable;
    m_value = other.m_value;
}

} // namespace qv::data
