/*
 * Edits the tree of reports kept on the server, and runs or designs a report through its print
 * engine. spMenu reads vw_APP_Reports and writes back through sp_APP_Reports. spForms lists the
 * registered print engines as the lookup behind each report's engine name, and spMove shifts a
 * report among its siblings. dsMenu joins spMenu to the Tree control. The toolbar mixes the form's
 * own add, up and down actions with the main window's shared actions, found by name; Up and Down
 * follow the focused node and are recomputed on every data, state and focus change.
 * RegisterReportsLibrary registers the engines and this form once.
 */
#include "reports/tfmrepset.h"

#include "platform/office/calcspreadsheet.h"
#include "reports/reportfiles.h"

#include "platform/core/exception.h"
#include "platform/core/variant.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/servererror.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "reports/reporterrors.h"
#include "reports/tcmprintengine.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/ttoolbarcustomize.h"
#include "shell/ui/tregistryinifile.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Wraps text as a Unicode SQL literal, doubling each single quote: it's becomes N'it''s'.
QString repsetQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("N'") + quoted + u'\'';
}

} // namespace

// Builds one SELECT per registered engine, joined by UNION and followed by ORDER BY EngineName;
// two engines give SELECT, UNION, SELECT and ORDER BY on four lines. UNION also drops identical
// rows. With no engine, a single row with an empty class keeps the statement valid.
QString TfmRepset::EnginesSQL()
{
    // Unicode literals, so the Cyrillic names come back whole under any server collation.
    QStringList lines;
    for (int i = 0; i < GetReportEngineCount(); ++i) {
        TCMPrintEngine *engine = GetReportEngine(i);
        if (!lines.isEmpty())
            lines << QStringLiteral("UNION");
        lines << QStringLiteral("SELECT %1 AS EngineClass, %2 AS EngineName")
                     .arg(repsetQuoted(engine->ClassName()), repsetQuoted(engine->EngineName()));
    }
    if (lines.isEmpty())
        lines << QStringLiteral("SELECT N'' AS EngineClass, N'<нет>' AS EngineName");
    lines << QStringLiteral("ORDER BY EngineName");
    return lines.join(u'\n');
}

// The columns match the fields that createData builds on spMenu, which adds the EngineName lookup
// on top of them.
QString TfmRepset::ReportsSQL()
{
    return QStringLiteral("SELECT  IdReport,\n\tIdParent,\n\tReportName,\n\tReportEngine,\n\tOrdinal,\n\tReportFile,\n"
                          "\tReportTemplate,\n\tReportSettings\nFROM vw_APP_Reports");
}

// This is the registry root handed to GetConnectedReportEngine, both by the pick list and by a
// double click.
QString TfmRepset::EngineRegistryRoot()
{
    return QStringLiteral("Software\\Quorvane\\2.0\\");
}

// A leaf gets image 37 whether or not it has focus; a node with children gets 45 when focused and
// 44 otherwise.
int TfmRepset::NodeImageIndex(bool hasChildren, bool selected)
{
    if (!hasChildren)
        return 37;
    return selected ? 45 : 44;
}

TfmRepset::TfmRepset(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmRepset"));
    setWindowTitle(tr("Настройка отчетов"));
    // Data comes first because the tree binds dsMenu, and the actions come before the controls
    // because the toolbar adds them.
    createData();
    createActions();
    createControls();
    AskBeforeClosing(spMenu);
    // Without the data module nothing is connected, so nothing is opened. spForms, the lookup
    // source of EngineName, opens before spMenu.
    if (dm) {
        spForms->open();
        spMenu->open();
    }
    UpdateActions();
}

TfmRepset::~TfmRepset()
{
    // dsMenu and spMenu are children deleted only after this body runs, so the callbacks into
    // UpdateActions are cleared before they could reach a form already being torn down.
    dsMenu->OnDataChange = nullptr;
    dsMenu->OnStateChange = nullptr;
}

void TfmRepset::createData()
{
    using qv::data::Field;
    using qv::data::FieldKind;
    using qv::data::FieldType;

    spForms = new TQELADOQuery(this);
    spForms->setObjectName(QStringLiteral("spForms"));
    spForms->setReadOnly(true);
    spForms->setSqlText(EnginesSQL());
    new Field(spForms, QStringLiteral("EngineClass"), FieldType::String, 100);
    new Field(spForms, QStringLiteral("EngineName"), FieldType::String, 100);

    spMenu = new TQELADOQuery(this);
    spMenu->setObjectName(QStringLiteral("spMenu"));
    spMenu->setSqlText(ReportsSQL());
    spMenu->setKeyField(QStringLiteral("IdReport"));
    // The three statements call the same procedure and differ in their last value: 0, 1 or 2. The
    // insert marks IdReport as an output, so the new row gets the server's key.
    spMenu->setSQLInsert({QStringLiteral("exec sp_APP_Reports :IdReport out, :IdParent, :ReportName, :ReportEngine,"
                                         " :ReportFile, :ReportTemplate, :ReportSettings, 0")});
    spMenu->setSQLUpdate({QStringLiteral("exec sp_APP_Reports :IdReport, :IdParent, :ReportName, :ReportEngine,"
                                         " :ReportFile, :ReportTemplate, :ReportSettings, 1")});
    spMenu->setSQLDelete({QStringLiteral("exec sp_APP_Reports :IdReport, @Action = 2")});
    // Insert stays off except inside AddReport, which turns it on around its own insert and post.
    spMenu->setAllowInsert(false);
    spMenu->setAllowDelete(true);
    spMenu->setPromtBeforePost(false);
    auto field = [this](const char *name, FieldType type, int size, const QString &label) {
        auto *f = new Field(spMenu, QString::fromLatin1(name), type, size);
        if (!label.isEmpty())
            f->setDisplayLabel(label);
        return f;
    };
    // Ordinal and IdReport are read-only: Ordinal is not among the procedure's parameters, and
    // IdReport comes back from the insert.
    field("Ordinal", FieldType::Integer, 0, tr("Порядковый №"))->setReadOnly(true);
    field("IdReport", FieldType::Integer, 0, QString())->setReadOnly(true);
    field("IdParent", FieldType::Integer, 0, QString());
    field("ReportName", FieldType::String, 100, tr("Название"))->setRequired(true);
    field("ReportEngine", FieldType::String, 100, tr("Тип отчета"));
    field("ReportTemplate", FieldType::Memo, 0, tr("Шаблон"));
    // EngineName is not stored: it is found by matching ReportEngine against spForms.EngineClass
    // and showing that row's EngineName.
    auto *engineName = new Field(spMenu, QStringLiteral("EngineName"), FieldType::String, 100, FieldKind::Lookup);
    engineName->setDisplayLabel(tr("Тип отчета"));
    engineName->setKeyFields(QStringLiteral("ReportEngine"));
    engineName->setLookupDataSet(spForms);
    engineName->setLookupKeyFields(QStringLiteral("EngineClass"));
    engineName->setLookupResultField(QStringLiteral("EngineName"));
    field("ReportSettings", FieldType::Memo, 0, tr("Параметры"));
    // Not cut at 100 characters: the SQL engine's reports keep their whole statement here.
    field("ReportFile", FieldType::String, 0, tr("Имя файла"));

    spMenu->BeforeInsert = [this](qv::data::DataSet *ds) {
        // The parent is read before the insert moves the current record to the new blank row. It
        // is the focused report's IdReport, or 0 (the tree's root value) when nothing is focused
        // or the list is empty.
        QVariant parent = 0;
        if (ds->active() && !ds->isEmpty() && Tree && Tree->focusedNode().isValid()) {
            const QVariant key = ds->fieldByName(u"IdReport")->value();
            if (!qv::isNullOrEmpty(key))
                parent = key.toInt();
        }
        m_newParent = parent;
    };
    // Once the new row exists, the saved parent is written into it, so a new report lands under
    // the focused one.
    spMenu->AfterInsert = [this](qv::data::DataSet *ds) { ds->fieldByName(u"IdParent")->setValue(m_newParent); };

    spMove = new qv::data::StoredProc(this);
    spMove->setObjectName(QStringLiteral("spMove"));
    spMove->setProcedureName(QStringLiteral("sp_APP_ReportMove"));
    // The parameters follow the procedure's order: the return value first, then @IdReport and
    // @Direction, which MoveReport fills.
    spMove->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer,
                             qv::data::ParameterDirection::ReturnValue);
    spMove->parameters().add(QStringLiteral("@IdReport"), FieldType::Integer, qv::data::ParameterDirection::Input);
    spMove->parameters().add(QStringLiteral("@Direction"), FieldType::Integer, qv::data::ParameterDirection::Input);
    if (dm) {
        spForms->setConnection(&dm->Connection());
        spMenu->setConnection(&dm->Connection());
        spMove->setConnection(&dm->Connection());
    }

    dsMenu = new qv::data::DataSource(this, spMenu);
    // Every field change and every state change recomputes Up and Down.
    dsMenu->OnDataChange = [this](qv::data::DataSource *, qv::data::Field *) { UpdateActions(); };
    dsMenu->OnStateChange = [this](qv::data::DataSource *) { UpdateActions(); };
}

void TfmRepset::createActions()
{
    const TImageList &images = ProgramImages();
    auto make = [&](const char *name, const QString &caption, int image) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(caption);
        action->setIcon(images.Icon(image));
        // The shortcut (F6 for add) works only while focus is inside this form; adding the actions
        // to the form is what lets it fire.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    aUp = make("aUp", tr("Переместить выше"), 65);
    aDown = make("aDown", tr("Переместить ниже"), 66);
    aAdd = make("aAdd", tr("Добавить запись"), 23);
    aAdd->setShortcut(QKeySequence(Qt::Key_F6));
    addActions({aAdd, aUp, aDown});
    connect(aAdd, &QAction::triggered, this, [this] { GuardedCall([this] { AddReport(); }); });
    connect(aUp, &QAction::triggered, this, [this] { GuardedCall([this] { MoveReport(-1); }); });
    connect(aDown, &QAction::triggered, this, [this] { GuardedCall([this] { MoveReport(1); }); });
}

void TfmRepset::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dxBarSvc = new QToolBar(tr("Сервис"), ClientArea);
    dxBarSvc->setObjectName(QStringLiteral("dxBarSvc"));
    dxBarSvc->setIconSize(QSize(16, 16));
    // The main window's shared actions, by name (absent in a window created without the main window).
    QObject *shared = MainForm ? static_cast<QObject *>(MainForm->Actions) : nullptr;
    auto addShared = [&](std::initializer_list<const char *> names) {
        for (const char *name : names) {
            // A name the main window does not have is skipped.
            if (QAction *action = shared ? shared->findChild<QAction *>(QString::fromLatin1(name)) : nullptr)
                dxBarSvc->addAction(action);
        }
    };
    addShared({"RefreshDataSet1", "dxDBGridSave1", "dxDBGridPreview1", "dxDBGridPrint1"});
    dxBarSvc->addSeparator();
    dxBarSvc->addAction(aAdd);
    addShared({"ADODeleteDataset1", "PostDataSet1", "CancelDataSet1"});
    dxBarSvc->addSeparator();
    dxBarSvc->addActions({aUp, aDown});
    dxBarSvc->addSeparator();
    addShared({"dxDBGridAutoSearch1", "SearchFind1"});
    dxBarSvc->addSeparator();
    addShared({"dxDBGridCustomize1"});
    layout->addWidget(dxBarSvc);
    // A right click on the bar hides and shows its buttons.
    dxBarSvc->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dxBarSvc, &QWidget::customContextMenuRequested, this, [this] {
        // After the user's choice, the hidden items are saved at once under ToolBar/Hidden as a
        // comma-joined list. SaveLayout writes the same key and LoadLayout reads it.
        CustomizeToolBarItems(dxBarSvc, nullptr, this);
        TRegistryIniFile ini(GetLayoutKey());
        ini.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems(dxBarSvc).join(u','));
    });

    Tree = new qv::grid::DBTreeList(ClientArea);
    Tree->setObjectName(QStringLiteral("Tree"));
    // The hierarchy comes from these two fields: a row hangs under the row whose IdReport equals
    // its IdParent, with 0 at the root.
    Tree->setKeyField(QStringLiteral("IdReport"));
    Tree->setParentField(QStringLiteral("IdParent"));
    Tree->setOption(qv::grid::TreeListOption::Editing, true);
    Tree->setOption(qv::grid::TreeListOption::ImmediateEditor, true);
    Tree->setOption(qv::grid::TreeListOption::EnterShowEditor, true);
    // Tab moves from cell to cell, as in the program's other grids.
    Tree->setOption(qv::grid::TreeListOption::TabThrough, true);
    // A double click runs or designs the report; a click on the focused cell or Enter edits it.
    Tree->setEditOnDoubleClick(false);
    Tree->setOption(qv::grid::TreeListOption::CanDelete, true);
    Tree->setOption(qv::grid::TreeListOption::LoadAllRecords, true);
    Tree->setDataSource(dsMenu);
    // The hidden Ordinal column carries the sort, so siblings appear in their stored order, which
    // MoveReport changes.
    TreeOrdinal = Tree->createColumn(QStringLiteral("Ordinal"), QStringLiteral("TreeOrdinal"));
    TreeOrdinal->setVisible(false);
    TreeOrdinal->setSorted(qv::grid::SortOrder::Ascending);
    TreeReportName = Tree->createColumn(QStringLiteral("ReportName"), QStringLiteral("TreeReportName"));
    TreeReportName->setWidth(250);
    TreeEngineName = Tree->createColumn(QStringLiteral("EngineName"), QStringLiteral("TreeEngineName"));
    TreeEngineName->setWidth(200);
    TreeReportFile = new qv::grid::GridPickColumn(Tree);
    Tree->addColumn(TreeReportFile, QStringLiteral("ReportFile"), QStringLiteral("TreeReportFile"));
    TreeReportFile->setWidth(200);
    // The pick list holds the files of the current row's engine, sorted without regard to case. It
    // stays empty when no engine is found for the row.
    TreeReportFile->OnGetPickList = [this](qv::grid::GridPickColumn *, QStringList &items) {
        items.clear();
        TCMPrintEngine *engine = GetConnectedReportEngine(currentValue("ReportEngine").toString(),
                                                          dm ? &dm->Connection() : nullptr, EngineRegistryRoot());
        if (engine) {
            engine->GetReportFiles(items);
            items.sort(Qt::CaseInsensitive);
        }
    };
    Tree->setImages(ProgramImages().Icons());
    Tree->OnColumnSorting = [this](qv::grid::TreeListControl *, qv::grid::GridColumn *column, bool &allow) {
        // Only the Ordinal column may be sorted, so a header click cannot replace the order that
        // the up and down moves produce.
        allow = column == TreeOrdinal;
    };
    Tree->OnCustomDrawCell = [this](qv::grid::TreeListControl *, const QModelIndex &node, qv::grid::GridColumn *column,
                                    QStyleOptionViewItem &option) {
        if (column != TreeReportName)
            return;
        const QModelIndex focused = Tree->focusedNode();
        // The node drawn may be another column of the focused row, so focus is matched by row and
        // parent rather than by index, and children are asked of column 0.
        const bool selected = focused.isValid() && focused.row() == node.row() && focused.parent() == node.parent();
        const int image = NodeImageIndex(node.model()->hasChildren(node.siblingAtColumn(0)), selected);
        // An index past the end of the image list draws the cell without an icon.
        if (image < Tree->images().size()) {
            option.icon = Tree->images().at(image);
            option.features |= QStyleOptionViewItem::HasDecoration;
            option.decorationSize = QSize(16, 16);
        }
    };
    connect(Tree, &qv::grid::TreeListControl::nodeDoubleClicked, this,
            [this](const QModelIndex &) { GuardedCall([this] { TreeDblClick(); }); });
    connect(Tree, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateActions(); });
    Tree->setRootParentValue(0);
    Tree->setNodeDragging(true);
    layout->addWidget(Tree, 1);
    // Resizing the tree's viewport refits the visible columns through eventFilter.
    Tree->view()->viewport()->installEventFilter(this);
    resize(700, 420);
}

bool TfmRepset::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && Tree && watched == Tree->view()->viewport())
        FitColumnWidths();
    return TfmMDIOwner::eventFilter(watched, event);
}

void TfmRepset::FitColumnWidths()
{
    if (!Tree)
        return;
    // The visible columns share the viewport width in proportion to their current widths, and the
    // last one takes the rest, so rounding leaves no gap. At 520 pixels, widths of 250, 200 and
    // 200 (total 650) become 200, 160 and 160.
    const int available = Tree->view()->viewport()->width();
    QList<qv::grid::GridColumn *> columns;
    int total = 0;
    for (qv::grid::GridColumn *column : {TreeReportName, TreeEngineName, static_cast<qv::grid::GridColumn *>(TreeReportFile)}) {
        if (column && column->visible()) {
            columns << column;
            // A width of 0 counts as 1, so total is never zero.
            total += std::max(column->width(), 1);
        }
    }
    // Nothing changes when no column is visible, or when the viewport gives 20 pixels or fewer to
    // each column (60 or fewer for three columns).
    if (columns.isEmpty() || available <= columns.size() * 20)
        return;
    int left = available;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const int width = i + 1 == columns.size() ? left
                                                  : int(qint64(available) * std::max(columns[i]->width(), 1) / total);
        columns[i]->setWidth(width);
        left -= width;
    }
}

QVariant TfmRepset::currentValue(const char *field) const
{
    // Returns a null value when spMenu is closed or empty, so callers need not check first.
    if (!spMenu->active() || spMenu->isEmpty())
        return QVariant();
    return spMenu->fieldByName(QString::fromLatin1(field))->value();
}

bool TfmRepset::focusedIsFirst() const
{
    const QModelIndex node = Tree->focusedNode();
    // First and last are counted among the node's siblings, not across the whole tree.
    return node.isValid() && node.row() == 0;
}

bool TfmRepset::focusedIsLast() const
{
    const QModelIndex node = Tree->focusedNode();
    return node.isValid() && node.row() == node.model()->rowCount(node.parent()) - 1;
}

void TfmRepset::UpdateActions()
{
    // Both moves need a focused node on an open, non-empty list. Up is off on the first sibling
    // and Down on the last.
    const bool focused = Tree && Tree->focusedNode().isValid() && spMenu->active() && !spMenu->isEmpty();
    aUp->setEnabled(focused && !focusedIsFirst());
    aDown->setEnabled(focused && !focusedIsLast());
}

void TfmRepset::AddReport()
{
    // The row is posted at once with a default name, so the server assigns its key before the user
    // edits it.
    spMenu->setAllowInsert(true);
    try {
        spMenu->insert();
        spMenu->fieldByName(u"ReportName")->setValue(tr("Новый отчет"));
        spMenu->post();
    } catch (...) {
        // A report the server does not take leaves the list as it was: the new row goes.
        spMenu->cancel();
        // Insert is switched off on failure too, and the error goes on to the caller.
        spMenu->setAllowInsert(false);
        throw;
    }
    spMenu->setAllowInsert(false);
    // The tree's focus follows the new record, and the name cell opens for editing only when the
    // form is on screen.
    Tree->syncFocusFromDataSet();
    Tree->setFocusedColumn(TreeReportName);
    if (isVisible())
        Tree->view()->edit(Tree->view()->currentIndex());
}

void TfmRepset::MoveReport(int Direction)
{
    // Direction is -1 for up and 1 for down, as set by aUp and aDown. With no current report,
    // nothing happens.
    const QVariant id = currentValue("IdReport");
    if (qv::isNullOrEmpty(id))
        return;
    // The list is read again after the move: a renamed report is saved or dropped first, or nothing moves.
    if (!SettleEdit(spMenu))
        return;
    spMove->parameters().paramByName(u"@IdReport")->setValue(id.toInt());
    spMove->parameters().paramByName(u"@Direction")->setValue(Direction);
    // The server moves the report; the list is then reread so that Ordinal, and with it the order
    // shown, matches, and Up and Down are recomputed for the new position.
    spMove->execProc();
    RefreshQuery(spMenu, false);
    UpdateActions();
}

bool TfmRepset::ReparentReport(int IdReport, int NewParent)
{
    // Returns whatever the tree's moveNode reports.
    return Tree->moveNode(IdReport, NewParent);
}

void TfmRepset::TreeDblClick()
{
    TCMPrintEngine *engine = GetConnectedReportEngine(currentValue("ReportEngine").toString(),
                                                      dm ? &dm->Connection() : nullptr, EngineRegistryRoot());
    // If no engine is found for the row's ReportEngine, the double click does nothing.
    if (!engine)
        return;
    const QString file = currentValue("ReportFile").toString();
    qv::grid::GridColumn *column = Tree->focusedColumn();
    // A double click on the file cell opens the designer; on any other cell it runs the report.
    if (column && column->fieldName().compare(QLatin1String("ReportFile"), Qt::CaseInsensitive) == 0) {
        engine->Design(file);
        return;
    }
    // The run is named by its file; a report without one (its text kept elsewhere) by its name, so that
    // its question and its wait window do not name nothing.
    const QString caption = file.trimmed().isEmpty() ? currentValue("ReportName").toString() : file;
    QVariant result;
    try {
        engine->Execute(file, caption, true, {}, nullptr, 0, result);
    } catch (const qv::data::ServerError &e) {
        ShowError(ReportErrorText(e));
    }
}

void TfmRepset::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // The tree's own layout sits under the form's layout key plus \Tree, beside the list of hidden
    // toolbar items.
    Tree->saveToRegistry(GetLayoutKey() + QStringLiteral("\\Tree"));
    IniFile.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems(dxBarSvc).join(u','));
}

void TfmRepset::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    Tree->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\Tree"));
    // Empty parts are skipped, so an absent or empty entry hides nothing.
    SetHiddenToolBarItems(dxBarSvc,
                          IniFile.ReadString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), QString())
                              .split(u',', Qt::SkipEmptyParts),
                          nullptr);
}

void RegisterReportsLibrary()
{
    RegisterReportEngines();
    qv::CalcSpreadsheet::setDesktopOpenFailed(ReportFileNotOpened);
    // At program end the engines go before the connection they were given.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The static flag connects the quit handler only once, however often the library is
        // registered, and the form class is registered only if it is not already known.
        static bool connected = false;
        if (!connected) {
            connected = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { UnregisterReportEngines(); });
        }
    }
    if (!GetFormClass(QStringLiteral("TfmRepset")))
        RegisterForm<TfmRepset>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Настройка отчетов")));
}
