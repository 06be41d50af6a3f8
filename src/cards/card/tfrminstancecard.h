#pragma once

#include "cards/framework/tzrderivedcontrol.h"
#include "shell/datamodule/tmodifyinfo.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolBar;
class QToolButton;
class TZRBaseControl;
class TZRBinaryControl;
class TZRComponent;

namespace qv {
class Panel;
class PageControl;
class ScrollBox;
} // namespace qv
namespace qv::data {
class Query;
}
namespace qv::xml {
class XmlDocument;
}
class QIODevice;

// The owner of a card's window that lists instances (the metadata frame): refreshes its current list
// after the card saved or published an instance.
class IZRInstanceListOwner {
public:
    virtual ~IZRInstanceListOwner() = default;
    virtual void RefreshOwnedInstanceList() = 0;
};

// What the card hands a rich-text control and asks of it: the converter settings of the data module
// (empty when the converter is off), and the base types a value chooser offers when the control stands
// for another instance's value (aliases; empty when none is set).
class IZRRichTextCardControl {
public:
    virtual ~IZRRichTextCardControl() = default;
    virtual void SetConverterSettings(const QStringList *Settings) = 0;
    virtual QString TextBrowseTypeAlias() const = 0;
    virtual QString TextTypeAlias() const = 0;
    // While the converter is on, the card saves the storage text separately (Tdm::SaveRVText, in the
    // transaction of the instance's save) and the prepared HTML as the attribute's value (Null when it
    // is blank).
    virtual QString RichStorageText() const { return QString(); }
    virtual QString RichHtmlText() { return QString(); }
};

// A related-attribute control that lets the user delete linked instances from the database (the grid
// of links): it calls the handler with the (name, id) pairs to delete.
class IZRLinkedInstanceDeleter {
public:
    using THandler = std::function<void(TZRDerivedControl *Sender, const QList<TZRDerivedControl::TDerivedValue> &Items)>;
    virtual ~IZRLinkedInstanceDeleter() = default;
    virtual void SetDeleteLinkedInstancesHandler(THandler Handler) = 0;
};

// The instance lists the card hands to OnSelectInstances and back: one line "<id>=<name>" per
// instance.
namespace CardInstanceList {
QString Entry(int Id, const QString &Name);
int Id(const QString &Line);
QString Name(const QString &Line);
} // namespace CardInstanceList

// The frame on which one instance of one base type is shown and edited: the card's controls built
// from the stored layout of the type (or a default layout when it has none or it cannot be used), bound
// to the base attributes, related attributes and links of other types to this one; the tool bar
// "Сервис", the status row "Статус" and the button row; the state actions of the instance states.
//
// Loading and saving the values, the close question and the card scripts belong to the parts of the
// card built on this frame: LoadValues, SaveValues, CheckCanClose and the other virtual operations
// below are their places. Here LoadValues only refreshes the state display.
class TfrmInstanceCard : public QWidget {
    Q_OBJECT
public:
    explicit TfrmInstanceCard(QWidget *parent = nullptr);
    ~TfrmInstanceCard() override;

    // ---- the fixed parts
    qv::Panel *pRoot = nullptr;
    QWidget *Panel2 = nullptr;
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BitBtn5 = nullptr,
                *BitBtn6 = nullptr;
    QToolBar *bService = nullptr; // "Сервис"
    QToolBar *bStatus = nullptr;  // "Статус"
    QToolButton *iStatus = nullptr;
    QToolButton *iSigned = nullptr;
    QLabel *iPublished = nullptr;
    QProgressBar *iProgress = nullptr;
    QLabel *iID = nullptr;
    QAction *aOk = nullptr, *aCancel = nullptr, *aApply = nullptr, *aRefresh = nullptr, *aVerify = nullptr,
            *aVers = nullptr, *aPreview = nullptr, *aDepend = nullptr, *aPrev = nullptr, *aNext = nullptr,
            *aInfo = nullptr, *aOkPublish = nullptr;
    qv::data::Query *spBase = nullptr;
    qv::data::Query *spDer = nullptr;
    qv::data::Query *spLinkInstances = nullptr;
    // The stored version number and time of change of the instance.
    qv::data::Query *spVersion = nullptr;

    // ---- the frame's state
    TModifyInfo ModifyInfo;
    bool MayClose = true;
    bool Busy = false;
    int IdBaseType = 0;
    int IdInstance = -1;
    bool ViewOnly = false;
    // -2 signed, -1 unknown, 0 not signed, 1 valid, 2 not valid.
    int SignatureState = -1;
    int InstanceState = -10;
    // The bound controls of the layout, in layout order; the frame frees them.
    QList<TZRBaseControl *> Controls;
    bool Modified = false;
    QString BaseTypeName;
    bool ProgressCancelled = false;
    int DerivedDocType = 0;
    int DerivedDocId = 0;
    bool PublishAllowed = false;
    QList<QAction *> StatusActions;
    int NavigationTag = 0;
    // The host's previous/next handler: with Go false only whether it can move.
    std::function<bool(bool Previous, bool Go)> Navigate;
    QString CardCaption;
    QList<TZRDerivedControl *> PendingDerived;
    bool DefaultLayout = false;
    // Set by a modal window around the card: closes it without asking again (the navigation asked).
    std::function<void()> CloseModalHost;
    // The window or frame that opened the card (a list), if any: RefreshOwnerList asks it or one of its
    // parents. A card window is no child of its opener (an MDI card is a child of the MDI area).
    QPointer<QWidget> ListOwner;
    // The card holds the lock of IdInstance: it checked the instance out and has not checked it in. A card
    // that did not get the lock (view-only, another card of this client holds it, the check-out failed)
    // never checks the instance in.
    bool CheckedOut = false;

    // The window the card lives in: the MDI child or dialog around it, else the top-level window.
    QWidget *HostWindow() const;

    // Frames of the preview of the browser answer true.
    virtual bool IsPreview() const { return false; }

    // ---- entry points
    void OpenInstance(int Id, int TypeId, bool ReadOnly);
    void SetInstanceId(int Id);
    void BuildLayout();
    void LoadLayoutText(const QString &Text);
    void WireControls();
    void BindAttributes();
    virtual void BuildDefaultLayout();
    void ClearLayout();
    TZRBaseControl *FindAttribControl(const QString &Alias, bool Derived) const;
    QString AttribAliasById(int Id, bool IsDerived);
    QString GetAttribValueText(const QString &Alias) const;
    void SetViewOnly(bool Value);
    void SetStatusActionsVisible(bool Value);
    void EnableCard(bool Value);
    // The caption text of the frame: the instance's name in double quotes for an existing instance.
    QString FrameCaption() const;
    // The size the layout asks for (the frame around it included).
    QSize sizeHint() const override;

    // ---- control events
    void HandleChanged(TZRBaseControl *Sender);
    void HandleSelectInstances(TZRDerivedControl *Sender, QStringList &List, bool Multiple);
    void SelectInstancesInto(const QString &Caption, const QString &Prompt, bool Multiple, QStringList &List,
                             int BrowseType, int Type);
    void HandleOpenLinkedInstance(TZRDerivedControl *Sender, int &Id, QString &Name);
    // Id holds an instance id, or for Text "pointer" after a multiple choice a TZRArrayValue.
    void HandleSelectValue(TZRBaseControl *Sender, TZRDerivedControl *DerivedControl, QString &Text, QVariant &Id,
                           const QString &Alias);
    void HandleAddLinkedValue(TZRBaseControl *Sender, TZRDerivedControl *DerivedControl, const QString &Text, int &Id,
                              const QString &Alias);
    void HandleDeleteLinkedInstances(TZRDerivedControl *Sender, const QList<TZRDerivedControl::TDerivedValue> &Items);
    void HandleLoadData(TZRBinaryControl *Sender, QIODevice *Stream);
    // Follows a transfer: Position < 0 or Total 0 ends it. False asks the transfer to stop.
    bool ProgressCallback(qint64 Position, qint64 Total);
    // The click on the progress item.
    void ProgressClicked();

    // ---- state display
    void RefreshStatus();
    void ShowSignature();
    void RefreshPublication(int State);
    void BuildStatusActions();
    void StatusActionUpdate(QAction *Action);
    void StatusActionExecute(QAction *Action);
    // Enables, checks and shows the actions by the rules of each.
    void UpdateActions();

    // ---- the places of the loading, saving and scripting parts of the card
    virtual void LoadValues();
    virtual void SaveValues();
    // The stored version of the instance (number and time of change; empty for a new instance), noted
    // when the card loads or saves it. A save of an instance whose stored version changed since (a save
    // from another card or another program, of this login too) is refused: the later save would replace
    // the other one unseen.
    QString StoredVersion();
    void CheckStoredVersion();
    QString LoadedVersion;
    // Fills the controls from the elements of XMLDoc (links first, then the base values).
    void ReadDocumentValues();
    // The name a link to the instance shows (asked of the data module).
    virtual QString LinkedInstanceName(int Id);
    // False aborts the change of instance or type silently.
    virtual bool CheckCanClose();
    // The close question: false keeps the card open.
    bool CanClose();
    bool ShouldPromptSave() const;
    void SaveBackLinks();
    // Adds this instance to (or removes it from) the linking attribute of the back-link row the query
    // dm->spLinks stands on, in instance IdOther, and saves IdOther. False when the removal was refused
    // or the other instance could not be saved (both shown as a warning).
    bool UpdateBackLink(int OtherType, int IdOther, const QString &OtherName, bool Remove, TZRDerivedControl *Control);
    // The stream of the binary control bound to Alias for the card's own instance, else none.
    QIODevice *ProvideDataStream(int Number, const QString &Alias);
    virtual void RefreshOwnerList();
    // Saves a linked instance of type LinkedType from the values GetValue gives (the link back to this
    // instance set by the back-link row of Sender's attribute): a new one (IdLinked 0 or less) from a
    // fresh document, an existing one from its document. IdLinked receives the saved id.
    void HandleSaveLinkedInstance(TZRDerivedControl *Sender, int LinkedType,
                                  const TZRDerivedControl::TLinkedStreamProvider &StreamProvider,
                                  const TZRDerivedControl::TLinkedValueGetter &GetValue, int &IdLinked);
    virtual void OkExecute();
    virtual void CancelExecute();
    virtual void ApplyExecute();
    virtual void OkPublishExecute();
    virtual void RefreshExecute();
    // Runs the script components of the layout marked for Event (a ZRTypes::TZRScriptAction), in the
    // order of the layout's components. A saving script that fails or is stopped stops the save
    // (ECardError with its reason).
    virtual void RunScripts(int Event);
    // The card's routines for scripts (called through PARENTFORM): their declarations, and routine
    // number Index (0..8) with its name; Proc points to a TZRScriptHostRoutine, nullptr for another Index.
    static void GetScriptDeclarations(QStringList &Declarations);
    static void GetScriptFunction(void *&Proc, QString &Name, int Index);
    // The instance shown, from loading to saving, and the other instance the card updates.
    std::unique_ptr<qv::xml::XmlDocument> XMLDoc;
    std::unique_ptr<qv::xml::XmlDocument> DerivedDOC;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createBars();
    void createButtons();
    void createQueries();
    void wireBaseControl(TZRBaseControl *Control);
    void wireDerivedControl(TZRDerivedControl *Control);
    void wireLoadData(TZRBinaryControl *Control);
    void placeRoot();
    void syncRoot();
    void adoptLayoutSize();
    void verifyExecute();
    void setStatusItem(QToolButton *Item, const QString &Text, int Image);
    TZRComponent *createDefaultControl(const QMetaObject &Class, const QString &Alias);
    bool leaveInstance();

    QWidget *m_host = nullptr;
    QString m_instanceName;
    QSize m_layoutSize{500, 300};
    bool m_progressActive = false;
    int m_statusGroupCount = 0;
    QAction *m_statusSeparator = nullptr;
    QPointer<QWidget> m_closeGuarded;
    // Above 0 while the card asks whether it may leave its instance, to close or to move (CanClose).
    int m_leavingInstance = 0;
    // Set by OpenInstance for the SetInstanceId it calls after it has left the instance.
    bool m_instanceLeft = false;
};
