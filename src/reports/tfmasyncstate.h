#pragma once

#include <QDialog>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The wait window of a database action: a modal tool window with an animation, the wait text and
// "Отмена". Once shown it starts OnExecute through a queued call and closes when it returns; it refuses
// to close before. The cancel button asks "Прервать операцию?" and calls OnCancel; the window then
// closes when OnExecute returns. An error OnExecute raises is kept in Error for the caller.
class TfmAsyncState : public QDialog {
    Q_OBJECT

public:
    explicit TfmAsyncState(QWidget *parent = nullptr);
    ~TfmAsyncState() override;

    void SetStateText(const QString &text);
    QString StateText() const;

    bool Done = false;
    bool Cancelled = false;
    std::function<void(TfmAsyncState *)> OnExecute;
    std::function<void(TfmAsyncState *)> OnCancel;
    std::exception_ptr Error;

    QWidget *Animate1 = nullptr;
    QLabel *pState = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void RunExecute();
    void BitBtn1Click();

    bool m_started = false;
};
