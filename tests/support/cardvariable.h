#pragma once

// A card window clears the variable its opener handed to OpenInstanceCard when the window goes. In a test
// the window often outlives that variable (a helper that returns the card, a window closed by the next
// test or with the fixture), and would then write into a stack frame that has ended. These make the open
// card windows forget a variable while it still lives.

#include "cards/card/tfminstancecard.h"

#include <QApplication>
#include <QWidget>

namespace qvtest {

// Every open card window that would clear variable forgets it.
inline void forgetCardVariable(TfrmInstanceCard **variable)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *window = qobject_cast<TfmInstanceCard *>(w); window != nullptr && window->CardVariable == variable)
            window->CardVariable = nullptr;
    }
}

// Made right after the variable: the card windows forget it when its scope ends, whichever way it ends.
class CardVariableScope {
public:
    explicit CardVariableScope(TfrmInstanceCard *&variable) : m_variable(&variable) {}
    ~CardVariableScope() { forgetCardVariable(m_variable); }
    CardVariableScope(const CardVariableScope &) = delete;
    CardVariableScope &operator=(const CardVariableScope &) = delete;

private:
    TfrmInstanceCard **m_variable;
};

} // namespace qvtest
