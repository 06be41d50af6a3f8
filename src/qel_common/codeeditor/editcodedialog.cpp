/*
 * Shows lines in a modal dialog around a code editor whose class is chosen at run time, and hands
 * back the edited lines on OK. The editor is created through Qt's meta-object system, checked to
 * be a TQELSynEdit, filled with the lines joined by "\n", and placed above a right-aligned
 * OK/Cancel strip. The dialog lives on the stack, so the editor and buttons, all its children, go
 * with it when the function returns or throws.
 */
#include "qel_common/codeeditor/editcodedialog.h"

#include "platform/core/exception.h"
#include "qel_common/codeeditor/tqelsynedit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>
#include <QCoreApplication>

bool EditCodeDialog(const QMetaObject &editorClass, QStringList &lines, const QString &caption)
{
    QDialog form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    form.resize(screen.width() / 2, screen.height() / 2);
    form.move(screen.center() - QPoint(form.width() / 2, form.height() / 2));

    // newInstance needs a Q_INVOKABLE constructor taking a QWidget pointer; without one it gives
    // null, and a null or non-editor object ends in the exception below.
    QObject *created = editorClass.newInstance(Q_ARG(QWidget *, &form));
    auto *editor = qobject_cast<TQELSynEdit *>(created);
    if (!editor) {
        delete created;
        throw qv::Exception(QCoreApplication::translate("editcodedialog", "Класс %1 не является редактором кода").arg(QString::fromLatin1(editorClass.className())));
    }
    editor->Editor->setText(lines.join(QLatin1Char('\n')));

    auto *bottom = new QWidget(&form);
    auto *right = new QWidget(bottom);
    auto *ok = new QPushButton(QStringLiteral("OK"), right);
    auto *cancel = new QPushButton(QCoreApplication::translate("editcodedialog", "Отмена"), right);
    ok->setObjectName(QStringLiteral("btnOK"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // No button is default or auto-default, so QDialog's Enter handling presses neither.
    ok->setAutoDefault(false);
    ok->setDefault(false);
    cancel->setAutoDefault(false);
    const int buttonHeight = ok->sizeHint().height();
    // OK sits at x 2 and Cancel at x 84, each 80 wide, inside a 170-wide panel that the stretch
    // pushes to the right.
    ok->setGeometry(2, 4, 80, buttonHeight);
    cancel->setGeometry(84, 4, 80, buttonHeight);
    right->setFixedSize(170, buttonHeight + 8);
    bottom->setFixedHeight(buttonHeight + 8);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch();
    bottomLayout->addWidget(right);

    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor, 1);
    layout->addWidget(bottom);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    editor->Editor->setFocus();
    if (form.exec() != QDialog::Accepted)
        return false;
    // An empty last line is dropped, e.g. ["a", "b", ""] becomes ["a", "b"]; lines is assigned
    // only here, on OK.
    QStringList edited = editor->Editor->Lines();
    if (!edited.isEmpty() && edited.last().isEmpty())
        edited.removeLast();
    lines = edited;
    return true;
}
