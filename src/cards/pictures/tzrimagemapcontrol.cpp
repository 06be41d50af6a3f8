/*
 * Adds an image-map action to the simple graphic control: the map text lives in a separate
 * attribute control, and map areas can be linked to instances held by a derived control.
 * CreateControl builds the action, puts it on the picture's tool bar and chains the picture's
 * change handler, so the action's enabled state follows the picture. EditMap passes the shown
 * bitmap and the map text to the region editor. The editor's callbacks return through AreaImage to
 * pick, open, name or synchronise the linked instances. Both linked controls are kept read-only,
 * so they change only through this control.
 */
#include "cards/pictures/tzrimagemapcontrol.h"

#include "cards/framework/ecarderror.h"
#include "cards/pictures/imagemaptext.h"
#include "cards/pictures/tfmrgnedit.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "cards/card/tfrminstancecard.h"
#include "platform/component/classregistry.h"
#include "platform/pascalscript/scriptclass.h"
#include "platform/pascalscript/scripthost.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QPainter>
#include <QToolBar>

namespace {

// The tool-bar picture of the action: a picture with a marked area.
QIcon imageMapControlIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.setBrush(QColor(200, 230, 255));
    p.drawRect(1, 2, 13, 11);
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(4, 4, 7, 6);
    return QIcon(pm);
}

} // namespace

TZRImageMapControl::TZRImageMapControl(qv::Component *owner) : TZRSimpleGraphicControl(owner)
{
}

TZRImageMapControl::~TZRImageMapControl() = default;

void TZRImageMapControl::CreateControl()
{
    TZRSimpleGraphicControl::CreateControl();
    TQELSimpleImage *image = Image();
    // The picture widget owns the action, and the widget-with-children context keeps Ctrl+M from
    // firing outside the picture and its children.
    m_action = new QAction(imageMapControlIcon(), tr("Карта изображения"), image);
    m_action->setObjectName(QStringLiteral("aImageMap"));
    m_action->setToolTip(tr("Карта изображения"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    image->addAction(m_action);
    // Right after the format button.
    QToolBar *bar = image->ToolBar();
    const QList<QAction *> actions = bar->actions();
    // The action goes before the one that follows aFormat; when aFormat is absent or last,
    // insertAction gets nullptr and appends the action at the end.
    const int format = int(actions.indexOf(image->Action(QStringLiteral("aFormat"))));
    bar->insertAction(format >= 0 && format + 1 < actions.size() ? actions[format + 1] : nullptr, m_action);
    connect(m_action, &QAction::triggered, this, [this] {
        try {
            EditMap();
        } catch (const qv::Exception &e) {
            ShowError(e.message());
        }
    });
    // The handler already set is captured and run first, so the picture owner's reaction to a
    // change is kept before the action state is refreshed.
    const auto previous = image->OnChange;
    image->OnChange = [this, previous] {
        if (previous)
            previous();
        UpdateImageMapAction();
    };
    UpdateImageMapAction();
}

void TZRImageMapControl::UpdateImageMapAction()
{
    if (m_action)
        m_action->setEnabled(m_imageMapControl && Image() && !Image()->IsEmpty());
}

void TZRImageMapControl::SetImageMapControl(TZRAttributeControl *Value)
{
    m_imageMapControl = Value;
    // The map text is changed only through EditMap, so its own control is made read-only.
    if (Value)
        Value->SetReadOnly(true);
    UpdateImageMapAction();
}

void TZRImageMapControl::SetGraphicControl(TZRDerivedControl *Value)
{
    m_graphicControl = Value;
    if (Value)
        Value->SetReadOnly(true);
}

void TZRImageMapControl::SetReadOnly(bool Value)
{
    // The base control follows Value, but the linked controls are forced back to read-only
    // whatever Value is.
    TZRSimpleGraphicControl::SetReadOnly(Value);
    if (m_imageMapControl)
        m_imageMapControl->SetReadOnly(true);
    if (m_graphicControl)
        m_graphicControl->SetReadOnly(true);
}

void TZRImageMapControl::EditMap()
{
    if (!m_imageMapControl)
        throw ECardError(tr("Не указан атрибут для хранения карты изображения"));
    const QImage bitmap = Image()->GetBitmap();
    QString text = m_imageMapControl->GetStringValue();
    TfmRgnEdit::TAreaImageEvent handler;
    if (m_graphicControl)
        handler = [this](TfmRgnEdit *Editor, int Mode, QString &Text, int &Id) { AreaImage(Editor, Mode, Text, Id); };
    // The text is stored only when the editor reports acceptance; without a graphic control the
    // handler stays empty and the editor gets no instance callbacks.
    if (EditImageMap(bitmap, text, m_canEditText, handler, Image()))
        m_imageMapControl->SetNewValue(text);
}

QString TZRImageMapControl::ImageName(int Id)
{
    // The derived control's name for the id wins; otherwise OnGetInstanceName may fill it, else
    // the result is an empty string.
    if (m_graphicControl) {
        const int index = m_graphicControl->IndexOfValue(Id);
        if (index >= 0)
            return m_graphicControl->DerivedName(index);
    }
    QString name;
    if (OnGetInstanceName)
        OnGetInstanceName(this, Id, name);
    return name;
}

void TZRImageMapControl::SyncImages(const QList<int> &AreaIds)
{
    if (!m_graphicControl)
        return;
    bool allPresent = true;
    for (int id : AreaIds)
        if (m_graphicControl->IndexOfValue(id) < 0)
            allPresent = false;
    // Nothing is rewritten when every area id is already held and the counts match; areas [5, 5]
    // against a control holding only 5 still rebuild, because 2 differs from 1.
    if (allPresent && AreaIds.size() == m_graphicControl->GetCount())
        return;
    // The names first: clearing drops the names the control held.
    QList<QPair<int, QString>> wanted;
    for (int id : AreaIds) {
        // Ids of zero or below and repeated ids are skipped, so [5, 0, 5] becomes the single entry
        // 5.
        if (id <= 0)
            continue;
        bool seen = false;
        for (const auto &w : std::as_const(wanted))
            seen = seen || w.first == id;
        if (!seen)
            wanted << qMakePair(id, ImageName(id));
    }
    m_graphicControl->Clear();
    for (const auto &w : std::as_const(wanted))
        m_graphicControl->AddValue(w.first, w.second);
    // Marking the control modified and calling Change report the rebuilt list to its owner.
    m_graphicControl->SetModified(true);
    m_graphicControl->Change();
}

void TZRImageMapControl::AreaImage(TfmRgnEdit *Editor, int Mode, QString &Text, int &Id)
{
    // Mode 0 picks an instance, 1 opens the linked one, 2 gives its name, 3 syncs the links with
    // the editor's areas.
    switch (Mode) {
    case 0:
        if (m_graphicControl && m_graphicControl->OnSelectInstances) {
            QStringList list;
            if (Id > 0)
                list << CardInstanceList::Entry(Id, Text);
            m_graphicControl->OnSelectInstances(m_graphicControl, list, false);
            // A cancelled or empty selection leaves Id unchanged.
            if (!list.isEmpty()) {
                Id = CardInstanceList::Id(list.first());
            }
        }
        break;
    case 1:
        if (m_graphicControl && m_graphicControl->OnOpenLinkedInstance) {
            QString name = ImageName(Id);
            m_graphicControl->OnOpenLinkedInstance(m_graphicControl, Id, name);
        }
        break;
    case 2:
        Text = ImageName(Id);
        break;
    case 3: {
        QList<int> ids;
        if (Editor)
            for (const imagemap::TMapArea &area : Editor->AreaList())
                ids << area.attribute(QStringLiteral("image")).toInt();
        SyncImages(ids);
        break;
    }
    default:
        break;
    }
}

void TZRImageMapControl::ImportCompileTimeClass(qv::ps::ScriptHost &Host)
{
    TZRSimpleGraphicControl::ImportCompileTimeClass(Host);
    // The picture's members are declared again for this class's own name.
    qv::ps::ScriptClass *own = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    qv::ps::ScriptClass *base = Host.findClass(qv::ClassRegistry::className(TZRSimpleGraphicControl::staticMetaObject));
    if (!own || !base)
        return;
    // The members are declared only while this class's IMG_WIDTH lookup still yields the base
    // class's property, so a repeated import does not declare them twice.
    const auto *inherited = base->findProperty(QStringLiteral("IMG_WIDTH"));
    if (own->findProperty(QStringLiteral("IMG_WIDTH")) == inherited)
        DeclareImageMembers(*own);
}
