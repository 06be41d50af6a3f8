/*
 * Keeps one event filter on the application, created by the first call made while an application
 * exists, that hands every QFileDialog receiving a Show event to each registered step in order.
 */
#include "shell/ui/filedialogshown.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QList>

namespace {

class TFileDialogShownFilter : public QObject {
public:
    using QObject::QObject;
    QList<std::function<void(QFileDialog *)>> steps;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Steps run at every showing of a dialog, not just once per dialog.
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                for (const auto &step : std::as_const(steps))
                    step(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void OnEveryFileDialogShown(std::function<void(QFileDialog *)> step)
{
    static TFileDialogShownFilter *filter = nullptr;
    if (!qApp)
        return;
    if (!filter) {
        filter = new TFileDialogShownFilter(qApp);
        qApp->installEventFilter(filter);
    }
    filter->steps.append(std::move(step));
}
