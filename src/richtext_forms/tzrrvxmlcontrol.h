#pragma once

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrattributecontrol.h"
#include "platform/richview/rvstylesheet.h"
#include "richtext_forms/rvrecoveryfiles.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class RvEdit;
class RvDocument;
struct RvXmlReadOptions;
class TZRDerivedControl;

// The card control of a rich-text attribute: a read-only view of the stored text that opens the content
// editor on a double click and answers the editor's requests from the card. Its style sheet comes from
// the style instance linked in StyleControl (attribute StyleAlias of that instance); pictures are the
// instances linked in GraphicControl (attribute GraphicAlias), fetched by the "dbId" of their tag.
//
// Every editor save leaves a recovery copy of the text in the temporary folder until the card has saved
// the instance; the next opening after a fresh load offers it. An unsaved instance's copy has a name of
// this control's own, so that two new cards never share one.
class TZRRVXMLControl : public TZRAttributeControl, public IZRRichTextCardControl {
    Q_OBJECT
    Q_PROPERTY(QStringList ReplaceChars READ ReplaceChars WRITE SetReplaceChars)
    Q_PROPERTY(bool CanAddPictures READ CanAddPictures WRITE SetCanAddPictures)
    Q_PROPERTY(TZRDerivedControl *GraphicControl READ GraphicControl WRITE SetGraphicControl)
    Q_PROPERTY(QString GraphicAlias READ GraphicAlias WRITE SetGraphicAlias)
    Q_PROPERTY(QString TextAlias READ TextAlias WRITE SetTextAlias)
    Q_PROPERTY(QString TextTypeAlias READ TextTypeAlias WRITE SetTextTypeAlias)
    Q_PROPERTY(QString TextBrowseTypeAlias READ TextBrowseTypeAlias WRITE SetTextBrowseTypeAlias)
    Q_PROPERTY(TZRDerivedControl *StyleControl READ StyleControl WRITE SetStyleControl)
    Q_PROPERTY(QString StyleAlias READ StyleAlias WRITE SetStyleAlias)
    Q_PROPERTY(bool ShowGraphic READ ShowGraphic WRITE SetShowGraphic)
    Q_PROPERTY(bool DisableAttribInsert READ DisableAttribInsert WRITE SetDisableAttribInsert)

public:
    // The event number posted by a double click on the view; it opens the editor.
    static constexpr int OpenEditorMessage = 1489;

    Q_INVOKABLE explicit TZRRVXMLControl(qv::Component *owner);
    ~TZRRVXMLControl() override;

    // ---- published properties ----
    QStringList ReplaceChars() const { return m_replaceChars; }
    void SetReplaceChars(const QStringList &Value) { m_replaceChars = Value; }
    bool CanAddPictures() const { return m_canAddPictures; }
    void SetCanAddPictures(bool Value) { m_canAddPictures = Value; }
    TZRDerivedControl *GraphicControl() const { return m_graphicControl; }
    void SetGraphicControl(TZRDerivedControl *Value);
    QString GraphicAlias() const { return m_graphicAlias; }
    void SetGraphicAlias(const QString &Value) { m_graphicAlias = Value; }
    // The control's own attribute alias while none is set.
    QString TextAlias() const;
    void SetTextAlias(const QString &Value) { m_textAlias = Value; }
    QString TextTypeAlias() const override { return m_textTypeAlias; }
    void SetTextTypeAlias(const QString &Value) { m_textTypeAlias = Value; }
    QString TextBrowseTypeAlias() const override { return m_textBrowseTypeAlias; }
    void SetTextBrowseTypeAlias(const QString &Value) { m_textBrowseTypeAlias = Value; }
    TZRDerivedControl *StyleControl() const { return m_styleControl; }
    void SetStyleControl(TZRDerivedControl *Value) { m_styleControl = Value; }
    QString StyleAlias() const { return m_styleAlias; }
    void SetStyleAlias(const QString &Value) { m_styleAlias = Value; }
    bool ShowGraphic() const { return m_showGraphic; }
    void SetShowGraphic(bool Value) { m_showGraphic = Value; }
    bool DisableAttribInsert() const { return m_disableAttribInsert; }
    void SetDisableAttribInsert(bool Value) { m_disableAttribInsert = Value; }

    // ---- the control hierarchy ----
    TControlClass GetControlClass() const override;
    void ControlChanged(TZRBaseControl *Sender) override;
    bool GetReadOnly() const override { return m_readOnly; }
    void SetReadOnly(bool Value) override { m_readOnly = Value; }
    bool GetModified() const override { return m_modified; }
    void SetIdInstance(int Id) override;
    void AfterSave() override;
    // The card has loaded every control: placeholders of attributes loaded after this one are bound again.
    void UpdateFinished() override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;

    // ---- the card's side ----
    void SetConverterSettings(const QStringList *Settings) override;
    QString RichStorageText() const override { return m_valueText; }
    // The prepared HTML; made from the value when the editor left none.
    QString RichHtmlText() override;

    // ---- operations ----
    // Reads the style text of the linked style instance into the style sheet, then the content (unless
    // SkipContent). Raises without StyleControl; nothing linked leaves the sheet empty.
    void LoadStyle(bool SkipContent);
    // Reads the value into the view and binds its placeholders.
    void LoadContent();
    // The content editor over the value (what a double click opens).
    void OpenEditor();
    // The editor's callbacks.
    void AnswerRequest(int Kind, QVariant &Value, qint64 &Id, const QString &Alias);
    void TakeValues(int Kind, QVariant &Value, qint64 &Id, const QString &Alias);
    void EditorSaved(const QString &XMLText, int Kind, const QString &HTMLText);
    // Where the editor's saves are kept until the card saved the instance: in the folder of the server,
    // database and login of the connection (RecoveryOrigin), so that the copy is offered only there.
    QString RecoveryFileName() const;
    // The server, database and login the control's value came from (remembered at the first look, the
    // connection being open then).
    rvrecovery::Origin RecoveryOrigin() const;

    RvEdit *View() const;
    const RvStyleSheet &StyleSheet() const { return m_sheet; }
    QString ValueText() const { return m_valueText; }
    QString HTMLText() const { return m_htmlText; }
    const QStringList &ConverterSettings() const { return m_converterSettings; }
    bool ValueFreshlySet() const { return m_valueFreshlySet; }
    // Whether the value's text is in a form this program does not read.
    bool Unreadable() const { return m_unreadable; }

protected:
    void CreateControl() override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the user is told of a text in a form this program does not read.
    QString UnreadableText() const;
    // Reads the value's text into Doc (with the view's read options when given); a text this program does
    // not read is marked and told.
    void ReadValueText(RvDocument &Doc, const RvXmlReadOptions *Options = nullptr);
    void bindViewPlaceholders();
    void fetchPicture(qint64 itemId, const QString &tag);
    QString htmlFromValue() const;

    QStringList m_replaceChars;
    bool m_canAddPictures = false;
    QPointer<TZRDerivedControl> m_graphicControl;
    QString m_graphicAlias;
    QString m_textAlias;
    QString m_textTypeAlias;
    QString m_textBrowseTypeAlias;
    QPointer<TZRDerivedControl> m_styleControl;
    QString m_styleAlias;
    bool m_showGraphic = false;
    bool m_disableAttribInsert = false;

    QString m_valueText;
    QString m_htmlText;
    RvStyleSheet m_sheet;
    QObject *m_styleObject = nullptr;
    QStringList m_converterSettings;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_inSaveCallback = false;
    bool m_valueFreshlySet = false;
    // The value's text is in a form this program does not read (another program's): nothing of it is
    // shown, no editor opens on it, and nothing is written over it; the user is told once per value.
    bool m_unreadable = false;
    bool m_unreadableTold = false;
    // The part of an unsaved instance's recovery name that belongs to this control alone.
    QString m_newKey;
    mutable rvrecovery::Origin m_origin;
    // How the view reads the value (placeholders, panels, pictures by id).
    std::unique_ptr<RvXmlReadOptions> m_readOptions;
};

// Registers the rich-text attribute control with the card's control classes. Called at start-up.
void RegisterRVXMLControl();
