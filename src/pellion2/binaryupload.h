#pragma once

// The bytes of a document's binary values, pulled from the client in chunks into one buffer.

#include "pellion2/instancechanges.h"
#include "pellion2/ipellion2.h"

#include <QByteArray>

namespace pellion2 {

// An upload that the client stopped or that brought fewer bytes than the value's size; nothing is saved.
struct UploadFailure {
    qv::com::HRESULT code;
    QString text;
};

// The bytes of every binary value of changes, one after the other in document order, pulled through
// upload (Number: number) straight into one buffer of their total size; every chunk asked for fits
// what is left of the buffer. Throws InstanceDocumentError for sizes over MaxBinaryData (binaryTotal)
// before anything is pulled, and UploadFailure when the upload stops or falls short.
QByteArray pullBinaryValues(const InstanceChanges &changes, qint32 number, const IADODBPellion2::UploadProc &upload);

} // namespace pellion2
