#pragma once

#include "shell/main/tfmmdiowner.h"

#include <functional>

class QAction;
class QSplitter;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class Connection;
class DataSource;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// "Настройка справочников": the descriptions of the dictionaries (their select and write texts and key)
// above the descriptions of each dictionary's columns. Select texts are edited in the command window,
// column names are picked from what the texts return, and "Заполнить поля" describes the columns that
// the select text returns and have no description yet.
class TfmDictSet : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmDictSet(QWidget *parent = nullptr);
    ~TfmDictSet() override;

    TQELADOQuery *spDict;
    TQELADOQuery *spFields;
    qv::data::DataSource *dsDict;
    qv::data::DataSource *dsFields;
    QSplitter *Splitter;
    qv::grid::DBGrid *DictGrid;
    qv::grid::DBGrid *FieldGrid;
    QToolBar *ToolBar;
    QAction *aFillFields;
    QAction *aCustomize;

    // "Заполнить поля": a field row for each column of the current dictionary's select text that has no
    // description yet. The text is described by the server, never run.
    void FillFields();
    // The names of the columns a select text returns; empty when the server cannot describe it.
    QStringList SQLFieldNames(const QString &SQL) const;
    // The ellipsis of a command column: edits the column's text of the current row in the command window
    // and stores the result.
    void EditCommandColumn(qv::grid::GridColumn *Column);
    // Shows or hides the toolbar's buttons by the user's choice; kept under the toolbar's layout key.
    void CustomizeToolBar();
    // The object names of the toolbar's hidden buttons.
    QStringList HiddenToolBarItems() const;
    void SetHiddenToolBarItems(const QStringList &Names);

    // Edits a command text in the command window on the connection (OK returns the edited text, anything
    // else the text unchanged). Tests replace it.
    std::function<QString(const QString &Text)> EditCommand;

    void SaveLayout(TRegistryIniFile &IniFile) override;
    void LoadLayout(TRegistryIniFile &IniFile) override;

private:
    void createData();
    void createControls();
    qv::data::Connection *m_connection = nullptr;
};
