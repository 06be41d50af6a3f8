#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class BaseTypeDocument;
class QAction;
class QDomElement;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class TDesignDataItem;
namespace qv {
class Component;
}
class QTabWidget;
class QToolBar;
class TBaseAttrib;
class TBaseMethod;
class TDerivedAttrib;
class TQELADOQuery;

namespace qv::data {
class Connection;
class DataSource;
class Query;
class StoredProc;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
class DBLookupComboBox;
class TreeList;
class TreeListNode;
} // namespace qv::grid

// The card of one base type ("Базовый тип"): general data and icons, the instance-list settings, the
// base attributes, related attributes and methods, and the roles that may work with the type. The type
// travels as a base-type document: the card loads it through the data module, keeps it, rewrites only
// the parts the user changed and hands it back; icons, the duplicates switch and the card row are
// written through data sets of the card's own. A save is one transaction on the main connection, so a
// failure anywhere stores nothing and keeps every edit.
//
// While an editable card shows a stored type it holds the type's check-out; it gives it back when the
// id changes and when the card closes. A failed check-out switches the card to view-only mode.
class TfmTypeCard : public QDialog {
    Q_OBJECT
public:
    // The change flags, one bit each.
    enum Change : unsigned char {
        chGeneral = 1,
        chBaseAttribs = 2,
        chDerivedAttribs = 4,
        chMethods = 8,
        chIcons = 16,
        chLayouts = 32,
        chDuplicates = 64,
    };
    static constexpr unsigned char DocumentChanges = chGeneral | chBaseAttribs | chDerivedAttribs | chMethods;

    explicit TfmTypeCard(QWidget *parent = nullptr);
    ~TfmTypeCard() override;

    // -1 after creation, 0 while a new type is edited, the stored id otherwise.
    int IdBaseType = -1;
    bool ReadOnly = false;
    unsigned char Changes = 0;
    // The layout texts of the type's card row (read and written by the layouts part).
    QString CardControls;
    QString PreviewCardControls;
    QString ListControls;

    // ---- controls
    QTabWidget *PageControl;
    QWidget *tsGeneral;
    QWidget *tsBaseAttribs;
    QWidget *tsDerivedAttribs;
    QWidget *tsMethods;
    QWidget *tsUsers;
    QLineEdit *edName;
    QLineEdit *edAlias;
    qv::grid::DBLookupComboBox *edGroup;
    QPlainTextEdit *edDescr;
    QComboBox *edOpen;
    QComboBox *edClose;
    QPushButton *btnCopyToClose;
    QPushButton *btnCopyToOpen;
    QPushButton *btnSelectOpen;
    QPushButton *btnSelectClose;
    QGroupBox *gbCard;   // " Карточка экземпляра " (its controls belong to the layouts part)
    QGroupBox *gbList;   // " Список экземпляров "
    // " Карточка экземпляра " and " Список экземпляров " (the layouts part)
    QCheckBox *edCard;
    QComboBox *edStyle;
    QLabel *lbStyle;
    QSpinBox *edWidth;
    QLabel *lbWidth;
    QSpinBox *edHeight;
    QLabel *lbHeight;
    QPushButton *BtnPreview;
    QPushButton *BtnDesign;
    QPushButton *BtnDABrowse;
    QPushButton *BtnDesPrev;
    QPushButton *BtnDesList;
    QCheckBox *edDupl;
    QCheckBox *edIgnoreCheckOut;
    qv::grid::TreeList *BaseTree;
    qv::grid::TreeList *DerivedTree;
    qv::grid::TreeList *MethodTree;
    qv::grid::DBGrid *RoleGrid;
    QToolBar *RoleToolBar;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QPushButton *btnApply;
    QLabel *pState;
    QLabel *pKod;

    // ---- actions
    QAction *aAddBase;
    QAction *aEditBase;
    QAction *aDeleteBase;
    QAction *aAddDerived;
    QAction *aEditDerived;
    QAction *aDeleteDerived;
    QAction *aAddMethod;
    QAction *aEditMethod;
    QAction *aDeleteMethod;
    QAction *aExecMethod;
    QAction *aShowPreview;
    QAction *aDABrowse;

    // ---- data sets (main connection)
    qv::data::Query *spGroups;
    qv::data::Query *AttribTypes;
    qv::data::Query *BaseTypes;
    qv::data::Query *spRelat;
    TQELADOQuery *spIcon;
    qv::data::StoredProc *spDupl;
    TQELADOQuery *UserGroups;
    TQELADOQuery *spCard; // the type's card row in vw_APP_InstanceCards
    qv::data::Query *AvGroups;
    qv::data::DataSource *dsGroups;
    qv::data::DataSource *dsAttribTypes;
    qv::data::DataSource *dsBaseTypes;
    qv::data::DataSource *dsRelat;
    qv::data::DataSource *dsUserGroups;

    // ---- operations
    void SetIdBaseType(int Id);
    void ReloadType();
    void LoadIcons();
    void FillIconPickers();
    void SetGroup(int Id);
    // The id of the group the look-up stands on (0 when none).
    int GroupId() const;
    // The id a picker shows (0 when empty or not a number).
    static int PickerId(const QComboBox *Picker);
    void SetPickerId(QComboBox *Picker, int Id);
    // "Выбрать иконку..." of the open (true) or closed picker.
    void ChooseIcon(bool Open);

    // Row (nullptr: a new item). True when the dialog was accepted.
    bool EditBaseAttrib(qv::grid::TreeListNode *Row);
    bool EditDerivedAttrib(qv::grid::TreeListNode *Row);
    bool EditMethod(qv::grid::TreeListNode *Row);
    void DeleteBaseAttrib();
    void DeleteDerivedAttrib();
    void DeleteMethod();
    void ExecMethod();

    // Yes/No/Cancel when something changed: Cancel raises the silent abort, Yes saves.
    void AskSaveChanges();
    void SaveType();
    void SetReadOnlyMode();
    void UpdateActions();
    void MarkChanged(unsigned char Flags);

    // ---- the layouts part: the card row, the designers and the preview of a card
    // Reads the card row of the type (LoadCardSettings by default).
    void ReadCardSettings();
    // The layouts step of the save, inside the save's transaction (SaveCardSettings by default).
    void WriteCardSettings(int NewId);
    // The card designer on a layout text; true (and layouts marked) when the designer returned a change.
    bool DesignCardLayout(QString &LayoutText, int &Width, int &Height);
    // The designer's data items for the type, in the order the designer lists them (the caller owns them).
    QList<TDesignDataItem *> CardDesignItems();
    // The designer's callbacks: a control was placed for an item; whether a control shows an item.
    void OnControlInserted(qv::Component *Control, TDesignDataItem *Item);
    bool IsControlBound(qv::Component *Control, TDesignDataItem *Item);
    // The buttons of the two groups.
    void DesignCardClick();
    void DesignPreviewClick();
    void DesignListClick();
    void PreviewCardClick();
    void DABrowseClick();
    // Enables the controls of the two groups after a load or a change.
    void UpdateCardControls();
    // The card designer and the browse setup (DesignCard and ShowDerivedBrowseSetup by default).
    std::function<bool(QString &LayoutText, int &Width, int &Height, const QList<TDesignDataItem *> &Items)> RunCardDesigner;
    std::function<void(int IdInstanceCard, bool ReadOnly)> RunBrowseSetup;

    // The item objects of the rows, in display order.
    QList<const TBaseAttrib *> BaseAttribs() const;
    QList<const TDerivedAttrib *> DerivedAttribs() const;
    QList<const TBaseMethod *> Methods() const;
    TBaseAttrib *BaseAttribOf(const qv::grid::TreeListNode *Row) const;
    TDerivedAttrib *DerivedAttribOf(const qv::grid::TreeListNode *Row) const;
    TBaseMethod *MethodOf(const qv::grid::TreeListNode *Row) const;

    const BaseTypeDocument *Document() const { return m_doc.get(); }
    // "Software\Quorvane\2.0\Application\Layout".
    static QString PreviewKey();

    // Hooks of the card's surroundings (tests replace them).
    // Shows a dialog modally (exec by default).
    std::function<int(QDialog &)> ExecDialog;
    // The base-type controller's store call (the data module's by default); returns the id.
    std::function<int(const QString &XML)> ApplyXML;
    // The layouts part of the card: reading and writing the card row and the card's settings.
    std::function<void()> LoadCardSettings;
    std::function<void(int NewId)> SaveCardSettings;
    // The record picker of the role grid (SelectFromQuery by default).
    std::function<bool(qv::data::Query *Query, const QString &Caption)> PickRecord;
    // The icon chooser (SelectIcon by default): true with the chosen id.
    std::function<bool(int &IdIcon)> ChooseIconId;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createData();
    void createCardData();
    void createLayoutControls(QWidget *page);
    void createActions();
    void createControls();
    QWidget *createGeneralPage();
    qv::grid::TreeList *createList(QWidget *page, const char *name, const QStringList &captions, int image,
                                   const QList<QAction *> &actions);
    QWidget *createUsersPage();
    void clearList(qv::grid::TreeList *List);
    // The focused row after the question Question + ' "<name>"?'; marks Flag.
    void deleteFocusedRow(qv::grid::TreeList *List, const QString &Question, unsigned char Flag);
    template <class Item> QList<const Item *> rowObjects(const qv::grid::TreeList *List) const;
    void rebuildBaseAttribs(const QDomElement &Element);
    void rebuildDerivedAttribs(const QDomElement &Element);
    void rebuildMethods(const QDomElement &Element);
    void showBaseAttribRow(qv::grid::TreeListNode *Row);
    void showDerivedAttribRow(qv::grid::TreeListNode *Row);
    void showMethodRow(qv::grid::TreeListNode *Row);
    void iconChanged(bool Open);
    void readPreviewSettings();
    void writePreviewSettings();
    void storeInTransaction(int &NewId);
    void checkRequired(QWidget *Control, bool Empty, const QString &FieldName);
    void userGroupsBeforeInsert();
    void userGroupsAfterInsert();
    void writeDebugFile(const QString &Name) const;

    std::unique_ptr<BaseTypeDocument> m_doc;
    bool m_loading = false;
    bool m_closing = false;
    bool m_closeChecked = false;
};

// Opens the card of a base type modally: id 0 for a new type (IdBaseTypeGroup, when above 0, becomes its
// group), ReadOnly for a view-only card. A type locked by another login opens view-only unless the user
// unlocks it; Cancel in that question opens nothing.
void ShowTypeCard(int IdBaseType, int IdBaseTypeGroup, bool ReadOnly);
// Runs on the card right before it is shown modally (tests look at it and close it through it).
extern std::function<void(TfmTypeCard &)> OnTypeCardShown;
