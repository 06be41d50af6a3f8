// The instance controller: an instance of a type with 200 attributes loaded and saved (every attribute
// changed), a 100 MB binary value saved and read back in chunks, and one document read in an
// information space of 100,000 instances.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../benchdb.h"
#include "pellion2/ipellion2.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace qv::com;

namespace {

constexpr int kAttributes = 200;
constexpr qint64 kBigValue = 100LL * 1024 * 1024;

// The bench database with a type of 200 attributes (every kind but binary in turn) and one instance of
// it with every value set, a type with one binary attribute and an instance of it, and the generated
// space of 100,000 instances; the registered controller and a connection.
struct Setup {
    QTemporaryDir dir;
    QString database = QStringLiteral("bench_pellion2_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    ComPtr<IAdoConnection> ado;
    int wideType = 0, wideInstance = 0, blobType = 0, blobInstance = 0, bigDocument = 0;
    QString blobAlias = QStringLiteral("BenchBlob.Data");

    Setup()
    {
        qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        if (failed(RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY))))
            qFatal("cannot register the controller library");
        benchCreateScratchDatabase(database, admin, connection);
        connection->setCommandTimeout(600);
        ado = ConnectionObject::create(connection.get());

        wideType = scalar("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Широкий', 'Wide') "
                          "returning IdBaseType").toInt();
        // Attribute types 1 decimal, 2 date, 3 boolean, 5 integer, 6 text, 7 string.
        connection->execute(QStringLiteral(
            "insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, Ordinal) "
            "select %1, t.IdBaseAttribType, t.DataKind, 'Атрибут ' || g, 'Wide.A' || g, g "
            "from generate_series(1, %2) g join MD_BaseAttribTypes t "
            "on t.IdBaseAttribType = (array[1, 2, 3, 5, 6, 7])[1 + g % 6]").arg(wideType).arg(kAttributes));
        blobType = scalar("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Файл', 'BenchBlob') "
                          "returning IdBaseType").toInt();
        connection->execute(QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, "
                                           "BaseAttribName, BaseAttribAlias) values (%1, 4, 3, 'Данные', '%2')")
                                .arg(blobType)
                                .arg(blobAlias));

        // The wide instance: a document of a new instance with every value set, saved once.
        qv::xml::XmlDocument doc;
        qint32 state = 0;
        ComPtr<IADODBPellion2> c = controller();
        if (c->GetInstanceXML(0, wideType, ado.get(), &doc, &state) != S_OK)
            qFatal("cannot load the new wide instance");
        fillWide(doc, QStringLiteral("первый"));
        qint32 id = 0;
        if (c->SaveInstanceXML(&id, ado.get(), &doc, {}) != S_OK)
            qFatal("cannot save the wide instance");
        wideInstance = id;
        blobInstance = scalar(QStringLiteral("insert into MD_Instances (IdBaseType) values (%1) returning IdInstance")
                                  .arg(blobType))
                           .toInt();

        scalar("select IdDocType from qv_generate_space(100000)");
        bigDocument = scalar("select max(IdInstance) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                             "where t.BaseTypeAlias like 'Big%Doc%'")
                          .toInt();
        if (bigDocument <= 0)
            bigDocument = scalar("select max(IdInstance) from MD_Instances").toInt();
        connection->execute(QStringLiteral("analyze"));
    }

    ~Setup()
    {
        ado.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1").arg(database));
    }

    QVariant scalar(const QString &sql) { return benchScalar(*connection, sql); }
    QVariant scalar(const char *sql) { return scalar(QString::fromUtf8(sql)); }

    ComPtr<IADODBPellion2> controller()
    {
        ComPtr<IADODBPellion2> c;
        if (failed(CoCreateInstance(pellion2::CLSID_Pellion2, nullptr, IADODBPellion2::Iid, c.put())))
            qFatal("cannot create the controller");
        return c;
    }

    // Every attribute gets a value of its kind and `action`, as the card marks a changed value.
    static void fillWide(qv::xml::XmlDocument &doc, const QString &round)
    {
        const QDomElement attributes =
            doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
        int i = 0;
        for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement(), ++i) {
            while (!e.firstChild().isNull())
                e.removeChild(e.firstChild());
            const int kind = (i + 1) % 6;
            QString value;
            switch (kind) {
            case 0: value = QStringLiteral("%1.25").arg(i); break;
            case 1: value = QStringLiteral("2024-03-%1T10:00:00.000").arg(1 + i % 28, 2, 10, QLatin1Char('0')); break;
            case 2: value = QStringLiteral("1"); break;
            case 3: value = QString::number(i); break;
            default: value = QStringLiteral("Значение %1, %2").arg(i).arg(round); break;
            }
            e.appendChild(doc.dom().createCDATASection(value));
            e.setAttribute(QStringLiteral("action"), QString());
        }
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// Loads the document of one instance per iteration, each with a controller object of its own.
void loadRepeatedly(benchmark::State &state, int Setup::*instance)
{
    Setup &s = setup();
    for (auto _ : state) {
        ComPtr<IADODBPellion2> c = s.controller();
        qv::xml::XmlDocument doc;
        qint32 result = 0;
        if (c->GetInstanceXML(s.*instance, 0, s.ado.get(), &doc, &result) != S_OK)
            state.SkipWithError("GetInstanceXML failed");
    }
}

void BM_LoadWideInstance(benchmark::State &state)
{
    loadRepeatedly(state, &Setup::wideInstance);
}
BENCHMARK(BM_LoadWideInstance)->Unit(benchmark::kMillisecond);

void BM_SaveWideInstance(benchmark::State &state)
{
    Setup &s = setup();
    qv::xml::XmlDocument doc;
    qint32 result = 0;
    s.controller()->GetInstanceXML(s.wideInstance, 0, s.ado.get(), &doc, &result);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Setup::fillWide(doc, QString::number(++round));
        state.ResumeTiming();
        ComPtr<IADODBPellion2> c = s.controller();
        qint32 id = s.wideInstance;
        if (c->SaveInstanceXML(&id, s.ado.get(), &doc, {}) != S_OK)
            state.SkipWithError("SaveInstanceXML failed");
    }
}
BENCHMARK(BM_SaveWideInstance)->Unit(benchmark::kMillisecond);

// A 100 MB value from memory, pulled in chunks and stored (with its version).
void BM_SaveBigValue(benchmark::State &state)
{
    Setup &s = setup();
    QByteArray bytes(kBigValue, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (auto _ : state) {
        qv::xml::XmlDocument doc;
        qint32 result = 0;
        ComPtr<IADODBPellion2> c = s.controller();
        c->GetInstanceXML(s.blobInstance, 0, s.ado.get(), &doc, &result);
        QDomElement e = doc.documentElement()
                            .firstChildElement(QStringLiteral("Instance"))
                            .firstChildElement(QStringLiteral("attributes"))
                            .firstChildElement();
        e.setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
        e.setAttribute(QStringLiteral("action"), QString());
        qint32 id = s.blobInstance;
        const auto upload = [&](qint32, const QString &, char *buffer, qint32 count, qint64 position, qint32 *read) {
            const qint64 n = std::min<qint64>(count, bytes.size() - position);
            std::memcpy(buffer, bytes.constData() + position, static_cast<size_t>(n));
            *read = static_cast<qint32>(n);
            return 0;
        };
        if (c->SaveInstanceXML(&id, s.ado.get(), &doc, upload) != S_OK) {
            QString text;
            c->GetLastError(&text);
            state.SkipWithError(qPrintable(text));
        }
    }
}
BENCHMARK(BM_SaveBigValue)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 100 MB value read back in chunks of 1 MB, as the data module downloads it.
void BM_ReadBigValue(benchmark::State &state)
{
    Setup &s = setup();
    QByteArray buffer(IADODBPellion2::ChunkSize, '\0');
    quint8 checksum[IADODBPellion2::ChecksumSize];
    for (auto _ : state) {
        ComPtr<IADODBPellion2> c = s.controller();
        qint64 position = 0;
        qint32 read = 0;
        do {
            if (c->ReadAttributeData(s.ado.get(), s.blobInstance, s.blobAlias, buffer.data(), IADODBPellion2::ChunkSize,
                                     position, &read, checksum) != S_OK) {
                state.SkipWithError("ReadAttributeData failed");
                break;
            }
            position += read;
        } while (read >= IADODBPellion2::ChunkSize);
        if (position != kBigValue)
            state.SkipWithError("the value read back has another size");
    }
}
BENCHMARK(BM_ReadBigValue)->Unit(benchmark::kMillisecond)->Iterations(3);

// One document of the generated space of 100,000 instances.
void BM_LoadInBigSpace(benchmark::State &state)
{
    loadRepeatedly(state, &Setup::bigDocument);
}
BENCHMARK(BM_LoadInBigSpace)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
