#pragma once

#include "qel_common/gridactions/search/tsearchdlgopt.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qv::grid {
class GridColumn;
class TreeListControl;
} // namespace qv::grid

// The search dialog of grids and tree lists ("Поиск значений"): a find page and, for data-aware
// controls whose data can be changed, a replace page, each with a text, a column, a direction and a
// match mode. Recent texts are kept in the registry below the registry path when one is given; a search
// can also become a filter condition of a grid ("Фильтр").
class TdxSearchDlg : public QDialog {
    Q_OBJECT

public:
    explicit TdxSearchDlg(QWidget *parent = nullptr);
    ~TdxSearchDlg() override;

    void SetControl(qv::grid::TreeListControl *control);
    void SetRegistryPath(const QString &path);
    // Fills the dialog from the options and the control; the style sheet (may be empty) goes to the
    // seven editors.
    void Load(const TSearchDlgOpt &opt, const QString &style);
    // Writes what the dialog holds into the options and the recent texts into the registry (after OK).
    void Store(TSearchDlgOpt &opt);
    // What opening the drop-down list of the find or replace text of the replace page does: after the
    // replacement column changed, a lookup column turns both into fixed lists of its lookup values;
    // another column makes them free texts with their recent texts.
    void PrepareReplaceLists();

    // The key of a column in the options: the control's name, ".", the column's name.
    static QString ColumnKey(const qv::grid::TreeListControl *control, const qv::grid::GridColumn *column);

    QTabWidget *pc = nullptr;
    QWidget *tsFind = nullptr;
    QWidget *tsReplace = nullptr;
    QComboBox *edValue = nullptr;
    QComboBox *edColumn = nullptr;
    QComboBox *edWay = nullptr;
    QRadioButton *rbLeft = nullptr;
    QRadioButton *rbExact = nullptr;
    QRadioButton *rbLike = nullptr;
    QCheckBox *cbReg = nullptr;
    QPushButton *BitBtn2 = nullptr;
    QComboBox *edFind = nullptr;
    QComboBox *edReplace = nullptr;
    QComboBox *edRepColumn = nullptr;
    QComboBox *edRepWay = nullptr;
    QRadioButton *rbRepLeft = nullptr;
    QRadioButton *rbRepExact = nullptr;
    QRadioButton *rbRepLike = nullptr;
    QCheckBox *cbRepReg = nullptr;
    QPushButton *BitBtn3 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    class PopupComboBox;
    QWidget *buildFindPage();
    QWidget *buildReplacePage();
    bool Replaceable(const qv::grid::GridColumn *column) const;
    qv::grid::GridColumn *ChosenColumn() const;
    qv::grid::GridColumn *ChosenRepColumn() const;
    // Whether the text converts to the type of the focused column's filter values; warns when not.
    bool CheckFilterValue(const QString &text, const QString &columnText);
    void FindClicked();
    void ReplaceClicked();
    void WayChanged();
    void RepWayChanged();
    void ColumnChanged();
    void RepColumnChanged();
    void UpdateButtons();
    QStringList ReadItems(const QString &countSection, const QString &countName, const QString &itemSection) const;
    void WriteItems(const QComboBox *box, const QString &countSection, const QString &countName, const QString &itemSection) const;

    QPointer<qv::grid::TreeListControl> m_control;
    QString m_registryPath;
    QString m_initFind;
    QString m_initReplace;
    qv::grid::GridColumn *m_focused = nullptr;
    int m_focusedPos = 0;          // the focused column's place in edColumn (1-based)
    bool m_replaceVisible = false;
    bool m_patternable = false;    // the focused column admits like conditions
    int m_valueType = 0;           // the data type of the focused column's filter values
    qv::grid::GridColumn *m_lastRepColumn = nullptr; // the column the replace lists were filled for
    QStringList m_lookupKeys;      // key texts parallel to the lookup values in edReplace
    QString m_repLookupKey;        // the key text of the chosen lookup entry
};

// Shows the search dialog for the control with the options, the style sheet and the registry path (both
// may be empty); the options are updated when the user confirms. True on OK.
bool ShowSearchDialog(qv::grid::TreeListControl *control, const QString &style, const QString &registryPath,
                      TSearchDlgOpt &opt);
