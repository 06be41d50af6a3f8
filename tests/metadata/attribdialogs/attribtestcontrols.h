#pragma once

// Attribute controls of the test's own, registered in the control-class registry as the card library
// would register its controls: a line editor of a fixed size that shows its caption and keeps its value
// as text. The classes carry the names of two of the system's controls, so that an attribute type's
// ControlClass names them.

#include "platform/controls/control.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace attribtest {

class TTestAttribEditBase : public qv::Control {
    Q_OBJECT
    // The caption as the control's own published property (the card controls publish it).
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    TTestAttribEditBase(qv::Component *owner, int width, int height) : qv::Control(owner, new QWidget)
    {
        auto *layout = new QVBoxLayout(widget());
        layout->setContentsMargins(0, 0, 0, 0);
        m_label = new QLabel(widget());
        m_label->setObjectName(QStringLiteral("caption"));
        m_edit = new QLineEdit(widget());
        m_edit->setObjectName(QStringLiteral("value"));
        layout->addWidget(m_label);
        layout->addWidget(m_edit);
        setBounds(0, 0, width, height);
    }

    Q_INVOKABLE void SetValue(const QVariant &value) { m_edit->setText(value.isNull() ? QString() : value.toString()); }
    Q_INVOKABLE QVariant GetValue() const
    {
        return m_edit->text().isEmpty() ? QVariant::fromValue(nullptr) : QVariant(m_edit->text());
    }
    QLineEdit *edit() const { return m_edit; }
    QString Caption() const { return m_label->text(); }
    void SetCaption(const QString &text) { m_label->setText(text); }

private:
    QLabel *m_label;
    QLineEdit *m_edit;
};

// The default control of the string and integer kinds.
class TTestStringEdit : public TTestAttribEditBase {
    Q_OBJECT
public:
    explicit TTestStringEdit(qv::Component *owner = nullptr) : TTestAttribEditBase(owner, 220, 44) {}
};

// Named as the text type's control: registered for the text kind.
class TZRMemoControl : public TTestAttribEditBase {
    Q_OBJECT
public:
    explicit TZRMemoControl(qv::Component *owner = nullptr) : TTestAttribEditBase(owner, 300, 90) {}
};

// Named as the integer type's control, but registered only for the decimal kind.
class TZRNumControl : public TTestAttribEditBase {
    Q_OBJECT
public:
    explicit TZRNumControl(qv::Component *owner = nullptr) : TTestAttribEditBase(owner, 150, 60) {}
};

} // namespace attribtest
