/*
 * Shows a forum as four grid levels (categories, sections, topics and messages), plus a Users set
 * that feeds the user lookups and full names. The constructor declares every set's fields, the
 * levels, the edit pages and the move actions, then calls Init. Users, categories and sections
 * load whole; topics and messages load only for the focused section or topic. Categories and
 * sections can be reordered within their parent. Both moves and sent inserts set a per-set order
 * flag. HasPendingChanges reports the flag, and ApplyAll sends the order after the base has sent
 * the records.
 */
#include "cards/moderation/zrforumtree.h"

#include "cards/moderation/zrxmlrpcframeparts.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"
#include "platform/net/xmlrpc.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QStyleOptionViewItem>
#include <QTabWidget>

using qv::data::FieldType;

TfrmZRForumTree::TfrmZRForumTree(QWidget *parent) : TfrmZRXMLBaseTree(parent)
{
    // Tags 0 to 4 follow the same order as the indexes of GetDataSet.
    XmlRpcSetupDataSet(Categories, QStringLiteral("Categories"), 0);
    XmlRpcAddField(Categories, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Categories, QStringLiteral("title"), FieldType::String, 8000, tr("Наименование"));
    XmlRpcAddField(Categories, QStringLiteral("icon_url"), FieldType::String, 8000, tr("Адрес изображения"));

    XmlRpcSetupDataSet(Sections, QStringLiteral("Sections"), 1);
    XmlRpcAddField(Sections, QStringLiteral("id"), FieldType::Integer);
    // category ties a section to its category; viewRecords filters by it when ordering.
    XmlRpcAddField(Sections, QStringLiteral("category"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Sections, QStringLiteral("title"), FieldType::String, 8000, tr("Название"));
    XmlRpcAddField(Sections, QStringLiteral("archived"), FieldType::Boolean, 0, tr("В архиве"));
    XmlRpcAddField(Sections, QStringLiteral("lead"), FieldType::String, 8000, tr("Описание"));

    XmlRpcSetupDataSet(Users, QStringLiteral("Users"), 4);
    XmlRpcAddField(Users, QStringLiteral("id"), FieldType::Integer);
    for (const char *name : {"first_name", "last_name", "second_name", "email"})
        XmlRpcAddField(Users, QString::fromLatin1(name), FieldType::String, 5000);
    XmlRpcAddField(Users, QStringLiteral("full_name"), FieldType::String, 8000, tr("Имя пользователя"));

    XmlRpcSetupDataSet(Topics, QStringLiteral("Topics"), 2);
    // The lookup shows Users.full_name for the Users row whose id equals this row's user.
    XmlRpcAddLookup(Topics, QStringLiteral("full_name"), tr("Пользователь"), &Users, QStringLiteral("user"),
                    QStringLiteral("id"), QStringLiteral("full_name"));
    XmlRpcAddField(Topics, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Topics, QStringLiteral("section"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Topics, QStringLiteral("date"), FieldType::DateTime, 0, tr("Дата"));
    XmlRpcAddField(Topics, QStringLiteral("title"), FieldType::String, 8000, tr("Название"));
    XmlRpcAddField(Topics, QStringLiteral("lead"), FieldType::String, 8000, tr("Описание"));
    XmlRpcAddField(Topics, QStringLiteral("body"), FieldType::String, 8000, tr("Текст"));
    XmlRpcAddField(Topics, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликовано"));
    XmlRpcAddField(Topics, QStringLiteral("user"), FieldType::Integer, 0, QString(), false, false);

    XmlRpcSetupDataSet(Messages, QStringLiteral("Messages"), 3);
    XmlRpcAddLookup(Messages, QStringLiteral("full_name"), tr("Пользователь"), &Users, QStringLiteral("user"),
                    QStringLiteral("id"), QStringLiteral("full_name"));
    XmlRpcAddField(Messages, QStringLiteral("id"), FieldType::Integer);
    XmlRpcAddField(Messages, QStringLiteral("topic"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Messages, QStringLiteral("user"), FieldType::Integer, 0, QString(), false, false);
    XmlRpcAddField(Messages, QStringLiteral("date"), FieldType::DateTime, 0, tr("Дата"));
    XmlRpcAddField(Messages, QStringLiteral("body"), FieldType::String, 8000, tr("Текст"));
    XmlRpcAddField(Messages, QStringLiteral("published"), FieldType::Boolean, 0, tr("Опубликовано"));

    const QStringList captions{tr("Категории"), tr("Форумы"), tr("Список тем"), tr("Сообщения")};
    int level = 0;
    // Levels are numbered in this order, 0 for categories through 3 for messages; each view
    // re-evaluates the actions when its focus moves.
    for (TArrayDataSet *ds : {&Categories, &Sections, &Topics, &Messages}) {
        qv::grid::DBGrid *view = AddLevel(ds);
        Grid->setLevelCaption(level, captions.at(level));
        connect(view, &qv::grid::DBGrid::focusedNodeChanged, this, [this] { UpdateActions(); });
        ++level;
    }
    // Card views are offered on levels 1 to 3 only; categories stay a table.
    for (int detail : {1, 2, 3})
        Grid->setCardViewAvailable(detail);
    // Category cells are drawn bold.
    Grid->view(0)->OnCustomDrawCell = [](qv::grid::TreeListControl *, const QModelIndex &, qv::grid::GridColumn *,
                                         QStyleOptionViewItem &option) { option.font.setBold(true); };
    connect(Grid, &qv::grid::GridLevels::masterRecordChanged, this, &TfrmZRForumTree::masterRecordChanged);

    // One data source over Users is shared by the user lookups of the topic and message pages.
    qv::data::DataSource *usersSource = new qv::data::DataSource(this, &Users);
    // Tabs are added in level order, so ActivePageIndex 0 is the category page, which PageChanged
    // relies on.
    auto page = [this](const QString &caption) {
        auto *w = new QWidget;
        Pages->addTab(w, caption);
        return w;
    };
    {
        TZRXmlRpcPageBuilder b(page(tr("Категория")), DataSourceOf(&Categories));
        b.Edit(tr("Название"), QStringLiteral("title"));
    }
    {
        TZRXmlRpcPageBuilder b(page(tr("Форум")), DataSourceOf(&Sections));
        b.Edit(tr("Название"), QStringLiteral("title"));
        b.Check(tr("В архиве"), QStringLiteral("archived"));
        b.Memo(tr("Описание"), QStringLiteral("lead"));
    }
    {
        TZRXmlRpcPageBuilder b(page(tr("Тема")), DataSourceOf(&Topics));
        b.Lookup(tr("Пользователь"), QStringLiteral("user"), usersSource, nullptr, QStringLiteral("full_name"));
        b.Edit(tr("Название"), QStringLiteral("title"));
        b.Edit(tr("Описание"), QStringLiteral("lead"));
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.DateTime(tr("Дата"), QStringLiteral("date"), true);
        b.Check(tr("Опубликовано"), QStringLiteral("published"));
    }
    {
        TZRXmlRpcPageBuilder b(page(tr("Сообщение")), DataSourceOf(&Messages));
        b.DateTime(tr("Дата"), QStringLiteral("date"), true);
        b.Lookup(tr("Пользователь"), QStringLiteral("user"), usersSource, nullptr, QStringLiteral("full_name"));
        b.Memo(tr("Текст"), QStringLiteral("body"));
        b.Check(tr("Опубликовано"), QStringLiteral("published"));
    }

    aMoveUp = new QAction(tr("Переместить выше"), this);
    aMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    // The action's data is the step that MoveFocused receives: -1 moves up, 1 moves down.
    aMoveUp->setData(-1);
    aMoveDown = new QAction(tr("Переместить ниже"), this);
    aMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    aMoveDown->setData(1);
    for (QAction *a : {aMoveUp, aMoveDown}) {
        // The shortcuts work only while focus is inside this frame.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { MoveFocused(a->data().toInt()); });
    }
    Init();
}

TfrmZRForumTree::~TfrmZRForumTree() = default;

TArrayDataSet *TfrmZRForumTree::GetDataSet(int index) const
{
    TArrayDataSet *const sets[] = {const_cast<TArrayDataSet *>(&Categories), const_cast<TArrayDataSet *>(&Sections),
                                   const_cast<TArrayDataSet *>(&Topics), const_cast<TArrayDataSet *>(&Messages),
                                   const_cast<TArrayDataSet *>(&Users)};
    return index >= 0 && index < 5 ? sets[index] : nullptr;
}

void TfrmZRForumTree::ApplyRecord(TArrayDataSet *dataSet, QVariant &values, TUpdateReason reason)
{
    // Mark's destructor runs after the base ApplyRecord has returned, and also if it throws. An
    // insert into categories or sections therefore always marks that set's order to be sent.
    struct Mark {
        TfrmZRForumTree *frame;
        TArrayDataSet *dataSet;
        bool insert;
        ~Mark()
        {
            if (!insert)
                return;
            if (dataSet == &frame->Categories)
                frame->CategoriesOrderChanged = true;
            else if (dataSet == &frame->Sections)
                frame->SectionsOrderChanged = true;
        }
    } mark{this, dataSet, reason == urInsert};
    TfrmZRXMLBaseTree::ApplyRecord(dataSet, values, reason);
}

void TfrmZRForumTree::RowLoaded(TArrayDataSet *dataSet, TVariantArray &row)
{
    if (dataSet == &Users)
        XmlRpcSetFullName(Users, row);
}

void TfrmZRForumTree::LoadTopLevel()
{
    TfrmZRXMLBaseTree::LoadTopLevel();
    // A fresh load drops any order that has not been sent.
    CategoriesOrderChanged = false;
    SectionsOrderChanged = false;
    LoadRows(&Users, QString(), 0);
    LoadRows(&Categories, QString(), 0);
    LoadRows(&Sections, QString(), 0);
    loadFocusedDetails();
}

void TfrmZRForumTree::loadFocusedDetails()
{
    // First loads the topics of the current section, then the messages of the topic that is
    // current after that load. An inactive or empty master returns at once, so with no sections
    // neither topics nor messages load.
    for (int level : {1, 2}) {
        TArrayDataSet *master = level == 1 ? &Sections : &Topics;
        TArrayDataSet *detail = level == 1 ? &Topics : &Messages;
        if (!master->active() || master->recordCount() == 0 || !detail->active())
            return;
        const QVariant id = master->fieldByName(u"id")->value();
        if (!id.isNull() && id.toLongLong() > 0)
            LoadRows(detail, level == 1 ? QStringLiteral("section") : QStringLiteral("topic"), id);
    }
}

bool TfrmZRForumTree::HasPendingChanges() const
{
    // Order flags count as changes, so a card where only rows were moved still reports itself as
    // modified.
    return TfrmZRXMLBaseTree::HasPendingChanges() || CategoriesOrderChanged || SectionsOrderChanged;
}

void TfrmZRForumTree::ApplyAll()
{
    TfrmZRXMLBaseTree::ApplyAll();
    // The flag is cleared before the call; a faulting call is reported by sendOrder, and the flag
    // stays off.
    if (CategoriesOrderChanged) {
        CategoriesOrderChanged = false;
        // Runs after the base has sent the records, so rows inserted in this save already carry
        // their server ids.
        sendOrder(QStringLiteral("forum.setCategoriesOrder"), Categories);
    }
    if (SectionsOrderChanged) {
        SectionsOrderChanged = false;
        sendOrder(QStringLiteral("forum.setSectionsOrder"), Sections);
    }
}

void TfrmZRForumTree::sendOrder(const QString &method, const TArrayDataSet &dataSet)
{
    qv::XmlRpcValue ids = qv::XmlRpcValue::makeArray();
    // Walks record numbers 1 to recordCount in the set's current order, which MoveFocused
    // rearranges.
    for (int recNo = 1; recNo <= dataSet.recordCount(); ++recNo) {
        // Rows without a server id (a failed insert keeps its negative one) are not part of the order.
        const QVariant id = dataSet.GetFieldValueAt(QStringLiteral("id"), recNo);
        if (!id.isNull() && id.toLongLong() > 0)
            ids.append(qv::XmlRpcValue::fromInt(id.toLongLong()));
    }
    qv::XmlRpcCall call = XmlRpcMakeCall(Connection(), method);
    call.params.append(ids);
    // BusyCount stays raised for the duration of the call; Lower's destructor lowers it on return
    // or exception, so masterRecordChanged loads nothing in the meantime.
    ++BusyCount;
    struct Lower {
        int &count;
        ~Lower() { --count; }
    } lower{BusyCount};
    const qv::XmlRpcResponse r = call.Execute();
    // A fault is only shown, with its text after the heading; nothing is thrown.
    if (r.isFault)
        ShowError(tr("При изменении данных возникли ошибки:") + u'\r' + r.faultText());
}

QList<int> TfrmZRForumTree::viewRecords(int level) const
{
    QList<int> records;
    const qv::grid::DBGrid *view = Grid->view(level);
    const TArrayDataSet *ds = view ? qobject_cast<const TArrayDataSet *>(view->dataSet()) : nullptr;
    if (!ds || !ds->active())
        return records;
    // Sections are restricted to those of the master category, so only siblings are ordered;
    // categories use all rows. Example: sections 1 to 5 with categories 7, 8, 7, 7, 8 and master 7
    // give the records 1, 3 and 4.
    const QString key = ds == &Sections ? QStringLiteral("category") : QString();
    const QVariant keyValue = Grid->detailKeyValue(level);
    for (int recNo = 1; recNo <= ds->recordCount(); ++recNo)
        if (key.isEmpty() || ds->GetFieldValueAt(key, recNo) == keyValue)
            records.append(recNo);
    return records;
}

bool TfrmZRForumTree::MoveFocused(int delta)
{
    const int level = Grid->focusedLevel();
    TArrayDataSet *ds = FocusedDataSet();
    if (ds != &Categories && ds != &Sections)
        return false;
    // A pending edit is posted before its record moves.
    if (ds->state() != qv::data::DataSetState::Browse)
        ds->post();
    const QList<int> records = viewRecords(level);
    const int at = records.indexOf(ds->recNo());
    // Fails when the current row is not in the sibling list or would step past either end of it.
    if (at < 0 || at + delta < 0 || at + delta >= records.size())
        return false;
    // Taken out and put back at the neighbour's number: before it going up, after it going down.
    const int to = records.at(at + delta);
    ds->MoveRecord(ds->recNo(), to);
    ds->setRecNo(to);
    if (ds == &Categories)
        CategoriesOrderChanged = true;
    else
        SectionsOrderChanged = true;
    NotifyChanged();
    UpdateActions();
    return true;
}

void TfrmZRForumTree::UpdateActions()
{
    TfrmZRXMLBaseTree::UpdateActions();
    if (!aMoveUp)
        return;
    const TArrayDataSet *ds = FocusedDataSet();
    // Moves are offered only on a writable frame focused on categories or sections.
    const bool orderable = !ReadOnly && (ds == &Categories || ds == &Sections) && ds->active();
    const QList<int> records = orderable ? viewRecords(Grid->focusedLevel()) : QList<int>();
    const int at = orderable ? records.indexOf(ds->recNo()) : -1;
    // Up needs a sibling before the row, and down needs one after it.
    aMoveUp->setEnabled(at > 0);
    aMoveDown->setEnabled(at >= 0 && at + 1 < records.size());
}

void TfrmZRForumTree::masterRecordChanged(int level)
{
    // Recomputed first, because the focused row has changed.
    UpdateActions();
    // Focusing a section loads its topics, focusing a topic its messages (each once); rows that move
    // while the frame loads or sends are no one's choice and load nothing.
    if ((level == 1 || level == 2) && BusyCount == 0)
        loadFocusedDetails();
}

void TfrmZRForumTree::PageChanged()
{
    // The categories need no edit panel; the others get it back, the splitter above it.
    const bool show = ActivePageIndex() != 0;
    if (Panel1->isHidden() == !show)
        return;
    Panel1->setVisible(show);
    if (show)
        FitPanel();
}
