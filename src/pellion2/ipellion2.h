#pragma once

// The interface of the instance controller (library "pellion2"), as its clients include it. The
// controller loads an instance into an XML document, saves a document's changes (pulling binary values
// from the client in chunks), deletes an instance, tests its signature and reads binary values in
// chunks, on a database connection that the client hands over with every call.

#include "platform/com/iunknown.h"

#include <QString>

#include <functional>

namespace qv::xml {
class XmlDocument;
}

// "IADODBPellion2 Interface". Every method returns S_OK, the warning code (the call did its work and
// left a text to show) or a failure code; the text of the last failure or warning is fetched once with
// GetLastError.
class IADODBPellion2 : public qv::com::IUnknown {
public:
    static constexpr qv::com::IID Iid{0x342FACC6, 0x9955, 0x4C0B, 0xB0, 0x40, 0x96, 0x3C, 0x22, 0x49, 0xFA, 0xA2};

    // Hands the controller up to Count bytes of the binary value AttribAlias of the instance Number,
    // from byte Position on, in Buffer; Read receives their number. Returns 0, or -1 to stop the save.
    using UploadProc = std::function<qint32(qint32 Number, const QString &AttribAlias, char *Buffer, qint32 Count,
                                            qint64 Position, qint32 *Read)>;
    // Told how far a signature test is, in percent.
    using SignatureProgressProc = std::function<void(qint32 Percent)>;

    // The size of the chunks the controller moves, and of a checksum.
    static constexpr qint32 ChunkSize = 1048576;
    static constexpr qint32 ChecksumSize = 32;

    // Fills Doc with the instance's document (IdInstance 0 or below: a new instance of IdBaseType);
    // Result receives the signature state (0 not signed, 1 valid, 2 not valid).
    virtual qv::com::HRESULT GetInstanceXML(qint32 IdInstance, qint32 IdBaseType, qv::com::IUnknown *Connection,
                                            qv::xml::XmlDocument *Doc, qint32 *Result) = 0;
    virtual qv::com::HRESULT DeleteInstance(qint32 IdInstance, qv::com::IUnknown *Connection) = 0;
    // Result: 0 no signature, 1 the signature matches the data, 2 it does not.
    virtual qv::com::HRESULT VerifySignature(qint32 IdInstance, qv::com::IUnknown *Connection, qint32 *Result,
                                             const SignatureProgressProc &ProgressProc) = 0;
    // The text of the last failure or warning into Text, and forgets it; with none, Text stays as it was.
    virtual qv::com::HRESULT GetLastError(QString *Text) = 0;
    // Saves the document's changes; IdInstance (0 or below for a new instance) receives the stored id. A
    // document that carries a version mark is refused with ChangedCode when the instance changed since;
    // after a save the document carries the mark of the saved state.
    virtual qv::com::HRESULT SaveInstanceXML(qint32 *IdInstance, qv::com::IUnknown *Connection, qv::xml::XmlDocument *Doc,
                                             const UploadProc &UploadProc) = 0;
    // Up to Count bytes of the binary value from byte Position on into Buffer, their number into Read
    // (0 at or past the end), and the value's checksum into the ChecksumSize bytes at Checksum (zeros
    // when there is no value).
    virtual qv::com::HRESULT ReadAttributeData(qv::com::IUnknown *Connection, qint32 IdInstance,
                                               const QString &AttribAlias, char *Buffer, qint32 Count, qint64 Position,
                                               qint32 *Read, quint8 *Checksum) = 0;
};

namespace pellion2 {

// "Pellion2 Class"
constexpr qv::com::CLSID CLSID_Pellion2{0x68DD64C1, 0x9724, 0x4C86, 0xA4, 0xC0, 0xAD, 0xF8, 0x3A, 0xEC, 0x98, 0x4B};
constexpr QUuid LIBID_PELLION2Lib{0x9B0C5E27, 0x3D41, 0x4F6A, 0x8E, 0x12, 0x5C, 0x77, 0xA0, 0x3B, 0x64, 0xD1};
inline const char *const ProgID = "Pellion2.ADODBPellion2.1";
inline const char *const VersionIndependentProgID = "Pellion2.ADODBPellion2";
// The result of a call that did its work and left a warning for GetLastError.
constexpr qv::com::HRESULT WarningCode = qv::com::hresult(0x800403E8);
// The result of a save refused because the instance changed after its document was loaded (another
// save, or a version made current, came in between); nothing was saved.
constexpr qv::com::HRESULT ChangedCode = qv::com::hresult(0x800403E9);
// The attribute of a document's `Instance` element that holds the version mark of the state the document
// was loaded with (or last saved as); a save of the document names it.
inline const QString VersionAttribute = QStringLiteral("Version");

} // namespace pellion2
