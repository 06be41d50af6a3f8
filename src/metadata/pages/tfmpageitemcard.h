#pragma once

#include <QChar>
#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolBar;
class TQELADOQuery;
class TQELXMLSynEdit;
class TdxDBGridQELLookupColumn;
class TfrmTypesTree;

namespace qv::data {
class DataSet;
class DataSource;
class Query;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class GridColumn;
} // namespace qv::grid

// Tells every window that lists page items that a card stored one (its item type and id).
class TPageItemEvents : public QObject {
    Q_OBJECT
public:
    static TPageItemEvents &Instance();
signals:
    void Saved(QChar ItemType, int Id);
};

// The common pattern of the cards of page items (containers 'C', page templates 'P', slots 'S'): one
// main record in spPage written through its procedure, detail lists of the item, the check-out of the
// item while an editable card shows it, the status bar, and closing with the save question.
//
// A card switches items with SetItemId: the item shown so far is checked in, the new one checked out;
// a new item (id 0) is checked out as soon as its first save returns the key. A failed check-out turns
// the card read-only.
class TfmPageItemCard : public QDialog {
    Q_OBJECT
public:
    TfmPageItemCard(QChar ItemType, QWidget *parent = nullptr);
    ~TfmPageItemCard() override;

    const QChar ItemType;
    // The item shown (0 for a new one) and the read-only mode.
    int ItemId = 0;
    bool ReadOnly = false;

    TQELADOQuery *spPage = nullptr;
    qv::data::DataSource *dsPage = nullptr;
    QTabWidget *PageControl = nullptr;
    QLabel *pState = nullptr;
    QLabel *pKod = nullptr;
    QPushButton *btnClose = nullptr;
    // The presentation editor (containers and slots only).
    TQELXMLSynEdit *edPresentation = nullptr;

    // The insertion side panel of the presentation editor: base types and page items, loaded when first
    // shown.
    QTabWidget *TreePages = nullptr;
    TfrmTypesTree *TypesTree = nullptr;
    TfrmTypesTree *PagesTree = nullptr;
    QAction *aShowTree = nullptr;
    QAction *aTakeAlias = nullptr;
    QAction *aTakePath = nullptr;
    QAction *aRefreshTree = nullptr;
    // The tree of the visible page of the panel.
    TfrmTypesTree *VisibleTree() const;
    // Shows or hides the panel (loading the trees the first time).
    void ShowTrees(bool On);
    void UpdateTreeActions();
    // The presentation path of the focused node of the visible tree (empty when it has none).
    QString FocusedPath() const;
    // Inserts a text at the editor's caret.
    void InsertText(const QString &Text);

    // Switches to another item with the check-in of the old one and the check-out of the new one.
    void SetItemId(int Id);
    // Makes the main data set and the editable details read-only.
    virtual void SetReadOnlyMode();
    // Opens the data sets in their order; the main one with the current item id.
    void OpenData();
    void UpdateStatus();
    // Asks "Сохранить сделанные изменения?" when the main record holds unsaved changes; Yes saves, No
    // discards. False when the user cancelled.
    bool AskSaveChanges();
    // The text that refuses a detail row while the item is not saved yet.
    virtual QString NoItemText() const = 0;
    // Whether the main record is being edited or inserted.
    bool Editing() const;

    // The question box (AskYesNoCancel by default; tests replace it).
    std::function<int(const QString &Text)> AskQuestion;
    // The error box of a check-in failure on close (ShowError by default).
    std::function<void(const QString &Text)> ShowFailure;
    // Whether closing other than by "Закрыть" first moves the focus to that button (the container and
    // slot cards; the page template card asks with the focus where it is).
    bool FocusCloseFirst = true;
    // The chooser of a page item of a kind (ChoosePresentationItem by default): the chosen id or 0.
    std::function<int(QChar Kind, int Id)> ChooseItem;
    // Opens the card of a page item, not modal (the browser's openers by default).
    std::function<void(QChar Kind, int Id)> OpenItem;

    // The button of a lookup column: Choose (given the row's current id) picks an item; List is reopened
    // and a chosen id of 1 or more goes into IdField of the detail's row. With the column given, a choice
    // made on its grid's empty new row starts a new row with it there, as a pick from the column's list does.
    void ChooseIntoDetail(TQELADOQuery *Detail, const QString &IdField, qv::data::Query *List,
                          const std::function<int(int Current)> &Choose, qv::grid::GridColumn *Column = nullptr);
    // Whether the node is the grid's empty new row (a double click there opens no item's card).
    static bool IsNewRow(const qv::grid::DBGrid *Grid, const QModelIndex &Node);

protected:
    // The main data set: Select with its parameter Param, key KeyField, the write texts.
    void createMain(const QString &Select, const QString &KeyField, const QString &Insert, const QString &Update);
    // The main record's fields that must have a value, with the captions a message names them by.
    void requireFields(const QList<QPair<QString, QString>> &Fields);
    // A read-only lookup source.
    qv::data::Query *createList(const char *Name, const QStringList &Sql);
    // A detail of spPage whose new rows get the item id in IdField; Name's write texts are Procedure
    // followed by the action code (empty texts: that action is not written).
    TQELADOQuery *createDetail(const char *Name, const QString &Select, const QString &KeyField, const QString &IdField,
                               const QString &Insert, const QString &Update, const QString &Delete);
    // A grid over a detail with the given visible columns.
    qv::grid::DBGrid *createGrid(QWidget *Parent, qv::data::DataSource *Source, const char *Name);
    // Entering Grid from outside it saves the main record first (createGrid's grids are watched so).
    void watchDetailGrid(qv::grid::DBGrid *Grid);
    // A lookup column over LookupField whose button (and Ctrl+Enter) runs ChooseIntoDetail with the chooser
    // of Kind; a double click on a row opens the card of Kind of the row's IdField.
    TdxDBGridQELLookupColumn *addItemColumn(qv::grid::DBGrid *Grid, const QString &LookupField, const QString &Caption,
                                            TQELADOQuery *Detail, const QString &IdField, qv::data::Query *List, QChar Kind);
    // The presentation page with its editor; EmptyIsNull: an emptied text makes the field null.
    QWidget *createPresentationPage(bool EmptyIsNull);
    // The bottom line: the status cells and "Закрыть".
    void createBottom();
    // Saves the main record (when edited) before the details are touched.
    void SaveMainFirst();

    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<qv::data::DataSet *> m_openOrder;
    QList<TQELADOQuery *> m_details;
    QString m_param;

private:
    class PresentationLink;
    void createTreePanel(QWidget *Parent);
    // The focus moved: entering a detail grid from outside it saves the main record first.
    void focusMoved(QWidget *Old, QWidget *Now);
    QList<qv::grid::DBGrid *> m_detailGrids;
    bool m_treesLoaded = false;
    void presentationEdited();
    void loadPresentation();

    PresentationLink *m_presentationLink = nullptr;
    bool m_emptyIsNull = true;
    QList<QPair<QString, QString>> m_requiredFields;
    bool m_guard = false;
    bool m_closing = false;
    bool m_closeAsked = false;
};
