#pragma once

#include "cards/framework/tzrderiveddbcontrol.h"

#include <QList>

class QToolButton;
class TfrmMetaData;

// The linked instances of a card in the full instance list (pages per type, create and delete commands,
// previews, states), restricted to the links in link order. The list's bar gains move up, move down and
// full-screen buttons; instances created from the list or chosen through the card become links; removed
// links may also delete their instances once the card saved (DeleteDropObjects).
class TZRDerivedMetadataControl : public TZRDerivedDBControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")
    Q_PROPERTY(bool AllowMove READ AllowMove WRITE SetAllowMove)
    Q_PROPERTY(TControlDropObjectType DeleteDropObjects READ DeleteDropObjects WRITE SetDeleteDropObjects)
    Q_PROPERTY(bool DisableCommonPage READ DisableCommonPage WRITE SetDisableCommonPage)
    Q_PROPERTY(TMetadataButtonSet VisibleButtons READ VisibleButtonSet WRITE SetVisibleButtonSet)
    Q_PROPERTY(bool ShowToolbar READ ShowToolbar WRITE SetShowToolbar)
    Q_CLASSINFO("Default:AllowMove", "True")
    Q_CLASSINFO("Default:DeleteDropObjects", "doConfirm")

public:
    enum TControlDropObjectType : int { doAlways, doConfirm, doNever };
    Q_ENUM(TControlDropObjectType)
    // The frame's buttons as a stored set (the bit of each is its place in TMetadataButton).
    enum TMetadataButtonFlag : int {
        mbPreview = 1 << 0, mbRefresh = 1 << 1, mbNew = 1 << 2, mbDelete = 1 << 3, mbCopy = 1 << 4,
        mbPaste = 1 << 5, mbSearch = 1 << 6, mbProperties = 1 << 7, mbUnlock = 1 << 8, mbPublish = 1 << 9,
        mbSchedule = 1 << 10, mbVersions = 1 << 11, mbDepends = 1 << 12, mbSaveBin = 1 << 13,
        mbSearchMode = 1 << 14, mbFilterMode = 1 << 15, mbGroupPanel = 1 << 16, mbFooter = 1 << 17,
        mbAutoWidth = 1 << 18, mbAutoHeight = 1 << 19, mbCustomize = 1 << 20
    };
    Q_DECLARE_FLAGS(TMetadataButtonSet, TMetadataButtonFlag)
    Q_FLAG(TMetadataButtonSet)

    Q_INVOKABLE explicit TZRDerivedMetadataControl(qv::Component *owner);
    ~TZRDerivedMetadataControl() override;

    TControlClass GetControlClass() const override;
    qv::data::DataSource *GetDataSource() const override;
    TfrmMetaData *Frame() const;

    bool AllowMove() const { return m_allowMove; }
    void SetAllowMove(bool Value);
    TControlDropObjectType DeleteDropObjects() const { return m_deleteDropObjects; }
    void SetDeleteDropObjects(TControlDropObjectType Value) { m_deleteDropObjects = Value; }
    bool DisableCommonPage() const;
    void SetDisableCommonPage(bool Value);
    TMetadataButtonSet VisibleButtonSet() const;
    void SetVisibleButtonSet(TMetadataButtonSet Value);
    bool ShowToolbar() const;
    void SetShowToolbar(bool Value);

    QString GetCaption() const override;
    void SetCaption(const QString &Value) override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool GetModified() const override;
    void SetModified(bool Value) override;
    void AddValue(int Id, const QString &Name) override;
    void Delete(int Index) override;
    void Clear() override;
    void UpdateFinished() override;
    void Maximize() override;

    // Refills the frame with the links in link order ("0" alone when there is none); inside an update
    // block only remembered until the block ends.
    void ShowLinks();
    // Moves the current row's link by Step places (-1 up, 1 down), wrapping around; only while the
    // frame's data set is browsing.
    void MoveLink(int Step);
    void UpdateMoveButtons();
    void MetadataKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // A new instance's id links it; 0 offers the card's choice of existing instances.
    void AddInstances(int IdInstance);
    // The frame's delete command over the chosen instances, (name, id) from the last to the first: the
    // confirmed links are removed; when their instances are to go as well, the card saves and Handled
    // turns False with only those instances left in the list, so that the frame deletes them (asking
    // about each, never one open in this client).
    void DeleteLinks(QList<QPair<QString, int>> &Instances, bool &Handled);
    void GetBackLink(QString &AttribAlias, int &IdInstance) const;
    // The key the frame keeps its layout under.
    QString FrameLayoutKey() const;

    QToolButton *MoveUpButton() const { return m_btnUp; }
    QToolButton *MoveDownButton() const { return m_btnDown; }
    QToolButton *FullScreenButton() const { return m_btnFull; }

protected:
    void Initialize() override;
    void CreateControl() override;

private:
    QString m_caption;
    bool m_modified = false;
    bool m_pendingShow = false;
    bool m_frameOpen = false;
    bool m_batch = false;
    bool m_allowMove = true;
    TControlDropObjectType m_deleteDropObjects = doConfirm;
    QToolButton *m_btnUp = nullptr;
    QToolButton *m_btnDown = nullptr;
    QToolButton *m_btnFull = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TZRDerivedMetadataControl::TMetadataButtonSet)

// Registers the control in the card control registry (several links).
void RegisterDerivedMetadataControl();
