/*
 * Holds Picture.Data and reads the graphic class name out of it on demand through
 * PictureData::split.
 */
#include "platform/controls/picture.h"

#include "platform/controls/picturedata.h"

namespace qv {

Picture::Picture(QObject *parent) : Persistent(parent) {}

void Picture::setData(const QByteArray &value)
{
    // Equal data returns early, so changed fires only on a real change.
    if (m_data == value)
        return;
    m_data = value;
    emit changed();
}

QString Picture::graphicClassName() const
{
    QString name;
    PictureData::split(m_data, &name, nullptr);
    return name;
}

} // namespace qv
