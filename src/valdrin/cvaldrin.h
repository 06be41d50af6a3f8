#pragma once

#include "platform/com/comobject.h"
#include "platform/com/comptr.h"
#include "platform/com/iadoconnection.h"
#include "valdrin/ivaldrin.h"

#include <functional>
#include <memory>

namespace qv::data {
class Command;
}
namespace qv::xml {
class XmlDocument;
}

// The controller object. It has no connection of its own: SetADODBConnection binds it to the client's
// connection, on which it creates the temporary table #tmp_xml_table that Serialize reads the document
// from; the table lives until the object is released. Process and Serialize run in the client's session
// and inside its open transaction, if any.
class CValdrin final : public qv::com::ComObject<IValdrin> {
public:
    explicit CValdrin(qv::com::ServerLocks *locks);

    qv::com::HRESULT GetLastError(QString *msg) override;
    qv::com::HRESULT Process(const QString &basetypeXML, qint32 *idBaseType) override;
    qv::com::HRESULT Serialize(qint32 idBaseType, QString *basetypeXML) override;
    qv::com::HRESULT SetADODBConnection(qv::com::IUnknown *connection) override;

private:
    ~CValdrin() override;

    // Runs work and turns what it raises into the result code and LastError.
    qv::com::HRESULT guarded(const std::function<void()> &work);
    qv::data::Command &command();
    qv::xml::XmlDocument &document();
    void bind(qv::com::IUnknown *connection);
    void store(const QString &basetypeXML, qint32 *idBaseType);
    void serialize(qint32 idBaseType, QString *basetypeXML);

    qv::com::ComPtr<qv::com::IAdoConnection> m_connection;
    std::unique_ptr<qv::data::Command> m_command;
    std::unique_ptr<qv::xml::XmlDocument> m_document;
    QString m_lastError;
};
