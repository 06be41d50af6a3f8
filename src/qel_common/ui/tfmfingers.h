#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// "Информация об объекте": who created and changed an object when, its version and its generator
// state, in read-only fields, closed with "Закрыть".
class TfmFingers : public QDialog {
    Q_OBJECT

public:
    explicit TfmFingers(QWidget *parent = nullptr);

    QLineEdit *edAuthor;
    QLineEdit *edCreated;
    QLineEdit *edModified;
    QLineEdit *edVersion;
    QLineEdit *edState;
    QPushButton *btnClose;

protected:
    void showEvent(QShowEvent *event) override;
};

// Shows the information dialog modally: the last user, creation and modification times written as
// "dd.mm.yyyy hh:nn", the version number and the generator state's name.
void ShowObjectInfo(const QString &lastUser, const QDateTime &created, const QDateTime &lastModified, int versionNumber,
                    const QString &generatorStatusName);

// The same for any record with the members LastUser, Created, LastModified, VersionNumber and
// GeneratorStatusName (the data module's modification record).
template <class TInfo> void ShowObjectInfo(const TInfo &info)
{
    ShowObjectInfo(info.LastUser, info.Created, info.LastModified, info.VersionNumber, info.GeneratorStatusName);
}
