/*
 * Builds the page-template card and its actions. The base class binds the main record to the
 * template view and procedure. The card adds a container list for the root-container combo, a
 * methods detail whose five lookup columns come from one joined method list, and a sites detail
 * where bindings are only added or deleted. Its toolbar action saves the main record and then runs
 * the template's preparation procedure. The container combo and chooser button open or pick
 * containers through the base class's item routines. OpenPageTemplateCard shows the card as an MDI
 * subwindow when the main window has an MDI area.
 */
#include "metadata/pages/tfmpage.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "metadata/pages/tfmcont.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dbcheckedit.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"
#include "shell/ui/hourglasscursor.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using qv::data::FieldKind;
using qv::data::FieldType;
using qv::data::ParameterDirection;

namespace {

// Each call makes one lookup field: Name is taken from the List row whose Key equals the detail's
// Key. Text fields get length 250 and other types 0.
void pageCardLookup(qv::data::DataSet *Detail, const QString &Name, FieldType Type, const QString &Label, qv::data::DataSet *List,
                    const QString &Key)
{
    auto *f = new qv::data::Field(Detail, Name, Type, Type == FieldType::String ? 250 : 0, FieldKind::Lookup);
    f->setDisplayLabel(Label);
    f->setLookupDataSet(List);
    f->setKeyFields(Key);
    f->setLookupKeyFields(Key);
    f->setLookupResultField(Name);
}

} // namespace

TfmPage::TfmPage(QWidget *parent) : TfmPageItemCard(u'P', parent)
{
    setObjectName(QStringLiteral("fmPage"));
    setWindowTitle(tr("Шаблон страницы"));
    // The template card closes with the program's plain confirmation box, its own caption, and leaves
    // the focus where it is.
    AskQuestion = [](const QString &text) { return AskYesNoCancel(text); };
    FocusCloseFirst = false;
    // ChooseMethodId is read each time a method is chosen, so replacing it after construction
    // changes the chooser. By default it asks the base-types picker for kind 'M'.
    ChooseMethodId = [] { return SelectBaseTypeItem(u'M'); };
    spCont = createList("spCont", {QStringLiteral("SELECT IdContainer, ContainerName FROM vw_APP_PG_Containers"),
                                   QStringLiteral("ORDER BY ContainerName")});
    // The insert and update calls share this field list. They differ in the trailing number and in
    // OUTPUT on IdTemplate, through which the insert returns the new id.
    const QString fields = QStringLiteral(":IdContainer, :TemplateName, :TemplateDesc, :TemplateAlias, :TemplateExtAlias, :FilePrefix, "
                                          ":FileName, :Priority, :Enabled, ");
    createMain(QStringLiteral("SELECT * FROM vw_APP_PG_PagesTemplates WHERE IdTemplate = :IdPage"), QStringLiteral("IdTemplate"),
               QStringLiteral("EXEC sp_PG_PagesTemplates :IdTemplate OUTPUT , ") + fields + u'0',
               QStringLiteral("EXEC sp_PG_PagesTemplates :IdTemplate, ") + fields + u'1');
    // A template cannot be saved without a name, an alias and a root container; each label names
    // its field.
    requireFields({{QStringLiteral("TemplateName"), tr("Наименование")},
                   {QStringLiteral("TemplateAlias"), tr("Псевдоним")},
                   {QStringLiteral("IdContainer"), tr("Корневой контейнер")}});
    // There is one row per base method, with its type's name and id, so every lookup of the
    // methods detail reads this single list.
    spMethod = createList("spMethod", {QStringLiteral("SELECT IdBaseMethod, BaseMethodName, BaseTypeName, BaseMethodAlias, IsParamSet, m.IdBaseType"),
                                       QStringLiteral("FROM vw_MD_BaseMethods m, vw_MD_BaseTypes t"),
                                       QStringLiteral("WHERE t.IdBaseType = m.IdBaseType"), QStringLiteral("ORDER BY BaseMethodName")});
    const QString params = QStringLiteral("EXEC sp_PG_PageTemplateParams :IdTemplate, :IdBaseMethod, ");
    spMethods = createDetail("spMethods",
                             QStringLiteral("SELECT IdTemplate, IdBaseMethod FROM vw_APP_PG_PageTemplateParams WHERE IdTemplate = :IdTemplate"),
                             QStringLiteral("IdBaseMethod"), QStringLiteral("IdTemplate"), params + u'0', params + u'1', params + u'2');
    // The two stored ids are declared before the lookups that key on IdBaseMethod.
    new qv::data::Field(spMethods, QStringLiteral("IdTemplate"), FieldType::Integer);
    new qv::data::Field(spMethods, QStringLiteral("IdBaseMethod"), FieldType::Integer);
    pageCardLookup(spMethods, QStringLiteral("BaseMethodName"), FieldType::String, tr("Наименование"), spMethod, QStringLiteral("IdBaseMethod"));
    pageCardLookup(spMethods, QStringLiteral("BaseTypeName"), FieldType::String, tr("Базовый тип"), spMethod, QStringLiteral("IdBaseMethod"));
    pageCardLookup(spMethods, QStringLiteral("BaseMethodAlias"), FieldType::String, tr("Псевдоним"), spMethod, QStringLiteral("IdBaseMethod"));
    pageCardLookup(spMethods, QStringLiteral("IsParamSet"), FieldType::Boolean, tr("Отбор параметров"), spMethod, QStringLiteral("IdBaseMethod"));
    // IdBaseType feeds the grid's double-click, which opens the card of that type.
    pageCardLookup(spMethods, QStringLiteral("IdBaseType"), FieldType::Integer, tr("Код типа"), spMethod, QStringLiteral("IdBaseMethod"));
    Sites = createList("Sites", {QStringLiteral("SELECT IdSite, SiteAlias, SiteDescription FROM"),
                                 // The flags are compared as numbers, which both servers accept for their flag types.
                                 QStringLiteral("vw_CFG_Sites WHERE CAST(IsActive AS INT) = 1 AND CAST(IsSubscriber AS INT) = 1"), QStringLiteral("Order By SiteAlias")});
    // No update statement is passed, because the BeforeEdit hook below refuses every edit; only
    // insert and delete run.
    spSites = createDetail("spSites",
                           QStringLiteral("SELECT IdTemplate, IdSite FROM vw_CFG_PublisherPages \nWHERE IdTemplate = :IdTemplate"),
                           QStringLiteral("IdSite"), QStringLiteral("IdTemplate"),
                           QStringLiteral("exec st_CFG_PublisherPages :IdSite, :IdTemplate, 0"), QString(),
                           QStringLiteral("exec st_CFG_PublisherPages :IdSite, :IdTemplate, 2"));
    new qv::data::Field(spSites, QStringLiteral("IdTemplate"), FieldType::Integer);
    new qv::data::Field(spSites, QStringLiteral("IdSite"), FieldType::Integer);
    pageCardLookup(spSites, QStringLiteral("SiteAlias"), FieldType::String, tr("Сайт"), Sites, QStringLiteral("IdSite"));
    pageCardLookup(spSites, QStringLiteral("SiteDescription"), FieldType::String, tr("Описание"), Sites, QStringLiteral("IdSite"));
    // A stored binding is only added or deleted: changing a row is refused without a word.
    spSites->BeforeEdit = [](qv::data::DataSet *) { throw qv::data::SilentAbort(); };
    // The return value parameter is added first and @IdTemplate second; Prepare fills only
    // @IdTemplate.
    spPrep = new qv::data::StoredProc(this);
    spPrep->setObjectName(QStringLiteral("spPrep"));
    spPrep->setConnection(&dm->Connection());
    spPrep->setProcedureName(QStringLiteral("sp_PG_PagePrepare;1"));
    spPrep->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    spPrep->parameters().add(QStringLiteral("@IdTemplate"), FieldType::Integer);
    dsCont = new qv::data::DataSource(this, spCont);
    dsMethods = new qv::data::DataSource(this, spMethods);
    dsSites = new qv::data::DataSource(this, spSites);

    auto *general = new QWidget(PageControl);
    general->setObjectName(QStringLiteral("tsGeneral"));
    // A length of 0 leaves the editor's maximum as it is, which is what Priority uses.
    auto dbEdit = [&](const char *name, const QString &field, int length) {
        auto *edit = new qv::grid::DBEdit(general);
        edit->setObjectName(QString::fromLatin1(name));
        if (length > 0)
            edit->setMaxLength(length);
        edit->setDataSource(dsPage);
        edit->setDataField(field);
        return edit;
    };
    edName = dbEdit("edName", QStringLiteral("TemplateName"), 100);
    edAlias = dbEdit("edAlias", QStringLiteral("TemplateAlias"), 100);
    edExtAlias = dbEdit("edExtAlias", QStringLiteral("TemplateExtAlias"), 100);
    edFilePrefix = dbEdit("edFilePrefix", QStringLiteral("FilePrefix"), 250);
    edFileName = dbEdit("edFileName", QStringLiteral("FileName"), 100);
    edPriority = dbEdit("edPriority", QStringLiteral("Priority"), 0);
    edDesc = new qv::grid::DBMemo(general);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->setDataSource(dsPage);
    edDesc->setDataField(QStringLiteral("TemplateDesc"));
    edDesc->setFixedHeight(50);
    edEnabled = new qv::grid::DBCheckEdit(general);
    edEnabled->setObjectName(QStringLiteral("edEnabled"));
    edEnabled->setText(tr("Включен"));
    // The check box writes "1" or "0" into Enabled.
    edEnabled->setValueChecked(QStringLiteral("1"));
    edEnabled->setValueUnchecked(QStringLiteral("0"));
    edEnabled->setDataSource(dsPage);
    edEnabled->setDataField(QStringLiteral("Enabled"));
    // The combo stores IdContainer from the chosen dsCont row and shows that row's ContainerName.
    edContainer = new qv::grid::DBLookupComboBox(general);
    edContainer->setObjectName(QStringLiteral("edContainer"));
    edContainer->setDataSource(dsPage);
    edContainer->setDataField(QStringLiteral("IdContainer"));
    edContainer->setListSource(dsCont);
    edContainer->setKeyField(QStringLiteral("IdContainer"));
    edContainer->setListField(QStringLiteral("ContainerName"));
    // The card filters the combo's events so it can open the container on a double-click and block
    // changes in read-only mode.
    edContainer->installEventFilter(this);
    btnContainer = new QToolButton(general);
    btnContainer->setObjectName(QStringLiteral("btnContainer"));
    btnContainer->setText(QStringLiteral("..."));
    btnContainer->setToolTip(tr("Выбрать контейнер"));
    connect(btnContainer, &QToolButton::clicked, this, [this] { GuardedCall([this] { ChooseContainer(); }); });
    auto *containerLine = new QHBoxLayout;
    containerLine->addWidget(edContainer, 1);
    containerLine->addWidget(btnContainer);
    auto *form = new QFormLayout;
    form->addRow(tr("Наименование:"), edName);
    form->addRow(tr("Псевдоним:"), edAlias);
    form->addRow(tr("Псевдоним расширения:"), edExtAlias);
    form->addRow(tr("Корневой контейнер:"), containerLine);
    form->addRow(tr("Префикс файла:"), edFilePrefix);
    form->addRow(tr("Наименование файла:"), edFileName);
    form->addRow(tr("Приоритет:"), edPriority);
    form->addRow(QString(), edEnabled);
    form->addRow(tr("Описание:"), edDesc);
    auto *layout = new QVBoxLayout(general);
    layout->addLayout(form);
    layout->addStretch();
    PageControl->addTab(general, tr("Общие сведения"));

    auto *methods = new QWidget(PageControl);
    grMethods = createGrid(methods, dsMethods, "grMethods");
    // The name and alias columns both carry a button, also fired by Ctrl+Enter, that calls
    // ChooseIntoDetail with the method list and ChooseMethodId, ignoring its int argument. Each
    // lambda captures its own column pointer, so the clicked column is the one passed.
    for (const auto &[field, caption] : {std::pair{"BaseMethodName", QT_TR_NOOP("Наименование")}, std::pair{"BaseMethodAlias", QT_TR_NOOP("Псевдоним")}}) {
        auto *column = new TdxDBGridQELLookupColumn(grMethods);
        grMethods->addColumn(column, QString::fromLatin1(field), QStringLiteral("col") + QString::fromLatin1(field));
        column->setCaption(tr(caption));
        column->setWidth(220);
        column->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
        column->OnButtonClick = [this, column](QObject *) {
            GuardedCall([this, column] {
                ChooseIntoDetail(spMethods, QStringLiteral("IdBaseMethod"), spMethod, [this](int) { return ChooseMethodId(); }, column);
            });
        };
    }
    // The base type name is a plain column without a chooser button.
    grMethods->createColumn(QStringLiteral("BaseTypeName"))->setCaption(tr("Базовый тип"));
    connect(grMethods, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this](const QModelIndex &node) {
        GuardedCall([&] {
            // Nothing opens on a closed or empty detail, or on the grid's new-row line.
            if (!spMethods->active() || spMethods->isEmpty() || IsNewRow(grMethods, node))
                return;
            const int type = spMethods->fieldByName(u"IdBaseType")->asInteger();
            // A row whose type lookup gives 0 or less opens no card.
            if (type > 0)
                ShowTypeCard(type, 0, false);
        });
    });
    auto *methodsLayout = new QVBoxLayout(methods);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->addWidget(grMethods);
    PageControl->addTab(methods, tr("Методы"));

    auto *sites = new QWidget(PageControl);
    grSites = createGrid(sites, dsSites, "grSites");
    grSites->createColumn(QStringLiteral("SiteAlias"))->setCaption(tr("Сайт"));
    grSites->createColumn(QStringLiteral("SiteDescription"))->setCaption(tr("Описание"));
    auto *sitesLayout = new QVBoxLayout(sites);
    sitesLayout->setContentsMargins(0, 0, 0, 0);
    sitesLayout->addWidget(grSites);
    PageControl->addTab(sites, tr("Привязка к сайтам"));

    aPrepare = new QAction(tr("Подготовка"), this);
    aPrepare->setObjectName(QStringLiteral("aPrepare"));
    connect(aPrepare, &QAction::triggered, this, [this] { GuardedCall([this] { Prepare(); }); });
    auto *bar = new QToolBar(this);
    bar->addAction(aPrepare);
    createBottom();
    // The bar goes first in the card's layout, above the tabs and the bottom part; the cast relies
    // on that layout being a QVBoxLayout.
    static_cast<QVBoxLayout *>(this->layout())->insertWidget(0, bar);
    resize(720, 560);
}

QString TfmPage::NoItemText() const
{
    return tr("Сначала надо заполнить информацию о странице");
}

void TfmPage::SetReadOnlyMode()
{
    // Besides the base read-only setup, the container chooser button is disabled once it exists.
    TfmPageItemCard::SetReadOnlyMode();
    if (btnContainer)
        btnContainer->setEnabled(false);
}

void TfmPage::ChooseContainer()
{
    // A read-only card ignores the chooser even when it is called directly.
    if (ReadOnly)
        return;
    qv::data::Field *field = spPage->fieldByName(u"IdContainer");
    // A null IdContainer is passed to the chooser as 0.
    const int chosen = ChooseItem(u'C', field->isNull() ? 0 : field->asInteger());
    // The container list is reopened even when nothing is chosen, so the combo shows the
    // containers as they now stand.
    spCont->close();
    spCont->open();
    // A result below 1 leaves the record untouched.
    if (chosen < 1)
        return;
    // The main record is put into edit mode before its field is set.
    spPage->edit();
    spPage->fieldByName(u"IdContainer")->setValue(chosen);
}

void TfmPage::Prepare()
{
    // Saving comes first and ItemId is read only afterwards; the hourglass lasts until the
    // procedure returns.
    SaveMainFirst();
    HourglassCursor hourglass;
    spPrep->parameters().paramByName(u"@IdTemplate")->setValue(ItemId);
    spPrep->execProc();
}

bool TfmPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edContainer) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            GuardedCall([this] {
                // A double-click opens the card of the container shown in the combo, when one is
                // set. The click is consumed, so the combo does not react to it.
                const int id = edContainer->keyValue().toInt();
                if (id > 0)
                    OpenItem(u'C', id);
            });
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // In read-only mode, presses, keys and wheel turns are consumed so the combo's value
            // cannot change; otherwise the base filter decides.
            if (ReadOnly)
                return true;
            break;
        default:
            break;
        }
    }
    return TfmPageItemCard::eventFilter(watched, event);
}

int OpenPageTemplateCard(int Id, bool Modal)
{
    // The card is not kept on top. When the main window has an MDI area, the modeless card becomes
    // one of its subwindows.
    return ShowPageItemCard(std::make_unique<TfmPage>(MainForm), Id, Modal, false, true);
}
