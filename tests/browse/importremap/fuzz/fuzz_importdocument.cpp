// Arbitrary bytes read as a document of an export folder, as the import reads them: through the loader
// of outside documents (no document type declaration, so no entity can grow the text), then as the
// base type of a type file. A document that loads has a root; a base type read from it writes back as a
// base-type document that reads again to the same text; nothing read is larger than what came in.
//
// Depth and size: every input is also read under small limits taken from its first bytes (a document
// that loads keeps within them, one refused for them is past them), and an input that starts with byte 1
// is nested inside up to 1020 elements (one past the outside limit is refused before it is parsed).

#include "platform/core/exception.h"
#include "platform/xml/safexml.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/ui/messageboxes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <utility>

namespace {

template <typename T>
QList<const T *> importFuzzItems(const TOwnedStringList<T> &list)
{
    QList<const T *> items;
    for (int i = 0; i < list.Count(); ++i)
        items.append(list.Objects(i));
    return items;
}

[[noreturn]] void importFuzzFail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

// How deep the elements of a DOM nest, counted without recursion.
int importFuzzDepth(const QDomNode &root)
{
    int deepest = 0;
    QList<std::pair<QDomNode, int>> pending{{root, 0}};
    while (!pending.isEmpty()) {
        const auto [node, depth] = pending.takeLast();
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement()) {
                deepest = std::max(deepest, depth + 1);
                pending.append({child, depth + 1});
            }
        }
    }
    return deepest;
}

// The input under limits of its own: what loads keeps within them; what is refused for them is past
// them (the same bytes without limits do not load, or nest deeper, or are larger).
void importFuzzLimits(const QByteArray &bytes, int maxDepth, qsizetype maxChars)
{
    qv::xml::XmlDocument limited;
    limited.setRefuseDocumentType(true);
    limited.setLimits(maxDepth, maxChars);
    if (limited.load(bytes)) {
        if (bytes.size() > maxChars || importFuzzDepth(limited.dom()) > maxDepth)
            importFuzzFail("a document past its limits was loaded", QString::fromUtf8(bytes));
        return;
    }
    if (limited.parseError().errorCode != qv::xml::XmlParseError::CodeLimit)
        return;
    qv::xml::XmlDocument free;
    free.setRefuseDocumentType(true);
    if (bytes.size() <= maxChars && free.load(bytes) && importFuzzDepth(free.dom()) <= maxDepth)
        importFuzzFail("a document within its limits was refused", QString::fromUtf8(bytes));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A default value that is no date would show an error box.
    SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return 0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size >= 2)
        importFuzzLimits(bytes, 1 + data[0] % 32, 16 + qsizetype(data[1]) * 8);
    if (size >= 2 && data[0] == 1) {
        // Nested deeply: refused before it is parsed once past the limit of outside documents.
        const int levels = data[1] * 4;
        bytes =
            "<r>" + QByteArray("<a>").repeated(levels) + bytes.mid(2) + QByteArray("</a>").repeated(levels) + "</r>";
        qv::xml::XmlDocument deep;
        const bool loaded = qv::xml::loadOutside(deep, bytes);
        const int code = deep.parseError().errorCode;
        if (levels + 1 > qv::xml::MaxOutsideDepth &&
            (loaded || (code != qv::xml::XmlParseError::CodeLimit && code != qv::xml::XmlParseError::CodeEncoding)))
            importFuzzFail("a document nested past the limit was not refused for it",
                           QString::fromUtf8(bytes.left(4096)));
        return 0;
    }
    qv::xml::XmlDocument doc;
    try {
        if (!qv::xml::loadOutside(doc, bytes))
            return 0;
    } catch (const qv::Exception &) {
        return 0;
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull())
        importFuzzFail("a loaded document has no root", QString::fromUtf8(bytes));
    const QDomElement type = root.firstChildElement(QStringLiteral("BaseType"));
    if (type.isNull())
        return 0;
    std::unique_ptr<TBaseTypeInfo> info;
    try {
        info = TBaseTypeInfo::CreateFromNode(type);
    } catch (const qv::Exception &) {
        return 0;
    }
    const qsizetype items = info->BaseAttribs.Count() + info->DerivedAttribs.Count() + info->BaseMethods.Count();
    if (items > bytes.count('<'))
        importFuzzFail("more items than elements", QString::fromUtf8(bytes));
    BaseTypeDocument written;
    QString text;
    try {
        written.WriteIdentity(info->IdBaseType);
        written.WriteGeneral(info->IdBaseTypeGroup, info->BaseTypeName, info->BaseTypeAlias, info->BaseTypeDescript);
        written.WriteBaseAttribs(importFuzzItems(info->BaseAttribs));
        written.WriteDerivedAttribs(importFuzzItems(info->DerivedAttribs));
        written.WriteMethods(importFuzzItems(info->BaseMethods));
        text = written.XML();
    } catch (const qv::Exception &) {
        return 0; // a name that the document's encoding cannot spell
    }
    BaseTypeDocument again;
    try {
        again.LoadXML(text);
    } catch (const qv::Exception &e) {
        importFuzzFail(qPrintable(e.message()), text);
    }
    if (again.XML() != text)
        importFuzzFail("the written type does not read back to itself", text);
    return 0;
}
