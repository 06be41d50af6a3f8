// The instance clipboard of the data module: copying an instance with its binary values to the clipboard
// and pasting it as a new instance at the current place of an instance list.
//
// The clipboard data is the instance document as Windows-1251 text with its XML declaration; every binary
// value travels as Base64 in one CDATA section of its element. Whatever program put the data there, the
// paste checks the document first, and the instance controller checks every alias, value and link again
// inside the transaction that saves the new instance.

#include "shell/datamodule/tdm.h"

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/safexml.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlencoding.h"
#include "platform/xml/xmlwriter.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/data/adoutils.h"
#include "qel_common/graphics/clipboardutils.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/errors/echeckerror.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/neighbourservices.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QRandomGenerator>

namespace {

struct ClipText {
    Q_DECLARE_TR_FUNCTIONS(Tdm)
};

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
// every other link is resolved against this database. Cancelling the choice of a link ends the paste
// silently before anything is saved: the new instance would lack that link, which may be required.
void RelinkPastedDerived(ClipPasteState &paste, QDomElement element)
{
    const QString derived = element.attribute(QStringLiteral("DerivedAttribAlias"));
    if (derived.isEmpty())
        return;
    if (derived != paste.linkAlias || paste.parentId < 1) {
        const std::unique_ptr<TDerivedAttrib> attrib = paste.dm.GetDerivedAttribByAlias(derived);
        if (!attrib)
            throw qv::Exception(ClipText::tr("Не найден связанный атрибут ") + derived);
        if (!ResolveDerivedLinks(element, *attrib, paste.idMap, nullptr, paste.pastedType, paste.typeName, QString(), {},
                                 {}, false, true))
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
    qv::data::Query *byProp = paste.dm.spAttrByProp;
    // Closed again on every way out.
    struct CloseQuery {
        qv::data::Query *query;
        ~CloseQuery() { query->close(); }
    } closeQuery{byProp};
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
}

// Whether the instance is checked out by anyone (its lock row exists).
bool ClipInstanceCheckedOut(Tdm &dm, int id)
{
    const std::unique_ptr<qv::data::Query> query = CreateHelperQuery(&dm.Connection(), true);
    query->setSqlText(QStringLiteral("SELECT IsCheckedOut FROM vw_APP_InterfaceInstances WHERE IdInstance = :IdInstance"));
    query->parameters().paramByName(u"IdInstance")->setDataType(qv::data::FieldType::Integer);
    query->parameters().paramByName(u"IdInstance")->setValue(id);
    query->open();
    return !query->isEmpty() && query->fieldByName(u"IsCheckedOut")->asInteger() == 1;
}

// Adds the new instance to the parent's link, keeping its other links. The parent is checked out for
// its load and save, so no edit of another user made since the paste's lock test is overwritten; it is
// checked in again also after a failure. A parent that this login holds already (in another client)
// is neither checked out nor in: that client's lock stays. A parent locked meanwhile by another login
// is refused; the new instance stays.
void LinkPastedToParent(Tdm &dm, int parentType, int parentId, const QString &linkAlias, int newId)
{
    const bool heldByThisLogin = ClipInstanceCheckedOut(dm, parentId) && !dm.IsInstanceLocked(parentId, false);
    if (!heldByThisLogin && !dm.SetInstanceCheckOut(parentId, 0))
        throw qv::Exception(ClipText::tr("Экземпляр ") + clipQuoted(dm.GetInstanceName(parentId)) + ClipText::tr(" заблокирован"));
    struct CheckIn {
        Tdm &dm;
        int id;
        bool taken;
        ~CheckIn()
        {
            if (!taken)
                return;
            try {
                dm.SetInstanceCheckOut(id, 2);
            } catch (...) {
            }
        }
    } checkIn{dm, parentId, !heldByThisLogin};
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

// A random prefix for the markers that stand for binary values while the document is small: no text of
// an instance or of a foreign clipboard document can hold it by chance.
QString clipMarkerPrefix()
{
    return QStringLiteral("qvclip-%1-").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// A binary value of a copied instance: what its download needs and the marker its Base64 replaces.
struct ClipCopiedValue {
    QString alias;
    qint64 size = 0;
    QByteArray checksum;
    QByteArray token;
};

// Appends the Base64 of everything written to it to a byte array, chunk by chunk (whole groups of
// three bytes; the last one or two bytes with their padding in finish()).
class ClipBase64Sink : public QIODevice {
public:
    explicit ClipBase64Sink(QByteArray &out) : m_out(out) {}
    void finish()
    {
        if (!m_rest.isEmpty())
            m_out += m_rest.toBase64();
        m_rest.clear();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        qint64 used = 0;
        while (!m_rest.isEmpty() && m_rest.size() < 3 && used < len)
            m_rest += data[used++];
        if (m_rest.size() == 3) {
            m_out += m_rest.toBase64();
            m_rest.clear();
        }
        const qint64 whole = (len - used) / 3 * 3;
        if (whole > 0)
            m_out += QByteArray::fromRawData(data + used, whole).toBase64();
        used += whole;
        m_rest.append(data + used, len - used);
        return len;
    }

private:
    QByteArray &m_out;
    QByteArray m_rest;
};

// The clipboard data of a copied instance: the bytes under the instance format and the same text as
// plain text, made from the bytes only when asked for (the text of a large value would double the
// memory the copy holds).
class ClipMimeData : public QMimeData {
public:
    ClipMimeData(const QString &format, QByteArray bytes) : m_format(format), m_bytes(std::move(bytes)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain"), m_format}; }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override
    {
        if (mimeType == m_format)
            return m_bytes;
        if (mimeType == u"text/plain") {
            // The bytes end with the zero that the instance format has and the text has not.
            const QByteArray bytes = QByteArray::fromRawData(m_bytes.constData(), m_bytes.size() - 1);
            QString text;
            qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).decode(bytes, text);
            return text;
        }
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    QString m_format;
    QByteArray m_bytes;
};

// Base64 in CDATA sections shorter than this stays in the parsed document.
constexpr qsizetype kClipCutFrom = 4096;

bool ClipIsBase64Text(QByteArrayView text)
{
    for (const char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
              c == '=' || c == '\n' || c == '\t' || c == ' '))
            return false;
    return true;
}

// The clipboard text with the content of each large CDATA section of Base64 replaced by a marker
// (marker prefix and the index into Values, which gets the sections' byte ranges). Only our own
// declaration's text is cut (an encoding whose bytes are ASCII where the markup is); comments and
// processing instructions are stepped over, a document type leaves the text whole. Values stays empty
// when nothing is cut.
QByteArray ClipCutValues(const QByteArray &text, const QString &marker, QList<QByteArrayView> &Values)
{
    Values.clear();
    const QByteArray head = clipDeclaration.toLatin1() + "\r\n";
    if (!text.startsWith(head))
        return QByteArray();
    QByteArray small;
    qsizetype copied = 0;
    qsizetype at = head.size();
    while ((at = text.indexOf('<', at)) >= 0) {
        const QByteArrayView rest = QByteArrayView(text).sliced(at);
        if (rest.startsWith("<!--") || rest.startsWith("<?")) {
            const bool comment = rest.startsWith("<!--");
            const qsizetype end = comment ? text.indexOf("-->", at + 4) : text.indexOf("?>", at + 2);
            if (end < 0)
                break;
            at = end + (comment ? 3 : 2);
        } else if (rest.startsWith("<!DOCTYPE")) {
            Values.clear();
            return QByteArray();
        } else if (rest.startsWith("<![CDATA[")) {
            const qsizetype begin = at + 9;
            const qsizetype end = text.indexOf("]]>", begin);
            if (end < 0)
                break;
            const QByteArrayView content = QByteArrayView(text).sliced(begin, end - begin);
            if (content.size() >= kClipCutFrom && ClipIsBase64Text(content)) {
                small.append(text.constData() + copied, begin - copied);
                small.append((marker + QString::number(Values.size())).toLatin1());
                Values.append(content);
                copied = end;
            }
            at = end + 3;
        } else {
            ++at;
        }
    }
    if (Values.isEmpty())
        return QByteArray();
    small.append(text.constData() + copied, text.size() - copied);
    return small;
}

// The index into Values (Count of them) that a CDATA section's text stands for; -1 for any other text.
qsizetype ClipMarkerIndex(const QString &value, const QString &marker, qsizetype count)
{
    if (!value.startsWith(marker))
        return -1;
    bool ok = false;
    const qsizetype index = QStringView(value).sliced(marker.size()).toLongLong(&ok);
    return ok && index >= 0 && index < count ? index : -1;
}

// The index of the value an element holds as its only content, a marker's CDATA section; -1 otherwise.
qsizetype ClipCutIndex(const QDomElement &element, const QString &marker, qsizetype count)
{
    const QDomNode only = element.firstChild();
    if (!only.isCDATASection() || !only.nextSibling().isNull())
        return -1;
    return ClipMarkerIndex(only.nodeValue(), marker, count);
}

// Puts the Base64 text back in every marker's CDATA section under Node.
void ClipRestoreValues(const QDomNode &node, const QString &marker, const QList<QByteArrayView> &values)
{
    if (values.isEmpty())
        return;
    QDomNode current = node.firstChild();
    while (!current.isNull() && current != node) {
        if (current.isCDATASection()) {
            const qsizetype index = ClipMarkerIndex(current.nodeValue(), marker, values.size());
            if (index >= 0)
                current.setNodeValue(QString::fromLatin1(values[index]));
        }
        if (current.hasChildNodes()) {
            current = current.firstChild();
            continue;
        }
        while (!current.isNull() && current != node && current.nextSibling().isNull())
            current = current.parentNode();
        if (current.isNull() || current == node)
            break;
        current = current.nextSibling();
    }
}

} // namespace

QString Tdm::InstanceClipboardFormat()
{
    return RegisterClipboardFormat(QStringLiteral("Quorvane Instance"));
}

void Tdm::createClipboardDataSets()
{
    spAttrByProp = new qv::data::Query(this);
    spAttrByProp->setObjectName(QStringLiteral("spAttrByProp"));
    spAttrByProp->setConnection(&m_connection);
    spAttrByProp->setReadOnly(true);
    spAttrByProp->setSqlText(QStringLiteral(
        "SELECT * FROM vw_MD_BaseAttribs a WHERE IdBaseType = :IdBaseType\n"
        "and exists(SELECT 1 FROM vw_MD_BaseAttribsProps p WHERE p.IdBaseAttrib = a.idBaseAttrib and p.PropertyAlias = :Alias)"));
    spAttrByProp->parameters().paramByName(u"IdBaseType")->setDataType(qv::data::FieldType::Integer);
    spAttrByProp->parameters().paramByName(u"Alias")->setDataType(qv::data::FieldType::String);
    spAttrByProp->parameters().paramByName(u"Alias")->setSize(255);
}

void Tdm::CopyInstanceToClipboard(int IdBaseType, int IdInstance)
{
    qv::xml::XmlDocument doc;
    LoadInstanceXML(IdBaseType, IdInstance, doc);
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        throw qv::Exception(ClipText::tr("В описании объекта отсутствует корневой элемент"));
    const QDomElement instance = clipChild(root, QStringLiteral("Instance"));
    if (instance.isNull())
        throw qv::Exception(ClipText::tr("Не найден элемент описания объекта (<Instance>)"));
    // Each binary value gets a CDATA section holding a marker; the document's text stays small, and the
    // values' Base64 is written in place of the markers straight into the clipboard bytes.
    const QString marker = clipMarkerPrefix();
    QList<ClipCopiedValue> values;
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
            const QString question = ClipText::tr("Значение атрибута ") + alias + ClipText::tr(" имеет размер ") +
                                     QLocale().toString(size) + ClipText::tr("б. Копировать это значение?");
            if (!AskYesNo(question)) {
                e.setAttribute(QStringLiteral("size"), QStringLiteral("0"));
                continue;
            }
        }
        const QString token = marker + QString::number(values.size());
        values.append({alias, size, QByteArray::fromBase64(e.text().trimmed().toLatin1()), token.toLatin1()});
        clipRemoveChildren(e);
        e.appendChild(doc.dom().createCDATASection(token));
    }
    // Characters outside code page 1251 become character references, so the text always encodes.
    const qv::xml::XmlEncoding cp1251(qv::xml::XmlEncoding::Windows1251);
    const QByteArray text =
        cp1251.encode(clipDeclaration + QStringLiteral("\r\n") + qv::xml::XmlWriter(cp1251).write(root));
    qint64 total = text.size() + 1;
    for (const ClipCopiedValue &value : std::as_const(values))
        total += (value.size + 2) / 3 * 4;
    QByteArray bytes;
    bytes.reserve(total);
    qsizetype from = 0;
    for (const ClipCopiedValue &value : std::as_const(values)) {
        const qsizetype at = text.indexOf(value.token, from);
        if (at < 0)  // cannot happen: the writer keeps a CDATA section of ASCII as it is
            throw qv::Exception(ClipText::tr("Не найден элемент описания объекта (<attributes>)"));
        bytes.append(text.constData() + from, at - from);
        ClipBase64Sink sink(bytes);
        sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        LoadAttributeData(IdInstance, value.alias, sink, value.size, value.checksum);
        sink.finish();
        from = at + value.token.size();
    }
    bytes.append(text.constData() + from, text.size() - from);
    bytes.append('\0');
    QGuiApplication::clipboard()->setMimeData(new ClipMimeData(InstanceClipboardFormat(), std::move(bytes)));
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
    // The Base64 of large binary values stays in the clipboard's bytes: the document is parsed with
    // markers in its place and each value is decoded from its byte range.
    const QString marker = clipMarkerPrefix();
    QList<QByteArrayView> values;
    const QByteArray small = ClipCutValues(bytes, marker, values);
    // Another program may have put the data there: no document type declaration is accepted.
    qv::xml::XmlDocument doc;
    qv::xml::loadOutside(doc, values.isEmpty() ? bytes : small);
    CheckXMLDocument(doc);

    const QDomElement root = doc.documentElement();
    const QDomElement instance = clipChild(root, QStringLiteral("Instance"));
    if (instance.isNull())
        throw qv::Exception(ClipText::tr("Не найден элемент описания объекта (<Instance>)"));
    QDomElement attributes = clipChild(instance, QStringLiteral("attributes"));
    if (attributes.isNull())
        throw qv::Exception(ClipText::tr("Не найден элемент описания объекта (<attributes>)"));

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
        throw qv::Exception(ClipText::tr("Экземпляр типа ") + clipQuoted(typeName) +
                            ClipText::tr(" не может быть вставлен в текущую позицию"));

    int parentType = 0;
    int parentId = 0;
    Frame.GetNewObjectPlace(*item, parentType, parentId);
    if (parentId > 0) {
        if (IsInstanceOpen(parentId))
            throw qv::Exception(ClipText::tr("Экземпляр ") + clipQuoted(GetInstanceName(parentId)) +
                                ClipText::tr(" уже открыт для изменения"));
        if (IsInstanceLocked(parentId, false))
            throw qv::Exception(ClipText::tr("Экземпляр ") + clipQuoted(GetInstanceName(parentId)) + ClipText::tr(" заблокирован"));
    }

    ClipPasteState paste{*this, doc, GetDerivedAttribAlias(item->IdDerivedAttrib), parentId, pastedType, typeName, {}};
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString alias = e.attribute(QStringLiteral("BaseAttribAlias"));
        if (alias.isEmpty()) {
            ClipRestoreValues(e, marker, values);
            RelinkPastedDerived(paste, e);
            continue;
        }
        e.setAttribute(QStringLiteral("action"), QString());
        bool ok = false;
        const qint64 size = e.attribute(QStringLiteral("size")).toLongLong(&ok);
        if (ok && size > 0) {
            auto stream = std::make_shared<QBuffer>();
            const qsizetype cut = ClipCutIndex(e, marker, values.size());
            if (cut >= 0)
                stream->setData(QByteArray::fromBase64(QByteArray::fromRawData(values[cut].data(), values[cut].size())));
            else {
                ClipRestoreValues(e, marker, values);
                stream->setData(QByteArray::fromBase64(e.text().toLatin1()));
            }
            stream->open(QIODevice::ReadOnly);
            PasteStreams.append({alias, stream});
            clipRemoveChildren(e);
        } else if (e.attribute(QStringLiteral("type")) == u"image") {
            e.setAttribute(QStringLiteral("size"), QStringLiteral("0"));
        }
    }
    ClipRestoreValues(root, marker, values);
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
