#pragma once

#include <QDialog>

class QAction;
class QToolBar;
class TQELADOQuery;

namespace qv::data {
class DataSource;
}
namespace qv::grid {
class DBGrid;
}

// "Версии объекта": the stored versions of one instance, with rollback to a version, making a version
// current and purging the versions before the current one (which closes the dialog).
class TfmVersion : public QDialog {
    Q_OBJECT
public:
    explicit TfmVersion(int IdInstance, QWidget *parent = nullptr);
    ~TfmVersion() override;

    // The registry key of the grid's layout.
    static QString LayoutKey();

    int IdInstance;
    TQELADOQuery *Version;
    qv::data::DataSource *dsVersion;
    qv::grid::DBGrid *dxDBGrid1;
    QToolBar *ToolBar;
    QAction *aRollback;
    QAction *aPurge;
    QAction *aCurrent;

    void aRollbackUpdate();
    void aRollbackExecute();
    void aCurrentExecute();
    void aPurgeExecute();

protected:
    void done(int result) override;

private:
    bool m_storedLayout = false;
    int currentVersionId() const;
    QString currentVersionNumber() const;
};

// The modal versions dialog of an instance.
void ShowInstanceVersionsDialog(int IdInstance);
