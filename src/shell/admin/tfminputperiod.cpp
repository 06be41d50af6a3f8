/*
 * Builds the period dialog and runs it. The constructor lays out a caption above a grid of two
 * labelled date pickers, with an OK/Cancel box below. ShowPeriodDialog fills in the texts and
 * dates, centres the dialog on the primary screen's free area, runs it modally and writes the
 * dates back only on OK.
 */
#include "shell/admin/tfminputperiod.h"

#include "qel_common/ui/modaldialog.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfmInputPeriod::TfmInputPeriod(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmInputPeriod"));
    setWindowTitle(tr("Выбор периода"));
    // A fixed border: no resizing, no context help.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    lbCaption = new QLabel(tr("Выберите период"), this);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    layout->addWidget(lbCaption);

    auto *dates = new QGridLayout;
    // The pickers get both the long date format and the locale of Russian/Russia, so the month
    // names in the text and in the calendar pop-up follow that format.
    const QString longFormat = QLocale(QLocale::Russian, QLocale::Russia).dateFormat(QLocale::LongFormat);
    // Both pickers are made the same way. The lambda holds longFormat by reference, which stays
    // valid because it is only called inside the constructor.
    auto makePicker = [this, &longFormat](const char *name) {
        auto *picker = new QDateEdit(this);
        picker->setObjectName(QString::fromLatin1(name));
        picker->setDisplayFormat(longFormat);
        picker->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        picker->setCalendarPopup(true);
        picker->setMinimumWidth(270);
        return picker;
    };
    lbFrom = new QLabel(tr("с"), this);
    lbFrom->setObjectName(QStringLiteral("lbFrom"));
    dtBegin = makePicker("dtBegin");
    lbTo = new QLabel(tr("по"), this);
    lbTo->setObjectName(QStringLiteral("lbTo"));
    dtEnd = makePicker("dtEnd");
    dates->addWidget(lbFrom, 0, 0);
    dates->addWidget(dtBegin, 0, 1);
    dates->addWidget(lbTo, 1, 0);
    dates->addWidget(dtEnd, 1, 1);
    layout->addLayout(dates);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The OK text is fixed for every language; Cancel goes through tr.
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(Buttons);
    // SetFixedSize keeps the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool ShowPeriodDialog(QDateTime &BeginDate, QDateTime &EndDate, const QString &Caption, const QString &FromText,
                      const QString &ToText)
{
    ModalDialog<TfmInputPeriod> dialog(ModalParent());
    if (!Caption.isEmpty())
        dialog->lbCaption->setText(Caption);
    if (!FromText.isEmpty())
        dialog->lbFrom->setText(FromText);
    if (!ToText.isEmpty())
        dialog->lbTo->setText(ToText);
    dialog->dtBegin->setDate(BeginDate.date());
    dialog->dtEnd->setDate(EndDate.date());
    // adjustSize runs before the move so that rect() already has the size that fits the new texts;
    // centring on the old size would put the dialog off-centre.
    dialog->adjustSize();
    // Without a primary screen the dialog stays where the window system places it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only the date part is kept. A period that came in at 14:30 goes back as 00:00 of the chosen
    // day, even if the user changed nothing.
    BeginDate = QDateTime(dialog->dtBegin->date(), QTime(0, 0));
    EndDate = QDateTime(dialog->dtEnd->date(), QTime(0, 0));
    return true;
}
