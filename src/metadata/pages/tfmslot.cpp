/*
 * Builds the slot card, a form over one slot row that edits its name, alias, description and base
 * method. The same card shows the containers that hold the slot (spSlots), its bindings to slots
 * of page templates (spRef), and a presentation tab. The TfmPGRef dialog writes straight into the
 * card's current spRef row through dsRef and posts it on OK. EditBinding cancels whatever row the
 * dialog leaves unposted. Editing or deleting an existing binding first saves the slot, then finds
 * that binding again by IdRefTemplate before touching it.
 */
#include "metadata/pages/tfmslot.h"

#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/pages/tfmcont.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/basetypes/tfmtypecard.h"
#include "platform/core/exception.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/data/datasets/storedproc.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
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

// Creates a tool button with an object name, a caption and a tooltip; the parent owns it through
// Qt's parent-child ownership.
QToolButton *slotCardButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    return button;
}

} // namespace

// u'S' is this card's item kind, the same letter that PageItemCardOpener and ImageOfKind in the
// browser use for slots.
TfmSlot::TfmSlot(QWidget *parent) : TfmPageItemCard(u'S', parent)
{
    setObjectName(QStringLiteral("fmSlot"));
    setWindowTitle(tr("Слот"));
    // ChooseMethod calls ChooseMethodId, and EditBinding calls ExecDialog, instead of calling the
    // chooser and exec directly, so either can be swapped after construction.
    ChooseMethodId = [] { return SelectBaseTypeItem(u'M'); };
    ExecDialog = [](QDialog &dialog) { return dialog.exec(); };
    // Lists base methods ordered by name; it feeds edMethod's drop-down, and eventFilter reads
    // IdBaseType from it for the method shown.
    spMethod = createList("spMethod", {QStringLiteral("SELECT IdBaseMethod, BaseMethodName, IdBaseType"),
                                       QStringLiteral("FROM vw_MD_BaseMethods"), QStringLiteral("ORDER BY BaseMethodName")});
    // The last argument of sp_PG_Slots is an action code: the insert form passes 0 and marks
    // IdSlot as OUTPUT so the new key comes back, and the update form passes 1; the browser's
    // delete calls the same procedure with @Action 2.
    createMain(QStringLiteral("SELECT * FROM vw_APP_PG_Slots WHERE IdSlot = :IdSlot"), QStringLiteral("IdSlot"),
               QStringLiteral("EXEC sp_PG_Slots :IdSlot OUTPUT , :IdBaseMethod, :SlotName, :SlotDesc, :SlotAlias, :Presentation, 0"),
               QStringLiteral("EXEC sp_PG_Slots :IdSlot, :IdBaseMethod, :SlotName, :SlotDesc, :SlotAlias, :Presentation, 1"));
    requireFields({{QStringLiteral("SlotName"), tr("Наименование")}, {QStringLiteral("SlotAlias"), tr("Псевдоним")}});
    // spPage goes after spMethod in the opening order, as createMain appended it.
    spCont = createList("spCont", {QStringLiteral("SELECT IdContainer, ContainerName FROM vw_APP_PG_Containers"),
                                   QStringLiteral("ORDER BY ContainerName")});
    // The three statements differ only in the action character appended to this prefix, so holders
    // + u'2' ends in ", 2".
    const QString holders = QStringLiteral("EXEC sp_PG_ContainersSlots :IdContainer, :IdSlot, ");
    // The container links of this slot, keyed by IdContainer and tied to the card's row through
    // IdSlot.
    spSlots = createDetail("spSlots", QStringLiteral("SELECT IdContainer, IdSlot FROM vw_APP_PG_ContainersSlots WHERE idSlot = :IdSlot"),
                           QStringLiteral("IdContainer"), QStringLiteral("IdSlot"), holders + u'0', holders + u'1', holders + u'2');
    // The fields are declared by hand because ContainerName is not selected. As a lookup field, it
    // takes each row's IdContainer, finds the spCont row with the same IdContainer and shows that
    // row's ContainerName. For example, IdContainer 3 shows the name spCont holds for container 3.
    new qv::data::Field(spSlots, QStringLiteral("IdContainer"), FieldType::Integer);
    new qv::data::Field(spSlots, QStringLiteral("IdSlot"), FieldType::Integer);
    auto *contName = new qv::data::Field(spSlots, QStringLiteral("ContainerName"), FieldType::String, 100, FieldKind::Lookup);
    contName->setDisplayLabel(tr("Контейнеры"));
    contName->setLookupDataSet(spCont);
    contName->setKeyFields(QStringLiteral("IdContainer"));
    contName->setLookupKeyFields(QStringLiteral("IdContainer"));
    contName->setLookupResultField(QStringLiteral("ContainerName"));
    const QString refs = QStringLiteral("EXEC sp_PG_RefTemplates :IdRefTemplate, :IdSlot, :IdTemplateDST, :IdSlotDST, ");
    // The join with the template and slot views supplies TemplateName and SlotName for grRef's
    // columns. The insert statement returns the new IdRefTemplate as OUTPUT, and update and delete
    // reuse the refs prefix with codes 1 and 2.
    spRef = createDetail("spRef",
                         QStringLiteral("SELECT IdRefTemplate, r.IdSlot, r.IdTemplateDST, r.IdSlotDST, p.TemplateName, s.SlotName\n"
                                        "FROM vw_APP_PG_RefTemplates r, vw_APP_PG_PagesTemplates p, vw_APP_PG_Slots s\n"
                                        "WHERE r.IdSlot = :IdSlot AND p.IdTemplate = r.IdTemplateDST AND s.IdSlot = r.IdSlotDST"),
                         QStringLiteral("IdRefTemplate"), QStringLiteral("IdSlot"),
                         QStringLiteral("EXEC sp_PG_RefTemplates :IdRefTemplate OUTPUT, :IdSlot, :IdTemplateDST, :IdSlotDST, 0"),
                         refs + u'1', refs + u'2');
    // Wraps sp_PG_SlotPrepare with a return value and @IdSlot; Prepare fills @IdSlot from ItemId
    // before each run.
    spPrep = new qv::data::StoredProc(this);
    spPrep->setObjectName(QStringLiteral("spPrep"));
    spPrep->setConnection(&dm->Connection());
    spPrep->setProcedureName(QStringLiteral("sp_PG_SlotPrepare;1"));
    spPrep->parameters().add(QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParameterDirection::ReturnValue);
    spPrep->parameters().add(QStringLiteral("@IdSlot"), FieldType::Integer);
    dsMethod = new qv::data::DataSource(this, spMethod);
    dsSlots = new qv::data::DataSource(this, spSlots);
    dsRef = new qv::data::DataSource(this, spRef);

    // General data.
    auto *general = new QWidget(PageControl);
    general->setObjectName(QStringLiteral("tsGeneral"));
    // Captures general by reference, which holds because it is called only while the constructor
    // runs.
    auto dbEdit = [&](const char *name, const QString &field) {
        auto *edit = new qv::grid::DBEdit(general);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(100);
        edit->setDataSource(dsPage);
        edit->setDataField(field);
        return edit;
    };
    edName = dbEdit("edName", QStringLiteral("SlotName"));
    edAlias = dbEdit("edAlias", QStringLiteral("SlotAlias"));
    edDesc = new qv::grid::DBMemo(general);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->setDataSource(dsPage);
    edDesc->setDataField(QStringLiteral("SlotDesc"));
    edDesc->setFixedHeight(60);
    edMethod = new qv::grid::DBLookupComboBox(general);
    edMethod->setObjectName(QStringLiteral("edMethod"));
    edMethod->setDataSource(dsPage);
    edMethod->setDataField(QStringLiteral("IdBaseMethod"));
    edMethod->setListSource(dsMethod);
    edMethod->setKeyField(QStringLiteral("IdBaseMethod"));
    edMethod->setListField(QStringLiteral("BaseMethodName"));
    // edMethod's mouse and key handling goes through this card's eventFilter.
    edMethod->installEventFilter(this);
    btnMethod = slotCardButton(general, "btnMethod", QStringLiteral("..."), tr("Выбрать базовый метод"));
    connect(btnMethod, &QToolButton::clicked, this, [this] { GuardedCall([this] { ChooseMethod(); }); });
    auto *methodLine = new QHBoxLayout;
    methodLine->addWidget(edMethod, 1);
    methodLine->addWidget(btnMethod);
    auto *form = new QFormLayout;
    form->addRow(tr("Наименование:"), edName);
    form->addRow(tr("Псевдоним:"), edAlias);
    form->addRow(tr("Базовый метод:"), methodLine);
    form->addRow(tr("Описание:"), edDesc);
    grConts = createGrid(general, dsSlots, "grConts");
    addItemColumn(grConts, QStringLiteral("ContainerName"), tr("Контейнеры"), spSlots, QStringLiteral("IdContainer"), spCont, u'C');
    auto *layout = new QVBoxLayout(general);
    layout->addLayout(form);
    layout->addWidget(grConts, 1);
    PageControl->addTab(general, tr("Общие сведения"));
    PageControl->addTab(createPresentationPage(false), tr("Презентация"));

    // Bindings: new rows and changes go through the dialog.
    auto *bindings = new QWidget(PageControl);
    bindings->setObjectName(QStringLiteral("tsRef"));
    auto *bar = new QToolBar(bindings);
    aAddRef = bar->addAction(tr("Добавить привязку"));
    aAddRef->setObjectName(QStringLiteral("aAddRef"));
    connect(aAddRef, &QAction::triggered, this, [this] { GuardedCall([this] { EditBinding(true); }); });
    aDeleteRef = bar->addAction(tr("Удалить привязку"));
    aDeleteRef->setObjectName(QStringLiteral("aDeleteRef"));
    // Does nothing on a read-only card or an empty or closed binding list. Otherwise it saves the
    // slot first and deletes only when the chosen binding is found again, so a reload during the
    // save cannot leave another row current for deletion.
    connect(aDeleteRef, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            if (ReadOnly || !spRef->active() || spRef->isEmpty())
                return;
            if (saveSlotKeepingBinding())
                spRef->deleteRecord();
        });
    });
    grRef = new qv::grid::DBGrid(bindings);
    grRef->setObjectName(QStringLiteral("grRef"));
    grRef->setDataSource(dsRef);
    grRef->setOption(qv::grid::TreeListOption::RowSelect, true);
    watchDetailGrid(grRef);
    // QT_TR_NOOP only marks the captions for translation; tr() translates them when the columns
    // are made.
    for (const auto &[field, caption] : {std::pair{"TemplateName", QT_TR_NOOP("Название шаблона")}, std::pair{"SlotName", QT_TR_NOOP("Название слота")}})
        grRef->createColumn(QString::fromLatin1(field))->setCaption(tr(caption));
    // A double click edits the current binding only when there is a row to edit.
    connect(grRef, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
        GuardedCall([this] {
            if (spRef->active() && !spRef->isEmpty())
                EditBinding(false);
        });
    });
    auto *refLayout = new QVBoxLayout(bindings);
    refLayout->setContentsMargins(0, 0, 0, 0);
    refLayout->addWidget(bar);
    refLayout->addWidget(grRef, 1);
    PageControl->addTab(bindings, tr("Привязка к шаблонам страниц"));

    // The Prepare action sits on the bindings tab's toolbar after a separator.
    aPrepare = new QAction(tr("Подготовка"), this);
    aPrepare->setObjectName(QStringLiteral("aPrepare"));
    connect(aPrepare, &QAction::triggered, this, [this] { GuardedCall([this] { Prepare(); }); });
    bar->addSeparator();
    bar->addAction(aPrepare);
    createBottom();
    resize(760, 540);
}

QString TfmSlot::NoItemText() const
{
    return tr("Сначала надо заполнить информацию о слоте");
}

// Adds the method chooser and the binding add and delete actions to what the base disables.
// Editing existing bindings by double click is still blocked by EditBinding's ReadOnly check.
void TfmSlot::SetReadOnlyMode()
{
    TfmPageItemCard::SetReadOnlyMode();
    if (btnMethod)
        btnMethod->setEnabled(false);
    if (aAddRef)
        aAddRef->setEnabled(false);
    if (aDeleteRef)
        aDeleteRef->setEnabled(false);
}

// spMethod is reopened whatever the chooser returns, so edMethod's list matches the methods as
// they are afterwards. A result below 1 leaves the slot untouched; a result of 17 puts spPage into
// edit and writes 17 to IdBaseMethod.
void TfmSlot::ChooseMethod()
{
    if (ReadOnly)
        return;
    const int chosen = ChooseMethodId();
    spMethod->close();
    spMethod->open();
    if (chosen < 1)
        return;
    spPage->edit();
    spPage->fieldByName(u"IdBaseMethod")->setValue(chosen);
}

// A new binding starts as an empty inserted row; an existing one needs the slot saved and the row
// found again, otherwise no dialog opens. ExecDialog's result is ignored, and spRef's state
// decides the outcome. OK leaves the row posted, while Cancel or closing leaves it in Edit or
// Insert, and it is cancelled here, so a half-made binding never stays in the list.
void TfmSlot::EditBinding(bool NewRow)
{
    if (ReadOnly)
        return;
    if (NewRow)
        spRef->insert();
    else if (!saveSlotKeepingBinding())
        return;
    TfmPGRef dialog(this, this);
    ExecDialog(dialog);
    if (spRef->state() == qv::data::DataSetState::Edit || spRef->state() == qv::data::DataSetState::Insert)
        spRef->cancel();
}

// The binding key is read before the save, because saving may move spRef's cursor. updateRecord
// runs before SaveMainFirst so the save sees the editors' current values. The save happens only
// when Editing() reports unsaved slot changes.
bool TfmSlot::saveSlotKeepingBinding()
{
    const QVariant binding = spRef->fieldByName(u"IdRefTemplate")->value();
    if (Editing()) {
        spPage->updateRecord();
        SaveMainFirst();
    }
    // The bindings may have been read again with the slot: the row the user chose is found by its key.
    return spRef->active() && spRef->locate(QStringLiteral("IdRefTemplate"), binding);
}

// Saves the slot first, so sp_PG_SlotPrepare works on what is stored. The hourglass object lives
// until execProc returns or throws; its return value is not read.
void TfmSlot::Prepare()
{
    SaveMainFirst();
    HourglassCursor hourglass;
    spPrep->parameters().paramByName(u"@IdSlot")->setValue(ItemId);
    spPrep->execProc();
}

// For edMethod only. A double click opens the type card of the shown method's IdBaseType, even on
// a read-only card. When no method is shown, or the type is not positive, nothing opens; for
// example, IdBaseType 5 calls ShowTypeCard(5, 0, false). On a read-only card, presses, wheel turns
// and keys are swallowed so the list cannot change. Delete clears IdBaseMethod, and other events
// go on to the base.
bool TfmSlot::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edMethod) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            GuardedCall([this] {
                const QVariant type = spMethod->lookup(QStringLiteral("IdBaseMethod"), edMethod->keyValue(), QStringLiteral("IdBaseType"));
                if (!type.isNull() && type.toInt() > 0)
                    ShowTypeCard(type.toInt(), 0, false);
            });
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            if (ReadOnly)
                return true;
            break;
        case QEvent::KeyPress:
            if (ReadOnly)
                return true;
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
                GuardedCall([this] {
                    spPage->edit();
                    spPage->fieldByName(u"IdBaseMethod")->clear();
                });
                return true;
            }
            break;
        default:
            break;
        }
    }
    return TfmPageItemCard::eventFilter(watched, event);
}

// The card is made with MainForm as parent, and ownership passes to ShowPageItemCard together with
// the id and modality.
int OpenSlotCard(int Id, bool Modal)
{
    return ShowPageItemCard(std::make_unique<TfmSlot>(MainForm), Id, Modal, true);
}

// ---- binding dialog

TfmPGRef::TfmPGRef(TfmSlot *Card, QWidget *parent) : QDialog(parent), m_card(Card)
{
    // Page lists every page template read-only. Slot lists the slots of the template in
    // :IdTemplate through uf_PG_GetIdSlotByPageTemplate, ordered by name.
    setObjectName(QStringLiteral("fmPGRef"));
    setWindowTitle(tr("Привязка к шаблону"));
    Page = new qv::data::Query(this);
    Page->setObjectName(QStringLiteral("Page"));
    Page->setConnection(&dm->Connection());
    Page->setSql({QStringLiteral("SELECT IdTemplate, TemplateName FROM vw_APP_PG_PagesTemplates"), QStringLiteral("ORDER BY TemplateName")});
    Page->setReadOnly(true);
    Slot = new qv::data::Query(this);
    Slot->setObjectName(QStringLiteral("Slot"));
    Slot->setConnection(&dm->Connection());
    Slot->setSql({QStringLiteral("SELECT u.IdSlot, SlotName "), QStringLiteral("FROM uf_PG_GetIdSlotByPageTemplate (:IdTemplate) u, vw_APP_PG_Slots s"),
                  QStringLiteral("WHERE s.IdSlot = u.IdSlot"), QStringLiteral("ORDER BY SlotName")});
    // The parameter's type is set explicitly because its value comes from IdTemplateDST, which is
    // null on a freshly inserted binding.
    Slot->parameters().paramByName(u"IdTemplate")->setDataType(FieldType::Integer);
    Slot->setReadOnly(true);
    auto *dsPageList = new qv::data::DataSource(this, Page);
    auto *dsSlotList = new qv::data::DataSource(this, Slot);

    // Both combos bind to the card's dsRef, so a choice writes straight into the card's current
    // spRef row; the dialog holds no copy.
    auto lookup = [&](const char *name, const QString &field, qv::data::DataSource *list, const QString &key, const QString &shown) {
        auto *edit = new qv::grid::DBLookupComboBox(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDataSource(m_card->dsRef);
        edit->setDataField(field);
        edit->setListSource(list);
        edit->setKeyField(key);
        edit->setListField(shown);
        edit->setMinimumWidth(300);
        return edit;
    };
    edTemplate = lookup("edTemplate", QStringLiteral("IdTemplateDST"), dsPageList, QStringLiteral("IdTemplate"), QStringLiteral("TemplateName"));
    edSlot = lookup("edSlot", QStringLiteral("IdSlotDST"), dsSlotList, QStringLiteral("IdSlot"), QStringLiteral("SlotName"));
    btnTemplate = slotCardButton(this, "btnTemplate", QStringLiteral("..."), tr("Выбрать шаблон страницы"));
    btnShowTemplate = slotCardButton(this, "btnShowTemplate", QStringLiteral("≡"), tr("Просмотр свойств"));
    btnShowSlot = slotCardButton(this, "btnShowSlot", QStringLiteral("≡"), tr("Просмотр свойств"));
    connect(btnTemplate, &QToolButton::clicked, this, [this] { GuardedCall([this] { ChooseTemplate(); }); });
    // Opens the template or slot card for the row's id as a modal card, but only when the id is
    // positive and an opener is registered for the kind. The list is then reopened, so names
    // changed in the card show at once.
    auto showCard = [this](QChar kind, const char16_t *field, qv::data::Query *list) {
        GuardedCall([&] {
            const int id = m_card->spRef->fieldByName(field)->asInteger();
            TPageItemCardOpener *opener = PageItemCardOpener(kind);
            if (id > 0 && opener && *opener)
                (*opener)(id, true);
            list->close();
            list->open();
        });
    };
    connect(btnShowTemplate, &QToolButton::clicked, this, [this, showCard] { showCard(u'P', u"IdTemplateDST", Page); });
    connect(btnShowSlot, &QToolButton::clicked, this, [this, showCard] { showCard(u'S', u"IdSlotDST", Slot); });

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Шаблон страницы"), this), 0, 0);
    grid->addWidget(edTemplate, 0, 1);
    grid->addWidget(btnTemplate, 0, 2);
    grid->addWidget(btnShowTemplate, 0, 3);
    grid->addWidget(new QLabel(tr("Слот"), this), 1, 0);
    grid->addWidget(edSlot, 1, 1);
    grid->addWidget(btnShowSlot, 1, 3);
    btnOK = new QPushButton(tr("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto *btnCancel = new QPushButton(tr("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // OK posts the row only when it is being edited or inserted. Cancel just rejects, leaving the
    // row for EditBinding to cancel.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            if (m_card->spRef->state() == qv::data::DataSetState::Edit || m_card->spRef->state() == qv::data::DataSetState::Insert)
                m_card->spRef->post();
            accept();
        });
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Slot is opened for the row's current template so edSlot can show the bound slot's name;
    // template choices reach TemplateChanged only after this point.
    Page->open();
    Slot->parameters().paramByName(u"IdTemplate")->setValue(m_card->spRef->fieldByName(u"IdTemplateDST")->value());
    Slot->open();
    connect(edTemplate, &qv::grid::DBLookupComboBox::keyChosen, this, [this] { GuardedCall([this] { TemplateChanged(); }); });
}

// Reloads the slots for the row's template and keeps the bound slot when it is among them.
// Otherwise the first slot by name is bound, or IdSlotDST is cleared when the template has no
// slots. For example, bound slot 12 kept by the new template stays; if it is absent, it is
// replaced by the list's first IdSlot.
void TfmPGRef::TemplateChanged()
{
    qv::data::DataSet *ref = m_card->spRef;
    const QVariant tpl = ref->fieldByName(u"IdTemplateDST")->value();
    Slot->close();
    Slot->parameters().paramByName(u"IdTemplate")->setValue(tpl);
    Slot->open();
    const QVariant bound = ref->fieldByName(u"IdSlotDST")->value();
    if (!bound.isNull() && Slot->locate(QStringLiteral("IdSlot"), bound))
        return;
    Slot->first();
    if (ref->state() == qv::data::DataSetState::Browse)
        ref->edit();
    if (Slot->isEmpty())
        ref->fieldByName(u"IdSlotDST")->clear();
    else
        ref->fieldByName(u"IdSlotDST")->setValue(Slot->fieldByName(u"IdSlot")->value());
}

// Page is reopened whatever the chooser returns, so templates made there appear in the list. A
// result below 1 changes nothing; otherwise the row takes the new template and TemplateChanged
// picks a slot that belongs to it.
void TfmPGRef::ChooseTemplate()
{
    qv::data::DataSet *ref = m_card->spRef;
    const int chosen = m_card->ChooseItem(u'P', ref->fieldByName(u"IdTemplateDST")->asInteger());
    Page->close();
    Page->open();
    if (chosen < 1)
        return;
    if (ref->state() == qv::data::DataSetState::Browse)
        ref->edit();
    ref->fieldByName(u"IdTemplateDST")->setValue(chosen);
    TemplateChanged();
}
