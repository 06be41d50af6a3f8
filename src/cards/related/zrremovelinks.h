#pragma once

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrderivedcontrol.h"

#include <QList>

#include <functional>

// Removes links of a related-attribute control after asking about each one, as the grids of links do:
// Links are the links to remove in the order shown, Several says whether the user chose two rows or
// more (the question then also offers "Нет для всех" and "Да для всех"). "Нет для всех", or No on the
// error box of a failed removal, stops at once. When anything was removed (also before a stop) the
// control is marked modified and Change runs; then, unless stopped, when CanDropInstance is set and
// OnDelete is given, OnDelete receives the removed links (the card asks whether to delete those
// instances). Returns the removed links. Nothing happens on a read-only control.
QList<TZRDerivedControl::TDerivedValue> RemoveSelectedLinks(TZRDerivedControl &Control,
                                                            const QList<TZRDerivedControl::TDerivedValue> &Links,
                                                            bool Several, bool CanDropInstance,
                                                            const IZRLinkedInstanceDeleter::THandler &OnDelete);

// The question about one link: mrYes, mrNo, mrNoToAll or mrYesToAll (through AskChoice).
int ConfirmRemoveLink(const QString &Name, bool Several);

// Runs Run and returns the text of the exception it raised; a null string when it raised none.
QString LinkOperationError(const std::function<void()> &Run);

// The error box after one of several removals failed (mtError, Yes and No): Head, CR LF, Error, CR LF and
// "Продолжить удаление остальных объектов?". True when the user answers Yes.
bool AskContinueAfterError(const QString &Head, const QString &Error);
