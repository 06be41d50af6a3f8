#pragma once

#include "shell/main/tfmmdiowner.h"

#include <memory>
#include <vector>

class QLabel;
class QSplitter;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class Connection;
class DataSource;
class Query;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
} // namespace qv::grid

// "Редактирование справочников": the list of dictionaries and, beside it, the chosen dictionary in an
// editable grid built from its description. The rows are read with the stored select text and written
// with the stored write texts; columns with a referenced list show the list's values instead of keys.
class TfmDict : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmDict(QWidget *parent = nullptr);
    ~TfmDict() override;

    // The dictionaries (read-only) and the chosen one.
    qv::data::Query *qDicts;
    TQELADOQuery *Table;
    qv::data::DataSource *dsDicts;
    qv::data::DataSource *dsTable;
    QSplitter *Splitter;
    qv::grid::DBGrid *DictList;
    QLabel *lbCaption;
    qv::grid::DBGrid *ItemGrid;
    QToolBar *ToolBar;

    // Builds the grid of the current dictionary of the list: asks the select text's parameters, makes a
    // field for each described column (a lookup field for a referenced list) and opens it. Cancelling the
    // parameters leaves the grid empty.
    void BuildDictionary();
    // The referenced-list queries of the dictionary built last.
    const std::vector<std::unique_ptr<qv::data::Query>> &RefQueries() const { return m_refQueries; }

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

private:
    void createControls();
    void clearDictionary();
    qv::data::Connection *m_connection = nullptr;
    std::vector<std::unique_ptr<qv::data::Query>> m_refQueries;
    // The IdDict of the dictionary the grid shows (invalid while none).
    QVariant m_shownDict;
};

// Registers the two dictionary windows with the form registry (once).
void RegisterDictionaryForms();
