/*
 * Converts between stored shortcut codes and Qt key sequences through one mapping,
 * keyOfVirtualKey, which both directions use. Forward, it looks up the low byte; backward, it
 * tries every byte until one maps to the wanted key with the same keypad state. Only Shift, Ctrl
 * and Alt survive the round trip; other modifiers are dropped.
 */
#include "shell/ui/shortcutcodes.h"

namespace {

constexpr int ShiftFlag = 0x2000;
constexpr int CtrlFlag = 0x4000;
constexpr int AltFlag = 0x8000;

// The key (with the keypad flag for the number pad) of a virtual-key code; 0 for none.
int keyOfVirtualKey(int vk, Qt::KeyboardModifiers &extra)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;  // Qt::Key_0..9 and Qt::Key_A..Z have the same values
    // Codes 0x60 to 0x69 are the keypad digits: the same keys as '0'..'9', with the keypad flag
    // added to extra.
    if (vk >= 0x60 && vk <= 0x69) {
        extra |= Qt::KeypadModifier;
        return Qt::Key_0 + (vk - 0x60);
    }
    // A contiguous range of 24 function keys, F1 upward.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    struct Pair {
        int vk;
        int key;
        bool keypad;
    };
    static const Pair table[] = {
        {0x08, Qt::Key_Backspace, false}, {0x09, Qt::Key_Tab, false},      {0x0D, Qt::Key_Return, false},
        {0x13, Qt::Key_Pause, false},     {0x1B, Qt::Key_Escape, false},   {0x20, Qt::Key_Space, false},
        {0x21, Qt::Key_PageUp, false},    {0x22, Qt::Key_PageDown, false}, {0x23, Qt::Key_End, false},
        {0x24, Qt::Key_Home, false},      {0x25, Qt::Key_Left, false},     {0x26, Qt::Key_Up, false},
        {0x27, Qt::Key_Right, false},     {0x28, Qt::Key_Down, false},     {0x2D, Qt::Key_Insert, false},
        {0x2E, Qt::Key_Delete, false},    {0x6A, Qt::Key_Asterisk, true},  {0x6B, Qt::Key_Plus, true},
        {0x6D, Qt::Key_Minus, true},      {0x6E, Qt::Key_Period, true},    {0x6F, Qt::Key_Slash, true},
        {0xBA, Qt::Key_Semicolon, false}, {0xBB, Qt::Key_Equal, false},    {0xBC, Qt::Key_Comma, false},
        {0xBD, Qt::Key_Minus, false},     {0xBE, Qt::Key_Period, false},   {0xBF, Qt::Key_Slash, false},
        {0xC0, Qt::Key_QuoteLeft, false}, {0xDB, Qt::Key_BracketLeft, false}, {0xDC, Qt::Key_Backslash, false},
        {0xDD, Qt::Key_BracketRight, false}, {0xDE, Qt::Key_Apostrophe, false},
    };
    for (const Pair &p : table) {
        if (p.vk == vk) {
            if (p.keypad)
                extra |= Qt::KeypadModifier;
            return p.key;
        }
    }
    return 0;
}

} // namespace

QKeySequence ShortCutToKeySequence(int code)
{
    if (code <= 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (code & ShiftFlag)
        modifiers |= Qt::ShiftModifier;
    if (code & CtrlFlag)
        modifiers |= Qt::ControlModifier;
    if (code & AltFlag)
        modifiers |= Qt::AltModifier;
    // Bits above the low byte other than the three flags are ignored. Example: 0x4058 has Ctrl set
    // and low byte 0x58, 'X', giving Ctrl+X; any keypad flag that keyOfVirtualKey adds stays in
    // the sequence.
    const int key = keyOfVirtualKey(code & 0xFF, modifiers);
    if (key == 0)
        return {};
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

int KeySequenceToShortCut(const QKeySequence &keys)
{
    if (keys.isEmpty())
        return 0;
    // Only the first combination counts; later ones of a multi-chord sequence are lost.
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The virtual key whose key (and keypad flag) is the combination's; a key that is on the keypad only
    // when the flag is there (digits, operators) is matched with or without it as the table has it.
    int vk = 0;
    // The first matching candidate wins. Key_Minus without the keypad flag skips 0x6D, which the
    // table marks as keypad, and stops at 0xBD; with the flag it stops at 0x6D.
    for (int candidate = 1; candidate <= 0xFF && vk == 0; ++candidate) {
        Qt::KeyboardModifiers extra;
        if (keyOfVirtualKey(candidate, extra) == int(combination.key()) && extra.testFlag(Qt::KeypadModifier) == keypad)
            vk = candidate;
    }
    if (vk == 0)
        return 0;
    int code = vk;
    if (modifiers & Qt::ShiftModifier)
        code |= ShiftFlag;
    if (modifiers & Qt::ControlModifier)
        code |= CtrlFlag;
    if (modifiers & Qt::AltModifier)
        code |= AltFlag;
    return code;
}

QString HintWithShortCut(const QString &hint, const QKeySequence &keys)
{
    if (keys.isEmpty())
        return hint;
    // NativeText gives the platform's spelling of the keys.
    return hint + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + u')';
}
