#pragma once

#include "metadata/trees/tselectinstancemodel.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QTabWidget;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class DataSet;
class DataSource;
class Query;
} // namespace qv::data
namespace qv::grid {
class DBEdit;
class DBGrid;
class DBMemo;
} // namespace qv::grid

// "Свойства службы": the modal card of one generator service (a queue) — its name and description, its
// steps (the site components it runs, in order), its schedules and, per schedule, the instances that
// the schedule gives a new generator state. The queue and its schedules are the data module's spQueue
// and spSched; every change is written through the queues', steps', schedules' and scheduled
// instances' procedures.
class TfmServiceCard : public QDialog {
    Q_OBJECT
public:
    explicit TfmServiceCard(QWidget *parent = nullptr);
    ~TfmServiceCard() override;

    // Opens the data sets on the queue with that id (its steps, schedules and scheduled instances follow).
    void OpenService(int IdService);
    // The closing question when something is being edited; false keeps the card open.
    bool FormCloseQuery();
    // Closes the card's data sets and the data module's ones it opened.
    void FormClose();

    void aInstAddExecute();
    void UpdateActions();
    void dxDBGrid3DblClick();

    // True while aInstAddExecute inserts rows.
    bool AddingInstances = false;

    // The choices the card asks for; tests put in others. SelectInstances runs the instance selection
    // dialog, SelectStatus picks a row of the states (SelectFromQuery), OpenInstance shows an instance's
    // card view-only.
    std::function<bool(TSelectedInstances &List)> SelectInstances;
    std::function<bool(qv::data::DataSet *States, const QString &Caption)> SelectStatus;
    std::function<void(int IdInstance, int IdBaseType)> OpenInstance;

    QToolBar *ToolBar;
    QAction *aInstAdd;
    QAction *aFirst;
    QAction *aPrior;
    QAction *aNext;
    QAction *aLast;
    QWidget *Panel1;
    qv::grid::DBEdit *edQueueName;
    qv::grid::DBMemo *edQueueDesc;
    QTabWidget *PageControl;
    QWidget *tsSteps;
    QWidget *tsSched;
    QLabel *lbInst;
    qv::grid::DBGrid *dxDBGrid1;
    qv::grid::DBGrid *dxDBGrid2;
    qv::grid::DBGrid *dxDBGrid3;

    TQELADOQuery *spSteps;
    qv::data::Query *spComp;
    TQELADOQuery *Inst;
    qv::data::DataSource *dsSteps;
    qv::data::DataSource *dsComp;
    qv::data::DataSource *dsSched;
    qv::data::DataSource *dsInst;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ActionLink;
    qv::grid::DBGrid *createGrid(QWidget *parent, qv::data::DataSource *source, const char *name);
    void createControls();

    std::unique_ptr<ActionLink> m_queueLink;
    std::unique_ptr<ActionLink> m_schedLink;
    std::unique_ptr<ActionLink> m_instLink;
    bool m_closed = false;
};

// The modal card of the service (queue) with that id.
void ShowServiceCard(int IdService);
