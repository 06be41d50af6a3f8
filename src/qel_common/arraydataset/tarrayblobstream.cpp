/*
 * Presents one field's value in the data set's current record as a seekable, unbuffered byte
 * device. The constructor takes a copy of the value as bytes (text as UTF-8) into m_value.
 * readData copies out of that copy. writeData patches it and at once stores the whole value into
 * the data set's edit buffer. finish, run by close or by the destructor, then sets the field once
 * from that buffer.
 */
#include "qel_common/arraydataset/tarrayblobstream.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "qel_common/arraydataset/tarraydataset.h"

#include <QtDebug>

#include <algorithm>
#include <cstring>

using namespace qv::data;

TArrayBlobStream::TArrayBlobStream(TArrayDataSet *dataSet, Field *field, QIODevice::OpenMode mode)
    : m_dataSet(dataSet), m_field(field)
{
    // The write checks come before the value is read and the device is opened, so a refused stream
    // never opens.
    if (mode & QIODevice::WriteOnly) {
        if (field->readOnly())
            throw DataError(qv::formatMessage(tr("Поле '%s' не может быть изменено"), {field->displayName()}));
        const DataSetState state = dataSet->state();
        if (state != DataSetState::Edit && state != DataSetState::Insert)
            throw DataError(tr("Набор данных (Dataset) не в режиме редактирования или вставки"));
    }
    const QVariant value = field->value();
    if (!qv::isNullOrEmpty(value))
        m_value = value.metaType().id() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
    // Unbuffered lets every read and write reach readData and writeData directly, so they always
    // act on m_value at pos().
    QIODevice::open(mode | QIODevice::Unbuffered);
}

TArrayBlobStream::~TArrayBlobStream()
{
    try {
        // A destructor must not let an exception out, so an error from finish is only logged here.
        finish();
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    } catch (...) {
    }
}

qint64 TArrayBlobStream::size() const
{
    return m_value.size();
}

qint64 TArrayBlobStream::seek(qint64 offset, SeekOrigin origin)
{
    qint64 base = 0;
    // Example: seek(-2, End) on a 10-byte value gives 8. A result below 0 is clamped to 0.
    if (origin == SeekOrigin::Current)
        base = pos();
    else if (origin == SeekOrigin::End)
        base = m_value.size();
    QIODevice::seek(std::max<qint64>(base + offset, 0));
    return pos();
}

qint64 TArrayBlobStream::readData(char *data, qint64 maxSize)
{
    const qint64 from = pos();
    // Example: 10 bytes, pos 8, maxSize 5 gives 2 bytes. A position at or past the end gives 0.
    const qint64 n = std::clamp<qint64>(m_value.size() - from, 0, maxSize);
    if (n > 0)
        std::memcpy(data, m_value.constData() + from, static_cast<std::size_t>(n));
    return n;
}

qint64 TArrayBlobStream::writeData(const char *data, qint64 size)
{
    if (size <= 0)
        return 0;
    const qint64 at = pos();
    // Writing past the end fills the gap with zero bytes. Example: 4 bytes, pos 6, write 3 gives 9
    // bytes, and bytes 4 and 5 are '\0'.
    if (at + size > m_value.size())
        m_value.resize(at + size, '\0');
    std::memcpy(m_value.data() + at, data, static_cast<std::size_t>(size));
    // The value goes into the edit buffer at once, in the field's own form.
    const QVariant stored = isTextType(m_field->dataType()) ? QVariant(QString::fromUtf8(m_value)) : QVariant(m_value);
    m_dataSet->setBufferValue(m_field, stored);
    m_wrote = true;
    return size;
}

void TArrayBlobStream::close()
{
    // finish runs first. If it throws, QIODevice::close is not reached.
    finish();
    QIODevice::close();
}

// A stream that wrote marks its field modified and announces the change, once.
void TArrayBlobStream::finish()
{
    if (!m_wrote)
        return;
    // The flag is cleared before setValue, so a destructor after close, or after a failed
    // setValue, does not repeat it.
    m_wrote = false;
    m_field->setValue(m_dataSet->bufferValue(m_field));
}
