/*
 * Pulls the bytes of every binary value from the client's upload callback into one buffer, taking
 * the values in the change set's order. binaryTotal sizes and checks that buffer before the first
 * call. Each value is then read chunk by chunk at growing positions, and a stop or a bad answer
 * aborts the whole pull.
 */
#include "pellion2/binaryupload.h"

#include <QCoreApplication>

#include <algorithm>

namespace pellion2 {

QByteArray pullBinaryValues(const InstanceChanges &changes, qint32 number, const IADODBPellion2::UploadProc &upload)
{
    const qint64 total = binaryTotal(changes);
    QByteArray data;
    // With no binary values, or only empty ones, no upload call is made.
    if (total == 0)
        return data;
    data.resize(total);
    qint64 filled = 0;
    for (const InstanceChanges::Binary &b : changes.binaries) {
        qint64 position = 0;
        while (position < b.size) {
            // The chunk is the smallest of ChunkSize, what remains of this value and what remains
            // of the buffer, so a write never passes the buffer's end.
            const qint32 count = static_cast<qint32>(
                std::min({qint64(IADODBPellion2::ChunkSize), b.size - position, qint64(data.size()) - filled}));
            qint32 read = 0;
            // A missing callback counts as a stop, just like an answer of -1.
            const qint32 answer = upload ? upload(number, b.alias, data.data() + filled, count, position, &read) : -1;
            if (answer == -1)
                throw UploadFailure{qv::com::hresult(0x80004004),
                                    QCoreApplication::translate("cpellion2", "Сохранение экземпляра прервано: значение "
                                                                             "атрибута \"%1\" не передано")
                                        .arg(b.alias)};
            // A read of nothing or of more than was asked ends the pull. The text reports the
            // bytes received so far.
            if (read <= 0 || read > count)
                throw UploadFailure{qv::com::E_FAIL, QCoreApplication::translate("cpellion2", "Значение атрибута \"%1\" передано не полностью: "
                                                                                              "%2 байт из %3")
                                                         .arg(b.alias)
                                                         .arg(position + std::max(read, 0))
                                                         .arg(b.size)};
            position += read;
            filled += read;
        }
    }
    return data;
}

} // namespace pellion2
