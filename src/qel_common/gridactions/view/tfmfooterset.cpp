/*
 * Builds the footer-settings tool dialog: a "show" check box, a column combo and a summary-type
 * combo with labels in a grid layout, and OK/Cancel wired to accept and reject. Visible texts go
 * through the "tfmfooterset" translation context. The footer action fills edCol, presets the
 * widgets, runs exec and reads them back. ShowChanged ties the enabled state of both combos and
 * labels to the check box.
 */
#include "qel_common/gridactions/view/tfmfooterset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QCoreApplication>

TfmFooterSet::TfmFooterSet(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("fmFooterSet"));
    setWindowTitle(QCoreApplication::translate("tfmfooterset", "Настройка итогов"));
    auto *grid = new QGridLayout(this);
    cbShow = new QCheckBox(QCoreApplication::translate("tfmfooterset", "Показывать итоги"), this);
    lbCol = new QLabel(QCoreApplication::translate("tfmfooterset", "Колонка"), this);
    edCol = new QComboBox(this);
    lbType = new QLabel(QCoreApplication::translate("tfmfooterset", "Тип итогов:"), this);
    edType = new QComboBox(this);
    // The footer action casts the item index to SummaryKind and back, so this order must follow
    // the enum. Only the texts are translated; the order stays fixed.
    edType->addItems({QCoreApplication::translate("tfmfooterset", "Нет итогов"), QCoreApplication::translate("tfmfooterset", "Сумма"), QCoreApplication::translate("tfmfooterset", "Минимум"),
                      QCoreApplication::translate("tfmfooterset", "Максимум"), QCoreApplication::translate("tfmfooterset", "Количество"), QCoreApplication::translate("tfmfooterset", "Среднее")});
    lbCol->setBuddy(edCol);
    lbType->setBuddy(edType);
    grid->addWidget(cbShow, 0, 0, 1, 2);
    grid->addWidget(lbCol, 1, 0);
    grid->addWidget(edCol, 1, 1);
    grid->addWidget(lbType, 2, 0);
    grid->addWidget(edType, 2, 1);
    auto *buttons = new QDialogButtonBox(this);
    // The OK caption is not translated. OK is the default button, so Enter accepts.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QCoreApplication::translate("tfmfooterset", "Отмена"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbShow, &QCheckBox::toggled, this, &TfmFooterSet::ShowChanged);
    // The box starts unticked and toggled fires only on a change, so this one call disables the
    // four widgets at once. A caller's later setChecked(true) enables them through the signal.
    ShowChanged();
}

void TfmFooterSet::ShowChanged()
{
    const bool on = cbShow->isChecked();
    // The buddy labels are in the list so they grey out together with their combos.
    for (QWidget *w : std::initializer_list<QWidget *>{lbCol, edCol, lbType, edType})
        w->setEnabled(on);
}
