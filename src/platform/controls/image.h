/*
 * Declares the picture control: the Picture sub-object that feeds the private pictureChanged, the
 * display flags and the decoded image kept in step with it. Center, Proportional, Stretch and
 * Transparent repaint when set. IncrementalDisplay is only stored.
 */
#pragma once

#include "platform/controls/control.h"

#include <QImage>

// The Picture property names a type that this header only forward-declares, so the generated
// meta-object code needs its header.
Q_MOC_INCLUDE("platform/controls/picture.h")

namespace qv {

class Picture;

// A picture ("TImage"): Picture.Data is kept as stored and shown where Qt reads its format,
// at its size, centred, stretched or scaled in proportion.
class Image : public Control {
    Q_OBJECT
    Q_PROPERTY(bool Center READ center WRITE setCenter)
    Q_PROPERTY(bool IncrementalDisplay READ incrementalDisplay WRITE setIncrementalDisplay)
    Q_PROPERTY(qv::Picture *Picture READ picture)
    Q_PROPERTY(bool Proportional READ proportional WRITE setProportional)
    Q_PROPERTY(bool Stretch READ stretch WRITE setStretch)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)
    Q_CLASSINFO("Default:Center", "False")
    Q_CLASSINFO("Default:IncrementalDisplay", "False")
    Q_CLASSINFO("Default:Proportional", "False")
    Q_CLASSINFO("Default:Stretch", "False")
    Q_CLASSINFO("Default:Transparent", "False")
    Q_CLASSINFO("Unpublished:AutoSize", "False")
    Q_CLASSINFO("Unpublished:BiDiMode", "True")
    Q_CLASSINFO("Unpublished:Color", "True")
    Q_CLASSINFO("Unpublished:Font", "True")
    Q_CLASSINFO("Unpublished:ParentBiDiMode", "True")
    Q_CLASSINFO("Unpublished:ParentColor", "True")
    Q_CLASSINFO("Unpublished:ParentFont", "True")

public:
    explicit Image(Component *owner = nullptr);

    bool center() const { return m_center; }
    void setCenter(bool value);
    bool incrementalDisplay() const { return m_incrementalDisplay; }
    void setIncrementalDisplay(bool value) { m_incrementalDisplay = value; }
    // There is no setter: the Picture object stays the same for the image's whole life, and its
    // contents are changed in place.
    qv::Picture *picture() const { return m_picture; }
    bool proportional() const { return m_proportional; }
    void setProportional(bool value);
    bool stretch() const { return m_stretch; }
    void setStretch(bool value);
    bool transparent() const { return m_transparent; }
    void setTransparent(bool value);

    // The decoded picture; null when there is none or Qt cannot read its format.
    QImage image() const { return m_image; }

    void paint(QPainter &painter) override;

protected:
    // Gives the decoded image's size, or an invalid size when there is no image.
    QSize autoSizeHint() const override;

private:
    void pictureChanged();

    // Created in the constructor with the image as its QObject parent and connected to
    // pictureChanged there.
    qv::Picture *m_picture;
    QImage m_image;
    bool m_center = false;
    bool m_incrementalDisplay = false;
    bool m_proportional = false;
    bool m_stretch = false;
    bool m_transparent = false;
};

} // namespace qv
