#pragma once

#include "platform/net/httpblocking.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QProgressDialog;
class QWidget;

// The wait of a blocking network exchange that takes long: a box saying whom the program waits for,
// with "Отмена", over the active window. While it shows, the user's input reaches only the box; a request
// to close a window (the window manager's close button) is kept and handed to that window once the
// exchange is over and no other box is open, so that it is answered, not lost.
class HttpWaitProgress : public QObject, public qv::HttpWaitIndicator {
    Q_OBJECT
public:
    HttpWaitProgress(const QString &where, std::function<void()> cancel);
    ~HttpWaitProgress() override;

    // Makes this the program's wait indicator of blocking exchanges (see qv::SetHttpWaitHandler).
    static qv::HttpWaitHandler Handler();
    // The box while an exchange waits; nullptr otherwise.
    static QProgressDialog *Current();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inBox(QObject *object) const;

    QProgressDialog *m_dialog = nullptr;
    std::function<void()> m_cancel;
    QList<QPointer<QWidget>> m_closeRequests;
};
