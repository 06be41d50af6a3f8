#pragma once

#include "platform/grid/editors/buttonedit.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>

class QTimer;

// A button editor with a hint per button: line i of ButtonHints is shown under the mouse when it rests
// on button i for the platform's tool-tip delay, and hidden again after the tool-tip time or when the
// mouse moves over the text.
class TQELButtonEdit : public qv::grid::ButtonEdit {
    Q_OBJECT
    Q_PROPERTY(QStringList ButtonHints READ ButtonHints WRITE setButtonHints)

public:
    explicit TQELButtonEdit(QWidget *parent = nullptr);
    ~TQELButtonEdit() override;

    const QStringList &ButtonHints() const { return m_hints; }
    void setButtonHints(const QStringList &hints) { m_hints = hints; }

    // For the tests: the hint shown now (nullptr for none) and the timers.
    QLabel *hintWindow() const { return m_hintWindow.data(); }
    QTimer *showTimer() const { return m_showTimer; }
    QTimer *hideTimer() const { return m_hideTimer; }

    // Mouse movement over a button (global cursor position) and over the text.
    void buttonMouseMoved(int button, const QPoint &globalPos);
    void textMouseMoved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void showHint();
    void hideHint();
    void watchButtons();

    QStringList m_hints;
    QPointer<QLabel> m_hintWindow;
    QTimer *m_showTimer;
    QTimer *m_hideTimer;
    QPoint m_lastPos{-1, -1};
    int m_hintButton = -1;
    int m_watched = 0;
};
