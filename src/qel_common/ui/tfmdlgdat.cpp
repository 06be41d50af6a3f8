/*
 * Builds the calendar picker: a QCalendarWidget beside a column of OK and Cancel. OK, Cancel and
 * the calendar's activation are wired to accept or reject. Each time it is shown, the form shrinks
 * to its contents and centres on the primary screen.
 */
#include "qel_common/ui/tfmdlgdat.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QCoreApplication>

TfmDlgDat::TfmDlgDat(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tfmdlgdat", "Календарь"));
    // A tool window with only the title and close button hints, so it has no minimize or maximize
    // buttons.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setGridVisible(false);
    // Week numbers are hidden.
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QCoreApplication::translate("tfmdlgdat", "Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The stretch pushes both buttons to the top of their column.
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Calendar, 1);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Activation comes from a double click (or Enter) on a day of the grid only.
    connect(Calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

void TfmDlgDat::showEvent(QShowEvent *event)
{
    // adjustSize runs before the move so that rect() already has the final size used for centring;
    // without a primary screen the form stays where the system put it.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
