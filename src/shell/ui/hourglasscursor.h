#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the hourglass for as long as it lives, then the cursor shown before (also after a failure).
// With onlyOverDefault it shows nothing when a cursor of the caller's is shown already.
class HourglassCursor {
public:
    explicit HourglassCursor(bool onlyOverDefault = false)
        : m_shown(!onlyOverDefault || QGuiApplication::overrideCursor() == nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~HourglassCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    HourglassCursor(const HourglassCursor &) = delete;
    HourglassCursor &operator=(const HourglassCursor &) = delete;

private:
    bool m_shown;
};
