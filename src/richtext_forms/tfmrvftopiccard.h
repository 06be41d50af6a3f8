#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace qv {
class TRVFTopicControl;
}

// The card of a table of contents ("Оглавление"): the related attributes whose linked instances it
// lists, its rank, alignment and width.
class TfmRVFTopicCard : public QDialog {
    Q_OBJECT

public:
    explicit TfmRVFTopicCard(QWidget *parent = nullptr);

    // The related attributes of the instance's base type (names shown, aliases kept in Aliases), read
    // through the data module's connection.
    void FillAliases(int IdInstance);
    // The rows as name and alias; a single row is ticked at once.
    void FillAliasRows(const QList<QPair<QString, QString>> &rows);
    void LoadFrom(const qv::TRVFTopicControl &control);
    void SaveTo(qv::TRVFTopicControl &control) const;
    // The ticked aliases in list order.
    QStringList TickedAliases() const;
    // Refuses a card without a ticked alias; the card stays open.
    void accept() override;

    QStringList Aliases;
    QListWidget *lbDerived = nullptr;
    QSpinBox *edRang = nullptr;
    QComboBox *cbAlign = nullptr;
    QLineEdit *edWidth = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The text that reads the related attributes of an instance's base type (bound :IdInstance).
QString TopicCardAliasesSql();

// Shows the card modally over the control's instance; on OK the card's values go to the control (true).
bool EditTopicCard(qv::TRVFTopicControl *control);
