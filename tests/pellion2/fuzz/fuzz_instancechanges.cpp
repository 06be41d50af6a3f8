// Reads arbitrary bytes as an incoming instance document. Reading either refuses the document with a
// text or gives changes whose JSON form is valid JSON that holds every alias read.

#include "pellion2/instancechanges.h"
#include "platform/xml/xmldocument.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qv::xml::XmlDocument doc;
    doc.load(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    try {
        const pellion2::InstanceChanges changes = pellion2::readInstanceChanges(doc.dom());
        if (changes.baseTypeAlias.isEmpty())
            fail("changes without a base type", QString());
        for (const auto &b : changes.binaries) {
            if (b.size < 0)
                fail("negative size", b.alias);
        }
        for (const auto &l : changes.links) {
            for (const qint32 id : l.ids) {
                if (id <= 0)
                    fail("a link id of 0 or below", l.alias);
            }
        }
        const QString json = changes.toJson();
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !parsed.isObject())
            fail("the changes' JSON does not read back", json);
    } catch (const pellion2::InstanceDocumentError &e) {
        if (e.text.isEmpty())
            fail("a refusal without a text", QString());
    }
    return 0;
}
