/*
 * Gives the binary value's size as the control's value and makes the upload stream on first
 * request, keeping it for later callers until FreeDataStream.
 */
#include "cards/framework/tzrbinarycontrol.h"

#include "platform/core/variant.h"

#include <QIODevice>

TZRBinaryControl::TZRBinaryControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRBinaryControl::~TZRBinaryControl() = default;

qint64 TZRBinaryControl::GetDataSize() const
{
    return m_dataSize;
}

QVariant TZRBinaryControl::GetValue() const
{
    return m_dataSize > 0 ? QVariant(m_dataSize) : qv::nullVariant();
}

QIODevice *TZRBinaryControl::GetDataStream()
{
    // The flag, not the pointer, records that the stream was made, so a nullptr from
    // CreateDataStream is not asked for again.
    if (!m_dataStreamMade) {
        m_dataStream.reset(CreateDataStream());
        m_dataStreamMade = true;
    }
    return m_dataStream.get();
}

void TZRBinaryControl::FreeDataStream()
{
    m_dataStream.reset();
    m_dataStreamMade = false;
}
