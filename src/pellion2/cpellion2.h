#pragma once

#include "pellion2/ipellion2.h"
#include "platform/com/comobject.h"

#include <functional>

namespace qv::data {
class Connection;
}

// The controller object. It has no connection of its own: every call works on the connection the
// client hands over, in the client's session and inside its open transaction, if any; each call writes
// with one statement, so it is one transaction (a savepoint inside the client's). It works only on the
// reference database; on any other server every call fails at once.
class CPellion2 final : public qv::com::ComObject<IADODBPellion2> {
public:
    explicit CPellion2(qv::com::ServerLocks *locks);

    qv::com::HRESULT GetInstanceXML(qint32 IdInstance, qint32 IdBaseType, qv::com::IUnknown *Connection,
                                    qv::xml::XmlDocument *Doc, qint32 *Result) override;
    qv::com::HRESULT DeleteInstance(qint32 IdInstance, qv::com::IUnknown *Connection) override;
    qv::com::HRESULT VerifySignature(qint32 IdInstance, qv::com::IUnknown *Connection, qint32 *Result,
                                     const SignatureProgressProc &ProgressProc) override;
    qv::com::HRESULT GetLastError(QString *Text) override;
    qv::com::HRESULT SaveInstanceXML(qint32 *IdInstance, qv::com::IUnknown *Connection, qv::xml::XmlDocument *Doc,
                                     const UploadProc &UploadProc) override;
    qv::com::HRESULT ReadAttributeData(qv::com::IUnknown *Connection, qint32 IdInstance, const QString &AttribAlias,
                                       char *Buffer, qint32 Count, qint64 Position, qint32 *Read,
                                       quint8 *Checksum) override;

private:
    ~CPellion2() override;

    // Runs work and turns what it raises into the result code and the last-error text.
    qv::com::HRESULT guarded(const std::function<void()> &work);

    QString m_lastError;
};
