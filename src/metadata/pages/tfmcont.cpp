/*
 * Builds the container card and the shared routine that shows any page-item card. Through the base
 * class the card binds its main record to the container view and procedures. It adds two details,
 * child containers and own slots, each showing names looked up in a list query, and lays them out
 * as side-by-side grids under the name, alias and description editors. ShowPageItemCard takes a
 * card built by an opener, sets read-only mode and the item id, opens the data and runs the
 * OnPageItemCardShown hook. It then shows the card modally, in an MDI subwindow or as a free
 * window.
 */
#include "metadata/pages/tfmcont.h"

#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/editors/dbedit.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include <QFormLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using qv::data::FieldKind;
using qv::data::FieldType;

// This stays empty unless something sets it; ShowPageItemCard calls it only when it holds a
// target.
std::function<void(TfmPageItemCard &)> OnPageItemCardShown;

namespace {

// The persistent fields of a detail: two integer ids and the lookup of a name by the second.
void contCardDetailFields(qv::data::DataSet *Detail, const QString &Owner, const QString &Item, const QString &Lookup,
                          const QString &Label, qv::data::DataSet *List, const QString &ListKey)
{
    // The lookup field reads Item in the detail, finds the List row whose ListKey matches it, and
    // shows that row's Lookup column; Owner and Item are the stored ids.
    new qv::data::Field(Detail, Owner, FieldType::Integer);
    new qv::data::Field(Detail, Item, FieldType::Integer);
    auto *name = new qv::data::Field(Detail, Lookup, FieldType::String, 100, FieldKind::Lookup);
    name->setDisplayLabel(Label);
    name->setLookupDataSet(List);
    name->setKeyFields(Item);
    name->setLookupKeyFields(ListKey);
    name->setLookupResultField(Lookup);
}

} // namespace

TfmCont::TfmCont(QWidget *parent) : TfmPageItemCard(u'C', parent)
{
    setObjectName(QStringLiteral("fmCont"));
    setWindowTitle(tr("Контейнер"));
    // The main record is read by IdContainer, and the insert call passes IdContainer as OUTPUT so
    // that the new id comes back.
    createMain(QStringLiteral("SELECT * FROM vw_APP_PG_Containers WHERE IdContainer = :IdContainer"), QStringLiteral("IdContainer"),
               QStringLiteral("EXEC sp_PG_Containers :IdContainer OUTPUT , :ContainerName, :ContainerDesc, :ContainerAlias, "
                              ":Presentation, 0"),
               QStringLiteral("EXEC sp_PG_Containers :IdContainer, :ContainerName, :ContainerDesc, :ContainerAlias, "
                              ":Presentation, 1"));
    // Name and alias must be filled; the second text of each pair is the label given for that
    // field.
    requireFields(
        {{QStringLiteral("ContainerName"), tr("Наименование")}, {QStringLiteral("ContainerAlias"), tr("Псевдоним")}});
    spCont = createList("spCont", {QStringLiteral("SELECT IdContainer, ContainerName FROM vw_APP_PG_Containers"),
                                   QStringLiteral("ORDER BY ContainerName")});
    // The three statements share this prefix and differ only in the trailing number appended to
    // it.
    const QString relations = QStringLiteral("EXEC sp_PG_ContainerRelations :IdContainer, :IdContainerChild, ");
    spRelat = createDetail("spRelat",
                           QStringLiteral("SELECT IdContainer, IdContainerChild FROM vw_APP_PG_ContainerRelations WHERE "
                                          "idContainer = :IdContainer"),
                           QStringLiteral("IdContainerChild"), QStringLiteral("IdContainer"), relations + u'0', relations + u'1',
                           relations + u'2');
    // A child row shows the container name found in spCont by IdContainerChild; the container
    // column below chooses from the same list.
    contCardDetailFields(spRelat, QStringLiteral("IdContainer"), QStringLiteral("IdContainerChild"), QStringLiteral("ContainerName"),
                         tr("Дочерние контейнеры"), spCont, QStringLiteral("IdContainer"));
    spSlot = createList("spSlot", {QStringLiteral("SELECT IdSlot, SlotName FROM vw_APP_PG_Slots"), QStringLiteral("ORDER BY SlotName")});
    const QString ownSlots = QStringLiteral("EXEC sp_PG_ContainersSlots :IdContainer, :IdSlot, ");
    spSlots = createDetail("spSlots",
                           QStringLiteral("SELECT IdContainer, IdSlot FROM vw_APP_PG_ContainersSlots WHERE idContainer = :IdContainer"),
                           QStringLiteral("IdSlot"), QStringLiteral("IdContainer"), ownSlots + u'0', ownSlots + u'1', ownSlots + u'2');
    contCardDetailFields(spSlots, QStringLiteral("IdContainer"), QStringLiteral("IdSlot"), QStringLiteral("SlotName"),
                         tr("Собственные слоты"), spSlot, QStringLiteral("IdSlot"));
    dsRelat = new qv::data::DataSource(this, spRelat);
    dsSlots = new qv::data::DataSource(this, spSlots);

    auto *general = new QWidget(PageControl);
    general->setObjectName(QStringLiteral("tsGeneral"));
    // The lambda captures by reference and is used only while the constructor runs, so general is
    // still alive for it.
    auto dbEdit = [&](const char *name, const QString &field, int length) {
        auto *edit = new qv::grid::DBEdit(general);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        edit->setDataSource(dsPage);
        edit->setDataField(field);
        return edit;
    };
    edName = dbEdit("edName", QStringLiteral("ContainerName"), 100);
    edAlias = dbEdit("edAlias", QStringLiteral("ContainerAlias"), 100);
    edDesc = new qv::grid::DBMemo(general);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->setDataSource(dsPage);
    edDesc->setDataField(QStringLiteral("ContainerDesc"));
    edDesc->setFixedHeight(60);
    auto *form = new QFormLayout;
    form->addRow(tr("Наименование:"), edName);
    form->addRow(tr("Псевдоним:"), edAlias);
    form->addRow(tr("Описание:"), edDesc);
    auto *splitter = new QSplitter(Qt::Horizontal, general);
    grRelat = createGrid(splitter, dsRelat, "grRelat");
    // The column gets the detail, its id field, the list and the kind letter 'C'; the slots column
    // below gets 'S'.
    colContainer = addItemColumn(grRelat, QStringLiteral("ContainerName"), tr("Дочерние контейнеры"), spRelat,
                                 QStringLiteral("IdContainerChild"), spCont, u'C');
    grSlots = createGrid(splitter, dsSlots, "grSlots");
    colSlot = addItemColumn(grSlots, QStringLiteral("SlotName"), tr("Собственные слоты"), spSlots, QStringLiteral("IdSlot"),
                            spSlot, u'S');
    auto *layout = new QVBoxLayout(general);
    layout->addLayout(form);
    layout->addWidget(splitter, 1);
    PageControl->addTab(general, tr("Общие сведения"));
    PageControl->addTab(createPresentationPage(true), tr("Презентация"));
    createBottom();
    resize(760, 520);
}

QString TfmCont::NoItemText() const
{
    return tr("Сначала надо заполнить информацию о контейнере");
}

int ShowPageItemCard(std::unique_ptr<TfmPageItemCard> Card, int Id, bool Modal, bool OnTop, bool AsMdiChild)
{
    // Only stored items (Id above zero) are checked for a lock, so a new card is never made
    // read-only here. Read-only mode is set before the data opens.
    if (Id > 0 && dm->IsPageItemLocked(Id, Card->ItemType, true))
        Card->SetReadOnlyMode();
    Card->SetItemId(Id);
    Card->OpenData();
    // The hook sees the card with its data open but before it is shown.
    if (OnPageItemCardShown)
        OnPageItemCardShown(*Card);
    if (Modal) {
        // The unique_ptr still owns the card, so the card is destroyed when this returns. ItemId
        // is read after exec, so it is the id the card held when it closed.
        Card->exec();
        return Card->ItemId;
    }
    if (AsMdiChild && MainForm && MainForm->MdiArea) {
        // The card lives in a subwindow of the main window's MDI area; closing the subwindow asks the
        // card, and a card that finished takes its subwindow along.
        TfmPageItemCard *card = Card.release();
        const QSize size = card->size();
        auto *sub = new QMdiSubWindow;
        sub->setWidget(card);
        sub->setWindowTitle(card->windowTitle());
        QObject::connect(card, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        QObject::connect(card, &QDialog::finished, sub, &QObject::deleteLater);
        QMdiArea *area = MainForm->MdiArea;
        area->addSubWindow(sub);
        // The whole card inside the area: no wider or taller than it, moved in from its right edge.
        const QSize room = area->viewport()->size();
        // Example: a hint of 400×300, a card of 760×520 and a viewport of 700×600 give 700×520. A
        // subwindow placed at x 100 would then reach 800, so it is moved to x 0.
        sub->resize(sub->sizeHint().expandedTo(size).boundedTo(room));
        // Each coordinate is pulled back only as far as needed to fit, and never below 0.
        if (sub->x() + sub->width() > room.width() || sub->y() + sub->height() > room.height())
            sub->move(qMax(0, qMin(sub->x(), room.width() - sub->width())), qMax(0, qMin(sub->y(), room.height() - sub->height())));
        sub->show();
        card->show();
        return card->ItemId;
    }
    if (OnTop)
        Card->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The card frees itself when closed, so ownership is released. The id returned is the one the
    // card had before the user did anything.
    Card->setAttribute(Qt::WA_DeleteOnClose);
    TfmPageItemCard *shown = Card.release();
    shown->show();
    return shown->ItemId;
}

int OpenContainerCard(int Id, bool Modal)
{
    // The card is kept on top and is never an MDI subwindow; its parent is the main window.
    return ShowPageItemCard(std::make_unique<TfmCont>(MainForm), Id, Modal, true);
}
