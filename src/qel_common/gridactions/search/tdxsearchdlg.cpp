/*
 * Find-and-replace dialog for a tree list, with a find page and a replace page. ShowSearchDialog
 * drives the dialog in a fixed order: SetControl, SetRegistryPath, Load, exec, then Store on
 * acceptance. Load returns at once without a control, and it reads the value histories from the
 * registry path, so both setters must be called first. The direction lists hold three entries,
 * plus a fourth "Фильтр" entry that is offered only for a filtered DBGrid focused on a non-lookup
 * field. While the filter direction is chosen, the column is pinned to the focused one and the
 * value must convert to the field's type before the dialog accepts. On the replace page, a lookup
 * column turns both value lists into fixed lists of lookup texts, and m_lookupKeys holds the
 * matching keys.
 */
#include "qel_common/gridactions/search/tdxsearchdlg.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/fieldtype.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelistcontrol.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/dbgrid/gridfilter.h"
#include "platform/registry/registry.h"
#include "qel_common/ui/messageboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <QCoreApplication>

using qv::data::Field;
using qv::data::FieldType;
using qv::grid::DBGrid;
using qv::grid::DBTreeListControl;
using qv::grid::GridColumn;
using qv::grid::GridFilter;
using qv::grid::TreeListControl;
using qv::grid::TreeListOption;

namespace {

// The "Фильтр" entry is appended after the three entries of ways(), so this index exists in a
// direction list only after Load adds it.
constexpr int WayFilter = 3;

// The first entry of edColumn carries no column data, so columnOf yields null for it and Store
// records the key ".".
QString AllColumns()
{
    return QCoreApplication::translate("tdxsearchdlg", "<Везде>");
}

QStringList ways()
{
    // The order fixes the indices 0, 1 and 2. Load selects 2 when no filter condition applies.
    return {QCoreApplication::translate("tdxsearchdlg", "Вперед"), QCoreApplication::translate("tdxsearchdlg", "Назад"), QCoreApplication::translate("tdxsearchdlg", "Везде")};
}

QRadioButton *checkedMatch(int match, QRadioButton *left, QRadioButton *exact, QRadioButton *like)
{
    // Match codes: 0 selects "по началу", 1 selects "точно", and any other value selects
    // "содержит". Example: 5 selects the "содержит" button.
    return match == 1 ? exact : (match == 0 ? left : like);
}

int matchOf(const QRadioButton *left, const QRadioButton *exact)
{
    // This is the inverse of checkedMatch: "точно" gives 1, "по началу" gives 0, and anything else
    // gives 2.
    if (exact->isChecked())
        return 1;
    return left->isChecked() ? 0 : 2;
}

GridColumn *columnOf(const QComboBox *box, int index)
{
    // The column is stored in the item data as a QObject pointer. The "<Везде>" entry, or an index
    // with no item, yields null.
    return qobject_cast<GridColumn *>(box->itemData(index).value<QObject *>());
}

} // namespace

// A combo box that tells before its list opens.
class TdxSearchDlg::PopupComboBox : public QComboBox {
public:
    PopupComboBox(QWidget *parent, std::function<void()> beforePopup) : QComboBox(parent), m_beforePopup(std::move(beforePopup)) {}
    // The callback runs before the list opens, so the replace lists are built for the current
    // column only when the user actually opens one of them.
    void showPopup() override
    {
        // PrepareReplaceLists may clear and refill this very combo box here, before the base class
        // shows the list.
        m_beforePopup();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforePopup;
};

TdxSearchDlg::TdxSearchDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dxSearchDlg"));
    setWindowTitle(QCoreApplication::translate("tdxsearchdlg", "Поиск значений"));
    auto *layout = new QVBoxLayout(this);
    pc = new QTabWidget(this);
    layout->addWidget(pc);
    tsFind = buildFindPage();
    tsReplace = buildReplacePage();
    pc->addTab(tsFind, QCoreApplication::translate("tdxsearchdlg", "Поиск"));
    pc->addTab(tsReplace, QCoreApplication::translate("tdxsearchdlg", "Замена"));
    // The default button follows the visible page, so Enter triggers "Заменить" on the replace
    // page and "Найти" on the find page.
    connect(pc, &QTabWidget::currentChanged, this, [this] {
        (pc->currentWidget() == tsReplace ? BitBtn3 : BitBtn2)->setDefault(true);
    });
}

TdxSearchDlg::~TdxSearchDlg() = default;

QWidget *TdxSearchDlg::buildFindPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    // The value box keeps at most 15 history entries, and NoInsert stops Enter from adding typed
    // text to the list. New values join the history only through WriteItems in Store.
    edValue = new QComboBox(page);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->setEditable(true);
    edValue->setMaxCount(15);
    edValue->setInsertPolicy(QComboBox::NoInsert);
    edColumn = new QComboBox(page);
    edColumn->setObjectName(QStringLiteral("edColumn"));
    edWay = new QComboBox(page);
    edWay->setObjectName(QStringLiteral("edWay"));
    edWay->addItems(ways());
    auto label = [page](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "Найт&и:"), edValue), 0, 0);
    grid->addWidget(edValue, 0, 1, 1, 2);
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "И&скать в:"), edColumn), 1, 0);
    grid->addWidget(edColumn, 1, 1, 1, 2);
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "Н&аправление:"), edWay), 2, 0);
    grid->addWidget(edWay, 2, 1, 1, 2);
    auto *matchBox = new QGroupBox(page);
    auto *matchLayout = new QHBoxLayout(matchBox);
    rbLeft = new QRadioButton(QCoreApplication::translate("tdxsearchdlg", "по началу"), matchBox);
    rbExact = new QRadioButton(QCoreApplication::translate("tdxsearchdlg", "точно"), matchBox);
    rbLike = new QRadioButton(QCoreApplication::translate("tdxsearchdlg", "содержит"), matchBox);
    // "содержит" is the initial match on the find page, while the replace page starts on "по
    // началу". Load overrides both.
    rbLike->setChecked(true);
    matchLayout->addWidget(rbLeft);
    matchLayout->addWidget(rbExact);
    matchLayout->addWidget(rbLike);
    grid->addWidget(matchBox, 3, 0, 1, 3);
    cbReg = new QCheckBox(QCoreApplication::translate("tdxsearchdlg", "&Учитывать регистр"), page);
    grid->addWidget(cbReg, 4, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn2 = new QPushButton(QCoreApplication::translate("tdxsearchdlg", "На&йти"), page);
    BitBtn2->setDefault(true);
    auto *cancel = new QPushButton(QCoreApplication::translate("tdxsearchdlg", "Отмена"), page);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 5, 0, 1, 3);
    // Find accepts the dialog only after FindClicked's filter check, while cancel rejects it
    // directly.
    connect(BitBtn2, &QPushButton::clicked, this, &TdxSearchDlg::FindClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any edit of the value re-evaluates the buttons, because an empty value disables "Найти".
    connect(edValue, &QComboBox::editTextChanged, this, &TdxSearchDlg::UpdateButtons);
    connect(edWay, &QComboBox::currentIndexChanged, this, &TdxSearchDlg::WayChanged);
    connect(edColumn, &QComboBox::currentIndexChanged, this, &TdxSearchDlg::ColumnChanged);
    return page;
}

QWidget *TdxSearchDlg::buildReplacePage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    // Both replace boxes rebuild their lists lazily through PrepareReplaceLists when opened,
    // because their content depends on whether the chosen column is a lookup.
    edFind = new PopupComboBox(page, [this] { PrepareReplaceLists(); });
    edFind->setObjectName(QStringLiteral("edFind"));
    edReplace = new PopupComboBox(page, [this] { PrepareReplaceLists(); });
    edReplace->setObjectName(QStringLiteral("edReplace"));
    for (QComboBox *box : {edFind, edReplace}) {
        box->setEditable(true);
        box->setMaxCount(15);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    edRepColumn = new QComboBox(page);
    edRepColumn->setObjectName(QStringLiteral("edRepColumn"));
    edRepWay = new QComboBox(page);
    edRepWay->setObjectName(QStringLiteral("edRepWay"));
    edRepWay->addItems(ways());
    auto label = [page](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "Найт&и:"), edFind), 0, 0);
    grid->addWidget(edFind, 0, 1, 1, 2);
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "За&менить на:"), edReplace), 1, 0);
    grid->addWidget(edReplace, 1, 1, 1, 2);
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "И&скать в:"), edRepColumn), 2, 0);
    grid->addWidget(edRepColumn, 2, 1, 1, 2);
    grid->addWidget(label(QCoreApplication::translate("tdxsearchdlg", "Н&аправление:"), edRepWay), 3, 0);
    grid->addWidget(edRepWay, 3, 1, 1, 2);
    auto *matchBox = new QGroupBox(page);
    auto *matchLayout = new QHBoxLayout(matchBox);
    rbRepLeft = new QRadioButton(QCoreApplication::translate("tdxsearchdlg", "по началу"), matchBox);
    rbRepExact = new QRadioButton(QCoreApplication::translate("tdxsearchdlg", "точно"), matchBox);
    rbRepLike = new QRadioButton(QCoreApplication::translate("tdxsearchdlg", "содержит"), matchBox);
    rbRepLeft->setChecked(true);
    matchLayout->addWidget(rbRepLeft);
    matchLayout->addWidget(rbRepExact);
    matchLayout->addWidget(rbRepLike);
    grid->addWidget(matchBox, 4, 0, 1, 3);
    cbRepReg = new QCheckBox(QCoreApplication::translate("tdxsearchdlg", "&Учитывать регистр"), page);
    grid->addWidget(cbRepReg, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn3 = new QPushButton(QCoreApplication::translate("tdxsearchdlg", "&Заменить"), page);
    auto *cancel = new QPushButton(QCoreApplication::translate("tdxsearchdlg", "Отмена"), page);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 6, 0, 1, 3);
    connect(BitBtn3, &QPushButton::clicked, this, &TdxSearchDlg::ReplaceClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edFind, &QComboBox::editTextChanged, this, &TdxSearchDlg::UpdateButtons);
    connect(edReplace, &QComboBox::editTextChanged, this, &TdxSearchDlg::UpdateButtons);
    // Index changes are wired too, because a non-editable lookup list changes its selection
    // without emitting editTextChanged.
    connect(edFind, &QComboBox::currentIndexChanged, this, &TdxSearchDlg::UpdateButtons);
    connect(edReplace, &QComboBox::currentIndexChanged, this, &TdxSearchDlg::UpdateButtons);
    // A change of replace column discards the chosen lookup key through RepColumnChanged.
    connect(edRepWay, &QComboBox::currentIndexChanged, this, &TdxSearchDlg::RepWayChanged);
    connect(edRepColumn, &QComboBox::currentIndexChanged, this, &TdxSearchDlg::RepColumnChanged);
    return page;
}

void TdxSearchDlg::SetControl(TreeListControl *control)
{
    m_control = control;
}

void TdxSearchDlg::SetRegistryPath(const QString &path)
{
    m_registryPath = path;
}

QString TdxSearchDlg::ColumnKey(const TreeListControl *control, const GridColumn *column)
{
    // The key combines the control's and the column's object names. Example: control "grid1" and
    // column "colName" give "grid1.colName". Load uses the key to find the stored column again.
    return control->objectName() + u'.' + column->objectName();
}

bool TdxSearchDlg::Replaceable(const GridColumn *column) const
{
    // This depends on m_replaceVisible, so it is false until Load has set that flag, which Load
    // does before its first call here.
    return m_replaceVisible && column != nullptr && !column->hideEditCursor() && column->canEdit();
}

GridColumn *TdxSearchDlg::ChosenColumn() const
{
    return columnOf(edColumn, edColumn->currentIndex());
}

GridColumn *TdxSearchDlg::ChosenRepColumn() const
{
    return columnOf(edRepColumn, edRepColumn->currentIndex());
}

// The count is stored under countSection and the items under itemSection, named Item0, Item1 and
// so on. With an empty registry path nothing is read.
QStringList TdxSearchDlg::ReadItems(const QString &countSection, const QString &countName, const QString &itemSection) const
{
    QStringList items;
    if (m_registryPath.isEmpty())
        return items;
    qv::Registry reg;
    int count = 0;
    if (reg.openKeyReadOnly(m_registryPath + u'\\' + countSection))
        count = reg.readInteger(countName, 0);
    reg.closeKey();
    if (count <= 0 || !reg.openKeyReadOnly(m_registryPath + u'\\' + itemSection))
        return items;
    // A damaged count reads no further than the items that are there.
    count = std::min(count, int(reg.getValueNames().size()));
    for (int i = 0; i < count; ++i) {
        const QString text = reg.readString(QStringLiteral("Item") + QString::number(i));
        // Empty and repeated texts are skipped, so the list keeps the first occurrence of each
        // text. Example: Item0 "a", Item1 "", Item2 "a" read as just "a".
        if (!text.isEmpty() && !items.contains(text))
            items.append(text);
    }
    return items;
}

void TdxSearchDlg::WriteItems(const QComboBox *box, const QString &countSection, const QString &countName, const QString &itemSection) const
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    // The current text is appended when it is not in the list yet, so a newly typed value joins
    // the history at its end. An empty current text is written too, but ReadItems skips it.
    const QString current = box->currentText();
    if (!items.contains(current))
        items.append(current);
    qv::Registry reg;
    // The count is written before the items, in a separate section. If the item section fails to
    // open, the new count stays written without its items.
    if (reg.openKey(m_registryPath + u'\\' + countSection, true))
        reg.writeInteger(countName, static_cast<int>(items.size()));
    reg.closeKey();
    if (!reg.openKey(m_registryPath + u'\\' + itemSection, true))
        return;
    for (qsizetype i = 0; i < items.size(); ++i)
        reg.writeString(QStringLiteral("Item") + QString::number(i), items[i]);
    reg.flush();
}

void TdxSearchDlg::Load(const TSearchDlgOpt &opt, const QString &style)
{
    TreeListControl *control = m_control;
    if (!control)
        return;
    auto *data = qobject_cast<DBTreeListControl *>(control);
    // The replace page: data-aware controls whose data can be changed and whose records can be inserted.
    m_replaceVisible = data != nullptr && data->dataActive() && data->dataSet()->canModify() &&
                       control->testOption(TreeListOption::CanInsert);
    m_focused = control->focusedColumn();
    const bool focusedReplaceable = Replaceable(m_focused);
    pc->setTabVisible(pc->indexOf(tsReplace), m_replaceVisible);
    // The replace page opens only when the last use ended there and the focused column can be
    // replaced here too.
    pc->setCurrentWidget(opt.Replace && focusedReplaceable ? tsReplace : tsFind);
    if (!style.isEmpty()) {
        // The style sheet goes only onto the edit boxes and direction lists, and only when one is
        // given.
        for (QWidget *w : std::initializer_list<QWidget *>{edValue, edColumn, edWay, edFind, edReplace, edRepColumn, edRepWay})
            w->setStyleSheet(style);
    }
    edValue->clear();
    // The value history is filled before the signal blockers below, so the resulting edit signals
    // reach only UpdateButtons.
    edValue->addItems(ReadItems(QStringLiteral("SearchOptions"), QStringLiteral("ItemCount"), QStringLiteral("SearchItems")));

    // The column lists.
    const QSignalBlocker b1(edColumn), b2(edRepColumn), b3(edWay), b4(edRepWay);
    edColumn->clear();
    edColumn->addItem(AllColumns());
    edRepColumn->clear();
    // Position 0 is "<Везде>", so a focused column that is not visible selects all columns.
    m_focusedPos = 0;
    const QList<GridColumn *> visible = control->visibleColumns();
    for (GridColumn *c : visible) {
        edColumn->addItem(c->caption(), QVariant::fromValue(static_cast<QObject *>(c)));
        if (c == m_focused)
            m_focusedPos = edColumn->count() - 1;
        // The replace list holds only replaceable columns, so its indices differ from those of
        // edColumn.
        if (Replaceable(c))
            edRepColumn->addItem(c->caption(), QVariant::fromValue(static_cast<QObject *>(c)));
    }
    const bool rowSelect = control->testOption(TreeListOption::RowSelect);
    // The lambda returns the index of the entry whose ColumnKey equals the stored key, or the
    // fallback when no entry matches.
    auto indexOfKey = [&](const QComboBox *box, const QString &key, int fallback) {
        for (int i = 0; i < box->count(); ++i) {
            if (GridColumn *c = columnOf(box, i); c && ColumnKey(control, c) == key)
                return i;
        }
        return fallback;
    };
    // The column is chosen as follows: a stored "." means all columns; with row selection the
    // stored column is looked up by its key; otherwise the focused column is taken. Example: with
    // row selection and a stored "grid1.colName" that is no longer visible, the choice falls back
    // to index 0.
    if (opt.ColumnKey == QStringLiteral("."))
        edColumn->setCurrentIndex(0);
    else if (rowSelect)
        edColumn->setCurrentIndex(indexOfKey(edColumn, opt.ColumnKey, 0));
    else
        edColumn->setCurrentIndex(m_focusedPos);
    if (rowSelect) {
        edRepColumn->setCurrentIndex(indexOfKey(edRepColumn, opt.ColumnKey, 0));
    } else {
        // Without row selection the focused column is taken when it is replaceable, otherwise the
        // first replaceable column.
        const int focusedRep = edRepColumn->findData(QVariant::fromValue(static_cast<QObject *>(m_focused)));
        edRepColumn->setCurrentIndex(focusedRep >= 0 ? focusedRep : 0);
    }

    // The filter direction: a grid in filter mode, focused on a column whose field is no lookup field.
    const GridFilter::Condition *condition = nullptr;
    auto *grid = qobject_cast<DBGrid *>(control);
    const Field *focusedField = m_focused ? m_focused->field() : nullptr;
    // The filter direction requires a DBGrid with an active filter and a focused column bound to a
    // field that is not a lookup field.
    if (grid != nullptr && m_focused != nullptr && grid->filter()->active() && focusedField != nullptr &&
        focusedField->fieldKind() != qv::data::FieldKind::Lookup) {
        edWay->addItem(QCoreApplication::translate("tdxsearchdlg", "Фильтр"));
        // The replace page gets the filter direction only when the focused column itself is
        // replaceable, because the filter direction pins the replace column to it.
        if (focusedReplaceable)
            edRepWay->addItem(QCoreApplication::translate("tdxsearchdlg", "Фильтр"));
        const FieldType t = focusedField->dataType();
        // Only the four character types allow a match other than "точно" under the filter
        // direction, as WayChanged enforces.
        m_patternable = t == FieldType::String || t == FieldType::WideString || t == FieldType::FixedChar ||
                        t == FieldType::FixedWideChar;
        const bool typed = qv::data::isNumericType(t) || qv::data::isDateTimeType(t);
        // Numeric and date-time fields keep their own type for CheckFilterValue, and every other
        // type is checked as a string.
        m_valueType = static_cast<int>(typed ? t : FieldType::String);
        // conditionOf may return null. The filter direction stays offered then, but the stored
        // options fill the dialog instead of the condition.
        condition = grid->filter()->conditionOf(m_focused);
    } else {
        m_patternable = false;
        m_valueType = static_cast<int>(FieldType::String);
    }
    if (condition != nullptr) {
        edWay->setCurrentIndex(WayFilter);
        // The case option mirrors the filter's case insensitivity, and a Like condition maps to
        // "содержит" while any other operator maps to "точно".
        cbReg->setChecked(!grid->filter()->caseInsensitive());
        (condition->op == GridFilter::Operator::Like ? rbLike : rbExact)->setChecked(true);
        edValue->setEditText(condition->text);
        if (focusedReplaceable) {
            edRepWay->setCurrentIndex(WayFilter);
            cbRepReg->setChecked(!grid->filter()->caseInsensitive());
            (condition->op == GridFilter::Operator::Like ? rbRepLike : rbRepExact)->setChecked(true);
            // With an existing condition, both replace fields start from the condition's text.
            m_initFind = m_initReplace = condition->text;
        }
    } else {
        // Without a condition, both pages start from the stored options and the "Везде" direction.
        edWay->setCurrentIndex(2);
        cbReg->setChecked(opt.CaseSensitive);
        checkedMatch(opt.Match, rbLeft, rbExact, rbLike)->setChecked(true);
        edValue->setEditText(opt.Text);
        cbRepReg->setChecked(opt.RepCaseSensitive);
        checkedMatch(opt.RepMatch, rbRepLeft, rbRepExact, rbRepLike)->setChecked(true);
        m_initFind = opt.FindText;
        m_initReplace = opt.ReplaceText;
        edRepWay->setCurrentIndex(2);
    }
    // Under the filter direction the column is forced back to the focused one, whatever was chosen
    // above.
    if (edWay->currentIndex() == WayFilter)
        edColumn->setCurrentIndex(m_focusedPos);
    if (edRepWay->currentIndex() == WayFilter) {
        const int focusedRep = edRepColumn->findData(QVariant::fromValue(static_cast<QObject *>(m_focused)));
        if (focusedRep >= 0)
            edRepColumn->setCurrentIndex(focusedRep);
    }
    // This guarantees that the replace direction has a selected entry before RepWayChanged reads
    // it.
    if (edRepWay->currentIndex() < 0)
        edRepWay->setCurrentIndex(0);
    // When no visible column can be replaced, the replace page is hidden even though the control
    // passed the checks above.
    if (edRepColumn->count() == 0) {
        pc->setTabVisible(pc->indexOf(tsReplace), false);
        pc->setCurrentWidget(tsFind);
    }
    edFind->setEditText(m_initFind);
    edReplace->setEditText(m_initReplace);
    // Clearing the last built column makes the first popup of a replace box rebuild its lists.
    m_lastRepColumn = nullptr;
    m_lookupKeys.clear();
    m_repLookupKey.clear();
    // These calls stand in for the signals that were blocked above, setting the enabled states of
    // the columns and match buttons.
    WayChanged();
    RepWayChanged();
    UpdateButtons();
}

void TdxSearchDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // An empty editable field is refilled with its initial text when the dialog appears. A
    // non-editable lookup list is left with its empty selection.
    if (edFind->isEditable() && edFind->currentText().isEmpty())
        edFind->setEditText(m_initFind);
    if (edReplace->isEditable() && edReplace->currentText().isEmpty())
        edReplace->setEditText(m_initReplace);
    UpdateButtons();
}

void TdxSearchDlg::UpdateButtons()
{
    // "Найти" needs a value, while "Заменить" needs only the two texts to differ. An empty find
    // text with a non-empty replacement is therefore allowed.
    BitBtn2->setEnabled(!edValue->currentText().isEmpty());
    BitBtn3->setEnabled(edFind->currentText() != edReplace->currentText());
}

void TdxSearchDlg::WayChanged()
{
    // Under the filter direction the column is fixed to the focused one and its list is disabled.
    // A field that allows no pattern forces "точно" and disables all three match buttons.
    const bool filter = edWay->currentIndex() == WayFilter;
    if (filter) {
        // The blocker keeps ColumnChanged from running on this programmatic change.
        const QSignalBlocker block(edColumn);
        edColumn->setCurrentIndex(m_focusedPos);
        if (!m_patternable)
            rbExact->setChecked(true);
    }
    for (QRadioButton *rb : {rbLeft, rbExact, rbLike})
        rb->setEnabled(!filter || m_patternable);
    edColumn->setEnabled(!filter);
}

void TdxSearchDlg::RepWayChanged()
{
    // This is the replace-page counterpart of WayChanged. The focused column is selected only when
    // it is in the replaceable list.
    const bool filter = edRepWay->currentIndex() == WayFilter;
    if (filter) {
        const QSignalBlocker block(edRepColumn);
        const int focusedRep = edRepColumn->findData(QVariant::fromValue(static_cast<QObject *>(m_focused)));
        if (focusedRep >= 0)
            edRepColumn->setCurrentIndex(focusedRep);
        if (!m_patternable)
            rbRepExact->setChecked(true);
    }
    for (QRadioButton *rb : {rbRepLeft, rbRepExact, rbRepLike})
        rb->setEnabled(!filter || m_patternable);
    edRepColumn->setEnabled(!filter);
}

void TdxSearchDlg::ColumnChanged()
{
    // Under the filter direction, a switch to "<Везде>" at index 0 is reverted to the focused
    // column.
    if (edWay->currentIndex() == WayFilter && edColumn->currentIndex() == 0) {
        const QSignalBlocker block(edColumn);
        edColumn->setCurrentIndex(m_focusedPos);
    }
}

void TdxSearchDlg::RepColumnChanged()
{
    // The stored lookup key belonged to the previous column, so it is dropped here. It is set
    // again only by ReplaceClicked.
    m_repLookupKey.clear();
}

void TdxSearchDlg::PrepareReplaceLists()
{
    GridColumn *column = ChosenRepColumn();
    // The lists are rebuilt only when the chosen replace column differs from the one they were
    // last built for. With no replace column, nothing is built.
    if (column == nullptr || column == m_lastRepColumn)
        return;
    m_lastRepColumn = column;
    // The blockers stop the clearing and refilling from firing UpdateButtons for each item.
    // UpdateButtons runs once at the end.
    const QSignalBlocker b1(edFind), b2(edReplace);
    m_lookupKeys.clear();
    if (column->isLookup()) {
        // A lookup column is sorted ascending on the control before its lookup entries are read.
        column->setSorted(qv::grid::SortOrder::Ascending);
        // Lookup values can only be picked from the list, so both boxes stop being editable.
        edFind->setEditable(false);
        edReplace->setEditable(false);
        edFind->clear();
        edReplace->clear();
        for (const GridColumn::LookupEntry &e : column->lookupEntries()) {
            edFind->addItem(e.text);
            edReplace->addItem(e.text);
            QStringList keys;
            for (const QVariant &k : e.keys)
                keys << k.toString();
            // Each entry's keys are joined with ';', in the same order as the list items, so an
            // item's index finds its key. Example: keys 3 and 7 give "3;7".
            m_lookupKeys << keys.join(u';');
        }
        // Nothing is preselected, which leaves both texts empty until the user picks an entry.
        edFind->setCurrentIndex(-1);
        edReplace->setCurrentIndex(-1);
    } else {
        // A plain column switches back to editable boxes filled from the replace histories and the
        // initial texts.
        edFind->setEditable(true);
        edReplace->setEditable(true);
        edFind->clear();
        edReplace->clear();
        edFind->addItems(ReadItems(QStringLiteral("ReplaceOptions"), QStringLiteral("SearchItemCount"), QStringLiteral("RepSearchItems")));
        edReplace->addItems(ReadItems(QStringLiteral("ReplaceOptions"), QStringLiteral("ReplaceItemCount"), QStringLiteral("ReplaceItems")));
        edFind->setEditText(m_initFind);
        edReplace->setEditText(m_initReplace);
    }
    UpdateButtons();
}

bool TdxSearchDlg::CheckFilterValue(const QString &text, const QString &columnText)
{
    try {
        // The conversion is only a test, and its result is discarded. Example: "abc" for a numeric
        // field throws, so the warning appears and the dialog stays open.
        qv::data::convertValue(text, static_cast<FieldType>(m_valueType));
        return true;
    } catch (const qv::Exception &) {
        ShowWarning(QCoreApplication::translate("tdxsearchdlg", "Значение \"%1\" не может быть использовано для фильтра по колонке \"%2\"").arg(text, columnText));
        return false;
    }
}

void TdxSearchDlg::FindClicked()
{
    // The value is checked only under the filter direction. The column name in the warning is the
    // one shown in the list.
    if (edWay->currentIndex() == WayFilter && !CheckFilterValue(edValue->currentText(), edColumn->currentText()))
        return;
    accept();
}

void TdxSearchDlg::ReplaceClicked()
{
    if (edRepWay->currentIndex() == WayFilter && !CheckFilterValue(edFind->currentText(), edRepColumn->currentText()))
        return;
    GridColumn *column = ChosenRepColumn();
    if (column != nullptr && column->isLookup()) {
        // An editable box means the lookup lists were never built, so no entry counts as chosen.
        // An index outside m_lookupKeys also yields an empty key.
        const int chosen = edReplace->isEditable() ? -1 : edReplace->currentIndex();
        m_repLookupKey = chosen >= 0 && chosen < m_lookupKeys.size() ? m_lookupKeys[chosen] : QString();
    }
    accept();
}

void TdxSearchDlg::Store(TSearchDlgOpt &opt)
{
    // Replace mode is remembered from the page that is open when the dialog is accepted, and Load
    // uses it to choose the page next time.
    opt.Replace = pc->currentWidget() == tsReplace;
    opt.Text = edValue->currentText();
    GridColumn *column = ChosenColumn();
    // "<Везде>" is stored as ".", which makes Load select all columns again.
    opt.ColumnKey = column == nullptr ? QStringLiteral(".") : ColumnKey(m_control, column);
    // The index is shifted past the "<Везде>" entry, so all columns gives -1 and the first real
    // column gives 0.
    opt.ColumnIndex = edColumn->currentIndex() - 1;
    // An unselected direction index of -1 is stored as 0.
    opt.Way = static_cast<quint8>(qMax(0, edWay->currentIndex()));
    opt.CaseSensitive = cbReg->isChecked();
    opt.Match = static_cast<quint8>(matchOf(rbLeft, rbExact));
    if (opt.Replace) {
        GridColumn *rep = ChosenRepColumn();
        opt.FindText = edFind->currentText();
        opt.ReplaceText = edReplace->currentText();
        // For a lookup column the replacement value is the key that ReplaceClicked stored, while
        // the shown text goes to ReplaceText.
        opt.ReplaceValue = rep != nullptr && rep->isLookup() ? m_repLookupKey : edReplace->currentText();
        opt.RepColumnKey = rep == nullptr ? QString() : ColumnKey(m_control, rep);
        opt.RepColumn = rep == nullptr ? -1 : rep->index();
        opt.RepWay = static_cast<quint8>(qMax(0, edRepWay->currentIndex()));
        opt.RepCaseSensitive = cbRepReg->isChecked();
        opt.RepMatch = static_cast<quint8>(matchOf(rbRepLeft, rbRepExact));
    }
    // The histories are written only with a registry path. The replace histories are written only
    // when the replace page was offered.
    if (m_registryPath.isEmpty())
        return;
    WriteItems(edValue, QStringLiteral("SearchOptions"), QStringLiteral("ItemCount"), QStringLiteral("SearchItems"));
    if (pc->isTabVisible(pc->indexOf(tsReplace))) {
        WriteItems(edFind, QStringLiteral("ReplaceOptions"), QStringLiteral("SearchItemCount"), QStringLiteral("RepSearchItems"));
        WriteItems(edReplace, QStringLiteral("ReplaceOptions"), QStringLiteral("ReplaceItemCount"), QStringLiteral("ReplaceItems"));
    }
}

bool ShowSearchDialog(TreeListControl *control, const QString &style, const QString &registryPath, TSearchDlgOpt &opt)
{
    // The dialog is parented to the control's window. With a null control, Load returns early and
    // the dialog shows with its built-in defaults.
    TdxSearchDlg dialog(control != nullptr ? control->window() : nullptr);
    dialog.SetControl(control);
    dialog.SetRegistryPath(registryPath);
    dialog.Load(opt, style);
    // A rejected dialog leaves opt untouched. Only an accepted one writes the choices back through
    // Store.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(opt);
    return true;
}
