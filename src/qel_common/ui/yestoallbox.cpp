/*
 * Asks questions that add "to all" answers to yes, no and cancel, built on QMessageBox. Each
 * public question goes to a replaceable handler when one is set, and otherwise to yesToAllShow,
 * which adds the buttons of a bit set in a given order and maps the button clicked back to an mr
 * answer. The handlers live in function-local statics created on first use.
 */
#include "qel_common/ui/yestoallbox.h"

#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QPushButton>

namespace {

YesToAllHandler &yesToAllHandler()
{
    // Empty until SetYesToAllHandler installs one; while empty, the real box is shown.
    static YesToAllHandler h;
    return h;
}

ChoiceHandler &yesToAllChoiceHandler()
{
    static ChoiceHandler h;
    return h;
}

struct YesToAllButton {
    int button;
    const char *label;
    int result;
};

// QT_TRANSLATE_NOOP only marks the label; it is translated when the box is shown.
const YesToAllButton yesToAllYes{cbYes, QT_TRANSLATE_NOOP("yestoallbox", "Да"), mrYes};
const YesToAllButton yesToAllNo{cbNo, QT_TRANSLATE_NOOP("yestoallbox", "Нет"), mrNo};
const YesToAllButton yesToAllNoAll{cbNoToAll, QT_TRANSLATE_NOOP("yestoallbox", "Нет для всех"), mrNoToAll};
const YesToAllButton yesToAllYesAll{cbYesToAll, QT_TRANSLATE_NOOP("yestoallbox", "Да для всех"), mrYesToAll};
const YesToAllButton yesToAllCancel{cbCancel, QT_TRANSLATE_NOOP("yestoallbox", "Отмена"), mrCancel};

// Shows the buttons of the set in the order given; the first is the default. Esc (and closing the box)
// gives "Отмена" when it is shown, else "Нет" when it is, else the first button.
int yesToAllShow(const QString &text, const QString &caption, const QList<YesToAllButton> &order, TChoiceButtons set)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QList<QPair<QPushButton *, int>> shown;
    QPushButton *escape = nullptr;
    int escapeResult = mrCancel;
    for (const YesToAllButton &e : order) {
        // Buttons missing from the set are skipped, so the order list may hold more entries than
        // are shown.
        if (!(set & e.button))
            continue;
        // One role for all buttons keeps them in the order added.
        QPushButton *b = box.addButton(QCoreApplication::translate("yestoallbox", e.label), QMessageBox::ActionRole);
        shown.append({b, e.result});
        // Example: with Да and Нет, Esc gives mrNo; with Да and "Да для всех" neither case
        // applies, and Esc falls back to the first button, mrYes.
        if (e.button == cbCancel || (e.button == cbNo && !(set & cbCancel))) {
            escape = b;
            escapeResult = e.result;
        }
    }
    // An empty set shows nothing.
    if (shown.isEmpty())
        return mrCancel;
    if (!escape) {
        escape = shown.first().first;
        escapeResult = shown.first().second;
    }
    box.setDefaultButton(shown.first().first);
    box.setEscapeButton(escape);
    box.exec();
    for (const auto &entry : shown) {
        if (box.clickedButton() == entry.first)
            return entry.second;
    }
    // When the clicked button matches no entry, the Esc answer is returned.
    return escapeResult;
}

} // namespace

int AskYesNoCancelAll(const QString &text, const QString &caption, bool noToAll)
{
    const QString c = caption.isEmpty() ? DefaultMessageCaption(MessageBoxKind::YesNoCancel) : caption;
    if (yesToAllHandler())
        return yesToAllHandler()(text, c);
    // Here "Отмена" comes third, before the "to all" buttons.
    return yesToAllShow(text, c, {yesToAllYes, yesToAllNo, yesToAllCancel, yesToAllNoAll, yesToAllYesAll},
                        cbYes | cbNo | cbCancel | cbYesToAll | (noToAll ? cbNoToAll : 0));
}

YesToAllHandler SetYesToAllHandler(YesToAllHandler h)
{
    // Passing an empty handler brings back the real box.
    YesToAllHandler previous = std::move(yesToAllHandler());
    yesToAllHandler() = std::move(h);
    return previous;
}

int AskChoice(const QString &text, TChoiceButtons buttons, const QString &caption)
{
    const QString c = caption.isEmpty() ? DefaultMessageCaption(MessageBoxKind::YesNoCancel) : caption;
    if (yesToAllChoiceHandler())
        return yesToAllChoiceHandler()(text, c, buttons);
    return yesToAllShow(text, c, {yesToAllYes, yesToAllNo, yesToAllNoAll, yesToAllYesAll, yesToAllCancel}, buttons);
}

ChoiceHandler SetChoiceHandler(ChoiceHandler h)
{
    ChoiceHandler previous = std::move(yesToAllChoiceHandler());
    yesToAllChoiceHandler() = std::move(h);
    return previous;
}
