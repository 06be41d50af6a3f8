/*
 * Lends a card's live attribute control to a modal dialog and gives it back afterwards. The
 * constructor moves the control into its own panel and records the control's old parent and
 * bounds. ReturnControl restores them once, and the destructor calls it again as a fallback.
 * EditBaseAttribField runs the dialog inside WithFinally, so the control's former value is set
 * back even when the edit fails.
 */
#include "richtext_forms/tfmbaseeditor.h"

#include "cards/framework/tzrattributecontrol.h"
#include "platform/controls/panel.h"
#include "qel_common/ui/withfinally.h"
#include "richtext/rvfattribfields.h"

#include <QHBoxLayout>
#include <QPushButton>

TfmBaseEditor::TfmBaseEditor(qv::Control *control, const QString &caption, QWidget *parent)
    : QDialog(parent), m_panel(std::make_unique<qv::Panel>()), m_control(control)
{
    setWindowTitle(caption);
    m_oldParent = control->parentControl();
    m_oldBounds = control->boundsRect();
    // The control sits at 8,8 with an 8-pixel margin on each side. For example, a 200 by 24
    // control gives a 216 by 40 panel, with the 41-high button row starting at y = 40.
    const int width = m_oldBounds.width() + 16;
    const int height = m_oldBounds.height() + 16;
    pnTop = m_panel->widget();
    pnTop->setParent(this);
    m_panel->setBounds(0, 0, width, height);
    pnTop->show();
    control->setParentControl(m_panel.get());
    control->setBounds(8, 8, m_oldBounds.width(), m_oldBounds.height());

    pnButtons = new QWidget(this);
    pnButtons->setGeometry(0, height, width, ButtonPanelHeight);
    auto *row = new QHBoxLayout(pnButtons);
    row->addStretch(1);
    btOK = new QPushButton(tr("OK"), pnButtons);
    btCancel = new QPushButton(tr("Отмена"), pnButtons);
    btOK->setDefault(true);
    row->addWidget(btOK);
    row->addWidget(btCancel);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(width, height + ButtonPanelHeight);
}

TfmBaseEditor::~TfmBaseEditor()
{
    ReturnControl();
}

void TfmBaseEditor::ReturnControl()
{
    if (!m_control)
        return;
    qv::Control *control = m_control;
    // The pointer is cleared before the control is restored, so a later call (the destructor after
    // an explicit call) returns at once. Because m_control is a QPointer, it is also null once the
    // control has been destroyed.
    m_control = nullptr;
    control->setParentControl(m_oldParent);
    control->setBounds(m_oldBounds.x(), m_oldBounds.y(), m_oldBounds.width(), m_oldBounds.height());
}

bool EditBaseAttribField(qv::TZRRVBaseAttrib *field)
{
    auto *control = qobject_cast<TZRAttributeControl *>(field->BoundControl.data());
    if (control == nullptr)
        return false;
    // The card control's former value comes back when the edit ends, also after a failure (the editor
    // is gone by then).
    const QVariant former = control->GetValue();
    return WithFinally(
        [&] {
            TfmBaseEditor editor(control, field->GetAttribName());
            if (editor.exec() != QDialog::Accepted)
                return false;
            // The accepted value is read before the finally step runs; after that step the control
            // would hold the former value again.
            const QVariant value = control->GetValue();
            editor.ReturnControl();
            field->applyEditedValue(value);
            return true;
        },
        [&] { control->SetValue(former); });
}
