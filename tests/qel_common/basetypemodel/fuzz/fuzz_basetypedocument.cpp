// Reads arbitrary bytes as a base-type document. Whatever reads must also write: the description is
// written back into the document, and the written text must read again and write to the same text.

#include "platform/core/exception.h"
#include "qel_common/basetypemodel/basetypedocument.h"
#include "qel_common/ui/messageboxes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

template<typename T>
QList<const T *> itemsOf(const TOwnedStringList<T> &list)
{
    QList<const T *> items;
    for (int i = 0; i < list.Count(); ++i)
        items.append(list.Objects(i));
    return items;
}

void writeAll(BaseTypeDocument &doc, const TBaseTypeInfo &info)
{
    doc.WriteIdentity(info.IdBaseType);
    doc.WriteGeneral(info.IdBaseTypeGroup, info.BaseTypeName, info.BaseTypeAlias, info.BaseTypeDescript);
    doc.WriteBaseAttribs(itemsOf(info.BaseAttribs));
    doc.WriteDerivedAttribs(itemsOf(info.DerivedAttribs));
    doc.WriteMethods(itemsOf(info.BaseMethods));
}

[[noreturn]] void fail(const char *what, const QString &text)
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
    BaseTypeDocument doc;
    try {
        doc.Load(bytes);
    } catch (const qv::Exception &) {
        return 0;  // malformed or without BaseType: refused with a message, nothing to check
    }
    QString written;
    try {
        const auto info = doc.CreateBaseTypeInfo();
        writeAll(doc, *info);
        written = doc.XML();
        doc.Bytes();
    } catch (const qv::Exception &) {
        return 0;  // a decimal default that is no number, a name that Windows-1251 cannot spell
    }
    BaseTypeDocument again;
    try {
        again.LoadXML(written);
    } catch (const qv::Exception &e) {
        fail(qPrintable(e.message()), written);
    }
    if (again.XML() != written)
        fail("written text does not read back to itself", written);
    return 0;
}
