/*
 * Puts the grid search command behind a QAction. Update decides whether the action is enabled, and
 * is re-run on each focus change while no control is bound. Execute, on trigger, works out the
 * target, offers each step to the optional hooks, shows the search dialog with the action's kept
 * options and, when confirmed, searches. Target prefers the bound control, then a tree list among
 * the focused widget and its parents, then the focused widget itself.
 */
#include "qel_common/gridactions/search/tdxsearchfind.h"

#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/gridactions/search/tdxsearchdlg.h"
#include "qel_common/gridactions/search/tdxtreelistsearch.h"
#include "qel_common/ui/guardedcall.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

using qv::grid::TreeListControl;

namespace {
bool isEdit(QObject *o)
{
    return qobject_cast<QLineEdit *>(o) || qobject_cast<QPlainTextEdit *>(o) || qobject_cast<QTextEdit *>(o);
}
} // namespace

TdxSearchFind::TdxSearchFind(QObject *parent) : QAction(parent)
{
    // 2 is the contains mode of TdxTreeListSearch::CellMatches, so the dialog first opens with it.
    m_options.Match = 2;
    connect(this, &QAction::triggered, this, [this] { GuardedCall([this] { Execute(); }); });
    // A bound control fixes the target, so focus changes matter only while unbound.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_control == nullptr)
            Update();
    });
    // Being queued, the first Update runs once the event loop resumes, after any derived
    // constructor has finished, so overridden virtual lookups are already in effect.
    QMetaObject::invokeMethod(this, [this] { Update(); }, Qt::QueuedConnection);
}

void TdxSearchFind::SetControl(QWidget *control)
{
    // Null unbinds; a widget of any other kind is ignored and the earlier binding stays.
    if (control == nullptr || qobject_cast<TreeListControl *>(control) || isEdit(control))
        m_control = control;
    Update();
}

QWidget *TdxSearchFind::GetTargetControl(QObject *target) const
{
    return qobject_cast<QWidget *>(target);
}

TreeListControl *TdxSearchFind::GetTreeListControl(QObject *target) const
{
    return qobject_cast<TreeListControl *>(target);
}

QObject *TdxSearchFind::Target() const
{
    if (m_control != nullptr)
        return m_control;
    // Walks from the focused widget up to its window, so focus on an editor inside a grid still
    // finds the grid.
    for (QWidget *w = QApplication::focusWidget(); w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *control = qobject_cast<TreeListControl *>(w))
            return control;
    }
    // No tree list on the way up: the focused widget itself, which may be null.
    return QApplication::focusWidget();
}

bool TdxSearchFind::HandlesTarget(QObject *target)
{
    QObject *candidate = m_control != nullptr ? m_control.data() : target;
    // With a bound control only that control counts, and only when it is also the target being
    // asked about.
    bool result = GetTreeListControl(candidate) != nullptr && (m_control == nullptr || candidate == target);
    if (OnHandlesTarget)
        OnHandlesTarget(this, target, result);
    return result;
}

void TdxSearchFind::UpdateTarget(QObject *target)
{
    bool done = false;
    if (OnUpdateTarget)
        OnUpdateTarget(this, target, done);
    // A hook that reports done replaces the built-in enabling.
    if (done)
        return;
    TreeListControl *control = GetTreeListControl(target);
    // Enabled only with at least one top-level node, so an empty list cannot be searched.
    setEnabled(control != nullptr && control->topNodeCount() > 0);
}

bool TdxSearchFind::ShowSearchDialog(TreeListControl *control)
{
    return ::ShowSearchDialog(control, m_style, m_registryPath, m_options);
}

void TdxSearchFind::ExecuteTarget(QObject *target)
{
    bool done = false;
    if (OnExecuteTarget)
        OnExecuteTarget(this, target, done);
    // A hook that reports done replaces the dialog and the search.
    if (done)
        return;
    if (TreeListControl *control = GetTreeListControl(target)) {
        if (ShowSearchDialog(control))
            Search(control);
    }
}

void TdxSearchFind::Search(QWidget *control)
{
    if (auto *list = qobject_cast<TreeListControl *>(control)) {
        TdxTreeListSearch::Search(list, m_options);
        return;
    }
    // An edit control: the text from the caret on.
    const Qt::CaseSensitivity cs = m_options.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (auto *line = qobject_cast<QLineEdit *>(control)) {
        // Searches from the caret; setSelection leaves the caret after the match, so a repeated
        // search moves on. Example: text "abcabc", caret 0, text "bc" selects 1–2 with the caret
        // at 3, and the next search finds 4.
        const qsizetype at = line->text().indexOf(m_options.Text, line->cursorPosition(), cs);
        if (at >= 0)
            line->setSelection(static_cast<int>(at), static_cast<int>(m_options.Text.size()));
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        // find starts at the text cursor and goes forward; the empty flag set means a
        // case-insensitive search.
        plain->find(m_options.Text, m_options.CaseSensitive ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags());
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->find(m_options.Text, m_options.CaseSensitive ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags());
    }
}

bool TdxSearchFind::Update()
{
    QObject *target = Target();
    if (target == nullptr || !HandlesTarget(target)) {
        setEnabled(false);
        return false;
    }
    UpdateTarget(target);
    return true;
}

bool TdxSearchFind::Execute()
{
    QObject *target = Target();
    if (target == nullptr || !HandlesTarget(target))
        return false;
    ExecuteTarget(target);
    return true;
}
