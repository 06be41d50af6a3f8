#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"

#include <functional>

namespace qv::grid {
class DBTreeListControl;
}

// Called when the footer needs every record of a control that does not hold them; it may load them.
using TGridLoadAllRecordsEvent = std::function<void(QObject *sender, qv::grid::DBTreeListControl *target)>;

// "Итоги...": sets the footer summary of the focused column and whether the footer (and, in a grid, the
// group footers) show, through the dialog "Настройка итогов". Enabled for a data grid or data tree
// list with a visible focused column and a key field (while it navigates its data set); a grid must
// hold all its records or be allowed to load them (CanLoadAllRecords). Checked while the footer shows a
// summary for the focused column.
class TdxDBGridFooter : public TdxDBControlAction {
    Q_OBJECT
    Q_PROPERTY(bool CanLoadAllRecords READ CanLoadAllRecords WRITE setCanLoadAllRecords)

public:
    explicit TdxDBGridFooter(QObject *parent = nullptr);

    bool CanLoadAllRecords() const { return m_canLoadAllRecords; }
    void setCanLoadAllRecords(bool on) { m_canLoadAllRecords = on; }

    TGridLoadAllRecordsEvent OnLoadAllRecords;

    // The footer format that a numeric column without one gets.
    static const QString NumericFooterFormat;

protected:
    void UpdateControl(qv::grid::TreeListControl *control) override;
    void ExecuteControl(qv::grid::TreeListControl *control) override;

private:
    bool m_canLoadAllRecords = false;
};
