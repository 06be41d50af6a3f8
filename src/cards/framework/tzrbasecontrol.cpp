/*
 * Implements the base of card controls that show a caption label above or beside an inner editor
 * widget. Initialize installs an event filter on the editor, and eventFilter turns the editor's
 * focus, key and mouse events into the ControlEnter, ControlExit, key and mouse hooks; losing
 * focus runs validation. ArrangeControls recomputes the geometry whenever the caption, font, label
 * position or margin changes. Change informs the OnChanged handler, the sibling card components
 * and the change handler, then refreshes the value colour and the truncated-text hint.
 */
#include "cards/framework/tzrbasecontrol.h"

#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "platform/controls/font.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/tabsheet.h"
#include "platform/core/variant.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/ui/keepwindow.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>

TZRBaseControl::TZRBaseControl(qv::Component *owner) : TZRCustomControl(owner)
{
}

TZRBaseControl::~TZRBaseControl() = default;

void TZRBaseControl::Initialize()
{
    TZRCustomControl::Initialize();
    setWidth(200);
    m_changedColor = qv::ControlTypes::clBlack;
    // This filter feeds eventFilter below; without it the control gets none of its editor's focus,
    // key or mouse events.
    Control()->installEventFilter(this);
}

void TZRBaseControl::CreateControl()
{
    m_updateCount = 0;
    m_captionLabel = new QLabel(widget());
    m_captionLabel->move(0, 0);
    m_captionLabel->adjustSize();
    m_captionLabel->show();
    TZRCustomControl::CreateControl();
    QWidget *inner = Control();
    // The editor takes its preferred height when it has one. The control's height is then label
    // plus editor plus one pixel: a 15-pixel label over a 22-pixel editor gives 38.
    const QSize hint = inner->sizeHint();
    if (hint.isValid())
        inner->resize(inner->width(), hint.height());
    setHeight(m_captionLabel->height() + inner->height() + 1);
}

QString TZRBaseControl::GetCaption() const
{
    // Before the label exists, the caption is the attribute alias in parentheses, for example
    // "(Name)".
    if (!m_captionLabel)
        return QStringLiteral("(") + m_attribAlias + QStringLiteral(")");
    return m_captionLabel->text();
}

void TZRBaseControl::SetCaption(const QString &Value)
{
    if (!m_captionLabel || m_captionLabel->text() == Value)
        return;
    m_captionLabel->setText(Value);
    ArrangeControls();
}

void TZRBaseControl::ArrangeControls()
{
    QWidget *inner = Control();
    // The flag stops a nested call from arranging while this call is still in progress.
    if (!inner || m_arranging)
        return;
    m_arranging = true;
    int innerLeft = 0;
    int innerTop = 0;
    if (QLabel *label = m_captionLabel) {
        // A left label with a positive margin wraps within margin minus one pixels; any other
        // label takes its natural size.
        const bool wrap = m_leftMargin > 0 && m_labelPosition == ZRTypes::lpLeft;
        label->setWordWrap(wrap);
        if (wrap) {
            const int labelWidth = qMax(0, m_leftMargin - 1);
            label->resize(labelWidth, label->heightForWidth(labelWidth));
        } else {
            label->resize(label->sizeHint());
        }
        switch (m_labelPosition) {
        case ZRTypes::lpNone:
            break;
        case ZRTypes::lpLeft:
            // The editor starts at the margin, or 4 pixels right of the label when no margin is
            // set: a 60-pixel label puts it at 64.
            innerLeft = m_leftMargin > 0 ? m_leftMargin : label->width() + 4;
            // When the control is shorter than the label height plus 2, the label sits at the top
            // and the control grows to the label's height if needed; otherwise the label sits 2
            // pixels down.
            if (height() < label->height() + 2) {
                label->move(0, 0);
                if (height() < label->height())
                    setHeight(label->height());
            } else {
                label->move(0, 2);
            }
            break;
        case ZRTypes::lpTop:
            label->move(0, 0);
            innerTop = label->height() + 1;
            break;
        }
        const bool visible = m_labelPosition != ZRTypes::lpNone;
        // The label is shown or hidden, and the control repainted, only when its visibility
        // actually changes.
        if (label->isVisibleTo(widget()) != visible) {
            label->setVisible(visible);
            widget()->update();
        }
    }
    // A stretching control gives the editor all the height below the label; any other control
    // keeps the editor's own height.
    const int innerHeight = CanStretch() ? qMax(0, height() - innerTop) : inner->height();
    inner->setGeometry(innerLeft, innerTop, qMax(0, width() - innerLeft), innerHeight);
    m_arranging = false;
}

void TZRBaseControl::UpdateLabelFont(bool Bold)
{
    m_labelBold = Bold;
    if (!m_captionLabel)
        return;
    QFont labelFont = font()->toQFont();
    if (Bold)
        labelFont.setBold(true);
    m_captionLabel->setFont(labelFont);
    ArrangeControls();
}

void TZRBaseControl::FreeCaptionLabel()
{
    delete m_captionLabel;
    m_captionLabel = nullptr;
    ArrangeControls();
}

void TZRBaseControl::fontChanged()
{
    TZRCustomControl::fontChanged();
    UpdateLabelFont(m_labelBold);
}

void TZRBaseControl::loaded()
{
    TZRCustomControl::loaded();
    // The colour present after loading becomes the default that UpdateValueColor and value loads
    // restore.
    m_defaultFontColor = ControlFontColor();
}

void TZRBaseControl::UpdateValueColor()
{
    SetControlFontColor(IsChanged() ? m_changedColor : m_defaultFontColor);
}

bool TZRBaseControl::GetControlReadOnly() const
{
    return m_controlReadOnly;
}

void TZRBaseControl::SetControlReadOnly(bool Value)
{
    m_controlReadOnly = Value;
    // The read-only state applied to the control combines this flag with GetReadOnly.
    SetReadOnly(Value || GetReadOnly());
}

void TZRBaseControl::SetAttribAlias(const QString &Value)
{
    m_attribAlias = Value;
    if (isDesigning()) {
        if (auto *edit = qobject_cast<QLineEdit *>(Control()))
            edit->setText(Value);
    }
}

void TZRBaseControl::designStateChanged()
{
    TZRCustomControl::designStateChanged();
    if (isDesigning() && !m_attribAlias.isEmpty()) {
        // The alias is no value: no change notification, no change handler.
        if (auto *edit = qobject_cast<QLineEdit *>(Control())) {
            const QSignalBlocker quiet(edit);
            edit->setText(m_attribAlias);
        }
    }
}

QString TZRBaseControl::GetAttribAlias() const
{
    return m_attribAlias;
}

bool TZRBaseControl::GetRequired() const
{
    return m_required;
}

void TZRBaseControl::SetRequired(bool Value)
{
    m_required = Value;
    // The label is bold only for a required value that can still be edited.
    UpdateLabelFont(Value && !GetReadOnly());
}

void TZRBaseControl::SetReadOnly(bool Value)
{
    // A read-only control drops out of the tab order.
    SetTabStop(!Value);
    UpdateLabelFont(m_required && !Value);
}

bool TZRBaseControl::CanStretch() const
{
    return true;
}

void TZRBaseControl::SetIdInstance(int Id)
{
    m_idInstance = Id;
}

void TZRBaseControl::Change()
{
    if (OnChanged)
        OnChanged(this);
    // A component may go while the others react (a script frees it); each is asked only while it lives.
    QList<QPointer<TZRComponent>> siblings;
    if (qv::Component *cardOwner = owner()) {
        for (qv::Component *component : cardOwner->components()) {
            if (auto *cardComponent = qobject_cast<TZRComponent *>(component))
                siblings.append(cardComponent);
        }
    }
    for (const QPointer<TZRComponent> &sibling : siblings) {
        if (sibling)
            sibling->ControlChanged(this);
    }
    // The change handler runs after the siblings have reacted; the value colour and the hint are
    // refreshed last.
    RunChangeHandler(this, false);
    UpdateValueColor();
    UpdateTruncatedHint();
}

QString TZRBaseControl::ControlText() const
{
    const QWidget *inner = Control();
    if (!inner)
        return QString();
    // The first of these properties that the editor declares gives its text; an editor with none
    // gives an empty string.
    for (const char *name : {"text", "currentText", "plainText"}) {
        if (inner->metaObject()->indexOfProperty(name) >= 0)
            return inner->property(name).toString();
    }
    return QString();
}

void TZRBaseControl::UpdateTruncatedHint()
{
    // Only fixed-size controls get the hint, and an empty text leaves the current hint unchanged.
    if (CanStretch() || !Control())
        return;
    const QString text = ControlText();
    if (text.isEmpty())
        return;
    const int textWidth = Control()->fontMetrics().horizontalAdvance(text);
    // The hint carries the full text only while it is wider than the editor, and is cleared once
    // the text fits.
    SetHint(Control()->width() >= textWidth ? QString() : text);
}

void TZRBaseControl::ControlMouseDown(QMouseEvent *)
{
}

bool TZRBaseControl::CheckValue()
{
    // Only a modified value is validated. On failure the focus goes back to the control, with
    // m_validating set so that ControlExit does not check again meanwhile.
    if (GetModified() && !ValidateValue()) {
        m_validating = true;
        SetFocus();
        m_validating = false;
        return false;
    }
    return true;
}

void TZRBaseControl::ControlExit()
{
    if (m_validating)
        return;
    if (ChecksAgainOnSave()) {
        // The focus that leaves the card's layout checks nothing: the save checks the value again.
        QWidget *layout = nullptr;
        // The walk ends at the topmost parent, whose widget stands for the card's layout.
        for (qv::WinControl *parent = parentControl(); parent; parent = parent->parentControl())
            layout = parent->widget();
        // When focus moves nowhere or out of that layout, both the check and OnExit are skipped.
        if (QWidget *to = QApplication::focusWidget(); layout && (!to || !layout->isAncestorOf(to)))
            return;
    }
    if (CheckValue() && OnExit)
        OnExit(this);
}

void TZRBaseControl::ControlEnter()
{
}

void TZRBaseControl::ControlKeyPress(QKeyEvent *)
{
}

void TZRBaseControl::ControlKeyDown(QKeyEvent *)
{
}

void TZRBaseControl::BeginUpdate()
{
    ++m_updateCount;
}

void TZRBaseControl::EndUpdate()
{
    // An unmatched EndUpdate is ignored, and UpdateFinished runs only when the outermost bracket
    // closes: two BeginUpdate calls need two EndUpdate calls.
    if (m_updateCount <= 0)
        return;
    if (--m_updateCount == 0)
        UpdateFinished();
}

void TZRBaseControl::UpdateFinished()
{
}

bool TZRBaseControl::ValidateValue()
{
    return true;
}

bool TZRBaseControl::ChecksAgainOnSave() const
{
    return false;
}

void TZRBaseControl::Maximize()
{
    // Does nothing when a maximized view is already showing or the control has no editor.
    if (m_maximizing || !Control())
        return;
    // The card may be closed while the control is shown maximized (the program closes its windows when
    // the connection is lost): it stays until the control is back.
    const qv::KeepWindow keep(Control());
    m_maximizing = true;
    // The guard clears the flag and re-lays out the editor however ShowControlMaximized returns,
    // including by an exception.
    struct Reset {
        TZRBaseControl *control;
        ~Reset()
        {
            control->m_maximizing = false;
            control->ArrangeControls();
        }
    } reset{this};
    ShowControlMaximized(Control());
}

bool TZRBaseControl::IsChanged() const
{
    return GetModified();
}

void TZRBaseControl::AfterSave()
{
}

QVariant TZRBaseControl::GetAttribValue(const QString &Alias)
{
    QObject *found = FindControl(Alias);
    // An attribute control gives its value and a derived control its first derived value; an
    // unknown alias or any other kind of control gives Null.
    if (auto *attribute = qobject_cast<TZRAttributeControl *>(found))
        return attribute->GetValue();
    if (auto *derived = qobject_cast<TZRDerivedControl *>(found))
        return derived->DerivedValue(0);
    return qv::nullVariant();
}

QObject *TZRBaseControl::FindControl(const QString &Alias)
{
    // Without a handler no control is found, so GetAttribValue then gives Null.
    return OnFindControl ? OnFindControl(this, Alias) : nullptr;
}

void TZRBaseControl::DoSelectValue(TZRDerivedControl *DerivedControl, QString &Text, int &Id, const QString &Alias)
{
    if (OnSelectValue)
        OnSelectValue(this, DerivedControl, Text, Id, Alias);
}

void TZRBaseControl::DoAddLinkedValue(TZRDerivedControl *DerivedControl, const QString &Text, int &Id, const QString &Alias)
{
    if (OnAddLinkedValue)
        OnAddLinkedValue(this, DerivedControl, Text, Id, Alias);
}

void TZRBaseControl::SetFocus()
{
    // An already focused control changes nothing.
    if (Focused())
        return;
    // Any failure on the way (a page that refuses to show) ends the walk quietly.
    try {
        for (qv::WinControl *parent = parentControl(); parent; parent = parent->parentControl()) {
            // Only the nearest tab sheet is made active; the walk stops there even when the sheet
            // has no page control.
            if (auto *sheet = qobject_cast<qv::TabSheet *>(parent)) {
                if (qv::PageControl *pages = sheet->pageControl())
                    pages->setActivePage(sheet);
                break;
            }
        }
        // A hidden control takes no focus.
        if (widget() && widget()->isVisible()) {
            widget()->setFocus();
            if (Control())
                Control()->setFocus();
        }
    } catch (...) {
    }
}

void TZRBaseControl::SetLabelPosition(TLabelPosition Value)
{
    m_labelPosition = Value;
    ArrangeControls();
}

void TZRBaseControl::SetLeftMargin(int Value)
{
    m_leftMargin = Value;
    ArrangeControls();
}

bool TZRBaseControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Control()) {
        switch (event->type()) {
        case QEvent::FocusOut:
            ControlExit();
            break;
        case QEvent::FocusIn:
            ControlEnter();
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            ControlKeyDown(key);
            // Every key press reaches ControlKeyDown; only those that produce text also reach
            // ControlKeyPress.
            if (!key->text().isEmpty())
                ControlKeyPress(key);
            break;
        }
        case QEvent::MouseButtonPress:
            ControlMouseDown(static_cast<QMouseEvent *>(event));
            break;
        default:
            break;
        }
    }
    // Every event goes on to the base filter afterwards; this filter consumes none.
    return TZRCustomControl::eventFilter(watched, event);
}
