/*
 * A property inspector: a tree view over a PropertyGridModel whose delegate builds each row's
 * editor from the model's editor kind and flags. The editor is a combo box for choices and
 * references, a plain line for text, or a field with a "..." button for colours, string lists,
 * plug-ins and other dialog rows. setEditorData fills the editor from the model's value text, and
 * setModelData writes it back only when the text changed. The button runs a dialog that writes its
 * value straight to the model. The grid remembers which rows are expanded, by lower-cased path,
 * and re-expands them after each model reset.
 */
#include "platform/designer/propertygrid.h"

#include "platform/controls/colors.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace qv {

namespace {

using InspectorKind = PropertyGridModel::EditorKind;

// The int stored under EditorKindRole, turned back into the model's enum.
InspectorKind inspectorKindOf(const QModelIndex &index)
{
    return InspectorKind(index.data(PropertyGridModel::EditorKindRole).toInt());
}

// A value editor with a "..." button: a line (or, for colours, an editable list of identifiers)
// and the button that opens the row's dialog. Enter commits, Esc reverts, leaving it commits.
class InspectorButtonEditor final : public QWidget {
public:
    // No margins or spacing, so the field and button fill the cell. The background is filled so
    // the row's own text does not show through the editor.
    explicit InspectorButtonEditor(QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        setAutoFillBackground(true);
    }

    // Call once after construction; it creates the button. An editable combo's key events reach
    // its inner line edit, so that line is filtered as well as the combo.
    void setField(QWidget *field, QLineEdit *line)
    {
        m_field = field;
        m_line = line;
        layout()->addWidget(field);
        button = new QToolButton(this);
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(button);
        setFocusProxy(field);
        field->installEventFilter(this);
        if (line && line != field)
            line->installEventFilter(this);
    }

    QString text() const
    {
        if (m_line)
            return m_line->text();
        return {};
    }
    void setText(const QString &text)
    {
        if (m_line)
            m_line->setText(text);
    }
    // With no line at all the text counts as read-only, so setModelData writes nothing for such an
    // editor.
    bool isTextReadOnly() const { return !m_line || m_line->isReadOnly(); }

    QToolButton *button = nullptr;
    // Set while the button's dialog runs, so the focus the dialog takes does not commit and close
    // the editor underneath it.
    bool inDialog = false;
    std::function<void(bool commit)> finish; // commit and close, or close reverting

protected:
    // Enter and Return commit, Esc reverts, and all three keys are consumed. Losing focus commits
    // unless the focus went to a popup (the combo's list), the window lost activation, or the
    // focus stayed inside this editor.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                finishOnce(true);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                finishOnce(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !inDialog) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            QWidget *now = QApplication::focusWidget();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                !(now && (now == this || isAncestorOf(now))))
                finishOnce(true);
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // Several paths can reach here for one editor, such as Enter followed by the focus-out on
    // closing. m_finished lets only the first act, and nothing happens while finish is unset.
    void finishOnce(bool commit)
    {
        if (m_finished || !finish)
            return;
        m_finished = true;
        finish(commit);
    }

    QWidget *m_field = nullptr;
    QLineEdit *m_line = nullptr;
    bool m_finished = false;
};

// The lines of a string list property edited as text.
bool inspectorEditLines(QWidget *parent, const QString &caption, QStringList *lines)
{
    // Modal; on cancel it returns false and leaves lines untouched. On OK the text is split at
    // newlines, so an emptied box gives one empty string, not an empty list.
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QPlainTextEdit(&dialog);
    edit->setPlainText(lines->join(u'\n'));
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 320);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *lines = edit->toPlainText().split(u'\n');
    return true;
}

class InspectorDelegate final : public QStyledItemDelegate {
public:
    InspectorDelegate(PropertyGridModel *model, QWidget *dialogParent, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model), m_dialogParent(dialogParent)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // commitData and closeEditor are signals, which cannot be emitted through a const this.
        auto *self = const_cast<InspectorDelegate *>(this);
        const InspectorKind kind = inspectorKindOf(index);
        const bool dialog = index.data(PropertyGridModel::DialogRole).toBool();
        const bool readOnlyText = index.data(PropertyGridModel::ReadOnlyTextRole).toBool();
        switch (kind) {
        // These kinds get no editor widget from the delegate.
        case InspectorKind::None:
        case InspectorKind::Check:
            return nullptr;
        case InspectorKind::Choice:
        case InspectorKind::Reference: {
            auto *combo = new QComboBox(parent);
            combo->addItems(index.data(PropertyGridModel::ChoicesRole).toStringList());
            // A choice is committed the moment it is picked.
            QObject::connect(combo, &QComboBox::activated, self, [self, combo]() {
                emit self->commitData(combo);
                emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
            });
            return combo;
        }
        // Only a text row without a dialog gets a bare line; every other kind falls through to the
        // button editor.
        case InspectorKind::Text:
            if (!dialog)
                return new QLineEdit(parent);
            break;
        default:
            break;
        }

        auto *editor = new InspectorButtonEditor(parent);
        // Colours use an editable list of identifiers that never inserts typed text. Picking an
        // item commits and closes the composite, because the composite is the delegate's editor,
        // not the combo.
        if (kind == InspectorKind::Color) {
            auto *combo = new QComboBox(editor);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(index.data(PropertyGridModel::ChoicesRole).toStringList());
            QObject::connect(combo, &QComboBox::activated, self, [self, editor]() {
                emit self->commitData(editor);
                emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
            });
            editor->setField(combo, combo->lineEdit());
        } else {
            auto *line = new QLineEdit(editor);
            line->setReadOnly(readOnlyText);
            editor->setField(line, line);
        }
        // A commit emits commitData and then closes with SubmitModelCache; a revert only closes,
        // with RevertModelCache.
        editor->finish = [self, editor](bool commit) {
            if (commit)
                emit self->commitData(editor);
            emit self->closeEditor(editor, commit ? QAbstractItemDelegate::SubmitModelCache
                                                  : QAbstractItemDelegate::RevertModelCache);
        };
        // Rows without a dialog still use the composite, with the button hidden.
        editor->button->setVisible(dialog);
        // A persistent index, because the model may change while the modal dialog runs; runDialog
        // checks it is still valid.
        const QPersistentModelIndex row(index);
        QObject::connect(editor->button, &QToolButton::clicked, self, [self, editor, row, kind]() {
            editor->inDialog = true;
            self->runDialog(row, kind);
            editor->inDialog = false;
            // Closes without commitData: the dialog has already written its own value, and the
            // typed text is dropped.
            emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
        });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = m_model->valueText(index);
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Matches case-insensitively; with no match the first item is shown.
            const int at = combo->findText(text, Qt::MatchFixedString);
            combo->setCurrentIndex(at >= 0 ? at : 0);
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(text);
            line->selectAll();
        } else if (auto *composite = dynamic_cast<InspectorButtonEditor *>(editor)) {
            composite->setText(text);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            text = combo->currentText();
        } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            text = line->text();
        } else if (auto *composite = dynamic_cast<InspectorButtonEditor *>(editor)) {
            // A read-only composite never writes its text back; its value changes only through the
            // dialog.
            if (composite->isTextReadOnly())
                return;
            text = composite->text();
        } else {
            return;
        }
        // Leaving a value as it was is no edit: nothing is written and the host hears nothing.
        if (text == m_model->valueText(index))
            return;
        m_model->setValueText(index, text);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The editor covers the whole cell rectangle.
        editor->setGeometry(option.rect);
    }

private:
    void runDialog(const QPersistentModelIndex &row, InspectorKind kind)
    {
        if (!row.isValid())
            return;
        // Plug-in rows hand the whole edit to the model.
        if (kind == InspectorKind::Plugin) {
            m_model->runPlugin(row);
            return;
        }
        if (kind == InspectorKind::Color) {
            const QColor initial = toQColor(m_model->firstValue(row).toInt());
            const QColor chosen = QColorDialog::getColor(initial, m_dialogParent, PropertyGrid::tr("Цвет"));
            if (!chosen.isValid())
                return;
            // Packs the colour with red in the low byte and blue in bits 16 to 23: pure red gives
            // 0x0000FF and pure blue 0xFF0000. The text then goes through setValueText, the same
            // path as typing.
            const int bgr = (chosen.blue() << 16) | (chosen.green() << 8) | chosen.red();
            m_model->setValueText(row, ColorToString(bgr));
            return;
        }
        if (kind == InspectorKind::StringList) {
            QStringList lines = m_model->firstValue(row).toStringList();
            // The dialog's caption is the row's path.
            if (inspectorEditLines(m_dialogParent, row.data(PropertyGridModel::PathRole).toString(), &lines))
                m_model->setValue(row, lines);
        }
    }

    PropertyGridModel *m_model;
    QWidget *m_dialogParent;
};

} // namespace

PropertyGrid::PropertyGrid(QWidget *parent) : QWidget(parent)
{
    m_model = new PropertyGridModel(this);
    m_model->setDialogParent(this);
    // An empty hook installs the default warning box before anything can report an error.
    setErrorHook({});

    m_view = new QTreeView(this);
    m_view->setModel(m_model);
    // The delegate is owned by the view, while its dialogs are parented to the grid.
    m_view->setItemDelegate(new InspectorDelegate(m_model, this, m_view));
    // CurrentChanged opens a row's editor as soon as the row becomes current.
    m_view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->setAlternatingRowColors(true);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionsMovable(false);
    m_view->setColumnWidth(0, 150);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    connect(m_model, &PropertyGridModel::modified, this, &PropertyGrid::modified);
    connect(m_model, &QAbstractItemModel::modelReset, this, &PropertyGrid::restoreExpanded);
    // Paths are stored lower-cased, so a later reset matches them whatever their case.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        m_expanded.insert(index.data(PropertyGridModel::PathRole).toString().toLower());
    });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        m_expanded.remove(index.data(PropertyGridModel::PathRole).toString().toLower());
    });
}

PropertyGrid::~PropertyGrid() = default;

void PropertyGrid::setErrorHook(PropertyGridModel::ErrorHook hook)
{
    // Any empty hook, not just the constructor's, falls back to a warning box on this widget.
    if (!hook) {
        hook = [this](const QString &message) { QMessageBox::warning(this, tr("Ошибка"), message); };
    }
    m_model->setErrorHook(std::move(hook));
}

void PropertyGrid::setObjects(const QList<QObject *> &objects)
{
    m_model->setObjects(objects);
}

void PropertyGrid::refresh()
{
    m_model->refresh();
}

bool PropertyGrid::hasInspectorFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    // True for the grid itself or any descendant, including an open editor.
    return focus && (focus == this || isAncestorOf(focus));
}

void PropertyGrid::restoreExpanded()
{
    // Expanding changes the set through the expanded() signal: work on a copy.
    const QSet<QString> paths = m_expanded;
    // Descends only into rows it expands, so a remembered row under a collapsed parent stays
    // collapsed.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            if (!m_model->hasChildren(index))
                continue;
            if (paths.contains(index.data(PropertyGridModel::PathRole).toString().toLower())) {
                m_view->expand(index);
                walk(index);
            }
        }
    };
    walk({});
    // Restores the remembered set, so paths of rows absent from this model are kept for later
    // resets.
    m_expanded = paths;
}

} // namespace qv
