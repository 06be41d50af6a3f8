#pragma once

#include "pellion2/ipellion2.h"
#include "platform/com/comptr.h"
#include "platform/com/hresult.h"
#include "platform/core/exception.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class QObject;

namespace qv::data {
class Connection;
}
namespace qv::xml {
class XmlDocument;
}

// A save refused because the instance changed after its document was loaded (another save, or a version
// made current, came in between): nothing was saved. The message is the controller's.
class EInstanceChanged : public qv::Exception {
public:
    using qv::Exception::Exception;
};

// Told how a transfer goes: Sender is the data module, Number the instance, Total 0 when no total is
// known, Position -1 at the end of a transfer. Returning false asks to stop.
using TDataProgressEvent =
    std::function<bool(QObject *Sender, int Number, const QString &AttribAlias, qint64 Total, qint64 Position)>;
// The stream that holds the bytes of a binary value to upload, or none. The stream stays the caller's.
using TAttribStreamEvent = std::function<QIODevice *(int Number, const QString &AttribAlias)>;

// The client side of the instance exchange with the instance controller: the data module owns one and
// forwards its instance operations to it. Every operation creates a controller object, makes its call on
// the client's connection and releases the object again (also after a failure), with the hourglass shown
// meanwhile (the delete leaves the cursor alone). Failures of the controller become exceptions with the
// failure's text and the controller's own text below it; a warning result shows both and lets the
// operation go on.
class TInstanceExchange {
public:
    // The result code that marks a result that is only a warning.
    static constexpr qv::com::HRESULT WarningCode = pellion2::WarningCode;
    static constexpr int ChunkSize = IADODBPellion2::ChunkSize;
    static constexpr int ChecksumSize = IADODBPellion2::ChecksumSize;

    TInstanceExchange(qv::data::Connection &connection, QObject *sender);
    ~TInstanceExchange();
    TInstanceExchange(const TInstanceExchange &) = delete;
    TInstanceExchange &operator=(const TInstanceExchange &) = delete;

    // Fills Doc with the document of the instance (IdInstance 0 or below: a new instance of IdBaseType)
    // and returns its signature state: 0 not signed, 1 valid, 2 not valid.
    int LoadInstanceXML(int IdBaseType, int IdInstance, qv::xml::XmlDocument &Doc);
    // Saves the document and returns the instance's id (the new one for a new instance); raises
    // EInstanceChanged when the instance changed after the document was loaded. Binary values
    // are read from the streams StreamProvider hands out; ProgressProc follows the upload and may stop
    // it, and is told the end (with the id passed in) also after a failure. Either may be empty.
    int SaveInstanceXML(int IdInstance, qv::xml::XmlDocument &Doc, TAttribStreamEvent StreamProvider,
                        TDataProgressEvent ProgressProc);
    // Nothing for ids of 0 or below.
    void DeleteInstance(int IdInstance);
    // Tests the signature, tells the user the outcome and returns the controller's result.
    int VerifySignature(int IdInstance, TDataProgressEvent ProgressProc);
    // Downloads one binary value into Stream from its start, in chunks. Size is the total told to
    // ProgressProc; with a Checksum as well (the expected 32-byte checksum, or empty to skip the test) the
    // download also ends at Size bytes without asking for a further, empty chunk.
    void LoadAttributeData(int IdInstance, const QString &AttribAlias, QIODevice &Stream, qint64 Size,
                           const QByteArray &Checksum, const TDataProgressEvent &ProgressProc);
    // The checksum test of LoadAttributeData: nothing for an empty Expected; raises when it is not 32
    // bytes long or differs from Got.
    static void CheckDataChecksum(const QByteArray &Expected, const QByteArray &Got);
    // Nothing for 0; otherwise the controller's last-error text, below Context when that is given: a
    // warning box for WarningCode, an exception for every other code.
    void CheckControllerError(qv::com::HRESULT Code, const QString &Context);

    // The callbacks the controller calls during a save and a signature test.
    qint32 UploadChunkProc(qint32 Number, const QString &AttribAlias, char *Buffer, qint32 Count, qint64 Position,
                           qint32 *Read);
    void SignatureProgressProc(qint32 Percent);

    // Set only while a save or a signature test runs.
    TAttribStreamEvent StreamProvider;
    TDataProgressEvent ProgressProc;
    // Makes the controller objects; creating the registered class by default (tests put in another).
    std::function<qv::com::ComPtr<IADODBPellion2>()> CreateController;

private:
    template <class Call> void withController(bool hourglass, const Call &call);
    // Turns a failed call into the failure's text and CheckControllerError.
    void check(qv::com::HRESULT Code);

    qv::data::Connection &m_connection;
    QObject *m_sender;
    // The controller object of the innermost operation that runs (one started from a progress step of
    // another comes after it).
    qv::com::ComPtr<IADODBPellion2> m_controller;
};
