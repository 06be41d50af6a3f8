/*
 * Turns a client's instance document into the change set that a save sends, and checks it.
 * readInstanceChanges walks <Instance>/<attributes> and takes each element that has an action
 * attribute as one of three things: a plain value, a binary value known only by its size, or a
 * list of related instance ids. A malformed document is refused with InstanceDocumentError.
 * checkBinaryAliases and binaryTotal then check the binary part against the type and the size
 * limit, and toJson writes the set as compact JSON.
 */
#include "pellion2/instancechanges.h"

#include "pellion2/ipellion2.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <limits>
#include <QCoreApplication>

namespace pellion2 {

namespace {

const QString kAction = QStringLiteral("action");
const QString kBaseAlias = QStringLiteral("BaseAttribAlias");
const QString kDerivedAlias = QStringLiteral("DerivedAttribAlias");
const QString kSize = QStringLiteral("size");
const QString kType = QStringLiteral("type");
const QString kLinkElement = QStringLiteral("IdDerivedInstance");

// CPellion2::guarded turns this error into E_INVALIDARG and keeps the text as the last error.
[[noreturn]] void refuse(const QString &text)
{
    throw InstanceDocumentError{text};
}

// Only direct children are searched, and names are compared case-sensitively. When nothing matches
// the result is a null element, which callers test with isNull.
QDomElement firstChildNamed(const QDomNode &parent, const QString &name)
{
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElement() && n.nodeName() == name)
            return n.toElement();
    }
    return {};
}

// The element's own text: its text and CDATA children together (a writer may split a CDATA section
// that holds "]]>").
QString ownText(const QDomElement &element)
{
    QString text;
    // Child elements and comments add nothing. Only text and CDATA nodes count, joined in document
    // order.
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection())
            text += n.nodeValue();
    }
    return text;
}

// Up to maxDigits plain ASCII digits (nothing else) as a number.
bool readDigits(QStringView text, int maxDigits, qint64 *value)
{
    // An empty text, a sign, a space or any other non-digit fails. With at most 18 digits the
    // value stays below 10^18, inside qint64, so the loop cannot overflow.
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    qint64 v = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

// A non-negative decimal number of bytes; empty stands for 0.
bool readSize(const QString &text, qint64 *size)
{
    const QString trimmed = text.trimmed();
    *size = 0;
    // Surrounding spaces are dropped first. " 1024 " gives 1024 and "" gives 0, while "-5" and
    // "1e3" fail.
    return trimmed.isEmpty() || readDigits(trimmed, 18, size);
}

// A link id: an optional minus sign and decimal digits that fit a 32-bit integer.
bool readId(const QString &text, qint32 *id)
{
    QStringView digits = QStringView(text).trimmed();
    // Only one leading minus is allowed. A lone "-" leaves no digits and fails.
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits = digits.mid(1);
    qint64 value = 0;
    if (!readDigits(digits, 10, &value))
        return false;
    if (negative)
        value = -value;
    // Ten digits can exceed 32 bits, so the range is checked here: "2147483648" fails and
    // "-2147483648" passes.
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        return false;
    *id = static_cast<qint32>(value);
    return true;
}

} // namespace

InstanceChanges readInstanceChanges(const QDomDocument &doc)
{
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        refuse(QCoreApplication::translate("instancechanges", "В описании объекта отсутствует корневой элемент"));
    const QDomElement instance = firstChildNamed(root, QStringLiteral("Instance"));
    if (instance.isNull())
        refuse(QCoreApplication::translate("instancechanges", "Не найден элемент описания объекта (<Instance>)"));

    InstanceChanges changes;
    changes.baseTypeAlias = instance.attribute(QStringLiteral("BaseTypeAlias")).trimmed();
    if (changes.baseTypeAlias.isEmpty())
        refuse(QCoreApplication::translate("instancechanges", "В описании объекта не указан базовый тип (BaseTypeAlias)"));
    // At most as long as a stored name; characters that the store cannot hold go.
    changes.instanceName = instance.attribute(QStringLiteral("InstanceName")).left(8000);
    changes.instanceName.remove(QChar(0));
    // The version mark is cut to 100 characters and otherwise passed on as given.
    changes.version = instance.attribute(VersionAttribute).left(100);

    // Without an <attributes> element the loop sees no children, and the result has no values,
    // binaries or links.
    const QDomElement attributes = firstChildNamed(instance, QStringLiteral("attributes"));
    QSet<QString> seen;
    for (QDomNode n = attributes.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        const QDomElement element = n.toElement();
        // The action attribute's value is never read, so any value marks the element as a change.
        if (!element.hasAttribute(kAction))
            continue;
        const QString baseAlias = element.attribute(kBaseAlias).trimmed();
        const QString derivedAlias = element.attribute(kDerivedAlias).trimmed();
        // When both aliases are given, the base alias wins and the element is read as a base
        // attribute.
        const QString alias = baseAlias.isEmpty() ? derivedAlias : baseAlias;
        if (alias.isEmpty() || alias.contains(QChar(0)))
            refuse(QCoreApplication::translate("instancechanges", "Элемент <%1> описания объекта не указывает атрибут").arg(element.nodeName()));
        // The key tells base from related attributes and ignores case. Base "Photo" and base
        // "photo" clash, but base "Photo" and related "Photo" do not.
        const QString key = (baseAlias.isEmpty() ? u'D' : u'B') + alias.toLower();
        if (seen.contains(key))
            refuse(QCoreApplication::translate("instancechanges", "Атрибут \"%1\" указан в описании объекта дважды").arg(alias));
        seen.insert(key);

        if (!baseAlias.isEmpty()) {
            // A size attribute, even an empty one, or type "image" makes the element binary. Only
            // its size is kept and its text is ignored, because the bytes arrive later through the
            // upload.
            if (element.hasAttribute(kSize) || element.attribute(kType) == QLatin1String("image")) {
                InstanceChanges::Binary binary{alias, 0};
                if (!readSize(element.attribute(kSize), &binary.size))
                    refuse(QCoreApplication::translate("instancechanges", "Неверный размер значения атрибута \"%1\": \"%2\"")
                               .arg(alias, element.attribute(kSize).left(100)));
                changes.binaries.append(binary);
                continue;
            }
            const QString text = ownText(element);
            InstanceChanges::Value value{alias, std::nullopt};
            // A text of exactly one NUL character stands for an empty string, while an empty text
            // gives no value. toJson writes the first as "" and the second as null.
            if (text.size() == 1 && text.at(0) == QChar(0))
                value.text = QString();
            else if (text.contains(QChar(0)))
                refuse(QCoreApplication::translate("instancechanges", "Значение атрибута \"%1\" содержит недопустимый символ с кодом 0").arg(alias));
            else if (!text.isEmpty())
                value.text = text;
            changes.values.append(value);
            continue;
        }

        InstanceChanges::Links links{alias, {}};
        for (QDomNode c = element.firstChild(); !c.isNull(); c = c.nextSibling()) {
            // Only <IdDerivedInstance> children count, and an id given twice is kept twice.
            if (!c.isElement() || c.nodeName() != kLinkElement)
                continue;
            const QString text = c.toElement().text();
            qint32 id = 0;
            if (!readId(text, &id))
                refuse(QCoreApplication::translate("instancechanges", "Неверный код связанного экземпляра в атрибуте \"%1\": \"%2\"")
                           .arg(alias, text.left(100)));
            // Id 0 or below stands for no instance.
            if (id > 0)
                links.ids.append(id);
        }
        // A related attribute with no usable ids is still added, with an empty list.
        changes.links.append(links);
    }
    return changes;
}

void checkBinaryAliases(const InstanceChanges &changes, const QStringList &binaryAliases, const QString &typeName)
{
    for (const InstanceChanges::Binary &b : changes.binaries) {
        // Aliases are compared case-insensitively. The first alias that is not one of the type's
        // binary attributes ends the check.
        if (!binaryAliases.contains(b.alias, Qt::CaseInsensitive))
            refuse(QCoreApplication::translate("instancechanges", "Двоичный атрибут \"%1\" не принадлежит базовому типу \"%2\"")
                       .arg(b.alias.left(100), typeName));
    }
}

qint64 binaryTotal(const InstanceChanges &changes)
{
    qint64 total = 0;
    for (const InstanceChanges::Binary &b : changes.binaries) {
        // Each size is checked alone before it is added. For example, two values of exactly
        // MaxBinaryData each both pass here, but the second brings the total to twice the limit,
        // which is refused below.
        if (b.size > MaxBinaryData)
            refuse(QCoreApplication::translate("instancechanges", "Значение атрибута \"%1\" слишком велико: %2 байт, "
                                                                  "допускается не более %3")
                       .arg(b.alias.left(100))
                       .arg(b.size)
                       .arg(MaxBinaryData));
        // Both are at most MaxBinaryData here, far from the end of the range.
        total += b.size;
        if (total > MaxBinaryData)
            refuse(QCoreApplication::translate("instancechanges", "Двоичные значения экземпляра слишком велики: %1 байт, "
                                                                  "допускается не более %2")
                       .arg(total)
                       .arg(MaxBinaryData));
    }
    return total;
}

QString InstanceChanges::toJson() const
{
    QJsonArray valueArray;
    for (const Value &v : values) {
        QJsonObject o{{QStringLiteral("a"), v.alias}};
        o.insert(QStringLiteral("v"), v.text ? QJsonValue(*v.text) : QJsonValue(QJsonValue::Null));
        valueArray.append(o);
    }
    QJsonArray binaryArray;
    for (const Binary &b : binaries)
        binaryArray.append(QJsonObject{{QStringLiteral("a"), b.alias}, {QStringLiteral("size"), QString::number(b.size)}});
    QJsonArray linkArray;
    for (const Links &l : links) {
        QJsonArray ids;
        for (const qint32 id : l.ids)
            ids.append(id);
        linkArray.append(QJsonObject{{QStringLiteral("a"), l.alias}, {QStringLiteral("ids"), ids}});
    }
    QJsonObject all{{QStringLiteral("values"), valueArray},
                    {QStringLiteral("blobs"), binaryArray},
                    {QStringLiteral("links"), linkArray}};
    // The name and version keys appear only when non-empty. The values, blobs and links keys are
    // always present, possibly as empty arrays.
    if (!instanceName.isEmpty())
        all.insert(QStringLiteral("name"), instanceName);
    if (!version.isEmpty())
        all.insert(QStringLiteral("version"), version);
    // The JSON is produced as compact UTF-8 and decoded back into a QString for the save's Memo
    // argument.
    return QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact));
}

} // namespace pellion2
