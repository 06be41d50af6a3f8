#pragma once

#include "qel_common/gridframe/tgridactions.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QFrame>

#include <functional>

class QToolBar;
class TADODeleteDataset;
class TADOInsertDataset;
class TCancelDataSet;
class TdxDBControlCollapse;
class TdxDBControlExpand;
class TdxDBControlMultiselect;
class TdxDBGridAutoFilter;
class TdxDBGridAutoHeight;
class TdxDBGridAutoSearch;
class TdxDBGridAutoWidth;
class TdxDBGridCustomize;
class TdxDBGridFooter;
class TdxDBGridGroups;
class TdxDBGridNewItemRow;
class TdxDBGridSave;
class TdxDBGridShowGrid;
class TdxRecordViewAction;
class TdxSearchFind;
class TPostDataSet;
class TRefreshDataSet;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
}

// A ready-made data grid with its toolbar, for windows that embed it or create it at run time. The grid
// `Grid` shows the data set of the data source `dsGrid` (give it one with dsGrid->setDataSet). Every
// action of the frame works on this grid and data source only, and its shortcut works while the focus is
// inside the frame. A command hidden by SetGridActions is off together with its shortcut.
//
// A new frame shows all 18 commands. Callers that only let the user look at or pick rows switch the
// toolbar to the commands they want (SetGridActions) and the grid's options to what they allow.
class TfrmGrid : public QFrame {
    Q_OBJECT

public:
    // Replaces the record card: called with the frame as Sender.
    using TNotifyEvent = std::function<void(QObject *sender)>;
    // Asked before a cell editor opens: called with the frame as Sender; clearing allow keeps it closed.
    using TEditingEvent = std::function<void(QObject *sender, bool &allow)>;

    explicit TfrmGrid(QWidget *parent = nullptr);
    ~TfrmGrid() override;

    // The commands shown now.
    TGridActions GridActions() const { return m_actions; }
    // Shows exactly the toolbar commands of the set (the separators stay); a hidden command's shortcut
    // does nothing.
    void SetGridActions(TGridActions actions);
    // Installs the handler that replaces the built-in record card (F12, the double click); an empty
    // handler brings the card back.
    void SetOnRecordView(TNotifyEvent handler) { m_onRecordView = std::move(handler); }
    // Installs the check asked whenever the grid is about to edit a cell; without one the grid decides
    // alone.
    void SetOnEditing(TEditingEvent handler) { m_onEditing = std::move(handler); }
    // Replaces what a double click on a record does (by default: the record card when its command is
    // shown); an empty handler restores the default.
    void SetOnDblClick(TNotifyEvent handler) { m_onDblClick = std::move(handler); }
    // Closes the dialog that holds the frame with OK (nothing when the frame is in no dialog).
    void CloseWithOk();

    // The toolbar command of a member of TGridAction.
    QAction *GridAction(TGridAction action) const { return m_byMember[action]; }

    QToolBar *ToolBar;
    qv::grid::DBGrid *Grid;
    qv::data::DataSource *dsGrid;

    TdxDBGridSave *aSave;
    TRefreshDataSet *aRefresh;
    TADOInsertDataset *aInsert;
    TADODeleteDataset *aDelete;
    TPostDataSet *aPost;
    TCancelDataSet *aCancel;
    TdxSearchFind *aFind;
    TdxDBGridAutoSearch *aAutoSearch;
    TdxDBGridAutoFilter *aAutoFilter;
    TdxDBGridGroups *aGroups;
    TdxDBGridFooter *aFooter;
    TdxDBControlMultiselect *aMultiselect;
    TdxDBGridNewItemRow *aNewItemRow;
    TdxDBGridAutoWidth *aAutoWidth;
    TdxDBGridAutoHeight *aAutoHeight;
    TdxDBGridShowGrid *aShowGrid;
    TdxRecordViewAction *aRecView;
    TdxDBGridCustomize *aCustomize;
    TdxDBControlExpand *aExpand;
    TdxDBControlCollapse *aCollapse;
    QAction *dxEditSelectAll1;

private:
    void GridDblClick();

    TGridActions m_actions;
    QAction *m_byMember[GridActionCount] = {};
    TNotifyEvent m_onRecordView;
    TEditingEvent m_onEditing;
    TNotifyEvent m_onDblClick;
};

// A 24×24 toolbar picture of a grid command drawn as a short glyph ("+", "Σ", "ab"...) in a colour, for
// the commands that have no drawing of their own.
QIcon GridCommandIcon(const QString &glyph, const QColor &colour);
