// The module of the instance controller library: its one class, its registration and the exported
// entry points.

#include "platform/com/servermodule.h"
#include "pellion2/cpellion2.h"

namespace {

qv::com::ServerModule &module()
{
    static qv::com::ServerModule instance(
        QStringLiteral("pellion2"),
        qv::com::ServerTypeLibrary{pellion2::LIBID_PELLION2Lib, QStringLiteral("1.0"),
                                   QStringLiteral("pellion2 1.0 Type Library")},
        {qv::com::ServerClass{pellion2::CLSID_Pellion2, QString::fromLatin1(pellion2::ProgID),
                              QString::fromLatin1(pellion2::VersionIndependentProgID), QStringLiteral("Pellion2 Class"),
                              QStringLiteral("Apartment"),
                              [](qv::com::ServerLocks *locks) -> qv::com::IUnknown * { return new CPellion2(locks); }}});
    return instance;
}

} // namespace

QV_COM_SERVER_ENTRY_POINTS(module)
