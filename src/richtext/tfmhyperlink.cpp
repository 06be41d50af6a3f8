/*
 * Builds the link dialog and the checkpoint dialog and keeps their buttons in step with what the
 * user types or picks. The link dialog switches among three pages (address, place in the document,
 * e-mail) from its side list. Every edit, page change or place choice reruns UpdateOK, which asks
 * HyperlinkOkEnabled whether OK may be pressed. Once OK closes the dialog, State copies the
 * controls into a THyperlinkState. The checkpoint dialog asks CheckpointButtons for the selected
 * row and the enabled buttons; each button records a command number and accepts. RunRvfDialog and
 * the two static hooks let the modal questions be answered without showing a window.
 */
#include "richtext/tfmhyperlink.h"

#include "platform/richview/rvtags.h"
#include "qel_common/ui/uihelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// Empty unless a runner is installed; RunRvfDialog then calls it instead of exec().
TRvfDialogRunner RvfDialogRunner;

int RunRvfDialog(QDialog *dialog)
{
    // Either way the result is a dialog code, so callers compare it with QDialog::Accepted the
    // same way.
    return RvfDialogRunner ? RvfDialogRunner(dialog) : dialog->exec();
}

// Static and shared by every link dialog; when empty, askTitle falls back to QInputDialog and
// chooseFrame falls back to ChooseFromList.
std::function<bool(QString &title)> TfmHyperlink::AskTitleHook;
std::function<int(const QStringList &captions, int current)> TfmHyperlink::ChooseFrameHook;

TfmHyperlink::TfmHyperlink(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Добавление гиперссылки"));
    auto *top = new QHBoxLayout(this);

    auto *sideBox = new QVBoxLayout;
    sideBox->addWidget(new QLabel(tr("Связать с:")));
    m_side = new QListWidget;
    // The side list's row doubles as the page index, so this order must match the order of the
    // pages added to m_pages below: row 0 address, row 1 place, row 2 e-mail.
    m_side->addItems({tr("файлом, веб-страницей"), tr("местом в документе"), tr("электронной почтой")});
    m_side->setFixedWidth(170);
    sideBox->addWidget(m_side);
    top->addLayout(sideBox);

    auto *main = new QGridLayout;
    main->addWidget(new QLabel(tr("Текст:")), 0, 0);
    m_text = new QLineEdit;
    main->addWidget(m_text, 0, 1);
    m_titleButton = new QPushButton(tr("Подсказка..."));
    main->addWidget(m_titleButton, 0, 2);

    m_pages = new QStackedWidget;
    auto *page0 = new QWidget;
    auto *l0 = new QVBoxLayout(page0);
    l0->addWidget(new QLabel(tr("Адрес:")));
    m_address = new QLineEdit;
    l0->addWidget(m_address);
    l0->addStretch();
    auto *page1 = new QWidget;
    auto *l1 = new QVBoxLayout(page1);
    l1->addWidget(new QLabel(tr("Выберите место в документе:")));
    m_places = new QListWidget;
    l1->addWidget(m_places);
    auto *page2 = new QWidget;
    auto *l2 = new QVBoxLayout(page2);
    l2->addWidget(new QLabel(tr("Адрес электронной почты:")));
    m_mail = new QLineEdit;
    l2->addWidget(m_mail);
    l2->addWidget(new QLabel(tr("Тема сообщения:")));
    m_subject = new QLineEdit;
    l2->addWidget(m_subject);
    l2->addStretch();
    m_pages->addWidget(page0);
    m_pages->addWidget(page1);
    m_pages->addWidget(page2);
    main->addWidget(m_pages, 1, 0, 1, 3);

    m_frameButton = new QPushButton(tr("Выбор  рамки..."));
    m_frameLabel = new QLabel(tr("Рамка:"));
    // Hidden at first; pageChanged shows it only off the e-mail page and only for a Target other
    // than 0.
    m_frameLabel->setVisible(false);
    auto *frameRow = new QHBoxLayout;
    frameRow->addWidget(m_frameButton);
    frameRow->addWidget(m_frameLabel, 1);
    main->addLayout(frameRow, 2, 0, 1, 3);
    main->addWidget(new QLabel(QStringLiteral("class")), 3, 0);
    m_class = new QLineEdit;
    main->addWidget(m_class, 3, 1, 1, 2);
    m_noIndex = new QCheckBox(tr("не индексировать"));
    main->addWidget(m_noIndex, 4, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    m_delete = new QPushButton(tr("Удалить ссылку"));
    // Shown only when an existing link is edited; pressing it sets Delete and accepts.
    m_delete->setVisible(false);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    m_ok = new QPushButton(tr("ОК"));
    m_ok->setDefault(true);
    // Starts disabled; the first SetPage call runs UpdateOK and decides it from the filled fields.
    m_ok->setEnabled(false);
    auto *cancel = new QPushButton(tr("Отмена"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons, 5, 0, 1, 3);
    top->addLayout(main, 1);

    connect(m_side, &QListWidget::currentRowChanged, this, [this](int row) {
        // currentRowChanged reports -1 when the list loses its current row; that is ignored so the
        // shown page stays.
        if (row >= 0)
            SetPage(row);
    });
    connect(m_text, &QLineEdit::textChanged, this, &TfmHyperlink::UpdateOK);
    connect(m_address, &QLineEdit::textChanged, this, &TfmHyperlink::UpdateOK);
    connect(m_mail, &QLineEdit::textChanged, this, &TfmHyperlink::UpdateOK);
    connect(m_places, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        // A chosen place becomes the link text only when the text is empty and editable, so a link
        // made over existing text (field disabled) keeps its caption.
        if (m_text->text().isEmpty() && m_text->isEnabled())
            m_text->setText(item->text());
        UpdateOK();
    });
    connect(m_places, &QListWidget::currentRowChanged, this, &TfmHyperlink::UpdateOK);
    connect(m_titleButton, &QPushButton::clicked, this, &TfmHyperlink::askTitle);
    connect(m_frameButton, &QPushButton::clicked, this, &TfmHyperlink::chooseFrame);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, [this] {
        // Delete is set before accept, so the caller sees an accepted dialog and finds Delete true
        // in State.
        Delete = true;
        accept();
    });
    resize(560, 300);
}

int TfmHyperlink::Page() const
{
    return m_pages->currentIndex();
}

void TfmHyperlink::SetTarget(int Index)
{
    Target = Index;
    // For Index 0 the caption is still set, but pageChanged keeps the label hidden.
    m_frameLabel->setText(tr("Рамка: ") + LinkTargetCaption(Index));
    pageChanged();
}

void TfmHyperlink::SetPage(int Page)
{
    // The page is clamped to 0..2; for example, SetPage(5) shows the e-mail page. The side list is
    // moved only when it differs, so its currentRowChanged handler does not call SetPage again.
    m_pages->setCurrentIndex(qBound(0, Page, 2));
    if (m_side->currentRow() != m_pages->currentIndex())
        m_side->setCurrentRow(m_pages->currentIndex());
    pageChanged();
    UpdateOK();
}

void TfmHyperlink::pageChanged()
{
    const bool mail = Page() == 2;
    // E-mail links have no frame, so on page 2 both the frame button and the label are hidden.
    m_frameButton->setVisible(!mail);
    m_frameLabel->setVisible(!mail && Target != 0);
}

void TfmHyperlink::UpdateOK()
{
    // The rule itself is in HyperlinkOkEnabled. The place row passed in is -1 when no place is
    // chosen.
    m_ok->setEnabled(HyperlinkOkEnabled(m_text->text(), Page(), m_address->text(), m_places->currentRow(),
                                        m_mail->text()));
}

THyperlinkState TfmHyperlink::State(bool InsertNew) const
{
    THyperlinkState s;
    s.InsertNew = InsertNew;
    s.Delete = Delete;
    s.Page = Page();
    s.Text = m_text->text();
    s.Address = m_address->text();
    s.PlaceIndex = m_places->currentRow();
    // PlaceName stays empty when no place is chosen.
    if (s.PlaceIndex >= 0)
        s.PlaceName = m_places->item(s.PlaceIndex)->text();
    s.Mail = m_mail->text();
    s.Subject = m_subject->text();
    s.Title = Title;
    s.Class = m_class->text();
    s.NoIndex = m_noIndex->isChecked();
    s.Target = Target;
    return s;
}

void TfmHyperlink::askTitle()
{
    // The answer goes to a copy, so a cancelled question leaves Title unchanged.
    QString title = Title;
    bool ok = false;
    if (AskTitleHook) {
        ok = AskTitleHook(title);
    } else {
        title = QInputDialog::getText(this, tr("Подсказка для гиперссылки"), tr("Текст подсказки:"),
                                      QLineEdit::Normal, Title, &ok);
    }
    if (ok)
        Title = title;
}

void TfmHyperlink::chooseFrame()
{
    QStringList captions;
    // The list holds five frame captions, for indexes 0 to 4, and the current Target is
    // preselected.
    for (int i = 0; i < 5; ++i)
        captions.append(LinkTargetCaption(i));
    const int chosen = ChooseFrameHook
                           ? ChooseFrameHook(captions, Target)
                           : ChooseFromList(tr("Задание конечной рамки"),
                                            tr("Выберите рамку для отображения документа:"), captions, Target);
    // A negative answer means the choice was cancelled, and Target stays as it was.
    if (chosen >= 0)
        SetTarget(chosen);
}

// ---- checkpoints ----

TfmCheckpoint::TfmCheckpoint(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Закладка"));
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("Имя закладки:")));
    m_name = new QLineEdit;
    left->addWidget(m_name);
    m_list = new QListWidget;
    left->addWidget(m_list);
    top->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    m_add = new QPushButton(tr("&Добавить"));
    m_remove = new QPushButton(tr("&Удалить"));
    m_go = new QPushButton(tr("&Перейти"));
    m_go->setDefault(true);
    auto *close = new QPushButton(tr("Закрыть"));
    for (QPushButton *b : {m_add, m_remove, m_go}) {
        // All three buttons start disabled; SetNames runs UpdateButtons, which enables the ones
        // CheckpointButtons allows.
        b->setEnabled(false);
        right->addWidget(b);
    }
    right->addStretch();
    right->addWidget(close);
    top->addLayout(right);

    connect(m_add, &QPushButton::clicked, this, [this] { runCommand(0); });
    connect(m_remove, &QPushButton::clicked, this, [this] { runCommand(1); });
    connect(m_go, &QPushButton::clicked, this, [this] { runCommand(2); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A clicked name goes into the edit, and the edit's textChanged then reruns UpdateButtons.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { m_name->setText(item->text()); });
    connect(m_name, &QLineEdit::textChanged, this, &TfmCheckpoint::UpdateButtons);
    resize(380, 260);
}

void TfmCheckpoint::SetNames(const QStringList &names)
{
    m_names = names;
    m_list->clear();
    m_list->addItems(names);
    UpdateButtons();
}

void TfmCheckpoint::UpdateButtons()
{
    const TCheckpointButtons b = CheckpointButtons(m_names, CurrentIndex, m_name->text());
    // The list selection follows the row chosen by CheckpointButtons. It is set only when it
    // differs, which avoids needless selection signals.
    if (m_list->currentRow() != b.Selected)
        m_list->setCurrentRow(b.Selected);
    m_add->setEnabled(b.Add);
    m_remove->setEnabled(b.Remove);
    m_go->setEnabled(b.Go);
}

void TfmCheckpoint::runCommand(int command)
{
    // Command is set before accept, so the caller reads it once the dialog returns Accepted; the
    // close button rejects and leaves Command at -1.
    Command = command;
    accept();
}
