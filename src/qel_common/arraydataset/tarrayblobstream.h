#pragma once

#include <QByteArray>
#include <QIODevice>

class TArrayDataSet;

namespace qv::data {
class Field;
}

// A stream over a field's value in the active record of an array data set, taken as a byte string.
// Reading copies from the position; writing lengthens the value when needed and stores it into the edit
// buffer at once. When a stream that wrote is closed, the field is marked modified and its change is
// announced (an error there reaches the caller of close(); a stream destroyed unclosed only logs it).
class TArrayBlobStream : public QIODevice {
    Q_OBJECT
public:
    enum class SeekOrigin { Beginning, Current, End };

    TArrayBlobStream(TArrayDataSet *dataSet, qv::data::Field *field, QIODevice::OpenMode mode);
    ~TArrayBlobStream() override;

    using QIODevice::seek;
    // Moves to offset counted from the origin; returns the new position.
    qint64 seek(qint64 offset, SeekOrigin origin);
    qint64 size() const override;
    bool isSequential() const override { return false; }
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    void finish();

    TArrayDataSet *m_dataSet;
    qv::data::Field *m_field;
    QByteArray m_value;
    bool m_wrote = false;
};
