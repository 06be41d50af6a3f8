/*
 * Replaces ids that imported instance elements carry from another database, using a map of old=new
 * entries. ResolveDerivedLinks walks a related attribute's link children from last to first: it
 * drops zero links, rewrites mapped ones, and asks the user through the environment's picker for
 * the rest, writing each choice back into the map. The two picture routines read the element's
 * value by the attribute's kind and parse it as XML. A TPictureRemap then rewrites the picture
 * ids, and the value is written back only when one changed. A picture neither mapped nor kept by
 * the user raises EImportAbort; a node the writer refuses raises ECheckError.
 */
#include "browse/importremap.h"

#include "platform/core/commatext.h"
#include "platform/core/exception.h"
#include "platform/richview/rvtags.h"
#include "platform/xml/safexml.h"
#include "platform/xml/xmlencoding.h"
#include "platform/xml/xmlwriter.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/basetypemodel/tderivedattrib.h"
#include "qel_common/util/utils.h"
#include "qel_common/xml/xmlhelpers.h"
#include "shell/errors/echeckerror.h"

#include <QCoreApplication>
#include <QList>

namespace {

// tr() here looks its texts up in the TInstanceImport translation context.
struct ImportRemapText {
    Q_DECLARE_TR_FUNCTIONS(TInstanceImport)
};

// This goes before a rewritten rich-text value and before the wrapper an image map is parsed in;
// it names the same encoding that blob values are encoded and written in.
const QString importRemapDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n");

// The new id for an old one: the map's value as a number, 0 when the map has none (or no number).
int importRemapMapped(const QStringList &idMap, int old)
{
    // With the entry "17=42", old 17 gives 42.
    return StrToIntDef(qv::ValueOfName(idMap, QString::number(old)), 0);
}

void importRemapSetText(QDomNode node, const QString &text)
{
    // Every child is removed first, so an element that held CDATA or nested nodes ends up with the
    // new text as its only content.
    ClearChildNodes(node);
    node.appendChild(node.ownerDocument().createTextNode(text));
}

QString importRemapNodeText(const QDomNode &node)
{
    // An element yields its whole text content; an attribute or text node yields its own value.
    return node.isElement() ? node.toElement().text() : node.nodeValue();
}

// The element's value as text: the stored text read as the attribute's kind; binary values are the bytes
// of a document in the encoding its declaration names (Windows-1251 when it names none of its own).
struct ImportRemapValue {
    // Set when the typed value came back as bytes; bytes then holds the value and text stays
    // empty.
    bool binary = false;
    QByteArray bytes;
    QString text;
    // Checks whichever member the kind fills.
    bool empty() const { return binary ? bytes.isEmpty() : text.isEmpty(); }
};

ImportRemapValue importRemapReadValue(const QDomElement &node, TBaseType dataType)
{
    ImportRemapValue value;
    // TextToTypedValue decides the kind: a QByteArray result marks a binary attribute, and
    // anything else is turned back into XML text.
    const QVariant typed = TextToTypedValue(ReadNodeText(node), dataType);
    if (typed.typeId() == QMetaType::QByteArray) {
        value.binary = true;
        value.bytes = typed.toByteArray();
        // An empty value is stored as one zero byte.
        if (value.bytes.size() == 1 && value.bytes.at(0) == '\0')
            value.bytes.clear();
    } else {
        value.text = VariantToXmlText(typed);
    }
    return value;
}

// The new value in the element: Windows-1251 bytes (characters it lacks as character references) for a
// binary attribute, the text itself otherwise; written as the element's only CDATA section.
void importRemapWriteValue(QDomElement node, TBaseType dataType, const QString &text)
{
    QVariant value;
    // Only btBlob is encoded to bytes; every other type keeps the string, and TypedValueToText
    // turns the value into that type's stored text.
    if (dataType == btBlob)
        value = QVariant(qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(text));
    else
        value = QVariant(text);
    SetNodeCDATA(node, TypedValueToText(value, dataType));
}

// The XML of a node. The parser lets a few characters through (in names, for one) that XML cannot carry
// and the writer refuses; such a value is as bad as one that did not parse, and fails the same way.
QString importRemapWrite(const QDomNode &node, TBaseType dataType)
{
    try {
        // Blobs are written with the Windows-1251 writer, matching the bytes importRemapWriteValue
        // encodes and the declaration put in front; other types use the writer's default.
        return (dataType == btBlob ? qv::xml::XmlWriter(qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251))
                                   : qv::xml::XmlWriter())
            .write(node);
    } catch (const qv::Exception &e) {
        // The caller gets the import's load-error text with the writer's reason after it.
        throw ECheckError(ImportRemapText::tr("Ошибка при загруке XML документа.\r\n") + e.message());
    }
}

} // namespace

EImportAbort::EImportAbort(QString reason) : m_reason(std::move(reason)) {}

EImportAbort::~EImportAbort() = default;

QString ImportLogTime(const QDateTime &Time)
{
    return Time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString ImportQuoted(const QString &Text)
{
    return u'"' + Text + u'"';
}

void AddRemapLogLine(const TRemapEnvironment &Env, QStringList *Log, const QString &Text)
{
    // Without a log the line is dropped.
    if (!Log)
        return;
    Log->append(ImportLogTime(Env.Now ? Env.Now() : QDateTime::currentDateTime()) + QStringLiteral("\t\t\t") + Text);
}

bool ResolveDerivedLinks(const TRemapEnvironment &Env, QDomElement AttribNode, const TDerivedAttrib &Attrib,
                         QStringList &IdMap, QStringList *Log, int IdBaseType, const QString &PromptPrefix,
                         const QString &ObjectName, const TStopCheck &StopCheck, const TUnknownIdHandler &OnUnknownId,
                         bool NoDialogs, bool CancelEnds)
{
    // Not used; the picker is given the type looked up by the derived alias instead.
    Q_UNUSED(IdBaseType);
    const auto stopped = [&] { return StopCheck && StopCheck(); };
    const QString alias = AttribNode.attribute(QStringLiteral("DerivedAttribAlias"));
    // Set by a No (or a missing AskYesNo) to the continue question; from then on every unmapped
    // link is removed with a warning instead of being asked about.
    bool declined = false;
    // The derived base type is looked up at most once, and only when a link needs a choice.
    bool typeLooked = false;
    int derivedType = 0;
    // A negative root is looked up by alias at the first choice; the result then stays for the
    // later links.
    int browseRoot = Attrib.IdBaseTypeRoot;
    // Walking backwards keeps i valid while children are removed, since a removal only shifts
    // nodes already handled; i also counts the links still ahead.
    for (int i = AttribNode.childNodes().size() - 1; i >= 0; --i) {
        if (stopped())
            return false;
        QDomNode child = AttribNode.childNodes().at(i);
        // Text that is not a number counts as 0, so that link is removed.
        const int old = StrToIntDef(importRemapNodeText(child), 0);
        if (old == 0) {
            AttribNode.removeChild(child);
            continue;
        }
        const bool known = qv::IndexOfName(IdMap, QString::number(old)) >= 0;
        // OnUnknownId hears of each id that has no name in the map, before the map or the user
        // settles it.
        if (!known && OnUnknownId)
            OnUnknownId(old);
        // An entry such as "17=0" counts as known but is not mapped, so it still falls through to
        // a choice.
        if (const int mapped = importRemapMapped(IdMap, old); mapped > 0) {
            importRemapSetText(child, QString::number(mapped));
            continue;
        }
        if (NoDialogs || declined) {
            AttribNode.removeChild(child);
            AddRemapLogLine(Env, Log,
                            qv::formatMessage(ImportRemapText::tr("Предупреждение: Не заполнен связанный атрибут [%s] со значением %d"),
                                              {alias, QString::number(old)}));
            continue;
        }
        if (!typeLooked) {
            derivedType = Env.BaseTypeIdByAlias ? Env.BaseTypeIdByAlias(Attrib.BaseTypeDerivedAlias) : 0;
            typeLooked = true;
        }
        if (browseRoot < 0)
            browseRoot = Env.DerivedAttribRootType ? Env.DerivedAttribRootType(alias) : 0;
        // n is read again at each prompt because removals shrink it; with 5 links and i = 3 the
        // prompt ends "(2 из 5)".
        const int n = AttribNode.childNodes().size();
        QString prompt = PromptPrefix + ImportRemapText::tr(": Выберите экземпляр для атрибута ") + ImportQuoted(Attrib.Name) +
                         ImportRemapText::tr(" типа [") + Attrib.BaseTypeDerivedAlias + ImportRemapText::tr("] для замены экземпляра [") +
                         QString::number(old) + u']';
        if (!ObjectName.isEmpty())
            prompt += ImportRemapText::tr(" в объекте ") + ImportQuoted(ObjectName);
        prompt += QStringLiteral(" (") + QString::number(n - i) + ImportRemapText::tr(" из ") + QString::number(n) + u')';
        TChosenInstances chosen;
        // With no picker the answer is -1, which is handled like a cancel.
        const int answer = Env.SelectInstances
                               ? Env.SelectInstances(browseRoot, ImportRemapText::tr("Импорт данных"), prompt, chosen, derivedType,
                                                     true, false, old)
                               : -1;
        if (stopped())
            return false;
        // Only a confirmed answer (1) with a positive first id counts as a choice.
        if (answer == 1 && !chosen.isEmpty() && chosen.first().Id > 0) {
            const int chosenId = chosen.first().Id;
            const QString entry = QString::number(old) + u'=' + QString::number(chosenId);
            // An existing entry is overwritten rather than added, so the name stays once in the
            // map; for example "17=0" becomes "17=42".
            if (const int at = qv::IndexOfName(IdMap, QString::number(old)); at >= 0)
                IdMap[at] = entry;
            else
                IdMap.append(entry);
            importRemapSetText(child, QString::number(chosenId));
            continue;
        }
        // Returns before the child is removed, so the element is left partly resolved and its
        // action untouched.
        if (CancelEnds)
            return false;
        AttribNode.removeChild(child);
        // The question comes only when links remain ahead (i ≥ 1); after the first link no
        // question is asked.
        if (i >= 1) {
            const QString question = PromptPrefix + ImportRemapText::tr(": Продолжить заполнение экземпляров для атрибута ") +
                                     ImportQuoted(Attrib.Name) + ImportRemapText::tr(" типа [") + Attrib.BaseTypeDerivedAlias +
                                     ImportRemapText::tr("] (осталось ") + QString::number(i) + u')';
            if (!(Env.AskYesNo && Env.AskYesNo(question)))
                declined = true;
        }
    }
    // A stop after the last link still reports failure and leaves action as it was.
    if (stopped())
        return false;
    // An empty action marks the element as completed.
    AttribNode.setAttribute(QStringLiteral("action"), QString());
    return true;
}

int TPictureRemap::mappedPicture(int Old)
{
    // A map value of 0 or below counts as unmapped, so "5=-1" reaches the question too.
    if (const int mapped = importRemapMapped(IdMap, Old); mapped >= 1)
        return mapped;
    QString message = qv::formatMessage(ImportRemapText::tr("Не найден экземпляр изображения с кодом %d в атрибуте \"%s\""),
                                        {QString::number(Old), AttribName});
    if (!InstanceName.isEmpty())
        message += ImportRemapText::tr(" экземпляра ") + InstanceName;
    // Yes keeps the old id: 0 tells the walks to leave the item alone. Without dialogs, or with
    // No, the message is logged and the run aborts.
    if (!NoDialogs && Env.AskYesNo && Env.AskYesNo(message + QStringLiteral("\r\n") + ImportRemapText::tr("Импортировать этот экземпляр?"))) {
        AddRemapLogLine(Env, Log, ImportRemapText::tr("Предупреждение: ") + message + ImportRemapText::tr(", оставлен прежний код"));
        return 0;
    }
    AddRemapLogLine(Env, Log, message);
    throw EImportAbort(message);
}

void TPictureRemap::RemapRichTextImageNode(QDomNode Node)
{
    // Depth first in document order, without recursion: a document nested very deeply cannot exhaust
    // the stack.
    QList<QDomNode> pending{Node};
    // Children are pushed from last to first, so takeLast takes the first child next and the order
    // stays that of the document.
    while (!pending.isEmpty()) {
        if (stopped())
            return;
        QDomNode node = pending.takeLast();
        const QString name = node.nodeName().toLower();
        // Picture elements are not descended into, since their text is the tag.
        if (name != u"image" && name != u"hotimage") {
            const QDomNodeList children = node.childNodes();
            for (int i = children.size() - 1; i >= 0; --i)
                pending.append(children.at(i));
            continue;
        }
        const QString tag = node.toElement().text();
        // The tag's first value is the picture id; 0 or text that is not a number leaves the item
        // as it is.
        const int old = StrToIntDef(GetTagValue(tag, 0), 0);
        if (old == 0)
            continue;
        const int mapped = mappedPicture(old);
        if (mapped == 0)
            continue;
        importRemapSetText(node, SetTagValue(tag, 0, QString::number(mapped)));
        // This tells the caller that the value must be rewritten.
        Changed = true;
    }
}

void TPictureRemap::RemapImageMapArea(QDomNode Node)
{
    // Nodes that are not elements, such as text between areas, are skipped.
    if (stopped() || !Node.isElement())
        return;
    QDomElement area = Node.toElement();
    const int old = StrToIntDef(area.attribute(QStringLiteral("image")), 0);
    if (old == 0)
        return;
    const int mapped = mappedPicture(old);
    if (mapped == 0)
        return;
    area.setAttribute(QStringLiteral("image"), QString::number(mapped));
    Changed = true;
}

void RemapRichTextImages(const TRemapEnvironment &Env, QDomElement AttribNode, const TBaseAttrib &Attrib,
                         QStringList &IdMap, const QString &InstanceName, QStringList *Log,
                         const TStopCheck &StopCheck, bool NoDialogs)
{
    if (AttribNode.isNull())
        return;
    AddRemapLogLine(Env, Log, ImportRemapText::tr("Обработка текста атрибута ") + Attrib.Name);
    const ImportRemapValue value = importRemapReadValue(AttribNode, Attrib.DataType);
    // An empty value, including a single zero byte, stays untouched after the heading log line.
    if (value.empty())
        return;
    qv::xml::XmlDocument doc;
    if (value.binary)
        qv::xml::loadOutside(doc, value.bytes);
    else
        qv::xml::loadOutsideXML(doc, value.text);
    CheckXMLDocument(doc);
    TPictureRemap walk{Env, Attrib.Name, IdMap, InstanceName, Log, StopCheck, NoDialogs};
    const QDomElement root = doc.documentElement();
    const QDomNodeList children = root.childNodes();
    // Only the root's children are walked, so the root itself is never treated as a picture item.
    for (int i = 0; i < children.size(); ++i)
        walk.RemapRichTextImageNode(children.at(i));
    // A stop after the walk discards the changes made in the parsed copy, and the element keeps
    // its old value.
    if (!walk.Changed || (StopCheck && StopCheck()))
        return;
    // The whole root, with its attributes, is serialized after the declaration.
    importRemapWriteValue(AttribNode, Attrib.DataType, importRemapDeclaration + importRemapWrite(root, Attrib.DataType));
    AddRemapLogLine(Env, Log, ImportRemapText::tr("Обработка текста завершена"));
}

void RemapImageMapImages(const TRemapEnvironment &Env, QDomElement AttribNode, const TBaseAttrib &Attrib,
                         QStringList &IdMap, const QString &InstanceName, QStringList *Log,
                         const TStopCheck &StopCheck, bool NoDialogs)
{
    if (AttribNode.isNull())
        return;
    AddRemapLogLine(Env, Log, ImportRemapText::tr("Обработка карты изображения атрибута ") + Attrib.Name);
    const ImportRemapValue value = importRemapReadValue(AttribNode, Attrib.DataType);
    if (value.empty())
        return;
    QString text = value.text;
    // Bytes are decoded from Windows-1251 before wrapping, because the areas are parsed from a
    // string.
    if (value.binary)
        qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).decode(value.bytes, text);
    qv::xml::XmlDocument doc;
    // The areas have no enclosing element, so they are wrapped in MAP to form one document.
    qv::xml::loadOutsideXML(doc, importRemapDeclaration + QStringLiteral("<MAP>\r\n") + text + QStringLiteral("\r\n</MAP>"));
    CheckXMLDocument(doc);
    TPictureRemap walk{Env, Attrib.Name, IdMap, InstanceName, Log, StopCheck, NoDialogs};
    const QDomNodeList children = doc.documentElement().childNodes();
    for (int i = 0; i < children.size(); ++i)
        walk.RemapImageMapArea(children.at(i));
    if (!walk.Changed || (StopCheck && StopCheck()))
        return;
    QString out;
    // Only the wrapper's children are written back, each followed by CR LF, so MAP never reaches
    // the stored value.
    for (int i = 0; i < children.size(); ++i)
        out += importRemapWrite(children.at(i), Attrib.DataType) + QStringLiteral("\r\n");
    importRemapWriteValue(AttribNode, Attrib.DataType, out);
    AddRemapLogLine(Env, Log, ImportRemapText::tr("Обработка карты изображения завершена"));
}
