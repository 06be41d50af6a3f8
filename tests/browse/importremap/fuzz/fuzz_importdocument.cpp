// Arbitrary bytes read as a document of an export folder, as the import reads them: through the loader
// of outside documents (no document type declaration, so no entity can grow the text), then as the
// base type of a type file. A document that loads has a root; a base type read from it writes back as a
// base-type document that reads again to the same text; nothing read is larger than what came in.

#include "platform/core/exception.h"
#include "platform/xml/safexml.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/ui/messageboxes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A default value that is no date would show an error box.
    SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return 0; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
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
