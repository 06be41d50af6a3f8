#pragma once

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvxml.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class RvEdit;
struct RvNewItem;

// The storage side of a placeholder under the names the stored format uses.
using IQELRVCustomData = IRvXmlCustomData;

// An attribute placeholder in rich text: shows the current value of an attribute as ordinary items of
// the document (one text item per line, one picture, or the items of a rich-text value), keeps them in
// step when the value changes, gives its value to the other placeholders of the same attribute in the
// view, is written under "customdata" and rebuilt when the document is read.
//
// Its owner is the rich view (an RvView/RvEdit, or the RvDocument itself for documents without a
// window); it joins the document's placeholder list when created and leaves it when destroyed. It is
// freed with its last item (DetachItem), with the view, or by CheckAttribute.
//
// A picture value is kept in ValueText as its bytes, one character (0-255) per byte.
class TQELRVAttribute : public QObject, public IQELRVItemOwner, public IQELRVCustomData {
    Q_OBJECT
    Q_PROPERTY(bool protect READ protect WRITE setProtect)
    Q_PROPERTY(QString AttribAlias READ attribAlias WRITE SetAttribAlias)

public:
    explicit TQELRVAttribute(QObject *view = nullptr);
    ~TQELRVAttribute() override;

    bool Loading = false;
    bool Propagating = false;
    int IdInstance = 0;
    int IdBaseType = 0;
    QString ValueText;
    QString DisplayText;
    bool UpdateLocked = false;
    bool Refreshing = false;
    bool Changed = false;
    quint8 ValueKind = 0; // 0 text, 1 picture, 2 rich text
    QList<qint64> Items;  // engine item ids, in document order
    RvData RVData;
    bool Removed = false;

    bool protect() const { return m_protect; }
    void setProtect(bool value) { m_protect = value; }
    QString attribAlias() const { return m_attribAlias; }

    // ---- the virtual operations, in their fixed order ----
    virtual bool IsEmpty() const;
    virtual void SetAttribAlias(const QString &alias);
    virtual void CopyValueTo(TQELRVAttribute *peer, bool force);
    virtual bool IsSameAttribute(const TQELRVAttribute *other) const;
    virtual QString GetKindCaption() const = 0;
    virtual bool IsInsertable() const { return true; }
    virtual bool CheckAttribute() { return true; }
    virtual void ClearValue();
    virtual bool EditValue() { return false; }
    virtual bool ChangeValue() { return false; }
    virtual QString GetChangeCaption() const { return {}; }
    virtual bool HasGroups() const { return false; }
    virtual void FillGroups(int /*idBaseType*/, QList<QPair<QString, int>> & /*items*/) const {}
    virtual void FillAttributeList(int /*idBaseType*/, int /*group*/, QList<QPair<QString, int>> & /*items*/) const {}
    virtual bool GetBoundAlias(QString & /*alias*/) const { return false; }
    virtual QVariant GetValue() const { return QVariant::fromValue(nullptr); }
    virtual bool ChooseAttribute() { return false; }
    virtual void InsertItem();
    virtual bool IsRichTextValue() const { return ValueKind == 2; }
    virtual void BindControl(QObject * /*control*/) {}
    virtual void RefreshItems() {}
    virtual void AssignAttribute(int /*group*/, int /*id*/) {}
    // True for a placeholder that changes its card control itself (a save hands it no value).
    virtual bool EditsCardDirectly() const { return false; }

    // ---- value and rendering ----
    // Unless propagating or unchanged: stores the value, renders it and gives it to the peers.
    void SetValueText(const QString &text);
    void SetValueBytes(const QByteArray &bytes) { SetValueText(QString::fromLatin1(bytes)); }
    QByteArray ValueBytes() const { return ValueText.toLatin1(); }
    // The caption shown while there is no value.
    void SetDisplayText(const QString &text);
    // A new base type of the edited instance; when the attribute is gone from it, the placeholder frees
    // itself and a SilentAbort is raised.
    void SetIdBaseType(int id);
    // Gives the value to every other placeholder of the same attribute in the view.
    void PropagateValue(bool force);
    bool IsUpdateLocked() const { return UpdateLocked; }
    // Rebuilds the items from the value (only when the placeholder has its RVData).
    void Render();
    // A new item for the value: a picture for a picture value, else a text item in the style.
    RvNewItem CreateItem(int styleNo, bool sameLine, int paraNo) const;
    // Inserts a rendering item at a position: through the editor's undo when the view is editable and
    // not locked, directly otherwise. Errors other than a silent abort are shown ("Ошибка").
    RvItem InsertRenderItem(const RvNewItem &item, int position);
    void MoveCaretAfter();
    void SelectItems();
    QString GetChangeState(bool &changed) const;
    void ClearChanged() { Changed = false; }
    // The published properties of the class (not those of QObject) with non-default values, in
    // declaration order, as "name=value".
    QStringList GetPropertyLines() const;
    // Reads the value as stored rich text into the document (on the view's styles, names mapped).
    void LoadValueIntoEditor(RvDocument &document) const;
    // An item is destroyed: it is dropped; the placeholder frees itself with its last item.
    void DetachItem(qint64 id);
    // Items left the document for the undo list / came back (the editor's item events).
    void ItemsMovedToUndo();
    void ItemsCameBack(const RvData &data);

    // ---- engine interface ----
    void AttachItem(const RvItem &item, const RvData &data) override;
    void SetItemsStyle(const RvData &data, int styleNo) override;
    int GetStoredIndex(const QList<QObject *> &list, int index) override;
    bool HasValue() const override { return !ValueText.isEmpty(); }

    // ---- storage interface ----
    QString xmlClassName() const override;
    bool xmlIsEmpty() const override { return IsEmpty(); }
    QList<QPair<QString, QString>> xmlAttributes() const override;
    void readXmlAttributes(const QList<QPair<QString, QString>> &attributes) override;

    // The document and the editor of the owning view (none when the owner has none).
    RvDocument *Document() const;
    RvEdit *Editor() const;
    // The other placeholders of the same view.
    QList<TQELRVAttribute *> Peers() const;

    // Makes the placeholders of a document follow the editor's item events (moved to the undo list,
    // back, destroyed).
    static void FollowEditorItems(RvEdit *editor);

private:
    // The document whose placeholder list the placeholder joined (it leaves it at the end).
    QPointer<RvDocument> m_document;
    void sortItems();
    bool m_protect = false;
    QString m_attribAlias;
};

// The placeholder classes: registered at start-up (the editor indexes this list), created by name when
// a document is read.
void RegisterRVAttributeClass(const QMetaObject *metaObject);
void UnregisterRVAttributeClasses();
const QList<const QMetaObject *> &GetRVAttributeClasses();
// A placeholder of a registered class (nullptr for an unknown name); its owner is the view.
TQELRVAttribute *CreateRVAttribute(const QString &className, QObject *view);
// Read options whose placeholders come from the registry, owned by the view.
RvXmlReadOptions RVAttributeReadOptions(QObject *view);
