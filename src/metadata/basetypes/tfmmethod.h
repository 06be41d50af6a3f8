#pragma once

#include <QDialog>
#include <QList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class TBaseMethod;
class TQELSQLSynEdit;
class TdxDBGridQELLookupColumn;

namespace qv::data {
class DataSet;
class DataSource;
class Query;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
}

// The dialog of one base method ("Базовый метод"): name, alias, description, the SQL text, the
// parameter flag and the ordered list of other methods that serve as its parameters (Params, held in
// memory; the methods' names and aliases are looked up in spMethods). It writes nothing to the database:
// the base-type card fills it, shows it and reads it back after OK.
//
// For the card: LoadFrom fills every control and Params from a method, SaveTo writes them back (Params
// walked from the first row); AddParam and ParamIds work on Params alone.
class TfmMethod : public QDialog {
    Q_OBJECT
public:
    explicit TfmMethod(QWidget *parent = nullptr);
    ~TfmMethod() override;

    // The query of spMethods, line by line.
    static QStringList MethodsSQL();

    // Name, alias, description, SQL text, parameter flag and one Params row per parameter id.
    void LoadFrom(const TBaseMethod &Method);
    // The same controls back into Method; its IdBaseMethod stays.
    void SaveTo(TBaseMethod &Method) const;
    // Appends a Params row with the method id (posted).
    void AddParam(int IdBaseMethod);
    // The ids of Params from the first row, in the grid's order.
    QList<int> ParamIds() const;

    // The button of the Name and Alias columns (also Ctrl+Enter): asks ChooseMethod for a method and
    // writes an id of 1 or more into Id of the current row (put into edit first), then posts it.
    void ParamButtonClick();
    // OK: an empty name focuses edName and raises "Поле '%s' должно иметь значение" with "Название
    // метода"; otherwise the dialog closes with OK.
    void OkClick();
    // The SQL editor alone in a maximised window until it is closed.
    void FullScreenClick();

    // Picks a method for a parameter: its id, or 0 (cancelled, or something other than a method chosen).
    // SelectBaseTypeItem('M') by default.
    std::function<int()> ChooseMethod;

    QWidget *TopPanel;
    QLabel *lbName;
    QLineEdit *edName;
    QLabel *lbAlias;
    QLineEdit *edAlias;
    QLabel *lbDescript;
    QPlainTextEdit *edDescript;
    QCheckBox *edRelated;
    QLabel *lbSQL;
    TQELSQLSynEdit *edSQL;
    QAction *aFullScreen;
    QSplitter *Splitter;
    QLabel *lbParams;
    qv::grid::DBGrid *dxDBGrid1;
    TdxDBGridQELLookupColumn *colName;
    TdxDBGridQELLookupColumn *colAlias;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    // "Выполнить": hidden, does nothing.
    QPushButton *btnExec;

    qv::data::Query *spMethods;
    qv::data::DataSet *Params;
    qv::data::DataSource *dsParams;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createData();
    void createControls();
    void createGrid();
};
