/*
 * Defines the data layer's exceptions: DataError carries the message it is given, and SilentAbort
 * always carries one fixed translated message.
 */
#include "platform/data/dataerror.h"
#include <QCoreApplication>

namespace qv::data {

DataError::DataError(QString message) : qv::Exception(std::move(message)) {}

DataError::~DataError() = default;

SilentAbort::SilentAbort() : qv::Exception(QCoreApplication::translate("dataerror", "Операция прервана")) {}

SilentAbort::~SilentAbort() = default;

} // namespace qv::data
