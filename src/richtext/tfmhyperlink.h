#pragma once

#include "richtext/rvfhostprotocol.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// Runs a link or checkpoint dialog modally (tests answer it instead; empty: exec()).
using TRvfDialogRunner = std::function<int(QDialog *dialog)>;
extern TRvfDialogRunner RvfDialogRunner;
int RunRvfDialog(QDialog *dialog);

// "Добавление гиперссылки": the link's text, where it points (address, place in the document,
// e-mail), its title, class, frame and indexing.
class TfmHyperlink : public QDialog {
    Q_OBJECT
public:
    explicit TfmHyperlink(QWidget *parent = nullptr);

    int Target = 0;
    QString Title;
    bool Delete = false;

    QListWidget *SideBar() const { return m_side; }
    QLineEdit *TextEdit() const { return m_text; }
    QLineEdit *AddressEdit() const { return m_address; }
    QListWidget *PlaceList() const { return m_places; }
    QLineEdit *MailEdit() const { return m_mail; }
    QLineEdit *SubjectEdit() const { return m_subject; }
    QLineEdit *ClassEdit() const { return m_class; }
    QCheckBox *NoIndexCheck() const { return m_noIndex; }
    QPushButton *TitleButton() const { return m_titleButton; }
    QPushButton *FrameButton() const { return m_frameButton; }
    QLabel *FrameLabel() const { return m_frameLabel; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *DeleteButton() const { return m_delete; }
    int Page() const;

    void SetTarget(int Index);
    void SetPage(int Page);
    void UpdateOK();
    // The state as OK leaves it (InsertNew as given).
    THyperlinkState State(bool InsertNew) const;

    // The title and frame questions (tests answer them; empty: the standard dialogs).
    static std::function<bool(QString &title)> AskTitleHook;
    static std::function<int(const QStringList &captions, int current)> ChooseFrameHook;

private:
    void askTitle();
    void chooseFrame();
    void pageChanged();

    QListWidget *m_side = nullptr;
    QLineEdit *m_text = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLineEdit *m_address = nullptr;
    QListWidget *m_places = nullptr;
    QLineEdit *m_mail = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_class = nullptr;
    QCheckBox *m_noIndex = nullptr;
    QPushButton *m_titleButton = nullptr;
    QPushButton *m_frameButton = nullptr;
    QLabel *m_frameLabel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_delete = nullptr;
};

// "Закладка": adds, renames, removes a checkpoint at the caret or goes to one.
class TfmCheckpoint : public QDialog {
    Q_OBJECT
public:
    explicit TfmCheckpoint(QWidget *parent = nullptr);

    int CurrentIndex = -1; // the list entry of the caret's checkpoint
    int Command = -1;      // -1 none, 0 add, 1 remove, 2 go

    QLineEdit *NameEdit() const { return m_name; }
    QListWidget *NameList() const { return m_list; }
    QPushButton *AddButton() const { return m_add; }
    QPushButton *RemoveButton() const { return m_remove; }
    QPushButton *GoButton() const { return m_go; }

    void SetNames(const QStringList &names);
    void UpdateButtons();

private:
    void runCommand(int command);

    QStringList m_names;
    QLineEdit *m_name = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_go = nullptr;
};
