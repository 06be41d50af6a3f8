/*
 * Implements the base of the panel controls hosted in rich-text documents, their XML form and a
 * registry of panel classes. A panel's own Qt properties are written as property elements inside
 * an object element, whose type attribute comes from the class's PanelType class info; on reading,
 * each value is converted by the property's type. CreatePanelControlFromXML looks the type up
 * among the registered classes and constructs it with the view as its argument. Unparsable text or
 * an unknown type becomes a TRVFUnknownPanel that keeps its text. The read and write hooks plug
 * this into the view's XML options, where the stored form is the package-escaped text of mode 1.
 */
#include "richtext/rvfpanelcontrol.h"

#include "platform/core/exception.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtypes.h"
#include "platform/richview/rvview.h"
#include "platform/richview/rvxml.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlpackageescape.h"
#include "platform/xml/xmlwriter.h"

#include <QDomCDATASection>
#include <QDomDocument>
#include <QFontMetricsF>
#include <QMetaProperty>
#include <QPainter>
#include <QTextDocument>

namespace qv {

namespace {

const QString kRvfPanelDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>");

QList<const QMetaObject *> &rvfPanelClassList()
{
    static QList<const QMetaObject *> list;
    return list;
}

} // namespace

// The panel is parented to any given object, but m_view is set only when that object is an RvView;
// otherwise view() returns null.
TRVFPanelControl::TRVFPanelControl(QObject *view) : Component(nullptr)
{
    if (view)
        setParent(view);
    m_view = qobject_cast<RvView *>(view);
}

TRVFPanelControl::~TRVFPanelControl() = default;

RvView *TRVFPanelControl::view() const
{
    return m_view.data();
}

void TRVFPanelControl::setView(RvView *view)
{
    m_view = view;
    setParent(view);
}

void TRVFPanelControl::setObjName(const QString &name)
{
    // Setting the same name again does nothing. A new name changes the caption, so the panel is
    // measured again.
    if (name == m_objName)
        return;
    m_objName = name;
    Relayout();
}

QString TRVFPanelControl::typeNameOf(const QMetaObject *meta)
{
    // A class without PanelType class info, or a null meta-object, has an empty type name, which
    // FindPanelControlClass never matches.
    const int index = meta ? meta->indexOfClassInfo("PanelType") : -1;
    return index >= 0 ? QString::fromLatin1(meta->classInfo(index).value()) : QString();
}

QString TRVFPanelControl::GetDisplayText() const
{
    return m_objName.isEmpty() ? GetDefaultCaption() : m_objName;
}

bool TRVFPanelControl::isEmptyPropertyValue(const QVariant &value)
{
    // Values counted as empty are skipped when saving: negative numbers, false, empty strings and
    // lists, and anything whose string form is empty. Zero is kept.
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble() < 0;
    case QMetaType::Bool:
        return !value.toBool();
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QStringList:
        return value.toStringList().isEmpty();
    default:
        return value.toString().isEmpty();
    }
}

void TRVFPanelControl::LoadProperty(const QString &name, const QDomElement &node)
{
    const QMetaObject *meta = metaObject();
    // Names the class does not publish are ignored, and so is text that does not convert; the
    // property then keeps its current value.
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    const QString text = node.text();
    QVariant value;
    if (property.typeId() == QMetaType::Bool)
        value = text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    else if (property.isEnumType()) {
        bool ok = false;
        const int v = property.enumerator().keyToValue(text.toLatin1().constData(), &ok);
        if (!ok)
            return;
        value = v;
    } else if (property.typeId() == QMetaType::Int) {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok)
            return;
        value = v;
    } else
        value = text;
    property.write(this, value);
}

void TRVFPanelControl::SaveProperty(const QString &name, QDomElement &node) const
{
    const QVariant value = property(name.toLatin1().constData());
    // The node is already attached by WritePropertyElements, so an empty value removes it from the
    // parent and leaves no element for that property.
    if (isEmptyPropertyValue(value)) {
        node.parentNode().removeChild(node);
        return;
    }
    QString text;
    if (value.typeId() == QMetaType::Bool)
        text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else
        text = value.toString();
    node.appendChild(node.ownerDocument().createCDATASection(text));
}

void TRVFPanelControl::WritePropertyElements(QDomElement &properties) const
{
    const QMetaObject *meta = metaObject();
    // Starting at the base class's property offset skips the inherited component properties and
    // writes only the panel's own.
    for (int i = TRVFPanelControl::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QDomElement node = properties.ownerDocument().createElement(QStringLiteral("property"));
        node.setAttribute(QStringLiteral("name"), QString::fromLatin1(property.name()));
        properties.appendChild(node);
        SaveProperty(QString::fromLatin1(property.name()), node);
    }
}

void TRVFPanelControl::SaveProperties(QDomElement &element) const
{
    QDomElement properties = element.firstChildElement(QStringLiteral("properties"));
    if (properties.isNull()) {
        properties = element.ownerDocument().createElement(QStringLiteral("properties"));
        element.appendChild(properties);
    }
    WritePropertyElements(properties);
}

void TRVFPanelControl::LoadProperties(const QDomElement &properties)
{
    const QMetaObject *meta = metaObject();
    for (QDomElement node = properties.firstChildElement(QStringLiteral("property")); !node.isNull();
         node = node.nextSiblingElement(QStringLiteral("property"))) {
        const QString name = node.attribute(QStringLiteral("name"));
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // Only the panel's own published properties, never the component's.
        if (index < TRVFPanelControl::staticMetaObject.propertyOffset())
            continue;
        LoadProperty(name, node);
    }
}

void TRVFPanelControl::LoadFromXML(const QDomElement &element)
{
    LoadProperties(element.firstChildElement(QStringLiteral("properties")));
}

QString TRVFPanelControl::GetXMLText(int mode) const
{
    // Mode 0 gives plain XML and mode 1 package-escaped XML; any other mode returns an empty
    // string.
    if (mode < 0 || mode > 1)
        return QString();
    QDomDocument dom;
    QDomElement object = dom.createElement(QStringLiteral("object"));
    object.setAttribute(QStringLiteral("type"), GetTypeName());
    dom.appendChild(object);
    SaveProperties(object);
    // The writer keeps a value holding "]]>" readable by writing it as escaped character data.
    const QString text = kRvfPanelDeclaration + QLatin1String("\r\n") +
                         xml::XmlWriter(xml::XmlEncoding(xml::XmlEncoding::Windows1251)).write(object);
    return mode == 1 ? xml::packageEscape(text) : text;
}

bool TRVFPanelControl::HasValueToApply(QString &alias) const
{
    alias.clear();
    return false;
}

bool TRVFPanelControl::GetBoundAlias(QString &alias) const
{
    alias.clear();
    return false;
}

void TRVFPanelControl::BindControl(QObject *) {}

QSizeF TRVFPanelControl::measure(const QTextCharFormat &hostFormat)
{
    m_hostFormat = hostFormat;
    const QFontMetricsF metrics(hostFormat.font());
    // The width is never below 1, even for an empty caption. The host format is kept so Relayout
    // can measure again without it being passed in.
    m_size = QSizeF(qMax<qreal>(1, metrics.horizontalAdvance(GetDisplayText())), metrics.height());
    return m_size;
}

void TRVFPanelControl::paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &hostFormat)
{
    painter->save();
    // Exactly the font measure() measured: what the host format leaves open would otherwise be taken
    // from the painted widget's font (a card sets its own), and the caption would outgrow its box.
    QFont font = hostFormat.font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    painter->setFont(font);
    // The background is filled only when the host format sets a brush, and the text falls back to
    // black when no foreground is set.
    if (hostFormat.background().style() != Qt::NoBrush)
        painter->fillRect(rect, hostFormat.background());
    painter->setPen(hostFormat.foreground().style() != Qt::NoBrush ? hostFormat.foreground().color()
                                                                   : QColor(Qt::black));
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetDisplayText());
    painter->restore();
}

QString TRVFPanelControl::hint() const
{
    return QString();
}

void TRVFPanelControl::Relayout()
{
    // The size is always updated, but the view re-lays out the item only after a host item has
    // been set by RV_MSG_ATTACHED.
    measure(m_hostFormat);
    if (m_view && HostItem)
        m_view->relayoutItem(HostItem);
}

void TRVFPanelControl::doubleClick()
{
    auto *editor = qobject_cast<RvEdit *>(m_view.data());
    // In a writable editor the double click opens Edit(), and a true result marks the document
    // changed. A read-only editor or a plain view passes the click on through parentDoubleClick.
    if (editor && !editor->isEditorReadOnly()) {
        if (Edit() && editor->rvDocument())
            editor->setChangedWithoutStep();
        return;
    }
    emit parentDoubleClick();
}

void TRVFPanelControl::message(int message, qint64 itemId)
{
    // The attach message records which document item hosts the panel; the measure message
    // remeasures it and relayouts that item.
    if (message == RV_MSG_ATTACHED)
        HostItem = itemId;
    else if (message == RV_MSG_MEASURE_AGAIN)
        Relayout();
}

TRVFUnknownPanel::TRVFUnknownPanel(QString text, QObject *view, QString storedForm)
    : TRVFPanelControl(view), m_text(std::move(text)), m_stored(std::move(storedForm))
{
}

QString TRVFUnknownPanel::GetXMLText(int mode) const
{
    if (mode == 0)
        return m_text;
    // Mode 1 returns the stored form exactly when one was given, so an unknown panel writes back
    // what was read. Otherwise it escapes its text.
    if (mode == 1)
        return m_stored.isNull() ? xml::packageEscape(m_text) : m_stored;
    return QString();
}

bool TRVFUnknownPanel::isUnknownControl() const
{
    return true;
}

void RegisterPanelControlClass(const QMetaObject *meta)
{
    // Null and already registered classes are ignored, so each class appears at most once.
    if (meta && !rvfPanelClassList().contains(meta))
        rvfPanelClassList().append(meta);
}

void UnregisterPanelControlClass(const QMetaObject *meta)
{
    rvfPanelClassList().removeAll(meta);
}

QList<const QMetaObject *> GetPanelControlClasses()
{
    return rvfPanelClassList();
}

const QMetaObject *FindPanelControlClass(const QString &typeName)
{
    // The first registered class that derives from the panel base and has this PanelType wins.
    for (const QMetaObject *meta : rvfPanelClassList())
        if (meta->inherits(&TRVFPanelControl::staticMetaObject) && TRVFPanelControl::typeNameOf(meta) == typeName)
            return meta;
    return nullptr;
}

TRVFPanelControl *CreatePanelControlFromXML(const QString &text, RvView *view)
{
    xml::XmlDocument doc;
    // A parse failure throws an Exception naming the reason, line and position; the read hook
    // turns this into an unknown panel.
    if (!doc.loadXML(text))
        throw Exception(QObject::tr("Ошибка разбора XML: %1 (строка %2, позиция %3)")
                            .arg(doc.parseError().reason)
                            .arg(doc.parseError().line)
                            .arg(doc.parseError().linePos));
    const QDomElement root = doc.documentElement();
    const QMetaObject *meta = FindPanelControlClass(root.attribute(QStringLiteral("type")));
    if (!meta)
        return new TRVFUnknownPanel(text, view);
    // The class needs an invokable constructor that takes a QObject pointer. An object that is not
    // a panel is deleted, and the text is kept as an unknown panel.
    QObject *object = meta->newInstance(Q_ARG(QObject *, view));
    auto *panel = qobject_cast<TRVFPanelControl *>(object);
    if (!panel) {
        delete object;
        return new TRVFUnknownPanel(text, view);
    }
    panel->LoadFromXML(root);
    return panel;
}

void setPanelControlReadHook(RvXmlReadOptions &options, RvView *view)
{
    // The guard makes a view deleted before the document is read reach the constructors as null.
    QPointer<RvView> guard(view);
    options.createControl = [guard](const QString &data) -> IRvHostedControl * {
        const QString text = xml::packageUnescape(data);
        TRVFPanelControl *panel = nullptr;
        try {
            panel = CreatePanelControlFromXML(text, guard.data());
        } catch (const Exception &) {
            panel = new TRVFUnknownPanel(text, guard.data());
        }
        // A "?" panel writes back exactly what was stored.
        if (auto *unknown = qobject_cast<TRVFUnknownPanel *>(panel))
            unknown->setStoredForm(data);
        return panel;
    };
}

void setPanelControlWriteHook(RvXmlWriteOptions &options)
{
    options.controlData = [](IRvHostedControl *control) -> QString {
        // Hosted controls that are not panels write no data.
        auto *panel = dynamic_cast<TRVFPanelControl *>(control);
        return panel ? panel->GetXMLText(1) : QString();
    };
}

} // namespace qv
