/*
 * Builds one box per level inside a vertical splitter: a caption, and a stacked widget holding the
 * level's DBGrid and, once switched on, a card list. A master level gets one GridLevelsMasterLink,
 * shared by all its details, whose data events call refilterDetails. That method reads the
 * master's current key, sets an Equal condition on each detail's key column, moves the detail's
 * record into the shown rows, rebuilds cards and emits masterRecordChanged. A card view has its
 * own link that rebuilds the list on every data event, and picking a card moves the data set. The
 * application's focus changes decide the focused level.
 */
#include "platform/grid/dbgrid/gridlevels.h"

#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"

#include <QApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <limits>

namespace qv::grid {

namespace {

// Follows a master level's data set and re-filters its details when its current record changes.
class GridLevelsMasterLink : public data::DataLink {
public:
    GridLevelsMasterLink(GridLevels *owner, int level) : m_owner(owner), m_level(level) {}

protected:
    void activeChanged() override { changed(); }
    void dataSetChanged() override { changed(); }
    // A change to a single field is ignored here; only a whole-record change (null field)
    // refilters.
    void recordChanged(data::Field *field) override
    {
        if (!field)
            changed();
    }
    void dataSetScrolled(int) override { changed(); }

private:
    // Every event on the master's data refilters all details of this level.
    void changed() { m_owner->refilterDetails(m_level); }
    GridLevels *m_owner;
    int m_level;
};

// Redraws a level's cards when its data change.
class GridLevelsCardLink : public data::DataLink {
public:
    explicit GridLevelsCardLink(std::function<void()> changed) : m_changed(std::move(changed)) {}

protected:
    void activeChanged() override { m_changed(); }
    void dataSetChanged() override { m_changed(); }
    // Unlike the master link, cards are rebuilt on any field change too, since they show every
    // listed field.
    void recordChanged(data::Field *) override { m_changed(); }
    void dataSetScrolled(int) override { m_changed(); }

private:
    std::function<void()> m_changed;
};

} // namespace

struct GridLevels::Level {
    DBGrid *grid = nullptr;
    QWidget *box = nullptr;
    QLabel *caption = nullptr;
    QToolButton *cardSwitch = nullptr;
    QStringList cardFields;
    QStackedWidget *stack = nullptr;
    QListWidget *cards = nullptr;
    int tag = 0;
    int master = -1;
    QString detailKey;
    QString masterKey;
    QVariant keyValue;
    // keySet lets the first refilter apply even before any key has been stored.
    bool keySet = false;
    std::unique_ptr<GridLevelsMasterLink> masterLink;
    std::unique_ptr<GridLevelsCardLink> cardLink;
    // Set while rebuildCards runs; it blocks re-entry and keeps the refill's selection changes
    // from moving the data set.
    bool fillingCards = false;
};

GridLevels::GridLevels(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);
    // Connected with this as context, so the connection ends when the widget is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusWidgetChanged(now); });
}

GridLevels::~GridLevels()
{
    // Level structs are owned here; deleting them also releases their data links, while their
    // widgets belong to the splitter.
    qDeleteAll(m_levels);
}

DBGrid *GridLevels::addLevel(data::DataSource *source, int tag, int master, const QString &detailKey,
                             const QString &masterKey)
{
    auto *level = new Level;
    level->tag = tag;
    // A master index outside the levels already added (its own index included) makes a top level;
    // e.g. master 3 while two levels exist gives -1.
    level->master = master >= 0 && master < levelCount() ? master : -1;
    level->detailKey = level->master >= 0 ? detailKey : QString();
    level->masterKey = masterKey;
    level->box = new QWidget(m_splitter);
    auto *boxLayout = new QVBoxLayout(level->box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(2);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    level->caption = new QLabel(level->box);
    level->caption->hide();
    head->addWidget(level->caption, 1);
    boxLayout->addLayout(head);
    level->stack = new QStackedWidget(level->box);
    boxLayout->addWidget(level->stack);
    level->grid = new DBGrid(level->stack);
    level->grid->setProperty("Tag", tag);
    level->grid->setDataSource(source);
    // Default columns are made only when the grid has none after the source is set.
    if (level->grid->columns().isEmpty())
        level->grid->createDefaultColumns();
    level->stack->addWidget(level->grid);
    // Taken before the append, so it is the new level's position.
    const int index = levelCount();
    m_levels.append(level);
    if (level->master >= 0) {
        Level *m = m_levels.at(level->master);
        // One link per master, made with its first detail; it serves every detail because
        // refilterDetails loops over all levels.
        if (!m->masterLink) {
            m->masterLink = std::make_unique<GridLevelsMasterLink>(this, level->master);
            m->masterLink->setDataSource(m->grid->dataSource());
        }
        // The filter needs a column for the detail key, so a hidden one is added when the grid has
        // none.
        if (!keyColumn(index)) {
            GridColumn *c = level->grid->createColumn(level->detailKey);
            c->setVisible(false);
        }
        // The new detail starts filtered to the master's current record.
        refilterDetails(level->master);
    }
    // The first level added is the focused one until focus moves.
    if (m_focused < 0)
        m_focused = index;
    return level->grid;
}

DBGrid *GridLevels::view(int level) const
{
    return level >= 0 && level < levelCount() ? m_levels.at(level)->grid : nullptr;
}

int GridLevels::levelOf(const QWidget *view) const
{
    for (int i = 0; i < levelCount(); ++i)
        if (m_levels.at(i)->grid == view || m_levels.at(i)->stack == view || m_levels.at(i)->cards == view)
            return i;
    return -1;
}

int GridLevels::tag(int level) const
{
    return level >= 0 && level < levelCount() ? m_levels.at(level)->tag : -1;
}

int GridLevels::master(int level) const
{
    return level >= 0 && level < levelCount() ? m_levels.at(level)->master : -1;
}

QVariant GridLevels::detailKeyValue(int level) const
{
    return level >= 0 && level < levelCount() ? m_levels.at(level)->keyValue : QVariant();
}

DBGrid *GridLevels::focusedView() const
{
    return view(m_focused);
}

void GridLevels::setFocusedLevel(int level)
{
    if (level < 0 || level >= levelCount() || level == m_focused)
        return;
    m_focused = level;
    emit focusedViewChanged(level);
}

void GridLevels::focusWidgetChanged(QWidget *now)
{
    // Walks up from the newly focused widget, stopping at this widget; the first level stack met
    // selects that level. Focus outside any level leaves the focused level unchanged.
    for (QWidget *w = now; w && w != this; w = w->parentWidget()) {
        for (int i = 0; i < levelCount(); ++i) {
            if (m_levels.at(i)->stack == w) {
                setFocusedLevel(i);
                return;
            }
        }
    }
}

GridColumn *GridLevels::keyColumn(int level) const
{
    // The level index must be valid. Field names are compared without regard to case.
    const Level *l = m_levels.at(level);
    for (GridColumn *c : l->grid->columns())
        if (c->fieldName().compare(l->detailKey, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void GridLevels::refilterDetails(int masterLevel)
{
    if (masterLevel < 0 || masterLevel >= levelCount())
        return;
    const Level *m = m_levels.at(masterLevel);
    const data::DataSet *mds = m->grid->dataSet();
    QVariant key;
    // A key is taken only from an active master with records and a masterKey field.
    if (mds && mds->active() && mds->recordCount() > 0)
        if (const data::Field *f = mds->findField(m->masterKey))
            key = f->value();
    // No master record: a value no row holds, so the details show nothing.
    if (key.isNull())
        key = QVariant(std::numeric_limits<qint64>::min());
    bool changed = false;
    for (int i = 0; i < levelCount(); ++i) {
        Level *l = m_levels.at(i);
        // Details of other masters, and those already showing this key, are skipped, so moves that
        // keep the same key do no work.
        if (l->master != masterLevel || (l->keySet && l->keyValue == key))
            continue;
        l->keyValue = key;
        l->keySet = true;
        changed = true;
        GridColumn *c = keyColumn(i);
        // Without a key column, the key is still recorded and the change still reported, but no
        // filter is set.
        if (!c)
            continue;
        GridFilter *filter = l->grid->filter();
        // The old key condition is replaced, not stacked; e.g. key 42 gives a condition shown as
        // '42'.
        filter->removeConditions(c);
        filter->addCondition(c, GridFilter::Operator::Equal, key.toString(), key);
        filter->setActive(true);
        // The detail's current record follows into the rows it now shows.
        data::DataSet *dds = l->grid->dataSet();
        // Only in Browse state, so an edit or insert in progress is left alone; locate runs only
        // when the current record's key differs.
        if (dds && dds->active() && dds->state() == data::DataSetState::Browse && dds->recordCount() > 0) {
            if (const data::Field *k = dds->findField(l->detailKey); k && !(k->value() == key))
                dds->locate(l->detailKey, key);
        }
        if (l->cards)
            rebuildCards(i);
    }
    // One signal per call, however many details took the new key.
    if (changed)
        emit masterRecordChanged(masterLevel);
}

void GridLevels::setLevelCaption(int level, const QString &caption)
{
    if (level < 0 || level >= levelCount())
        return;
    m_levels.at(level)->caption->setText(caption);
    m_levels.at(level)->caption->setVisible(!caption.isEmpty());
}

void GridLevels::setCardViewAvailable(int level, const QStringList &fields)
{
    if (level < 0 || level >= levelCount())
        return;
    Level *l = m_levels.at(level);
    l->cardFields = fields;
    // A second call only updates the field list; the switch already exists.
    if (l->cardSwitch)
        return;
    l->cardSwitch = new QToolButton(l->box);
    l->cardSwitch->setText(tr("Карточки"));
    l->cardSwitch->setCheckable(true);
    l->cardSwitch->setAutoRaise(true);
    // The head layout is the box layout's first item (added before the stack), so the switch sits
    // right of the stretched caption.
    static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(l->box->layout())->itemAt(0)->layout())->addWidget(l->cardSwitch);
    connect(l->cardSwitch, &QToolButton::toggled, this, [this, level](bool on) { setCardView(level, on); });
}

bool GridLevels::cardView(int level) const
{
    return level >= 0 && level < levelCount() && m_levels.at(level)->cards &&
           m_levels.at(level)->stack->currentWidget() == m_levels.at(level)->cards;
}

void GridLevels::setCardView(int level, bool on)
{
    if (level < 0 || level >= levelCount())
        return;
    Level *l = m_levels.at(level);
    // The card list, its data link and its selection handler are made on the first switch to
    // cards; switching off later keeps them.
    if (on && !l->cards) {
        l->cards = new QListWidget(l->stack);
        l->cards->setWordWrap(true);
        l->cards->setSpacing(4);
        l->cards->setAlternatingRowColors(true);
        l->stack->addWidget(l->cards);
        l->cardLink = std::make_unique<GridLevelsCardLink>([this, level] { rebuildCards(level); });
        l->cardLink->setDataSource(l->grid->dataSource());
        connect(l->cards, &QListWidget::currentRowChanged, this, [l](int row) {
            data::DataSet *ds = l->grid->dataSet();
            if (l->fillingCards || row < 0 || !ds || !ds->active())
                return;
            // Each item stores its display row; setRecNo counts from 1, so display row 4 becomes
            // RecNo 5.
            const int displayRow = l->cards->item(row)->data(Qt::UserRole).toInt();
            if (displayRow != ds->displayRow())
                ds->setRecNo(displayRow + 1);
        });
    }
    if (l->cards)
        l->stack->setCurrentWidget(on ? static_cast<QWidget *>(l->cards) : static_cast<QWidget *>(l->grid));
    // This keeps the switch in step when the view is changed in code.
    if (l->cardSwitch && l->cardSwitch->isChecked() != on)
        l->cardSwitch->setChecked(on);
    if (on)
        rebuildCards(level);
}

QString GridLevels::cardText(const data::Field &field) const
{
    // A card is read as text: a yes/no value says so in words, where the table draws a check box.
    if (field.dataType() == data::FieldType::Boolean && !field.isNull())
        return field.asBoolean() ? tr("Да") : tr("Нет");
    return field.displayText();
}

void GridLevels::rebuildCards(int level)
{
    Level *l = m_levels.at(level);
    // Selection changes made during the refill could otherwise call back into this method.
    if (!l->cards || l->fillingCards)
        return;
    l->fillingCards = true;
    l->cards->clear();
    const data::DataSet *ds = l->grid->dataSet();
    if (ds && ds->active()) {
        // For a detail level, rows whose key differs from the level's key value are left out,
        // matching its grid's filter; top levels have no key field.
        const data::Field *key = l->master >= 0 ? ds->findField(l->detailKey) : nullptr;
        QList<const data::Field *> shown;
        // With no fields named, the visible ones are shown; named fields that are not found are
        // skipped.
        if (l->cardFields.isEmpty()) {
            for (const data::Field *f : ds->fields())
                if (f->visible())
                    shown.append(f);
        }
        for (const QString &name : l->cardFields)
            if (const data::Field *f = ds->findField(name))
                shown.append(f);
        for (int row = 0; row < ds->displayRowCount(); ++row) {
            const QString text = ds->withDisplayRow(row, [&]() -> QString {
                if (key && !(key->value() == l->keyValue))
                    return QString();
                QStringList lines;
                for (const data::Field *f : shown)
                    lines << f->displayLabel() + QStringLiteral(": ") + cardText(*f);
                return lines.join(u'\n');
            });
            // Rows filtered out, and rows with no shown fields, give empty text and get no card.
            if (text.isEmpty())
                continue;
            auto *item = new QListWidgetItem(text, l->cards);
            item->setData(Qt::UserRole, row);
            // The current record's card is selected while fillingCards is set, so the handler does
            // not move the data set.
            if (row == ds->displayRow())
                l->cards->setCurrentItem(item);
        }
    }
    l->fillingCards = false;
}

QString GridLevels::cardText(int level) const
{
    if (level < 0 || level >= levelCount() || !m_levels.at(level)->cards)
        return QString();
    QStringList cards;
    const QListWidget *list = m_levels.at(level)->cards;
    for (int i = 0; i < list->count(); ++i)
        cards << list->item(i)->text();
    return cards.join(QStringLiteral("\n\n"));
}

} // namespace qv::grid
