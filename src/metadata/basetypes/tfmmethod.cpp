/*
 * Edits one base method: its name, alias, description, SQL text, a parameter-selection flag, and a
 * list of other base methods that serve as its parameters. The parameters sit in the in-memory
 * Params data set, whose Name and Alias lookup fields resolve each Id through spMethods, the list
 * of all base methods. dxDBGrid1 shows and edits Params through dsParams. LoadFrom fills the
 * controls from a TBaseMethod, and SaveTo writes them back, with the parameter ids taken from
 * ParamIds. OkClick checks the name and posts any pending grid edit before accepting.
 */
#include "metadata/basetypes/tfmmethod.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "platform/core/exception.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/uihelpers.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using qv::data::FieldType;
using qv::data::FieldKind;

namespace {

// The longest description the text-changed handler on edDescript lets stand.
constexpr int MethodDescriptLimit = 250;

} // namespace

QStringList TfmMethod::MethodsSQL()
{
    // The query text comes as two lines: the SELECT, then the ORDER BY.
    return {QStringLiteral("SELECT IdBaseMethod, BaseMethodAlias, BaseMethodName FROM vw_MD_BaseMethods"),
            QStringLiteral("ORDER BY BaseMethodName")};
}

TfmMethod::TfmMethod(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMethod"));
    setWindowTitle(tr("Базовый метод"));
    resize(620, 560);
    // By default a parameter is chosen with SelectBaseTypeItem(u'M'); callers may replace
    // ChooseMethod. A result below 1 means nothing was chosen.
    ChooseMethod = [] { return SelectBaseTypeItem(u'M'); };
    // The data objects come first because the grid binds to dsParams. createGrid comes after
    // createControls, which creates dxDBGrid1.
    createData();
    createControls();
    createGrid();
    // spMethods opens only when it has a connection, which it lacks when there is no data module;
    // Params opens either way.
    if (spMethods->connection())
        spMethods->open();
    Params->open();
    if (dm)
        dm->LoadSyntaxTags(edSQL);
}

TfmMethod::~TfmMethod() = default;

void TfmMethod::createData()
{
    spMethods = new qv::data::Query(this);
    spMethods->setObjectName(QStringLiteral("spMethods"));
    if (dm)
        spMethods->setConnection(&dm->Connection());
    spMethods->setSql(MethodsSQL());
    spMethods->setReadOnly(true);

    Params = new qv::data::DataSet(this);
    Params->setObjectName(QStringLiteral("Params"));
    // Id is the only field stored in Params, and it is required.
    auto *id = new qv::data::Field(Params, QStringLiteral("Id"), FieldType::Integer);
    id->setRequired(true);
    id->setDisplayLabel(tr("Код"));
    // Each lookup field shows one column of the spMethods row whose IdBaseMethod equals this row's
    // Id.
    auto lookup = [this](const QString &name, const QString &label, const QString &result) {
        auto *field = new qv::data::Field(Params, name, FieldType::String, 100, FieldKind::Lookup);
        field->setDisplayLabel(label);
        field->setLookupDataSet(spMethods);
        field->setKeyFields(QStringLiteral("Id"));
        field->setLookupKeyFields(QStringLiteral("IdBaseMethod"));
        field->setLookupResultField(result);
    };
    lookup(QStringLiteral("Name"), tr("Наименование"), QStringLiteral("BaseMethodName"));
    lookup(QStringLiteral("Alias"), tr("Псевдоним"), QStringLiteral("BaseMethodAlias"));
    dsParams = new qv::data::DataSource(this, Params);
}

void TfmMethod::createControls()
{
    auto *layout = new QVBoxLayout(this);

    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    // Name, alias and description take the panel's width less the same margin on both sides.
    auto *top = new QVBoxLayout(TopPanel);
    top->setContentsMargins(8, 4, 8, 4);
    lbName = new QLabel(tr("Название метода"), TopPanel);
    edName = new QLineEdit(TopPanel);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(100);
    QFont bold = edName->font();
    bold.setBold(true);
    edName->setFont(bold);
    lbAlias = new QLabel(tr("Псевдоним метода"), TopPanel);
    edAlias = new QLineEdit(TopPanel);
    edAlias->setObjectName(QStringLiteral("edAlias"));
    edAlias->setMaxLength(100);
    lbDescript = new QLabel(tr("Описание метода"), TopPanel);
    edDescript = new QPlainTextEdit(TopPanel);
    edDescript->setObjectName(QStringLiteral("edDescript"));
    edDescript->setFixedHeight(52);
    connect(edDescript, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most 250 characters, as the stored description does.
        const QString text = edDescript->toPlainText();
        if (text.size() > MethodDescriptLimit) {
            edDescript->setPlainText(text.left(MethodDescriptLimit));
            // Cutting the text raises textChanged again, now within the limit. The cursor is moved
            // to the end because setPlainText resets it.
            edDescript->moveCursor(QTextCursor::End);
        }
    });
    edRelated = new QCheckBox(tr("Отбор параметров"), TopPanel);
    edRelated->setObjectName(QStringLiteral("edRelated"));
    lbName->setBuddy(edName);
    lbAlias->setBuddy(edAlias);
    lbDescript->setBuddy(edDescript);
    top->addWidget(lbName);
    top->addWidget(edName);
    top->addWidget(lbAlias);
    top->addWidget(edAlias);
    top->addWidget(lbDescript);
    top->addWidget(edDescript);
    top->addWidget(edRelated);
    layout->addWidget(TopPanel);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    auto *sqlPanel = new QWidget(Splitter);
    auto *sqlLayout = new QVBoxLayout(sqlPanel);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    lbSQL = new QLabel(tr("Инструкции метода"), sqlPanel);
    edSQL = new TQELSQLSynEdit(sqlPanel);
    edSQL->setObjectName(QStringLiteral("edSQL"));
    edSQL->SetShowToolbar(true);
    edSQL->SetReadOnly(false);
    TQELGutter gutter = edSQL->GetGutter();
    gutter.Visible = true;
    gutter.ShowLineNumbers = true;
    edSQL->SetGutter(gutter);
    // The full-screen action goes on the editor's toolbar only when the editor has one.
    aFullScreen = new QAction(ProgramImages().Icon(BuiltInImage::FullScreen), tr("На весь экран"), edSQL);
    aFullScreen->setObjectName(QStringLiteral("aFullScreen"));
    aFullScreen->setToolTip(tr("На весь экран"));
    connect(aFullScreen, &QAction::triggered, this, [this] { GuardedCall([this] { FullScreenClick(); }); });
    if (edSQL->ToolBar)
        edSQL->ToolBar->addAction(aFullScreen);
    sqlLayout->addWidget(lbSQL);
    sqlLayout->addWidget(edSQL, 1);
    Splitter->addWidget(sqlPanel);

    auto *paramsPanel = new QWidget(Splitter);
    auto *paramsLayout = new QVBoxLayout(paramsPanel);
    paramsLayout->setContentsMargins(0, 0, 0, 0);
    lbParams = new QLabel(tr("Параметры метода"), paramsPanel);
    dxDBGrid1 = new qv::grid::DBGrid(paramsPanel);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    paramsLayout->addWidget(lbParams);
    paramsLayout->addWidget(dxDBGrid1, 1);
    Splitter->addWidget(paramsPanel);
    // The SQL pane gets three parts of any extra height for each part the parameter pane gets.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    layout->addWidget(Splitter, 1);

    auto *buttons = new QHBoxLayout;
    btnExec = new QPushButton(tr("Выполнить"), this);
    btnExec->setObjectName(QStringLiteral("btnExec"));
    // btnExec starts hidden.
    btnExec->setVisible(false);
    buttons->addWidget(btnExec);
    buttons->addStretch();
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // OK goes through OkClick, which may throw and so keep the dialog open; Cancel rejects
    // directly.
    connect(btnOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { OkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfmMethod::createGrid()
{
    dxDBGrid1->setDataSource(dsParams);
    dxDBGrid1->setOption(qv::grid::TreeListOption::Editing, true);
    dxDBGrid1->setOption(qv::grid::TreeListOption::CanInsert, true);
    dxDBGrid1->setOption(qv::grid::TreeListOption::CanDelete, true);
    // The new-item row, together with the insert and delete options, lets parameters be added and
    // removed in the grid itself.
    dxDBGrid1->setShowNewItemRow(true);
    qv::grid::GridColumn *idColumn = dxDBGrid1->createColumn(QStringLiteral("Id"));
    idColumn->setCaption(tr("Код"));
    idColumn->setReadOnly(true);
    idColumn->setWidth(60);
    colName = new TdxDBGridQELLookupColumn(dxDBGrid1);
    dxDBGrid1->addColumn(colName, QStringLiteral("Name"), QStringLiteral("colName"));
    colName->setCaption(tr("Наименование"));
    colName->setWidth(260);
    colAlias = new TdxDBGridQELLookupColumn(dxDBGrid1);
    dxDBGrid1->addColumn(colAlias, QStringLiteral("Alias"), QStringLiteral("colAlias"));
    colAlias->setCaption(tr("Псевдоним"));
    colAlias->setWidth(200);
    for (TdxDBGridQELLookupColumn *column : {colName, colAlias}) {
        // Both lookup columns open the chooser from their button or with Ctrl+Enter, and the
        // chosen id goes into the current row.
        column->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
        column->OnButtonClick = [this](QObject *) { GuardedCall([this] { ParamButtonClick(); }); };
    }
    // The id is shown read-only on grey.
    dxDBGrid1->OnCustomDrawCell = [idColumn](qv::grid::TreeListControl *, const QModelIndex &,
                                             qv::grid::GridColumn *column, QStyleOptionViewItem &option) {
        if (column == idColumn && !option.state.testFlag(QStyle::State_Selected))
            option.backgroundBrush = QColor(Qt::lightGray);
    };

    // Insert a row, and delete the current one after the question.
    auto *aInsert = new QAction(tr("Вставить запись"), dxDBGrid1);
    aInsert->setShortcut(QKeySequence(Qt::Key_Insert));
    // The shortcuts work only while focus is in the grid or one of its children.
    aInsert->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(aInsert, &QAction::triggered, this, [this] { GuardedCall([this] { Params->insert(); }); });
    auto *aDelete = new QAction(tr("Удалить запись"), dxDBGrid1);
    aDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(aDelete, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            // Deleting needs an open, non-empty data set and a yes answer.
            if (Params->active() && !Params->isEmpty() && AskYesNo(tr("Удалить запись?")))
                Params->deleteRecord();
        });
    });
    dxDBGrid1->addActions({aInsert, aDelete});
    // The filter appends a first row when the empty grid gets focus.
    dxDBGrid1->view()->installEventFilter(this);
}

void TfmMethod::LoadFrom(const TBaseMethod &Method)
{
    edName->setText(Method.Name);
    edAlias->setText(Method.Alias);
    edDescript->setPlainText(Method.Descript);
    edSQL->SetText(Method.ParsedValue);
    edRelated->setChecked(Method.IsParamSet);
    for (const QString &param : Method.Params) {
        bool ok = false;
        // Each entry is trimmed and must be a positive integer: " 12 " adds 12, while "0" and "x"
        // add nothing.
        const int id = param.trimmed().toInt(&ok);
        if (ok && id > 0)
            AddParam(id);
    }
}

void TfmMethod::SaveTo(TBaseMethod &Method) const
{
    Method.Name = edName->text();
    Method.Alias = edAlias->text();
    Method.Descript = edDescript->toPlainText();
    Method.ParsedValue = edSQL->GetText();
    Method.IsParamSet = edRelated->isChecked();
    Method.Params.clear();
    // The ids are written back as decimal strings, in the grid's display order.
    for (int id : ParamIds())
        Method.Params.append(QString::number(id));
}

void TfmMethod::AddParam(int IdBaseMethod)
{
    // Any pending edit is ended first, so append starts from browse state.
    Params->checkBrowseMode();
    Params->append();
    Params->fieldByName(u"Id")->setValue(IdBaseMethod);
    Params->post();
}

QList<int> TfmMethod::ParamIds() const
{
    QList<int> ids;
    if (!Params->active())
        return ids;
    const qv::data::Field *id = Params->fieldByName(u"Id");
    // Rows are visited in display order; a row with a null Id is skipped.
    for (int row = 0; row < Params->displayRowCount(); ++row) {
        Params->withDisplayRow(row, [&] {
            if (!id->isNull())
                ids.append(id->asInteger());
        });
    }
    return ids;
}

void TfmMethod::ParamButtonClick()
{
    // With no chooser, or a result below 1, the data set is left untouched.
    const int id = ChooseMethod ? ChooseMethod() : 0;
    if (id < 1)
        return;
    // In browse state an empty set gets its first row appended and otherwise the current row is
    // edited. In insert or edit state the pending row takes the id as it is.
    if (Params->state() == qv::data::DataSetState::Browse) {
        if (Params->isEmpty())
            Params->append();
        else
            Params->edit();
    }
    Params->fieldByName(u"Id")->setValue(id);
    Params->post();
}

void TfmMethod::OkClick()
{
    // A name that is empty or only blanks fails: focus moves to the field, and the exception keeps
    // the dialog open.
    if (edName->text().trimmed().isEmpty()) {
        edName->setFocus();
        throw qv::Exception(qv::formatMessage(tr("Поле '%s' должно иметь значение"), {tr("Название метода")}));
    }
    // A new row left empty goes; a row being edited is posted (a missing id is raised).
    Params->checkBrowseMode();
    // accept is reached only after the name check and the post have not thrown.
    accept();
}

void TfmMethod::FullScreenClick()
{
    ShowControlMaximized(edSQL);
}

bool TfmMethod::eventFilter(QObject *watched, QEvent *event)
{
    // On focus-in of the grid's view, while Params is open, browsing and empty, a row is appended
    // so typing can start at once. The event is then passed on unchanged.
    if (watched == dxDBGrid1->view() && event->type() == QEvent::FocusIn && Params->active() &&
        Params->state() == qv::data::DataSetState::Browse && Params->isEmpty())
        GuardedCall([this] { Params->append(); });
    return QDialog::eventFilter(watched, event);
}
