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
QDomElement clipFindAttributeNode(const QDomElement &root, const QString &alias)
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

    // The data's own size bounds the read; a terminating zero, when there is one, ends the text early.
    QByteArray bytes;
    if (const QMimeData *held = QGuiApplication::clipboard()->mimeData())
        bytes = held->data(InstanceClipboardFormat());
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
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

    const QString linkAlias = GetDerivedAttribAlias(item->IdDerivedAttrib);
    QStringList idMap;
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString alias = e.attribute(QStringLiteral("BaseAttribAlias"));
        if (!alias.isEmpty()) {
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
            continue;
        }
        // A related attribute: the link to the parent points to the parent only, every other link is
        // resolved against this database.
        const QString derived = e.attribute(QStringLiteral("DerivedAttribAlias"));
        if (derived.isEmpty())
            continue;
        if (derived != linkAlias || parentId < 1) {
            const std::unique_ptr<TDerivedAttrib> attrib = GetDerivedAttribByAlias(derived);
            if (!attrib)
                throw qv::Exception(clipText("Не найден связанный атрибут ") + derived);
            if (!ResolveDerivedLinks(e, *attrib, idMap, nullptr, pastedType, typeName, QString(), {}, {}, false))
                throw qv::data::SilentAbort();
        } else {
            clipRemoveChildren(e);
            QDomElement link = doc.dom().createElement(QStringLiteral("IdDerivedInstance"));
            link.appendChild(doc.dom().createTextNode(QString::number(parentId)));
            e.appendChild(link);
            e.setAttribute(QStringLiteral("action"), QString());
        }
    }

    // Picture references inside rich text and image maps.
    const std::unique_ptr<qv::data::Query> byProp = CreateHelperQuery(&m_connection, true);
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
        byProp->parameters().paramByName(u"IdBaseType")->setValue(pastedType);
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
            const QDomElement node = clipFindAttributeNode(root, attrib.Alias);
            if (richText)
                RemapRichTextImages(node, attrib, idMap, QString(), nullptr, {}, false);
            else
                RemapImageMapImages(node, attrib, idMap, QString(), nullptr, {}, false);
        }
    }
    byProp->close();

    if (IsDebugMode())
        doc.saveFile(QDir(DebugFolder()).filePath(QStringLiteral("xml_dbg.xml")));

    const int newId = SaveInstanceXML(0, doc, [this](int Number, const QString &Alias) {
        return GetPasteStream(Number, Alias);
    });

    if (item->ExploreDirection && parentId > 0 && newId > 0) {
        // The parent is checked out for its load and save, so no edit of another user made since the lock
        // test above is overwritten; it is checked in again also after a failure.
        if (!SetInstanceCheckOut(parentId, 0))
            throw qv::Exception(clipText("Экземпляр ") + clipQuoted(GetInstanceName(parentId)) + clipText(" заблокирован"));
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
        } checkIn{*this, parentId};
        qv::xml::XmlDocument parentDoc;
        LoadInstanceXML(parentType, parentId, parentDoc);
        const QDomElement parentAttributes = clipChild(clipChild(parentDoc.documentElement(), QStringLiteral("Instance")),
                                                       QStringLiteral("attributes"));
        for (QDomElement e = parentAttributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.attribute(QStringLiteral("DerivedAttribAlias")) != linkAlias)
                continue;
            e.setAttribute(QStringLiteral("action"), QString());
            QDomElement link = parentDoc.dom().createElement(QStringLiteral("IdDerivedInstance"));
            link.appendChild(parentDoc.dom().createTextNode(QString::number(newId)));
            e.appendChild(link);
            SaveInstanceXML(parentId, parentDoc);
            break;
        }
    }
    return newId;
}
