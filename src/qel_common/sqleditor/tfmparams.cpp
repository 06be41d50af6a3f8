/*
 * Builds and runs a modal dialog that asks values for query parameters. ShowParamsDialog stacks a
 * label and an editor for each item that is not yet Assigned inside the scroll box's Content
 * widget, moving down by a running top offset. It names each editor after the item's list index.
 * After OK it finds each editor again by that name and reads the value back into the item.
 * EditQueryParams turns a query's parameters into such items, picking each editor kind with
 * ParamKindOfFieldType, and copies the answers back to the parameters by name. The Kind switch
 * used for building must match the one used for reading, because the read casts the found widget
 * to the type that kind implies.
 */
#include "qel_common/sqleditor/tfmparams.h"

#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>
#include <QCoreApplication>

using qv::data::FieldType;

namespace {

// Left margin in pixels shared by every label and editor placed in the scroll box.
constexpr int Left = 6;

// Editor names are "c" plus the item's index in the list, so index 3 gives "c3". Skipped Assigned
// items leave gaps and do not shift later names, which keeps the read-back lookup aligned with the
// list.
QString editorName(int index)
{
    return QStringLiteral("c") + QString::number(index);
}

} // namespace

// Makes a dialog of fixed size holding a scroll area above a button row. ShowParamsDialog later
// sizes the content widget and may shrink the height.
TfmParams::TfmParams(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tfmparams", "Ввод параметров"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    pCont = new QScrollArea(this);
    pCont->setObjectName(QStringLiteral("pCont"));
    // With resizing off, Content keeps the size ShowParamsDialog gives it, and the area scrolls
    // once that is taller than the view.
    pCont->setWidgetResizable(false);
    Content = new QWidget;
    Content->setObjectName(QStringLiteral("Content"));
    pCont->setWidget(Content);

    BottomPanel = new QWidget(this);
    btnOK = new QPushButton(QStringLiteral("OK"), BottomPanel);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QCoreApplication::translate("tfmparams", "Отмена"), BottomPanel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout(BottomPanel);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pCont, 1);
    layout->addWidget(BottomPanel);
    setFixedSize(505, 513);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Takes the vertical scroll bar's width off whether or not the bar shows, so content sized to this
// width never needs a horizontal bar.
int TfmParams::InnerWidth() const
{
    return width() - 2 * pCont->frameWidth() - pCont->verticalScrollBar()->sizeHint().width();
}

// Height left for the scroll area: the dialog height minus the button row's preferred height and
// both frame edges.
int TfmParams::InnerHeight() const
{
    return height() - BottomPanel->sizeHint().height() - 2 * pCont->frameWidth();
}

// Types not listed, such as blobs or an unknown type, fall to kind 6 and get a plain line edit.
int ParamKindOfFieldType(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
        return 0;
    case FieldType::Float:
    case FieldType::Currency:
        return 1;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::LargeInt:
        return 2;
    case FieldType::Boolean:
        return 3;
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return 4;
    case FieldType::Date:
    case FieldType::DateTime:
        return 5;
    default:
        return 6;
    }
}

bool ShowParamsDialog(const TQueryParamList &items, const QString &caption)
{
    if (items.empty())
        return false;
    // Parented to the active window so the modal dialog sits over whatever window asked.
    TfmParams form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    // Width given to check boxes, memos and line edits: 25 pixels narrower than the inner width,
    // leaving room on the right.
    const int wide = form.InnerWidth() - 25;
    int top = 6;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TQueryParamRec &item = *items[i];
        // Assigned items get neither label nor editor, and their values stay as they are.
        if (item.Assigned)
            continue;
        // A Boolean item gets no separate label because its check box carries the caption as its
        // own text.
        if (item.Kind != 3) {
            auto *label = new QLabel(item.Caption, form.Content);
            label->adjustSize();
            label->move(Left, top);
            top += label->height() + 2;
        }
        QWidget *editor = nullptr;
        switch (item.Kind) {
        case 1: {
            auto *spin = new QDoubleSpinBox(form.Content);
            // The full double range lets any value be typed, with 6 decimal places shown.
            spin->setRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
            spin->setDecimals(6);
            spin->setMinimumWidth(150);
            editor = spin;
            break;
        }
        case 2: {
            auto *spin = new QSpinBox(form.Content);
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            spin->setMinimumWidth(150);
            editor = spin;
            break;
        }
        case 3:
            editor = new QCheckBox(item.Caption, form.Content);
            editor->setFixedWidth(wide);
            break;
        case 4:
            editor = new QPlainTextEdit(form.Content);
            editor->setFixedSize(wide, 89);
            break;
        case 5: {
            // The date editor starts at today's date.
            auto *date = new QDateEdit(QDate::currentDate(), form.Content);
            date->setCalendarPopup(true);
            date->setMinimumWidth(150);
            editor = date;
            break;
        }
        default:
            editor = new QLineEdit(form.Content);
            editor->setFixedWidth(wide);
            break;
        }
        editor->setObjectName(editorName(static_cast<int>(i)));
        if (!item.Hint.isEmpty())
            editor->setToolTip(item.Hint);
        editor->adjustSize();
        editor->move(Left, top);
        // Each editor advances top by its height plus a 4-pixel gap; labels use a 2-pixel gap.
        top += editor->height() + 4;
    }
    // Content takes the total stacked height. For example, two line-edit items with 20-pixel
    // labels and 24-pixel editors give top = 6 + 22 + 28 + 22 + 28 = 106.
    form.Content->resize(form.InnerWidth(), top);
    // When the content fits, the dialog shrinks to it. With top 106, a 40-pixel button row and
    // 1-pixel frames, the height becomes 106 + 40 + 6 + 2 = 154.
    if (top < form.InnerHeight() + 4)
        form.setFixedHeight(top + form.BottomPanel->sizeHint().height() + 6 + 2 * form.pCont->frameWidth());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());

    // On Cancel or close, false is returned and no item is touched.
    if (form.exec() != QDialog::Accepted)
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        TQueryParamRec &item = *items[i];
        if (item.Assigned)
            continue;
        QWidget *editor = form.Content->findChild<QWidget *>(editorName(static_cast<int>(i)));
        // An editor missing by name is skipped, and that item stays unassigned.
        if (!editor)
            continue;
        switch (item.Kind) {
        case 1:
            item.Value = static_cast<QDoubleSpinBox *>(editor)->value();
            break;
        case 2:
            item.Value = static_cast<QSpinBox *>(editor)->value();
            break;
        case 3:
            item.Value = static_cast<QCheckBox *>(editor)->isChecked();
            break;
        case 4:
            item.Value = static_cast<QPlainTextEdit *>(editor)->toPlainText();
            break;
        case 5:
            // The chosen date becomes a date-time at the start of that day.
            item.Value = static_cast<QDateEdit *>(editor)->date().startOfDay();
            break;
        default:
            item.Value = static_cast<QLineEdit *>(editor)->text();
            break;
        }
        // The item is marked Assigned, so a later call for the same list skips it.
        item.Assigned = true;
    }
    return true;
}

bool EditQueryParams(qv::data::Query &query, const QString &caption)
{
    const qv::data::Parameters &params = query.parameters();
    // A query without parameters counts as success without showing a dialog.
    if (params.isEmpty())
        return true;
    TQueryParamList items;
    for (const auto &p : params) {
        // One item per parameter, keyed by the parameter's name, with the editor kind taken from
        // its data type.
        items.push_back(std::make_unique<TQueryParamRec>(p->name(), p->name(), QCoreApplication::translate("tfmparams", "Значение параметра ") + p->name(),
                                                         QString(), ParamKindOfFieldType(p->dataType())));
    }
    const bool ok = ShowParamsDialog(items, caption.isEmpty() ? QCoreApplication::translate("tfmparams", "Параметры запроса") : caption);
    if (ok) {
        for (const auto &item : items) {
            // Every parameter of that name takes the value, should the list hold a name twice.
            for (const auto &p : params) {
                // Names match case-insensitively, so "ID" and "id" both take the item's value.
                if (p->name().compare(item->Name, Qt::CaseInsensitive) == 0)
                    p->setValue(item->Value);
            }
        }
    }
    return ok;
}
