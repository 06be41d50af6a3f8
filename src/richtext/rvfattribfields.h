#pragma once

#include "richtext/rvfpanelcontrol.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qv {

// An attribute as the application's metadata knows it (what the lookups below give).
struct TRVAttribInfo {
    QString Name;
    int IdBaseTypeDerived = 0;
    int IdBaseTypeRoot = 0;
};

// What the insert-attribute dialog asks and answers (EditNew of the attribute fields).
struct TRVInsertAttribChoice {
    QString Alias;
    bool Locked = false;
    QString GroupName;
    QString DisplayAlias;
};

// An attribute field: shows (and edits) the value of an attribute of the instance. Its alias is its
// obj_name; the hint is the attribute's name.
class TZRRVAttributeControl : public TRVFPanelControl {
    Q_OBJECT

public:
    explicit TZRRVAttributeControl(QObject *view = nullptr);
    QString AttribName;
    QString ValueText;

    // The metadata lookups by alias (set by the application; none: nothing is found).
    static std::function<bool(const QString &alias, TRVAttribInfo &info)> BaseAttribLookup;
    static std::function<bool(const QString &alias, TRVAttribInfo &info)> DerivedAttribLookup;
    // The insert-attribute dialog: base type, derived or not, the group names offered; true on OK.
    static std::function<bool(int idBaseType, bool derived, const QStringList &groupNames,
                              TRVInsertAttribChoice &choice)>
        InsertAttribHook;

    // A changed, non-empty alias looks the attribute up (not found: no name) before it is stored.
    void setObjName(const QString &name) override;
    // The insert-attribute dialog; on OK the alias and the lock are taken.
    bool EditNew() override;
    QString GetDisplayText() const override;
    QString hint() const override { return GetAttribName(); }
    virtual QString GetAttribName() const { return AttribName; }
    bool HasValueToApply(QString &alias) const override;

protected:
    virtual bool isDerivedField() const { return false; }
    virtual void SetAttribInfo(const TRVAttribInfo &info) { AttribName = info.Name; }
    virtual void takeInsertChoice(const TRVInsertAttribChoice &) {}

public:
    // The panels of the same view and class with the same alias (without this one).
    template <class T> QList<T *> siblings() const
    {
        QList<T *> out;
        if (QObject *p = parent())
            for (T *other : p->findChildren<T *>(Qt::FindDirectChildrenOnly))
                if (other != this && other->objName() == objName())
                    out.append(other);
        return out;
    }
};

class TZRRVBaseAttrib : public TZRRVAttributeControl {
    Q_OBJECT
    Q_CLASSINFO("PanelType", "base_attrib")

public:
    Q_INVOKABLE explicit TZRRVBaseAttrib(QObject *view = nullptr);
    QVariant Value;
    bool PendingValue = false;
    // The card control of the same attribute (bound by the content's host), or none.
    QPointer<QObject> BoundControl;
    // The string value of a card control; false when the object is not an attribute control (set by
    // the application).
    static std::function<bool(QObject *control, QString &text)> ControlTextHook;

    QString GetDefaultCaption() const override { return tr("Базовый атрибут"); }
    // The base-attribute editor (set by the application); none: nothing is edited.
    static std::function<bool(TZRRVBaseAttrib *)> EditBaseHook;
    // Only with a bound card control.
    bool Edit() override;
    // Remembers an attribute control (anything else: none) and shows its string value.
    void BindControl(QObject *control) override;
    bool HasValueToApply(QString &alias) const override;
    QVariant GetValue() const override { return Value; }
    bool GetBoundAlias(QString &alias) const override;
    void ValueApplied() override { PendingValue = false; }
    // Takes an edited value: a changed string value becomes the text of this field and of every
    // sibling base field with the same alias.
    void applyEditedValue(const QVariant &value);
};

class TZRRVDerivedAttrib : public TZRRVAttributeControl {
    Q_OBJECT
    Q_CLASSINFO("PanelType", "derived_attrib")
    Q_PROPERTY(QString DisplayAlias READ displayAlias WRITE setDisplayAlias)
    Q_PROPERTY(int DerivedInstance READ derivedInstance WRITE setDerivedInstance)
    Q_PROPERTY(QString Group READ group WRITE setGroup)

public:
    Q_INVOKABLE explicit TZRRVDerivedAttrib(QObject *view = nullptr);
    QString DisplayName = tr("Наименование");
    int IdBaseTypeDerived = 0;
    int IdBaseTypeRoot = 0;

    QString displayAlias() const { return m_displayAlias; }
    void setDisplayAlias(const QString &alias);
    int derivedInstance() const { return m_derivedInstance; }
    // Stores a changed id, shows its value and gives it to the siblings with the same alias and Group.
    void setDerivedInstance(int id);
    QString group() const { return m_group; }
    void setGroup(const QString &group);

    QString GetDefaultCaption() const override { return tr("Связанный атрибут"); }
    QString GetAttribName() const override;
    // Picks an instance (set by the application: the instance picker); none: nothing is edited.
    static std::function<bool(TZRRVDerivedAttrib *, int &id)> SelectInstanceHook;
    // The display text of an instance's attribute (set by the application).
    static std::function<QString(int id, const QString &alias)> ValueTextHook;
    bool Edit() override;
    QVariant GetValue() const override { return m_derivedInstance; }

protected:
    bool isDerivedField() const override { return true; }
    void SetAttribInfo(const TRVAttribInfo &info) override;
    void takeInsertChoice(const TRVInsertAttribChoice &choice) override;

private:
    QString m_displayAlias = QStringLiteral("InstanceName");
    int m_derivedInstance = 0;
    QString m_group;
};

} // namespace qv
