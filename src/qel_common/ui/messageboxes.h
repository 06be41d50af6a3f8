#pragma once

#include <QString>

#include <functional>

// The standard message boxes with the system's Russian default captions. Each is owned by the
// application's active window; the first button is the default button.

// Results of AskYesNoCancel, with the values the callers store and compare.
enum MessageBoxResult { mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };

bool AskYesNo(const QString &text, const QString &caption = QString());
// Returns mrYes, mrNo or mrCancel (also when the box is closed with its close button or Esc).
int AskYesNoCancel(const QString &text, const QString &caption = QString());
void ShowInfo(const QString &text, const QString &caption = QString());
void ShowWarning(const QString &text, const QString &caption = QString());
// An empty caption gives "Ошибка", or the application's title while the program has no window yet.
void ShowError(const QString &text, const QString &caption = QString());

// InformationOrStop and YesNoOrStop: the boxes of a script that runs, with a further button "Прервать".
enum class MessageBoxKind { YesNo, YesNoCancel, Information, Warning, Error, InformationOrStop, YesNoOrStop };

// A box of a script that runs (Information: OK; YesNo: Да and Нет) with the further button "Прервать", by
// which the user stops the script: returns mrAbort for it, otherwise 0 for OK, mrYes or mrNo (also when the
// box is closed with Esc).
int AskOrStop(MessageBoxKind kind, const QString &text, const QString &caption = QString());

// Shows one box and returns the pressed button (mrYes, mrNo, mrCancel, mrAbort; OK boxes return 0).
// The caption it receives is already completed with the default.
using MessageBoxHandler = std::function<int(MessageBoxKind kind, const QString &text, const QString &caption)>;

// Replaces the function that shows the boxes (tests answer them this way); returns the previous one.
// An empty handler restores the standard boxes.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The caption a box of this kind gets when the caller gives none.
QString DefaultMessageCaption(MessageBoxKind kind);
