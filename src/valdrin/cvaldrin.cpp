#include "valdrin/cvaldrin.h"

#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/data/drivers/procedureparameters.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/drivers/temporarytables.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlpath.h"

#include <limits>
#include <new>
#include <QCoreApplication>

using namespace qv::com;

namespace {

const QString kTable = QStringLiteral("#tmp_xml_table");
// A parameter asked for by a position the procedure does not have.
constexpr HRESULT kItemNotFound = hresult(0x800A0CC1);

// A failure with its result code and text, raised by the steps below and turned into the method's
// result by CValdrin::guarded.
struct Failure {
    HRESULT code;
    QString text;
};

// The leading decimal digits of a text as a number; 0 when there are none.
qint32 leadingNumber(const QString &text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return 0;
    }
    return static_cast<qint32>(value);
}

} // namespace

CValdrin::CValdrin(ServerLocks *locks) : ComObject<IValdrin>(locks)
{
    try {
        m_document = std::make_unique<qv::xml::XmlDocument>();
    } catch (const std::bad_alloc &) {
        // The object exists all the same; Process fails at its first use of the document.
        m_lastError = QStringLiteral("Cannot create instance of 'Msxml2.DOMDocument.4.0'!");
    }
}

CValdrin::~CValdrin()
{
    if (m_connection) {
        // Drop the table on the client's connection only while it is still open: running a statement
        // on a closed connection would open it again.
        try {
            qv::data::Connection *connection = m_command ? m_command->connection() : nullptr;
            if (connection && connection->connected()) {
                m_command->setCommandType(qv::data::CommandType::Text);
                m_command->setCommandText(qv::data::TemporaryTables(*connection).dropSql(kTable));
                m_command->executeNoRecords();
            }
        } catch (...) {
        }
        if (m_command)
            m_command->setConnection(nullptr);
        m_command.reset();
        m_connection.reset();
    }
    m_document.reset();
    m_lastError.clear();
}

HRESULT CValdrin::guarded(const std::function<void()> &work)
{
    try {
        work();
        return S_OK;
    } catch (const Failure &f) {
        m_lastError = f.text;
        return f.code;
    } catch (const qv::data::ServerError &e) {
        m_lastError = e.message();
        return static_cast<HRESULT>(e.errorCode());
    } catch (const qv::Exception &e) {
        // Refusals of the data layer and the XML document: their own text, with the generic code.
        m_lastError = e.message();
        return E_FAIL;
    } catch (...) {
        m_lastError = QStringLiteral("Unexpected error!\n");
        return E_UNEXPECTED;
    }
}

qv::data::Command &CValdrin::command()
{
    // Using the command of an unbound object is a failure of a missing object, without a text.
    if (!m_command)
        throw Failure{E_POINTER, QString()};
    return *m_command;
}

qv::xml::XmlDocument &CValdrin::document()
{
    if (!m_document)
        throw Failure{E_POINTER, QString()};
    return *m_document;
}

HRESULT CValdrin::GetLastError(QString *msg)
{
    if (m_lastError.isEmpty())
        return S_OK;
    if (!msg)
        return E_POINTER;
    *msg = m_lastError;
    m_lastError.clear();
    return S_OK;
}

HRESULT CValdrin::SetADODBConnection(IUnknown *connection)
{
    if (m_connection)
        return S_OK;
    return guarded([&] { bind(connection); });
}

void CValdrin::bind(IUnknown *connection)
{
    if (!connection)
        throw Failure{E_POINTER, QString()};
    ComPtr<IAdoConnection> ado;
    const HRESULT hr = connection->QueryInterface(IAdoConnection::Iid, ado.put());
    if (hr == E_NOINTERFACE || (succeeded(hr) && !ado))
        throw Failure{E_POINTER, QString()};
    if (failed(hr))
        throw Failure{hr, QString()};
    if (ado->State() != adStateOpen || !ado->Connection())
        throw Failure{E_FAIL, QStringLiteral("ADODB.Connection is not opened!")};

    m_connection = ado;
    try {
        m_command = std::make_unique<qv::data::Command>();
    } catch (const std::bad_alloc &) {
        throw Failure{E_FAIL, QStringLiteral("Cannot create instance of 'ADODB.Command'!")};
    }
    qv::data::Connection *c = ado->Connection();
    m_command->setConnection(c);

    // When creating the table fails (it exists already on this connection, say), the failure is
    // returned and the object stays bound.
    m_command->setCommandType(qv::data::CommandType::Text);
    m_command->setCommandText(qv::data::TemporaryTables(*c).createSql(kTable, QStringLiteral("t text")));
    m_command->executeNoRecords();

    if (!m_connection || !m_command) {
        m_command.reset();
        m_connection.reset();
        throw Failure{E_INVALIDARG, QStringLiteral("Cannot set ADODB.Connection. Method parameter is invalid or "
                                                   "ADODB.Connection is not opened!\n")};
    }
}

HRESULT CValdrin::Process(const QString &basetypeXML, qint32 *idBaseType)
{
    if (!idBaseType)
        return E_POINTER;
    *idBaseType = 0;
    return guarded([&] { store(basetypeXML, idBaseType); });
}

void CValdrin::store(const QString &basetypeXML, qint32 *idBaseType)
{
    if (basetypeXML.isEmpty())
        throw Failure{E_FAIL, QStringLiteral("The first parameter (basetypeXML) of the Process method is empty!\n")};

    qv::data::Command &cmd = command();
    cmd.setCommandType(qv::data::CommandType::StoredProc);
    cmd.setCommandText(QStringLiteral("sp_APP_BaseTypes"));
    qv::data::ProcedureParameters::refresh(cmd);
    // By position: the return value, the document in, the stored document out.
    if (cmd.parameters().count() < 3)
        throw Failure{kItemNotFound, QCoreApplication::translate("cvaldrin", "Процедура sp_APP_BaseTypes не имеет параметров документа")};
    cmd.parameters().at(1)->setValue(basetypeXML);
    cmd.executeNoRecords();

    if (cmd.parameters().at(0)->value().toInt() != 0)
        throw Failure{E_FAIL, QStringLiteral("Cannot process instance: sp_APP_BaseTypes returned not zero!\n")};

    qv::xml::XmlDocument &doc = document();
    if (!doc.loadXML(cmd.parameters().at(2)->value().toString()))
        throw Failure{E_FAIL, doc.parseError().reason};

    const QList<QDomNode> ids = qv::xml::selectNodes(doc.documentElement(), QStringLiteral("//IdBaseType"));
    const QString text = ids.isEmpty() ? QString() : ids.first().toElement().text().trimmed();
    *idBaseType = leadingNumber(text);
    doc.clear();
}

HRESULT CValdrin::Serialize(qint32 idBaseType, QString *basetypeXML)
{
    if (!basetypeXML)
        return E_POINTER;
    basetypeXML->clear();
    const HRESULT hr = guarded([&] { serialize(idBaseType, basetypeXML); });
    if (failed(hr))
        basetypeXML->clear();
    return hr;
}

void CValdrin::serialize(qint32 idBaseType, QString *basetypeXML)
{
    qv::data::Command &cmd = command();
    const qv::data::TemporaryTables tables(*cmd.connection());

    // The table keeps its rows between calls: empty it first, or the document of a type serialised
    // before on this object would be read back instead.
    cmd.setCommandType(qv::data::CommandType::Text);
    cmd.setCommandText(tables.clearSql(kTable));
    cmd.executeNoRecords();

    const QString exec = QStringLiteral("exec sp_MD_GetBaseTypeInfo_XML %1, '#tmp_xml_table'").arg(idBaseType);
    cmd.setCommandText(exec);
    cmd.executeNoRecords();

    cmd.setCommandText(QStringLiteral("select t from ") + tables.name(kTable));
    qv::data::Recordset rows = cmd.open();
    if (rows.count() == 0)
        throw Failure{E_FAIL, QStringLiteral("Cannot serialize instance! ") + exec +
                                  QStringLiteral(" returned zero rows in the temporary table '#tmp_xml_table'!\n")};
    *basetypeXML = rows.valueAt(0, 0).toString();
}
