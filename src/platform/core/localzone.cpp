/*
 * Names /etc/localtime in TZ and applies it through tzset, only when TZ is unset and the file
 * exists.
 */
#include "platform/core/localzone.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace qv {

void PinLocalTimeZone()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

} // namespace qv
