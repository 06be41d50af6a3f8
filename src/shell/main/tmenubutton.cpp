/*
 * The button entry is freed when the button is destroyed.
 */
#include "shell/main/tmenubutton.h"

TMenuButton::TMenuButton(QObject *parent) : QAction(parent) {}

TMenuButton::~TMenuButton()
{
    m_entry.reset();
}
