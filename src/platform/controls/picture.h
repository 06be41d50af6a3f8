#pragma once

#include "platform/component/persistent.h"

#include <QByteArray>

namespace qv {

// The Picture sub-object: Picture.Data kept byte for byte as it was read.
class Picture : public Persistent {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ data WRITE setData)

public:
    explicit Picture(QObject *parent = nullptr);

    QByteArray data() const { return m_data; }
    void setData(const QByteArray &value);
    // The graphic class name stored in Data; empty when there is no picture.
    QString graphicClassName() const;

signals:
    void changed();

private:
    QByteArray m_data;
};

} // namespace qv
