#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;

// "Настройка итогов": whether the footer shows, the column and its summary type. The column list, the
// type list and their labels are enabled exactly while "Показывать итоги" is ticked.
class TfmFooterSet : public QDialog {
    Q_OBJECT

public:
    explicit TfmFooterSet(QWidget *parent = nullptr);

    QCheckBox *cbShow = nullptr;
    QLabel *lbCol = nullptr;
    QComboBox *edCol = nullptr;
    QLabel *lbType = nullptr;
    // "Нет итогов", "Сумма", "Минимум", "Максимум", "Количество", "Среднее" in the order of the summary
    // kinds.
    QComboBox *edType = nullptr;

private:
    void ShowChanged();
};
