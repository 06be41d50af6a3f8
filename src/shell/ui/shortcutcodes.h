#pragma once

#include <QKeySequence>

// Shortcut codes as the menu rows and the action tables store them: a virtual-key code plus 8192 for
// Shift, 16384 for Ctrl and 32768 for Alt. The key sequence of a code; an empty sequence for 0 or less
// and for a key code that no key of this keyboard model has.
QKeySequence ShortCutToKeySequence(int code);
// The code of a key sequence's first combination: the inverse of ShortCutToKeySequence; 0 for an empty
// sequence and for a key that has no virtual-key code.
int KeySequenceToShortCut(const QKeySequence &keys);

// A hint with the shortcut after it in brackets ("Вырезать (Ctrl+X)"), as the bars show hints; the hint
// alone for an empty shortcut.
QString HintWithShortCut(const QString &hint, const QKeySequence &keys);
