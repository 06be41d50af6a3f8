#pragma once

#include "qel_common/gridactions/tdxdbcontrolaction.h"
#include "qel_common/gridactions/search/tsearchdlgopt.h"

// "Поиск...": the search dialog on the focused (or bound) grid or tree list and, when confirmed, the
// search. Enabled by the rules of the grid actions; keeps its options between uses.
class TdxDBGridSearchDlg : public TdxDBControlAction {
    Q_OBJECT
    Q_PROPERTY(QString RegistryPath READ RegistryPath WRITE setRegistryPath)
    Q_PROPERTY(QString Style READ Style WRITE setStyle)

public:
    explicit TdxDBGridSearchDlg(QObject *parent = nullptr);

    const QString &RegistryPath() const { return m_registryPath; }
    void setRegistryPath(const QString &path) { m_registryPath = path; }
    const QString &Style() const { return m_style; }
    void setStyle(const QString &style) { m_style = style; }
    TSearchDlgOpt &Options() { return m_options; }

    virtual bool ShowSearchDialog(qv::grid::TreeListControl *control);
    virtual void Search(qv::grid::TreeListControl *control);

protected:
    void ExecuteControl(qv::grid::TreeListControl *control) override;

private:
    QString m_registryPath;
    QString m_style;
    TSearchDlgOpt m_options;
};
