/*
 * A checkable action that edits a data grid's or data tree list's footer summary through
 * TfmFooterSet. UpdateControl decides availability from the focused column, the key field and, for
 * a grid, record loading. ExecuteControl applies the dialog's kind and footer visibility inside a
 * beginUpdate/endUpdate pair and loads all records when needed. It also mirrors the choice into a
 * grid's default summary group and reloads data for a real summary.
 */
#include "qel_common/gridactions/view/tdxdbgridfooter.h"

#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/summarygroup.h"
#include "qel_common/gridactions/view/tfmfooterset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

using qv::grid::DBGrid;
using qv::grid::DBTreeList;
using qv::grid::DBTreeListControl;
using qv::grid::GridColumn;
using qv::grid::SummaryGroup;
using qv::grid::SummaryKind;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

const QString TdxDBGridFooter::NumericFooterFormat = QStringLiteral("### ### ### ### ### ### ### ##0.00");

TdxDBGridFooter::TdxDBGridFooter(QObject *parent) : TdxDBControlAction(parent)
{
    SetCaptionHint(this, QCoreApplication::translate("tdxdbgridfooter", "Итоги..."), QCoreApplication::translate("tdxdbgridfooter", "Итоги...|Настройка итогов по выбранной колонке"));
    setCheckable(true);
}

void TdxDBGridFooter::UpdateControl(TreeListControl *control)
{
    auto *data = qobject_cast<DBTreeListControl *>(control);
    GridColumn *focused = control->focusedColumn();
    bool enabled = false;
    if (data != nullptr && (qobject_cast<DBGrid *>(control) != nullptr || qobject_cast<DBTreeList *>(control) != nullptr)) {
        // A visible focused column is required. The control must also not navigate its data set
        // without a key field: an empty key field with CanNavigation set disables the action.
        enabled = focused != nullptr && focused->visible() &&
                  !(data->keyField().isEmpty() && control->testOption(TreeListOption::CanNavigation));
        // A grid also needs every record in hand, or permission to load them.
        if (qobject_cast<DBGrid *>(control) != nullptr)
            enabled = enabled && (control->holdsAllRecords() || m_canLoadAllRecords);
    }
    setEnabled(enabled);
    // enabled is tested first, which guarantees focused is non-null before summaryFooterType is
    // read.
    setChecked(enabled && control->showFooter() && focused->summaryFooterType() != SummaryKind::None);
}

void TdxDBGridFooter::ExecuteControl(TreeListControl *control)
{
    auto *data = qobject_cast<DBTreeListControl *>(control);
    if (data == nullptr)
        return;
    TfmFooterSet dialog(control->window());
    const QList<GridColumn *> visible = control->visibleColumns();
    GridColumn *focused = control->focusedColumn();
    for (GridColumn *c : visible)
        dialog.edCol->addItem(c->caption());
    // indexOf gives -1 when there is no focused column or it is not visible, leaving the combo
    // with no selection.
    dialog.edCol->setCurrentIndex(static_cast<int>(visible.indexOf(focused)));
    if (focused != nullptr) {
        dialog.edType->setCurrentIndex(static_cast<int>(focused->summaryFooterType()));
        dialog.setWindowTitle(QCoreApplication::translate("tdxdbgridfooter", "Итоги для ") + focused->caption());
    } else {
        dialog.edType->setCurrentIndex(-1);
    }
    dialog.cbShow->setChecked(control->showFooter());
    if (dialog.exec() != QDialog::Accepted || dialog.edCol->currentIndex() < 0)
        return;
    GridColumn *column = visible.value(dialog.edCol->currentIndex());
    if (column == nullptr)
        return;
    const bool show = dialog.cbShow->isChecked();
    // qMax turns "no selection" (-1) into index 0, the first item, "Нет итогов".
    const auto kind = static_cast<SummaryKind>(qMax(0, dialog.edType->currentIndex()));
    if (column->summaryFooterFormat().isEmpty() && column->field() != nullptr && !column->isLookup() &&
        qv::data::isNumericType(column->field()->dataType()))
        column->setSummaryFooterFormat(NumericFooterFormat);

    // From here on, every return path, including the early ones below, runs End's destructor,
    // which closes the update block and refreshes the action. The kind and footer visibility are
    // already applied even when such a return follows.
    control->beginUpdate();
    struct End {
        TreeListControl *c;
        TdxDBGridFooter *a;
        ~End()
        {
            c->endUpdate();
            a->Update();
        }
    } end{control, this};
    column->setSummaryFooterType(kind);
    control->setShowFooter(show);
    bool loadedAndResolved = false;
    // The footer is being shown over a control that holds only part of its records. Without
    // CanLoadAllRecords the work stops here, and a grid's summary group is left untouched.
    if (show && !control->holdsAllRecords()) {
        if (!m_canLoadAllRecords)
            return;
        // The handler may load the records; if the control still lacks some afterwards, nothing
        // more is done.
        if (OnLoadAllRecords) {
            OnLoadAllRecords(this, data);
            if (!control->holdsAllRecords())
                return;
        } else {
            // Without a handler the control is switched to load all records. A summary field that
            // is empty, or that names a column, counts as resolved and skips the final reload.
            control->setOption(TreeListOption::LoadAllRecords, true);
            const QString &summaryField = column->summaryFooterField();
            loadedAndResolved = summaryField.isEmpty() || control->columnByFieldName(summaryField) != nullptr;
        }
    }
    if (auto *grid = qobject_cast<DBGrid *>(control)) {
        SummaryGroup *group = grid->defaultSummaryGroup();
        grid->setShowRowFooter(show);
        if (show) {
            SummaryGroup::Item item;
            // An existing item keeps its other settings and gets only the new kind. A new item
            // takes the column's name and current footer format.
            if (const SummaryGroup::Item *existing = group->itemOf(column->objectName()))
                item = *existing;
            else
                item = {column->objectName(), QString(), column->summaryFooterFormat(), SummaryKind::None};
            item.kind = kind;
            group->setItem(item);
        } else {
            group->removeItem(column->objectName());
        }
    }
    // Example: footer shown, kind "Сумма", all records already held. loadedAndResolved stays
    // false, so the data is reloaded.
    if (show && kind != SummaryKind::None && !loadedAndResolved)
        data->reloadData();
}
