/*
 * Reads the instance id out of an "id:<number>" page address, giving 0 for anything else.
 */
#include "shell/datamodule/idaddress.h"

int InstanceIdOfAddress(const QString &address)
{
    // The size check comes first because QString::first(3) requires at least three characters.
    if (address.size() < 3 || address.first(3).compare(QLatin1String("id:"), Qt::CaseInsensitive) != 0)
        return 0;
    bool ok = false;
    const int id = QStringView(address).mid(3, 100).toInt(&ok);
    return ok && id > 0 ? id : 0;
}
