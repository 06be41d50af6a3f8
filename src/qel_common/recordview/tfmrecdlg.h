#pragma once

#include <QDialog>
#include <QPointer>

class QAction;
class QPushButton;
class QScrollArea;
class QToolBar;
class TADODeleteDataset;
class TADOInsertDataset;
class TCancelDataSet;
class TdxDBControlFirst;
class TdxDBControlLast;
class TdxDBControlNext;
class TdxDBControlPrev;
class TEditDataSet;
class TPostDataSet;
class TRefreshDataSet;

namespace qv::data {
class DataSet;
}
namespace qv::grid {
class DBTreeListControl;
}

// The record card "Карточка": a caption label and an editor per column of a grid's current record, in
// the scroll box pControls, under the toolbar pBar of record navigation and data-set actions, above the
// bottom panel pBottom with "OK". Its editors write into the grid's data set directly. OK posts a
// pending edit (the card stays open when the post fails); closing without OK cancels the edit the card
// left pending.
class TfmRecDlg : public QDialog {
    Q_OBJECT

public:
    explicit TfmRecDlg(QWidget *parent = nullptr);
    ~TfmRecDlg() override;

    // Binds every action to the control (the navigation actions) or to its data source (the data-set
    // actions), and remembers the control.
    void SetControl(qv::grid::DBTreeListControl *control);
    qv::grid::DBTreeListControl *Control() const;

    QToolBar *pBar = nullptr;
    QScrollArea *pControls = nullptr;
    QWidget *pBottom = nullptr;
    QPushButton *btnOk = nullptr;
    // The widget inside pControls that holds the labels and editors.
    QWidget *pContent = nullptr;

    TdxDBControlFirst *aFirst = nullptr;
    TdxDBControlPrev *aPrev = nullptr;
    TdxDBControlNext *aNext = nullptr;
    TdxDBControlLast *aLast = nullptr;
    TADOInsertDataset *aInsert = nullptr;
    TADODeleteDataset *aDelete = nullptr;
    TEditDataSet *aEdit = nullptr;
    TPostDataSet *aPost = nullptr;
    TCancelDataSet *aCancel = nullptr;
    TRefreshDataSet *aRefresh = nullptr;
    // The ten actions in the toolbar's order.
    QList<QAction *> RecordActions() const;

    void done(int result) override;

private:
    void okClicked();
    qv::data::DataSet *dataSet() const;

    QPointer<qv::grid::DBTreeListControl> m_control;
};
