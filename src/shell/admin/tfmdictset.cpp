/*
 * Edits the dictionary descriptions in two linked queries. spDict holds one row per dictionary:
 * its name, key field and select, insert, update and delete texts. spFields is mastered by dsDict
 * through :IdDict and holds the described columns of the current dictionary row. Both queries
 * write through stored procedure calls whose last argument differs: 0 on insert, 1 on update,
 * @Action = 2 on delete. The constructor builds the queries, then the grids and toolbar, and opens
 * both only on a live connection. Button columns route to EditCommandColumn, pick columns list the
 * column names of a command text, and FillFields adds field rows from the server's description of
 * the select text.
 */
#include "shell/admin/tfmdictset.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/drivers/resultdescriber.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/editcolumns.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/datasetactions/tcanceldataset.h"
#include "qel_common/datasetactions/tpostdataset.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/sqleditor/editsqlcommand.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/builtinimages.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarcustomize.h"

#include <QAction>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::Field;
using qv::data::FieldType;
using qv::grid::GridColumn;

namespace {

// One persistent field to create: its name, type, size (0 where the type takes none), translatable
// label and required flag.
struct DictSetFieldDef {
    const char *name;
    FieldType type;
    int size;
    const char *label;
    bool required;
};

// The persistent fields of a description query: their types, labels and required flags.
void addDictSetFields(TQELADOQuery *query, std::initializer_list<DictSetFieldDef> defs)
{
    // Each field is created with the query as parent. AutoInc fields are made read-only because
    // their value comes back from the procedure through the ":... output" argument.
    for (const DictSetFieldDef &d : defs) {
        auto *f = new Field(query, QString::fromLatin1(d.name), d.type, d.size);
        // The labels are marked with QT_TRANSLATE_NOOP in the context "tfmdictset", so they must
        // be translated here with that same context.
        f->setDisplayLabel(QCoreApplication::translate("tfmdictset", d.label));
        f->setRequired(d.required);
        if (d.type == FieldType::AutoInc)
            f->setReadOnly(true);
    }
}

// Turns Latin-1 literals into one list entry each; used to build the argument lines shared by the
// insert and update texts.
QStringList dictSetLines(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromLatin1(l);
    return out;
}

// The width a described column gets: its default display width, held to 5 ... 200 characters.
int dictSetColumnWidth(const qv::data::ColumnInfo &column)
{
    // For example, a column whose default width is 2 gets 5, one whose default is 500 gets 200,
    // and one of 40 keeps 40.
    return qBound(5, qv::data::defaultDisplayWidth(column.type, column.size), 200);
}

} // namespace

TfmDictSet::TfmDictSet(QWidget *parent) : TfmMDIOwner(parent)
{
    setWindowTitle(tr("Настройка справочников"));
    if (dm)
        m_connection = &dm->Connection();
    // By default a command text is edited in the command window on this form's connection, which
    // stays null when there is no data module.
    EditCommand = [this](const QString &text) { return EditSQLCommand(m_connection, text, true, true, true); };
    createData();
    createControls();
    // A detail's row is settled before its master's: saving the master reads the detail again.
    AskBeforeClosing(spFields);
    AskBeforeClosing(spDict);
    // Creation opens the dictionaries and their fields.
    if (m_connection && m_connection->connected()) {
        // spDict is opened first so that spFields, whose :IdDict comes from dsDict, has a current
        // master row to read.
        spDict->open();
        spFields->open();
    }
}

TfmDictSet::~TfmDictSet() = default;

void TfmDictSet::createData()
{
    // The dictionaries come from the view and are keyed by IdDict for the grid and the write
    // texts.
    spDict = new TQELADOQuery(this);
    spDict->setObjectName(QStringLiteral("spDict"));
    spDict->setConnection(m_connection);
    spDict->setSqlText(QStringLiteral("SELECT * FROM vw_APP_DictSetup"));
    spDict->setKeyField(QStringLiteral("IdDict"));
    // Each argument is its own line with a trailing comma. Insert puts ":IdDict output," before
    // them so the procedure returns the new key, update passes the existing key, and a final line
    // of 0 or 1 ends the call.
    const QStringList dictArgs = dictSetLines({":DictName,", ":KeyField,", ":SelectSQL,", ":InsertSQL,", ":UpdateSQL,",
                                               ":DeleteSQL,"});
    spDict->setSQLInsert(QStringList{QStringLiteral("exec sp_APP_DictSetup "), QStringLiteral(":IdDict output,")} +
                         dictArgs + QStringList{QStringLiteral("0")});
    spDict->setSQLUpdate(QStringList{QStringLiteral("exec sp_APP_DictSetup "), QStringLiteral(":IdDict,")} + dictArgs +
                         QStringList{QStringLiteral("1")});
    // Delete passes only the key, with @Action = 2.
    spDict->setSQLDelete({QStringLiteral("exec sp_APP_DictSetup @IdDict = :IdDict, @Action = 2")});
    addDictSetFields(spDict, {
                                 {"IdDict", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmdictset", "Код"), false},
                                 {"DictName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmdictset", "Наименование"), true},
                                 {"KeyField", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmdictset", "Ключевое поле"), true},
                                 {"SelectSQL", FieldType::Memo, 0, QT_TRANSLATE_NOOP("tfmdictset", "Команда выбора"), true},
                                 {"InsertSQL", FieldType::Memo, 0, QT_TRANSLATE_NOOP("tfmdictset", "Команда вставки"), false},
                                 {"UpdateSQL", FieldType::Memo, 0, QT_TRANSLATE_NOOP("tfmdictset", "Команда изменения"), false},
                                 {"DeleteSQL", FieldType::Memo, 0, QT_TRANSLATE_NOOP("tfmdictset", "Команда удаления"), false},
                             });
    // dsDict feeds both DictGrid and the master link of spFields, so moving in the dictionary list
    // reloads the field rows.
    dsDict = new qv::data::DataSource(this, spDict);

    spFields = new TQELADOQuery(this);
    spFields->setObjectName(QStringLiteral("spFields"));
    spFields->setConnection(m_connection);
    // :IdDict is filled from the current row of dsDict, so only the current dictionary's field
    // rows are shown.
    spFields->setSqlText(QStringLiteral("SELECT * FROM vw_APP_DictFields WHERE IdDict = :IdDict"));
    spFields->setMasterSource(dsDict);
    spFields->setKeyField(QStringLiteral("IdField"));
    const QStringList fieldArgs =
        dictSetLines({":IdDict,", ":FieldName,", ":DisplayLabel,", ":DisplayWidth,", ":RefTable,", ":RefKeyField,",
                      ":RefDisplayField,", ":MustNotNull,", ":CanModify,", ":OrdIndex,"});
    // Same layout as the dictionary texts: the key line (output on insert), ten shared argument
    // lines, then 0 or 1.
    spFields->setSQLInsert(QStringList{QStringLiteral("exec sp_APP_DictFields"), QStringLiteral(":IdField output,")} +
                           fieldArgs + QStringList{QStringLiteral("0")});
    spFields->setSQLUpdate(QStringList{QStringLiteral("exec sp_APP_DictFields"), QStringLiteral(":IdField,")} +
                           fieldArgs + QStringList{QStringLiteral("1")});
    spFields->setSQLDelete({QStringLiteral("exec sp_APP_DictFields @IdField = :IdField, @Action = 2")});
    addDictSetFields(spFields, {
                                   {"IdField", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmdictset", "Код"), false},
                                   {"IdDict", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmdictset", "Справочник"), true},
                                   {"FieldName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmdictset", "Название поле"), true},
                                   {"DisplayLabel", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmdictset", "Заголовок"), false},
                                   {"DisplayWidth", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmdictset", "Ширина"), false},
                                   {"MustNotNull", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmdictset", "Обязательно"), true},
                                   {"CanModify", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmdictset", "Изменяемо"), true},
                                   {"OrdIndex", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmdictset", "Порядк. №"), false},
                                   {"RefTable", FieldType::Memo, 0, QT_TRANSLATE_NOOP("tfmdictset", "Команда ссылки"), false},
                                   {"RefKeyField", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmdictset", "Ключ ссылки"), false},
                                   {"RefDisplayField", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmdictset", "Выбор ссылки"), false},
                               });
    // A field row belongs to a stored dictionary: the one being edited is posted first.
    spFields->BeforeInsert = [this](qv::data::DataSet *) {
        if (spDict->state() == qv::data::DataSetState::Edit || spDict->state() == qv::data::DataSetState::Insert)
            spDict->post();
        // The insert is refused with a message when spDict is closed, or when its IdDict is null
        // or below 1, for example when nothing is stored yet. Throwing here aborts the new row.
        const Field *id = spDict->active() ? spDict->findField(u"IdDict") : nullptr;
        if (!id || id->isNull() || id->asInteger() < 1)
            throw qv::Exception(tr("Сначала нужно выбрать справочник"));
    };
    spFields->OnNewRecord = [this](qv::data::DataSet *ds) {
        // BeforeInsert has already ensured a stored IdDict, so the new field row is linked to it.
        // The row also starts as required and modifiable.
        ds->fieldByName(u"IdDict")->setValue(spDict->fieldByName(u"IdDict")->value());
        ds->fieldByName(u"MustNotNull")->setValue(true);
        ds->fieldByName(u"CanModify")->setValue(true);
    };
    // dsFields feeds FieldGrid.
    dsFields = new qv::data::DataSource(this, spFields);
}

void TfmDictSet::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    aFillFields = new QAction(tr("Заполнить поля"), this);
    aFillFields->setObjectName(QStringLiteral("aFillFields"));
    aFillFields->setToolTip(tr("Заполнить поля"));
    aFillFields->setIcon(CommandIcon(QStringLiteral("document-edit"), aFillFields->text()));
    connect(aFillFields, &QAction::triggered, this, [this] { GuardedCall([this] { FillFields(); }); });
    aCustomize =
        new QAction(CommandIcon(QStringLiteral("preferences-system"), tr("Настройка...")), tr("Настройка..."), this);
    aCustomize->setObjectName(QStringLiteral("aCustomize"));
    connect(aCustomize, &QAction::triggered, this, [this] { CustomizeToolBar(); });

    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    // The main form's shared actions are added only when the main form and its action list exist.
    // Without them the toolbar holds just "Заполнить поля" and the customize button.
    if (MainForm && MainForm->Actions) {
        TMainActions *a = MainForm->Actions;
        ToolBar->addActions(QList<QAction *>{a->RefreshDataSet1, a->dxDBGridSave1, a->dxDBGridPreview1, a->dxDBGridPrint1});
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->ADOInsertDataset1, a->ADODeleteDataset1, a->PostDataSet1, a->CancelDataSet1});
        ToolBar->addSeparator();
    }
    ToolBar->addAction(aFillFields);
    if (MainForm && MainForm->Actions) {
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{MainForm->Actions->dxDBGridAutoSearch1, MainForm->Actions->dxDBGridSearchDlg1});
    }
    ToolBar->addSeparator();
    ToolBar->addAction(aCustomize);
    layout->addWidget(ToolBar);

    Splitter = new QSplitter(Qt::Vertical, ClientArea);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(Splitter, 1);

    DictGrid = new qv::grid::DBGrid(Splitter);
    DictGrid->setObjectName(QStringLiteral("DictGrid"));
    DictGrid->setDataSource(dsDict);
    DictGrid->setKeyField(QStringLiteral("IdDict"));
    // Makes an ellipsis column for a command text. A click edits the cell through
    // EditCommandColumn, and the memo flag is passed to setHideEditCursor.
    auto buttonColumn = [this](qv::grid::DBGrid *grid, const char *field, bool memo) {
        auto *c = new qv::grid::GridButtonColumn(grid);
        grid->addColumn(c, QString::fromLatin1(field));
        c->setHideEditCursor(memo);
        c->OnButtonClick = [this](qv::grid::GridButtonColumn *column) {
            GuardedCall([this, column] { EditCommandColumn(column); });
        };
        return c;
    };
    // Makes a drop-down column whose items are read again each time it opens. They are the column
    // names of the sqlField text in source's current row, or an empty list when source is closed
    // or lacks that field.
    auto pickColumn = [this](qv::grid::DBGrid *grid, const char *field, qv::data::DataSet *source, const char *sqlField) {
        auto *c = new qv::grid::GridPickColumn(grid);
        grid->addColumn(c, QString::fromLatin1(field));
        const QString sqlName = QString::fromLatin1(sqlField);
        c->OnGetPickList = [this, source, sqlName](qv::grid::GridPickColumn *, QStringList &items) {
            const Field *sql = source->active() ? source->findField(sqlName) : nullptr;
            items = sql ? SQLFieldNames(sql->asString()) : QStringList();
        };
        return c;
    };
    DictGrid->beginUpdate();
    // The dictionary list is sorted by name.
    DictGrid->createColumn(QStringLiteral("DictName"))->setSorted(qv::grid::SortOrder::Ascending);
    buttonColumn(DictGrid, "SelectSQL", true);
    pickColumn(DictGrid, "KeyField", spDict, "SelectSQL");
    buttonColumn(DictGrid, "InsertSQL", true);
    buttonColumn(DictGrid, "UpdateSQL", true);
    buttonColumn(DictGrid, "DeleteSQL", true);
    DictGrid->endUpdate();

    FieldGrid = new qv::grid::DBGrid(Splitter);
    FieldGrid->setObjectName(QStringLiteral("FieldGrid"));
    FieldGrid->setDataSource(dsFields);
    FieldGrid->setKeyField(QStringLiteral("IdField"));
    FieldGrid->beginUpdate();
    // FieldName picks from the current dictionary's SelectSQL in spDict, while RefKeyField and
    // RefDisplayField below pick from the field row's own RefTable text.
    pickColumn(FieldGrid, "FieldName", spDict, "SelectSQL");
    FieldGrid->createColumn(QStringLiteral("DisplayLabel"));
    FieldGrid->createColumn(QStringLiteral("DisplayWidth"));
    for (const char *check : {"MustNotNull", "CanModify"}) {
        GridColumn *c = FieldGrid->createColumn(QString::fromLatin1(check));
        c->setKind(GridColumn::Kind::Check);
        // The boolean fields are shown as check boxes storing 1 and 0.
        c->setValueChecked(QStringLiteral("1"));
        c->setValueUnchecked(QStringLiteral("0"));
    }
    FieldGrid->createColumn(QStringLiteral("OrdIndex"))->setSorted(qv::grid::SortOrder::Ascending);
    buttonColumn(FieldGrid, "RefTable", true);
    pickColumn(FieldGrid, "RefKeyField", spFields, "RefTable");
    pickColumn(FieldGrid, "RefDisplayField", spFields, "RefTable");
    FieldGrid->endUpdate();
    FieldGrid->OnColumnSorting = [](qv::grid::TreeListControl *, GridColumn *column, bool &allow) {
        // Only OrdIndex may be sorted by (name compared case-insensitively), so the field rows
        // always stay in their ordinal order.
        allow = column->fieldName().compare(QLatin1String("OrdIndex"), Qt::CaseInsensitive) == 0;
    };
    // Both grids share the splitter's height equally.
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 1);
}

QStringList TfmDictSet::SQLFieldNames(const QString &SQL) const
{
    QStringList names;
    // Without a data module the list stays empty, so pick columns offer nothing.
    if (dm)
        dm->GetSQLFieldNames(SQL, names);
    return names;
}

void TfmDictSet::EditCommandColumn(GridColumn *Column)
{
    Field *field = Column->field();
    // A column with no bound field is ignored.
    if (!field)
        return;
    qv::data::DataSet *ds = field->dataSet();
    // A browsing dataset is put into edit so the field can be assigned. An insert or edit already
    // in progress is kept as is.
    if (ds->state() == qv::data::DataSetState::Browse)
        ds->edit();
    const QString text = field->asString();
    // With no EditCommand the text is left as it was.
    const QString edited = EditCommand ? EditCommand(text) : text;
    // The field is written only when the text changed, so a cancelled window leaves the value
    // alone, though the row may now be in edit state.
    if (edited != text)
        field->setAsString(edited);
}

void TfmDictSet::FillFields()
{
    // Does nothing without a connection or a current dictionary row.
    if (!m_connection || !spDict->active() || spDict->isEmpty())
        return;
    HourglassCursor hourglass;
    // A pending dictionary edit is posted first so a new dictionary gets its IdDict, which the new
    // field rows need (see BeforeInsert), and so the text described is the stored one.
    if (spDict->state() == qv::data::DataSetState::Edit || spDict->state() == qv::data::DataSetState::Insert)
        spDict->post();
    // The columns come from the server's description of the text: a text that writes is never run, and a
    // large table is not read.
    const QList<qv::data::ColumnInfo> columns =
        qv::data::ResultDescriber::describe(*m_connection, spDict->fieldByName(u"SelectSQL")->asString());
    // Collects the names already described over every displayed row. The comparison below is
    // case-insensitive, so "Name" and "NAME" count as one column.
    QStringList described;
    const Field *fieldName = spFields->fieldByName(u"FieldName");
    for (int row = 0; row < spFields->displayRowCount(); ++row)
        described << spFields->withDisplayRow(row, [fieldName] { return fieldName->asString(); });
    // Grid updates are suspended during the appends. Enable's destructor turns them back on even
    // when a post throws.
    spFields->disableControls();
    struct Enable {
        TQELADOQuery *q;
        ~Enable() { q->enableControls(); }
    } enable{spFields};
    for (int i = 0; i < columns.size(); ++i) {
        const qv::data::ColumnInfo &column = columns.at(i);
        if (described.contains(column.name, Qt::CaseInsensitive))
            continue;
        // Each new row is posted at once, so OnNewRecord and the insert text run once per added
        // column.
        spFields->append();
        spFields->fieldByName(u"FieldName")->setValue(column.name);
        spFields->fieldByName(u"DisplayLabel")->setValue(column.name);
        spFields->fieldByName(u"DisplayWidth")->setValue(dictSetColumnWidth(column));
        // OrdIndex is the column's 1-based position in the result, not the count added. With
        // columns A, B, C and B already described, A gets 1 and C gets 3.
        spFields->fieldByName(u"OrdIndex")->setValue(i + 1);
        spFields->post();
        // An added name joins the list, so a name that appears twice in the result gets one row
        // only.
        described << column.name;
    }
}

QStringList TfmDictSet::HiddenToolBarItems() const
{
    // Delegates to the free function of the same name.
    return ::HiddenToolBarItems(ToolBar);
}

void TfmDictSet::SetHiddenToolBarItems(const QStringList &Names)
{
    ::SetHiddenToolBarItems(ToolBar, Names, aCustomize);
}

void TfmDictSet::CustomizeToolBar()
{
    // The hidden list is written as soon as the user finishes customizing. It goes to section
    // ToolBar, value Hidden, comma-joined, under the form's layout key, which is the same entry
    // LoadLayout reads.
    CustomizeToolBarItems(ToolBar, aCustomize, this);
    TRegistryIniFile ini(GetLayoutKey());
    ini.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems().join(u','));
}

void TfmDictSet::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // Each grid's layout goes under its own subkey of the form's layout key.
    DictGrid->saveToRegistry(GetLayoutKey() + QStringLiteral("\\DictGrid"));
    FieldGrid->saveToRegistry(GetLayoutKey() + QStringLiteral("\\FieldGrid"));
    IniFile.WriteString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), HiddenToolBarItems().join(u','));
}

void TfmDictSet::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    DictGrid->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\DictGrid"));
    FieldGrid->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\FieldGrid"));
    const QString hidden = IniFile.ReadString(QStringLiteral("ToolBar"), QStringLiteral("Hidden"), QString());
    // SkipEmptyParts makes an absent or empty stored value hide no buttons.
    SetHiddenToolBarItems(hidden.split(u',', Qt::SkipEmptyParts));
}
