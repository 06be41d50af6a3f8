/*
 * The related-objects dialog calls the stored procedure sp_APP_GetInstanceDepends twice for one
 * instance, with dependency type 1 for the upper grid and type 0 for the lower one. Each set of
 * ids becomes an IN list appended to the instance lists' base SQL. ShowInstanceDependsDialog
 * builds the window, calls Prepare, and runs it modally only when Prepare finds ids; Prepare hides
 * any part whose list is empty. The shared row operations act on ActiveGrid, which follows the
 * grid that last held the focus, and every scroll, open, focus or selection change refreshes the
 * row actions. The upper part's height, the grids' layouts and the tool bar are read from the
 * registry at construction and written back when the dialog ends.
 */
#include "browse/tfmdepends.h"

#include "browse/tinstancelistops.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Height in pixels of the upper part, used when the registry holds no positive value and as the
// splitter's first size until showEvent places it.
constexpr int DependsTopHeight = 243;
}

QString TfmDepends::LayoutKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\fmDepends");
}

QString TfmDepends::ToolBarKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\fmDepends\\ToolBar\\");
}

TfmDepends::TfmDepends(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDepends"));
    setWindowTitle(tr("Связанные объекты"));
    resize(760, 520);
    // Both queries stay without SQL until Prepare; their data sources bind them to the grids in
    // createControls.
    spRight = InstanceListGrid::CreateQuery(this, QStringLiteral("spRight"));
    spDep = InstanceListGrid::CreateQuery(this, QStringLiteral("spDep"));
    dsRight = new qv::data::DataSource(this, spRight);
    dsDep = new qv::data::DataSource(this, spDep);
    spDepend = new qv::data::StoredProc(this);
    spDepend->setObjectName(QStringLiteral("spDepend"));
    if (dm)
        spDepend->setConnection(&dm->Connection());
    spDepend->setProcedureName(QStringLiteral("sp_APP_GetInstanceDepends"));
    // These parameter names must match the ones ReadDependencyIds looks up with paramByName before
    // each open.
    spDepend->parameters().add(QStringLiteral("@idInstance"), qv::data::FieldType::Integer, qv::data::ParameterDirection::Input);
    spDepend->parameters().add(QStringLiteral("@DependencyType"), qv::data::FieldType::Integer, qv::data::ParameterDirection::Input);
    spDepend->setReadOnly(true);
    Ops = new TInstanceListOps(this);
    // The row operations ask this dialog which grid to act on, so one TInstanceListOps serves both
    // grids.
    Ops->ActiveGrid = [this] { return ActiveGrid(); };
    Ops->AskBeforeStateChange = true;
    // The controls must exist first: the status actions go onto ToolBar and fill the status
    // columns that createControls obtains from SetupGrid.
    createControls();
    Ops->CreateStatusActions(ToolBar);
    const int imageCount = ProgramImages().Count();
    TInstanceListOps::FillStatusColumn(StatusColumn1, Ops->StatusActions, imageCount);
    TInstanceListOps::FillStatusColumn(StatusColumn2, Ops->StatusActions, imageCount);
    // Both queries refresh the actions after every scroll and open, so their enabled state follows
    // the current row of either grid.
    for (qv::data::DataSet *ds : {static_cast<qv::data::DataSet *>(spRight), static_cast<qv::data::DataSet *>(spDep)}) {
        ds->AfterScroll = [this](qv::data::DataSet *) { UpdateActions(); };
        ds->AfterOpen = [this](qv::data::DataSet *) { UpdateActions(); };
    }
    // A focus landing on any child of a grid (an editor, a header) also makes that grid the last
    // one; the actions are refreshed on every focus change, even outside the grids.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (qv::grid::DBGrid *g : {dxDBGrid1, dxDBGrid2})
            if (now && g->isAncestorOf(now))
                m_lastGrid = g;
        UpdateActions();
    });
    loadLayout();
    UpdateActions();
}

TfmDepends::~TfmDepends()
{
    // The dialog's children go after this body, the actions and the row operations before the grids. A
    // grid that holds the focus hands it back as it goes, and the application reports that focus change:
    // the handler must no longer run, or it would update actions that are already gone.
    disconnect(qApp, nullptr, this, nullptr);
}

void TfmDepends::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Actions = InstanceListGrid::CreateRowActions(this, Ops);
    Actions.aProp->setShortcut(QKeySequence(Qt::Key_F12));
    ToolBar = InstanceListGrid::CreateToolBar(this, Actions);
    layout->addWidget(ToolBar);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    auto makePart = [this](const char *name, const char *titleName, const QString &title, QLabel *&label,
                           qv::grid::DBGrid *&grid, const char *gridName) {
        auto *part = new QWidget(Splitter1);
        part->setObjectName(QString::fromLatin1(name));
        auto *v = new QVBoxLayout(part);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        label = new QLabel(title, part);
        label->setObjectName(QString::fromLatin1(titleName));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setContentsMargins(4, 3, 4, 3);
        v->addWidget(label);
        grid = new qv::grid::DBGrid(part);
        grid->setObjectName(QString::fromLatin1(gridName));
        v->addWidget(grid, 1);
        return part;
    };
    // These titles are placeholders; Prepare replaces them with the instance's name and id.
    Panel1 = makePart("Panel1", "Panel2", tr("Объекты, зависящие от ..."), Panel2, dxDBGrid1, "dxDBGrid1");
    Panel3 = makePart("Panel3", "Panel4", tr("Объекты, от которых зависит ..."), Panel4, dxDBGrid2, "dxDBGrid2");
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel3);
    // Only a starting proportion; showEvent sets the real sizes once the splitter's height is
    // known.
    Splitter1->setSizes({DependsTopHeight, 1000});
    layout->addWidget(Splitter1, 1);
    StatusColumn1 = InstanceListGrid::SetupGrid(dxDBGrid1, dsRight, Ops);
    StatusColumn1->setObjectName(QStringLiteral("StatusColumn1"));
    StatusColumn2 = InstanceListGrid::SetupGrid(dxDBGrid2, dsDep, Ops);
    StatusColumn2->setObjectName(QStringLiteral("StatusColumn2"));
    for (qv::grid::DBGrid *g : {dxDBGrid1, dxDBGrid2}) {
        InstanceListGrid::SetupGridPopup(g, Actions);
        connect(g, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateActions(); });
        connect(g->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    }
}

void TfmDepends::loadLayout()
{
    const TRegistryIniFile ini(LayoutKey());
    const int top = ini.ReadInteger(QStringLiteral("fmDepends"), QStringLiteral("TopHeight"), DependsTopHeight);
    // A stored 0 or negative height falls back to 243, so the upper part never starts collapsed.
    m_topHeight = top > 0 ? top : DependsTopHeight;
    for (qv::grid::DBGrid *g : {dxDBGrid1, dxDBGrid2})
        g->restoreFromRegistry(LayoutKey() + u'\\' + g->objectName());
    ToolBarButtons::Load(ToolBar, ToolBarKey());
}

void TfmDepends::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Sizes are placed only on the first show, so later shows keep what the user dragged.
    if (m_placed)
        return;
    m_placed = true;
    // The upper part keeps its height; the lower one takes the rest of the window.
    const int total = Splitter1->height();
    // Example: a 480-pixel splitter with a 5-pixel handle and a top of 243 gives the lower part
    // 232; qMax keeps it at least 1 when the stored height exceeds the window.
    Splitter1->setSizes({m_topHeight, qMax(total - m_topHeight - Splitter1->handleWidth(), 1)});
}

void TfmDepends::done(int result)
{
    TRegistryIniFile ini(LayoutKey());
    // With one part hidden, the visible part fills the window, so its height would not be a split
    // and is not saved.
    if (Panel1->isVisible() && Panel3->isVisible())
        ini.WriteInteger(QStringLiteral("fmDepends"), QStringLiteral("TopHeight"), Panel1->height());
    for (qv::grid::DBGrid *g : {dxDBGrid1, dxDBGrid2})
        g->saveToRegistry(LayoutKey() + u'\\' + g->objectName());
    ToolBarButtons::Save(ToolBar, ToolBarKey());
    QDialog::done(result);
}

qv::grid::DBGrid *TfmDepends::ActiveGrid() const
{
    // m_lastGrid is a QPointer, so it is null once its grid is destroyed. Without a usable last
    // grid, the upper grid is chosen when its query is open, else the lower one.
    if (m_lastGrid && m_lastGrid->dataActive())
        return m_lastGrid;
    return spRight->active() ? dxDBGrid1 : dxDBGrid2;
}

void TfmDepends::UpdateActions()
{
    InstanceListGrid::UpdateRowActions(Actions, Ops);
}

void TfmDepends::ReadDependencyIds(qv::data::StoredProc *Proc, int IdInstance, int DependencyType, QString &Ids)
{
    // Closing first lets the new parameter values take effect on the reopen below.
    Proc->close();
    Proc->parameters().paramByName(u"@idInstance")->setValue(IdInstance);
    Proc->parameters().paramByName(u"@DependencyType")->setValue(DependencyType);
    Proc->open();
    // The guard closes the procedure on every exit, including an exception while rows are read.
    struct Close {
        qv::data::StoredProc *p;
        ~Close() { p->close(); }
    } close{Proc};
    qv::data::Field *id = Proc->field(0);
    // Only the first column is read, and Ids is appended to, not cleared. Example: rows "12", " 7
    // ", "x" add "12, 7, ".
    for (Proc->first(); !Proc->eof(); Proc->next()) {
        // The ids go into the text of a query: only whole numbers are taken.
        bool ok = false;
        const int value = id->value().toString().trimmed().toInt(&ok);
        if (ok)
            Ids += QString::number(value) + QStringLiteral(", ");
    }
}

bool TfmDepends::Prepare(int IdInstance, const QString &InstanceName)
{
    QString a;
    QString b;
    // Type 1 feeds the upper "depending on" grid, type 0 the lower "depends on" grid.
    ReadDependencyIds(spDepend, IdInstance, 1, a);
    ReadDependencyIds(spDepend, IdInstance, 0, b);
    if (a.isEmpty() && b.isEmpty())
        return false;
    // Handle 1 separates the two parts; it is shown only when both parts have rows.
    Splitter1->handle(1)->setVisible(!a.isEmpty() && !b.isEmpty());
    Panel1->setVisible(!a.isEmpty());
    Panel3->setVisible(!b.isEmpty());
    const QString suffix = InstanceName + QStringLiteral(" - ") + QString::number(IdInstance);
    if (!a.isEmpty()) {
        // Drops the trailing ", " left by ReadDependencyIds, so "12, 7, " becomes "12, 7".
        a.chop(2);
        spRight->setSqlText(InstanceListGrid::BaseSql() + QStringLiteral("\nWHERE IdInstance IN (") + a + u')');
        Panel2->setText(tr("Объекты, зависящие от: ") + suffix);
        spRight->open();
    }
    if (!b.isEmpty()) {
        b.chop(2);
        spDep->setSqlText(InstanceListGrid::BaseSql() + QStringLiteral("\nWHERE IdInstance IN (") + b + u')');
        Panel4->setText(tr("Объекты, от которых зависит: ") + suffix);
        spDep->open();
    }
    // The row operations start on the upper grid when it has rows, otherwise on the lower one.
    m_lastGrid = !a.isEmpty() ? dxDBGrid1 : dxDBGrid2;
    UpdateActions();
    return true;
}

void ShowInstanceDependsDialog(int IdInstance, const QString &InstanceName)
{
    // Ids of 0 or below return without any message.
    if (IdInstance <= 0)
        return;
    std::unique_ptr<TfmDepends> form;
    {
        HourglassCursor hourglass;
        form = std::make_unique<TfmDepends>(MainForm);
        if (!form->Prepare(IdInstance, InstanceName)) {
            form.reset();
        }
    }
    if (!form) {
        ShowInfo(TfmDepends::tr("Для выбранного объекта нет связанных объектов"));
        return;
    }
    // The form has MainForm as its parent but is owned by the unique_ptr and is deleted when exec
    // returns.
    form->exec();
}
