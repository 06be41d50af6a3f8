#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QProgressDialog;

// A card script that waits for the server: the program goes on painting but takes no input except the
// wait box's, and no window closes meanwhile. Once the card scripts that run have taken a short time
// (TZRPascalScript::StopOffered), the box shows with "Прервать": pressing it stops the running scripts
// and the wait.
class TZRScriptWait : public QObject {
    Q_OBJECT
public:
    // Runs the events until busy() is false. When the user presses "Прервать", cancel() is called once
    // (the wait goes on until busy() is false) and the result is true.
    static bool Wait(const std::function<bool()> &busy, const std::function<void()> &cancel);
    // The box while a script waits and the box shows; nullptr otherwise.
    static QProgressDialog *Current();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TZRScriptWait();
    ~TZRScriptWait() override;
    bool inBox(QObject *object) const;
    void showBox(const std::function<void()> &stop);

    QPointer<QProgressDialog> m_box;
};
