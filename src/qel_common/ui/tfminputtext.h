#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The multi-line text dialog "Текст": a memo filling the window above "Сохранить" (hidden unless asked
// for), OK and "Отмена". Ctrl+A selects the whole text; Ctrl+S saves when "Сохранить" is visible.
class TfmInputText : public QDialog {
    Q_OBJECT
public:
    explicit TfmInputText(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *BitBtn3;  // "Сохранить"
    QPushButton *BitBtn2;  // OK
    QPushButton *BitBtn1;  // "Отмена"

    // 0: no limit. Longer text typed or pasted is cut at the limit.
    void setMaxLength(int maxLength);
    int maxLength() const { return m_maxLength; }

    // Lines of the memo, without a trailing empty line for a final line break.
    QStringList lines() const;
    void appendLines(const QStringList &lines);

    // Asks for a file name and writes the memo's lines into it. False when cancelled.
    bool saveToFile();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The form sees keys before its controls do.
    bool previewKey(QKeyEvent *event);
    void enforceMaxLength();
    int m_maxLength = 0;
};
