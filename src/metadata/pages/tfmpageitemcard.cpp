/*
 * Implements the shared base of the page-item cards. createMain builds the main data set spPage,
 * and createList and createDetail build the lookup and detail sets; each is appended to
 * m_openOrder so OpenData opens them in creation order. createMain must therefore run before
 * createDetail (dsPage is the master) and before createPresentationPage (which touches spPage).
 * PresentationLink and the m_guard flag keep the presentation XML editor and the Presentation
 * field in step without echoing. Focus entering a watched detail grid saves the main record first.
 * Closing goes through done(), which asks the save question and makes the releasing
 * SetPageItemCheckOut call; the side panel inserts aliases and paths from two type trees.
 */
#include "metadata/pages/tfmpageitemcard.h"

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/data/connection/parameter.h"
#include "platform/data/connection/parameters.h"
#include "platform/data/datasets/query.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbgridmodel.h"
#include "platform/grid/treelist/gridtypes.h"
#include "qel_common/codeeditor/languages/tqelxmlsynedit.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/editors/tdxdbtreelistqellookupcolumn.h"
#include "metadata/pages/pageitempaths.h"
#include "metadata/basetypes/tfmbasetypes.h"
#include "metadata/pages/tfmslots.h"
#include "metadata/trees/tfrmtypestree.h"
#include "metadata/trees/ttypenodeinfo.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "shell/ui/timagelist.h"
#include "shell/ui/builtinimages.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>
#include <QDir>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using qv::data::FieldType;

// Follows the main data set: the status bar after every change and scroll, and the presentation
// editor when the record changes by other means than the editor.
class TfmPageItemCard::PresentationLink : public qv::data::DataLink {
public:
    // The card creates and deletes this link, so m_card stays valid for the link's whole life.
    explicit PresentationLink(TfmPageItemCard *card) : m_card(card) {}

protected:
    // Activation, a switch of data set, a record change and a scroll all reload the editor text
    // and refresh the status; a change of edit state only refreshes the status.
    void activeChanged() override { changed(); }
    void dataSetChanged() override { changed(); }
    void recordChanged(qv::data::Field *) override { changed(); }
    void dataSetScrolled(int) override { changed(); }
    void editingChanged() override { m_card->UpdateStatus(); }

private:
    // loadPresentation returns at once while m_guard is set, so a field write coming from the
    // editor does not flow back into the editor.
    void changed()
    {
        m_card->loadPresentation();
        m_card->UpdateStatus();
    }
    TfmPageItemCard *m_card;
};

// Only the default hooks and the tab widget are made here; the data sets, pages and bottom line
// come from the subclass's calls to the create* methods.
TfmPageItemCard::TfmPageItemCard(QChar ItemType, QWidget *parent) : QDialog(parent), ItemType(ItemType)
{
    AskQuestion = [this](const QString &text) { return AskYesNoCancel(text, windowTitle()); };
    ShowFailure = [](const QString &text) { ShowError(text); };
    ChooseItem = [](QChar kind, int id) { return ChoosePresentationItem(kind, id); };
    OpenItem = [](QChar kind, int id) {
        // No opener for the kind, or an empty one, means a double click opens nothing; the card is
        // opened not modal (false).
        TPageItemCardOpener *opener = PageItemCardOpener(kind);
        if (opener && *opener)
            (*opener)(id, false);
    };
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
}

TfmPageItemCard::~TfmPageItemCard()
{
    delete m_presentationLink;
}

void TfmPageItemCard::createMain(const QString &Select, const QString &KeyField, const QString &Insert, const QString &Update)
{
    spPage = new TQELADOQuery(this);
    spPage->setObjectName(QStringLiteral("spPage"));
    spPage->setConnection(&dm->Connection());
    spPage->setSqlText(Select);
    // m_param is the name of the first parameter of Select; with no parameters it stays empty and
    // neither SetItemId nor OpenData sets a value.
    m_param = spPage->parameters().count() > 0 ? spPage->parameters().at(0)->name() : QString();
    for (int i = 0; i < spPage->parameters().count(); ++i)
        spPage->parameters().at(i)->setDataType(FieldType::Integer);
    spPage->setKeyField(KeyField);
    spPage->setSQLInsert({Insert});
    spPage->setSQLUpdate({Update});
    // The main record is never deleted from the card; only insert and update texts are given.
    spPage->setAllowDelete(false);
    // The first save of a new item returns its key: from then on the card holds (and checks out) it.
    spPage->AfterSendSQL = [this](qv::data::DataSet *, TSQLEventKind kind, const QVariant &key) {
        // Only a positive key from an insert or update counts: e.g. the first save of a new item
        // returns 57, so SetItemId(57) points the parameter at 57 and checks it out.
        if (kind != ekDelete && !key.isNull() && key.toInt() > 0)
            SetItemId(key.toInt());
    };
    // The fields come with the data: each opening marks the required ones again.
    spPage->AfterOpen = [this](qv::data::DataSet *) {
        for (const auto &[name, caption] : std::as_const(m_requiredFields)) {
            if (qv::data::Field *f = spPage->findField(name)) {
                f->setRequired(true);
                f->setDisplayLabel(caption);
            }
        }
    };
    // A new item that has not yet received its key emits nothing.
    spPage->AfterPost = [this](qv::data::DataSet *) {
        if (ItemId > 0)
            emit TPageItemEvents::Instance().Saved(ItemType, ItemId);
    };
    dsPage = new qv::data::DataSource(this, spPage);
    m_presentationLink = new PresentationLink(this);
    // The link follows dsPage, and spPage goes first in m_openOrder, so the master opens before
    // any detail that uses it.
    m_presentationLink->setDataSource(dsPage);
    m_openOrder << spPage;
}

void TfmPageItemCard::requireFields(const QList<QPair<QString, QString>> &Fields)
{
    // The list replaces any earlier one and is applied at the next AfterOpen, so it must be set
    // before OpenData to affect the first opening.
    m_requiredFields = Fields;
}

TPageItemEvents &TPageItemEvents::Instance()
{
    // A function-local static: one object shared by all cards, built on first use.
    static TPageItemEvents events;
    return events;
}

qv::data::Query *TfmPageItemCard::createList(const char *Name, const QStringList &Sql)
{
    auto *q = new qv::data::Query(this);
    q->setObjectName(QString::fromLatin1(Name));
    q->setConnection(&dm->Connection());
    q->setSql(Sql);
    // Lookup lists are never edited, and they join the opening order after whatever was created
    // before them.
    q->setReadOnly(true);
    m_openOrder << q;
    return q;
}

TQELADOQuery *TfmPageItemCard::createDetail(const char *Name, const QString &Select, const QString &KeyField,
                                            const QString &IdField, const QString &Insert, const QString &Update,
                                            const QString &Delete)
{
    auto *q = new TQELADOQuery(this);
    q->setObjectName(QString::fromLatin1(Name));
    q->setConnection(&dm->Connection());
    q->setSqlText(Select);
    // Like the main set, every parameter of the detail's Select is typed Integer.
    for (int i = 0; i < q->parameters().count(); ++i)
        q->parameters().at(i)->setDataType(FieldType::Integer);
    q->setMasterSource(dsPage);
    q->setKeyField(KeyField);
    // An empty text leaves that write unset, so the detail cannot store that action.
    if (!Insert.isEmpty())
        q->setSQLInsert({Insert});
    if (!Update.isEmpty())
        q->setSQLUpdate({Update});
    if (!Delete.isEmpty())
        q->setSQLDelete({Delete});
    q->BeforeInsert = [this](qv::data::DataSet *) {
        // Posting a pending new main record makes AfterSendSQL give the card its id; if there is
        // still no id, the throw stops the insert with the subclass's text.
        SaveMainFirst();
        if (ItemId < 1)
            throw qv::Exception(NoItemText());
    };
    // Each new detail row is tied to the current item through IdField.
    q->OnNewRecord = [this, IdField](qv::data::DataSet *ds) { ds->fieldByName(IdField)->setValue(ItemId); };
    // A written or deleted row changes what the item holds: the windows that list page items show it.
    const auto stored = [this](qv::data::DataSet *) {
        if (ItemId > 0)
            emit TPageItemEvents::Instance().Saved(ItemType, ItemId);
    };
    q->AfterPost = stored;
    q->AfterDelete = stored;
    // Kept in both lists: m_openOrder for OpenData, m_details for SetReadOnlyMode and the save
    // question.
    m_openOrder << q;
    m_details << q;
    return q;
}

qv::grid::DBGrid *TfmPageItemCard::createGrid(QWidget *Parent, qv::data::DataSource *Source, const char *Name)
{
    auto *grid = new qv::grid::DBGrid(Parent);
    grid->setObjectName(QString::fromLatin1(Name));
    grid->setDataSource(Source);
    // Editing, insert, delete and the new row are switched on here; SetReadOnlyMode switches them
    // off again on every grid of the dialog.
    grid->setOption(qv::grid::TreeListOption::Editing, true);
    grid->setOption(qv::grid::TreeListOption::CanInsert, true);
    grid->setOption(qv::grid::TreeListOption::CanDelete, true);
    grid->setShowNewItemRow(true);
    watchDetailGrid(grid);
    return grid;
}

void TfmPageItemCard::watchDetailGrid(qv::grid::DBGrid *Grid)
{
    // The application-wide focus signal is connected once, on the first watched grid.
    if (m_detailGrids.isEmpty())
        connect(qApp, &QApplication::focusChanged, this, &TfmPageItemCard::focusMoved);
    m_detailGrids << Grid;
    // The filter goes on the grid (the plain Return check) and on its view (the Ctrl+Enter check).
    Grid->installEventFilter(this);
    Grid->view()->installEventFilter(this);
}

void TfmPageItemCard::focusMoved(QWidget *Old, QWidget *Now)
{
    // Nothing to save unless the main record is in Edit or Insert; a read-only card never saves.
    if (ReadOnly || !Now || !Editing())
        return;
    for (qv::grid::DBGrid *grid : std::as_const(m_detailGrids)) {
        if (!grid->isAncestorOf(Now) && grid != Now)
            continue;
        // Focus moving inside the same grid is not an entry from outside, so nothing is saved.
        if (Old && (grid == Old || grid->isAncestorOf(Old)))
            return;
        GuardedCall([this] {
            // updateRecord moves values still in editors into the record before the post.
            spPage->updateRecord();
            SaveMainFirst();
        });
        return;
    }
}

QWidget *TfmPageItemCard::createPresentationPage(bool EmptyIsNull)
{
    // Stored for presentationEdited; KeepBlankText is only set when createMain already ran.
    m_emptyIsNull = EmptyIsNull;
    // The data set stores blank texts as Null; an empty presentation that is kept must pass as it is.
    if (!EmptyIsNull && spPage)
        spPage->KeepBlankText.append(QStringLiteral("Presentation"));
    auto *page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("tsPresentation"));
    edPresentation = new TQELXMLSynEdit(page);
    edPresentation->setObjectName(QStringLiteral("edPresentation"));
    edPresentation->SetShowToolbar(true);
    // Every text change of the editor goes into the Presentation field.
    edPresentation->OnChange = [this](QObject *) { GuardedCall([this] { presentationEdited(); }); };
    edPresentation->OnParseText = [](QObject *, const QString &text, QPoint &pos) {
        // Only success is reported here; a false result shows nothing from this handler.
        if (dm->ValidateXMLText(text, pos))
            ShowInfo(QObject::tr("Ошибок не найдено"));
    };
    // The proposed file is the alias with ".xml", a plain name in the dialog's folder.
    edPresentation->BeforeSave = [this](QObject *, QString &fileName) {
        // Both names are tried and the last one found wins, so SlotAlias overrides ContainerAlias.
        QString alias;
        if (spPage->active())
            for (const char *name : {"ContainerAlias", "SlotAlias"})
                if (qv::data::Field *f = spPage->findField(QString::fromLatin1(name)))
                    alias = f->asString();
        // Path separators and ".." are replaced, e.g. "a/b..c" gives "a_b_c.xml"; a blank alias
        // leaves the dialog's name as it was.
        alias.replace(u'/', u'_').replace(u'\\', u'_').replace(QStringLiteral(".."), QStringLiteral("_"));
        if (!alias.trimmed().isEmpty())
            fileName = alias + QStringLiteral(".xml");
    };
    if (edPresentation->Editor)
        edPresentation->Editor->installEventFilter(this);
    if (dm)
        dm->LoadSyntaxTags(edPresentation);
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->addWidget(edPresentation);
    // The side panel is built only here, so cards without a presentation page have no trees and no
    // tree actions.
    createTreePanel(splitter);
    // The editor gets three parts of the width for each part of the panel.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    return page;
}

void TfmPageItemCard::createBottom()
{
    auto *bottom = new QHBoxLayout;
    pState = new QLabel(this);
    pState->setObjectName(QStringLiteral("pState"));
    pState->setFrameShape(QFrame::StyledPanel);
    pState->setMinimumWidth(130);
    pKod = new QLabel(this);
    pKod->setObjectName(QStringLiteral("pKod"));
    pKod->setFrameShape(QFrame::StyledPanel);
    pKod->setMinimumWidth(90);
    btnClose = new QPushButton(tr("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    // The status cells come first, then a stretch pushes "Закрыть" to the right edge.
    bottom->addWidget(pState);
    bottom->addWidget(pKod);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            // A Cancel answer keeps the card open; m_closeAsked then tells done() not to ask a
            // second time.
            if (!AskSaveChanges())
                return;
            m_closeAsked = true;
            accept();
        });
    });
    // The dialog's layout holds the tabs above the bottom line; subclasses add their tabs to
    // PageControl.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(bottom);
}

void TfmPageItemCard::SetItemId(int Id)
{
    // The same id does nothing, so the check-out calls are not repeated.
    if (Id == ItemId)
        return;
    if (!ReadOnly)
        dm->SetPageItemCheckOut(ItemId, QString(ItemType), 2);
    ItemId = Id;
    // The main data set re-reads itself after a write: from now on it reads this item.
    if (spPage && !m_param.isEmpty())
        spPage->parameters().paramByName(m_param)->setValue(ItemId);
    // The new id goes in with mode 0; a false result makes the card read-only through the virtual
    // SetReadOnlyMode, so a subclass override also runs.
    if (!ReadOnly && !dm->SetPageItemCheckOut(ItemId, QString(ItemType), 0))
        SetReadOnlyMode();
    UpdateStatus();
}

void TfmPageItemCard::SetReadOnlyMode()
{
    // No code here sets ReadOnly back to false, so the mode lasts for the card's life.
    ReadOnly = true;
    if (spPage)
        spPage->setReadOnly(true);
    for (TQELADOQuery *q : std::as_const(m_details)) {
        q->setReadOnly(true);
        q->setAllowInsert(false);
        q->setAllowDelete(false);
    }
    // All DBGrid children of the dialog are switched off, not only the watched detail grids.
    for (qv::grid::DBGrid *grid : findChildren<qv::grid::DBGrid *>()) {
        grid->setOption(qv::grid::TreeListOption::Editing, false);
        grid->setOption(qv::grid::TreeListOption::CanInsert, false);
        grid->setOption(qv::grid::TreeListOption::CanDelete, false);
        grid->setShowNewItemRow(false);
    }
    if (edPresentation)
        edPresentation->SetReadOnly(true);
    UpdateStatus();
}

void TfmPageItemCard::OpenData()
{
    for (qv::data::DataSet *ds : std::as_const(m_openOrder)) {
        // The main set's parameter is refreshed just before it opens, so the id set before
        // OpenData is the one read.
        if (ds == spPage && !m_param.isEmpty())
            spPage->parameters().paramByName(m_param)->setValue(ItemId);
        ds->open();
    }
    UpdateStatus();
}

bool TfmPageItemCard::Editing() const
{
    // False while createMain has not run yet.
    return spPage && (spPage->state() == qv::data::DataSetState::Edit || spPage->state() == qv::data::DataSetState::Insert);
}

void TfmPageItemCard::UpdateStatus()
{
    // Silent until createBottom has created the labels.
    if (!pState)
        return;
    if (ReadOnly)
        pState->setText(tr("<Только просмотр>"));
    else if (spPage && spPage->state() == qv::data::DataSetState::Edit)
        pState->setText(tr("<Изменение>"));
    else if (spPage && spPage->state() == qv::data::DataSetState::Insert)
        pState->setText(tr("<Добавление>"));
    else
        pState->setText(tr("<Просмотр>"));
    pKod->setText(tr("Код: ") + QString::number(ItemId));
}

void TfmPageItemCard::SaveMainFirst()
{
    // Browse state posts nothing; a post failure throws to the caller.
    if (Editing())
        spPage->post();
}

bool TfmPageItemCard::AskSaveChanges()
{
    // Values still in editors reach the main record before modified() is checked.
    if (Editing())
        spPage->updateRecord();
    // A row chosen or typed in a detail grid and not yet saved is a change of the card as well.
    QList<TQELADOQuery *> changedDetails;
    for (TQELADOQuery *detail : std::as_const(m_details)) {
        if (!detail->active())
            continue;
        // collectPendingInput takes what was typed or chosen in the grid; a row left in Edit or
        // Insert without changes is cancelled without asking.
        detail->collectPendingInput();
        if (detail->state() != qv::data::DataSetState::Edit && detail->state() != qv::data::DataSetState::Insert)
            continue;
        detail->updateRecord();
        if (detail->modified())
            changedDetails << detail;
        else
            detail->cancel();
    }
    const bool mainChanged = Editing() && spPage->modified();
    // Nothing changed: an untouched new main record is dropped and closing may go on.
    if (!mainChanged && changedDetails.isEmpty()) {
        if (spPage && spPage->state() == qv::data::DataSetState::Insert)
            spPage->cancel();
        return true;
    }
    const int answer = AskQuestion(tr("Сохранить сделанные изменения?"));
    // Any answer other than Cancel lets the card close; Yes posts and every other answer cancels.
    if (answer == mrCancel)
        return false;
    // The detail rows first: saving the main record reads the details again.
    for (TQELADOQuery *detail : std::as_const(changedDetails)) {
        if (answer == mrYes)
            detail->post();
        else
            detail->cancel();
    }
    // E.g. a typed detail row with an unchanged main record and the answer No: the row is
    // cancelled and the main record, not being edited, is left alone.
    if (answer == mrYes && mainChanged)
        spPage->post();
    else if (answer != mrYes && Editing())
        spPage->cancel();
    return true;
}

void TfmPageItemCard::presentationEdited()
{
    // The guard stops the text set by loadPresentation from being written back; read-only cards
    // and a closed set write nothing.
    if (m_guard || !spPage || !spPage->active() || ReadOnly)
        return;
    qv::data::Field *field = spPage->findField(QStringLiteral("Presentation"));
    if (!field)
        return;
    const QString text = edPresentation->GetText();
    // The guard is cleared on both paths: the catch resets it before rethrowing.
    m_guard = true;
    try {
        spPage->edit();
        // Three cases: empty with EmptyIsNull clears the field to null; empty otherwise stores "",
        // which KeepBlankText lets through; any other text is stored as it is.
        if (text.isEmpty() && m_emptyIsNull)
            field->clear();
        else if (text.isEmpty())
            field->setValue(QStringLiteral("")); // an empty text, not null
        else
            field->setValue(text);
    } catch (...) {
        m_guard = false;
        throw;
    }
    m_guard = false;
}

void TfmPageItemCard::loadPresentation()
{
    if (m_guard || !edPresentation || !spPage)
        return;
    // A closed set or a missing field shows an empty text.
    qv::data::Field *field = spPage->active() ? spPage->findField(QStringLiteral("Presentation")) : nullptr;
    const QString text = field ? field->asString() : QString();
    // An equal text is not set again, so the editor is not rewritten for no change.
    if (text == edPresentation->GetText())
        return;
    m_guard = true;
    edPresentation->SetText(text);
    m_guard = false;
}

bool TfmPageItemCard::eventFilter(QObject *watched, QEvent *event)
{
    // Return in a detail grid ends the cell's edit there (or does nothing): it never reaches the card's
    // default button, which would close the card.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked off, so the keypad Enter counts as a plain Enter.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
            m_detailGrids.contains(qobject_cast<qv::grid::DBGrid *>(watched))) {
            event->accept();
            return true;
        }
        // Ctrl+Enter on a cell of a lookup column with a button, its editor closed, acts as the button; on
        // other cells it does nothing (it never reaches the card's default button either).
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::ControlModifier) {
            // Only the view of a watched detail grid is handled; other objects fall through to
            // QDialog::eventFilter.
            for (qv::grid::DBGrid *grid : std::as_const(m_detailGrids)) {
                if (watched != grid->view())
                    continue;
                auto *column = qobject_cast<TdxDBTreeListQELLookupColumn *>(grid->focusedColumn());
                // The button runs only on a lookup column with a handler while the card and the
                // grid are editable; either way the key is swallowed.
                if (column && column->OnButtonClick && !ReadOnly && grid->testOption(qv::grid::TreeListOption::Editing))
                    column->OnButtonClick(column);
                event->accept();
                return true;
            }
        }
    }
    // While the presentation editor has the focus, Enter stays in the editor.
    if (edPresentation && watched == edPresentation->Editor) {
        if (event->type() == QEvent::FocusIn)
            btnClose->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            btnClose->setDefault(true);
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPageItemCard::closeEvent(QCloseEvent *event)
{
    // The window's close button goes through reject and so through done(), which may keep the card
    // open.
    event->ignore();
    reject();
}

void TfmPageItemCard::done(int result)
{
    // Once closing has started, further calls of done() return at once.
    if (m_closing)
        return;
    if (!m_closeAsked) {
        // A value still in an editor reaches the record before the question (AskSaveChanges takes
        // it from the editor too).
        if (btnClose && FocusCloseFirst)
            btnClose->setFocus();
        // A SilentAbort keeps the card open quietly; a qv::Exception is shown and also keeps it
        // open; other exceptions pass on.
        try {
            if (Editing())
                spPage->updateRecord();
            if (!AskSaveChanges())
                return;
        } catch (const qv::data::SilentAbort &) {
            return;
        } catch (const qv::Exception &e) {
            ShowError(e.message());
            return;
        }
    }
    m_closing = true;
    // The mode 2 call is skipped in read-only mode; its failure is only shown and the dialog still
    // closes.
    if (!ReadOnly) {
        try {
            dm->SetPageItemCheckOut(ItemId, QString(ItemType), 2);
        } catch (const qv::Exception &e) {
            ShowFailure(e.message());
        }
    }
    QDialog::done(result);
}

void TfmPageItemCard::ChooseIntoDetail(TQELADOQuery *Detail, const QString &IdField, qv::data::Query *List,
                                       const std::function<int(int Current)> &Choose, qv::grid::GridColumn *Column)
{
    // Nothing happens on a read-only card or a closed detail.
    if (ReadOnly || !Detail->active())
        return;
    // The button of the empty new row: nothing is being entered yet, the record under the cursor is
    // another row's.
    auto *grid = Column ? qobject_cast<qv::grid::DBGrid *>(Column->control()) : nullptr;
    // The new row only counts while the detail is browsing; in Edit or Insert the cursor record is
    // the row being entered.
    const bool newRow = grid && Detail->state() == qv::data::DataSetState::Browse &&
                        IsNewRow(grid, grid->view()->currentIndex());
    qv::data::Field *field = Detail->fieldByName(IdField);
    // The chooser gets 0 for the new row or a null field, otherwise the row's current id.
    const int chosen = Choose(newRow || field->isNull() ? 0 : field->asInteger());
    // The list is reopened whatever the choice, even when nothing was chosen.
    List->close();
    List->open();
    if (chosen < 1)
        return;
    if (newRow) {
        // The id is written into the grid's new-row cell as a one-value list in the Value role, so
        // the grid starts the row itself.
        grid->gridModel()->setData(grid->cell(grid->gridModel()->newItemNode(), Column), QVariantList{chosen},
                                   qv::grid::Role::Value);
        return;
    }
    // A browsing row is put into edit first; a row already being edited or inserted just gets the
    // id.
    if (Detail->state() == qv::data::DataSetState::Browse)
        Detail->edit();
    Detail->fieldByName(IdField)->setValue(chosen);
}

bool TfmPageItemCard::IsNewRow(const qv::grid::DBGrid *Grid, const QModelIndex &Node)
{
    // An invalid index is never the new row.
    return Node.isValid() && Grid->nodeKind(Node) == qv::grid::NodeKind::NewItem;
}

TdxDBGridQELLookupColumn *TfmPageItemCard::addItemColumn(qv::grid::DBGrid *Grid, const QString &LookupField,
                                                         const QString &Caption, TQELADOQuery *Detail,
                                                         const QString &IdField, qv::data::Query *List, QChar Kind)
{
    auto *column = new TdxDBGridQELLookupColumn(Grid);
    // The column is named "col" plus the field, e.g. "colIdSlot" for IdSlot.
    Grid->addColumn(column, LookupField, QStringLiteral("col") + LookupField);
    column->setCaption(Caption);
    column->setWidth(320);
    column->setClickKey(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // The lambda keeps the column pointer and passes it, so a choice on the empty new row can
    // start that row.
    column->OnButtonClick = [this, Detail, IdField, List, Kind, column](QObject *) {
        // The reference capture is used only during this synchronous call.
        GuardedCall([&] {
            ChooseIntoDetail(Detail, IdField, List, [this, Kind](int current) { return ChooseItem(Kind, current); }, column);
        });
    };
    connect(Grid, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this, Grid, Detail, IdField, Kind](const QModelIndex &node) {
        GuardedCall([&] {
            // The empty new row stands for no item: the double click starts that row, the grid's own way.
            if (!Detail->active() || Detail->isEmpty() || IsNewRow(Grid, node))
                return;
            const int id = Detail->fieldByName(IdField)->asInteger();
            if (id > 0)
                OpenItem(Kind, id);
        });
    });
    return column;
}

// ---- insertion side panel

void TfmPageItemCard::createTreePanel(QWidget *Parent)
{
    // TypesTree becomes tab 0 and PagesTree tab 1; VisibleTree depends on that order.
    TreePages = new QTabWidget(Parent);
    TreePages->setObjectName(QStringLiteral("TreePages"));
    auto tree = [&](const char *name, const QString &caption) {
        auto *t = new TfrmTypesTree(TreePages);
        t->setObjectName(QString::fromLatin1(name));
        t->setImages(ProgramImages().Icons());
        t->setContextMenuPolicy(Qt::ActionsContextMenu);
        TreePages->addTab(t, caption);
        connect(t, &qv::grid::TreeListControl::focusedNodeChanged, this, [this] { UpdateTreeActions(); });
        // A double click takes the alias whenever that action is allowed for the node.
        connect(t, &qv::grid::TreeListControl::nodeDoubleClicked, this, [this] {
            UpdateTreeActions();
            if (aTakeAlias->isEnabled())
                aTakeAlias->trigger();
        });
        return t;
    };
    TypesTree = tree("TypesTree", tr("Базовые типы"));
    PagesTree = tree("PagesTree", tr("Шаблоны страниц"));
    PagesTree->OnGetKindImage = &TfmSlots::ImageOfKind;
    // The panel starts hidden, and its trees are loaded by ShowTrees on the first showing.
    TreePages->setVisible(false);
    connect(TreePages, &QTabWidget::currentChanged, this, [this] { UpdateTreeActions(); });

    auto make = [&](const char *name, const QString &caption, const QKeySequence &key) {
        // Actions added to the dialog with WindowShortcut react to their keys anywhere in the
        // card; they also form the trees' context menus.
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    aShowTree = make("aShowTree", tr("Показывать дерево базовых типов и презентаций"), QKeySequence(Qt::CTRL | Qt::Key_T));
    aShowTree->setCheckable(true);
    aShowTree->setIcon(ProgramImages().Icon(BuiltInImage::PreviewPanel));
    connect(aShowTree, &QAction::toggled, this, [this](bool on) { GuardedCall([this, on] { ShowTrees(on); }); });
    // edPresentation must already exist: createTreePanel is called from createPresentationPage
    // after the editor is made.
    if (edPresentation->ToolBar)
        edPresentation->ToolBar->addAction(aShowTree);
    aTakeAlias = make("aTakeAlias", tr("Взять алиас"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    connect(aTakeAlias, &QAction::triggered, this, [this] {
        // The enabled state is recomputed first, because a shortcut can fire before the last
        // update of the actions.
        UpdateTreeActions();
        if (!aTakeAlias->isEnabled())
            return;
        TfrmTypesTree *t = VisibleTree();
        if (const TTypeNodeInfo *info = t->GetNodeInfo(t->focusedTreeNode()))
            InsertText(info->ItemAlias);
    });
    aTakePath = make("aTakePath", tr("Взять x-path"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));
    connect(aTakePath, &QAction::triggered, this, [this] {
        UpdateTreeActions();
        if (aTakePath->isEnabled())
            InsertText(FocusedPath());
    });
    aRefreshTree = make("aRefreshTree", tr("Обновить"), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    connect(aRefreshTree, &QAction::triggered, this, [this] {
        GuardedCall([this] {
            // Only the visible tab's tree is reloaded, and only while the panel is shown.
            if (TreePages->isVisible())
                VisibleTree()->Reload();
        });
    });
    for (TfrmTypesTree *t : {TypesTree, PagesTree})
        t->addActions({aTakeAlias, aTakePath, aRefreshTree});
    UpdateTreeActions();
}

TfrmTypesTree *TfmPageItemCard::VisibleTree() const
{
    // Any index other than 1, and a missing panel, give TypesTree.
    return TreePages && TreePages->currentIndex() == 1 ? PagesTree : TypesTree;
}

void TfmPageItemCard::ShowTrees(bool On)
{
    if (!TreePages)
        return;
    // Called directly, syncing the check fires toggled, which calls ShowTrees again with the check
    // already matching, so the recursion stops after one level.
    if (aShowTree->isChecked() != On)
        aShowTree->setChecked(On);
    TreePages->setVisible(On);
    // A panel hidden while its splitter was laid out has no width yet: it takes a quarter.
    if (On) {
        if (auto *splitter = qobject_cast<QSplitter *>(TreePages->parentWidget())) {
            const QList<int> sizes = splitter->sizes();
            // E.g. sizes {800, 0} give a total of 800 and become {600, 200}.
            if (sizes.size() == 2 && sizes.at(1) == 0) {
                const int total = sizes.at(0) + sizes.at(1);
                splitter->setSizes({total - total / 4, total / 4});
            }
        }
    }
    // Connection and SQL are set only on the first showing; later showings keep the loaded trees
    // until aRefreshTree reloads them.
    if (On && !m_treesLoaded) {
        m_treesLoaded = true;
        TypesTree->setConnection(&dm->Connection());
        TypesTree->setSQL(TfmBaseTypes::BaseTypesSQL().join(u'\n'));
        PagesTree->setConnection(&dm->Connection());
        PagesTree->setSQL(QStringList{QStringLiteral("SELECT t.*, null AS DerivedEntry, null AS IdDerivedType"),
                                      QStringLiteral("FROM vw_APP_PG_Info t"), QStringLiteral("ORDER BY ordinal, ItemType, ItemName")}
                              .join(u'\n'));
        TypesTree->Reload();
        PagesTree->Reload();
    }
    UpdateTreeActions();
}

QString TfmPageItemCard::FocusedPath() const
{
    TfrmTypesTree *t = VisibleTree();
    if (!t)
        return {};
    QList<TPathNode> chain;
    // The walk goes from the focused node up to the root, prepending, so the chain runs root
    // first; nodes without info are skipped.
    for (qv::grid::TreeListNode *node = t->focusedTreeNode(); node; node = node->parent())
        if (const TTypeNodeInfo *info = t->GetNodeInfo(node))
            chain.prepend({info->ItemType, info->ItemAlias});
    return PresentationPath(chain);
}

void TfmPageItemCard::UpdateTreeActions()
{
    if (!aTakeAlias)
        return;
    TfrmTypesTree *t = VisibleTree();
    // No node info while the panel is hidden, so both insert actions are then disabled.
    const TTypeNodeInfo *info = t && TreePages->isVisible() ? t->GetNodeInfo(t->focusedTreeNode()) : nullptr;
    const bool editable = !ReadOnly && edPresentation;
    aTakeAlias->setEnabled(editable && info && !info->ItemAlias.isEmpty());
    aTakePath->setEnabled(editable && info && HasPresentationPath(info->ItemType, info->ItemAlias));
    aRefreshTree->setEnabled(TreePages->isVisible());
}

void TfmPageItemCard::InsertText(const QString &Text)
{
    // A read-only card, a missing editor or an empty text inserts nothing; the text replaces any
    // selection and the focus goes back to the editor.
    if (!edPresentation || ReadOnly || Text.isEmpty())
        return;
    edPresentation->Editor->replaceSelectedText(Text);
    edPresentation->Editor->setFocus();
}
