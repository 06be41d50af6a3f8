#pragma once

#include "cards/framework/tzrderivedcontrol.h"

#include <QFlags>

class QToolButton;
class TZRMemGrid;

// A several-link control showing, as an editable in-memory grid, the rows of a query that the hosting
// code gives it (DataSet, a TQELADOQuery, with OnGetParamValue answering its parameters). Whenever the
// card shows an instance the query is filtered by the instance id on its MasterFields and read into
// the grid; while the control is hidden (a tab not shown) it only remembers to read them and does so
// when it is first shown. Nothing writes the rows back: DeletedKeys and the "rec_state" marks of the
// grid are there for the hosting code.
class TZRLookupGrid : public TZRDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")
    Q_PROPERTY(TGridToolbar ToolbarButtons READ ToolbarButtons WRITE SetToolbarButtons)
    Q_PROPERTY(bool ToolbarVisible READ ToolbarVisible WRITE SetToolbarVisible)
    Q_PROPERTY(bool DisableControl READ DisableControl WRITE SetDisableControl)

public:
    enum TGridButton {
        gbExport = 0x1,
        gbInsert = 0x2,
        gbDelete = 0x4,
        gbPost = 0x8,
        gbCancel = 0x10,
        gbFilter = 0x20,
        gbAutoSearch = 0x40,
        gbNewRow = 0x80,
        gbAutoWidth = 0x100,
        gbAutoHeight = 0x200,
        gbGroup = 0x400,
        gbAgregate = 0x800,
        gbFind = 0x1000,
        gbCard = 0x2000,
        gbCustomize = 0x4000,
    };
    Q_DECLARE_FLAGS(TGridToolbar, TGridButton)
    Q_FLAG(TGridToolbar)
    static constexpr int GridButtonCount = 15;

    Q_INVOKABLE explicit TZRLookupGrid(qv::Component *owner);
    ~TZRLookupGrid() override;

    TControlClass GetControlClass() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool IsNull() const override;
    bool GetModified() const override;
    void SetModified(bool Value) override;
    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;
    void SetIdInstance(int Id) override;
    void SetIdBaseType(int Id) override;

    TZRMemGrid *Frame() const;
    TGridToolbar ToolbarButtons() const { return m_toolbarButtons; }
    void SetToolbarButtons(TGridToolbar Value);
    bool ToolbarVisible() const;
    void SetToolbarVisible(bool Value);
    bool DisableControl() const { return m_disableControl; }
    void SetDisableControl(bool Value);
    // The appended "На весь экран" button.
    QToolButton *FullScreenButton() const { return m_fullButton; }
    // The filter text the last instance id gave the query.
    QString FilterText() const { return m_filterText; }
    // Whether rows wait for the control to show.
    bool LoadPending() const { return m_loadPending; }

    // Reads the query's rows into the grid now (the query is closed again, also after a failure).
    void LoadRows();
    // The "Карточка" command: the linked instance through OnOpenLinkedInstance when it can be reached.
    void RecordView(bool &Done);

protected:
    void Initialize() override;
    void CreateControl() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_captionText;
    TGridToolbar m_toolbarButtons;
    bool m_disableControl = false;
    bool m_readOnly = false;
    bool m_loadPending = false;
    QString m_filterText;
    QToolButton *m_fullButton = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TZRLookupGrid::TGridToolbar)
