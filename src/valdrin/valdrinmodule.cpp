// The module of the base-type controller library: its one class, its registration and the exported
// entry points.

#include "platform/com/servermodule.h"
#include "valdrin/cvaldrin.h"

namespace {

qv::com::ServerModule &module()
{
    static qv::com::ServerModule instance(
        QStringLiteral("valdrin"),
        qv::com::ServerTypeLibrary{valdrin::LIBID_VALDRINLib, QStringLiteral("1.0"),
                                   QStringLiteral("valdrin 1.0 Type Library")},
        {qv::com::ServerClass{valdrin::CLSID_Valdrin, QString::fromLatin1(valdrin::ProgID),
                              QString::fromLatin1(valdrin::VersionIndependentProgID), QStringLiteral("Valdrin Class"),
                              QStringLiteral("Apartment"),
                              [](qv::com::ServerLocks *locks) -> qv::com::IUnknown * { return new CValdrin(locks); }}});
    return instance;
}

} // namespace

QV_COM_SERVER_ENTRY_POINTS(module)
