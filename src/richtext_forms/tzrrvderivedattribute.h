#pragma once

#include "richtext_forms/tzrrvattribute.h"
#include "shell/datamodule/iinstancesavelistener.h"

#include <QPointer>

class TZRDerivedControl;

// A placeholder showing an attribute (DisplayAlias) of an instance linked to the edited instance by a
// related attribute. For a single relation it follows the card control of the relation; placeholders
// of a multiple relation are grouped by Group, each group showing one linked instance.
class TZRRVDerivedAttribute : public TZRRVAttribute, public IInstanceSaveListener {
    Q_OBJECT
    Q_PROPERTY(QString DisplayAlias READ displayAlias WRITE SetDisplayAlias)
    Q_PROPERTY(int DerivedInstance READ derivedInstance WRITE SetDerivedInstance)
    Q_PROPERTY(QString Group READ group WRITE SetGroup)

public:
    Q_INVOKABLE explicit TZRRVDerivedAttribute(QObject *view = nullptr);
    ~TZRRVDerivedAttribute() override;

    QString AttribName;
    QString DisplayName;
    int IdBaseTypeDerived = 0;
    int IdBaseTypeRoot = 0;
    bool Multiple = false;
    bool Saved = false;
    QPointer<TZRDerivedControl> BoundControl;

    QString displayAlias() const { return m_displayAlias; }
    void SetDisplayAlias(const QString &alias);
    int derivedInstance() const { return m_derivedInstance; }
    // Ignored while loading for a single relation (it follows the card control instead).
    void SetDerivedInstance(int id);
    QString group() const { return m_group; }
    void SetGroup(const QString &group);
    void UpdateCaption();

    void SetAttribAlias(const QString &alias) override;
    void CopyValueTo(TQELRVAttribute *peer, bool force) override;
    bool IsSameAttribute(const TQELRVAttribute *other) const override;
    QString GetKindCaption() const override;
    bool CheckAttribute() override;
    void ClearValue() override;
    bool EditValue() override;
    bool ChangeValue() override;
    QString GetChangeCaption() const override;
    bool HasGroups() const override { return true; }
    void FillGroups(int idBaseType, QList<QPair<QString, int>> &items) const override;
    void FillAttributeList(int idBaseType, int idDerivedAttrib, QList<QPair<QString, int>> &items) const override;
    bool GetBoundAlias(QString &alias) const override;
    QVariant GetValue() const override { return m_derivedInstance; }
    bool ChooseAttribute() override;
    void BindControl(QObject *control) override;
    void AssignAttribute(int idDerivedAttrib, int id) override;

    // Picks another linked instance (Select) or opens the linked instance's card; true when an
    // instance was picked.
    bool SelectOrOpen(bool select);
    void RefreshValue(bool force);
    void InstanceSaved(int IdInstance) override;
    // The group names used in the document, sorted, each once.
    QStringList DocumentGroups() const;

private:
    QString fetchValue(int id) const;

    QString m_displayAlias = QStringLiteral("InstanceName");
    int m_derivedInstance = 0;
    QString m_group;
};
