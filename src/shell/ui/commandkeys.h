#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

// The keys that commands of the program's windows take, each with the command's name. A menu entry's
// key must not be one of them: inside a window with the command the window would take the key (and run
// the command instead of opening the entry).
struct TCommandKey {
    QKeySequence Keys;
    QString Command;
};

// The key of the instance lists' state command numbered Number (from 1) among the states shown on the
// lists' bar: Ctrl and the first digit of the number.
QKeySequence StatusCommandKey(int Number);

// A part of the program names the keyed commands of its windows (called when a key is checked).
void RegisterCommandKeys(std::function<QList<TCommandKey>()> Source);
// The keys every registered part names, in the order of registration.
QList<TCommandKey> RegisteredCommandKeys();
