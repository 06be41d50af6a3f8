#include "platform/data/dataerror.h"

namespace qv::data {

DataError::DataError(QString message) : qv::Exception(std::move(message)) {}

DataError::~DataError() = default;

SilentAbort::SilentAbort() : qv::Exception(QStringLiteral("Операция прервана")) {}

SilentAbort::~SilentAbort() = default;

} // namespace qv::data
