/*
 * Base frame for forum moderation. A vertical splitter holds a multi-level grid above an edit
 * panel of tabbed pages and a strip of bottom buttons. Every array data set is wired so that
 * posted records go to the server through ApplyRecord, and rows are fetched on demand through
 * LoadRows. BusyCount counts loads, refreshes and sends in progress; while it is nonzero, field
 * edits raise no OnChange and the timer skips its refresh. SavedIds keeps, per data set index, the
 * current record's id at close, so Refresh can return to it. Init must run after descendants have
 * created their data sets, levels and pages.
 */
#include "cards/moderation/tfrmzrxmlbasetree.h"

#include "cards/moderation/zrxmlrpcmethods.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/gridlevels.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/main/shelltexts.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using qv::data::Field;

int XmlRpcDataSetTag(const TArrayDataSet *dataSet)
{
    // -1 without a data set; a data set with no "Tag" property gives 0, since an invalid QVariant
    // converts to 0.
    return dataSet ? dataSet->property("Tag").toInt() : -1;
}

TfrmZRXMLBaseTree::TfrmZRXMLBaseTree(QWidget *parent) : QWidget(parent)
{
    RegisterXmlRpcArrayTypes();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Grid = new qv::grid::GridLevels(Splitter1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Pages = new QTabWidget(Panel1);
    Pages->setObjectName(QStringLiteral("Pages"));
    // A tab change moves the active page only while one is active. When SetActivePage has hidden
    // the pages and set -1, the tab widget's own index changes cannot revive it.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_activePage >= 0)
            m_activePage = index;
        FitPanel();
        PageChanged();
    });
    panelLayout->addWidget(Pages);
    pBottom = new QWidget(Panel1);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    new QHBoxLayout(pBottom);
    aPost = new QAction(tr("Сохранить"), this);
    aCancel = new QAction(tr("Отменить"), this);
    // SetBottomActions also shows the strip.
    SetBottomActions({aPost, aCancel});
    // Hidden again at once: the strip stays hidden until a descendant calls SetBottomActions.
    pBottom->hide();
    connect(aPost, &QAction::triggered, this, [this] {
        // Acts on whichever level has focus, and only on an open data set.
        if (TArrayDataSet *ds = FocusedDataSet(); ds && ds->active())
            ds->post();
    });
    connect(aCancel, &QAction::triggered, this, [this] {
        if (TArrayDataSet *ds = FocusedDataSet(); ds && ds->active())
            ds->cancel();
    });
    connect(Grid, &qv::grid::GridLevels::focusedViewChanged, this, &TfrmZRXMLBaseTree::focusedViewChanged);
    panelLayout->addWidget(pBottom);
    layout->addWidget(Splitter1);
    // The lists take the room the edit panel does not need.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Timer1 = new QTimer(this);
    // Not started here, so there are no timed refreshes until SetRefreshInterval is given a
    // nonzero value.
    Timer1->setInterval(0);
    connect(Timer1, &QTimer::timeout, this, &TfrmZRXMLBaseTree::timerFired);
    Url = DefaultUrl();
    UpdateActions();
}

QString TfrmZRXMLBaseTree::DefaultUrl()
{
    QString host;
    qv::Registry registry;
    if (registry.openKeyReadOnly(u'\\' + ShellText::RegistryRoot() + QStringLiteral("Application")))
        host = registry.readString(QStringLiteral("ForumHost"), QString()).trimmed();
    return host.isEmpty() ? QString() : QStringLiteral("http://") + host + QStringLiteral("/xmlrpc");
}

TfrmZRXMLBaseTree::~TfrmZRXMLBaseTree() = default;

void TfrmZRXMLBaseTree::Init()
{
    // One Null slot per data set index, so the BeforeClose handlers below can write SavedIds[i]
    // directly; calling Init again resets them.
    SavedIds.clear();
    for (int i = 0; i < GetDataSetCount(); ++i)
        SavedIds.append(QVariant());
    for (int i = 0; i < GetDataSetCount(); ++i) {
        TArrayDataSet *ds = GetDataSet(i);
        if (!ds)
            continue;
        ds->setNullValues(nvEmptyString);
        ds->setLocateFromFirst(true);
        // A descendant's refusal is reported by calling DataSet::abort from inside the Before
        // handler.
        ds->BeforeInsert = [this, ds](qv::data::DataSet *) {
            if (!CanInsert(ds))
                qv::data::DataSet::abort();
        };
        ds->BeforeDelete = [this, ds](qv::data::DataSet *) {
            if (!CanDelete(ds))
                qv::data::DataSet::abort();
        };
        ds->AfterPost = [this](qv::data::DataSet *) { NotifyChanged(); };
        ds->AfterDelete = [this](qv::data::DataSet *) { NotifyChanged(); };
        ds->OnNewRecord = [this, ds](qv::data::DataSet *) { newRecord(ds); };
        // Each record the data set applies is sent to the server through ApplyRecord, which may
        // rewrite the row's values.
        ds->OnApplyRecord = [this](TArrayDataSet *sender, QVariant &values, TUpdateReason reason) {
            ApplyRecord(sender, values, reason);
        };
        ds->AfterInsert = [this](qv::data::DataSet *) { focusFirstPageControl(); };
        // Captures the index by value. Closing an empty data set stores Null, so Refresh does not
        // try to locate anything for it.
        ds->BeforeClose = [this, ds, i](qv::data::DataSet *) {
            if (Field *id = ds->findField(u"id"))
                SavedIds[i] = ds->recordCount() > 0 ? id->value() : QVariant();
        };
    }
    // Brings the edit page and the buttons in line with the level already focused before the
    // handlers existed.
    if (Grid->levelCount() > 0)
        focusedViewChanged(Grid->focusedLevel());
}

qv::grid::DBGrid *TfrmZRXMLBaseTree::AddLevel(TArrayDataSet *dataSet)
{
    // Kept in m_sources as well, which is the only place DataSourceOf looks.
    auto *source = new qv::data::DataSource(this, dataSet);
    source->OnStateChange = [this](qv::data::DataSource *) { UpdateActions(); };
    // A value changed in a record that is being edited is a change of the card at once, not only when
    // the record is posted: a record that no other row ever replaces (the only message of a topic) would
    // otherwise stay uncounted and be dropped when the card closes.
    source->OnDataChange = [this, dataSet](qv::data::DataSource *, qv::data::Field *field) {
        // BusyCount is nonzero during loads, refreshes and sends, so field changes made by the
        // frame itself are not reported as the user's edits.
        if (field && BusyCount == 0 && EditPending(dataSet))
            NotifyChanged();
    };
    m_sources.append(source);
    const int tag = XmlRpcDataSetTag(dataSet);
    const TZRXmlRpcRelation relation = XmlRpcRelation(tag);
    int master = -1;
    QString detailKey;
    if (!relation.masterDataSet.isEmpty()) {
        // The master is searched only among levels already added, so a detail added before its
        // master becomes a top level (master stays -1).
        for (int level = 0; level < Grid->levelCount(); ++level) {
            qv::data::DataSet *ds = Grid->view(level)->dataSet();
            if (ds && ds->objectName() == relation.masterDataSet) {
                master = level;
                // The key is taken from the master's relation entry, not the detail's: the master
                // names the field through which its details point to it.
                detailKey = XmlRpcRelation(XmlRpcDataSetTag(qobject_cast<TArrayDataSet *>(ds))).detailKeyField;
                break;
            }
        }
    }
    qv::grid::DBGrid *grid = Grid->addLevel(source, tag, master, detailKey);
    grid->setObjectName(dataSet->objectName() + QStringLiteral("View"));
    return grid;
}

qv::data::DataSource *TfrmZRXMLBaseTree::DataSourceOf(const TArrayDataSet *dataSet) const
{
    for (qv::data::DataSource *source : m_sources)
        if (source->dataSet() == dataSet)
            return source;
    return nullptr;
}

TArrayDataSet *TfrmZRXMLBaseTree::FocusedDataSet() const
{
    qv::grid::DBGrid *view = Grid->focusedView();
    return view ? qobject_cast<TArrayDataSet *>(view->dataSet()) : nullptr;
}

void TfrmZRXMLBaseTree::focusedViewChanged(int level)
{
    // A level's tag is its list kind, which is also its page index, so focusing a level shows that
    // list's page.
    SetActivePage(Grid->tag(level));
    UpdateActions();
}

int TfrmZRXMLBaseTree::ActivePageIndex() const
{
    return m_activePage;
}

void TfrmZRXMLBaseTree::SetActivePage(int index)
{
    if (index >= 0 && index < Pages->count()) {
        // Set before setCurrentIndex, so the currentChanged handler sees an active page and keeps
        // this index.
        m_activePage = index;
        Pages->setCurrentIndex(index);
        Pages->show();
    } else {
        m_activePage = -1;
        Pages->hide();
    }
    FitPanel();
    PageChanged();
}

void TfrmZRXMLBaseTree::PageChanged()
{
}

void TfrmZRXMLBaseTree::AddPage(int index, QWidget *page, const QString &caption)
{
    // Example: with one tab and index 3, hidden placeholders are added at 1 and 2 before the page
    // is inserted at 3.
    while (Pages->count() < index) {
        Pages->addTab(new QWidget, QString());
        Pages->setTabVisible(Pages->count() - 1, false);
    }
    // Whatever held the index before (a placeholder or an earlier page) is removed and its widget
    // deleted.
    if (index < Pages->count()) {
        QWidget *old = Pages->widget(index);
        Pages->removeTab(index);
        delete old;
    }
    Pages->insertTab(index, page, caption);
}

void TfrmZRXMLBaseTree::SetBottomActions(const QList<QAction *> &actions)
{
    QLayout *layout = pBottom->layout();
    // The stretch item has no widget, so deleting item->widget() deletes nullptr for it.
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (QAction *a : actions) {
        auto *b = new QToolButton(pBottom);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(90);
        layout->addWidget(b);
    }
    // The trailing stretch keeps the buttons packed at the left.
    static_cast<QHBoxLayout *>(layout)->addStretch();
    pBottom->show();
}

void TfrmZRXMLBaseTree::UpdateActions()
{
    const TArrayDataSet *ds = FocusedDataSet();
    // No focused view counts as inactive, which disables both buttons.
    const qv::data::DataSetState state = ds ? ds->state() : qv::data::DataSetState::Inactive;
    const bool editing = state == qv::data::DataSetState::Edit || state == qv::data::DataSetState::Insert;
    aPost->setEnabled(editing);
    aCancel->setEnabled(editing);
}

void TfrmZRXMLBaseTree::FitPanel()
{
    // Without an active page the panel keeps its current size.
    QWidget *page = m_activePage >= 0 ? Pages->widget(m_activePage) : nullptr;
    if (!page)
        return;
    // A hidden one-line editor on the page gives the height of a line.
    auto *probe = page->findChild<QLineEdit *>(QStringLiteral("FitProbe"), Qt::FindDirectChildrenOnly);
    // Made once per page and then reused.
    if (!probe) {
        probe = new QLineEdit(page);
        probe->setObjectName(QStringLiteral("FitProbe"));
        probe->hide();
    }
    const int line = probe->sizeHint().height();
    int bottom = 0;
    for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w == probe || w->isWindow())
            continue;
        const bool memo = qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
        // The height is an estimate: each direct child's top plus one line, or two lines for
        // multi-line editors. A child at y 60 with a 24-pixel line reaches 84, so needed starts at
        // 94.
        bottom = qMax(bottom, w->y() + (memo ? 2 * line : line));
    }
    int needed = bottom + 10;
    if (!pBottom->isHidden())
        needed += pBottom->sizeHint().height();
    if (!Pages->tabBar()->isHidden())
        needed += Pages->tabBar()->sizeHint().height();
    Panel1->setMinimumHeight(needed);
    // Only ever grows the panel. The splitter keeps its total, so sizes 400 and 100 with 150
    // needed become 250 and 150.
    if (Panel1->height() < needed) {
        QList<int> sizes = Splitter1->sizes();
        if (sizes.size() == 2) {
            const int total = sizes[0] + sizes[1];
            sizes[1] = needed;
            sizes[0] = qMax(0, total - needed);
            Splitter1->setSizes(sizes);
        }
    }
}

void TfrmZRXMLBaseTree::focusFirstPageControl()
{
    QWidget *page = m_activePage >= 0 ? Pages->widget(m_activePage) : nullptr;
    if (!page)
        return;
    QWidget *focus = QApplication::focusWidget();
    // Focus already on the page is left alone, so inserting from a page control does not move it.
    if (focus && page->isAncestorOf(focus))
        return;
    // The first child in findChildren order that can take focus is chosen; the probe is excluded
    // by its name.
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (w->objectName() != QStringLiteral("FitProbe") && w->focusPolicy() != Qt::NoFocus && w->isEnabled() &&
            !w->isHidden()) {
            w->setFocus();
            return;
        }
    }
}

TZRXmlRpcConnection TfrmZRXMLBaseTree::Connection() const
{
    // A snapshot of the current address and credentials, taken per call.
    return {Url, BasicAuthentication, UserName, Password};
}

TArrayDataSet *TfrmZRXMLBaseTree::dataSetByName(const QString &name) const
{
    for (int i = 0; i < GetDataSetCount(); ++i)
        if (TArrayDataSet *ds = GetDataSet(i); ds && ds->objectName() == name)
            return ds;
    return nullptr;
}

void TfrmZRXMLBaseTree::ApplyRecord(TArrayDataSet *dataSet, QVariant &values, TUpdateReason reason)
{
    const int tag = XmlRpcDataSetTag(dataSet);
    TVariantArray row = values.toList();
    const Field *idField = dataSet->findField(u"id");
    // The id as it was before sending; for a new record this is the negative temporary id from
    // newRecord.
    const QVariant oldId = idField ? row.value(dataSet->GetFieldValueIndex(idField)) : QVariant();
    QString fault;
    int faultCode = 0;
    bool inserted = false;
    TZRXmlRpcMemberHooks hooks;
    // The hooks let a descendant's GetMemberName and GetFieldValue shape every member that is
    // sent.
    hooks.memberName = [this](const Field &f) { return GetMemberName(f); };
    hooks.fieldValue = [this, dataSet](const TVariantArray &v, const Field &f) { return GetFieldValue(dataSet, v, f); };
    if (!XmlRpcSendRecord(Connection(), tag, *dataSet, row, reason, fault, &inserted, hooks, &faultCode)) {
        m_sendFailed = true;
        // Both kinds of failure return normally after showing the error, and SendFailed records
        // that one happened.
        if (reason == urDelete && faultCode == NoSuchRowFault) {
            // Deleted already (on another page of the card or by another moderator): what the delete asked
            // for holds, so the row counts as deleted.
            ShowError(tr("Запись %1 уже удалена на сервере.").arg(oldId.toString()));
            return;
        }
        ShowError(tr("При сохранении данных возникли ошибки:") + u'\r' + fault);
        return;
    }
    // Only an insert brings back a server id; updates and deletes end here.
    if (!inserted)
        return;
    // The row now carries the server's id, and handing it back through values lets the data set
    // store it.
    values = row;
    const QVariant newId = row.value(dataSet->GetFieldValueIndex(idField));
    const TZRXmlRpcRelation relation = XmlRpcRelation(tag);
    // Detail rows already added under the temporary id are repointed to the new one. If a new
    // topic -1 becomes 57, each message keyed -1 is edited and posted with 57.
    TArrayDataSet *detail = relation.detailDataSet.isEmpty() ? nullptr : dataSetByName(relation.detailDataSet);
    Field *key = detail && detail->active() ? detail->findField(relation.detailKeyField) : nullptr;
    if (!key)
        return;
    // Controls stay detached while the detail set is walked; on an exception they are reattached
    // before rethrowing.
    detail->disableControls();
    try {
        for (detail->first(); !detail->eof(); detail->next()) {
            if (key->value() == oldId) {
                detail->edit();
                key->setValue(newId);
                detail->post();
            }
        }
    } catch (...) {
        detail->enableControls();
        throw;
    }
    detail->enableControls();
}

QVariant TfrmZRXMLBaseTree::GetFieldValue(const TArrayDataSet *dataSet, const TVariantArray &values, const Field &field)
{
    return XmlRpcFieldValue(*dataSet, values, field);
}

QString TfrmZRXMLBaseTree::GetMemberName(const Field &field)
{
    return field.fieldName();
}

void TfrmZRXMLBaseTree::RowLoaded(TArrayDataSet *, TVariantArray &)
{
}

void TfrmZRXMLBaseTree::LoadTopLevel()
{
    NextNewId = 0;
}

bool TfrmZRXMLBaseTree::CanDelete(TArrayDataSet *)
{
    return true;
}

bool TfrmZRXMLBaseTree::CanInsert(TArrayDataSet *)
{
    return true;
}

bool TfrmZRXMLBaseTree::EditPending(const TArrayDataSet *dataSet)
{
    const qv::data::DataSetState state = dataSet->state();
    // A record merely opened for edit, with no value changed, does not count.
    return (state == qv::data::DataSetState::Edit || state == qv::data::DataSetState::Insert) && dataSet->modified();
}

bool TfrmZRXMLBaseTree::HasPendingChanges() const
{
    for (int i = 0; i < GetDataSetCount(); ++i)
        if (TArrayDataSet *ds = GetDataSet(i); ds && (ds->UpdatesPending() || EditPending(ds)))
            return true;
    return false;
}

void TfrmZRXMLBaseTree::ApplyAll()
{
    // Cleared per run, so SendFailed reports only this ApplyAll.
    m_sendFailed = false;
    // Raised so that the posts below do not raise OnChange through the data-change handler.
    ++BusyCount;
    try {
        // A record still in edit with changed values is posted first, so that its change is sent too.
        for (int i = 0; i < GetDataSetCount(); ++i)
            if (TArrayDataSet *ds = GetDataSet(i); ds && ds->active() && EditPending(ds))
                ds->post();
        // ApplyUpdates sends through OnApplyRecord, that is ApplyRecord, one record at a time.
        for (int i = 0; i < GetDataSetCount(); ++i)
            if (TArrayDataSet *ds = GetDataSet(i); ds && ds->active())
                ds->ApplyUpdates();
    } catch (...) {
        // The count is restored on every exit, including a thrown one, so later edits are counted
        // again.
        --BusyCount;
        throw;
    }
    --BusyCount;
    // The next new record starts again at -1.
    NextNewId = 0;
}

void TfrmZRXMLBaseTree::Refresh()
{
    FitPanel();
    ++BusyCount;
    try {
        for (int i = 0; i < GetDataSetCount(); ++i) {
            if (TArrayDataSet *ds = GetDataSet(i)) {
                // Closing runs the BeforeClose handler, which stores the current id in SavedIds.
                ds->close();
                ds->open();
            }
        }
        // Loads the lists anew; the default only resets NextNewId.
        LoadTopLevel();
        for (int i = 0; i < GetDataSetCount(); ++i) {
            TArrayDataSet *ds = GetDataSet(i);
            if (ds && !SavedIds.value(i).isNull())
                ds->locate(QStringLiteral("id"), SavedIds.value(i));
        }
    } catch (...) {
        --BusyCount;
        throw;
    }
    --BusyCount;
    // Set only after a refresh completed, and timed refreshes wait for it.
    Loaded = true;
}

void TfrmZRXMLBaseTree::LoadRows(TArrayDataSet *dataSet, const QString &keyField, const QVariant &keyValue)
{
    if (!keyField.isEmpty()) {
        // A Null or zero master key means there is nothing to load under it.
        if (keyValue.isNull() || keyValue.toLongLong() == 0)
            return;
        // A row that already carries this key means the master's details were loaded before, so
        // they are not fetched twice.
        if (!dataSet->lookup(keyField, keyValue, QString()).isNull())
            return;
    }
    // Without an address there is no server to ask; loading the lists says so.
    if (Url.isEmpty()) {
        // Only a top-level load reports the missing address; detail loads stay silent, so moving
        // between masters does not repeat it.
        if (keyField.isEmpty())
            ShowError(tr("При загрузке данных возникли ошибки:") + u'\r' +
                      tr("Не задан адрес сервера: укажите свойство url компонента или настройку ForumHost."));
        return;
    }
    ++BusyCount;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor and the busy count on every return below and on an
    // exception.
    struct Restore {
        TfrmZRXMLBaseTree *frame;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            --frame->BusyCount;
        }
    } restore{this};
    TVariantRows rows;
    QString fault;
    if (!XmlRpcLoadList(Connection(), XmlRpcDataSetTag(dataSet), keyValue.toLongLong(), *dataSet, rows, fault)) {
        ShowError(tr("При загрузке данных возникли ошибки:") + u'\r' + fault);
        return;
    }
    // Descendants may adjust each row before it is added.
    for (TVariantArray &row : rows)
        RowLoaded(dataSet, row);
    if (rows.isEmpty())
        return;
    if (keyField.isEmpty()) {
        dataSet->AppendRows(rows);
        return;
    }
    // For a detail load, controls stay detached while appending, then the cursor goes to the first
    // row with this key, since Init set locating to start from the first record.
    dataSet->disableControls();
    try {
        dataSet->AppendRows(rows);
        dataSet->locate(keyField, keyValue);
    } catch (...) {
        dataSet->enableControls();
        throw;
    }
    dataSet->enableControls();
}

void TfrmZRXMLBaseTree::NotifyChanged()
{
    // Raised only when something is really pending, so an edit reverted or already sent raises
    // nothing.
    if (OnChange && HasPendingChanges())
        OnChange();
}

int TfrmZRXMLBaseTree::RefreshInterval() const
{
    // Whole seconds, truncated.
    return Timer1->interval() / 1000;
}

void TfrmZRXMLBaseTree::SetRefreshInterval(int seconds)
{
    Timer1->setInterval(seconds * 1000);
    if (seconds != 0)
        Timer1->start();
    else
        Timer1->stop();
}

void TfrmZRXMLBaseTree::newRecord(TArrayDataSet *dataSet)
{
    // Temporary ids count down, -1, -2 and so on, until ApplyAll resets them; ApplyRecord then
    // replaces them with the server's ids.
    --NextNewId;
    Field *id = dataSet->findField(u"id");
    if (id)
        id->setValue(NextNewId);
    const int tag = XmlRpcDataSetTag(dataSet);
    QString relationField;
    const TZRXmlRpcRelation relation = XmlRpcRelation(tag);
    if (!relation.masterDataSet.isEmpty()) {
        TArrayDataSet *master = dataSetByName(relation.masterDataSet);
        // The same master relation field that AddLevel used, so the new record falls under the
        // master's current row.
        relationField = XmlRpcRelation(XmlRpcDataSetTag(master)).detailKeyField;
        Field *rel = relationField.isEmpty() ? nullptr : dataSet->findField(relationField);
        Field *masterId = master && master->active() ? master->findField(u"id") : nullptr;
        if (rel && masterId)
            rel->setValue(masterId->value());
    }
    // Remaining editable data fields start at false for booleans and 0 for numbers; other types
    // stay as the data set left them.
    for (Field *f : dataSet->fields()) {
        if (f->fieldKind() != qv::data::FieldKind::Data || f->readOnly() || f == id ||
            (!relationField.isEmpty() && f->fieldName() == relationField))
            continue;
        if (f->dataType() == qv::data::FieldType::Boolean)
            f->setValue(false);
        else if (qv::data::isNumericType(f->dataType()))
            f->setValue(0);
    }
}

void TfrmZRXMLBaseTree::timerFired()
{
    const int interval = Timer1->interval();
    // Stopped while working so that a slow refresh cannot be entered again.
    Timer1->stop();
    // A refresh that fails does not end the timed refreshes: the next one may reach the server.
    const auto restart = qScopeGuard([this, interval] {
        if (interval != 0)
            Timer1->start();
    });
    // Skipped before the first load, during other work, and while changes are unsent, since a
    // refresh closes and reopens every data set.
    if (Loaded && BusyCount == 0 && !HasPendingChanges())
        Refresh();
}
