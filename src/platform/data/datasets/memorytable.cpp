/*
 * Defines a memory-only table's fields from code and fills its rows by copying another data set.
 * AddField and ClearFields work only on a closed table, and each field's tag lives in a dynamic
 * property of the field. LoadFrom sets the source and row-number field, calls open(), and then
 * clears them again. openCursor reads those members and copies every source row into the store.
 * internalRefresh does nothing, so a refresh keeps the rows.
 */
#include "platform/data/datasets/memorytable.h"

#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/rowstore.h"

#include <QCoreApplication>

namespace qv::data {

MemoryTable::MemoryTable(QObject *parent) : DataSet(parent)
{
}

namespace {

// The dynamic property of a field that holds its tag.
constexpr const char *kMemoryTableTag = "qvMemoryTableTag";

} // namespace

MemoryTable::~MemoryTable() = default;

int MemoryTable::FieldTag(const Field *F)
{
    // A null field, or one whose tag property was never set, gives 0.
    return F ? F->property(kMemoryTableTag).toInt() : 0;
}

Field *MemoryTable::AddField(const MemoryFieldDef &Def)
{
    if (active())
        throw DataError(QCoreApplication::translate("memorytable", "Поля можно добавлять только в закрытую таблицу"));
    const bool lookup = Def.LookupDataSet != nullptr;
    // Setting LookupDataSet alone chooses the lookup kind; the key and result names are taken as
    // given.
    auto *f = new Field(this, Def.Name, Def.Type, Def.Size, lookup ? FieldKind::Lookup : FieldKind::Data);
    f->setReadOnly(Def.ReadOnly);
    if (!Def.Label.isEmpty())
        f->setDisplayLabel(Def.Label);
    if (Def.DisplayWidth > 0)
        f->setDisplayWidth(Def.DisplayWidth);
    f->setVisible(Def.Visible);
    if (lookup) {
        f->setLookupDataSet(Def.LookupDataSet);
        f->setKeyFields(Def.KeyFields);
        f->setLookupKeyFields(Def.LookupKeyFields);
        f->setLookupResultField(Def.LookupResultField);
    }
    f->setProperty(kMemoryTableTag, Def.Tag);
    return f;
}

void MemoryTable::ClearFields()
{
    close();
    // The loop runs over a copy of the list, taken before any field is deleted.
    const QList<Field *> all = fields();
    for (Field *f : all)
        delete f;
}

void MemoryTable::LoadFrom(const DataSet &Source, const QString &RowNumberField)
{
    close();
    m_source = &Source;
    m_rowNumberField = RowNumberField;
    m_filling = true;
    // The destructor clears the load state even when open() throws, so a failed load leaves no
    // source behind for a later open().
    struct Reset {
        MemoryTable *table;
        ~Reset()
        {
            table->m_source = nullptr;
            table->m_rowNumberField.clear();
            table->m_filling = false;
        }
    } reset{this};
    open();
}

void MemoryTable::openCursor()
{
    DataSet::openCursor();
    // A plain open(), or a source that is closed, leaves the table with only what the base cursor
    // set up.
    if (!m_source || !m_source->active())
        return;
    const Recordset &from = m_source->recordset();
    RowStore &store = m_recordset.store();
    // Column of the source for every column of the table, -1 when the source has none.
    std::vector<int> sourceColumn;
    int numberColumn = -1;
    for (int col = 0; col < store.columnCount(); ++col) {
        // A result of -1 marks a column that the source lacks; the cells of such a column are
        // never set and stay Null.
        sourceColumn.push_back(from.columnIndex(store.column(col).name));
        if (!m_rowNumberField.isEmpty() && store.column(col).name.compare(m_rowNumberField, Qt::CaseInsensitive) == 0)
            numberColumn = col;
    }
    const int rows = from.count();
    store.reserve(static_cast<quint32>(rows));
    for (int i = 0; i < rows; ++i) {
        const quint32 row = store.appendRow();
        for (int col = 0; col < store.columnCount(); ++col) {
            const int src = sourceColumn[static_cast<std::size_t>(col)];
            // Source row i gets the number i + 1, so the third row gets 3. This value replaces any
            // source column of the same name.
            if (col == numberColumn)
                store.setValue(row, col, QVariant(i + 1));
            else if (src >= 0)
                store.setValue(row, col, from.valueAt(i, src));
        }
    }
    // The order and current row are built again only after every row is in the store.
    m_recordset.rebuild();
}

void MemoryTable::internalRefresh()
{
    // Reopening the cursor would start from no rows: the source of a load is gone once it is loaded.
}

} // namespace qv::data
