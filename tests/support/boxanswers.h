#pragma once

// Answers the standard message boxes of the code under test from a list, and records every box.

#include "qel_common/ui/messageboxes.h"

#include <QList>
#include <QStringList>

class BoxAnswers {
public:
    // answers: mrYes, mrNo or mrCancel for the question boxes, in order; once they run out, a question
    // is answered with fallback.
    explicit BoxAnswers(QList<int> answers = {}, int fallback = mrNo) : m_answers(std::move(answers)), m_fallback(fallback)
    {
        m_previous = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            kinds << kind;
            texts << text;
            if (kind != MessageBoxKind::YesNo && kind != MessageBoxKind::YesNoCancel)
                return 0;
            return m_answers.isEmpty() ? m_fallback : m_answers.takeFirst();
        });
    }
    ~BoxAnswers() { SetMessageBoxHandler(m_previous); }
    BoxAnswers(const BoxAnswers &) = delete;
    BoxAnswers &operator=(const BoxAnswers &) = delete;

    void answer(QList<int> answers) { m_answers = std::move(answers); }

    QList<MessageBoxKind> kinds;
    QStringList texts;

private:
    QList<int> m_answers;
    int m_fallback;
    MessageBoxHandler m_previous;
};
