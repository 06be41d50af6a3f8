/*
 * Defines the data layer's two exception types. Each reports a fixed class name; DataError keeps
 * the given message, and SilentAbort carries a fixed translated text.
 */
#include "platform/data/connection/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

DataError::DataError(QString message) : qv::Exception(std::move(message)) {}

DataError::~DataError() = default;

QString DataError::ClassName() const
{
    return QStringLiteral("EDatabaseError");
}

SilentAbort::SilentAbort() : qv::Exception(QCoreApplication::translate("dataerror", "Операция прервана")) {}

SilentAbort::~SilentAbort() = default;

QString SilentAbort::ClassName() const
{
    return QStringLiteral("EAbort");
}

} // namespace qv::data
