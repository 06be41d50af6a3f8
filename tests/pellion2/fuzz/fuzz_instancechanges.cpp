// Reads arbitrary bytes as an incoming instance document and takes it through the steps of a save that
// come before the database: the reader, the check of the binary values against the type and the pull of
// their bytes from a stand-in client. Reading either refuses the document with a text or gives changes
// whose JSON form is valid JSON that holds every alias read; the check refuses every alias the type has
// no binary attribute of; the pull refuses sizes the buffer cannot hold, or fills a buffer of exactly the
// sum of the sizes (AddressSanitizer watches every chunk written into it).
//
// The stand-in type has a binary attribute for every alias that does not begin with "X". The stand-in
// client writes every chunk it is asked for in full, as a client reading a long stream does, and stops
// the save (-1) once it has handed out kUploadBudget bytes.
//
// Sizes only overflow a sum when many values are large together, which coverage alone never leads to:
// besides the usual mutations the target copies a binary element under new aliases, and sets one size or
// every size to a value at an edge (the limit, the largest the reader takes, 2^64 or 2^63 shared among 10
// to 20 values).

#include "pellion2/binaryupload.h"
#include "pellion2/instancechanges.h"
#include "platform/xml/xmldocument.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr qint64 kUploadBudget = 3 * 1024 * 1024;

[[noreturn]] void fail(const char *what, const QString &text)
{
    std::fprintf(stderr, "%s\n%s\n", what, text.toUtf8().constData());
    std::abort();
}

void checkChanges(const pellion2::InstanceChanges &changes)
{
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
}

// The save's steps after the reader, with the stand-in type and client.
void save(const pellion2::InstanceChanges &changes)
{
    QStringList binaryAliases;
    bool foreign = false;
    for (const auto &b : changes.binaries) {
        if (b.alias.startsWith(u'X'))
            foreign = true;
        else
            binaryAliases.append(b.alias);
    }
    try {
        pellion2::checkBinaryAliases(changes, binaryAliases, QStringLiteral("Stand-in"));
    } catch (const pellion2::InstanceDocumentError &e) {
        if (!foreign || e.text.isEmpty())
            fail("an alias of the type refused", e.text);
        return;
    }
    if (foreign)
        fail("an alias of no binary attribute taken", binaryAliases.join(u','));

    qint64 handedOut = 0;
    const auto upload = [&](qint32, const QString &, char *buffer, qint32 count, qint64, qint32 *read) -> qint32 {
        if (count < 0)
            fail("a chunk of negative length asked for", QString::number(count));
        if (handedOut >= kUploadBudget)
            return -1;
        std::memset(buffer, 'A', static_cast<size_t>(count));
        handedOut += count;
        *read = count;
        return 0;
    };
    // The sum of the sizes, counted so that it cannot overflow: past the limit it stops growing.
    qint64 sum = 0;
    for (const auto &b : changes.binaries)
        sum = b.size > pellion2::MaxBinaryData - sum ? pellion2::MaxBinaryData + 1 : sum + b.size;
    try {
        const QByteArray data = pellion2::pullBinaryValues(changes, 1, upload);
        if (sum > pellion2::MaxBinaryData)
            fail("sizes over the limit taken", QString::number(data.size()));
        if (data.size() != sum)
            fail("a buffer that is not the sum of the sizes", QString::number(data.size()));
    } catch (const pellion2::InstanceDocumentError &e) {
        if (sum <= pellion2::MaxBinaryData)
            fail("sizes within the limit refused", e.text);
        if (e.text.isEmpty())
            fail("a refusal without a text", QString());
    } catch (const pellion2::UploadFailure &e) {
        if (handedOut < kUploadBudget)
            fail("the upload refused while the client still gave", e.text);
        if (e.text.isEmpty())
            fail("a stopped upload without a text", QString());
    }
}

} // namespace

namespace {

// The starts of every occurrence of what in text.
std::vector<size_t> occurrences(const std::string &text, const std::string &what)
{
    std::vector<size_t> found;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        found.push_back(at);
    return found;
}

// Copies of one binary element after it, each under an alias of its own; false when there is none.
bool copyBinaryElement(std::string &text, std::minstd_rand &random)
{
    const std::vector<size_t> starts = occurrences(text, "<BaseAttrib ");
    if (starts.empty())
        return false;
    const size_t start = starts[random() % starts.size()];
    const size_t close = text.find('>', start);
    if (close == std::string::npos)
        return false;
    size_t end = close + 1;
    if (text[close - 1] != '/') {
        const size_t closing = text.find("</BaseAttrib>", close);
        if (closing == std::string::npos)
            return false;
        end = closing + 13;
    }
    const std::string element = text.substr(start, end - start);
    const std::string name = "BaseAttribAlias=\"";
    const size_t alias = element.find(name);
    if (alias == std::string::npos)
        return false;
    std::string copies;
    for (unsigned n = 1 + random() % 20; n > 0; --n) {
        std::string copy = element;
        copy.insert(alias + name.size(), "N" + std::to_string(random() % 1000000));
        copies += copy;
    }
    text.insert(end, copies);
    return true;
}

// A size at an edge: about the limit, the largest number the reader takes, 2^64 or 2^63 shared among 10
// to 20 values and a bit more, or a small one.
std::string edgeSize(std::minstd_rand &random)
{
    const unsigned long long shares = 10 + random() % 11;
    switch (random() % 5) {
    case 0: return std::to_string(static_cast<unsigned long long>(pellion2::MaxBinaryData) + random() % 3 - 1);
    case 1: return "999999999999999999";
    case 2: return std::to_string(~0ULL / shares + 1 + random() % 64);
    case 3: return std::to_string((~0ULL >> 1) / shares + 1 + random() % 64);
    default: return std::to_string(random() % 1000000);
    }
}

// One size, or every size, set to a size at an edge; false when there is none.
bool setEdgeSizes(std::string &text, std::minstd_rand &random, bool every)
{
    std::vector<size_t> starts = occurrences(text, "size=\"");
    if (starts.empty())
        return false;
    if (!every)
        starts = {starts[random() % starts.size()]};
    const std::string value = edgeSize(random);
    // From the last, so that the places before stay where they are.
    for (auto at = starts.rbegin(); at != starts.rend(); ++at) {
        const size_t start = *at + 6;
        const size_t end = text.find('"', start);
        if (end != std::string::npos)
            text.replace(start, end - start, value);
    }
    return true;
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    std::minstd_rand random(seed);
    const unsigned choice = random() % 6;
    if (choice < 3) {
        std::string text(reinterpret_cast<const char *>(data), size);
        const bool changed = choice == 0 ? copyBinaryElement(text, random) : setEdgeSizes(text, random, choice == 2);
        if (changed && text.size() <= maxSize) {
            std::memcpy(data, text.data(), text.size());
            return text.size();
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    qv::xml::XmlDocument doc;
    doc.load(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    pellion2::InstanceChanges changes;
    try {
        changes = pellion2::readInstanceChanges(doc.dom());
    } catch (const pellion2::InstanceDocumentError &e) {
        if (e.text.isEmpty())
            fail("a refusal without a text", QString());
        return 0;
    }
    checkChanges(changes);
    save(changes);
    return 0;
}
