#pragma once

#include "cards/framework/tzrattributecontrol.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QToolButton;

// The inner editor of the recently-used list: an editable combo box with an ellipsis button after it.
// Its text is the combo's text; ListStyle makes the combo a drop-down list (only listed values).
class TZRMRUEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit TZRMRUEdit(QWidget *parent = nullptr);

    QComboBox *combo() const { return m_combo; }
    QToolButton *ellipsis() const { return m_ellipsis; }

    QString text() const;
    // Shows the text; in the drop-down-list style a text that is not listed is added, so that a stored
    // value is never dropped by showing it.
    void setText(const QString &value);
    bool listStyle() const;
    void setListStyle(bool on);

private:
    QComboBox *m_combo;
    QToolButton *m_ellipsis;
};

// A string attribute edited in a most-recently-used list whose items are the first column of the
// rows of SourceSQL, run on DefaultConnection: the distinct non-empty texts, each at its first
// occurrence. The list is filled once when the control has been read from a layout and again on
// RefreshList (script REFRESHLIST); assigning SourceSQL refreshes it only outside layout reading.
// The ellipsis button (ShowEllipsis) opens the row chooser over the same query.
class TZRMRUControl : public TZRAttributeControl {
    Q_OBJECT
    Q_PROPERTY(QStringList SourceSQL READ SourceSQL WRITE SetSourceSQL)
    Q_PROPERTY(bool ListStyle READ ListStyle WRITE SetListStyle)
    Q_PROPERTY(bool ShowEllipsis READ ShowEllipsis WRITE SetShowEllipsis)

public:
    Q_INVOKABLE explicit TZRMRUControl(qv::Component *owner);
    ~TZRMRUControl() override;

    TControlClass GetControlClass() const override;
    QVariant GetValue() const override;
    void SetValue(const QVariant &Value) override;
    void SetNewValue(const QVariant &Value) override;
    bool GetModified() const override;
    bool GetReadOnly() const override;
    void SetReadOnly(bool Value) override;
    bool CanStretch() const override;
    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

    // Rebuilds the items from SourceSQL; failures of the query are swallowed.
    void RefreshList();
    // Opens the row chooser over SourceSQL; the chosen row's first column becomes the text.
    void ChooseRow();

    const QStringList &SourceSQL() const { return m_sourceSQL; }
    void SetSourceSQL(const QStringList &Value);
    // Replaces the text without refreshing (the script's SOURCESQL).
    void SetSourceSQLText(const QString &Text);
    bool ListStyle() const;
    void SetListStyle(bool Value);
    bool ShowEllipsis() const { return m_showEllipsis; }
    void SetShowEllipsis(bool Value);

    TZRMRUEdit *MRUEdit() const;
    // The items shown in the list.
    QStringList Items() const;

protected:
    void CreateControl() override;
    void loaded() override;

private:
    QStringList m_sourceSQL;
    bool m_showEllipsis = false;
    bool m_modified = false;
    bool m_settingText = false;
};

// The distinct non-empty texts of a column in the order of their first occurrence.
QStringList MRUDistinctTexts(const QStringList &Texts);
