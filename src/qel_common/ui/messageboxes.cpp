/*
 * Shows the program's message boxes: each public call fills in a default caption and then either
 * passes the box to a replaceable handler or, when none is set, builds a QMessageBox and maps the
 * clicked button to a MessageBoxResult value. The handler and the application caption live in
 * function-local statics. The caption serves as an error box's title while no main window exists
 * yet. SetMessageBoxHandler swaps the handler and hands back the old one, so a test can put it
 * back afterwards.
 */
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/applicationcaption.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {

// True once any top-level widget is a QMainWindow; DefaultMessageCaption uses it to tell whether
// the program has a main window yet.
bool hasApplicationWindow()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets)
        if (qobject_cast<QMainWindow *>(w) != nullptr)
            return true;
    return false;
}

// The box is parented to the active window, which may be null, in which case it has no owner.
int showStandardBox(MessageBoxKind kind, const QString &text, const QString &caption)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // One role for all buttons keeps them in the order added, whatever the desktop's button order.
    auto add = [&box](const QString &label) { return box.addButton(label, QMessageBox::ActionRole); };
    // yes stays null for the OK-only kinds; the mapping after exec relies on that to return 0 for
    // them.
    QPushButton *yes = nullptr;
    QPushButton *no = nullptr;
    QPushButton *first = nullptr;
    QPushButton *stop = nullptr;
    switch (kind) {
    case MessageBoxKind::YesNo:
    case MessageBoxKind::YesNoCancel:
    case MessageBoxKind::YesNoOrStop:
        box.setIcon(QMessageBox::Question);
        yes = first = add(QCoreApplication::translate("messageboxes", "Да"));
        no = add(QCoreApplication::translate("messageboxes", "Нет"));
        // Only YesNoCancel gets a Cancel button as Esc's target; in the other question boxes Esc
        // counts as No, so closing the box answers mrNo.
        box.setEscapeButton(kind == MessageBoxKind::YesNoCancel ? add(QCoreApplication::translate("messageboxes", "Отмена")) : no);
        break;
    case MessageBoxKind::Information:
    case MessageBoxKind::InformationOrStop:
    case MessageBoxKind::Warning:
    case MessageBoxKind::Error:
        box.setIcon(kind == MessageBoxKind::Warning ? QMessageBox::Warning
                    : kind == MessageBoxKind::Error ? QMessageBox::Critical
                                                    : QMessageBox::Information);
        first = add(QStringLiteral("OK"));
        box.setEscapeButton(first);
        break;
    }
    // The stop button is added last, after OK or after No and Cancel, so it stands at the end of
    // the row.
    if (kind == MessageBoxKind::InformationOrStop || kind == MessageBoxKind::YesNoOrStop)
        stop = add(QCoreApplication::translate("messageboxes", "Прервать"));
    box.setDefaultButton(first);
    // A short text makes a box narrower than its caption, which the title bar then cuts: the box is at
    // least as wide as the caption and the title bar's buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        // Worked example: a caption 200 pixels wide gives a spacer of 360 pixels, placed in a new
        // bottom row that spans every column.
        const int width = box.fontMetrics().horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.exec();
    // Stop is checked first, since it also appears in question boxes; then any OK box gives 0, and
    // a button that is neither Yes nor No gives mrCancel.
    const QAbstractButton *clicked = box.clickedButton();
    if (stop != nullptr && clicked == stop)
        return mrAbort;
    if (yes == nullptr)
        return 0;
    if (clicked == yes)
        return mrYes;
    if (clicked == no)
        return mrNo;
    return mrCancel;
}

// Empty until SetMessageBoxHandler stores a function, so show falls back to the standard boxes.
MessageBoxHandler &handler()
{
    static MessageBoxHandler h;
    return h;
}

// Every public call ends here; the caption is completed before the handler runs, so a handler
// never sees an empty caption from the default path.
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
    case MessageBoxKind::YesNoOrStop:
        return QCoreApplication::translate("messageboxes", "Подтверждение");
    case MessageBoxKind::Information:
    case MessageBoxKind::InformationOrStop:
        return QCoreApplication::translate("messageboxes", "Информация");
    case MessageBoxKind::Warning:
        return QCoreApplication::translate("messageboxes", "Внимание");
    case MessageBoxKind::Error:
        // An error shown before the main window exists takes the application caption, unless none
        // was set.
        if (!hasApplicationWindow()) {
            const QString title = ApplicationCaption();
            if (!title.isEmpty())
                return title;
        }
        return QCoreApplication::translate("messageboxes", "Ошибка");
    }
    // Reached only for a value outside the enum.
    return QString();
}

namespace {
// Holds the title set by SetApplicationCaption; empty until it is called.
QString &applicationCaption()
{
    static QString title;
    return title;
}
} // namespace

void SetApplicationCaption(const QString &title)
{
    applicationCaption() = title;
}

QString ApplicationCaption()
{
    return applicationCaption();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h)
{
    // The old handler is moved out before the new one is stored; passing an empty handler makes
    // show use the standard boxes again.
    MessageBoxHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

bool AskYesNo(const QString &text, const QString &caption)
{
    // No, Esc and anything but Yes give false.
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

int AskOrStop(MessageBoxKind kind, const QString &text, const QString &caption)
{
    // Only YesNo and YesNoOrStop count as questions; every other kind, YesNoCancel and Error
    // included, becomes an information box with the stop button.
    const bool question = kind == MessageBoxKind::YesNo || kind == MessageBoxKind::YesNoOrStop;
    return show(question ? MessageBoxKind::YesNoOrStop : MessageBoxKind::InformationOrStop, text, caption);
}
