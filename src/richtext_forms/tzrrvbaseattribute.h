#pragma once

#include "richtext_forms/tzrrvattribute.h"

#include <QPointer>

class TZRAttributeControl;

// A placeholder showing the value of a base attribute of the edited instance. It follows the card
// control of the same attribute (bound by the content's host) and edits it in a TfmBaseEditor.
class TZRRVBaseAttribute : public TZRRVAttribute {
    Q_OBJECT
    Q_PROPERTY(int IdInstance READ idInstance WRITE setIdInstance)

public:
    Q_INVOKABLE explicit TZRRVBaseAttribute(QObject *view = nullptr);

    QPointer<TZRAttributeControl> BoundControl;

    int idInstance() const { return IdInstance; }
    void setIdInstance(int id) { IdInstance = id; }

    // A changed alias takes the kind (picture, rich text, text) and the caption from the attribute.
    void SetAttribAlias(const QString &alias) override;
    QString GetKindCaption() const override;
    bool CheckAttribute() override;
    void ClearValue() override;
    bool EditValue() override;
    void FillAttributeList(int idBaseType, int group, QList<QPair<QString, int>> &items) const override;
    bool GetBoundAlias(QString &alias) const override;
    bool ChooseAttribute() override;
    void BindControl(QObject *control) override;
    void AssignAttribute(int group, int id) override;
    bool EditsCardDirectly() const override { return true; }

    // The value of a card control as the placeholder keeps it: a picture's bytes, else its text.
    QString ControlValueText(const TZRAttributeControl *control) const;
};
