#include "shell/datamodule/tinstanceexchange.h"

#include "platform/com/comerror.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/core/exception.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/hourglasscursor.h"

#include <QCoreApplication>
#include <QIODevice>

#include <optional>
#include <utility>

using namespace qv::com;

namespace {

struct ExchangeText {
    Q_DECLARE_TR_FUNCTIONS(TInstanceExchange)
};

} // namespace

TInstanceExchange::TInstanceExchange(qv::data::Connection &connection, QObject *sender)
    : m_connection(connection), m_sender(sender)
{
}

TInstanceExchange::~TInstanceExchange() = default;

template <class Call> void TInstanceExchange::withController(bool hourglass, const Call &call)
{
    std::optional<HourglassCursor> cursor;
    if (hourglass)
        cursor.emplace();
    // Each operation holds its own object. A transfer's progress lets the other windows' events run, and
    // an operation one of them starts meanwhile must not release the object the transfer still calls.
    // Declared after the cursor, so the object is released before the cursor comes back.
    ComPtr<IADODBPellion2> controller;
    if (CreateController) {
        controller = CreateController();
        if (!controller)
            throw ComError(E_POINTER);
    } else {
        const HRESULT created =
            CoCreateInstance(pellion2::CLSID_Pellion2, nullptr, IADODBPellion2::Iid, controller.put());
        // The windows that show the failure show its message: the registry file or library and the reason
        // go into it.
        if (created == REGDB_E_CLASSNOTREG && !LastClassFailure().isEmpty())
            throw ComError(created, ComError::messageOf(created) + QStringLiteral("\n\n") + LastClassFailure());
        ComError::check(created);
    }
    // m_controller is the object of the innermost running operation (CheckControllerError asks it); the
    // operation that ran before gets its own back at the end.
    struct Current {
        ComPtr<IADODBPellion2> &slot;
        ComPtr<IADODBPellion2> previous;
        ~Current() { slot = std::move(previous); }
    } current{m_controller, std::exchange(m_controller, controller)};
    const ComPtr<IAdoConnection> connection = ConnectionObject::create(&m_connection);
    call(controller.get(), connection.get());
}

void TInstanceExchange::check(HRESULT Code)
{
    // A failed call is the binding's exception: its message is the system's text for the code. The
    // general failure (E_FAIL, also the code of a lost connection) and a refused save of a changed instance
    // have no text of their own worth showing: the controller's text says what failed.
    if (failed(Code))
        CheckControllerError(Code,
                             Code == E_FAIL || Code == pellion2::ChangedCode ? QString() : ComError::messageOf(Code));
}

void TInstanceExchange::CheckControllerError(HRESULT Code, const QString &Context)
{
    if (Code == S_OK)
        return;
    QString text;
    const HRESULT got = m_controller ? m_controller->GetLastError(&text) : E_POINTER;
    if (failed(got)) {
        const QString message = ComError::messageOf(got);
        text = text.isEmpty() ? message : text + QStringLiteral("\r\n") + message;
    }
    if (!Context.isEmpty())
        text = text.isEmpty() ? Context : Context + QStringLiteral("\r\n") + text;
    if (Code == WarningCode) {
        ShowWarning(text, ExchangeText::tr("Внимание"));
        return;
    }
    if (Code == pellion2::ChangedCode)
        throw EInstanceChanged(text);
    throw qv::Exception(text.isEmpty() ? ExchangeText::tr("При выполнении операции произошла ошибка") : text);
}

int TInstanceExchange::LoadInstanceXML(int IdBaseType, int IdInstance, qv::xml::XmlDocument &Doc)
{
    qint32 result = 0;
    withController(true, [&](IADODBPellion2 *controller, IUnknown *connection) {
        check(controller->GetInstanceXML(IdInstance, IdBaseType, connection, &Doc, &result));
    });
    return result;
}

int TInstanceExchange::SaveInstanceXML(int IdInstance, qv::xml::XmlDocument &Doc, TAttribStreamEvent StreamProvider,
                                       TDataProgressEvent ProgressProc)
{
    const TDataProgressEvent progress = ProgressProc;
    // The callbacks of an operation that runs already (this save started from one of its progress
    // steps) come back at the end.
    struct Forget {
        TInstanceExchange *exchange;
        TAttribStreamEvent streams;
        TDataProgressEvent progress;
        ~Forget()
        {
            exchange->StreamProvider = std::move(streams);
            exchange->ProgressProc = std::move(progress);
        }
    } forget{this, std::exchange(this->StreamProvider, std::move(StreamProvider)),
             std::exchange(this->ProgressProc, std::move(ProgressProc))};

    qint32 result = IdInstance;
    // The end of the transfer carries the id passed in (0 for a new instance), also after a failure.
    const auto tellEnd = [&] {
        if (progress)
            progress(m_sender, IdInstance, QString(), 0, -1);
    };
    try {
        withController(true, [&](IADODBPellion2 *controller, IUnknown *connection) {
            check(controller->SaveInstanceXML(
                &result, connection, &Doc,
                [this](qint32 Number, const QString &AttribAlias, char *Buffer, qint32 Count, qint64 Position,
                       qint32 *Read) { return UploadChunkProc(Number, AttribAlias, Buffer, Count, Position, Read); }));
        });
    } catch (...) {
        tellEnd();
        throw;
    }
    tellEnd();
    return result;
}

qint32 TInstanceExchange::UploadChunkProc(qint32 Number, const QString &AttribAlias, char *Buffer, qint32 Count,
                                          qint64 Position, qint32 *Read)
{
    if (!Read)
        return -1;
    *Read = 0;
    QIODevice *stream = StreamProvider ? StreamProvider(Number, AttribAlias) : nullptr;
    if (!stream || Count < 0)
        return -1;
    const qint64 size = stream->size();
    if (Position > size || Position < 0)
        return -1;
    if (Position == size)
        return 0;
    // Seek only when the stream is elsewhere: a sequential reader gets the next chunk where it stands.
    if (stream->pos() != Position && !stream->seek(Position))
        return -1;
    const qint64 got = stream->read(Buffer, Count);
    if (got < 0)
        return -1;
    *Read = static_cast<qint32>(got);
    // Progress is where the data read ends, not where the asked-for chunk would end.
    if (ProgressProc && !ProgressProc(m_sender, Number, AttribAlias, size, Position + got))
        return -1;
    return 0;
}

void TInstanceExchange::DeleteInstance(int IdInstance)
{
    if (IdInstance <= 0)
        return;
    withController(false, [&](IADODBPellion2 *controller, IUnknown *connection) {
        check(controller->DeleteInstance(IdInstance, connection));
    });
}

int TInstanceExchange::VerifySignature(int IdInstance, TDataProgressEvent ProgressProc)
{
    struct Forget {
        TInstanceExchange *exchange;
        TDataProgressEvent progress;
        ~Forget() { exchange->ProgressProc = std::move(progress); }
    } forget{this, std::exchange(this->ProgressProc, std::move(ProgressProc))};

    qint32 result = 0;
    withController(true, [&](IADODBPellion2 *controller, IUnknown *connection) {
        check(controller->VerifySignature(IdInstance, connection, &result,
                                          [this](qint32 Percent) { SignatureProgressProc(Percent); }));
    });
    switch (result) {
    case 0:
        ShowWarning(ExchangeText::tr("Цифровая подпись отсутствует."), ExchangeText::tr("Внимание"));
        break;
    case 1:
        ShowInfo(ExchangeText::tr("Цифровая подпись соответствует данным."), ExchangeText::tr("Информация"));
        break;
    case 2:
        ShowWarning(ExchangeText::tr("Цифровая подпись не соответствует данным."), ExchangeText::tr("Внимание"));
        break;
    default:
        break;
    }
    return result;
}

void TInstanceExchange::SignatureProgressProc(qint32 Percent)
{
    if (ProgressProc)
        ProgressProc(m_sender, 0, QString(), 100, Percent);
}

void TInstanceExchange::LoadAttributeData(int IdInstance, const QString &AttribAlias, QIODevice &Stream, qint64 Size,
                                          const QByteArray &Checksum, const TDataProgressEvent &ProgressProc)
{
    QByteArray checksum(ChecksumSize, '\0');
    {
        // One buffer for the thread's downloads: a new one for each value cost its pages again, zeroed
        // and faulted in, as often as the value's chunks were copied through it.
        thread_local QByteArray buffer;
        if (buffer.size() != ChunkSize)
            buffer = QByteArray(ChunkSize, Qt::Uninitialized);
        Stream.seek(0);
        withController(true, [&](IADODBPellion2 *controller, IUnknown *connection) {
            qint32 read = 0;
            do {
                read = 0;
                // The whole 64-bit position: values of 2 GiB and more are read from the right offsets.
                check(controller->ReadAttributeData(connection, IdInstance, AttribAlias, buffer.data(), ChunkSize,
                                                    Stream.pos(), &read, reinterpret_cast<quint8 *>(checksum.data())));
                if (read > 0 && Stream.write(buffer.constData(), read) != read)
                    throw qv::Exception(
                        ExchangeText::tr("Ошибка при записи полученных данных: %1").arg(Stream.errorString()));
                if (ProgressProc && !ProgressProc(m_sender, IdInstance, AttribAlias, Size, Stream.pos()))
                    break;
                // A value whose size and checksum are known ends with its last byte: no further call
                // is made only to find the end (a wrong size shows as a checksum that does not match).
            } while (read >= ChunkSize && (Size <= 0 || Checksum.isEmpty() || Stream.pos() < Size));
        });
    }
    if (ProgressProc)
        ProgressProc(m_sender, IdInstance, AttribAlias, Size, -1);
    CheckDataChecksum(Checksum, checksum);
}

void TInstanceExchange::CheckDataChecksum(const QByteArray &Expected, const QByteArray &Got)
{
    if (Expected.isEmpty())
        return;
    if (Expected.size() != ChecksumSize)
        throw qv::Exception(ExchangeText::tr("Ошибка при получении данных: Неверный размер контрольной суммы"));
    if (Got.left(ChecksumSize) != Expected)
        throw qv::Exception(ExchangeText::tr("Ошибка при получении данных: Неверная контрольная сумма"));
}
