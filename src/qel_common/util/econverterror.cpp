/*
 * Defines the conversion error's constructor and destructor; the constructor hands the message to
 * qv::Exception.
 */
#include "qel_common/util/econverterror.h"

EConvertError::EConvertError(QString message) : qv::Exception(std::move(message)) {}

EConvertError::~EConvertError() = default;
