#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

// The error dialog of the error-report manager: the message beside an error icon, "ОК" (closes without
// sending) and "Подробности >>", which shows the details with "Отправить" (closes with the send result).
// The dialog sees keys before its controls: Ctrl+C copies the message, Esc closes without sending,
// Enter sends unless a focused button takes it.
class TExceptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit TExceptionDlg(QWidget *parent = nullptr);
    ~TExceptionDlg() override;

    QWidget *UpperPanel;
    QLabel *Image1;
    QTextEdit *Label1;
    QPushButton *Button1;
    QPushButton *Button2;
    QWidget *DetailsPanel;
    QPlainTextEdit *Memo1;
    QWidget *SendRow;
    QPushButton *Button3;

    // The message lines; the area is as high as the lines ("Yy" line height each, 32 at least),
    // left-aligned for several lines, centred for one.
    void SetMessage(const QString &text);
    void SetSendVisible(bool visible);
    // "Подробности >>" / "<< Подробности".
    void ToggleDetails();
    bool DetailsShown() const;
    // The height of one message line.
    int MessageLineHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitSize();
};
