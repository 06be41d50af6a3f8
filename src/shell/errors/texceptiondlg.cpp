/*
 * Builds an error dialog in code: an icon, a read-only message sized to its text, an OK button, a
 * details button and a hidden details panel with a text area and a send row. OK and Escape reject
 * the dialog; Send and an unmodified Enter accept it, unless Enter lands on a focused button,
 * which then clicks. SetMessage, SetSendVisible and ToggleDetails each refit the fixed-size dialog
 * after changing content. A key filter installed on the dialog and its children handles the
 * keyboard.
 */
#include "shell/errors/texceptiondlg.h"

#include "shell/main/tapplication.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString exceptionDlgDetailsCaption(bool shown)
{
    // The arrows point the way the next click will go: "<<" while the details are shown.
    return shown ? QCoreApplication::translate("TExceptionDlg", "<< Подробности")
                 : QCoreApplication::translate("TExceptionDlg", "Подробности >>");
}

} // namespace

TExceptionDlg::TExceptionDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptionDlg"));
    // Falls back to the application's display name when TApplication::Title() is empty.
    setWindowTitle(TApplication::Title().isEmpty() ? QGuiApplication::applicationDisplayName() : TApplication::Title());
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    // With a fixed size constraint, the dialog always takes its layout's size hint, so showing or
    // hiding parts resizes it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(8, 8, 8, 8);

    UpperPanel = new QWidget(this);
    UpperPanel->setObjectName(QStringLiteral("UpperPanel"));
    auto *upper = new QHBoxLayout(UpperPanel);
    upper->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(UpperPanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    Image1->setFixedSize(32, 32);
    upper->addWidget(Image1, 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    // A frameless, transparent, read-only text edit without scroll bars or wrapping; SetMessage
    // sets its size to fit the lines.
    Label1 = new QTextEdit(UpperPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setReadOnly(true);
    Label1->setFrameShape(QFrame::NoFrame);
    Label1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label1->setLineWrapMode(QTextEdit::NoWrap);
    Label1->document()->setDocumentMargin(0);
    Label1->viewport()->setAutoFillBackground(false);
    Label1->setAutoFillBackground(false);
    Label1->setMinimumHeight(32);
    right->addWidget(Label1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QCoreApplication::translate("TExceptionDlg", "ОК"), UpperPanel);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(exceptionDlgDetailsCaption(false), UpperPanel);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Not auto-default, so focusing this button does not take Enter's default role from Button1.
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    right->addLayout(buttons);
    upper->addLayout(right);
    layout->addWidget(UpperPanel);

    DetailsPanel = new QWidget(this);
    DetailsPanel->setObjectName(QStringLiteral("DetailsPanel"));
    auto *details = new QVBoxLayout(DetailsPanel);
    details->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(DetailsPanel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(170);
    details->addWidget(Memo1);
    SendRow = new QWidget(DetailsPanel);
    SendRow->setObjectName(QStringLiteral("SendRow"));
    auto *send = new QHBoxLayout(SendRow);
    send->setContentsMargins(0, 0, 0, 0);
    send->addStretch();
    Button3 = new QPushButton(QCoreApplication::translate("TExceptionDlg", "Отправить"), SendRow);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    send->addWidget(Button3);
    details->addWidget(SendRow);
    // Hidden at the start; DetailsShown reads this hidden state.
    DetailsPanel->hide();
    layout->addWidget(DetailsPanel);

    // OK rejects and Send accepts, so the dialog's result tells the two apart.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &TExceptionDlg::ToggleDetails);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);

    installEventFilter(this);
    // Only widgets that exist at this point get the filter.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

TExceptionDlg::~TExceptionDlg() = default;

int TExceptionDlg::MessageLineHeight() const
{
    // The height of "Yy" covers both ascenders and descenders, and serves as the height of one
    // line.
    return QFontMetrics(Label1->font()).boundingRect(QStringLiteral("Yy")).height();
}

void TExceptionDlg::SetMessage(const QString &text)
{
    QString normal = text;
    // CRLF is replaced before lone CR, so "a\r\nb" gives one line break, not two.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    const QStringList lines = normal.split(u'\n');
    Label1->setPlainText(normal);
    QTextOption option = Label1->document()->defaultTextOption();
    // A single line is centred; several lines are left-aligned.
    option.setAlignment(lines.size() > 1 ? Qt::AlignLeft : Qt::AlignHCenter);
    Label1->document()->setDefaultTextOption(option);
    const QFontMetrics metrics(Label1->font());
    int width = 260;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line) + 8);
    // Width is the widest line plus 8, at least 260 and at most 600. A 400-pixel line gives 408,
    // and a 700-pixel line gives 600.
    Label1->setFixedWidth(std::min(width, 600));
    // Three lines of 16 pixels give 48; a single line gives the 32-pixel minimum.
    Label1->setFixedHeight(std::max(32, MessageLineHeight() * int(lines.size())));
    fitSize();
}

void TExceptionDlg::SetSendVisible(bool visible)
{
    SendRow->setVisible(visible);
    fitSize();
}

bool TExceptionDlg::DetailsShown() const
{
    // isHidden reflects the panel's own state even while the dialog itself is not shown, which
    // isVisible would not.
    return !DetailsPanel->isHidden();
}

void TExceptionDlg::ToggleDetails()
{
    const bool show = !DetailsShown();
    DetailsPanel->setVisible(show);
    Button2->setText(exceptionDlgDetailsCaption(show));
    fitSize();
}

void TExceptionDlg::fitSize()
{
    // Activating the layout first makes adjustSize use the new size hints.
    if (layout() != nullptr)
        layout()->activate();
    adjustSize();
}

bool TExceptionDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad modifier is dropped, so keypad Enter counts as unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Outside the details text area, Ctrl+C copies the whole message. Inside the area, the key
    // passes on so the selection is copied as usual.
    if (key->key() == Qt::Key_C && mods == Qt::ControlModifier && watched != Memo1) {
        QApplication::clipboard()->setText(Label1->toPlainText());
        return true;
    }
    if (key->key() == Qt::Key_A && mods == Qt::ControlModifier && watched == Memo1) {
        Memo1->selectAll();
        return true;
    }
    // Other key combinations with modifiers pass through unchanged.
    if (mods != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // A focused button acts on Enter and sets its own result: "ОК" still closes without sending.
        if (auto *button = qobject_cast<QPushButton *>(watched); button != nullptr && button->isVisible()) {
            button->click();
            return true;
        }
        // Enter anywhere else, or on a hidden button, accepts the dialog.
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
