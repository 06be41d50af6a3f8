#pragma once

#include "richtext/rvfpanelcontrol.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qv {

// An attribute field: shows (and edits) the value of an attribute of the instance. Its alias is its
// obj_name; the hint is the attribute's name.
class TZRRVAttributeControl : public TRVFPanelControl {
    Q_OBJECT

public:
    explicit TZRRVAttributeControl(QObject *view = nullptr);
    QString AttribName;
    QString ValueText;

    QString GetDisplayText() const override;
    QString hint() const override { return GetAttribName(); }
    virtual QString GetAttribName() const { return AttribName; }
    bool HasValueToApply(QString &alias) const override;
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

    QString GetDefaultCaption() const override { return tr("Базовый атрибут"); }
    // The base-attribute editor (set by the application); none: nothing is edited.
    static std::function<bool(TZRRVBaseAttrib *)> EditBaseHook;
    bool Edit() override;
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

private:
    QString m_displayAlias = QStringLiteral("InstanceName");
    int m_derivedInstance = 0;
    QString m_group;
};

} // namespace qv
