#pragma once

// The interface of the base-type controller (library "valdrin", type library VALDRINLib 1.0,
// "valdrin 1.0 Type Library"), as its clients include it. The controller stores the description of a base
// type, given as an XML document, through the procedure sp_APP_BaseTypes and gives the stored
// description back from sp_MD_GetBaseTypeInfo_XML, on a database connection that the client hands over.

#include "platform/com/iunknown.h"

#include <QString>

// "IValdrin Interface". Every method returns S_OK or a failure code; the text of the last failure is
// fetched once with GetLastError.
class IValdrin : public qv::com::IUnknown {
public:
    static constexpr qv::com::IID Iid{0x99643235, 0xA62D, 0x46E8, 0x9B, 0xC0, 0x54, 0xFD, 0x6C, 0x43, 0xA1, 0xF6};

    // "method GetLastError": the text of the last failure into msg and empties it; with no text, msg
    // stays as it was.
    virtual qv::com::HRESULT GetLastError(QString *msg) = 0;
    // "method Process": stores the document; idBaseType receives the stored base type's id.
    virtual qv::com::HRESULT Process(const QString &basetypeXML, qint32 *idBaseType) = 0;
    // "method Serialize": the stored document of the base type (id 0: the document of a new type).
    virtual qv::com::HRESULT Serialize(qint32 idBaseType, QString *basetypeXML) = 0;
    // "method SetADODBConnection": binds the object to an open connection (an IAdoConnection).
    virtual qv::com::HRESULT SetADODBConnection(qv::com::IUnknown *connection) = 0;
};

namespace valdrin {

// "Valdrin Class"
constexpr qv::com::CLSID CLSID_Valdrin{0x675F6F53, 0x4CE9, 0x4E0D, 0x87, 0x30, 0x00, 0x79, 0x50, 0x00, 0x88, 0x9A};
constexpr QUuid LIBID_VALDRINLib{0xD44AB6A4, 0x58FD, 0x41C7, 0x81, 0x93, 0xA0, 0xBA, 0x75, 0x17, 0x7B, 0x20};
inline const char *const ProgID = "Valdrin.Valdrin.1";
inline const char *const VersionIndependentProgID = "Valdrin.Valdrin";

} // namespace valdrin
