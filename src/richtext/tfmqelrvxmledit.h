#pragma once

#include "platform/richview/rvstylesheet.h"

#include <QColor>
#include <QCursor>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class RvData;
class QMenu;
class QToolBar;
class RvEdit;
class RvfCommands;
class TQELRVAttribute;
class TRvfLinkGroup;
class TRvfSideBar;
struct RvItem;
struct RvXmlReadResult;
namespace qv {
class Component;
class TRVFPanelControl;
} // namespace qv

// The host's side of the content editor. The editor knows neither cards nor the database: it asks
// and tells its host through three callbacks, each with the host's own user data and the editor as
// Sender.
//
// RequestCallback: the editor asks for something by Kind (0 a picture, 1 the edited instance's id,
// 2 content of another instance, 3 the edited instance's base type, 5 the card control of Alias, 6 open
// a picture's instance). Id and Value are in and out; a card control comes back in Value as a QObject
// pointer, a list of chosen ids as a QList<int> in Value.
// ValueCallback: during a save, the values of pictures (Kind 0) and attributes (Kind 4); Id may be
// AnnounceMark.
// SaveCallback: Kind 0 delivers the saved text and its HTML body, Kind 1 that the save finished.
using TRVRequestCallback =
    std::function<void(void *UserData, QObject *Sender, int Kind, QVariant &Value, qint64 &Id, const QString &Alias)>;
using TRVValueCallback = TRVRequestCallback;
using TRVSaveCallback =
    std::function<void(void *UserData, QObject *Sender, const QString &XMLText, int Kind, const QString &HTMLText)>;
// The Id of a value callback that announces what follows.
constexpr qint64 AnnounceMark = 0x80000001;

class TfmQELRVXMLEdit;
// Makes the editor window (the default makes a TfmQELRVXMLEdit).
using TRVEditorClass = std::function<TfmQELRVXMLEdit *(QWidget *Owner)>;

// The window in which rich text is written: the editor with menus, bars and actions, the attribute
// side bar, placeholder handling, the format painter and the style combos.
class TfmQELRVXMLEdit : public QMainWindow {
    Q_OBJECT
public:
    enum Category { None, Modify, Symbol };
    // The background of placeholder text (a pale yellow).
    static QColor PlaceholderColor() { return QColor(255, 255, 168); }
    // The registry key of the editor's options (section "Actions").
    static QString SettingsKey();
    // The picture of the side bar's links (set by the application; none: no picture).
    static std::function<QIcon()> LinkIconHook;

    explicit TfmQELRVXMLEdit(QWidget *parent = nullptr);
    ~TfmQELRVXMLEdit() override;

    // ---- state (see EditRichText) ----
    // The text given to the editor is itself a change not yet saved (a restored recovery copy): the
    // editor opens changed, and no undo takes it back to unchanged.
    bool LoadedAsChange = false;
    QStringList ConverterSettings;
    bool RefreshPosted = false;
    bool Closing = false;
    bool ReadOnly = false;
    QStringList ReplaceChars;
    TRVSaveCallback SaveCallback;
    void *SaveData = nullptr;
    bool IgnoreProtect = false;
    TRVRequestCallback RequestCallback;
    void *RequestData = nullptr;
    TRVValueCallback ValueCallback;
    void *ValueData = nullptr;
    bool HtmlMode = false;
    bool AllowPictures = false;

    RvEdit *Editor() const { return m_edit; }
    RvfCommands *Commands() const { return m_commands; }
    TRvfSideBar *SideBar() const { return m_sideBar; }
    TRvfLinkGroup *InsertGroup() const { return m_insertGroup; }
    TRvfLinkGroup *DocAttributesGroup() const { return m_docGroup; }
    QList<TRvfLinkGroup *> InsertBarGroups() const;
    QMenu *InsertMenu() const { return m_insertMenu; }
    QMenu *AttributeMenu() const { return m_attributeMenu; }
    QToolBar *SpecialBar() const { return m_specialBar; }
    QToolBar *StandardBar() const { return m_standardBar; }
    QToolBar *TableBar() const { return m_tableBar; }
    QComboBox *ParaStyleCombo() const { return m_paraCombo; }
    QComboBox *TextStyleCombo() const { return m_textCombo; }
    QComboBox *ListStyleCombo() const { return m_listCombo; }
    QComboBox *EditorColorCombo() const { return m_colorCombo; }
    QLabel *PositionField() const { return m_posLabel; }
    QLabel *HintField() const { return m_hintLabel; }

    // The actions by caption (the first one with it; captions keep their "&"), and every action.
    QAction *ActionByCaption(const QString &caption) const;
    QList<QAction *> AllActions() const { return m_allActions; }
    static Category ActionCategory(const QAction *action);
    QAction *UndoAction() const { return m_undo; }
    QAction *RedoAction() const { return m_redo; }
    QAction *SaveAction() const { return m_save; }
    QAction *FormatPainterAction() const { return m_painter; }
    QAction *HighlightAction() const { return m_highlight; }
    QAction *ShowAllAction() const { return m_showAll; }
    QAction *EditAttributeAction() const { return m_editAttrib; }
    QAction *ChangeAttributeAction() const { return m_changeAttrib; }
    QAction *ClearAttributeAction() const { return m_clearAttrib; }
    QAction *ListLevelUpAction() const { return m_levelUp; }
    QAction *ListLevelDownAction() const { return m_levelDown; }
    QAction *CheckpointAction() const { return m_checkpoint; }
    QAction *HyperlinkAction() const;
    QAction *HtmlCodeAction() const { return m_htmlCode; }
    QAction *ContentsAction() const { return m_contents; }
    QAction *TakeContentAction() const { return m_takeContent; }
    QAction *StoredPictureAction() const { return m_storedPicture; }
    // The 22 special characters in table order, and the eight hidden Unicode characters.
    QList<QAction *> SpecialCharActions() const { return m_specialChars; }
    QList<QAction *> UnicodeCharActions() const { return m_unicodeChars; }
    // The character a special-character action inserts.
    static QChar SpecialCharOf(const QAction *action);

    // ---- set-up by EditRichText ----
    void SetStyleSheet(const RvStyleSheet &sheet);
    // Hides the attribute list, the side bar and the placeholder actions.
    void HideAttributes();
    void ApplyPictureMode();
    // Clears the editor and loads a stored text; the load warnings are shown in one box. A text the
    // format reads only in part opens read-only.
    void LoadDocument(const QString &text);
    // The warning box text of a load (empty when there is nothing to say).
    static QString LoadWarningText(const RvXmlReadResult &result);

    // Shows the window modally (maximised) and returns when it closed.
    virtual void ShowModal();

    // ---- operations ----
    void SetReadOnlyMode();
    virtual void BindPlaceholders(int FromIndex, bool CheckIt, bool MoveCaret);
    virtual void BindPlaceholder(TQELRVAttribute *P, bool CheckIt, bool MoveCaret, bool RefreshList);
    // Asks the host by kind: the Id answered (0 without a request callback), and the card control of an
    // alias (kind 5; nullptr when none).
    qint64 RequestId(int Kind);
    QObject *RequestControl(const QString &Alias);
    void RefreshDocAttributes();
    void RefreshInsertBar();
    void FillStyleCombos(bool Reformat);
    // The paragraph combo's text for a paragraph style: its name, but "Без абзаца" for the style that
    // the HTML conversion writes without a paragraph element ("empty").
    static QString ParaStyleCaption(const QString &name);
    void UpdateStyleCombos();
    void CreateStyleShortcuts();
    QList<QAction *> StyleShortcutActions() const { return m_styleShortcuts; }
    // The undo caption of a kind: "" for none, else the name of the step.
    static QString UndoCaptions(int kind);
    void UpdateUndoCaptions();
    // Saves through the host (nothing in a read-only editor).
    virtual void Save();
    // Hands the values of the container's placeholders, pictures and panels to the value callback,
    // from the last item to the first and into the cells: announce mode tells what will follow (and
    // deletes pictures never stored; their number is returned), write mode hands the values over.
    int ExchangeValues(const RvData &RVData, bool Announce);
    // A stored rich-text fragment at the caret: its placeholders are adopted and bound, the others
    // freed; the selection is restored.
    bool InsertRVXML(const QString &Text);
    // The editor's paste of its own clipboard format (false: the engine pastes as usual).
    bool PasteOwnFormat(const QMimeData *mime);
    // "Изображение...": the host chooses one picture or a list; each is inserted with its "dbId".
    void InsertStoredPictures();
    // "Взять содержимое из...": the host chooses one instance or a list; their texts are inserted.
    void TakeContent();
    // A picture item entered the document (tag and bytes through the host when it carries none).
    void StorePicture(qint64 ItemId);
    // A double click or F7 on a stored picture: the host opens its instance, then stores it again.
    void EditStoredPicture(qint64 ItemId);
    // The hyperlink dialog of the command set; Proceed tells whether to apply Tag and Text.
    void EditHyperlink(bool InsertNew, bool &Proceed, QString &Tag, QString &Text);
    // "Закладка...".
    void EditCheckpoint();
    // The saved text and its HTML body, both empty for an empty document; then SaveCallback Kind 0.
    virtual void DoSave();
    // The close question; true when the window may close.
    bool CanClose();

    // Placeholders and panels.
    TQELRVAttribute *PlaceholderOf(const RvItem &item) const;
    qv::TRVFPanelControl *PanelOf(const RvItem &item) const;
    TQELRVAttribute *PlaceholderAtCaret() const;
    // The engine's item questions.
    bool ItemQuery(const RvItem &item, int query) const;
    bool ItemStyleQuery(const RvItem &item, int query) const;
    // A double click (or F7) on an item.
    void ItemDoubleClicked(const RvItem &item);
    // Runs a placeholder action (0 edit, 1 change, 2 clear) as the queued message does.
    void PlaceholderAction(TQELRVAttribute *P, int Action);
    // The same posted, to run once the current engine event has finished.
    void PostPlaceholderAction(TQELRVAttribute *P, int Action);
    // Inserts a panel of a type ("text", "topic") at the caret, named uniquely.
    bool InsertPanel(const QString &TypeName);
    // Inserts a placeholder of a registered class through its choice dialog.
    void InsertAttributeOfClass(int ClassIndex);
    // The popup menu for the item at a viewport point (the caret item when the point is null).
    QMenu *CreatePopupMenu(const QPoint &viewportPos);

    // The format painter.
    bool FormatPainterOn() const;
    void SetFormatPainter(bool on);
    void ApplyFormatPainter(bool keepOn);

    // The options kept between sessions.
    void ReadSettings();
    void WriteSettings();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct PainterMemory {
        bool on = false;
        QCursor cursor;
        int listNo = -1;
        int listLevel = -1;
        int paraStyle = 0;
        int textStyle = 0;
        QColor cellColor; // invalid: no colour
    };

    QAction *addAction(const QString &caption, Category category, const QString &shortcut = {});
    void setCategory(QAction *action, Category category);
    void createActions();
    void createSpecialChars();
    void createMenusAndBars();
    void createSideBar();
    void insertSpecialChar(QChar ch);
    void postRefresh();
    TQELRVAttribute *takePopupPlaceholder();
    void applyComboStyle(int which);
    void updateActionsState();
    void updateListLevelActions();
    void caretParagraphList(int &listNo, int &level) const;
    void chooseEditorColor(int index);
    void onJump(const RvItem &item);
    void onLinkEntered(const RvItem &item);
    void onItemInserted(qint64 id);
    void updatePosition();
    void onItemEntered(qint64 id);
    void bindPanel(qv::TRVFPanelControl *panel);
    struct RvXmlReadOptions editorReadOptions();
    QString exchangeAlias(TQELRVAttribute *P) const;
    void callValue(int Kind, qint64 Id, const QString &Alias, const QVariant &Value);
    qint64 requestPicture(qint64 Id, QVariant &Value);
    // Offers a picture without an id to the host for storage; true when the host stored it.
    bool offerPicture(qint64 ItemId);

    RvEdit *m_edit = nullptr;
    RvfCommands *m_commands = nullptr;
    qv::Component *m_panelNames = nullptr;
    TRvfSideBar *m_sideBar = nullptr;
    TRvfLinkGroup *m_insertGroup = nullptr;
    TRvfLinkGroup *m_docGroup = nullptr;
    class TRvfLinkBar *m_innerBar = nullptr;
    QMenu *m_insertMenu = nullptr;
    QMenu *m_attributeMenu = nullptr;
    QToolBar *m_standardBar = nullptr;
    QToolBar *m_specialBar = nullptr;
    QToolBar *m_tableBar = nullptr;
    QComboBox *m_paraCombo = nullptr;
    QComboBox *m_textCombo = nullptr;
    QComboBox *m_listCombo = nullptr;
    QComboBox *m_colorCombo = nullptr;
    QLabel *m_posLabel = nullptr;
    QLabel *m_hintLabel = nullptr;
    QList<QAction *> m_allActions;
    QList<QAction *> m_specialChars;
    QList<QAction *> m_unicodeChars;
    QList<QAction *> m_styleShortcuts;
    QAction *m_undo = nullptr, *m_redo = nullptr, *m_save = nullptr, *m_exit = nullptr, *m_selectAll = nullptr;
    QAction *m_storedPicture = nullptr, *m_levelUp = nullptr, *m_levelDown = nullptr, *m_checkpoint = nullptr;
    QAction *m_lineBreak = nullptr, *m_htmlCode = nullptr, *m_contents = nullptr, *m_painter = nullptr;
    QAction *m_takeContent = nullptr, *m_highlight = nullptr, *m_editAttrib = nullptr, *m_changeAttrib = nullptr;
    QAction *m_clearAttrib = nullptr, *m_showAll = nullptr;
    QPointer<TQELRVAttribute> m_popupPlaceholder;
    PainterMemory m_painterMemory;
    bool m_muteCombos = false;
    bool m_closeAccepted = false;
    QStringList m_announced;
    bool m_loading = false;
    bool m_placingPicture = false;
};

// Opens the content editor on a stored text and a style sheet, modally; the results reach the host
// only through the callbacks. Raises "Должно быть указано хотя бы по одному стилю шрифта, параграфа и
// списка" before any window exists when the sheet lacks a text, a paragraph or a list style.
void EditRichText(const QString &Caption, bool ReadOnly, const QString &RVXMLText, const QStringList &ConverterSettings,
                  const TRVEditorClass &EditorClass, bool HtmlMode, bool IgnoreProtect, const QStringList &ReplaceChars,
                  bool HideAttributes, const RvStyleSheet &Style, const TRVValueCallback &ValueCallback,
                  void *ValueData, const TRVRequestCallback &RequestCallback, void *RequestData, bool AllowPictures,
                  const TRVSaveCallback &SaveCallback, void *SaveData);

// The style sheet that LoadRVStyle attached to a style object (nullptr when none).
RvStyleSheet *RVStyleSheetOf(QObject *Style);
// Loads a style sheet from a stored rich text (styles replaced) into a style object and makes the first
// Unicode text style the default. Malformed text raises.
void LoadRVStyle(QObject *Style, const QString &Text);
