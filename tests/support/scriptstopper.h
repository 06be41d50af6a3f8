#pragma once

// The user's answers to the real boxes that a card script shows: OK while that is all a box offers,
// "Прервать" (of a message box or of the script's wait box) once it is offered, then OK to whatever
// follows, whose texts are kept. Header only.

#include "qvtest.h"
#include "windowclick.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace qvtest {

struct ScriptStopper {
    QTimer timer;
    int answered = 0;
    bool stopped = false;
    QStringList afterStop;
    // The box that offers to stop is saved as a screenshot under that name.
    explicit ScriptStopper(const QString &screenshot)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, screenshot] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible())
                return;
            QAbstractButton *stop = nullptr;
            QAbstractButton *ok = nullptr;
            for (QAbstractButton *b : modal->findChildren<QAbstractButton *>()) {
                if (b->text() == QStringLiteral("Прервать"))
                    stop = b;
                else if (b->text() == QStringLiteral("OK"))
                    ok = b;
            }
            if (auto *box = qobject_cast<QMessageBox *>(modal); box && stopped)
                afterStop << box->text();
            ++answered;
            if (stop && !stopped) {
                stopped = true;
                saveScreenshot(modal, screenshot);
                clickThroughWindow(stop);
            } else if (ok) {
                clickThroughWindow(ok);
            }
        });
        timer.start();
    }
};

} // namespace qvtest
