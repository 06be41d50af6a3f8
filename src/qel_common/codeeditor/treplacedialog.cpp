/*
 * Builds the replace dialog on top of the find dialog. It adds a replacement field to the
 * inherited grid and Replace and Replace All buttons to the button panel, and forwards their
 * clicks as the replace and replaceAll signals. Both buttons are enabled only while the find text
 * is not empty.
 */
#include "qel_common/codeeditor/treplacedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>

TReplaceDialog::TReplaceDialog(QWidget *parent)
    : TFindDialog(parent, true)
{
    setWindowTitle(QCoreApplication::translate("treplacedialog", "Заменить"));

    auto *label = new QLabel(QCoreApplication::translate("treplacedialog", "Чем:"), this);
    edReplace = new QLineEdit(this);
    label->setBuddy(edReplace);
    // The replacement row is row 1 of the grid inherited from the find dialog: the label in column
    // 0 and the edit in column 1.
    m_grid->addWidget(label, 1, 0);
    m_grid->addWidget(edReplace, 1, 1);

    btnReplace = new QPushButton(QCoreApplication::translate("treplacedialog", "Заменить"), m_buttons);
    btnReplaceAll = new QPushButton(QCoreApplication::translate("treplacedialog", "Заменить все"), m_buttons);
    m_buttons->layout()->addWidget(btnReplace);
    m_buttons->layout()->addWidget(btnReplaceAll);
    m_buttons->layout()->addWidget(btnCancel);

    // Both replace buttons follow the find field: for example, typing "x" enables them and
    // deleting it disables them again.
    auto updateButtons = [this] {
        const bool any = !edFind->text().isEmpty();
        btnReplace->setEnabled(any);
        btnReplaceAll->setEnabled(any);
    };
    connect(edFind, &QLineEdit::textChanged, this, updateButtons);
    // textChanged fires only on later edits, so this call sets the starting state; without it the
    // buttons would start enabled even with an empty find text.
    updateButtons();
    // The dialog does no replacing itself: whoever connects to replace and replaceAll does the
    // work.
    connect(btnReplace, &QPushButton::clicked, this, &TReplaceDialog::replace);
    connect(btnReplaceAll, &QPushButton::clicked, this, &TReplaceDialog::replaceAll);
}

QString TReplaceDialog::ReplaceText() const
{
    return edReplace->text();
}

void TReplaceDialog::SetReplaceText(const QString &text)
{
    edReplace->setText(text);
}
