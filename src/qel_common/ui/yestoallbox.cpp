#include "qel_common/ui/yestoallbox.h"

#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QList>
#include <QPair>

namespace {

YesToAllHandler &yesToAllHandler()
{
    static YesToAllHandler h;
    return h;
}

int showBox(const QString &text, const QString &caption, bool noToAll)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    // One role for all buttons keeps them in the order added.
    QPushButton *yes = box.addButton(QCoreApplication::translate("yestoallbox", "Да"), QMessageBox::ActionRole);
    QPushButton *no = box.addButton(QCoreApplication::translate("yestoallbox", "Нет"), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(QCoreApplication::translate("yestoallbox", "Отмена"), QMessageBox::ActionRole);
    QPushButton *none = noToAll ? box.addButton(QCoreApplication::translate("yestoallbox", "Нет для всех"),
                                                QMessageBox::ActionRole)
                                : nullptr;
    QPushButton *all = box.addButton(QCoreApplication::translate("yestoallbox", "Да для всех"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == yes)
        return mrYes;
    if (clicked == no)
        return mrNo;
    if (clicked == all)
        return mrYesToAll;
    if (none && clicked == none)
        return mrNoToAll;
    return mrCancel;
}

} // namespace

int AskYesNoCancelAll(const QString &text, const QString &caption, bool noToAll)
{
    const QString c = caption.isEmpty() ? DefaultMessageCaption(MessageBoxKind::YesNoCancel) : caption;
    return yesToAllHandler() ? yesToAllHandler()(text, c) : showBox(text, c, noToAll);
}

YesToAllHandler SetYesToAllHandler(YesToAllHandler h)
{
    YesToAllHandler previous = std::move(yesToAllHandler());
    yesToAllHandler() = std::move(h);
    return previous;
}

namespace {

ChoiceHandler &yesToAllChoiceHandler()
{
    static ChoiceHandler h;
    return h;
}

int yesToAllShowChoice(const QString &text, const QString &caption, TChoiceButtons buttons)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    struct Entry {
        int button;
        const char *label;
        int result;
    };
    static const Entry entries[] = {
        {cbYes, QT_TRANSLATE_NOOP("yestoallbox", "Да"), mrYes},
        {cbNo, QT_TRANSLATE_NOOP("yestoallbox", "Нет"), mrNo},
        {cbNoToAll, QT_TRANSLATE_NOOP("yestoallbox", "Нет для всех"), mrNoToAll},
        {cbYesToAll, QT_TRANSLATE_NOOP("yestoallbox", "Да для всех"), mrYesToAll},
        {cbCancel, QT_TRANSLATE_NOOP("yestoallbox", "Отмена"), mrCancel},
    };
    QList<QPair<QPushButton *, int>> shown;
    QPushButton *escape = nullptr;
    int escapeResult = -1;
    for (const Entry &e : entries) {
        if (!(buttons & e.button))
            continue;
        // One role for all buttons keeps them in the order added.
        QPushButton *b = box.addButton(QCoreApplication::translate("yestoallbox", e.label), QMessageBox::ActionRole);
        shown.append({b, e.result});
        if (e.button == cbCancel || (e.button == cbNo && !(buttons & cbCancel))) {
            escape = b;
            escapeResult = e.result;
        }
    }
    if (shown.isEmpty())
        return mrCancel;
    box.setDefaultButton(shown.first().first);
    box.setEscapeButton(escape ? escape : shown.first().first);
    box.exec();
    for (const auto &entry : shown) {
        if (box.clickedButton() == entry.first)
            return entry.second;
    }
    return escape ? escapeResult : shown.first().second;
}

} // namespace

int AskChoice(const QString &text, TChoiceButtons buttons, const QString &caption)
{
    const QString c = caption.isEmpty() ? DefaultMessageCaption(MessageBoxKind::YesNoCancel) : caption;
    return yesToAllChoiceHandler() ? yesToAllChoiceHandler()(text, c, buttons) : yesToAllShowChoice(text, c, buttons);
}

ChoiceHandler SetChoiceHandler(ChoiceHandler h)
{
    ChoiceHandler previous = std::move(yesToAllChoiceHandler());
    yesToAllChoiceHandler() = std::move(h);
    return previous;
}
