/*
 * Builds the find dialog's widgets: the search text, the whole-word and match-case boxes, the
 * direction radios and the buttons. Options turns their state into search flags, and Find Next
 * emits the find signal for the owner to act on. The protected constructor with replaceMode hides
 * the direction radios and leaves Cancel out of the layout. It keeps the grid and the button
 * column for a derived dialog to extend.
 */
#include "qel_common/codeeditor/tfinddialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QCoreApplication>

TFindDialog::TFindDialog(QWidget *parent)
    : TFindDialog(parent, false)
{
}

TFindDialog::TFindDialog(QWidget *parent, bool replaceMode)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tfinddialog", "Найти"));
    // Modeless, so other windows stay usable while the dialog is open.
    setModal(false);

    auto *outer = new QHBoxLayout(this);
    m_grid = new QGridLayout;
    outer->addLayout(m_grid, 1);

    auto *label = new QLabel(QCoreApplication::translate("tfinddialog", "Что:"), this);
    edFind = new QLineEdit(this);
    label->setBuddy(edFind);
    m_grid->addWidget(label, 0, 0);
    m_grid->addWidget(edFind, 0, 1);

    auto *checks = new QVBoxLayout;
    cbWholeWord = new QCheckBox(QCoreApplication::translate("tfinddialog", "Только слово целиком"), this);
    cbMatchCase = new QCheckBox(QCoreApplication::translate("tfinddialog", "С учетом регистра"), this);
    checks->addWidget(cbWholeWord);
    checks->addWidget(cbMatchCase);
    checks->addStretch();
    // Row 1 of the grid is left empty here.
    m_grid->addLayout(checks, 2, 0, 1, 2);

    rbUp = new QRadioButton(QCoreApplication::translate("tfinddialog", "Вверх"), this);
    rbDown = new QRadioButton(QCoreApplication::translate("tfinddialog", "Вниз"), this);
    // Down is the default; in replace mode the radios stay hidden with Down checked, so Options
    // never adds backwards there.
    rbDown->setChecked(true);
    if (!replaceMode) {
        auto *direction = new QGroupBox(QCoreApplication::translate("tfinddialog", "Направление"), this);
        auto *dirLayout = new QHBoxLayout(direction);
        dirLayout->addWidget(rbUp);
        dirLayout->addWidget(rbDown);
        m_grid->addWidget(direction, 3, 1, Qt::AlignRight);
    } else {
        rbUp->hide();
        rbDown->hide();
    }

    m_buttons = new QWidget(this);
    auto *buttons = new QVBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    btnFindNext = new QPushButton(QCoreApplication::translate("tfinddialog", "Найти далее"), m_buttons);
    // The default button, so Enter in the dialog triggers Find Next.
    btnFindNext->setDefault(true);
    btnCancel = new QPushButton(QCoreApplication::translate("tfinddialog", "Отмена"), m_buttons);
    buttons->addWidget(btnFindNext);
    if (!replaceMode)
        buttons->addWidget(btnCancel);
    outer->addWidget(m_buttons, 0, Qt::AlignTop);

    // Find Next is enabled only while the text is non-empty; the first call disables it at start.
    auto updateButtons = [this] { btnFindNext->setEnabled(!edFind->text().isEmpty()); };
    connect(edFind, &QLineEdit::textChanged, this, updateButtons);
    updateButtons();
    // A click re-emits as the find signal; the dialog itself does no searching.
    connect(btnFindNext, &QPushButton::clicked, this, &TFindDialog::find);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const
{
    return edFind->text();
}

void TFindDialog::SetFindText(const QString &text)
{
    edFind->setText(text);
}

TCodeEditControl::TSynSearchOptions TFindDialog::Options() const
{
    TCodeEditControl::TSynSearchOptions options;
    if (cbMatchCase->isChecked())
        options |= TCodeEditControl::ssoMatchCase;
    if (cbWholeWord->isChecked())
        options |= TCodeEditControl::ssoWholeWord;
    // Backwards whenever Down is not checked.
    if (!rbDown->isChecked())
        options |= TCodeEditControl::ssoBackwards;
    return options;
}
