// Runs arbitrary bytes through the picture-id walks (rich text as text and as a binary value, image maps)
// and the item tag parser. The first byte chooses the walk and the user's answers, the rest is the value.
// Whatever the input, the walk ends with the value rewritten, left alone, a check error or an abort; a
// rewritten rich text parses again, and a tag key that was set reads back.

#include "browse/importremap.h"

#include "platform/richview/rvtags.h"
#include "platform/xml/safexml.h"
#include "qel_common/basetypemodel/tbaseattrib.h"
#include "qel_common/xml/xmlhelpers.h"
#include "shell/errors/echeckerror.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QCoreApplication &fuzzRemapApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_importremap";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return *app;
}

void fuzzRemapTags(const QString &tag)
{
    for (int i = 0; i < 10; ++i)
        GetTagValue(tag, i);
    const QString set = SetTagValue(tag, 0, QStringLiteral("123"));
    if (GetTagValue(set, 0) != QStringLiteral("123"))
        std::abort();
    SetTagValue(set, 0, QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzRemapApplication();
    if (size < 1)
        return 0;
    const int mode = data[0] & 3;
    const bool noDialogs = data[0] & 4;
    const bool yes = data[0] & 8;
    const QByteArray payload(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    if (mode == 3) {
        fuzzRemapTags(QString::fromUtf8(payload));
        return 0;
    }
    TRemapEnvironment env;
    env.AskYesNo = [yes](const QString &) { return yes; };
    TBaseAttrib attrib(1, 5, QStringLiteral("Текст"), QString(), true, QStringLiteral("A_Text"), QVariant());
    attrib.DataType = mode == 1 ? btBlob : btText;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("attrib"));
    doc.appendChild(node);
    const QString stored = mode == 1 ? QString::fromLatin1(payload.toBase64()) : QString::fromUtf8(payload);
    node.appendChild(doc.createCDATASection(stored));
    QStringList map{QStringLiteral("1=2"), QStringLiteral("5=50"), QStringLiteral("7=-3"), QStringLiteral("9=x")};
    QStringList log;
    try {
        if (mode == 2)
            RemapImageMapImages(env, node, attrib, map, QStringLiteral("Первая"), &log, {}, noDialogs);
        else
            RemapRichTextImages(env, node, attrib, map, QStringLiteral("Первая"), &log, {}, noDialogs);
    } catch (const EImportAbort &) {
        return 0;
    } catch (const ECheckError &) {
        return 0;
    }
    const QString after = ReadNodeText(node);
    if (mode == 0 && after != stored) {
        qv::xml::XmlDocument again;
        if (!qv::xml::loadOutsideXML(again, after) || again.documentElement().isNull())
            std::abort();
    }
    return 0;
}
