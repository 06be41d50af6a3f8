/*
 * Gives the speed button a tool button whose own check flip is replaced, so each click goes to
 * ToggleDown. ApplyDown only stores Down and mirrors it on the control. SetDown adds the group
 * rule: Down is allowed only within a group, and the other members come up. CreateControl links
 * the inner button back to its owner and re-applies Flat and GroupIndex, which may have been set
 * before the control existed. The three group properties are added to the script class once.
 */
#include "cards/buttons/tzrspeedbutton.h"

#include "cards/scripting/zrscriptself.h"
#include "platform/component/classregistry.h"
#include "platform/controls/picture.h"
#include "platform/pascalscript/scripthost.h"

#include <QToolButton>

namespace {

// The speed button's inner button: a click first applies the group's rules for Down.
class TZRSpeedButtonTool : public QToolButton {
public:
    explicit TZRSpeedButtonTool(QWidget *parent) : QToolButton(parent) {}
    TZRSpeedButton *Owner = nullptr;

protected:
    // The base method is not called, so the check state changes only through ApplyDown; with no
    // Owner, a click changes nothing.
    void nextCheckState() override
    {
        if (Owner)
            Owner->ToggleDown();
    }
};

QWidget *TZRSpeedButtonMakeTool(QWidget *parent)
{
    auto *tool = new TZRSpeedButtonTool(parent);
    tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return tool;
}

} // namespace

TZRSpeedButton::TZRSpeedButton(qv::Component *owner) : TZRCustomButton(owner), m_glyph(new qv::Picture(this))
{
    connect(m_glyph, &qv::Picture::changed, this, [this] { GlyphChanged(); });
}

TZRSpeedButton::~TZRSpeedButton() = default;

TZRComponent::TControlClass TZRSpeedButton::GetControlClass() const
{
    return &TZRSpeedButtonMakeTool;
}

void TZRSpeedButton::CreateControl()
{
    TZRCustomButton::CreateControl();
    // The cast relies on GetControlClass making a TZRSpeedButtonTool.
    static_cast<TZRSpeedButtonTool *>(Control())->Owner = this;
    SetFlat(m_flat);
    SetGroupIndex(m_groupIndex);
}

void TZRSpeedButton::SetFlat(bool Value)
{
    m_flat = Value;
    if (auto *tool = qobject_cast<QToolButton *>(Control()))
        tool->setAutoRaise(Value);
}

bool TZRSpeedButton::Down() const
{
    return m_down;
}

void TZRSpeedButton::ApplyDown(bool Value)
{
    m_down = Value;
    if (auto *tool = qobject_cast<QToolButton *>(Control()))
        tool->setChecked(Value);
}

void TZRSpeedButton::SetDown(bool Value)
{
    // A layout may give Down before GroupIndex: it is applied once the layout is read.
    if (isLoading()) {
        m_down = Value;
        return;
    }
    // With GroupIndex 0, any request turns into Up, so a plain button never goes down.
    if (m_groupIndex == 0)
        Value = false;
    if (Value == m_down)
        return;
    ApplyDown(Value);
    if (Value) {
        for (TZRSpeedButton *other : GroupMembers())
            other->ApplyDown(false);
    }
}

void TZRSpeedButton::SetGroupIndex(int Value)
{
    m_groupIndex = Value;
    if (auto *tool = qobject_cast<QToolButton *>(Control()))
        tool->setCheckable(Value > 0);
    // While loading, Down is kept; loaded() settles it once GroupIndex is known.
    if (Value == 0 && !isLoading())
        ApplyDown(false);
}

void TZRSpeedButton::loaded()
{
    TZRCustomButton::loaded();
    // A layout that gives Down true with GroupIndex 0 therefore ends up.
    ApplyDown(m_down && m_groupIndex > 0);
}

void TZRSpeedButton::ToggleDown()
{
    if (m_groupIndex == 0)
        return;
    if (!m_down)
        SetDown(true);
    else if (m_allowAllUp)
        ApplyDown(false);
    else
        ApplyDown(true); // the last one of the group stays down
}

QList<TZRSpeedButton *> TZRSpeedButton::GroupMembers() const
{
    QList<TZRSpeedButton *> members;
    if (m_groupIndex == 0 || !owner())
        return members;
    for (qv::Component *component : owner()->components()) {
        auto *other = qobject_cast<TZRSpeedButton *>(component);
        // A member shares the owner, the group number and the parent control; buttons under
        // another parent form their own group.
        if (other && other != this && other->m_groupIndex == m_groupIndex && other->parentControl() == parentControl())
            members.append(other);
    }
    return members;
}

void TZRSpeedButton::GlyphChanged()
{
    ShowGlyph(qobject_cast<QAbstractButton *>(Control()), m_glyph->data());
}

void TZRSpeedButton::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRCustomButton::ImportCompileTimeClass(Host);
    qv::ps::ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    // GROUPINDEX already present marks the class as done, so a second import adds no duplicates.
    if (!cls || cls->findProperty(QStringLiteral("GROUPINDEX")))
        return;
    cls->addProperty(
        QStringLiteral("ALLOWALLUP"), QStringLiteral("Boolean"),
        [](void *self) { return QVariant(ZRScriptSelf<TZRSpeedButton>(self).AllowAllUp()); },
        [](void *self, const QVariant &value) { ZRScriptSelf<TZRSpeedButton>(self).SetAllowAllUp(value.toBool()); });
    cls->addProperty(
        QStringLiteral("DOWN"), QStringLiteral("Boolean"),
        [](void *self) { return QVariant(ZRScriptSelf<TZRSpeedButton>(self).Down()); },
        [](void *self, const QVariant &value) { ZRScriptSelf<TZRSpeedButton>(self).SetDown(value.toBool()); });
    cls->addProperty(
        QStringLiteral("GROUPINDEX"), QStringLiteral("Integer"),
        [](void *self) { return QVariant(ZRScriptSelf<TZRSpeedButton>(self).GroupIndex()); },
        [](void *self, const QVariant &value) { ZRScriptSelf<TZRSpeedButton>(self).SetGroupIndex(value.toInt()); });
}
