/*
 * Builds the results window of a base method: two read-only stored procedures over
 * sp_MD_BaseMethodTest, each shown in its own grid on a page without tabs. ShowMethodResults
 * creates the window, picks spRight (the instance list with the tool-bar actions) or spTest (the
 * parameter values), sets @IdBaseMethod, opens that procedure under an hourglass and runs the
 * dialog modally. On page 1, UpdateActions reads the focused row through currentInstance to enable
 * the actions and refill cbStates, and each action that reaches its work refreshes spRight
 * afterwards. Mouse moves over page 1 set a hot cell that CustomDrawCell underlines, both in the
 * grid's own drawing and in the name delegate. Grid layouts are restored in the constructor and
 * saved in done.
 */
#include "metadata/basetypes/tfmmethodres.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/basetypemodel/iconindexmap.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "platform/core/variant.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

using qv::data::FieldType;
using qv::data::ParameterDirection;

// Empty unless a caller assigns it; ShowMethodResults calls it only when it is set.
std::function<void(TfmMethodRes &)> OnMethodResultsShown;

namespace {

// Both procedures get the same declaration: the return value plus the @IdBaseMethod input. The
// connection is null when there is no data module, and the procedure is then left without one.
void methodResDeclare(qv::data::StoredProc &proc, qv::data::Connection *connection)
{
    proc.setConnection(connection);
    proc.setProcedureName(QStringLiteral("sp_MD_BaseMethodTest;1"));
    proc.parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    proc.parameters().add(QStringLiteral("@IdBaseMethod"), FieldType::Integer, ParameterDirection::Input);
    proc.setReadOnly(true);
}

// Draws the cells of the instance names: the closed icon of the row's base type at the left, the name cut
// with "..." beside it; a row without an icon (or a group row) is left to the grid.
class TMethodResNameDelegate : public QStyledItemDelegate {
public:
    // m_grids is the view's general delegate, taken when this one is built; cells that get no icon
    // are drawn by it, so they look like the rest of the grid.
    TMethodResNameDelegate(TfmMethodRes *form, qv::grid::DBGrid *grid)
        : QStyledItemDelegate(grid), m_form(form), m_grid(grid), m_grids(grid->view()->itemDelegate())
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A negative index or a null pixmap from the image list both fall back to the grid's
        // drawing.
        const int image = imageOf(index);
        const QPixmap picture = image >= 0 ? ProgramImages().Pixmap(image) : QPixmap();
        if (picture.isNull()) {
            m_grids->paint(painter, option, index);
            return;
        }
        // The copy gets the grid's font and the text colour for the selection state.
        // CustomDrawCell is run on it too, because this delegate paints the cell itself: without
        // that call the hot-cell underline and blue text would be lost in the name column.
        QStyleOptionViewItem opt = option;
        opt.font = m_grid->view()->font();
        const bool selected = opt.state.testFlag(QStyle::State_Selected);
        opt.palette.setColor(QPalette::Text, selected ? opt.palette.color(QPalette::HighlightedText)
                                                      : opt.palette.color(QPalette::Text));
        m_form->CustomDrawCell(m_grid, index.siblingAtColumn(0), m_grid->column(index.column()), opt);
        // The whole cell is filled first, so neither the grid's drawing nor an earlier frame shows
        // through around the icon.
        const QColor background = selected ? opt.palette.color(QPalette::Highlight) : opt.palette.color(QPalette::Base);
        const QRect r = opt.rect;
        painter->save();
        painter->fillRect(r, background);
        const QSize size = picture.deviceIndependentSize().toSize();
        // The icon sits at the left edge and is centred vertically; for example, a 22 px row with
        // a 16 px icon draws it 3 px below the row's top.
        painter->drawPixmap(QRect(QPoint(r.left(), r.top() + (r.height() - size.height()) / 2), size), picture);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(QPalette::Text));
        // The text gets the width left after the icon and a 1 px gap, and FitTextEllipsis cuts it
        // with "..." to fit that width.
        const QString text = FitTextEllipsis(index.data(Qt::DisplayRole).toString(), QFontMetrics(opt.font),
                                             r.width() - size.width() - 1);
        painter->drawText(r.adjusted(size.width() + 1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Row heights stay the grid's own, whatever this delegate paints.
        return m_grids->sizeHint(option, index);
    }

private:
    // The picture of the row's closed icon; -1 for a group row or a row without one.
    int imageOf(const QModelIndex &index) const
    {
        // Node kind and display row are looked up on the column-0 sibling, whichever column is
        // being painted.
        const QModelIndex node = index.siblingAtColumn(0);
        if (m_grid->nodeKind(node) != qv::grid::NodeKind::Data)
            return -1;
        // The grid's display row can differ from the data set's current record, so the field is
        // read at that display row through withDisplayRow.
        const int row = m_grid->displayRowOf(node);
        qv::data::DataSet *ds = m_grid->dataSet();
        if (row < 0 || !ds || !ds->active())
            return -1;
        const qv::data::Field *field = ds->findField(u"IconIndexClosed");
        if (!field)
            return -1;
        const QVariant value = ds->withDisplayRow(row, [&] { return field->value(); });
        if (qv::isNullOrEmpty(value))
            return -1;
        bool ok = false;
        // The field holds an icon id as text; for example, " 12 " becomes 12 and GetIconImageIndex
        // turns it into a picture index. Text that is not a number gives -1.
        const int id = value.toString().trimmed().toInt(&ok);
        return ok ? GetIconImageIndex(id) : -1;
    }

    TfmMethodRes *m_form;
    qv::grid::DBGrid *m_grid;
    QAbstractItemDelegate *m_grids;
};

// One grid column of the tables in createColumns: field name, untranslated caption (empty for
// none) and visibility.
struct TMethodResColumn {
    const char *field;
    const char *caption;
    bool visible;
};

} // namespace

// The order matters: the procedures and sources come first because createControls binds the grids
// to dsRight and dsTest. Columns are made after the grids, and layouts are restored only once the
// columns exist. The final UpdateActions disables the instance actions, since spRight is not open
// yet.
TfmMethodRes::TfmMethodRes(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMethodRes"));
    setWindowTitle(tr("Результаты выполнения метода"));
    resize(760, 480);
    qv::data::Connection *connection = dm ? &dm->Connection() : nullptr;
    spRight = new qv::data::StoredProc(this);
    spRight->setObjectName(QStringLiteral("spRight"));
    methodResDeclare(*spRight, connection);
    spTest = new qv::data::StoredProc(this);
    spTest->setObjectName(QStringLiteral("spTest"));
    methodResDeclare(*spTest, connection);
    dsRight = new qv::data::DataSource(this, spRight);
    dsTest = new qv::data::DataSource(this, spTest);
    createActions();
    createControls();
    createColumns();
    for (qv::grid::DBGrid *grid : {dxDBGrid1, dxDBGrid2})
        grid->restoreFromRegistry(LayoutKey() + u'\\' + grid->objectName());
    UpdateActions();
}

TfmMethodRes::~TfmMethodRes()
{
    // The data sets go with the children after this body, and the grid they feed answers them with
    // signals: none may reach this form once it is half gone.
    for (qv::grid::DBGrid *grid : {dxDBGrid1, dxDBGrid2})
        disconnect(grid, nullptr, this, nullptr);
}

QString TfmMethodRes::LayoutKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\MethodRes");
}

// aStates and ActionsSeparator are not in this list; ShowMethodResults hides them separately.
QList<QAction *> TfmMethodRes::OwnActions() const
{
    return {aProp, aVers, aPublish, aUnlock, aDepend};
}

// Each handler runs between two UpdateActions calls: the first brings the enabled states up to
// date with the focused row, and the second reflects whatever the handler changed. The handler
// itself runs inside GuardedCall.
void TfmMethodRes::createActions()
{
    const TImageList &images = ProgramImages();
    auto make = [&](const char *name, const QString &caption, int image, void (TfmMethodRes::*handler)()) {
        auto *action = new QAction(images.Icon(image), caption, this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, handler] {
            UpdateActions();
            GuardedCall([&] { (this->*handler)(); });
            UpdateActions();
        });
        return action;
    };
    aProp = make("aProp", tr("Свойства"), BuiltInImage::Properties, &TfmMethodRes::PropClick);
    aVers = make("aVers", tr("Версии объекта"), BuiltInImage::Versions, &TfmMethodRes::VersClick);
    aPublish = make("aPublish", tr("Изменить состояние"), BuiltInImage::ChangeState, &TfmMethodRes::PublishClick);
    aUnlock = make("aUnlock", tr("Разблокировать"), BuiltInImage::Unlock, &TfmMethodRes::UnlockClick);
    aDepend = make("aDepend", tr("Связанные объекты"), BuiltInImage::Related, &TfmMethodRes::DependClick);
}

void TfmMethodRes::createControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(tr("Сервис"), this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(aProp);
    ToolBar->addAction(aVers);
    ToolBar->addAction(aPublish);
    // The state list sits in the tool bar through aStates, which is the handle used to hide it.
    cbStates = new QComboBox(ToolBar);
    cbStates->setObjectName(QStringLiteral("cbStates"));
    cbStates->setMinimumContentsLength(14);
    cbStates->setToolTip(tr("Изменить состояние"));
    aStates = ToolBar->addWidget(cbStates);
    ToolBar->addAction(aUnlock);
    ToolBar->addAction(aDepend);
    // The main window's grid actions are added only when a main form with actions exists;
    // otherwise ActionsSeparator stays null, and ShowMethodResults checks for that.
    if (MainForm && MainForm->Actions) {
        const TMainActions &a = *MainForm->Actions;
        ActionsSeparator = ToolBar->addSeparator();
        // The cast gives the initializer list one element type.
        const QList<QAction *> gridActions = {a.dxDBGridSave1,       static_cast<QAction *>(a.RefreshDataSet1),
                                              a.dxDBGridSearchDlg1,  a.dxDBGridAutoSearch1,
                                              a.dxDBGridAutoFilter1, a.dxDBGridGroups1,
                                              a.dxDBGridPreview1,    a.dxDBGridPrint1};
        ToolBar->addActions(gridActions);
    }
    layout->addWidget(ToolBar);

    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    tsRight = new QWidget(PageControl);
    tsTest = new QWidget(PageControl);
    dxDBGrid1 = new qv::grid::DBGrid(tsRight);
    dxDBGrid2 = new qv::grid::DBGrid(tsTest);
    // Page 1 gets tsRight and dxDBGrid1, page 2 tsTest and dxDBGrid2. The grid names are also the
    // registry subkeys of the saved layouts, so renaming them loses the saved columns.
    int page = 1;
    for (auto [sheet, grid, source] : {std::tuple{tsRight, dxDBGrid1, dsRight}, std::tuple{tsTest, dxDBGrid2, dsTest}}) {
        sheet->setObjectName(page == 1 ? QStringLiteral("tsRight") : QStringLiteral("tsTest"));
        grid->setObjectName(QStringLiteral("dxDBGrid%1").arg(page++));
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(grid);
        // Both grids are view-only: no editing, inserting or deleting, with whole-row selection
        // and incremental search.
        grid->setOption(qv::grid::TreeListOption::Editing, false);
        grid->setOption(qv::grid::TreeListOption::CanInsert, false);
        grid->setOption(qv::grid::TreeListOption::CanDelete, false);
        grid->setOption(qv::grid::TreeListOption::RowSelect, true);
        grid->setOption(qv::grid::TreeListOption::AutoSearch, true);
        grid->setDataSource(source);
        PageControl->addWidget(sheet);
    }
    // The key field of the instance list is Key; the parameter values are keyed by
    // BaseMethodAlias.
    dxDBGrid1->setKeyField(QStringLiteral("Key"));
    dxDBGrid2->setKeyField(QStringLiteral("BaseMethodAlias"));
    layout->addWidget(PageControl, 1);

    // The image list feeds the image column IconIndexClosed.
    dxDBGrid1->setImages(ProgramImages().Icons());
    dxDBGrid1->OnCustomDrawCell = [this](qv::grid::TreeListControl *sender, const QModelIndex &node,
                                         qv::grid::GridColumn *column, QStyleOptionViewItem &option) {
        CustomDrawCell(sender, node, column, option);
    };
    // Mouse tracking makes MouseMove arrive without a pressed button, so eventFilter can follow
    // the pointer for the hot cell.
    dxDBGrid1->view()->viewport()->setMouseTracking(true);
    dxDBGrid1->view()->viewport()->installEventFilter(this);
    connect(dxDBGrid1, &qv::grid::TreeListControl::focusedNodeChanged, this, &TfmMethodRes::UpdateActions);
    connect(dxDBGrid1, &qv::grid::TreeListControl::stateChanged, this, &TfmMethodRes::UpdateActions);
    // A double-click runs Properties. UpdateActions comes first, so the enabled state reflects the
    // row that was just clicked.
    connect(dxDBGrid1, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        UpdateActions();
        if (aProp->isEnabled())
            aProp->trigger();
    });
}

void TfmMethodRes::createColumns()
{
    // The hidden columns IsCheckedOut, GeneratorStatus, IdBaseType and Key are still created, but
    // the actions read those values from spRight's fields, not from the columns.
    static const TMethodResColumn rightColumns[] = {
        {"IdInstance", QT_TR_NOOP("Код"), true},
        {"IconIndexClosed", "", true},
        {"InstanceName", QT_TR_NOOP("Название"), true},
        {"BaseTypeName", QT_TR_NOOP("Тип"), true},
        {"VersionNumber", QT_TR_NOOP("Версия"), true},
        {"Created", QT_TR_NOOP("Дата создания"), true},
        {"LastUser", QT_TR_NOOP("Автор"), true},
        {"ordinal", QT_TR_NOOP("Порядковый №"), true},
        {"LastModified", QT_TR_NOOP("Дата изменения"), true},
        {"CheckedOut", QT_TR_NOOP("Статус"), true},
        {"IsSigned", QT_TR_NOOP("ЭЦП"), true},
        {"GeneratorStatusName", QT_TR_NOOP("Состояние"), true},
        {"URLPart", QT_TR_NOOP("Часть URL"), true},
        {"IsCheckedOut", "", false},
        {"GeneratorStatus", "", false},
        {"IdBaseType", "", false},
        {"Key", "", false},
    };
    for (const TMethodResColumn &c : rightColumns) {
        qv::grid::GridColumn *column = dxDBGrid1->createColumn(QString::fromLatin1(c.field));
        // The icon column has no caption (a blank one, so the field's name does not show).
        column->setCaption(*c.caption ? tr(c.caption) : QStringLiteral(" "));
        column->setVisible(c.visible);
        column->setReadOnly(true);
    }
    dxDBGrid1->columnByFieldName(QStringLiteral("IdInstance"))->setWidth(60);
    dxDBGrid1->columnByFieldName(QStringLiteral("InstanceName"))->setWidth(220);
    dxDBGrid1->columnByFieldName(QStringLiteral("Created"))->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    dxDBGrid1->columnByFieldName(QStringLiteral("LastModified"))->setDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    qv::grid::GridColumn *signedColumn = dxDBGrid1->columnByFieldName(QStringLiteral("IsSigned"));
    // The signature flag shows as a check box: "1" is checked and "0" unchecked.
    signedColumn->setKind(qv::grid::GridColumn::Kind::Check);
    signedColumn->setValueChecked(QStringLiteral("1"));
    signedColumn->setValueUnchecked(QStringLiteral("0"));
    signedColumn->setWidth(40);
    qv::grid::GridColumn *iconColumn = dxDBGrid1->columnByFieldName(QStringLiteral("IconIndexClosed"));
    iconColumn->setKind(qv::grid::GridColumn::Kind::Image);
    iconColumn->setWidth(24);
    // Each IconIndexMap line is "id=index", and the text after the first '=' is the index. A line
    // whose id or index does not parse as a number is skipped; for example, "12=40" maps id 12 to
    // picture 40, while "12=40=x" is dropped.
    QVariantList ids;
    QList<int> indexes;
    for (const QString &line : IconIndexMap()) {
        bool idOk = false;
        bool indexOk = false;
        const int id = line.section(u'=', 0, 0).toInt(&idOk);
        const int index = line.section(u'=', 1).toInt(&indexOk);
        if (idOk && indexOk) {
            ids.append(id);
            indexes.append(index);
        }
    }
    iconColumn->setImageItems(ids, indexes);
    qv::grid::GridColumn *nameColumn = dxDBGrid1->columnByFieldName(QStringLiteral("InstanceName"));
    // The delegate is parented to the grid and serves only the InstanceName column.
    dxDBGrid1->view()->setItemDelegateForColumn(nameColumn->index(), new TMethodResNameDelegate(this, dxDBGrid1));

    // All three parameter-value columns are visible, read-only and 200 px wide.
    static const TMethodResColumn testColumns[] = {
        {"BaseMethodAlias", QT_TR_NOOP("Псевдоним метода"), true},
        {"ParamValue", QT_TR_NOOP("Значение метода"), true},
        {"URLPart", QT_TR_NOOP("Часть URL"), true},
    };
    for (const TMethodResColumn &c : testColumns) {
        qv::grid::GridColumn *column = dxDBGrid2->createColumn(QString::fromLatin1(c.field));
        column->setCaption(tr(c.caption));
        column->setReadOnly(true);
        column->setWidth(200);
    }
}

// Both grids' layouts are saved on every close, whichever page was shown.
void TfmMethodRes::done(int result)
{
    for (qv::grid::DBGrid *grid : {dxDBGrid1, dxDBGrid2})
        grid->saveToRegistry(LayoutKey() + u'\\' + grid->objectName());
    QDialog::done(result);
}

// The result is 0 unless spRight is open, browsing (not editing or inserting), not empty, and
// IdInstance is not null. In a parameter-method window spRight is never opened, so this always
// gives 0 there.
int TfmMethodRes::currentInstance() const
{
    if (!spRight->active() || spRight->state() != qv::data::DataSetState::Browse || spRight->isEmpty())
        return 0;
    const qv::data::Field *field = spRight->findField(u"IdInstance");
    return field && !field->isNull() ? field->asInteger() : 0;
}

void TfmMethodRes::UpdateActions()
{
    // Four actions need a focused instance. Unlock also needs a non-null IsCheckedOut greater than
    // 0 on that row.
    const int id = currentInstance();
    for (QAction *action : {aProp, aVers, aPublish, aDepend})
        action->setEnabled(id > 0);
    const qv::data::Field *locked = id > 0 ? spRight->findField(u"IsCheckedOut") : nullptr;
    aUnlock->setEnabled(locked && !locked->isNull() && locked->asInteger() > 0);
    // The state list is usable exactly when Publish is.
    cbStates->setEnabled(aPublish->isEnabled());
    FillStates();
}

void TfmMethodRes::FillStates()
{
    // -1000 stands for "no state here": no instance is focused, or its GeneratorStatus is null.
    // m_statesFor caches the state the list was last filled for. That way the repeated
    // UpdateActions calls don't clear the user's pick when the focus moves between rows with the
    // same state.
    int status = -1000;
    if (currentInstance() > 0) {
        const qv::data::Field *field = spRight->findField(u"GeneratorStatus");
        if (field && !field->isNull())
            status = field->asInteger();
    }
    if (status == m_statesFor)
        return;
    m_statesFor = status;
    cbStates->clear();
    // Even without a data module the cache is updated, so the empty list is not rebuilt on every
    // call.
    if (status == -1000 || !dm)
        return;
    // spStatusCor is opened on first use. Its rows whose CurrentStatus equals the row's state are
    // the allowed transitions: StatusName is shown and AllowedStatus becomes the item data.
    qv::data::DataSet *states = dm->spStatusCor;
    if (!states->active())
        states->open();
    const qv::data::Field *current = states->fieldByName(u"CurrentStatus");
    const qv::data::Field *allowed = states->fieldByName(u"AllowedStatus");
    const qv::data::Field *name = states->fieldByName(u"StatusName");
    for (int row = 0; row < states->displayRowCount(); ++row) {
        states->withDisplayRow(row, [&] {
            if (!current->isNull() && current->asInteger() == status)
                cbStates->addItem(name->asString(), allowed->asInteger());
        });
    }
    // No entry is preselected, so PublishClick does nothing until the user picks a state.
    cbStates->setCurrentIndex(-1);
}

// The cache is reset after the refresh so FillStates rebuilds the list, even when the focused
// row's state value is unchanged.
void TfmMethodRes::refreshRight()
{
    RefreshDataSet(spRight, false);
    m_statesFor = -1000;
    UpdateActions();
}

// The instance card opens modally with the row's base type. The list is refreshed afterwards,
// since the card may have changed the instance.
void TfmMethodRes::PropClick()
{
    const int id = currentInstance();
    if (id <= 0)
        return;
    ShowInstanceCardModal(id, spRight->fieldByName(u"IdBaseType")->asInteger(), nullptr, false);
    refreshRight();
}

void TfmMethodRes::VersClick()
{
    const int id = currentInstance();
    if (id <= 0)
        return;
    ShowInstanceVersions(id);
    refreshRight();
}

// Both an instance and a chosen target state are needed. The item data of the chosen entry, its
// AllowedStatus, is what PublishInstance receives.
void TfmMethodRes::PublishClick()
{
    const int id = currentInstance();
    if (id <= 0 || cbStates->currentIndex() < 0)
        return;
    const QString question = tr("Изменить состояние объекта") + QStringLiteral(" \"") +
                             spRight->fieldByName(u"InstanceName")->asString() + QStringLiteral("\"") + tr(" на ") +
                             QStringLiteral("\"") + cbStates->currentText() + QStringLiteral("\"?");
    if (!AskYesNo(question))
        return;
    dm->PublishInstance(id, cbStates->currentData().toInt());
    refreshRight();
}

// The user must confirm with the instance's name before the lock is removed.
void TfmMethodRes::UnlockClick()
{
    const int id = currentInstance();
    if (id <= 0)
        return;
    const QString question = tr("Вы действительно хотите снять блокировку с объекта") + QStringLiteral(" \"") +
                             spRight->fieldByName(u"InstanceName")->asString() + QStringLiteral("\"?");
    if (!AskYesNo(question))
        return;
    dm->UnlockInstance(id);
    // The lock is gone on the server: the list shows it too.
    refreshRight();
}

// The dependency window gets the instance id and name; the list is refreshed after it closes.
void TfmMethodRes::DependClick()
{
    const int id = currentInstance();
    if (id <= 0)
        return;
    ShowInstanceDepends(id, spRight->fieldByName(u"InstanceName")->asString());
    refreshRight();
}

// Only the hot cell is changed. Node is a column-0 index (the delegate passes siblingAtColumn(0)),
// so m_hot is compared through its column-0 sibling plus its column. Selected cells keep the
// selection's text colour so they stay readable, but still get the underline.
void TfmMethodRes::CustomDrawCell(qv::grid::TreeListControl *Sender, const QModelIndex &Node,
                                  qv::grid::GridColumn *Column, QStyleOptionViewItem &Option) const
{
    Q_UNUSED(Sender);
    if (!m_hot.isValid() || !Column || m_hot.siblingAtColumn(0) != Node || m_hot.column() != Column->index())
        return;
    Option.font.setUnderline(true);
    if (!Option.state.testFlag(QStyle::State_Selected))
        Option.palette.setColor(QPalette::Text, Qt::blue);
}

// Only the previous and the new hot cell are repainted; the same index again does nothing.
void TfmMethodRes::setHotCell(const QModelIndex &cell)
{
    if (cell == m_hot)
        return;
    QTreeView *view = dxDBGrid1->view();
    const QModelIndex previous = m_hot;
    m_hot = cell;
    if (previous.isValid())
        view->update(previous);
    if (m_hot.isValid())
        view->update(m_hot);
}

// Page 1's viewport reports mouse moves, which set the cell under the pointer (invalid outside any
// row), and Leave, which clears the hot cell. The event is always passed on to the base class.
bool TfmMethodRes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == dxDBGrid1->view()->viewport()) {
        if (event->type() == QEvent::MouseMove)
            setHotCell(dxDBGrid1->view()->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
        else if (event->type() == QEvent::Leave)
            setHotCell(QModelIndex());
    }
    return QDialog::eventFilter(watched, event);
}

void ShowMethodResults(const QString &MethodName, int IdBaseMethod, bool IsParamSet)
{
    // The dialog is parented to the main form and owned by the unique_ptr. If opening the data set
    // throws, it is destroyed before it is ever shown.
    auto form = std::make_unique<TfmMethodRes>(MainForm);
    if (!MethodName.isEmpty())
        form->setWindowTitle(TfmMethodRes::tr("Результаты для метода: ") + MethodName);
    qv::data::StoredProc *dataSet = form->spRight;
    // A parameter method hides the form's own actions, the state list and the separator, and shows
    // page 2 over spTest.
    if (IsParamSet) {
        for (QAction *action : form->OwnActions())
            action->setVisible(false);
        form->aStates->setVisible(false);
        if (form->ActionsSeparator)
            form->ActionsSeparator->setVisible(false);
        form->PageControl->setCurrentWidget(form->tsTest);
        dataSet = form->spTest;
    } else {
        form->PageControl->setCurrentWidget(form->tsRight);
    }
    // The cursor goes back to normal when the scope ends, right after the open.
    dataSet->parameters().paramByName(u"@IdBaseMethod")->setValue(IdBaseMethod);
    {
        HourglassCursor hourglass;
        dataSet->open();
    }
    // UpdateActions runs after the open, so page 1's actions reflect its first focused row.
    form->UpdateActions();
    if (OnMethodResultsShown)
        OnMethodResultsShown(*form);
    form->exec();
}
