#pragma once

#include <QDateTime>
#include <QString>

// Who changed an instance when, its version and its generator state, as the instance card shows them.
struct TModifyInfo {
    QString LastUser;
    QDateTime LastModified;
    QDateTime Created;
    int VersionNumber = 0;
    QString GeneratorStatusName;
};
