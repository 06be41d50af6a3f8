/*
 * Builds the configuration editor over seven queries: components with their parameters, and sites
 * with their installed components and the parameter values of each, plus two read-only lists (all
 * parameters and all users) that feed lookup fields. Master sources chain the data sets: Comp →
 * Params and Sites → SiteComp → ParamValues. createData must run before createControls, because
 * the grids bind to the data sources it makes. TCfgLookupColumn gives ParamValues a drop-down that
 * narrows lkParams to the current component while its editor is open, and lets Del clear the user.
 * SaveLayout and LoadLayout keep splitter sizes, which eventFilter keeps reapplying until each
 * splitter has shown.
 */
#include "shell/admin/tfmcfg.h"

#include "platform/data/connection/connection.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridtypes.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/ui/shellformparts.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QHash>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::DataSet;
using qv::data::Field;
using qv::data::FieldKind;
using qv::data::FieldType;

namespace {

// Marks a combo that Del emptied. CfgDeleteKeyFilter sets it, setInplaceEditorData resets it and
// setInplaceModelData reads it.
const char *const CfgClearedProperty = "qvCfgCleared";
// The ini section of the three splitter part sizes; SaveLayout and LoadLayout use the same keys:
// "SiteGrid", "ParamValues" and "CompGrid".
const QString CfgLayoutSection = QStringLiteral("Layout");

// A field definition with whether its grid column shows; key fields that OnNewRecord fills from
// the master, such as Params' IdComponent, are hidden.
struct CfgFieldDef {
    ShellFormParts::FieldDef field;
    bool visible;
};

// Fields are added in list order, and a later call appends after earlier fields. SiteComp and
// ParamValues use this to place lookup fields between their data fields.
void addCfgFields(TQELADOQuery *query, std::initializer_list<CfgFieldDef> defs)
{
    for (const CfgFieldDef &d : defs) {
        // One field at a time, so the next line can find it by name and set its visibility.
        ShellFormParts::AddFields(query, "tfmcfg", {d.field});
        query->fieldByName(QString::fromLatin1(d.field.name))->setVisible(d.visible);
    }
}

// A lookup field: the value of result in list at the row whose listKey equals the data set's key.
void addCfgLookup(TQELADOQuery *query, const char *name, const QString &label, const char *key, DataSet *list,
                  const char *listKey, const char *result)
{
    // A Lookup field is not read from the result: its text comes from list, and its size is fixed
    // at 100.
    auto *f = new Field(query, QString::fromLatin1(name), FieldType::String, 100, FieldKind::Lookup);
    f->setDisplayLabel(label);
    // For SiteComp's ComponentName: the row's IdComponent is sought among Comp's IdComponent
    // values, and that Comp row's ComponentName is shown.
    f->setKeyFields(QString::fromLatin1(key));
    f->setLookupDataSet(list);
    f->setLookupKeyFields(QString::fromLatin1(listKey));
    f->setLookupResultField(QString::fromLatin1(result));
}

// The write texts of a configuration table: insert and update with every argument, delete by key.
void setCfgWriteTexts(TQELADOQuery *query, const QString &procedure, const QString &key, const QString &arguments)
{
    // The last argument selects the action: 0 insert, 1 update, 2 delete; on insert the key is
    // passed as OUTPUT. For Sites the insert reads "EXEC st_CFG_Sites :IdSite OUTPUT, :SiteAlias,
    // :SiteDescription, :IsActive, :IsSubscriber, 0".
    query->setSQLInsert({QStringLiteral("EXEC %1 :%2 OUTPUT, %3, 0").arg(procedure, key, arguments)});
    query->setSQLUpdate({QStringLiteral("EXEC %1 :%2, %3, 1").arg(procedure, key, arguments)});
    // Delete passes only the key, so the action argument that follows the omitted data arguments
    // is given by name.
    query->setSQLDelete({QStringLiteral("EXEC %1 :%2, @Action = 2").arg(procedure, key)});
}

TQELADOQuery *makeCfgQuery(QObject *owner, const char *name, qv::data::Connection *connection, const QString &sql,
                           const char *key)
{
    auto *q = new TQELADOQuery(owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setConnection(connection);
    q->setSqlText(sql);
    // A null key leaves the query without a key field; every call in this file passes one.
    if (key)
        q->setKeyField(QString::fromLatin1(key));
    return q;
}

// A check column storing "1" and "0".
void makeCfgCheckColumn(qv::grid::DBGrid *grid, const char *field)
{
    // The grid stores a check as the text "1" or "0"; the Boolean fields below take these values.
    qv::grid::GridColumn *c = grid->createColumn(QString::fromLatin1(field));
    c->setKind(qv::grid::GridColumn::Kind::Check);
    c->setValueChecked(QStringLiteral("1"));
    c->setValueUnchecked(QStringLiteral("0"));
}

// Every grid of this form identifies rows by the id of its data set and shows the row indicator.
qv::grid::DBGrid *makeCfgGrid(QWidget *parent, const char *name, qv::data::DataSource *source, const char *key)
{
    auto *grid = new qv::grid::DBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setDataSource(source);
    grid->setKeyField(QString::fromLatin1(key));
    grid->setOption(qv::grid::TreeListOption::Indicator, true);
    return grid;
}

// A grid under a caption.
QWidget *captionedCfgPanel(QWidget *parent, const QString &caption)
{
    // Returns the panel holding only the caption; the caller then adds its grid to
    // panel->layout(), which puts the grid under the label.
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(caption, panel);
    label->setContentsMargins(4, 3, 4, 3);
    label->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(label);
    return panel;
}

// Installed on a lookup combo when ClearOnDelete is set: Del empties it and marks it cleared, and
// every other event passes on.
class CfgDeleteKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            if (auto *combo = qobject_cast<QComboBox *>(watched)) {
                // Index -1 alone would look like "nothing chosen"; the property tells
                // setInplaceModelData to write an empty value instead.
                combo->setCurrentIndex(-1);
                combo->setProperty(CfgClearedProperty, true);
                // The key is consumed, so the combo does not handle Del itself.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// ---- TCfgLookupColumn

QWidget *TCfgLookupColumn::createInplaceEditor(QWidget *parent) const
{
    // A column over a non-lookup field makes no combo here.
    if (!isLookup())
        return nullptr;
    // Runs before the entries are read, so a filter it sets narrows the list; for colParamName it
    // limits lkParams to the current component.
    if (OnEditStart)
        OnEditStart();
    auto *combo = new QComboBox(parent);
    combo->setFrame(false);
    // Each item carries its keys as data, and setInplaceModelData writes that data as the cell's
    // value.
    for (const LookupEntry &e : lookupEntries())
        combo->addItem(e.text, QVariant(e.keys));
    if (ClearOnDelete)
        combo->installEventFilter(new CfgDeleteKeyFilter(combo));
    if (OnEditEnd) {
        // The lambda captures a copy of the callback, not the column.
        const std::function<void()> end = OnEditEnd;
        // destroyed fires however the edit ends, so UnfilterParams restores the full parameter
        // list after a commit or a cancel alike.
        QObject::connect(combo, &QObject::destroyed, [end] { end(); });
    }
    return combo;
}

void TCfgLookupColumn::setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        // Reset each time the editor receives data, so an earlier Del does not carry over.
        combo->setProperty(CfgClearedProperty, false);
        // Matched by shown text. If the cell's text is not in the possibly filtered list, as with
        // a parameter of another component, nothing is selected (index -1).
        combo->setCurrentIndex(combo->findText(cell.data(Qt::DisplayRole).toString()));
    }
}

void TCfgLookupColumn::setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    // After Del, an empty list is written as the value, but only when the cell shows something; an
    // empty cell is left alone.
    if (combo->property(CfgClearedProperty).toBool()) {
        if (!cell.data(Qt::DisplayRole).toString().isEmpty())
            model->setData(cell, QVariantList(), qv::grid::Role::Value);
        return;
    }
    // Writes only when an entry is selected and its text differs from the cell's, so picking the
    // same entry or selecting nothing leaves the row unchanged.
    if (combo->currentIndex() >= 0 && combo->currentText() != cell.data(Qt::DisplayRole).toString())
        model->setData(cell, combo->currentData(), qv::grid::Role::Value);
}

// ---- TfmCfg

QString TfmCfg::ToolBarKey()
{
    // Where the toolbar's buttons are kept; EditToolBar, SaveLayout and LoadLayout all use it.
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\fmCfg\\ToolBar");
}

TfmCfg::TfmCfg(QWidget *parent) : TfmMDIOwner(parent)
{
    setWindowTitle(tr("Управление конфигурацией"));
    // Without dm the connection stays null: the queries are made without one and nothing is
    // opened.
    if (dm)
        m_connection = &dm->Connection();
    // createData first: the grids made by createControls take its data sources.
    createData();
    createControls();
    // Details are settled before their masters: saving a master reads its details again.
    for (TQELADOQuery *q : {ParamValues, SiteComp, Sites, Params, Comp})
        AskBeforeClosing(q);
    // The two lists open first, because the lookup fields of SiteComp and ParamValues read from
    // them.
    if (m_connection && m_connection->connected()) {
        lkParams->open();
        Users->open();
        // Masters before their details.
        for (TQELADOQuery *q : {Comp, Params, Sites, SiteComp, ParamValues})
            q->open();
    }
}

// The queries, data sources and widgets have this form or its widgets as parents.
TfmCfg::~TfmCfg() = default;

// The SQL texts are fixed here, at construction: unless the connection is already open to SQL
// Server, the view names are used.
void TfmCfg::createData()
{
    // On SQL Server the lists are read from their tables. The reference database (PostgreSQL) gives its
    // logins no right to read tables: there each list has a view of the same columns.
    const bool tables =
        m_connection && m_connection->connected() && m_connection->serverKind() == qv::data::ServerKind::SqlServer;
    const QString components =
        tables ? QStringLiteral("CFG_SystemComponents") : QStringLiteral("vw_CFG_SystemComponents");
    const QString parameters = tables ? QStringLiteral("CFG_Parameters") : QStringLiteral("vw_CFG_ComponentParams");
    const QString sites = tables ? QStringLiteral("CFG_Sites") : QStringLiteral("vw_CFG_Sites");
    const QString siteComponents =
        tables ? QStringLiteral("CFG_SiteComponents") : QStringLiteral("vw_CFG_SiteComponents");
    const QString values = tables ? QStringLiteral("CFG_ParamValues") : QStringLiteral("vw_CFG_ParamValues");
    const QString users = tables ? QStringLiteral("USR_Users") : QStringLiteral("vw_USR_Users");

    // Every parameter of every component, by name. ParamName's lookup reads it and
    // FilterParamsOfSiteComponent narrows it.
    lkParams = makeCfgQuery(
        this, "lkParams", m_connection,
        QStringLiteral("SELECT IdParameter, ParamName, IdComponent FROM %1 ORDER BY ParamName").arg(parameters),
        "IdParameter");
    lkParams->setReadOnly(true);
    Users = makeCfgQuery(this, "Users", m_connection,
                         QStringLiteral("SELECT IdUser, UserName FROM %1 ORDER BY UserName").arg(users), "IdUser");
    Users->setReadOnly(true);

    // SELECT * reads every column; the fields defined below set labels, sizes and visibility.
    Comp = makeCfgQuery(this, "Comp", m_connection,
                        QStringLiteral("SELECT * FROM %1 ORDER BY ComponentName").arg(components), "IdComponent");
    setCfgWriteTexts(Comp, QStringLiteral("st_CFG_SystemComponents"), QStringLiteral("IdComponent"),
                     QStringLiteral(":ComponentName, :ComponentDesc, :ComponentAlias, :ApplicationName, :IsService, "
                                    ":IsActive"));
    addCfgFields(Comp, {
                           {{"IdComponent", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmcfg", "Код"), false}, true},
                           {{"ComponentName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmcfg", "Наименование"), true}, true},
                           {{"ComponentDesc", FieldType::String, 250, QT_TRANSLATE_NOOP("tfmcfg", "Описание компонента"), false}, true},
                           {{"ComponentAlias", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmcfg", "Псевдоним"), true}, true},
                           {{"ApplicationName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmcfg", "Имя приложения"), false}, true},
                           {{"IsService", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmcfg", "Сервис"), true}, true},
                           {{"IsActive", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmcfg", "Активный"), true}, true},
                       });
    // A new component starts active and not a service.
    Comp->OnNewRecord = [](DataSet *ds) {
        ds->fieldByName(u"IsActive")->setValue(true);
        ds->fieldByName(u"IsService")->setValue(false);
    };
    dsComp = new qv::data::DataSource(this, Comp);

    // :IdComponent is bound through the master source dsComp, so Params holds only the current
    // component's parameters.
    Params = makeCfgQuery(this, "Params", m_connection,
                          QStringLiteral("SELECT * FROM %1 WHERE IdComponent = :IdComponent").arg(parameters),
                          "IdParameter");
    Params->setMasterSource(dsComp);
    setCfgWriteTexts(Params, QStringLiteral("st_CFG_Parameters"), QStringLiteral("IdParameter"),
                     QStringLiteral(":IdComponent, :ParamName, :DefaultValue"));
    addCfgFields(Params, {
                             {{"IdParameter", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmcfg", "Код"), false}, true},
                             {{"IdComponent", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmcfg", "Компонент"), true}, false},
                             {{"ParamName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmcfg", "Наименование параметра"), true}, true},
                             {{"DefaultValue", FieldType::String, 7000, QT_TRANSLATE_NOOP("tfmcfg", "Значение по умолчанию"), false}, true},
                         });
    // A new parameter belongs to the current component, through its hidden IdComponent column.
    Params->OnNewRecord = [this](DataSet *ds) {
        ds->fieldByName(u"IdComponent")->setValue(Comp->fieldByName(u"IdComponent")->value());
    };
    // The parameters offered for values follow every change of the parameters.
    Params->AfterPost = [this](DataSet *) { reopenParamList(); };
    Params->AfterDelete = [this](DataSet *) { reopenParamList(); };
    dsParams = new qv::data::DataSource(this, Params);

    // Sites has no master: every site is listed, in no set order.
    Sites = makeCfgQuery(this, "Sites", m_connection, QStringLiteral("SELECT * FROM %1").arg(sites), "IdSite");
    setCfgWriteTexts(Sites, QStringLiteral("st_CFG_Sites"), QStringLiteral("IdSite"),
                     QStringLiteral(":SiteAlias, :SiteDescription, :IsActive, :IsSubscriber"));
    addCfgFields(Sites, {
                            {{"IdSite", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmcfg", "Код"), false}, true},
                            {{"SiteAlias", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmcfg", "Псевдоним"), true}, true},
                            {{"SiteDescription", FieldType::String, 250, QT_TRANSLATE_NOOP("tfmcfg", "Описание комплекса"), false}, true},
                            {{"IsActive", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmcfg", "Активный"), true}, true},
                            {{"IsSubscriber", FieldType::Boolean, 0, QT_TRANSLATE_NOOP("tfmcfg", "Подписчик"), true}, true},
                        });
    Sites->OnNewRecord = [](DataSet *ds) {
        ds->fieldByName(u"IsActive")->setValue(true);
        ds->fieldByName(u"IsSubscriber")->setValue(false);
    };
    dsSites = new qv::data::DataSource(this, Sites);

    SiteComp =
        makeCfgQuery(this, "SiteComp", m_connection,
                     QStringLiteral("SELECT * FROM %1 WHERE IdSite = :IdSite").arg(siteComponents), "IdSiteComp");
    // SiteComp follows the current site of dsSites.
    SiteComp->setMasterSource(dsSites);
    setCfgWriteTexts(SiteComp, QStringLiteral("st_CFG_SiteComponents"), QStringLiteral("IdSiteComp"),
                     QStringLiteral(":IdSite, :IdComponent, :SiteCompName"));
    addCfgFields(SiteComp, {
                               {{"IdSiteComp", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmcfg", "Код"), false}, true},
                               {{"IdSite", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmcfg", "Комплекс"), true}, false},
                               {{"IdComponent", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmcfg", "Компонент"), true}, false},
                           });
    // Its list is the Comp data set itself, so names follow the components loaded on the first
    // tab.
    addCfgLookup(SiteComp, "ComponentName", QCoreApplication::translate("tfmcfg", "Компонент"), "IdComponent", Comp, "IdComponent", "ComponentName");
    // Added after the lookup, so the fields run IdSiteComp, IdSite, IdComponent, ComponentName,
    // SiteCompName.
    addCfgFields(SiteComp, {{{"SiteCompName", FieldType::String, 100, QT_TRANSLATE_NOOP("tfmcfg", "Название компонента"), true}, true}});
    // A new site component belongs to the current site; its component is then chosen through
    // ComponentName.
    SiteComp->OnNewRecord = [this](DataSet *ds) {
        ds->fieldByName(u"IdSite")->setValue(Sites->fieldByName(u"IdSite")->value());
    };
    dsSiteComp = new qv::data::DataSource(this, SiteComp);

    ParamValues =
        makeCfgQuery(this, "ParamValues", m_connection,
                     QStringLiteral("SELECT * FROM %1 WHERE IdSiteComp = :IdSiteComp").arg(values), "IdParamValue");
    // The last link of the chain: values follow the current site component, which follows the
    // current site.
    ParamValues->setMasterSource(dsSiteComp);
    setCfgWriteTexts(ParamValues, QStringLiteral("st_CFG_ParamValues"), QStringLiteral("IdParamValue"),
                     QStringLiteral(":IdParameter, :IdSiteComp, :IdUser, :ParamValue"));
    addCfgFields(ParamValues, {{{"IdParamValue", FieldType::AutoInc, 0, QT_TRANSLATE_NOOP("tfmcfg", "Код"), false}, true}});
    // Resolved through lkParams, the list that colParamName's editor reads while it is filtered.
    addCfgLookup(ParamValues, "ParamName", QCoreApplication::translate("tfmcfg", "Параметр"), "IdParameter", lkParams, "IdParameter", "ParamName");
    addCfgFields(ParamValues, {
                                  {{"IdParameter", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmcfg", "Параметр"), true}, false},
                                  {{"IdSiteComp", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmcfg", "Компонент"), true}, false},
                                  {{"IdUser", FieldType::Integer, 0, QT_TRANSLATE_NOOP("tfmcfg", "Пользователь"), false}, false},
                              });
    // UserName is the column that colUserName lets Del clear.
    addCfgLookup(ParamValues, "UserName", QCoreApplication::translate("tfmcfg", "Пользователь"), "IdUser", Users, "IdUser", "UserName");
    addCfgFields(ParamValues, {{{"ParamValue", FieldType::String, 7000, QT_TRANSLATE_NOOP("tfmcfg", "Значение"), true}, true}});
    // A new value belongs to the current site component; the parameter and the user are left for
    // the user to choose.
    ParamValues->OnNewRecord = [this](DataSet *ds) {
        ds->fieldByName(u"IdSiteComp")->setValue(SiteComp->fieldByName(u"IdSiteComp")->value());
    };
    dsParamValues = new qv::data::DataSource(this, ParamValues);
}

void TfmCfg::createControls()
{
    // Toolbar on top; the tabs take all remaining height.
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // EditToolBar sets aCustomize through the pointer and keeps its buttons under ToolBarKey.
    ToolBar = ShellFormParts::EditToolBar(ClientArea, &aCustomize, ToolBarKey());
    layout->addWidget(ToolBar);

    PageControl = new QTabWidget(ClientArea);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->tabBar()->setAttribute(Qt::WA_Hover);
    layout->addWidget(PageControl, 1);

    // "Компоненты системы": the components above their parameters.
    CompSplitter = new QSplitter(Qt::Vertical);
    CompSplitter->setObjectName(QStringLiteral("CompSplitter"));
    // CompGrid is the first part of CompSplitter and the parameters panel the second; LoadLayout
    // restores "CompGrid" as the leading part.
    CompGrid = makeCfgGrid(CompSplitter, "CompGrid", dsComp, "IdComponent");
    CompGrid->beginUpdate();
    // Key columns show but cannot be edited; their values come from the server.
    CompGrid->createColumn(QStringLiteral("IdComponent"))->setDisableEditor(true);
    for (const auto &[name, width] : {std::pair{"ComponentName", 230}, std::pair{"ComponentAlias", 120},
                                      std::pair{"ComponentDesc", 300}, std::pair{"ApplicationName", 120}})
        CompGrid->createColumn(QString::fromLatin1(name))->setWidth(width);
    makeCfgCheckColumn(CompGrid, "IsService");
    makeCfgCheckColumn(CompGrid, "IsActive");
    CompGrid->endUpdate();
    QWidget *paramsPanel = captionedCfgPanel(CompSplitter, tr("Параметры компонента"));
    ParamsGrid = makeCfgGrid(paramsPanel, "ParamsGrid", dsParams, "IdParameter");
    ParamsGrid->beginUpdate();
    ParamsGrid->createColumn(QStringLiteral("IdParameter"))->setDisableEditor(true);
    ParamsGrid->createColumn(QStringLiteral("ParamName"))->setWidth(180);
    ParamsGrid->createColumn(QStringLiteral("DefaultValue"))->setWidth(300);
    ParamsGrid->endUpdate();
    // Added after the caption label, so the grid sits under it.
    paramsPanel->layout()->addWidget(ParamsGrid);
    PageControl->addTab(CompSplitter, tr("Компоненты системы"));

    // "Комплексы системы": the sites above their components and, at the right, the values.
    SiteSplitter = new QSplitter(Qt::Vertical);
    SiteSplitter->setObjectName(QStringLiteral("SiteSplitter"));
    SiteGrid = makeCfgGrid(SiteSplitter, "SiteGrid", dsSites, "IdSite");
    SiteGrid->beginUpdate();
    SiteGrid->createColumn(QStringLiteral("IdSite"))->setDisableEditor(true);
    SiteGrid->createColumn(QStringLiteral("SiteAlias"));
    SiteGrid->createColumn(QStringLiteral("SiteDescription"))->setWidth(250);
    makeCfgCheckColumn(SiteGrid, "IsActive");
    makeCfgCheckColumn(SiteGrid, "IsSubscriber");
    SiteGrid->endUpdate();
    // SiteCompSplitter is the second part of SiteSplitter; its own second part, ParamValuesPanel,
    // is why LoadLayout stores "ParamValues" as a trailing size.
    SiteCompSplitter = new QSplitter(Qt::Horizontal, SiteSplitter);
    SiteCompSplitter->setObjectName(QStringLiteral("SiteCompSplitter"));
    QWidget *siteCompPanel = captionedCfgPanel(SiteCompSplitter, tr("Компоненты комплекса"));
    SiteCompGrid = makeCfgGrid(siteCompPanel, "SiteCompGrid", dsSiteComp, "IdSiteComp");
    SiteCompGrid->beginUpdate();
    SiteCompGrid->createColumn(QStringLiteral("IdSiteComp"))->setDisableEditor(true);
    SiteCompGrid->createColumn(QStringLiteral("ComponentName"))->setWidth(150);
    SiteCompGrid->createColumn(QStringLiteral("SiteCompName"))->setWidth(150);
    SiteCompGrid->endUpdate();
    siteCompPanel->layout()->addWidget(SiteCompGrid);
    ParamValuesPanel = captionedCfgPanel(SiteCompSplitter, tr("Параметры компонента"));
    ParamValuesPanel->setObjectName(QStringLiteral("ParamValuesPanel"));
    ParamValuesGrid = makeCfgGrid(ParamValuesPanel, "ParamValuesGrid", dsParamValues, "IdParamValue");
    ParamValuesGrid->beginUpdate();
    ParamValuesGrid->createColumn(QStringLiteral("IdParamValue"))->setDisableEditor(true);
    // ParamName's drop-down offers only the parameters of the current site component's component
    // while it is open.
    colParamName = new TCfgLookupColumn(ParamValuesGrid);
    ParamValuesGrid->addColumn(colParamName, QStringLiteral("ParamName"));
    colParamName->setWidth(150);
    colParamName->OnEditStart = [this] { FilterParamsOfSiteComponent(); };
    colParamName->OnEditEnd = [this] { UnfilterParams(); };
    colUserName = new TCfgLookupColumn(ParamValuesGrid);
    ParamValuesGrid->addColumn(colUserName, QStringLiteral("UserName"));
    // Only the user can be emptied with Del, which leaves a value that belongs to no user.
    colUserName->ClearOnDelete = true;
    ParamValuesGrid->createColumn(QStringLiteral("ParamValue"))->setWidth(200);
    ParamValuesGrid->endUpdate();
    ParamValuesPanel->layout()->addWidget(ParamValuesGrid);
    // Both sides share extra width equally.
    SiteCompSplitter->setStretchFactor(0, 1);
    SiteCompSplitter->setStretchFactor(1, 1);
    PageControl->addTab(SiteSplitter, tr("Комплексы системы"));
}

void TfmCfg::FilterParamsOfSiteComponent()
{
    // With SiteComp closed or without an IdComponent field, nothing is filtered.
    const Field *component = SiteComp->active() ? SiteComp->findField(u"IdComponent") : nullptr;
    if (!lkParams->active() || !component)
        return;
    // The id is a number read from the row, never text typed by the user.
    lkParams->setFilter(QStringLiteral("IdComponent = %1").arg(component->isNull() ? 0 : component->asInteger()));
    // A site component with no component filters by 0, which matches only parameters whose
    // IdComponent is 0.
    lkParams->setFiltered(true);
}

void TfmCfg::UnfilterParams()
{
    // Calling it when no filter is set does nothing.
    if (lkParams->filtered())
        lkParams->setFiltered(false);
}

// Closing and opening rereads the list, so new and renamed parameters appear and deleted ones go.
void TfmCfg::reopenParamList()
{
    lkParams->close();
    lkParams->open();
}

void TfmCfg::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // Three sizes are written: SiteGrid's height (first part of SiteSplitter), ParamValuesPanel's
    // width (second part of SiteCompSplitter) and CompGrid's height (first part of CompSplitter).
    IniFile.WriteInteger(CfgLayoutSection, QStringLiteral("SiteGrid"), SiteGrid->height());
    IniFile.WriteInteger(CfgLayoutSection, QStringLiteral("ParamValues"), ParamValuesPanel->width());
    IniFile.WriteInteger(CfgLayoutSection, QStringLiteral("CompGrid"), CompGrid->height());
    // Each grid is stored under the layout key plus its object name; LoadLayout reads them back
    // from the same list.
    for (qv::grid::DBGrid *grid : {CompGrid, ParamsGrid, SiteGrid, SiteCompGrid, ParamValuesGrid})
        grid->saveToRegistry(GetLayoutKey() + u'\\' + grid->objectName());
    ToolBarButtons::Save(ToolBar, ToolBarKey());
}

void TfmCfg::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    // A stored size replaces the current size of its part (a missing one keeps it). Splitters share
    // out their room again while the window is laid out, and the second tab's only when it first shows,
    // so each size is applied at every resize of its splitter until the splitter has shown.
    const struct {
        QSplitter *splitter;
        const char *name;
        bool leading;
    } parts[] = {{CompSplitter, "CompGrid", true}, {SiteSplitter, "SiteGrid", true}, {SiteCompSplitter, "ParamValues", false}};
    for (const auto &part : parts) {
        // A missing key reads as -1, and any size of zero or less is skipped.
        const int stored = IniFile.ReadInteger(CfgLayoutSection, QString::fromLatin1(part.name), -1);
        if (stored <= 0)
            continue;
        // The sign records which part the size belongs to: SiteGrid 200 is kept as 200,
        // ParamValues 300 as -300.
        m_storedSizes.insert(part.splitter, part.leading ? stored : -stored);
        // The form watches this splitter's resizes until it has shown.
        part.splitter->installEventFilter(this);
        // Also applied at once, for a splitter that already has a size.
        applyStoredSize(part.splitter);
    }
    // Grid layouts are restored after the splitter sizes are recorded.
    for (qv::grid::DBGrid *grid : {CompGrid, ParamsGrid, SiteGrid, SiteCompGrid, ParamValuesGrid})
        grid->restoreFromRegistry(GetLayoutKey() + u'\\' + grid->objectName());
    ToolBarButtons::Load(ToolBar, ToolBarKey(), aCustomize);
}

bool TfmCfg::eventFilter(QObject *watched, QEvent *event)
{
    // Only splitters that still have a stored size are handled.
    auto *splitter = qobject_cast<QSplitter *>(watched);
    if (splitter && event->type() == QEvent::Resize && m_storedSizes.contains(splitter)) {
        applyStoredSize(splitter);
        // Once visible, the entry is dropped after the pending events, so later drags by the user
        // stand. A splitter on the hidden tab keeps its entry until that tab shows.
        if (splitter->isVisible()) {
            // The layout settles within the events of this showing.
            QTimer::singleShot(0, this, [this, splitter] { m_storedSizes.remove(splitter); });
        }
    }
    // The event is passed on, so the resize itself goes ahead.
    return TfmMDIOwner::eventFilter(watched, event);
}

void TfmCfg::applyStoredSize(QSplitter *splitter)
{
    // A missing splitter reads as 0, which the check below turns away.
    const int value = m_storedSizes.value(splitter);
    const int stored = qAbs(value);
    // The room along the splitter's orientation: height for vertical, width for horizontal.
    const int total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    // Nothing is done for a splitter that has not yet been laid out or does not have exactly two
    // parts.
    if (stored <= 0 || total <= 0 || splitter->count() != 2)
        return;
    // The other part gets the rest, at least 20: with height 600, stored 200 and a handle of 5,
    // the parts are 200 and 395; with stored 590 they are 590 and 20.
    const int rest = qMax(total - stored - splitter->handleWidth(), 20);
    // A negative value puts the stored size on the second part: -300 on width 800 with a handle of
    // 5 gives {495, 300}.
    splitter->setSizes(value > 0 ? QList<int>{stored, rest} : QList<int>{rest, stored});
}
