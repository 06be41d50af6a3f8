#pragma once

#include "cards/framework/tzrbasecontrol.h"
#include "qel_common/data/basetype.h"

#include <QList>
#include <QPair>

#include <QStringList>

#include <functional>

class QIODevice;

// A card control holding the links of one related attribute: a list of (instance name, instance id)
// pairs. Whether a class holds one link or several (IsMultiple) decides where the class registry
// lists it; a class says so with Q_CLASSINFO("IsMultiple", "True") or "False".
class TZRDerivedControl : public TZRBaseControl {
    Q_OBJECT
public:
    using TDerivedValue = QPair<QString, int>;

    explicit TZRDerivedControl(qv::Component *owner);
    ~TZRDerivedControl() override;

    // The browse root of the linked type (from the attribute's metadata, 0 when none).
    int IdBaseTypeRoot = 0;
    std::function<void(TZRDerivedControl *Sender, QStringList &List, bool Multiple)> OnSelectInstances;
    std::function<void(TZRDerivedControl *Sender, int &IdInstance, QString &Name)> OnOpenLinkedInstance;
    // Fired by the lookup combo; the card sets neither.
    std::function<void(TZRDerivedControl *Sender)> OnCloseUp;
    std::function<void(TZRDerivedControl *Sender, int Value)> OnDropDown;
    // The value and value kind a control gives for one attribute of a linked instance it saves; false
    // when it has none for that attribute.
    using TLinkedValueGetter = std::function<bool(const QString &Alias, QVariant &Value, TBaseType &Kind)>;
    // The stream of a binary value of the linked instance being saved (by instance number and alias).
    using TLinkedStreamProvider = std::function<QIODevice *(int Number, const QString &Alias)>;
    // Asks the card to save a new (IdInstance 0) or existing linked instance of type IdBaseType from the
    // control's own values; IdInstance receives the saved instance's id.
    std::function<void(TZRDerivedControl *Sender, int IdBaseType, const TLinkedStreamProvider &StreamProvider,
                       const TLinkedValueGetter &GetValue, int &IdInstance)>
        OnSaveLinkedInstance;
    // Asks the card to remove this card's instance from the back-link of another instance (a control that
    // writes its back-links itself, Tag above 0); false when the card refused.
    std::function<bool(TZRDerivedControl *Sender, int IdOther, const QString &OtherName)> OnRemoveBackLink;

    virtual int GetItemIndex() const;
    virtual void SetItemIndex(int Index);
    virtual int GetCount() const;
    // The position of an id, -1 when absent.
    virtual int IndexOfValue(int Id) const;
    // The inner font colour: ChangedColor when modified, else the layout's; descendants keep the flag.
    virtual void SetModified(bool Value);
    // The base type of the linked instances (it hides the card's type of the base class).
    virtual void SetIdBaseType(int Id);
    // Whether the class holds several links: its "IsMultiple" class information.
    virtual bool IsMultiple() const;
    virtual bool HandlesOwnSave() const;
    virtual bool HandlesOwnLoad() const;
    // Deletes every entry, the first first, through Delete.
    virtual void Clear();
    virtual void BeforeSave();
    virtual void Delete(int Index);
    // The id at Index, -1 outside 0..Count-1.
    virtual int DerivedValue(int Index) const;
    // The name at Index, empty outside 0..Count-1.
    virtual QString DerivedName(int Index) const;
    // Appends (Name, Id); an id of 0 or less is ignored; an id already present raises qv::Exception
    // "Значение \"<name of the present entry>\" уже существует" and changes nothing.
    virtual void AddValue(int Id, const QString &Name);
    // AddValue, then marked modified and Change; an id of 0 or less is ignored.
    virtual void AddNewDerived(int Id, const QString &Name);

    // Whether a class holds several links; false for a class that does not say.
    static bool IsMultipleClass(const QMetaObject &Class);
    // Whether a class says how many links it holds.
    static bool DeclaresMultiple(const QMetaObject &Class);

    int IdBaseType() const { return m_idBaseType; }
    const QList<TDerivedValue> &Values() const { return m_values; }
    void DeleteValue(int Id);
    void SetDerivedValue(int Index, int Id);
    void SetDerivedName(int Index, const QString &Name);

    bool IsNull() const override;
    bool ValidateValue() override;

private:
    int m_idBaseType = 0;
    QList<TDerivedValue> m_values;
};
