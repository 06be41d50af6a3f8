/*
 * A resizable text form: a plain-text memo above save, OK and Cancel. The caller may limit the
 * text length, read and add lines, and show the save button. An event filter on the memo lets
 * Ctrl+A and Ctrl+S reach previewKey before the memo handles them, and every text change trims the
 * text back to the limit. Saving asks for a file name and writes the lines, and a qv::Exception is
 * reported in an error box.
 */
#include "qel_common/ui/tfminputtext.h"

#include "platform/core/exception.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/util/utils.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QCoreApplication>

TfmInputText::TfmInputText(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fmInputText"));
    setWindowTitle(QCoreApplication::translate("tfminputtext", "Текст"));
    resize(520, 360);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    BitBtn3 = new QPushButton(QCoreApplication::translate("tfminputtext", "Сохранить"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // The save button stays hidden until the caller shows it; until then Ctrl+S does nothing.
    BitBtn3->setVisible(false);
    BitBtn2 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // OK and Cancel never become the default button, so Enter does not accept or reject the form.
    BitBtn2->setDefault(false);
    BitBtn2->setAutoDefault(false);
    BitBtn1 = new QPushButton(QCoreApplication::translate("tfminputtext", "Отмена"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    // Only qv::Exception is caught and shown; any other exception passes through the slot.
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        try {
            saveToFile();
        } catch (const qv::Exception &e) {
            ShowError(e.message());
        }
    });
    Memo1->installEventFilter(this);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TfmInputText::enforceMaxLength);
}

void TfmInputText::setMaxLength(int maxLength)
{
    // A negative value is clamped to 0, which means no limit; a positive limit applies at once to
    // the text already there.
    m_maxLength = qMax(0, maxLength);
    enforceMaxLength();
}

void TfmInputText::enforceMaxLength()
{
    if (m_maxLength <= 0)
        return;
    const QString text = Memo1->toPlainText();
    if (text.size() <= m_maxLength)
        return;
    QTextCursor cursor = Memo1->textCursor();
    // The cursor keeps its place but goes no further than the new end: at 120 with a limit of 100
    // it ends at 100.
    const int position = qMin(cursor.position(), m_maxLength);
    // The blocker stops setPlainText from emitting textChanged, which would re-enter this method
    // and also reach any other listener.
    const QSignalBlocker block(Memo1);
    Memo1->setPlainText(text.left(m_maxLength));
    cursor = Memo1->textCursor();
    cursor.setPosition(position);
    Memo1->setTextCursor(cursor);
}

QStringList TfmInputText::lines() const
{
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    // "a\nb\n" gives ["a","b"] because a single trailing empty line is dropped, while "a\n\n"
    // gives ["a",""].
    QStringList result = text.split(u'\n');
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

void TfmInputText::appendLines(const QStringList &lines)
{
    // Each line becomes its own paragraph after the existing text, and each append runs the length
    // limit.
    for (const QString &line : lines)
        Memo1->appendPlainText(line);
}

bool TfmInputText::saveToFile()
{
    QString fileName;
    // Returns false, writing nothing, when the save dialog is cancelled.
    if (!ExecuteSaveDialog(QCoreApplication::translate("tfminputtext", "Сохранение"), QCoreApplication::translate("tfminputtext", "Текстовые файлы|*.txt|Все файлы|*.*"),
                           QStringLiteral("txt"), true, fileName))
        return false;
    // The saved text ends with one newline unless it is empty.
    QString text = lines().join(u'\n');
    if (!text.isEmpty())
        text += u'\n';
    WriteTextFile(fileName, text, false);
    return true;
}

bool TfmInputText::previewKey(QKeyEvent *event)
{
    // Only plain Ctrl counts, so Ctrl+Shift+A reaches the memo unchanged.
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    if (event->key() == Qt::Key_A) {
        Memo1->selectAll();
        return true;
    }
    if (event->key() == Qt::Key_S) {
        // Ctrl+S is consumed even while the save button is hidden, so the memo never receives it.
        if (BitBtn3->isVisible())
            BitBtn3->click();
        return true;
    }
    return false;
}

void TfmInputText::keyPressEvent(QKeyEvent *event)
{
    if (!previewKey(event))
        QDialog::keyPressEvent(event);
}

bool TfmInputText::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the memo's key presses before the memo itself; returning true keeps the memo
    // from handling Ctrl+A and Ctrl+S on its own.
    if (watched == Memo1 && event->type() == QEvent::KeyPress && previewKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
