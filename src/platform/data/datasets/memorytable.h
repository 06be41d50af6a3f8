#pragma once

#include "platform/data/datasets/dataset.h"

namespace qv::data {

// A field of a memory table as code defines it (set the members by name; the defaults are those of a
// plain visible integer field). A lookup definition (LookupDataSet set) makes a lookup
// field: KeyFields of the table, LookupKeyFields and LookupResultField of the lookup data set.
struct MemoryFieldDef {
    QString Name;
    FieldType Type = FieldType::Integer;
    int Size = 0;
    bool ReadOnly = false;
    QString Label;
    int DisplayWidth = 0;
    bool Visible = true;
    int Tag = 0;
    DataSet *LookupDataSet = nullptr;
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;
};

// A table held in memory only: its fields are defined by code while it is closed, its rows live in the
// data set's client-side recordset (insert, edit, post, delete, locate, sort and filter as in any data
// set, with the same states and events), and LoadFrom fills it with every row of another data set by
// field name. Nothing is written anywhere. Filling() is true while LoadFrom runs, so that handlers of
// the table's events can tell rows being loaded from rows the user adds. The rows are the table's own:
// refresh() keeps them (there is nothing to read them from again), the edits among them too.
class MemoryTable : public DataSet {
    Q_OBJECT

public:
    explicit MemoryTable(QObject *parent = nullptr);
    ~MemoryTable() override;

    // Adds a field (the table must be closed); its tag is kept by the table.
    Field *AddField(const MemoryFieldDef &Def);
    // Closes the table and removes every field.
    void ClearFields();
    // The tag given to a field when it was added (0 for a field added otherwise).
    static int FieldTag(const Field *F);

    // Closes the table, then opens it with a copy of every row of Source: each data field takes the
    // source column of the same name (without regard to case); fields without one stay Null. The
    // source's current record does not move. The first row becomes current. When RowNumberField names a
    // field of the table, it takes each row's number (1, 2, ... in the source's order) instead.
    void LoadFrom(const DataSet &Source, const QString &RowNumberField = QString());
    bool Filling() const { return m_filling; }

protected:
    void openCursor() override;
    void internalRefresh() override;

private:
    const DataSet *m_source = nullptr;
    QString m_rowNumberField;
    bool m_filling = false;
};

} // namespace qv::data
