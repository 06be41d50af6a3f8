/*
 * A conversion error that only passes its message to qv::Exception.
 */
#include "qel_common/econverterror.h"

EConvertError::EConvertError(QString message) : qv::Exception(std::move(message)) {}

EConvertError::~EConvertError() = default;
