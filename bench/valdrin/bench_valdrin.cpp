// The base-type controller on a base type with 200 attributes: storing it (new, and again as an
// update of every attribute), serialising it, and the create-bind-release frame of one call.
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN, and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at
// the end.

#include "../benchdb.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "valdrin/ivaldrin.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

using namespace qv::com;

namespace {

constexpr int kAttributes = 200;

QString cdata(const char *name, const QString &value)
{
    return QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(QLatin1String(name), value);
}

QString text(const char *name, const QString &value)
{
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), value);
}

// The document of the type with 200 attributes of every kind in turn, each with one property: new
// items when ids is empty, else updates of the stored items with those ids.
QString document(int idType, int group, const QList<int> &ids, const QString &nameSuffix,
                 const QString &alias = QStringLiteral("Bench"))
{
    QString attribs;
    for (int i = 0; i < kAttributes; ++i) {
        const int id = ids.isEmpty() ? 0 : ids.at(i);
        const int type = i % 7 + 1;
        attribs += QStringLiteral("<BaseAttrib>") +
                   text("BaseAttribAction", id ? QStringLiteral("1") : QStringLiteral("0")) +
                   text("IdBaseAttrib", QString::number(id)) + text("IdBaseAttribType", QString::number(type)) +
                   cdata("BaseAttribName", QStringLiteral("Атрибут %1%2").arg(i).arg(nameSuffix)) +
                   cdata("BaseAttribAlias", alias + QStringLiteral("Attr%1").arg(i)) +
                   cdata("BaseAttribDescript", QStringLiteral("Описание атрибута %1").arg(i)) +
                   text("AllowNull", QStringLiteral("1")) + QStringLiteral("<BaseAttribProps><BaseAttribProp>") +
                   text("BaseAttribPropAction", QStringLiteral("0")) + text("IdProperty", QStringLiteral("0")) +
                   cdata("PropertyAlias", QStringLiteral("Caption")) +
                   cdata("PropertyValue", QStringLiteral("Подпись %1").arg(i)) +
                   QStringLiteral("</BaseAttribProp></BaseAttribProps></BaseAttrib>");
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<BaseTypes><BaseType>") +
           text("Action", idType ? QStringLiteral("1") : QStringLiteral("0")) +
           text("IdBaseType", QString::number(idType)) + text("IdBaseTypeGroup", QString::number(group)) +
           cdata("BaseTypeName", QStringLiteral("Большой тип")) +
           cdata("BaseTypeAlias", alias + QStringLiteral("Type")) + cdata("BaseTypeDescript", QString()) +
           QStringLiteral("<BaseAttribs>") + attribs + QStringLiteral("</BaseAttribs></BaseType></BaseTypes>");
}

// The bench database, the registered controller and a connection.
struct Setup {
    QTemporaryDir dir;
    QString database = QStringLiteral("bench_valdrin_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    int group = 0;
    int storedType = 0;
    QList<int> storedAttribs;

    Setup()
    {
        qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        if (failed(RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY))))
            qFatal("cannot register the controller library");
        benchCreateScratchDatabase(database, admin, connection);
        group = scalar(QStringLiteral("insert into MD_BaseTypeGroups (BaseTypeGroupName) values ('Bench') "
                                      "returning IdBaseTypeGroup"))
                    .toInt();
        ComPtr<IValdrin> v = bound();
        qint32 id = 0;
        if (v->Process(document(0, group, {}, QString()), &id) != S_OK)
            qFatal("cannot store the bench type");
        storedType = id;
        qv::data::Command cmd;
        cmd.setConnection(connection.get());
        cmd.setCommandText(
            QStringLiteral("select IdBaseAttrib from MD_BaseAttribs where IdBaseType = %1 order by Ordinal").arg(id));
        qv::data::Recordset rows = cmd.open();
        for (int i = 0; i < rows.count(); ++i)
            storedAttribs.append(rows.valueAt(i, 0).toInt());
    }

    ~Setup()
    {
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1").arg(database));
    }

    QVariant scalar(const QString &sql)
    {
        qv::data::Command cmd;
        cmd.setConnection(connection.get());
        cmd.setCommandText(sql);
        return cmd.open().valueAt(0, 0);
    }

    ComPtr<IValdrin> bound()
    {
        ComPtr<IValdrin> v;
        if (failed(CreateObject(QStringLiteral("Valdrin.Valdrin"), v)) ||
            failed(v->SetADODBConnection(ConnectionObject::create(connection.get()).get())))
            qFatal("cannot bind the controller");
        return v;
    }
};

Setup &setup()
{
    static Setup s;
    return s;
}

// Storing the new type; each store is rolled back so that the next one is new again.
void BM_ProcessNew(benchmark::State &state)
{
    Setup &s = setup();
    ComPtr<IValdrin> v = s.bound();
    const QString xml = document(0, s.group, {}, QString(), QStringLiteral("BenchNew"));
    for (auto _ : state) {
        state.PauseTiming();
        s.connection->beginTrans();
        state.ResumeTiming();
        qint32 id = 0;
        if (v->Process(xml, &id) != S_OK)
            state.SkipWithError("Process failed");
        state.PauseTiming();
        s.connection->rollbackTrans();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProcessNew)->Unit(benchmark::kMillisecond);

// Storing the stored type again with every attribute renamed (as the card saves a changed list).
void BM_ProcessUpdate(benchmark::State &state)
{
    Setup &s = setup();
    ComPtr<IValdrin> v = s.bound();
    int round = 0;
    for (auto _ : state) {
        const QString xml = document(s.storedType, s.group, s.storedAttribs, QStringLiteral(" (%1)").arg(++round));
        qint32 id = 0;
        if (v->Process(xml, &id) != S_OK || id != s.storedType)
            state.SkipWithError("Process failed");
    }
}
BENCHMARK(BM_ProcessUpdate)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State &state)
{
    Setup &s = setup();
    ComPtr<IValdrin> v = s.bound();
    for (auto _ : state) {
        QString xml;
        if (v->Serialize(s.storedType, &xml) != S_OK)
            state.SkipWithError("Serialize failed");
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

// One call as the data module makes it: create, bind, serialise, release.
void BM_SerializeWithFrame(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        ComPtr<IValdrin> v = s.bound();
        QString xml;
        if (v->Serialize(s.storedType, &xml) != S_OK)
            state.SkipWithError("Serialize failed");
    }
}
BENCHMARK(BM_SerializeWithFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
