#pragma once

#include "qel_common/reportparams/tparamrec.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QFrame;
class QPushButton;
class QScrollArea;
class QTreeWidgetItem;

namespace qv::data {
class Connection;
class DataSet;
class DataSource;
} // namespace qv::data

// The caller's answer to the dialog: mode 0 asks for the value of a named parameter (the callee fills
// value), mode 1 hands over a final value. The dialog uses mode 0 only, to fill the parameters of lookup
// queries.
using TParamCallback = std::function<void(void *userData, int mode, const QString &name, QVariant &value)>;

// The dialog's record of one advanced parameter it shows. Values are the chosen keys; for a list each
// key has its entry in Entries at the same index.
struct TParamSrc {
    QPointer<qv::data::DataSource> DataSource;
    QList<QPointer<qv::data::DataSet>> Dependants;
    QString Name;
    QString ControlName;
    QString SelectString;
    QString DisplayField;
    QString SelectField;
    QStringList Values;
    QList<QTreeWidgetItem *> Entries;
};

// The report parameter dialog "Ввод параметров": one label and one editor per shown parameter, stacked
// in a scroll box, built at run time by ShowReportParams. Lookup editors read their rows through
// Connection with the user's rights; chosen values reach SQL only as bound parameters.
class TfmCrwParams : public QDialog {
    Q_OBJECT

public:
    explicit TfmCrwParams(QWidget *parent = nullptr);
    ~TfmCrwParams() override;

    // Builds the editors of the parameters (loading remembered values first) and fits the height.
    void BuildEditors(const QList<TParamRec *> &params, const QString &registryKey);
    // After OK: reads the editors back into the parameters and remembers their values.
    void ReadEditors(const QList<TParamRec *> &params, const QString &registryKey);

    // The index of the source of that parameter name (without case), -1 when none.
    int IndexOfSource(const QString &name) const;
    // The editor of parameter n ("c" and n), nullptr when it has none.
    QWidget *ParamEditor(int n) const;
    // The value of an advanced editor: the chosen key, the list text, the combo's key, the folder or the
    // custom editor's value; Null when nothing was chosen.
    QVariant ReadParamControlValue(const TParamRec &param, int sourceIndex);
    // The DisplayField text of the record whose SelectField equals value (the lookup query's parameters
    // filled through the callback); empty when not found or when the query fails.
    QString LookupDisplayText(const TParamSrc &source, const QVariant &value);

    // Cascades: the dependant's SQL parameters take the values of the master's fields of their names;
    // when one changed and the dependant is open, it is opened again.
    static void ApplyMasterParamValues(TfmCrwParams *dialog, qv::data::DataSet *master, qv::data::DataSet *dependant);
    // Applies the master's values to every dependant of the source the master belongs to.
    static void CascadeFromMaster(TfmCrwParams *dialog, qv::data::DataSet *master);

    // The pickers behind the editors' buttons.
    void DialogGridButtonClick(int sourceIndex);
    void ListButtonClick(int sourceIndex);
    void ListDeleteClick(int sourceIndex);
    void DirectoryButtonClick(int sourceIndex);

    qv::data::Connection *Connection = nullptr;
    TParamCallback ParamCallback;
    void *UserData = nullptr;
    std::vector<std::unique_ptr<TParamSrc>> Sources;

    QScrollArea *pCont;
    QWidget *pContents; // the scroll box's inner area that holds the editors
    QFrame *Panel1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

    // Replaces the folder-browse dialog (tests): gets the title and the start folder, returns the chosen
    // folder or an empty text.
    static std::function<QString(const QString &title, const QString &start)> BrowseForFolder;

private:
    // OK: refuses a date editor whose text is no date, with a message and the focus on it.
    void BitBtn1Click();
    // The plain date editors with the labels of their parameters.
    QList<QPair<QPointer<QWidget>, QString>> DateEditors;
    int ClientWidth() const;
    QWidget *CreatePlainParamControl(TParamRec &param, int n, int &y);
    QWidget *CreateAdvancedParamControl(TParamRec &param, int n, int &y);
    QWidget *CreateListControl(TParamRec &param, int n, int s, int &y);
    QWidget *CreateComboControl(TParamRec &param, int s);
    QWidget *CreateCustomParamControl(TParamRec &param, int n, int s, int &y);
    // A new read-only query on Connection with the source's SQL and its parameters filled through the
    // callback.
    std::unique_ptr<qv::data::DataSet> OpenLookupQuery(const TParamSrc &source, bool fillParams);
    void FillParamsFromCallback(qv::data::DataSet *query);
    void LookupAfterScroll(qv::data::DataSet *dataSet);
    void ComboCloseUp(int sourceIndex);
    void AddListEntry(TParamSrc &source, QWidget *list, const QString &key, const QString &text);
    void RestoreList(TParamRec &param, int s, QWidget *list);
};

// Shows the dialog for the parameters and, on OK, leaves each shown parameter with its editor's value.
// Returns false on Cancel (values as before, except those loaded from the registry) and for an empty
// list. An empty registryKey remembers nothing. Goes through the replaceable handler below.
bool ShowReportParams(const QList<TParamRec *> &params, qv::data::Connection *connection, const QString &caption,
                      const QString &registryKey, const TParamCallback &callback = {}, void *userData = nullptr);

// The dialog itself, for handlers that want it after all.
bool RunReportParamsDialog(const QList<TParamRec *> &params, qv::data::Connection *connection, const QString &caption,
                           const QString &registryKey, const TParamCallback &callback, void *userData);

using TShowReportParamsHandler =
    std::function<bool(const QList<TParamRec *> &params, qv::data::Connection *connection, const QString &caption,
                       const QString &registryKey, const TParamCallback &callback, void *userData)>;
// Replaces what ShowReportParams does (engine tests answer it without a window); an empty handler
// restores the dialog. Returns the previous handler.
TShowReportParamsHandler SetShowReportParamsHandler(TShowReportParamsHandler handler);
