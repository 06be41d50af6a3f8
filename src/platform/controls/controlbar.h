/*
 * Declares a container control that takes child controls and paints a tiled background picture
 * with bkTile bevels. AutoDock, AutoDrag, RowSize and RowSnap are only stored and read back. The
 * Unpublished entries keep AutoSize published, which Control hides, while DoubleBuffered and
 * UseDockManager are refused.
 */
#pragma once

#include "platform/controls/wincontrol.h"

Q_MOC_INCLUDE("platform/controls/picture.h")

namespace qv {

class Picture;

// A bar holding tool bands ("TControlBar"); here a plain container with its tiled bevels and
// background picture.
class ControlBar : public WinControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoDock READ autoDock WRITE setAutoDock)
    Q_PROPERTY(bool AutoDrag READ autoDrag WRITE setAutoDrag)
    Q_PROPERTY(qv::Picture *Picture READ picture)
    Q_PROPERTY(int RowSize READ rowSize WRITE setRowSize)
    Q_PROPERTY(bool RowSnap READ rowSnap WRITE setRowSnap)
    Q_CLASSINFO("Default:AutoDock", "True")
    Q_CLASSINFO("Default:AutoDrag", "True")
    Q_CLASSINFO("Default:BevelKind", "bkTile")
    Q_CLASSINFO("Default:RowSize", "26")
    Q_CLASSINFO("Default:RowSnap", "True")
    Q_CLASSINFO("Unpublished:AutoSize", "False")
    Q_CLASSINFO("Unpublished:DoubleBuffered", "True")
    Q_CLASSINFO("Unpublished:UseDockManager", "True")

public:
    explicit ControlBar(Component *owner = nullptr);

    bool acceptsControls() const override { return true; }

    bool autoDock() const { return m_autoDock; }
    void setAutoDock(bool value) { m_autoDock = value; }
    bool autoDrag() const { return m_autoDrag; }
    void setAutoDrag(bool value) { m_autoDrag = value; }
    qv::Picture *picture() const { return m_picture; }
    int rowSize() const { return m_rowSize; }
    // RowSize is kept at 1 or more: 0 or -3 becomes 1.
    void setRowSize(int value) { m_rowSize = qMax(1, value); }
    bool rowSnap() const { return m_rowSnap; }
    void setRowSnap(bool value) { m_rowSnap = value; }

    void paint(QPainter &painter) override;

private:
    qv::Picture *m_picture;
    bool m_autoDock = true;
    bool m_autoDrag = true;
    int m_rowSize = 26;
    bool m_rowSnap = true;
};

} // namespace qv
