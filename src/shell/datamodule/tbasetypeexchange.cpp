/*
 * Drives the base-type controller COM object to read, store and act on base-type XML documents.
 * Each public operation runs its single controller call inside withTypeControl. withTypeControl
 * creates a fresh controller, binds it to an ADO wrapper of the client connection, and tears it
 * down again on every exit, including exceptions. Every controller result code goes through
 * CheckTypeControlError, which needs the controller to still exist to fetch its last-error text.
 * ExecBaseTypeAction builds a small action document and sends it through ApplyBaseTypeXML.
 */
#include "shell/datamodule/tbasetypeexchange.h"

#include "shell/datamodule/tdm.h"

#include "platform/com/comerror.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/core/exception.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

using namespace qv::com;

const QString TBaseTypeExchange::XmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>");

namespace {

// Shows the hourglass until it goes, then the cursor shown before.
class HourglassCursor {
public:
    // Paired with restoreOverrideCursor in the destructor, so the cursor comes back even when the
    // operation throws.
    HourglassCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~HourglassCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Not copyable, so the cursor is restored exactly once per object.
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;
};

} // namespace

TBaseTypeExchange::TBaseTypeExchange(qv::data::Connection &connection) : m_connection(connection) {}

TBaseTypeExchange::~TBaseTypeExchange() = default;

template <class Call> void TBaseTypeExchange::withTypeControl(const Call &call)
{
    HourglassCursor hourglass;
    // Declared after the cursor, so the object is released before the cursor comes back.
    struct Release {
        ComPtr<IValdrin> &object;
        // Resetting also leaves m_typeControl empty outside an operation, so a later
        // CheckTypeControlError takes the generic-message path.
        ~Release() { object.reset(); }
    } release{m_typeControl};

    // A failed creation throws here, before the connection is wrapped; the guard then resets a
    // pointer that is already empty.
    ComError::check(CoCreateInstance(valdrin::CLSID_Valdrin, nullptr, IValdrin::Iid, m_typeControl.put()));
    // Locals die in reverse order, so this wrapper is released before the Release guard drops the
    // controller.
    const ComPtr<IAdoConnection> connection = ConnectionObject::create(&m_connection);
    // The bind result goes through the same check, so a warning here is shown and the call below
    // still runs.
    CheckTypeControlError(m_typeControl->SetADODBConnection(connection.get()));
    call(m_typeControl.get());
}

void TBaseTypeExchange::GetBaseTypeXML(int IdBaseType, QString &XML)
{
    withTypeControl([&](IValdrin *typeControl) {
        // Cleared before the call, so text left in XML from before is not handed back.
        XML.clear();
        CheckTypeControlError(typeControl->Serialize(IdBaseType, &XML));
    });
}

int TBaseTypeExchange::ApplyBaseTypeXML(const QString &XML)
{
    qint32 id = 0;
    withTypeControl([&](IValdrin *typeControl) {
        // The controller expects the declaration and CR LF in front, while callers pass only the
        // body; id stays 0 if Process does not set it.
        CheckTypeControlError(typeControl->Process(XmlDeclaration + QStringLiteral("\r\n") + XML, &id));
    });
    return id;
}

void TBaseTypeExchange::ExecBaseTypeAction(int IdBaseType, int Action, int IdBaseTypeGroup)
{
    QString text;
    {
        qv::xml::XmlDocument XMLDoc;
        // Starting from an empty document, this creates the BaseTypes root and its BaseType child.
        const QDomElement baseType = FindOrCreateElement(
            FindOrCreateElement(XMLDoc.dom(), QStringLiteral("BaseTypes"), false), QStringLiteral("BaseType"), false);
        // Example: ExecBaseTypeAction(17, -1, 5) writes IdBaseType 17 and IdBaseTypeGroup 5, with
        // no Action element.
        if (Action >= 0)
            SetChildElementValue(baseType, QStringLiteral("Action"), QString::number(Action), true, false);
        SetChildElementValue(baseType, QStringLiteral("IdBaseType"), QString::number(IdBaseType), true, false);
        if (IdBaseTypeGroup > 0)
            SetChildElementValue(baseType, QStringLiteral("IdBaseTypeGroup"), QString::number(IdBaseTypeGroup), true,
                                 false);
        text = XMLDoc.xml();
        // The debug copy is written before sending, so it exists even when the controller rejects
        // the document.
        if (DebugMode)
            XMLDoc.saveFile(Tdm::DebugFolder() + QStringLiteral("/xml_dbg.xml"));
    }
    // An empty serialisation is not sent at all.
    if (!text.isEmpty())
        ApplyBaseTypeXML(text);
}

void TBaseTypeExchange::CheckTypeControlError(HRESULT Code)
{
    // Only S_OK passes; other success codes such as S_FALSE still go on to read the last error.
    if (Code == S_OK)
        return;
    QString text;
    const HRESULT got = m_typeControl ? m_typeControl->GetLastError(&text) : E_POINTER;
    // The generic message is thrown when no controller exists or it gives no text.
    if (failed(got) || text.isEmpty())
        throw qv::Exception(QCoreApplication::translate("tbasetypeexchange", "При выполнении операции произошла ошибка"));
    // The warning code is checked only after a text was obtained; without text, even a warning
    // throws the generic message.
    if (Code == WarningCode) {
        ShowWarning(text, QCoreApplication::translate("tbasetypeexchange", "Внимание"));
        return;
    }
    throw qv::Exception(text);
}
