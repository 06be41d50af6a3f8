/*
 * Builds the footer-settings tool dialog: a "show" check box, a column combo and a summary-type
 * combo with their labels in a grid layout, and an OK/Cancel button box wired to accept and
 * reject. A caller fills edCol, presets the widgets, runs exec and reads them back. ShowChanged
 * keeps both combos and their labels enabled only while the check box is ticked.
 */
#include "qel_common/gridactions/tfmfooterset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TfmFooterSet::TfmFooterSet(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fmFooterSet"));
    setWindowTitle(QStringLiteral("Настройка итогов"));
    auto *grid = new QGridLayout(this);
    cbShow = new QCheckBox(QStringLiteral("Показывать итоги"), this);
    lbCol = new QLabel(QStringLiteral("Колонка"), this);
    edCol = new QComboBox(this);
    lbType = new QLabel(QStringLiteral("Тип итогов:"), this);
    edType = new QComboBox(this);
    // The item index doubles as the summary kind: the footer action casts currentIndex to
    // SummaryKind and sets the index from one, so this order must follow the enum.
    edType->addItems({QStringLiteral("Нет итогов"), QStringLiteral("Сумма"), QStringLiteral("Минимум"),
                      QStringLiteral("Максимум"), QStringLiteral("Количество"), QStringLiteral("Среднее")});
    lbCol->setBuddy(edCol);
    lbType->setBuddy(edType);
    grid->addWidget(cbShow, 0, 0, 1, 2);
    grid->addWidget(lbCol, 1, 0);
    grid->addWidget(edCol, 1, 1);
    grid->addWidget(lbType, 2, 0);
    grid->addWidget(edType, 2, 1);
    auto *buttons = new QDialogButtonBox(this);
    // Default button, so Enter in the dialog accepts it.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbShow, &QCheckBox::toggled, this, &TfmFooterSet::ShowChanged);
    // Called once by hand because the box starts unticked and toggled fires only on a change. This
    // disables the four widgets from the start, and a caller's later setChecked(true) enables them
    // through the signal.
    ShowChanged();
}

void TfmFooterSet::ShowChanged()
{
    const bool on = cbShow->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lbCol, edCol, lbType, edType})
        w->setEnabled(on);
}
