/*
 * Lays out a small prompt form by hand with fixed geometries: a wrapped label, then either the
 * editable list or the password edit in the same place, then OK and Cancel at the right. The
 * caller shows one of the two controls before exec. showEvent then calls ArrangeControls, which
 * checks which control is visible, sizes the form and centres it on the primary screen.
 * InputListValue and InputPassword build the form on the stack, parented to the active window, and
 * return its text only when it is accepted.
 */
#include "qel_common/ui/tfminputdlg.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <QCoreApplication>

namespace {

constexpr int Margin = 8;       // the label's left, kept as the margin on every side
constexpr int EditWidth = 250;  // the controls' width before the form sizes itself
constexpr int ButtonWidth = 75;

// Falls back to 1024 pixels when there is no primary screen.
int screenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 1024;
}

} // namespace

TfmInputDlg::TfmInputDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Input Dialog"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    cbList = new QComboBox(this);
    cbList->setObjectName(QStringLiteral("cbList"));
    cbList->setEditable(true);
    // NoInsert keeps typed text out of the list, yet it stays the current text that InputListValue
    // returns.
    cbList->setInsertPolicy(QComboBox::NoInsert);
    // Both controls start hidden; ArrangeControls uses isHidden on the list to tell which one the
    // caller showed.
    cbList->hide();

    EditPass = new QLineEdit(this);
    EditPass->setObjectName(QStringLiteral("EditPass"));
    EditPass->setEchoMode(QLineEdit::Password);
    EditPass->hide();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QCoreApplication::translate("tfminputdlg", "Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbList, &QComboBox::activated, this, &TfmInputDlg::itemChosen);
}

void TfmInputDlg::ArrangeControls()
{
    const QFontMetrics fm(font());
    // Both controls share one place, so they share the taller of their heights.
    const int editHeight = std::max(cbList->sizeHint().height(), EditPass->sizeHint().height());
    // The label gets room for two lines of text.
    const int labelHeight = fm.lineSpacing() * 2;
    const int editTop = Margin + labelHeight + 4;
    const bool listMode = !cbList->isHidden();

    int controlWidth = EditWidth;
    if (listMode) {
        int widest = EditWidth;
        for (int i = 0; i < cbList->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(cbList->itemText(i)));
        // The control is the widest item plus 35 pixels, capped at half the screen width: items
        // 400 pixels wide give 435 on a 1920-pixel screen and 400 on an 800-pixel one.
        controlWidth = std::min(widest + 35, screenWidth() / 2);
        // The drop-down view is at least as wide as the widest item even when the box itself is
        // capped.
        cbList->view()->setMinimumWidth(widest);
    }
    int innerWidth = Margin + controlWidth + Margin;

    const QString prompt = Label1->text();
    // The wrapped prompt should fit in two lines, so half its text must fit in one: a first half
    // 300 pixels wide gives 315, above 250, so the controls become 315 wide and the form 331.
    const int wanted = fm.horizontalAdvance(prompt.left(prompt.size() / 2)) + 15;
    if (wanted > innerWidth - 2 * Margin) {
        controlWidth = wanted;
        innerWidth = 2 * Margin + wanted;
    }
    Label1->setGeometry(Margin, Margin, innerWidth - 2 * Margin, labelHeight);
    cbList->setGeometry(Margin, editTop, controlWidth, editHeight);
    EditPass->setGeometry(Margin, editTop, controlWidth, editHeight);

    const int buttonHeight = btnOK->sizeHint().height();
    const int buttonTop = editTop + editHeight + 4;
    // Cancel is right-aligned inside the margin, and OK sits 2 pixels to its left.
    btnCancel->setGeometry(innerWidth - Margin - ButtonWidth, buttonTop, ButtonWidth, buttonHeight);
    btnOK->setGeometry(btnCancel->x() - 2 - ButtonWidth, buttonTop, ButtonWidth, buttonHeight);
    // The fixed height ends 2 pixels below the buttons.
    setFixedSize(innerWidth, buttonTop + buttonHeight + 2);
}

void TfmInputDlg::showEvent(QShowEvent *event)
{
    // Layout runs on every show, after the caller has set the prompt, the items and the visible
    // control.
    ArrangeControls();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfmInputDlg::itemChosen(int index)
{
    const QString text = cbList->itemText(index);
    // A text wider than the box shows in full as its hint.
    if (QFontMetrics(cbList->font()).horizontalAdvance(text) > cbList->width() - 35)
        cbList->setToolTip(text);
    else
        cbList->setToolTip(QString());
}

QString InputListValue(const QString &caption, const QString &prompt, const QStringList &items, int selectIndex,
                       bool sorted)
{
    TfmInputDlg form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.Label1->setText(prompt);
    form.cbList->show();

    // order holds the original indices, and each item stores its index as data, so selectIndex
    // still finds its item after sorting.
    QList<int> order;
    for (int i = 0; i < items.size(); ++i)
        order.append(i);
    if (sorted) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // stable_sort keeps items that the case-insensitive collator treats as equal in their
        // original order.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return collator.compare(items.at(a), items.at(b)) < 0; });
    }
    for (int i : order)
        form.cbList->addItem(items.at(i), i);
    if (form.cbList->count() > 0) {
        int current = 0;
        // A negative or unmatched selectIndex leaves the first item as shown.
        if (selectIndex >= 0) {
            const int found = form.cbList->findData(selectIndex);
            if (found >= 0)
                current = found;
        }
        form.cbList->setCurrentIndex(current);
    }
    if (form.exec() != QDialog::Accepted)
        return QString();
    // Returns the current text, which may be typed text that is not among the items.
    return form.cbList->currentText();
}

QString InputPassword(const QString &caption, const QString &prompt, int maxLength)
{
    TfmInputDlg form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.Label1->setText(prompt);
    form.EditPass->show();
    // Zero or less keeps QLineEdit's default limit.
    if (maxLength > 0)
        form.EditPass->setMaxLength(maxLength);
    // Focus is set before exec, so typing goes straight into the edit.
    form.EditPass->setFocus();
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.EditPass->text();
}
