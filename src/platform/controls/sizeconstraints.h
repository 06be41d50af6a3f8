#pragma once

#include "platform/component/persistent.h"

#include <QSize>

namespace qv {

// The Constraints sub-object of a control: the smallest and largest size it may take, 0 for no limit.
class SizeConstraints : public Persistent {
    Q_OBJECT
    Q_PROPERTY(int MaxHeight READ maxHeight WRITE setMaxHeight)
    Q_PROPERTY(int MaxWidth READ maxWidth WRITE setMaxWidth)
    Q_PROPERTY(int MinHeight READ minHeight WRITE setMinHeight)
    Q_PROPERTY(int MinWidth READ minWidth WRITE setMinWidth)
    Q_CLASSINFO("Default:MaxHeight", "0")
    Q_CLASSINFO("Default:MaxWidth", "0")
    Q_CLASSINFO("Default:MinHeight", "0")
    Q_CLASSINFO("Default:MinWidth", "0")

public:
    explicit SizeConstraints(QObject *parent = nullptr);

    int maxHeight() const { return m_maxHeight; }
    void setMaxHeight(int value);
    int maxWidth() const { return m_maxWidth; }
    void setMaxWidth(int value);
    int minHeight() const { return m_minHeight; }
    void setMinHeight(int value);
    int minWidth() const { return m_minWidth; }
    void setMinWidth(int value);

    // The size clamped to the limits; a minimum wins over a smaller maximum.
    QSize clamp(QSize size) const;

signals:
    void changed();

private:
    void set(int &field, int value);

    int m_maxHeight = 0;
    int m_maxWidth = 0;
    int m_minHeight = 0;
    int m_minWidth = 0;
};

} // namespace qv
