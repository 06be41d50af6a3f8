#pragma once

#include "platform/com/comptr.h"
#include "platform/com/hresult.h"
#include "valdrin/ivaldrin.h"

#include <QString>

namespace qv::data {
class Connection;
}

// The client side of the base-type exchange with the base-type controller: the data module owns one
// and forwards its base-type operations to it. Every operation creates a controller object, binds it
// to the client's connection (so the controller works in the client's session and transaction), makes
// its call and releases the object again, with the hourglass shown meanwhile. Failures of the controller
// become exceptions carrying its last-error text; a warning result shows the text and lets the
// operation go on.
class TBaseTypeExchange {
public:
    // The result code that marks a result that is only a warning.
    static constexpr qv::com::HRESULT WarningCode = qv::com::hresult(0x800403E8);
    // Sent, followed by CR LF, ahead of every stored document.
    static const QString XmlDeclaration;

    explicit TBaseTypeExchange(qv::data::Connection &connection);
    ~TBaseTypeExchange();
    TBaseTypeExchange(const TBaseTypeExchange &) = delete;
    TBaseTypeExchange &operator=(const TBaseTypeExchange &) = delete;

    // The stored document of a base type (id 0: the document of a new type), without declaration.
    void GetBaseTypeXML(int IdBaseType, QString &XML);
    // Stores a document (given without declaration) and returns the id the controller reports: the new
    // id after an insert.
    int ApplyBaseTypeXML(const QString &XML);
    // Sends the base-type action document: Action 0 insert, 1 update, 2 delete (left out when below 0),
    // and IdBaseTypeGroup, the group to move the type to (left out when not above 0).
    void ExecBaseTypeAction(int IdBaseType, int Action, int IdBaseTypeGroup);
    // Nothing for 0; a warning box for WarningCode; otherwise raises qv::Exception with the controller's
    // last-error text ("При выполнении операции произошла ошибка" when it has none).
    void CheckTypeControlError(qv::com::HRESULT Code);

    // The program runs in debug mode: ExecBaseTypeAction keeps its document as "xml_dbg.xml" in the
    // program's folder.
    bool DebugMode = false;

private:
    template <class Call> void withTypeControl(const Call &call);

    qv::data::Connection &m_connection;
    // The controller object while an operation runs.
    qv::com::ComPtr<IValdrin> m_typeControl;
};
