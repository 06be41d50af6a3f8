// The instance clipboard of the data module: copying an instance with its binary values to the clipboard
// and pasting it as a new instance at the current place of an instance list.
//
// The clipboard data is the instance document as Windows-1251 text with its XML declaration; every binary
// value travels as Base64 in one CDATA section of its element. Whatever program put the data there, the
// paste checks the document first, and the instance controller checks every alias, value and link again
// inside the transaction that saves the new instance.

#include "shell/tdm.h"

#include "platform/core/exception.h"
#include "platform/data/dataerror.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/xml/safexml.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlencoding.h"
#include "platform/xml/xmlwriter.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/graphics/clipboardutils.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/echeckerror.h"
#include "shell/hourglasscursor.h"
#include "shell/neighbourservices.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

namespace {

QString clipText(const char *text)
{
    return QCoreApplication::translate("Tdm", text);
}

const QString clipDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>");

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
qint64 clipMemAvailable()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> words = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kb = words.value(0).toLongLong(&ok);
        return ok ? kb * 1024 : 0;
    }
    return 0;
}

QDomElement clipChild(const QDomElement &parent, const QString &name)
{
    return parent.isNull() ? QDomElement() : parent.firstChildElement(name);
}

// The element of a base attribute under Instance/attributes; none when there is none.
QDomElement FindAttributeNode(const QDomElement &root, const QString &alias)
{
    const QDomElement attributes = clipChild(clipChild(root, QStringLiteral("Instance")), QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.attribute(QStringLiteral("BaseAttribAlias")) == alias)
            return e;
    return QDomElement();
}

void clipRemoveChildren(QDomElement &element)
{
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
}

QString clipQuoted(const QString &name)
{
    return u'"' + name + u'"';
}

// What the steps of one paste share: the pasted document, the place and the id map of resolved links.
struct ClipPasteState {
    Tdm &dm;
    qv::xml::XmlDocument &doc;
    QString linkAlias;
    int parentId = 0;
    int pastedType = 0;
    QString typeName;
    QStringList idMap;
};

// One related attribute of the pasted document: the link to the parent points to the parent only,
// every other link is resolved against this database (a cancelled resolution ends the paste silently).
void RelinkPastedDerived(ClipPasteState &paste, QDomElement element)
{
    const QString derived = element.attribute(QStringLiteral("DerivedAttribAlias"));
    if (derived.isEmpty())
        return;
    if (derived != paste.linkAlias || paste.parentId < 1) {
        const std::unique_ptr<TDerivedAttrib> attrib = paste.dm.GetDerivedAttribByAlias(derived);
        if (!attrib)
            throw qv::Exception(clipText("Не найден связанный атрибут ") + derived);
        if (!ResolveDerivedLinks(element, *attrib, paste.idMap, nullptr, paste.pastedType, paste.typeName, QString(), {},
                                 {}, false))
            throw qv::data::SilentAbort();
        return;
    }
    clipRemoveChildren(element);
    QDomElement link = paste.doc.dom().createElement(QStringLiteral("IdDerivedInstance"));
    link.appendChild(paste.doc.dom().createTextNode(QString::number(paste.parentId)));
    element.appendChild(link);
    element.setAttribute(QStringLiteral("action"), QString());
}

// Picture references inside the rich-text and image-map values of the pasted type, found by the
// attributes' properties (spAttrByProp).
void FixPastedRichText(ClipPasteState &paste)
{
    const QDomElement root = paste.doc.documentElement();
    const std::unique_ptr<qv::data::Query> byProp = CreateHelperQuery(&paste.dm.Connection(), true);
    byProp->setSqlText(QStringLiteral(
        "SELECT * FROM vw_MD_BaseAttribs a WHERE IdBaseType = :IdBaseType and exists(SELECT 1 FROM "
        "vw_MD_BaseAttribsProps p WHERE p.IdBaseAttrib = a.idBaseAttrib and p.PropertyAlias = :Alias)"));
    byProp->parameters().paramByName(u"IdBaseType")->setDataType(qv::data::FieldType::Integer);
    byProp->parameters().paramByName(u"Alias")->setDataType(qv::data::FieldType::String);
    byProp->parameters().paramByName(u"Alias")->setSize(255);
    const QList<std::pair<QString, bool>> remaps{{QStringLiteral("RVF_STYLE_ALIAS"), true},
                                                  {QStringLiteral("NAVIGATION_MAP"), false}};
    for (const auto &[property, richText] : remaps) {
        byProp->close();
        byProp->parameters().paramByName(u"IdBaseType")->setValue(paste.pastedType);
        byProp->parameters().paramByName(u"Alias")->setValue(property);
        byProp->open();
        for (byProp->first(); !byProp->eof(); byProp->next()) {
            auto text = [&](QStringView f) { return byProp->fieldByName(f)->asString(); };
            TBaseAttrib attrib(byProp->fieldByName(u"IdBaseAttrib")->asInteger(),
                               byProp->fieldByName(u"IdBaseType")->asInteger(), text(u"BaseAttribName"),
                               text(u"BaseAttribDescript"), byProp->fieldByName(u"AllowNull")->asBoolean(),
                               text(u"BaseAttribAlias"), QVariant());
            try {
                attrib.DataType = StrToBaseType(text(u"DataType"));
            } catch (const std::exception &) {
                attrib.DataType = btString;
            }
            const QDomElement node = FindAttributeNode(root, attrib.Alias);
            if (richText)
                RemapRichTextImages(node, attrib, paste.idMap, QString(), nullptr, {}, false);
            else
                RemapImageMapImages(node, attrib, paste.idMap, QString(), nullptr, {}, false);
        }
    }
    byProp->close();
}

// Adds the new instance to the parent's link, keeping its other links. The parent is checked out for
// its load and save, so no edit of another user made since the paste's lock test is overwritten; it is
// checked in again also after a failure. A parent locked meanwhile is refused; the new instance stays.
void LinkPastedToParent(Tdm &dm, int parentType, int parentId, const QString &linkAlias, int newId)
{
    if (!dm.SetInstanceCheckOut(parentId, 0))
        throw qv::Exception(clipText("Экземпляр ") + clipQuoted(dm.GetInstanceName(parentId)) + clipText(" заблокирован"));
    struct CheckIn {
        Tdm &dm;
        int id;
        ~CheckIn()
        {
            try {
                dm.SetInstanceCheckOut(id, 2);
            } catch (...) {
            }
        }
    } checkIn{dm, parentId};
    qv::xml::XmlDocument parentDoc;
    dm.LoadInstanceXML(parentType, parentId, parentDoc);
    const QDomElement parentAttributes =
        clipChild(clipChild(parentDoc.documentElement(), QStringLiteral("Instance")), QStringLiteral("attributes"));
    for (QDomElement e = parentAttributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("DerivedAttribAlias")) != linkAlias)
            continue;
        e.setAttribute(QStringLiteral("action"), QString());
        QDomElement link = parentDoc.dom().createElement(QStringLiteral("IdDerivedInstance"));
        link.appendChild(parentDoc.dom().createTextNode(QString::number(newId)));
        e.appendChild(link);
        dm.SaveInstanceXML(parentId, parentDoc);
        return;
    }
}

} // namespace

QString Tdm::InstanceClipboardFormat()
{
    return RegisterClipboardFormat(QStringLiteral("Quorvane Instance"));
}

void Tdm::CopyInstanceToClipboard(int IdBaseType, int IdInstance)
{
    qv::xml::XmlDocument doc;
    LoadInstanceXML(IdBaseType, IdInstance, doc);
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw qv::Exception(clipText("В описании объекта отсутствует корневой элемент"));
    const QDomElement instance = clipChild(root, QStringLiteral("Instance"));
    if (instance.isNull())
        throw qv::Exception(clipText("Не найден элемент описания объекта (<Instance>)"));
    const QDomElement attributes = clipChild(instance, QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString alias = e.attribute(QStringLiteral("BaseAttribAlias"));
        if (alias.isEmpty())
            continue;
        bool ok = false;
        qint64 size = e.attribute(QStringLiteral("size")).toLongLong(&ok);
        if (!ok || size <= 0)
            continue;
        const qint64 available = AvailableMemory ? AvailableMemory() : clipMemAvailable();
        if (2 * size >= available) {
            const QString question = clipText("Значение атрибута ") + alias + clipText(" имеет размер ") +
                                     QLocale().toString(size) + clipText("б. Копировать это значение?");
            if (!AskYesNo(question)) {
                e.setAttribute(QStringLiteral("size"), QStringLiteral("0"));
                continue;
            }
        }
        QBuffer value;
        value.buffer().reserve(size);  // one allocation for the whole value, not one per chunk growth
        value.open(QIODevice::ReadWrite);
        LoadAttributeData(IdInstance, alias, value, size, QByteArray::fromBase64(e.text().trimmed().toLatin1()));
        const QByteArray base64 = value.buffer().toBase64();
        value.close();
        clipRemoveChildren(e);
        e.appendChild(doc.dom().createCDATASection(QString::fromLatin1(base64)));
    }
    // Characters outside code page 1251 become character references, so the text always encodes.
    const qv::xml::XmlEncoding cp1251(qv::xml::XmlEncoding::Windows1251);
    const QString text = clipDeclaration + QStringLiteral("\r\n") + qv::xml::XmlWriter(cp1251).write(root);
    QByteArray bytes = cp1251.encode(text);
    bytes.append('\0');
    auto *data = new QMimeData;
    data->setText(text);
    data->setData(InstanceClipboardFormat(), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

QIODevice *Tdm::GetPasteStream(int Number, const QString &AttribAlias)
{
    Q_UNUSED(Number);
    for (const auto &entry : PasteStreams)
        if (entry.first == AttribAlias) {
            entry.second->seek(0);
            return entry.second.get();
        }
    return nullptr;
}

int Tdm::PasteInstanceFromClipboard(IInstanceFrame &Frame)
{
    ::HourglassCursor hourglass;
    struct StreamsGuard {
        Tdm &dm;
        ~StreamsGuard() { dm.PasteStreams.clear(); }
    } streamsGuard{*this};
    PasteStreams.clear();

    // The data's own size bounds the read; a terminating zero, when there is one, ends the text early
    // (a view of the clipboard's bytes, not a copy of them).
    QByteArray held;
    if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
        held = data->data(InstanceClipboardFormat());
    const qsizetype end = held.indexOf('\0');
    const QByteArray bytes = end >= 0 ? QByteArray::fromRawData(held.constData(), end) : held;
    // Another program may have put the data there: no document type declaration is accepted.
    qv::xml::XmlDocument doc;
    qv::xml::loadOutside(doc, bytes);
    CheckXMLDocument(doc);

    const QDomElement root = doc.documentElement();
    const QDomElement instance = clipChild(root, QStringLiteral("Instance"));
    if (instance.isNull())
        throw qv::Exception(clipText("Не найден элемент описания объекта (<Instance>)"));
    QDomElement attributes = clipChild(instance, QStringLiteral("attributes"));
    if (attributes.isNull())
        throw qv::Exception(clipText("Не найден элемент описания объекта (<attributes>)"));

    const int pastedType = GetBaseTypeIdByAlias(instance.attribute(QStringLiteral("BaseTypeAlias")));
    const QString typeName = GetBaseTypeName(pastedType);
    const TInsertedItems items = Frame.GetCreateObjectItems();
    const TInsertedItem *item = nullptr;
    for (const auto &entry : items)
        if (entry.second.IdBaseType == pastedType) {
            item = &entry.second;
            break;
        }
    if (!item || pastedType <= 0)
        throw qv::Exception(clipText("Экземпляр типа ") + clipQuoted(typeName) +
                            clipText(" не может быть вставлен в текущую позицию"));

    int parentType = 0;
    int parentId = 0;
    Frame.GetNewObjectPlace(*item, parentType, parentId);
    if (parentId > 0) {
        if (IsInstanceOpen(parentId))
            throw qv::Exception(clipText("Экземпляр ") + clipQuoted(GetInstanceName(parentId)) +
                                clipText(" уже открыт для изменения"));
        if (IsInstanceLocked(parentId, false))
            throw qv::Exception(clipText("Экземпляр ") + clipQuoted(GetInstanceName(parentId)) + clipText(" заблокирован"));
    }

    ClipPasteState paste{*this, doc, GetDerivedAttribAlias(item->IdDerivedAttrib), parentId, pastedType, typeName, {}};
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString alias = e.attribute(QStringLiteral("BaseAttribAlias"));
        if (alias.isEmpty()) {
            RelinkPastedDerived(paste, e);
            continue;
        }
        e.setAttribute(QStringLiteral("action"), QString());
        bool ok = false;
        const qint64 size = e.attribute(QStringLiteral("size")).toLongLong(&ok);
        if (ok && size > 0) {
            auto stream = std::make_shared<QBuffer>();
            stream->setData(QByteArray::fromBase64(e.text().toLatin1()));
            stream->open(QIODevice::ReadOnly);
            PasteStreams.append({alias, stream});
            clipRemoveChildren(e);
        } else if (e.attribute(QStringLiteral("type")) == u"image") {
            e.setAttribute(QStringLiteral("size"), QStringLiteral("0"));
        }
    }
    FixPastedRichText(paste);

    if (IsDebugMode())
        doc.saveFile(QDir(DebugFolder()).filePath(QStringLiteral("xml_dbg.xml")));

    const int newId = SaveInstanceXML(0, doc, [this](int Number, const QString &Alias) {
        return GetPasteStream(Number, Alias);
    });

    if (item->ExploreDirection && parentId > 0 && newId > 0)
        LinkPastedToParent(*this, parentType, parentId, paste.linkAlias, newId);
    return newId;
}
