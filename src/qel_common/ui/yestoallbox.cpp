#include "qel_common/ui/yestoallbox.h"

#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QCoreApplication>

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
