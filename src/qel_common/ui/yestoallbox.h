#pragma once

#include <QString>

#include <functional>

// The answers of the question beside mrYes, mrNo and mrCancel.
constexpr int mrNoToAll = 9;
constexpr int mrYesToAll = 10;

// Asks a question with the buttons "Да", "Нет", "Отмена" and "Да для всех" (with noToAll also "Нет для
// всех" before the last one; the caption defaults to that of the other questions); returns mrYes, mrNo,
// mrCancel (also for Esc), mrNoToAll or mrYesToAll.
int AskYesNoCancelAll(const QString &text, const QString &caption = QString(), bool noToAll = false);

// Replaces the function that shows the question (tests answer it this way); returns the previous one.
using YesToAllHandler = std::function<int(const QString &text, const QString &caption)>;
YesToAllHandler SetYesToAllHandler(YesToAllHandler handler);

// The buttons a choice question may show, always in this order: "Да", "Нет", "Нет для всех", "Да для
// всех", "Отмена".
enum TChoiceButton {
    cbYes = 0x1,
    cbNo = 0x2,
    cbNoToAll = 0x4,
    cbYesToAll = 0x8,
    cbCancel = 0x10,
};
using TChoiceButtons = int;

// Asks a question with the chosen buttons (at least one; the first shown is the default, Esc gives
// mrCancel when "Отмена" is shown, else mrNo when "Нет" is, else the first button's answer); returns
// mrYes, mrNo, mrNoToAll, mrYesToAll or mrCancel. The caption defaults to that of the other questions.
int AskChoice(const QString &text, TChoiceButtons buttons, const QString &caption = QString());

// Replaces the function that shows the choice question (tests answer it this way); returns the
// previous one. The handler is told the buttons shown.
using ChoiceHandler = std::function<int(const QString &text, const QString &caption, TChoiceButtons buttons)>;
ChoiceHandler SetChoiceHandler(ChoiceHandler handler);
