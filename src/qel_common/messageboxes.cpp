/*
 * Shows the program's message boxes. Every public call goes through show, which fills in a default
 * caption. show then either hands the box to the handler installed with SetMessageBoxHandler, or
 * builds a modal QMessageBox over the active window. Question boxes return mrYes, mrNo or
 * mrCancel; information, warning and error boxes return nothing.
 */
#include "qel_common/messageboxes.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace {

bool hasApplicationWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w) != nullptr)
            return true;
    return false;
}

// Esc picks the escape button: "Нет" for YesNo, "Отмена" for YesNoCancel, and "OK" for the other
// kinds.
int showStandardBox(MessageBoxKind kind, const QString &text, const QString &caption)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    QPushButton *first = nullptr;
    switch (kind) {
    case MessageBoxKind::YesNo:
    case MessageBoxKind::YesNoCancel: {
        box.setIcon(QMessageBox::Question);
        first = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        if (kind == MessageBoxKind::YesNoCancel)
            box.setEscapeButton(box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole));
        else
            box.setEscapeButton(no);
        break;
    }
    case MessageBoxKind::Information:
    case MessageBoxKind::Warning:
    case MessageBoxKind::Error:
        box.setIcon(kind == MessageBoxKind::Information ? QMessageBox::Information
                    : kind == MessageBoxKind::Warning   ? QMessageBox::Warning
                                                        : QMessageBox::Critical);
        first = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setEscapeButton(first);
        break;
    }
    box.setDefaultButton(first);
    box.exec();
    const QAbstractButton *clicked = box.clickedButton();
    // Only the question kinds map the click. The first button gives mrYes and a NoRole button
    // gives mrNo. Any other result, including no click at all or the cancel button, gives mrNo for
    // YesNo and mrCancel for YesNoCancel.
    if (kind != MessageBoxKind::YesNo && kind != MessageBoxKind::YesNoCancel)
        return 0;
    if (clicked == first)
        return mrYes;
    if (clicked != nullptr && box.buttonRole(const_cast<QAbstractButton *>(clicked)) == QMessageBox::NoRole)
        return mrNo;
    return kind == MessageBoxKind::YesNo ? mrNo : mrCancel;
}

// The handler is a function-local static, so it exists on first use from any caller. It stays
// empty until SetMessageBoxHandler installs one.
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}

int show(MessageBoxKind kind, const QString &text, const QString &caption)
{
    const QString c = caption.isEmpty() ? DefaultMessageCaption(kind) : caption;
    const MessageBoxHandler &h = handler();
    return h ? h(kind, text, c) : showStandardBox(kind, text, c);
}

} // namespace

QString DefaultMessageCaption(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::YesNo:
    case MessageBoxKind::YesNoCancel:
        return QStringLiteral("Подтверждение");
    case MessageBoxKind::Information:
        return QStringLiteral("Информация");
    case MessageBoxKind::Warning:
        return QStringLiteral("Внимание");
    case MessageBoxKind::Error:
        // An error shown while no QMainWindow exists, for example at start-up, takes the
        // application display name as its caption when that name is not empty.
        if (!hasApplicationWindow()) {
            const QString title = QGuiApplication::applicationDisplayName();
            if (!title.isEmpty())
                return title;
        }
        return QStringLiteral("Ошибка");
    }
    return QString();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h)
{
    // Returns the old handler so that a caller can put it back afterwards. Installing an empty
    // handler restores the standard boxes.
    MessageBoxHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

bool AskYesNo(const QString &text, const QString &caption)
{
    // Any answer other than yes, including closing with no button, counts as false.
    return show(MessageBoxKind::YesNo, text, caption) == mrYes;
}

int AskYesNoCancel(const QString &text, const QString &caption)
{
    return show(MessageBoxKind::YesNoCancel, text, caption);
}

void ShowInfo(const QString &text, const QString &caption)
{
    show(MessageBoxKind::Information, text, caption);
}

void ShowWarning(const QString &text, const QString &caption)
{
    show(MessageBoxKind::Warning, text, caption);
}

void ShowError(const QString &text, const QString &caption)
{
    show(MessageBoxKind::Error, text, caption);
}
