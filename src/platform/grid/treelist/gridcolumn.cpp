/*
 * Holds a column's settings and turns values into what its cells show. Setters store the value and
 * report it through changed with a TreeListControl change code; changed does nothing when the
 * column has no control. Sorting and grouping instead ask the control to act. Caption, alignment,
 * kind, editability and text prefer the column's own setting, then the bound field, then a
 * default. The virtual editor and painting hooks do nothing here, which leaves the grid's defaults
 * in place.
 */
#include "platform/grid/treelist/gridcolumn.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "platform/data/datasets/displayformat.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/editors/numberformat.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "platform/grid/treelist/valuecompare.h"

namespace qv::grid {

using data::DisplayFormat;
using data::Field;
using data::FieldType;

GridColumn::GridColumn(TreeListControl *control) : QObject(control), m_control(control) {}

GridColumn::~GridColumn() = default;

void GridColumn::changed(int what)
{
    if (m_control)
        m_control->columnChanged(this, what);
}

// This searches the control's column list on each call. The result is -1 when the column is
// detached or not found.
int GridColumn::index() const
{
    return m_control ? m_control->columns().indexOf(const_cast<GridColumn *>(this)) : -1;
}

int GridColumn::visibleIndex() const
{
    return m_control ? m_control->visibleColumns().indexOf(const_cast<GridColumn *>(this)) : -1;
}

void GridColumn::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    changed(TreeListControl::ColumnBinding);
}

bool GridColumn::isLookup() const
{
    return m_field && m_field->fieldKind() == data::FieldKind::Lookup;
}

QString GridColumn::caption() const
{
    // An empty own caption counts as unset, so setting "" brings back the field's label.
    if (!m_caption.isEmpty())
        return m_caption;
    if (m_field)
        return m_field->displayLabel();
    return m_fieldName;
}

void GridColumn::setCaption(const QString &caption)
{
    m_caption = caption;
    changed(TreeListControl::ColumnAppearance);
}

void GridColumn::setWidth(int width)
{
    // Negative widths are ignored, not clamped.
    if (width < 0 || width == m_width)
        return;
    m_width = width;
    changed(TreeListControl::ColumnWidth);
}

void GridColumn::setVisible(bool on)
{
    if (m_visible == on)
        return;
    m_visible = on;
    changed(TreeListControl::ColumnLayout);
}

Qt::Alignment GridColumn::alignment() const
{
    if (m_alignmentSet)
        return m_alignment;
    if (kind() == Kind::Check)
        return Qt::AlignHCenter;
    // Lookup columns and Boolean fields stay left-aligned, even for a numeric field type.
    if (m_field && !isLookup() && data::isNumericType(m_field->dataType()) && m_field->dataType() != FieldType::Boolean)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void GridColumn::setAlignment(Qt::Alignment a)
{
    m_alignment = a;
    m_alignmentSet = true;
    changed(TreeListControl::ColumnAppearance);
}

void GridColumn::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    changed(TreeListControl::ColumnAppearance);
}

bool GridColumn::canEdit() const
{
    // The column's own flags veto first; after that, the field kind decides.
    if (m_readOnly || m_disableEditor)
        return false;
    if (m_field) {
        if (m_field->fieldKind() == data::FieldKind::Calculated)
            return false;
        // A lookup is editable only when it names key fields and has a lookup data set, because
        // choosing an entry writes those keys (setLookupKeys).
        if (m_field->fieldKind() == data::FieldKind::Lookup)
            return !m_field->readOnly() && !m_field->keyFields().isEmpty() && m_field->lookupDataSet() != nullptr;
        return !m_field->readOnly();
    }
    return true;
}

GridColumn::Kind GridColumn::kind() const
{
    // The metaObject test limits the automatic check kind to plain GridColumn objects, so a pick
    // or button column over a Boolean field stays text.
    if (!m_kindSet && m_field && m_field->dataType() == FieldType::Boolean && metaObject() == &staticMetaObject &&
        !isLookup())
        return Kind::Check;
    return m_kind;
}

void GridColumn::setKind(Kind kind)
{
    // Once set, even Kind::Text turns off the automatic check kind.
    m_kindSet = true;
    m_kind = kind;
    changed(TreeListControl::ColumnAppearance);
}

void GridColumn::setImageItems(const QVariantList &values, const QList<int> &imageIndexes, const QStringList &descriptions)
{
    m_imageValues = values;
    m_imageIndexes = imageIndexes;
    m_imageDescriptions = descriptions;
    changed(TreeListControl::ColumnAppearance);
}

void GridColumn::setSorted(SortOrder order)
{
    if (m_control)
        m_control->sortByColumn(this, order, false);
}

void GridColumn::setGroupIndex(int index)
{
    // A detached column only stores the level; an attached one lets the control regroup.
    if (m_control)
        m_control->groupByColumn(this, index);
    else
        m_groupIndex = index;
}

void GridColumn::setSummaryFooterType(SummaryKind kind)
{
    if (m_footerType == kind)
        return;
    m_footerType = kind;
    changed(TreeListControl::ColumnSummary);
}

void GridColumn::setSummaryFooterFormat(const QString &format)
{
    m_footerFormat = format;
    changed(TreeListControl::ColumnSummary);
}

void GridColumn::setSummaryFooterField(const QString &name)
{
    m_footerField = name;
    changed(TreeListControl::ColumnSummary);
}

QString GridColumn::formatValue(const QVariant &value) const
{
    if (isNullOrEmpty(value))
        return QString();
    const FieldType type = m_field ? m_field->dataType() : data::fieldTypeOfVariant(value);
    // The column's format covers numbers (not bools), date-times and dates, and a date is
    // formatted as its start of day. Other types fall through.
    if (!m_displayFormat.isEmpty()) {
        if (isNumberVariant(value) && value.metaType().id() != QMetaType::Bool)
            return formatNumber(m_displayFormat, value.toDouble());
        if (value.metaType().id() == QMetaType::QDateTime)
            return DisplayFormat::formatDateTime(m_displayFormat, value.toDateTime());
        if (value.metaType().id() == QMetaType::QDate)
            return DisplayFormat::formatDateTime(m_displayFormat, value.toDate().startOfDay());
    }
    if (m_field && !isLookup() && !m_field->displayFormat().isEmpty() && isNumberVariant(value) &&
        value.metaType().id() != QMetaType::Bool)
        return formatNumber(m_field->displayFormat(), value.toDouble());
    // For lookups, the value's own type picks the default text, not the field's type.
    return DisplayFormat::defaultText(value, isLookup() ? data::fieldTypeOfVariant(value) : type);
}

Qt::CheckState GridColumn::checkStateOf(const QVariant &value) const
{
    if (isNullOrEmpty(value))
        return Qt::PartiallyChecked;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    // Non-bool values are compared as text, ignoring case. With the defaults, "true" is checked
    // and "no" is partial.
    const QString text = value.toString();
    if (text.compare(m_valueChecked, Qt::CaseInsensitive) == 0)
        return Qt::Checked;
    if (text.compare(m_valueUnchecked, Qt::CaseInsensitive) == 0)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

QVariant GridColumn::valueOfCheckState(Qt::CheckState state) const
{
    const bool on = state == Qt::Checked;
    if (m_field && m_field->dataType() == FieldType::Boolean)
        return on;
    // Non-Boolean fields store the ValueChecked/ValueUnchecked strings. A partial state stores the
    // unchecked value.
    return on ? m_valueChecked : m_valueUnchecked;
}

int GridColumn::imageIndexOf(const QVariant &value) const
{
    for (qsizetype i = 0; i < m_imageValues.size(); ++i) {
        // The first matching value wins; if its position is past the end of ImageIndexes, the
        // result is -1.
        if (compareValues(m_imageValues[i], value) == 0)
            return i < m_imageIndexes.size() ? m_imageIndexes[i] : -1;
    }
    // Without ImageValues, a number is the image index itself, so 3 shows image 3.
    if (m_imageValues.isEmpty() && isNumberVariant(value))
        return value.toInt();
    return -1;
}

QString GridColumn::imageDescriptionOf(const QVariant &value) const
{
    for (qsizetype i = 0; i < m_imageValues.size(); ++i) {
        if (compareValues(m_imageValues[i], value) == 0)
            return i < m_imageDescriptions.size() ? m_imageDescriptions[i] : QString();
    }
    return QString();
}

QList<GridColumn::LookupEntry> GridColumn::lookupEntries() const
{
    QList<LookupEntry> entries;
    // The list is empty when the column isn't a lookup, the lookup set is missing or closed, or
    // any key or result field is missing.
    if (!isLookup())
        return entries;
    const data::DataSet *lookup = m_field->lookupDataSet();
    if (!lookup || !lookup->active())
        return entries;
    const Field *result = lookup->findField(m_field->lookupResultField());
    QList<const Field *> keys;
    // Names are split at ';', trimmed, and empty pieces dropped: "Id; Kind;" gives Id and Kind.
    for (const QString &name : m_field->lookupKeyFields().split(u';', Qt::SkipEmptyParts)) {
        const Field *k = lookup->findField(name.trimmed());
        if (!k)
            return entries;
        keys.append(k);
    }
    if (!result)
        return entries;
    const int rows = lookup->displayRowCount();
    entries.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        lookup->withDisplayRow(r, [&] {
            LookupEntry e;
            e.text = result->displayText();
            for (const Field *k : keys)
                e.keys.append(k->value());
            entries.append(e);
        });
    }
    return entries;
}

void GridColumn::setLookupKeys(const QVariantList &keys) const
{
    if (!isLookup())
        return;
    data::DataSet *ds = m_field->dataSet();
    const QStringList names = m_field->keyFields().split(u';', Qt::SkipEmptyParts);
    // Keys pair with the field's key fields by position. Missing keys are written as null, and
    // extra keys are ignored.
    for (qsizetype i = 0; i < names.size(); ++i)
        ds->fieldByName(names[i].trimmed())->setValue(i < keys.size() ? keys[i] : nullVariant());
}

void GridColumn::bindField(data::Field *field)
{
    // This only stores the field and reports no change. The QPointer turns null if the field is
    // destroyed.
    m_field = field;
}

QWidget *GridColumn::createInplaceEditor(QWidget *parent) const
{
    Q_UNUSED(parent);
    return nullptr;
}

void GridColumn::prepareInplaceEditor(QWidget *editor) const
{
    Q_UNUSED(editor);
}

void GridColumn::setInplaceEditorData(QWidget *editor, const QModelIndex &cell) const
{
    Q_UNUSED(editor);
    Q_UNUSED(cell);
}

void GridColumn::setInplaceModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &cell) const
{
    Q_UNUSED(editor);
    Q_UNUSED(model);
    Q_UNUSED(cell);
}

bool GridColumn::paintCell(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return false;
}

} // namespace qv::grid
