/*
 * Shows rows of a query, the base control's DataSet when it is a TQELADOQuery, in a memory grid
 * frame; the rows are copied into the frame's table and the query is closed again. SetIdInstance
 * fills the query's parameters, filters on the master field and then loads the rows at once if the
 * frame is showing, or marks them pending until the frame's Show event. Read-only state lives on
 * the frame's table and grid and modified state on the frame. RecordView opens a row's linked
 * instance by its numeric key.
 */
#include "cards/related/tzrlookupgrid.h"

#include "cards/framework/ecarderror.h"
#include "cards/related/tzrmemgrid.h"
#include "cards/framework/zrbuttonicon.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/memorytable.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "qel_common/ui/uihelpers.h"

#include <QAction>
#include <QEvent>
#include <QToolBar>
#include <QToolButton>

TZRLookupGrid::TZRLookupGrid(qv::Component *owner) : TZRDerivedControl(owner)
{
    // Sets each of the GridButtonCount bits, so every toolbar button starts visible; with 4
    // buttons the set is 1|2|4|8.
    for (int i = 0; i < GridButtonCount; ++i)
        m_toolbarButtons |= TGridButton(1 << i);
}

TZRLookupGrid::~TZRLookupGrid()
{
    if (TZRMemGrid *frame = Frame()) {
        // These callbacks capture this, so they are cleared to keep the frame from calling them
        // after this object is gone.
        frame->OnOwnerChange = nullptr;
        frame->OnOwnerEnter = nullptr;
        frame->OnRecordView = nullptr;
    }
}

TZRComponent::TControlClass TZRLookupGrid::GetControlClass() const
{
    return &ControlClassOf<TZRMemGrid>;
}

TZRMemGrid *TZRLookupGrid::Frame() const
{
    return qobject_cast<TZRMemGrid *>(Control());
}

void TZRLookupGrid::Initialize()
{
    TZRDerivedControl::Initialize();
    FreeCaptionLabel();
    ArrangeControls();
}

void TZRLookupGrid::CreateControl()
{
    TZRDerivedControl::CreateControl();
    TZRMemGrid *frame = Frame();
    frame->Modified = false;
    frame->OnRecordView = [this](QObject *, bool &done) { RecordView(done); };
    frame->OnOwnerChange = [this] { Change(); };
    // Entering the frame re-applies the current read-only state to the grid's editing option and
    // to the delete action.
    frame->OnOwnerEnter = [this] { SetReadOnly(GetReadOnly()); };
    m_fullButton = new QToolButton(frame->ToolBar1);
    m_fullButton->setObjectName(QStringLiteral("FULL"));
    m_fullButton->setToolTip(tr("На весь экран"));
    m_fullButton->setIcon(ZRButtonIcon(m_fullButton, "view-fullscreen", QStyle::SP_TitleBarMaxButton));
    m_fullButton->setAutoRaise(true);
    frame->ToolBar1->addWidget(m_fullButton);
    connect(m_fullButton, &QToolButton::clicked, this, [this] {
        // The button stays disabled while Maximize runs, so a second click cannot start another;
        // it is re-enabled even if Maximize throws.
        m_fullButton->setEnabled(false);
        try {
            Maximize();
        } catch (...) {
            m_fullButton->setEnabled(true);
            throw;
        }
        m_fullButton->setEnabled(true);
    });
    frame->installEventFilter(this);
    // Applies the button set stored while no frame existed, because SetToolbarButtons returns
    // early without a frame.
    SetToolbarButtons(m_toolbarButtons);
}

bool TZRLookupGrid::eventFilter(QObject *watched, QEvent *event)
{
    // Rows asked for while the control was hidden are read when it shows.
    if (watched == Control() && event->type() == QEvent::Show && m_loadPending && IsControlShowing(Frame()))
        LoadRows();
    return TZRDerivedControl::eventFilter(watched, event);
}

bool TZRLookupGrid::GetReadOnly() const
{
    return Frame() && Frame()->Data->readOnly();
}

void TZRLookupGrid::SetReadOnly(bool Value)
{
    TZRDerivedControl::SetReadOnly(Value);
    TZRMemGrid *frame = Frame();
    // DisableControl forces read-only whatever Value is, and GetReadOnly then reads that forced
    // state back from the table.
    const bool readOnly = Value || m_disableControl;
    frame->Data->setReadOnly(readOnly);
    frame->Grid->setOption(qv::grid::TreeListOption::Editing, !readOnly);
    frame->UpdateDelAction();
}

bool TZRLookupGrid::IsNull() const
{
    // Null when there is no frame, the table is closed or the table is empty.
    return !Frame() || !Frame()->Data->active() || Frame()->Data->isEmpty();
}

bool TZRLookupGrid::GetModified() const
{
    // A row being inserted also counts as modified.
    return Frame() && (Frame()->Modified || Frame()->Inserting);
}

void TZRLookupGrid::SetModified(bool Value)
{
    TZRDerivedControl::SetModified(Value);
    if (TZRMemGrid *frame = Frame())
        frame->Modified = Value;
}

QString TZRLookupGrid::GetCaption() const
{
    return m_captionText;
}

void TZRLookupGrid::SetCaption(const QString &Value)
{
    TZRDerivedControl::SetCaption(Value);
    m_captionText = Value;
}

void TZRLookupGrid::SetIdBaseType(int Id)
{
    TZRDerivedControl::SetIdBaseType(Id);
    // For example, base type id 12 names the grid "Grid_12".
    Frame()->Grid->setObjectName(QStringLiteral("Grid_") + QString::number(Id));
}

void TZRLookupGrid::SetToolbarButtons(TGridToolbar Value)
{
    m_toolbarButtons = Value;
    TZRMemGrid *frame = Frame();
    if (!frame)
        return;
    // Action i follows bit 1<<i, and actions at GridButtonCount or above are always hidden.
    for (int i = 0; i < frame->Actions.size(); ++i)
        frame->Actions[i]->setVisible(i < GridButtonCount && Value.testFlag(TGridButton(1 << i)));
}

bool TZRLookupGrid::ToolbarVisible() const
{
    // isHidden is used instead of isVisible so the answer does not depend on whether the parents
    // are shown.
    return Frame() && !Frame()->ToolBar1->isHidden();
}

void TZRLookupGrid::SetToolbarVisible(bool Value)
{
    Frame()->ToolBar1->setVisible(Value);
}

void TZRLookupGrid::SetDisableControl(bool Value)
{
    m_disableControl = Value;
    SetReadOnly(GetReadOnly());
}

void TZRLookupGrid::SetIdInstance(int Id)
{
    TZRDerivedControl::SetIdInstance(Id);
    // For any other data set, only the id is stored and the control is marked unmodified.
    auto *query = qobject_cast<TQELADOQuery *>(DataSet);
    if (query) {
        // The query is closed so the parameters and filter below take effect on the next open, in
        // LoadRows.
        query->close();
        const QString master = query->MasterFields();
        // Parameters are filled only while OnGetParamValue is set; without it, even the master
        // parameter keeps its value.
        if (OnGetParamValue) {
            qv::data::Parameters &params = query->parameters();
            for (int i = 0; i < params.count(); ++i) {
                qv::data::Parameter *p = params.at(i);
                // With master field "IdOwner", parameters named IdOwner or idowner_link, compared
                // case-insensitively, get the instance id.
                if (!master.isEmpty() && (p->name().compare(master, Qt::CaseInsensitive) == 0 ||
                                          p->name().compare(master + QStringLiteral("_LINK"), Qt::CaseInsensitive) == 0)) {
                    p->setValue(Id);
                    continue;
                }
                QVariant value;
                OnGetParamValue(this, p->name(), value);
                // An invalid value from the handler leaves the parameter as it was.
                if (value.isValid())
                    p->setValue(value);
            }
        }
        // Without master fields there is nothing to filter on: every row of the query is shown.
        m_filterText = master.isEmpty() ? QString() : master + QStringLiteral(" = ") + QString::number(Id);
        // With master field "IdOwner" and id 7, the filter is "IdOwner = 7".
        query->setFilter(m_filterText);
        query->setFiltered(!m_filterText.isEmpty());
        // The flag is cleared by LoadRows, either now or when the frame's Show event arrives.
        m_loadPending = true;
        if (IsControlShowing(Frame()))
            LoadRows();
    }
    SetModified(false);
}

void TZRLookupGrid::LoadRows()
{
    auto *query = qobject_cast<TQELADOQuery *>(DataSet);
    if (!query)
        return;
    m_loadPending = false;
    // The query is open only while its rows are copied, and it is closed even if the copy throws.
    query->open();
    try {
        Frame()->LoadFrom(*query);
        // The query's key field is used only when the grid has none of its own.
        if (!query->KeyField().isEmpty() && Frame()->Grid->keyField().isEmpty())
            Frame()->Grid->setKeyField(query->KeyField());
    } catch (...) {
        query->close();
        throw;
    }
    query->close();
    // Loading is not a user change, so the control is marked unmodified afterwards.
    SetModified(false);
}

void TZRLookupGrid::RecordView(bool &Done)
{
    TZRMemGrid *frame = Frame();
    const QString keyName = frame->Grid->keyField();
    const qv::data::Field *key = keyName.isEmpty() ? nullptr : frame->Data->findField(keyName);
    // A handler, a key column present in the table and a DataSet are all needed; otherwise Done is
    // left untouched.
    if (!OnOpenLinkedInstance || !key || !DataSet)
        return;
    // Only numeric key types lead to opening an instance; any other type returns with Done
    // untouched.
    switch (key->dataType()) {
    case qv::data::FieldType::SmallInt:
    case qv::data::FieldType::Integer:
    case qv::data::FieldType::Word:
    case qv::data::FieldType::AutoInc:
    case qv::data::FieldType::LargeInt:
    case qv::data::FieldType::Float:
    case qv::data::FieldType::Currency:
    case qv::data::FieldType::BCD:
    case qv::data::FieldType::FMTBcd:
        break;
    default:
        return;
    }
    // Done is set before the call, an ECardError resets it to false, and any other exception
    // propagates.
    Done = true;
    int id = key->asInteger();
    QString name;
    try {
        OnOpenLinkedInstance(this, id, name);
    } catch (const ECardError &) {
        Done = false;
    }
}
