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
