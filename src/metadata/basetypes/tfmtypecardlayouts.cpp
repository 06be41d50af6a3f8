// The layouts of a base type's instances on the base-type card: the group " Карточка экземпляра " (standard
// or designed card, its size, the designer, the browse setup and the preview of a card) and the group
// " Список экземпляров " (the preview-card designer and the list designer). The three layout texts live
// in the type's card row, read when the type loads and written in the layouts step of the card's save.

#include "metadata/basetypes/tfmtypecard.h"

#include "metadata/basetypes/tfmdabrowse.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/basetypes/tfmlistdesign.h"
#include "platform/component/component.h"
#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/treelist/treelist.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"
#include "qel_common/data/basetype.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/datamodule/tidrec.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

using qv::data::FieldType;

namespace {

// The card class registered under the name; nullptr while the part that provides it is not loaded.
const QMetaObject *typeCardLayoutsClass(const QString &Name)
{
    // CardClass reports a name it does not know by throwing qv::Exception. That exception is
    // turned into nullptr here, so callers skip the class instead of failing.
    try {
        return &CardClass(Name);
    } catch (const qv::Exception &) {
        return nullptr;
    }
}

// Deletes the designer's data items when the designer call is over, however it ends.
struct TypeCardLayoutsItems {
    // Whatever is still in the list when the holder is destroyed gets deleted. CardDesignItems
    // empties it with std::exchange to hand the items on, so only a list left half-built by an
    // exception is deleted there.
    QList<TDesignDataItem *> Items;
    ~TypeCardLayoutsItems() { qDeleteAll(Items); }
};

// Index of "Диалог" in edStyle's list. It is written as FormStyle when no style is selected (index
// -1).
constexpr int TypeCardLayoutsDefaultStyle = 3;
// Difference between the stored form height and the height the card designer works with. It is
// subtracted before the designer opens and added back after, e.g. a stored 570 opens as 500.
constexpr int TypeCardLayoutsCaptionHeight = 70;

} // namespace

void TfmTypeCard::createCardData()
{
    spCard = new TQELADOQuery(this);
    spCard->setObjectName(QStringLiteral("spCard"));
    spCard->setConnection(&dm->Connection());
    // The row's key column; UpdateCardControls, WriteCardSettings and DABrowseClick read it from
    // the current row.
    spCard->setKeyField(QStringLiteral("IdInstanceCard"));
    spCard->setSqlText(QStringLiteral("SELECT * FROM vw_APP_InstanceCards WHERE IdBaseType = :IdBaseType"));
    spCard->parameters().paramByName(u"IdBaseType")->setDataType(FieldType::Integer);
    // Insert and update call the same procedure; only the last argument differs (0 here, 1 for the
    // update). The delete passes @Action = 2.
    spCard->setSQLInsert({QStringLiteral("exec sp_APP_InstanceCards :IdInstanceCard, :IdBaseType, :FormStyle, :FormWidth, "
                                         ":FormHeight, :CardControls, :PreviewCardControls, :ListControls, 0")});
    spCard->setSQLUpdate({QStringLiteral("exec sp_APP_InstanceCards :IdInstanceCard, :IdBaseType, :FormStyle, :FormWidth, "
                                         ":FormHeight, :CardControls, :PreviewCardControls, :ListControls, 1")});
    spCard->setSQLDelete({QStringLiteral("exec sp_APP_InstanceCards :IdInstanceCard, @Action = 2")});
    // These hooks connect the card's load and save to the reading and writing below.
    LoadCardSettings = [this] { ReadCardSettings(); };
    SaveCardSettings = [this](int NewId) { WriteCardSettings(NewId); };
    // Returns what DesignCard returns; DesignCardLayout treats true as a changed layout.
    // LayoutText, Width and Height are passed by reference for the designer to update.
    RunCardDesigner = [this](QString &LayoutText, int &Width, int &Height, const QList<TDesignDataItem *> &Items) {
        TClassList extra = GetScriptClasses();
        // A class that is not registered is skipped, so the designer still opens without it.
        for (const QString &name : {CardClassName::DerivedQueryControl, CardClassName::CardProperties})
            if (const QMetaObject *cls = typeCardLayoutsClass(name))
                extra.append(cls);
        // The card control classes go to DesignCard through a separate argument from the script
        // and extra classes.
        const TClassList buttons = GetCardControlClasses();
        return DesignCard(
            LayoutText, Width, Height, Items,
            [this](qv::Component *Control, TDesignDataItem *Item) { OnControlInserted(Control, Item); },
            [this](qv::Component *Control, TDesignDataItem *Item) { return IsControlBound(Control, Item); }, &buttons,
            &extra);
    };
    RunBrowseSetup = [](int IdInstanceCard, bool ReadOnly) { ShowDerivedBrowseSetup(IdInstanceCard, ReadOnly); };
}

// gbCard and gbList must already exist with a QVBoxLayout each: both layouts are cast and used
// without a null check.
void TfmTypeCard::createLayoutControls(QWidget *page)
{
    auto button = [&](QWidget *owner, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, owner);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // 0 is the "no size" value: ReadCardSettings resets to it for a standard card, and
    // DesignCardClick opens the designer at 500 for it.
    auto spin = [&](const char *name) {
        auto *e = new QSpinBox(gbCard);
        e->setObjectName(QString::fromLatin1(name));
        e->setRange(0, 3000);
        return e;
    };
    edCard = new QCheckBox(tr("Стандартная карточка"), gbCard);
    edCard->setObjectName(QStringLiteral("edCard"));
    edStyle = new QComboBox(gbCard);
    edStyle->setObjectName(QStringLiteral("edStyle"));
    // The position of each entry is the FormStyle number that is read and written, so the order
    // must stay as it is (index 3 is the default).
    edStyle->addItems({tr("Без рамки"), tr("Простая без размеров"), tr("Простая с размерами"), tr("Диалог"),
                       tr("Узкий заголовок, без размеров"), tr("Узкий заголовок, с размерами")});
    lbStyle = new QLabel(tr("Стиль формы"), gbCard);
    // The style is not picked here: a loaded one is kept, a new row gets the dialog style.
    edStyle->setVisible(false);
    lbStyle->setVisible(false);
    edWidth = spin("edWidth");
    lbWidth = new QLabel(tr("Ширина"), gbCard);
    edHeight = spin("edHeight");
    lbHeight = new QLabel(tr("Высота"), gbCard);
    BtnPreview = button(gbCard, "BtnPreview", tr("Просмотр ..."));
    BtnDesign = button(gbCard, "BtnDesign", tr("Дизайнер ..."));
    // The browse setup is an action; the button mirrors its enabled state and fires it (see the
    // connections below).
    aDABrowse = new QAction(tr("Настройка ..."), this);
    aDABrowse->setObjectName(QStringLiteral("aDABrowse"));
    BtnDABrowse = button(gbCard, "BtnDABrowse", aDABrowse->text());
    BtnDesPrev = button(gbList, "BtnDesPrev", tr("Карточка для просмотра ..."));
    BtnDesList = button(gbList, "BtnDesList", tr("Дизайнер ..."));

    // The size row and the buttons go under whatever gbCard's layout already holds.
    auto *cardLayout = qobject_cast<QVBoxLayout *>(gbCard->layout());
    auto *row = new QHBoxLayout;
    row->addWidget(edCard);
    row->addWidget(lbStyle);
    row->addWidget(edStyle);
    row->addWidget(lbWidth);
    row->addWidget(edWidth);
    row->addWidget(lbHeight);
    row->addWidget(edHeight);
    row->addStretch();
    // One line for the switch, the size and the buttons keeps the page within the card's opening height.
    row->addWidget(BtnPreview);
    row->addWidget(BtnDesign);
    row->addWidget(BtnDABrowse);
    cardLayout->addLayout(row);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(BtnDesPrev);
    listButtons->addWidget(BtnDesList);
    listButtons->addStretch();
    qobject_cast<QVBoxLayout *>(gbList->layout())->addLayout(listButtons);
    Q_UNUSED(page);

    // Turning the standard switch on or off re-enables or disables the size fields before the
    // change is marked.
    connect(edCard, &QCheckBox::toggled, this, [this] {
        UpdateCardControls();
        MarkChanged(chLayouts);
    });
    // Any edit of style or size marks only the layouts part as changed.
    connect(edStyle, &QComboBox::currentIndexChanged, this, [this] { MarkChanged(chLayouts); });
    connect(edWidth, &QSpinBox::valueChanged, this, [this] { MarkChanged(chLayouts); });
    connect(edHeight, &QSpinBox::valueChanged, this, [this] { MarkChanged(chLayouts); });
    // Keeps the button's enabled state in step whenever the action changes.
    connect(aDABrowse, &QAction::changed, BtnDABrowse, [this] { BtnDABrowse->setEnabled(aDABrowse->isEnabled()); });
    connect(BtnDABrowse, &QPushButton::clicked, aDABrowse, &QAction::trigger);
    // Every click handler runs through GuardedCall, including the one fired by the action.
    connect(aDABrowse, &QAction::triggered, this, [this] { GuardedCall([this] { DABrowseClick(); }); });
    connect(BtnPreview, &QPushButton::clicked, this, [this] { GuardedCall([this] { PreviewCardClick(); }); });
    connect(BtnDesign, &QPushButton::clicked, this, [this] { GuardedCall([this] { DesignCardClick(); }); });
    connect(BtnDesPrev, &QPushButton::clicked, this, [this] { GuardedCall([this] { DesignPreviewClick(); }); });
    connect(BtnDesList, &QPushButton::clicked, this, [this] { GuardedCall([this] { DesignListClick(); }); });
}

void TfmTypeCard::ReadCardSettings()
{
    // Restores m_loading to its earlier value on any exit, including by exception. A nested call
    // therefore leaves an outer true in place.
    struct Guard {
        bool &flag;
        bool saved;
        ~Guard() { flag = saved; }
    } guard{m_loading, m_loading};
    m_loading = true;
    // The texts are cleared first, so a type with no row, or one not yet saved (IdBaseType <= 0),
    // reads as a standard card with no layouts.
    CardControls.clear();
    PreviewCardControls.clear();
    ListControls.clear();
    spCard->close();
    if (IdBaseType > 0) {
        spCard->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
        spCard->open();
        // Values are taken only when the row belongs to this type.
        if (!spCard->isEmpty() && spCard->fieldByName(u"IdBaseType")->value().toInt() == IdBaseType) {
            const QVariant style = spCard->fieldByName(u"FormStyle")->value();
            // A null style becomes -1, i.e. no selection. WriteCardSettings turns that into the
            // default style.
            edStyle->setCurrentIndex(style.isNull() ? -1 : style.toInt());
            edWidth->setValue(spCard->fieldByName(u"FormWidth")->value().toInt());
            edHeight->setValue(spCard->fieldByName(u"FormHeight")->value().toInt());
            CardControls = spCard->fieldByName(u"CardControls")->value().toString();
            PreviewCardControls = spCard->fieldByName(u"PreviewCardControls")->value().toString();
            ListControls = spCard->fieldByName(u"ListControls")->value().toString();
        }
    }
    // A standard card is exactly one with no card layout text. Its style and size are then
    // cleared.
    edCard->setChecked(CardControls.isEmpty());
    if (edCard->isChecked()) {
        edStyle->setCurrentIndex(-1);
        edWidth->setValue(0);
        edHeight->setValue(0);
    }
    UpdateCardControls();
}

void TfmTypeCard::UpdateCardControls()
{
    // The size and style fields make sense only for a designed card.
    const bool designed = !edCard->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{edStyle, lbStyle, edWidth, lbWidth, edHeight, lbHeight})
        w->setEnabled(designed);
    // The style is a drop-down, which has no read-only state of its own.
    edStyle->setEnabled(designed && !ReadOnly);
    BtnDesign->setEnabled(designed && !ReadOnly);
    BtnDesPrev->setEnabled(!ReadOnly);
    BtnDesList->setEnabled(!ReadOnly);
    // The browse setup hangs on a saved card row, so it needs an open query whose row has a
    // positive IdInstanceCard.
    const bool hasRow = spCard->active() && !spCard->isEmpty() &&
                        spCard->fieldByName(u"IdInstanceCard")->value().toInt() > 0;
    // It also needs a saved type, a non-null DerivedTree with at least one entry, and a designed
    // card.
    aDABrowse->setEnabled(hasRow && IdBaseType > 0 && DerivedTree && DerivedTree->count() > 0 && designed);
    BtnDABrowse->setEnabled(aDABrowse->isEnabled());
}

void TfmTypeCard::WriteCardSettings(int NewId)
{
    spCard->close();
    // NewId is the id the type has after its save. For a new type this is the first time the query
    // can find its row.
    spCard->parameters().paramByName(u"IdBaseType")->setValue(NewId);
    spCard->open();
    const bool exists = !spCard->isEmpty() && spCard->fieldByName(u"IdInstanceCard")->value().toInt() > 0;
    // A standard card keeps the row when it still holds a list or preview layout (and the browse setup
    // hanging on it); only a row that would hold nothing is deleted, and none is made for it.
    const QString card = edCard->isChecked() ? QString() : CardControls;
    // Example: a standard card with a list layout keeps (or creates) the row with CardControls
    // null. All three texts empty deletes an existing row.
    if (card.isEmpty() && PreviewCardControls.isEmpty() && ListControls.isEmpty()) {
        if (exists)
            spCard->deleteRecord();
    } else {
        if (exists)
            spCard->edit();
        else
            spCard->insert();
        // Empty texts are stored as null, not as empty strings.
        auto text = [](const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); };
        spCard->fieldByName(u"IdBaseType")->setValue(NewId);
        // No selection (-1) is written as the default style 3.
        spCard->fieldByName(u"FormStyle")->setValue(edStyle->currentIndex() < 0 ? TypeCardLayoutsDefaultStyle
                                                                                  : edStyle->currentIndex());
        spCard->fieldByName(u"FormWidth")->setValue(edWidth->value());
        spCard->fieldByName(u"FormHeight")->setValue(edHeight->value());
        spCard->fieldByName(u"CardControls")->setValue(text(card));
        spCard->fieldByName(u"PreviewCardControls")->setValue(text(PreviewCardControls));
        spCard->fieldByName(u"ListControls")->setValue(text(ListControls));
        spCard->post();
    }
    // The cached card information for the type's key is dropped only after the row is posted or
    // deleted and the query closed.
    spCard->close();
    TIDRec key;
    MakeIDRec(NewId, QString(), key);
    dm->DropCardInfo(key);
}

QList<TDesignDataItem *> TfmTypeCard::CardDesignItems()
{
    TypeCardLayoutsItems items;
    // isAttribute is true for attributes and links; the free items below pass false, which
    // OnControlInserted treats differently.
    auto add = [&](const QString &caption, const QString &name, bool isAttribute, const TClassList &classes) {
        auto *item = new TDesignDataItem(caption, name, isAttribute, QString());
        item->Classes = classes;
        items.Items.append(item);
    };
    // The order of adding is the order of the items: base attributes, derived attributes, links,
    // typed free items, then the untyped one.
    for (const TBaseAttrib *a : BaseAttribs())
        add(a->Name, a->Alias, true, GetAttributeControlClasses(a->DataType));
    for (const TDerivedAttrib *d : DerivedAttribs())
        add(d->Name, d->Alias, true, GetDerivedControlClasses(d->RelationPower ? 1 : 0));
    // dm->spLinks is shared, so it is reopened with this type's id and closed again after reading.
    qv::data::Query *links = dm->spLinks;
    links->close();
    links->parameters().paramByName(u"IdBaseType")->setValue(IdBaseType);
    links->open();
    for (links->first(); !links->eof(); links->next())
        add(links->fieldByName(u"BaseTypeName")->value().toString(), links->fieldByName(u"alias")->value().toString(),
            true, GetDerivedControlClasses(1));
    links->close();
    // One free item per type code from btFloat up to btString inclusive. The item name is the code
    // as a number, e.g. "3" for code 3.
    for (int code = btFloat; code <= btString; ++code)
        add(tr("<Произвольный элемент типа %1>").arg(BaseTypeName(static_cast<TBaseType>(code))), QString::number(code),
            false, GetAttributeControlClasses(static_cast<TBaseType>(code)));
    TClassList moderation;
    // Moderation classes that are not registered are left out of the untyped item.
    for (const QString &name : ModerationControlClassNames())
        if (const QMetaObject *cls = typeCardLayoutsClass(name))
            moderation.append(cls);
    add(tr("<Произвольный элемент (нетипизированный)>"), QStringLiteral("-1"), false, moderation);
    // Ownership passes to the caller. The holder is left empty and deletes nothing.
    return std::exchange(items.Items, {});
}

bool TfmTypeCard::DesignCardLayout(QString &LayoutText, int &Width, int &Height)
{
    // Unless the only pending change is the layouts, the user is first asked about saving.
    if (Changes != chLayouts)
        AskSaveChanges();
    // The items live only for the designer call and are deleted on return, however it ends.
    TypeCardLayoutsItems items;
    items.Items = CardDesignItems();
    const bool changed = RunCardDesigner(LayoutText, Width, Height, items.Items);
    if (changed)
        MarkChanged(chLayouts);
    return changed;
}

void TfmTypeCard::OnControlInserted(qv::Component *Control, TDesignDataItem *Item)
{
    // Attribute and link items bind the control to the field: caption and alias come from the
    // item. A free item uses the control's own name as its alias.
    if (Item->IsAttribute) {
        SetControlCaption(Control, Item->FieldCaption);
        SetControlAttribAlias(Control, Item->FieldName.toString());
    } else {
        SetControlAttribAlias(Control, Control->name());
    }
}

bool TfmTypeCard::IsControlBound(qv::Component *Control, TDesignDataItem *Item)
{
    // Returns true only for a base control whose alias equals the item name. On a match, it also
    // refreshes the caption and the required flag.
    if (!InheritsCardClass(Control->metaObject(), CardClassName::BaseControl))
        return false;
    const QString name = Item->FieldName.toString();
    if (GetControlAttribAlias(Control) != name)
        return false;
    SetControlCaption(Control, Item->FieldCaption);
    if (InheritsCardClass(Control->metaObject(), CardClassName::DerivedControl)) {
        // For a derived control, the required flag comes from the relation type's AllowNull in
        // spRelat. A null lookup leaves the flag as it was.
        for (const TDerivedAttrib *d : DerivedAttribs()) {
            if (d->Alias != name)
                continue;
            const QVariant allowNull = spRelat->lookup(QStringLiteral("IdRelationType"), d->IdRelationType,
                                                       QStringLiteral("AllowNull"));
            if (!allowNull.isNull())
                SetControlRequired(Control, !allowNull.toBool());
        }
    } else {
        // Each base attribute with this alias sets the flag, so the last match wins.
        for (const TBaseAttrib *a : BaseAttribs())
            if (a->Alias == name)
                SetControlRequired(Control, !a->AllowNull);
    }
    return true;
}

void TfmTypeCard::DesignCardClick()
{
    // Example: a stored 570×600 opens the designer at 570×530. If the designer returns 620×540,
    // the fields become 620×610. A zero width or height opens at 500, with no subtraction.
    int width = edWidth->value() == 0 ? 500 : edWidth->value();
    int height = edHeight->value() == 0 ? 500 : edHeight->value() - TypeCardLayoutsCaptionHeight;
    if (!DesignCardLayout(CardControls, width, height))
        return;
    edWidth->setValue(width);
    edHeight->setValue(height + TypeCardLayoutsCaptionHeight);
    // A layout cleared in the designer turns the card back into a standard one.
    edCard->setChecked(CardControls.isEmpty());
}

void TfmTypeCard::DesignPreviewClick()
{
    // The preview card opens at its own size; the size it comes back with is not kept.
    const bool designed = !PreviewCardControls.isEmpty();
    // A new preview card starts at 250×500. An existing one is passed 0×0.
    int width = designed ? 0 : 250;
    int height = designed ? 0 : 500;
    DesignCardLayout(PreviewCardControls, width, height);
}

void TfmTypeCard::DesignListClick()
{
    if (Changes != chLayouts)
        AskSaveChanges();
    // The designer is a local dialog and is gone when the method returns.
    TfmListDesign designer(this);
    designer.LoadFields(IdBaseType);
    designer.SetLayoutText(ListControls);
    const int result = ExecDialog(designer);
    // OK takes the new text, IgnoreResult clears the list layout, and any other result changes
    // nothing and marks nothing.
    if (result == QDialog::Accepted)
        ListControls = designer.GetLayoutText();
    else if (result == TfmListDesign::IgnoreResult)
        ListControls.clear();
    else
        return;
    MarkChanged(chLayouts);
}

void TfmTypeCard::PreviewCardClick()
{
    // The user is asked about saving every time, unlike the designers. The check below then needs
    // a type that has been saved.
    AskSaveChanges();
    if (IdBaseType <= 0)
        throw qv::Exception(tr("Для просмотра карточки экземпляра базовый тип должен быть сохранен"));
    ShowInstanceCardModal(0, IdBaseType, nullptr, true);
}

void TfmTypeCard::DABrowseClick()
{
    // The same checks as the enabled state apply, so the row read next is the saved card row
    // UpdateCardControls verified.
    if (!aDABrowse->isEnabled())
        return;
    RunBrowseSetup(spCard->fieldByName(u"IdInstanceCard")->value().toInt(), ReadOnly);
}
