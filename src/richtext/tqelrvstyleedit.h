#pragma once

#include "platform/richview/rvstylesheet.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmRVFontProp;
class TfrmRVListProp;
class TfrmRVParaProp;
struct RvXmlReadResult;

// Edits a style sheet of the rich-text engine: its paragraph, text and list styles, on three pages of
// trees with a toolbar below. The sheet is kept as a style text (the stored rich-text form with only
// its style part). The operations raise qv::Exception with the user's message; the toolbar's actions
// catch and show it.
class TQELRVStyleEdit : public QWidget {
    Q_OBJECT
public:
    explicit TQELRVStyleEdit(QWidget *parent = nullptr);
    ~TQELRVStyleEdit() override;

    // Page tags, which are also the tree tags and their root images.
    enum TStylePage { spPara = 0, spFont = 1, spList = 2 };
    // Image of the level nodes of list styles.
    static constexpr int LevelImage = 7;
    // Item data: the image number of a node.
    static constexpr int ImageRole = Qt::UserRole + 1;
    // Item data of the key cell: the shortcut as a combined key (0 = none).
    static constexpr int KeyRole = Qt::UserRole + 2;

    // The style text; empty when the sheet is empty. A text read only in part comes back unchanged.
    QString GetStyleText() const;
    // Loads a style text (empty: an empty sheet). A malformed text shows a warning and leaves the sheet
    // empty. A text read only in part (written by another version of the program, or holding what this
    // one does not know) shows a warning and keeps the frame read-only until another text is set, so
    // that it is never written back without what was not read. Does not fire OnChange.
    void SetStyleText(const QString &Text);
    // Whether the text set last was read only in part.
    bool PartlyRead() const { return m_partlyRead; }
    // The warning shown for a text read only in part.
    static QString PartlyReadWarning(const RvXmlReadResult &result);
    // No paragraph, text or list style.
    bool IsEmpty() const;
    // Empties all three collections and the trees.
    void Clear();
    bool GetReadOnly() const { return m_readOnly; }
    // Read-only hides the toolbar; styles can still be opened in their dialogs, but nothing changes. A text
    // read only in part keeps the frame read-only whatever is set here.
    void SetReadOnly(bool Value);

    // The tag of the page shown and its kind word ("абзаца", "шрифта", "списка").
    int GetPageCollection(QString *KindWord = nullptr) const;
    int ActivePage() const;
    void SetActivePage(int Tag);
    QTreeWidget *Tree(int Tag) const { return m_trees.at(Tag); }

    // The sheet being edited and the scratch sheet used while a list style is edited.
    const RvStyleSheet &RVStyle() const { return m_style; }
    RvStyleSheet RVStyle1;

    // Runs the list gallery on list style Index; on OK the chosen style replaces it.
    void EditListStyle(int Index);

    // The toolbar's operations on the page shown.
    void AddStyle();
    void EditStyle();
    void DeleteStyle();
    void MoveStyle(int Delta);
    void ImportStyle();
    void ExportStyle();
    // Import and export without the file dialogs. FilterIndex: 1 XML, 2 RVF, 3 CSS.
    void ImportFile(const QString &FileName);
    void ExportFile(const QString &FileName, int FilterIndex);

    // The warning shown while a non-empty sheet lacks a paragraph, a text or a list style (empty when
    // none is missing).
    QString MissingStylesWarning() const;

    // Fired after every change the user makes.
    std::function<void(QObject *Sender)> OnChange;

    // Replaceable by hosts and tests: the name input (false = cancelled), the file dialogs (empty =
    // cancelled; the save dialog gives the chosen filter, 1-based) and the three style dialogs (true = OK).
    std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> InputHook;
    std::function<QString(const QString &Caption, const QString &Filter)> OpenFileHook;
    std::function<QString(const QString &Caption, const QString &Filter, int &FilterIndex)> SaveFileHook;
    std::function<bool(TfrmRVParaProp &Dialog)> ParaDialogHook;
    std::function<bool(TfrmRVFontProp &Dialog)> FontDialogHook;
    std::function<bool(TfrmRVListProp &Dialog)> ListDialogHook;

    QAction *actImport = nullptr;
    QAction *actExport = nullptr;
    QAction *actAdd = nullptr;
    QAction *actEdit = nullptr;
    QAction *actDelete = nullptr;
    QAction *actUp = nullptr;
    QAction *actDown = nullptr;
    QToolBar *ToolBar = nullptr;
    QLabel *WarningLine = nullptr;

    // Enables the actions for the page and node shown.
    void UpdateActions();

private:
    void buildPages();
    void fillTrees();
    void fillTree(int Tag);
    void focusStyle(int Tag, int Index);
    // Shows or hides the missing-styles warning and enables the actions.
    void showMissingStyles();
    void changed();
    void itemChanged(QTreeWidgetItem *Item, int Column);
    // The focused root style index of the page shown (-1: none); Level gets the level of a level node.
    int focusedStyle(int *Level = nullptr) const;
    int styleCount(int Tag) const;
    QString styleName(int Tag, int Index) const;

    // Read-only as asked, or while a text read only in part is shown.
    void applyReadOnly();

    RvStyleSheet m_style;
    bool m_readOnly = false;
    bool m_readOnlyAsked = false;
    bool m_partlyRead = false;
    QString m_partlyText;
    bool m_filling = false;
    std::array<QTreeWidget *, 3> m_trees{};
    std::array<QToolButton *, 3> m_pageButtons{};
    QButtonGroup *m_pageGroup = nullptr;
    QStackedWidget *m_pages = nullptr;
};
