/*
 * Builds the base-type card: a five-page dialog for a type's general data, its base and derived
 * attributes, its methods and the roles allowed to use it. The constructor creates the lookup
 * queries, the icon and role data sets, the actions and the pages, then opens the four lookup
 * queries, loads the icon library if it is empty and fills the two icon pickers. Each attribute
 * and method is an object owned by its tree-list row, stored as a void pointer in the row's data
 * and deleted in OnDeletion. Edits set bits in Changes through MarkChanged, and UpdateActions
 * turns them into the Apply button's state. OK and Apply call SaveType; done asks about unsaved
 * changes, stores the preview settings and, unless the card is view-only, calls
 * SetBaseTypeCheckOut. ExecDialog, ApplyXML, PickRecord and ChooseIconId are replaceable hooks
 * whose defaults the constructor sets.
 */
#include "metadata/basetypes/tfmtypecard.h"

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "platform/registry/registry.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tbasemethod.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/tadodeletedataset.h"
#include "qel_common/datasetactions/tadoinsertdataset.h"
#include "qel_common/gridframe/gridpickers.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/builtinimages.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmiconset.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using qv::data::FieldType;
using qv::data::ParameterDirection;
using qv::grid::TreeList;
using qv::grid::TreeListNode;

// Empty unless a caller assigns it; ShowTypeCard calls it only when it is set, just before the
// card runs.
std::function<void(TfmTypeCard &)> OnTypeCardShown;

namespace {

// The pictures of the pages (and of the rows of their lists).
constexpr int typeCardImageGeneral = 51;
constexpr int typeCardImageBase = 54;
constexpr int typeCardImageDerived = 78;
constexpr int typeCardImageMethods = 59;
constexpr int typeCardImageUsers = 2;

// A read-only query on the data module's connection, owned by owner. The data module must exist,
// since it is dereferenced here.
qv::data::Query *typeCardQuery(QObject *owner, const char *name, const QStringList &sql)
{
    auto *q = new qv::data::Query(owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setConnection(&dm->Connection());
    q->setSql(sql);
    q->setReadOnly(true);
    return q;
}

qv::data::DataSource *typeCardSource(QObject *owner, qv::data::DataSet *dataSet)
{
    auto *source = new qv::data::DataSource(owner);
    source->setDataSet(dataSet);
    return source;
}

// The edit refuses text past maxLength characters.
QLineEdit *typeCardLineEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

// ExecDialog runs a dialog modally, ApplyXML hands XML to the data module, PickRecord picks a row
// from a query and ChooseIconId asks for an icon id; each can be replaced. The order matters: data
// comes first because the pages bind to its sources (edGroup to dsGroups, RoleGrid to
// dsUserGroups). Actions come before the controls because createList puts them on the tool bars,
// and the preview settings are read once the lists exist.
TfmTypeCard::TfmTypeCard(QWidget *parent) : QDialog(parent), m_doc(std::make_unique<BaseTypeDocument>())
{
    setObjectName(QStringLiteral("fmTypeCard"));
    setWindowTitle(tr("Базовый тип"));
    ExecDialog = [](QDialog &dialog) { return dialog.exec(); };
    ApplyXML = [](const QString &xml) { return dm->ApplyBaseTypeXML(xml); };
    PickRecord = [](qv::data::Query *query, const QString &caption) { return SelectFromQuery(query, caption); };
    ChooseIconId = [](int &id) { return SelectIcon(id); };
    createData();
    createActions();
    createControls();
    readPreviewSettings();
    // Only the four lookup queries are opened here; spIcon, UserGroups and AvGroups depend on
    // :IdBaseType and are left closed.
    for (qv::data::DataSet *ds : {static_cast<qv::data::DataSet *>(spGroups), static_cast<qv::data::DataSet *>(AttribTypes),
                                  static_cast<qv::data::DataSet *>(BaseTypes), static_cast<qv::data::DataSet *>(spRelat)})
        ds->open();
    // The icon library is loaded only when it is empty, and before FillIconPickers reads it.
    if (dm->LImages.Count() == 0)
        dm->LoadIconImages();
    FillIconPickers();
    UpdateActions();
}

TfmTypeCard::~TfmTypeCard()
{
    // The rows' objects go with the lists; the lists must not call back into a half-destroyed card.
    for (TreeList *list : {BaseTree, DerivedTree, MethodTree})
        clearList(list);
}

// Each list keeps its ShowPreview value in a subkey named after the list.
QString TfmTypeCard::PreviewKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout");
}

void TfmTypeCard::createData()
{
    spGroups = typeCardQuery(this, "spGroups", {QStringLiteral("SELECT IdBaseTypeGroup, BaseTypeGroupName FROM vw_MD_BaseTypeGroups"),
                                                QStringLiteral("ORDER BY BaseTypeGroupName")});
    AttribTypes = typeCardQuery(this, "AttribTypes",
                                {QStringLiteral("SELECT IdBaseAttribType, BaseAttribTypeName, DomainName, DataType, ControlClass "
                                                "FROM vw_APP_BaseAttribTypes"),
                                 QStringLiteral("ORDER BY BaseAttribTypeName")});
    BaseTypes = typeCardQuery(this, "BaseTypes", {QStringLiteral("SELECT IdBaseType, BaseTypeName FROM vw_MD_BaseTypes"),
                                                  QStringLiteral("ORDER BY BaseTypeName")});
    spRelat = typeCardQuery(this, "spRelat",
                            {QStringLiteral("SELECT IdRelationType, RelationTypeName, RelationPower, AllowNull FROM vw_APP_RelationTypes"),
                             QStringLiteral("ORDER BY RelationTypeName")});

    // spIcon holds the type's view row, keyed by IdBaseType. Insert and update both run
    // sp_APP_BaseTypeView and differ only in the last argument, 0 or 1; IgnoreCheckOut travels
    // with the icon ids.
    spIcon = new TQELADOQuery(this);
    spIcon->setObjectName(QStringLiteral("spIcon"));
    spIcon->setConnection(&dm->Connection());
    spIcon->setKeyField(QStringLiteral("IdBaseType"));
    spIcon->setSqlText(QStringLiteral("SELECT * FROM vw_APP_BaseTypeView WHERE IdBaseType = :IdBaseType"));
    spIcon->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);
    spIcon->setSQLInsert({QStringLiteral("exec sp_APP_BaseTypeView :IdBaseType, :IdIconOpened, :IdIconClosed, :IgnoreCheckOut, 0")});
    spIcon->setSQLUpdate({QStringLiteral("exec sp_APP_BaseTypeView :IdBaseType, :IdIconOpened, :IdIconClosed, :IgnoreCheckOut, 1")});

    // @ShowDuplicates is an input/output boolean; the procedure is only declared here, not run.
    spDupl = new qv::data::StoredProc(this);
    spDupl->setObjectName(QStringLiteral("spDupl"));
    spDupl->setConnection(&dm->Connection());
    spDupl->setProcedureName(QStringLiteral("sp_APP_SetBTTreeView"));
    spDupl->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    spDupl->parameters().add(QStringLiteral("@IdBaseType"), FieldType::Integer);
    spDupl->parameters().add(QStringLiteral("@ShowDuplicates"), FieldType::Boolean, ParameterDirection::InputOutput);

    // The roles allowed to use the type, sorted by name. Inserting and deleting both go through
    // st_USR_AllowedBaseTypes, with last argument 0 or 2.
    UserGroups = new TQELADOQuery(this);
    UserGroups->setObjectName(QStringLiteral("UserGroups"));
    UserGroups->setConnection(&dm->Connection());
    UserGroups->setKeyField(QStringLiteral("IdRole"));
    UserGroups->setSqlText(QStringLiteral("SELECT IdRole, RoleName, IdBaseType FROM vw_USR_AllowedBaseTypes WHERE IdBaseType = :IdBaseType"));
    UserGroups->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);
    UserGroups->setSQLInsert({QStringLiteral("EXEC st_USR_AllowedBaseTypes :IdRole, :IdBaseType, 0")});
    UserGroups->setSQLDelete({QStringLiteral("EXEC st_USR_AllowedBaseTypes :IdRole, :IdBaseType, 2")});
    UserGroups->setCurrentSort(QStringLiteral("RoleName"));
    UserGroups->BeforeInsert = [this](qv::data::DataSet *) { userGroupsBeforeInsert(); };
    // A new role row gets the card's current IdBaseType, so it belongs to the type being edited.
    UserGroups->OnNewRecord = [this](qv::data::DataSet *ds) { ds->fieldByName(u"IdBaseType")->setValue(IdBaseType); };
    UserGroups->AfterInsert = [this](qv::data::DataSet *) { userGroupsAfterInsert(); };
    // Editing an existing row is always aborted silently: a role can only be added or removed.
    UserGroups->BeforeEdit = [](qv::data::DataSet *) { throw qv::data::SilentAbort(); };

    // The roles not yet allowed for this type, that is, the candidates for adding.
    AvGroups = typeCardQuery(this, "AvGroups",
                             {QStringLiteral("SELECT idRole, RoleName FROM vw_USR_Roles"), QStringLiteral("WHERE idRole NOT IN ("),
                              QStringLiteral("SELECT idRole FROM vw_USR_AllowedBaseTypes WHERE IdBaseType = :IdBaseType)"),
                              QStringLiteral("ORDER BY RoleName")});
    AvGroups->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);

    dsGroups = typeCardSource(this, spGroups);
    dsAttribTypes = typeCardSource(this, AttribTypes);
    dsBaseTypes = typeCardSource(this, BaseTypes);
    dsRelat = typeCardSource(this, spRelat);
    dsUserGroups = typeCardSource(this, UserGroups);
    createCardData();
}

void TfmTypeCard::createActions()
{
    const TImageList &images = ProgramImages();
    // Shortcuts work anywhere in the card window. On trigger the enabled states are refreshed
    // first, and the work runs only if the action is still enabled. This stops a stale state from
    // running it, for example when the focused row is gone or the card turned view-only.
    auto make = [&](const char *name, const QString &caption, int image, const QKeySequence &key,
                    const std::function<void()> &work) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            action->setIcon(images.Icon(image));
        if (!key.isEmpty())
            action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, action, work] {
            UpdateActions();
            if (action->isEnabled())
                GuardedCall(work);
        });
        return action;
    };
    // The add actions pass no row, which means a new item; the edit actions pass the focused row.
    aAddBase = make("aAddBase", tr("Добавить базовый атрибут"), BuiltInImage::InsertRecord, QKeySequence(Qt::CTRL | Qt::Key_B),
                    [this] { EditBaseAttrib(nullptr); });
    aEditBase = make("aEditBase", tr("Изменить базовый атрибут"), BuiltInImage::Properties, {},
                     [this] { EditBaseAttrib(BaseTree->focusedTreeNode()); });
    aDeleteBase = make("aDeleteBase", tr("Удалить базовый атрибут"), BuiltInImage::DeleteRecord, {}, [this] { DeleteBaseAttrib(); });
    aAddDerived = make("aAddDerived", tr("Добавить связанный атрибут"), BuiltInImage::InsertRecord,
                       QKeySequence(Qt::CTRL | Qt::Key_D), [this] { EditDerivedAttrib(nullptr); });
    aEditDerived = make("aEditDerived", tr("Изменить связанный атрибут"), BuiltInImage::Properties, {},
                        [this] { EditDerivedAttrib(DerivedTree->focusedTreeNode()); });
    aDeleteDerived = make("aDeleteDerived", tr("Удалить связанный атрибут"), BuiltInImage::DeleteRecord, {},
                          [this] { DeleteDerivedAttrib(); });
    aAddMethod = make("aAddMethod", tr("Добавить метод"), BuiltInImage::InsertRecord, QKeySequence(Qt::CTRL | Qt::Key_M),
                      [this] { EditMethod(nullptr); });
    aEditMethod = make("aEditMethod", tr("Изменить метод"), BuiltInImage::Properties, {},
                       [this] { EditMethod(MethodTree->focusedTreeNode()); });
    aDeleteMethod = make("aDeleteMethod", tr("Удалить метод"), BuiltInImage::DeleteRecord, {}, [this] { DeleteMethod(); });
    aExecMethod = make("aExecMethod", tr("Выполнить метод"), typeCardImageMethods, {}, [this] { ExecMethod(); });
    // The preview toggle is checkable and bypasses make; createControls connects it to the list of
    // the current page.
    aShowPreview = new QAction(tr("Показывать описание"), this);
    aShowPreview->setObjectName(QStringLiteral("aShowPreview"));
    aShowPreview->setIcon(images.Icon(BuiltInImage::PreviewPanel));
    aShowPreview->setCheckable(true);
}

void TfmTypeCard::createControls()
{
    const TImageList &images = ProgramImages();
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // All five tabs stay in sight: the card is never narrower than its tab row.
    PageControl->setUsesScrollButtons(false);
    tsGeneral = createGeneralPage();
    PageControl->addTab(tsGeneral, images.Icon(typeCardImageGeneral), tr("&Общие сведения"));

    tsBaseAttribs = new QWidget(PageControl);
    // Column 4 shows a check for the cell value "0" and none for "1". This is the opposite of the
    // methods list's column 3, where "1" is checked.
    BaseTree = createList(tsBaseAttribs, "BaseTree", {tr("Код"), tr("Наименование"), tr("Псевдоним"), tr("Тип"), tr("Обязательно")},
                          typeCardImageBase, {aAddBase, aEditBase, aDeleteBase});
    BaseTree->column(4)->setKind(qv::grid::GridColumn::Kind::Check);
    BaseTree->column(4)->setValueChecked(QStringLiteral("0"));
    BaseTree->column(4)->setValueUnchecked(QStringLiteral("1"));
    PageControl->addTab(tsBaseAttribs, images.Icon(typeCardImageBase), tr("&Базовые атрибуты"));

    tsDerivedAttribs = new QWidget(PageControl);
    DerivedTree = createList(tsDerivedAttribs, "DerivedTree",
                             {tr("Код"), tr("Наименование"), tr("Псевдоним"), tr("Связанный тип"), tr("Тип связи")},
                             typeCardImageDerived, {aAddDerived, aEditDerived, aDeleteDerived});
    PageControl->addTab(tsDerivedAttribs, images.Icon(typeCardImageDerived), tr("&Связанные атрибуты"));

    tsMethods = new QWidget(PageControl);
    MethodTree = createList(tsMethods, "MethodTree", {tr("Код"), tr("Наименование"), tr("Псевдоним"), tr("Отбор параметров")},
                            typeCardImageMethods, {aAddMethod, aEditMethod, aDeleteMethod, aExecMethod});
    MethodTree->column(3)->setKind(qv::grid::GridColumn::Kind::Check);
    MethodTree->column(3)->setValueChecked(QStringLiteral("1"));
    MethodTree->column(3)->setValueUnchecked(QStringLiteral("0"));
    PageControl->addTab(tsMethods, images.Icon(typeCardImageMethods), tr("Базовые &методы"));

    tsUsers = createUsersPage();
    PageControl->addTab(tsUsers, images.Icon(typeCardImageUsers), tr("Доступ пользователей"));

    auto *bottom = new QHBoxLayout;
    // pState starts green as "Изменение"; SetReadOnlyMode turns it red with "Только просмотр".
    // pKod starts as "Новый тип".
    pState = new QLabel(tr("Изменение"), this);
    pState->setObjectName(QStringLiteral("pState"));
    pState->setFrameShape(QFrame::StyledPanel);
    pState->setStyleSheet(QStringLiteral("color: green"));
    pKod = new QLabel(tr("Новый тип"), this);
    pKod->setObjectName(QStringLiteral("pKod"));
    pKod->setFrameShape(QFrame::StyledPanel);
    pKod->setMinimumWidth(90);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(tr("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(tr("П&рименить"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    bottom->addWidget(pState);
    bottom->addWidget(pKod);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnApply);
    // SaveType and accept share one GuardedCall, so a failing save throws past accept and the card
    // stays open.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            SaveType();
            accept();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Changes is cleared before reject, so the close that follows finds no pending changes
        // from this card.
        Changes = 0;
        reject();
    });
    connect(btnApply, &QPushButton::clicked, this, [this] {
        // Apply saves without closing the card.
        GuardedCall([this] { SaveType(); });
        // The roles' "+" and "−" are the program's data commands, which follow the focused grid: the
        // click gave the focus to the button, so it goes back to the roles' grid on their page.
        if (PageControl->currentWidget() == tsUsers && RoleGrid)
            RoleGrid->view()->setFocus(Qt::OtherFocusReason);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);
    resize(840, 600);

    // A page change refreshes the actions, which also syncs aShowPreview with the new page's list.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });
    // Only the attribute and method pages have a list; on the other two pages the toggle changes
    // nothing.
    connect(aShowPreview, &QAction::triggered, this, [this](bool on) {
        TreeList *list = PageControl->currentWidget() == tsBaseAttribs      ? BaseTree
                         : PageControl->currentWidget() == tsDerivedAttribs ? DerivedTree
                         : PageControl->currentWidget() == tsMethods        ? MethodTree
                                                                            : nullptr;
        if (list)
            list->setOption(qv::grid::TreeListOption::Preview, on);
    });
}

QWidget *TfmTypeCard::createGeneralPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsGeneral"));
    edName = typeCardLineEdit(page, "edName", 100);
    edAlias = typeCardLineEdit(page, "edAlias", 100);
    edGroup = new qv::grid::DBLookupComboBox(page);
    edGroup->setObjectName(QStringLiteral("edGroup"));
    edGroup->setListSource(dsGroups);
    edGroup->setKeyField(QStringLiteral("IdBaseTypeGroup"));
    edGroup->setListField(QStringLiteral("BaseTypeGroupName"));
    edDescr = new QPlainTextEdit(page);
    edDescr->setObjectName(QStringLiteral("edDescr"));
    edDescr->setMinimumHeight(36);
    edDescr->setMaximumHeight(60);
    // Every general field marks chGeneral; MarkChanged ignores these while the card is loading.
    connect(edName, &QLineEdit::textChanged, this, [this] { MarkChanged(chGeneral); });
    connect(edAlias, &QLineEdit::textChanged, this, [this] { MarkChanged(chGeneral); });
    connect(edGroup, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { MarkChanged(chGeneral); });
    connect(edDescr, &QPlainTextEdit::textChanged, this, [this] {
        // The description keeps at most 250 characters.
        if (edDescr->toPlainText().size() > 250) {
            // setPlainText fires textChanged again; that second pass finds at most 250 characters
            // and only marks the change. The cursor is moved to the end because setPlainText
            // resets it. For example, pasting 300 characters keeps the first 250.
            QTextCursor cursor = edDescr->textCursor();
            edDescr->setPlainText(edDescr->toPlainText().left(250));
            cursor.movePosition(QTextCursor::End);
            edDescr->setTextCursor(cursor);
        }
        MarkChanged(chGeneral);
    });

    // The pickers are watched by eventFilter, which keeps their drop-downs shut in view-only mode.
    auto picker = [&](const char *name) {
        auto *box = new QComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->setIconSize(QSize(32, 32));
        box->setMinimumWidth(110);
        box->setMinimumHeight(40);
        box->installEventFilter(this);
        return box;
    };
    edOpen = picker("edOpen");
    edClose = picker("edClose");
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, page);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    btnCopyToClose = button("btnCopyToClose", tr("Копировать в закрытую иконку"));
    btnCopyToOpen = button("btnCopyToOpen", tr("Копировать в открытую иконку"));
    btnSelectOpen = button("btnSelectOpen", tr("Выбрать иконку..."));
    btnSelectClose = button("btnSelectClose", tr("Выбрать иконку..."));
    connect(edOpen, &QComboBox::currentIndexChanged, this, [this] { iconChanged(true); });
    connect(edClose, &QComboBox::currentIndexChanged, this, [this] { iconChanged(false); });
    // Each copy button gives the other picker the same id; iconChanged then updates both buttons.
    connect(btnCopyToClose, &QPushButton::clicked, this, [this] { SetPickerId(edClose, PickerId(edOpen)); });
    connect(btnCopyToOpen, &QPushButton::clicked, this, [this] { SetPickerId(edOpen, PickerId(edClose)); });
    connect(btnSelectOpen, &QPushButton::clicked, this, [this] { GuardedCall([this] { ChooseIcon(true); }); });
    connect(btnSelectClose, &QPushButton::clicked, this, [this] { GuardedCall([this] { ChooseIcon(false); }); });
    // edGroup is filtered too, for the same view-only blocking as the pickers.
    edGroup->installEventFilter(this);

    gbCard = new QGroupBox(tr(" Карточка экземпляра "), page);
    gbCard->setObjectName(QStringLiteral("gbCard"));
    // Both groups keep the height their controls need: when the page is short the description gives way.
    gbCard->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    new QVBoxLayout(gbCard);
    gbList = new QGroupBox(tr(" Список экземпляров "), page);
    gbList->setObjectName(QStringLiteral("gbList"));
    gbList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edDupl = new QCheckBox(tr("Показывать дубликаты в дереве"), gbList);
    edDupl->setObjectName(QStringLiteral("edDupl"));
    auto *listLayout = new QVBoxLayout(gbList);
    createLayoutControls(page);
    listLayout->addWidget(edDupl);
    edIgnoreCheckOut = new QCheckBox(tr("Не блокировать объекты при редактировании"), page);
    edIgnoreCheckOut->setObjectName(QStringLiteral("edIgnoreCheckOut"));
    connect(edDupl, &QCheckBox::toggled, this, [this] { MarkChanged(chDuplicates); });
    // The lock option marks chIcons, the same bit as the icons: IgnoreCheckOut is one of the
    // arguments of spIcon's insert and update.
    connect(edIgnoreCheckOut, &QCheckBox::toggled, this, [this] { MarkChanged(chIcons); });

    auto *layout = new QVBoxLayout(page);
    // Each control gets its caption as a label on the line above it.
    auto labelled = [&](const QString &caption, QWidget *control) {
        layout->addWidget(new QLabel(caption, page));
        layout->addWidget(control);
    };
    labelled(tr("Название базового типа:"), edName);
    labelled(tr("Псевдоним базового типа:"), edAlias);
    labelled(tr("Группа базового типа:"), edGroup);
    labelled(tr("Описание базового типа:"), edDescr);
    auto *icons = new QGridLayout;
    icons->addWidget(new QLabel(tr("Открытая иконка"), page), 0, 0);
    icons->addWidget(edOpen, 1, 0);
    icons->addWidget(btnCopyToClose, 1, 1);
    icons->addWidget(btnSelectOpen, 1, 2);
    icons->addWidget(new QLabel(tr("Закрытая иконка"), page), 2, 0);
    icons->addWidget(edClose, 3, 0);
    icons->addWidget(btnCopyToOpen, 3, 1);
    icons->addWidget(btnSelectClose, 3, 2);
    // The stretching empty column keeps the pickers and buttons packed at the left.
    icons->setColumnStretch(3, 1);
    layout->addLayout(icons);
    layout->addWidget(gbCard);
    layout->addWidget(gbList);
    layout->addWidget(edIgnoreCheckOut);
    layout->addStretch();
    return page;
}

TreeList *TfmTypeCard::createList(QWidget *page, const char *name, const QStringList &captions, int image,
                                  const QList<QAction *> &actions)
{
    page->setObjectName(QStringLiteral("ts") + QString::fromLatin1(name));
    auto *toolBar = new QToolBar(page);
    toolBar->setIconSize(QSize(16, 16));
    // The dialog holds the actions too, so their window shortcuts keep working while another page
    // is showing.
    toolBar->addActions(actions);
    toolBar->addSeparator();
    toolBar->addAction(aShowPreview);
    if (MainForm && MainForm->Actions) {
        toolBar->addSeparator();
        toolBar->addAction(MainForm->Actions->dxDBGridSave1);
        toolBar->addAction(MainForm->Actions->dxDBGridPreview1);
        toolBar->addAction(MainForm->Actions->dxDBGridPrint1);
        toolBar->addAction(MainForm->Actions->dxDBGridSearchDlg1);
        toolBar->addAction(MainForm->Actions->dxDBGridAutoWidth1);
        toolBar->addAction(MainForm->Actions->dxDBGridCustomize1);
    }
    addActions(actions);

    auto *list = new TreeList(page);
    list->setObjectName(QString::fromLatin1(name));
    list->setImages(ProgramImages().Icons());
    // One column per caption, in order; the setKind calls on columns 3 and 4 rely on this
    // numbering.
    for (const QString &caption : captions)
        list->createColumn()->setCaption(caption);
    // The code column holds the row's indent and picture before the number: room for five digits.
    list->column(0)->setWidth(std::max(50, list->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 52));
    for (int i = 1; i < list->columnCount(); ++i)
        list->column(i)->setWidth(150);
    // Preview starts on; readPreviewSettings then applies the stored choice.
    list->setOption(qv::grid::TreeListOption::RowSelect, true);
    list->setOption(qv::grid::TreeListOption::Preview, true);
    // The preview line under a row is the Descript of the row's object, for whichever of the three
    // lists asks.
    list->OnGetPreviewText = [this](TreeList *l, TreeListNode *node, QString &text) {
        if (l == MethodTree) {
            if (const TBaseMethod *m = MethodOf(node))
                text = m->Descript;
        } else if (l == BaseTree) {
            if (const TBaseAttrib *a = BaseAttribOf(node))
                text = a->Descript;
        } else if (const TDerivedAttrib *d = DerivedAttribOf(node)) {
            text = d->Descript;
        }
    };
    // The rows own their objects.
    list->OnDeletion = [this](TreeList *l, TreeListNode *node) {
        if (l == MethodTree)
            delete MethodOf(node);
        else if (l == BaseTree)
            delete BaseAttribOf(node);
        else
            delete DerivedAttribOf(node);
        // The cleared data reads back as a null pointer, so the ...Of lookups return null and
        // rowObjects skips the row.
        node->setData(QVariant());
    };
    list->setProperty("rowImage", image);
    // The filter gives every list Ctrl+C copying of the focused cell.
    list->installEventFilter(this);
    connect(list, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateActions(); });
    // actions[1] is the edit action in each of the three lists' action sets, so a double-click
    // edits the row.
    connect(list, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this, actions] {
        UpdateActions();
        if (actions.size() > 1 && actions[1]->isEnabled())
            actions[1]->trigger();
    });

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(list, 1);
    return list;
}

QWidget *TfmTypeCard::createUsersPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsUsers"));
    // The main window's insert and delete commands act on the focused grid, here RoleGrid over
    // UserGroups.
    RoleToolBar = new QToolBar(page);
    RoleToolBar->setObjectName(QStringLiteral("RoleToolBar"));
    RoleToolBar->setIconSize(QSize(16, 16));
    if (MainForm && MainForm->Actions) {
        RoleToolBar->addAction(MainForm->Actions->ADOInsertDataset1);
        RoleToolBar->addAction(MainForm->Actions->ADODeleteDataset1);
    }
    RoleGrid = new qv::grid::DBGrid(page);
    RoleGrid->setObjectName(QStringLiteral("RoleGrid"));
    RoleGrid->setDataSource(dsUserGroups);
    RoleGrid->setKeyField(QStringLiteral("IdRole"));
    // The roles' grid has a single column, RoleName, and no header.
    RoleGrid->createColumn(QStringLiteral("RoleName"))->setWidth(320);
    RoleGrid->setShowHeader(false);
    RoleGrid->setOption(qv::grid::TreeListOption::RowSelect, true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RoleToolBar);
    layout->addWidget(RoleGrid, 1);
    return page;
}

TBaseAttrib *TfmTypeCard::BaseAttribOf(const TreeListNode *Row) const
{
    // A null row gives null, and so does a row whose data was cleared.
    return Row ? static_cast<TBaseAttrib *>(Row->data().value<void *>()) : nullptr;
}

TDerivedAttrib *TfmTypeCard::DerivedAttribOf(const TreeListNode *Row) const
{
    return Row ? static_cast<TDerivedAttrib *>(Row->data().value<void *>()) : nullptr;
}

TBaseMethod *TfmTypeCard::MethodOf(const TreeListNode *Row) const
{
    return Row ? static_cast<TBaseMethod *>(Row->data().value<void *>()) : nullptr;
}

template <class Item>
QList<const Item *> TfmTypeCard::rowObjects(const TreeList *List) const
{
    // The objects come in the list's row order; rows without an object are left out.
    QList<const Item *> items;
    for (int i = 0; i < List->count(); ++i)
        if (const void *object = List->item(i)->data().value<void *>())
            items.append(static_cast<const Item *>(object));
    return items;
}

QList<const TBaseAttrib *> TfmTypeCard::BaseAttribs() const
{
    return rowObjects<TBaseAttrib>(BaseTree);
}

QList<const TDerivedAttrib *> TfmTypeCard::DerivedAttribs() const
{
    return rowObjects<TDerivedAttrib>(DerivedTree);
}

QList<const TBaseMethod *> TfmTypeCard::Methods() const
{
    return rowObjects<TBaseMethod>(MethodTree);
}

void TfmTypeCard::clearList(TreeList *List)
{
    // Rows are deleted from the last one back, so the indexes still to be visited stay valid. Each
    // deletion fires OnDeletion, which frees the row's object.
    List->beginUpdate();
    for (int i = List->count() - 1; i >= 0; --i)
        List->deleteNode(List->item(i));
    List->endUpdate();
}

// ---- icons

void TfmTypeCard::FillIconPickers()
{
    // The current ids are kept so that both choices survive the refill. m_loading is set so the
    // refill's index changes neither pair the icons nor mark a change, and its earlier value is
    // put back at the end, so nested calls work.
    const int open = PickerId(edOpen);
    const int closed = PickerId(edClose);
    const bool loading = m_loading;
    m_loading = true;
    QHash<int, int> ids;
    // An IconIds line maps an image index to an icon id. Lines with no '=' or with '=' first are
    // skipped, and a part that does not parse becomes 0. For example, "5=120" shows image 5 with
    // the text "120" and data 120; an image with no line gets id 0.
    for (const QString &line : dm->IconIds) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            ids.insert(line.left(eq).toInt(), line.mid(eq + 1).toInt());
    }
    for (QComboBox *picker : {edOpen, edClose}) {
        picker->clear();
        // Item 0 is the empty choice, with id 0.
        picker->addItem(QString(), 0);
        for (int i = 0; i < dm->LImages.Count(); ++i) {
            const int id = ids.value(i);
            picker->addItem(dm->LImages.Icon(i), QString::number(id), id);
        }
    }
    SetPickerId(edOpen, open);
    SetPickerId(edClose, closed);
    m_loading = loading;
}

int TfmTypeCard::PickerId(const QComboBox *Picker)
{
    bool ok = false;
    const int id = Picker->currentText().toInt(&ok);
    // The id is read from the item text: the empty item and a "0" text both give 0.
    return ok && id > 0 ? id : 0;
}

void TfmTypeCard::SetPickerId(QComboBox *Picker, int Id)
{
    // An id of 0 or less, or one with no item, selects the empty item. If two images share an id,
    // the first one wins.
    const int index = Id > 0 ? Picker->findData(Id) : 0;
    Picker->setCurrentIndex(index < 0 ? 0 : index);
}

void TfmTypeCard::iconChanged(bool Open)
{
    // For example, choosing open icon 7 while the closed one is empty also sets the closed picker
    // to 7. That call re-enters here for the closed picker, finds both set and pairs nothing more.
    // The copy buttons are then disabled, since both ids are equal.
    int open = PickerId(edOpen);
    int closed = PickerId(edClose);
    if (!m_loading) {
        // An empty icon of the pair takes the one just chosen.
        if (Open && open > 0 && closed <= 0) {
            SetPickerId(edClose, open);
            closed = PickerId(edClose);
        } else if (!Open && closed > 0 && open <= 0) {
            SetPickerId(edOpen, closed);
            open = PickerId(edOpen);
        }
    }
    btnCopyToClose->setEnabled(open > 0 && open != closed);
    btnCopyToOpen->setEnabled(closed > 0 && closed != open);
    MarkChanged(chIcons);
}

void TfmTypeCard::ChooseIcon(bool Open)
{
    QComboBox *picker = Open ? edOpen : edClose;
    const int current = PickerId(picker);
    int chosen = current;
    // ChooseIconId gets the current id and returns the chosen one in the same variable. A false
    // result (cancelled) or an unchanged id does nothing.
    if (!ChooseIconId(chosen) || chosen == current)
        return;
    if (picker->findData(chosen) < 0) {
        // An icon added to the library meanwhile: the pickers are filled anew.
        dm->LoadIconImages();
        FillIconPickers();
    }
    SetPickerId(picker, chosen);
}

// ---- preview settings

void TfmTypeCard::readPreviewSettings()
{
    qv::Registry registry;
    for (TreeList *list : {BaseTree, DerivedTree, MethodTree}) {
        // A missing key or value leaves preview on; the key is closed on every round.
        bool on = true;
        if (registry.openKeyReadOnly(QStringLiteral("\\") + PreviewKey() + u'\\' + list->objectName()))
            on = registry.readBool(QStringLiteral("ShowPreview"), true);
        registry.closeKey();
        list->setOption(qv::grid::TreeListOption::Preview, on);
    }
}

void TfmTypeCard::writePreviewSettings()
{
    qv::Registry registry;
    for (TreeList *list : {BaseTree, DerivedTree, MethodTree}) {
        // The key is created if missing.
        if (registry.openKey(QStringLiteral("\\") + PreviewKey() + u'\\' + list->objectName(), true))
            registry.writeBool(QStringLiteral("ShowPreview"), list->testOption(qv::grid::TreeListOption::Preview));
        registry.closeKey();
    }
}

// ---- state

void TfmTypeCard::MarkChanged(unsigned char Flags)
{
    // While loading, changes are not recorded; otherwise the bits add up in Changes until it is
    // cleared.
    if (m_loading)
        return;
    Changes |= Flags;
    UpdateActions();
}

void TfmTypeCard::UpdateActions()
{
    // Adding needs an editable card, and editing or deleting also needs a focused row. Running a
    // method needs only a focused method that has an id of 1 or more, so it works in view-only
    // mode too.
    const bool editable = !ReadOnly;
    aAddBase->setEnabled(editable);
    aAddDerived->setEnabled(editable);
    aAddMethod->setEnabled(editable);
    aEditBase->setEnabled(editable && BaseTree->focusedTreeNode());
    aDeleteBase->setEnabled(aEditBase->isEnabled());
    aEditDerived->setEnabled(editable && DerivedTree->focusedTreeNode());
    aDeleteDerived->setEnabled(aEditDerived->isEnabled());
    aEditMethod->setEnabled(editable && MethodTree->focusedTreeNode());
    aDeleteMethod->setEnabled(aEditMethod->isEnabled());
    const TBaseMethod *method = MethodOf(MethodTree->focusedTreeNode());
    aExecMethod->setEnabled(method && method->IdBaseMethod > 0);
    btnApply->setEnabled(Changes != 0 && editable);
    // On the general and users pages the toggle shows MethodTree's state.
    TreeList *list = PageControl->currentWidget() == tsBaseAttribs      ? BaseTree
                     : PageControl->currentWidget() == tsDerivedAttribs ? DerivedTree
                                                                        : MethodTree;
    aShowPreview->setChecked(list->testOption(qv::grid::TreeListOption::Preview));
    UpdateCardControls();
}

void TfmTypeCard::SetReadOnlyMode()
{
    // Combo boxes are not disabled here: eventFilter swallows their input instead. Role rows can
    // no longer be inserted or deleted at the data-set level.
    ReadOnly = true;
    pState->setText(tr("Только просмотр"));
    pState->setStyleSheet(QStringLiteral("color: red"));
    edName->setReadOnly(true);
    edAlias->setReadOnly(true);
    edDescr->setReadOnly(true);
    edDupl->setEnabled(false);
    edIgnoreCheckOut->setEnabled(false);
    edCard->setEnabled(false);
    edWidth->setReadOnly(true);
    edHeight->setReadOnly(true);
    for (QPushButton *b : {btnCopyToClose, btnCopyToOpen, btnSelectOpen, btnSelectClose})
        b->setVisible(false);
    UserGroups->setAllowInsert(false);
    UserGroups->setAllowDelete(false);
    UpdateActions();
}

bool TfmTypeCard::eventFilter(QObject *watched, QEvent *event)
{
    // The drop-downs stay shut in view-only mode.
    if (ReadOnly && (watched == edGroup || watched == edOpen || watched == edClose)) {
        // Mouse presses, double-clicks, keys and the wheel are swallowed on the three combo boxes
        // in view-only mode.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // Ctrl+C on any tree list copies the focused cell's text, and the key is swallowed even
        // when there is nothing to copy.
        if (auto *list = qobject_cast<TreeList *>(watched)) {
            const QModelIndex node = list->focusedNode();
            qv::grid::GridColumn *column = list->focusedColumn();
            if (node.isValid() && column)
                QApplication::clipboard()->setText(list->cellText(node, column));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmTypeCard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The icon buttons take the pickers' height once the card is shown.
    for (QPushButton *b : {btnCopyToClose, btnCopyToOpen, btnSelectOpen, btnSelectClose})
        b->setFixedHeight(edOpen->sizeHint().height());
}

void TfmTypeCard::closeEvent(QCloseEvent *event)
{
    // A window close goes through reject and done, so the same save question and clean-up run;
    // reject decides whether the card closes.
    event->ignore();
    reject();
}

void TfmTypeCard::done(int result)
{
    // Once closing has begun, later calls return at once.
    if (m_closing)
        return;
    // A SilentAbort from AskSaveChanges keeps the card open without a message; any other error is
    // shown and also keeps it open.
    try {
        AskSaveChanges();
    } catch (const qv::data::SilentAbort &) {
        return;
    } catch (const qv::Exception &e) {
        ShowError(e.message());
        return;
    }
    m_closing = true;
    writePreviewSettings();
    if (!ReadOnly) {
        try {
            // A failing SetBaseTypeCheckOut call is shown, but the card still closes.
            dm->SetBaseTypeCheckOut(IdBaseType, 2);
        } catch (const qv::Exception &e) {
            ShowError(e.message());
        }
    }
    QDialog::done(result);
}

void ShowTypeCard(int IdBaseType, int IdBaseTypeGroup, bool ReadOnly)
{
    auto card = std::make_unique<TfmTypeCard>();
    // View-only is set either on request or when an existing type is locked, and before
    // SetIdBaseType loads the type.
    if (ReadOnly || (IdBaseType > 0 && dm->IsBaseTypeLocked(IdBaseType, true)))
        card->SetReadOnlyMode();
    card->SetIdBaseType(IdBaseType);
    // The group passed in is used only when loading left edGroup empty, as it is for a new type.
    if (card->edGroup->keyValue().isNull() && IdBaseTypeGroup > 0)
        card->SetGroup(IdBaseTypeGroup);
    if (OnTypeCardShown)
        OnTypeCardShown(*card);
    card->exec();
}
