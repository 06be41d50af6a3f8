#pragma once

#include "cards/framework/tzrattributecontrol.h"

#include <memory>

class QIODevice;

// A card control holding a binary value. The card hands over the size and file name that came with
// the instance; the bytes themselves are fetched only when the control needs them (OnLoadData). Its
// value is the size, Null when there are no bytes.
class TZRBinaryControl : public TZRAttributeControl {
    Q_OBJECT
public:
    explicit TZRBinaryControl(qv::Component *owner);
    ~TZRBinaryControl() override;

    // Fill the stream with the stored binary value (the card does, with a progress bar).
    std::function<void(TZRBinaryControl *Sender, QIODevice *Stream)> OnLoadData;

    // The stream whose bytes are to be uploaded, or nullptr when there is nothing to upload; the
    // control takes it over.
    virtual QIODevice *CreateDataStream() = 0;
    virtual qint64 GetDataSize() const;

    // DataSize as a 64-bit value when above 0, else Null.
    QVariant GetValue() const override;

    void SetDataSize(qint64 Size) { m_dataSize = Size; }
    void SetFileName(const QString &Name) { m_fileName = Name; }
    qint64 DataSize() const { return m_dataSize; }
    QString FileName() const { return m_fileName; }
    // CreateDataStream once, then the same stream until FreeDataStream.
    QIODevice *GetDataStream();
    void FreeDataStream();

private:
    std::unique_ptr<QIODevice> m_dataStream;
    bool m_dataStreamMade = false;
    qint64 m_dataSize = 0;
    QString m_fileName;
};
