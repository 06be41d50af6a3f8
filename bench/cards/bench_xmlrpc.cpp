// An XML-RPC answer of 5,000 user structs (about 6 MB): reading it, and reading it and loading its rows
// into an array data set the way the forum frames do (client side only, no server).
//   bench_xmlrpc --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "cards/moderation/zrxmlrpcmethods.h"
#include "cards/moderation/zrxmlrpcrows.h"
#include "platform/data/datasets/field.h"
#include "platform/net/xmlrpc.h"
#include "qel_common/arraydataset/tarraydataset.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <memory>

using namespace qv;
using namespace qv::data;

namespace {

// Number of user structs in the answer; each one becomes at most one row of the data set.
constexpr int UserCount = 5000;

// Built on first use and kept in a static, so the cost of generating the answer stays out of both
// benchmarks' timings.
const QByteArray &usersAnswer()
{
    static const QByteArray text = [] {
        XmlRpcValue users = XmlRpcValue::makeArray();
        const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
        for (int i = 0; i < UserCount; ++i) {
            XmlRpcValue region = XmlRpcValue::makeStruct();
            // Region ids cycle through i % 80, so the 5000 users share 80 distinct nested region
            // structs.
            region.addMember(QStringLiteral("id"), XmlRpcValue::fromInt(i % 80));
            region.addMember(QStringLiteral("title"), XmlRpcValue::fromString(QStringLiteral("Регион %1").arg(i % 80)));
            XmlRpcValue u = XmlRpcValue::makeStruct();
            u.addMember(QStringLiteral("id"), XmlRpcValue::fromInt(i + 1));
            u.addMember(QStringLiteral("login"), XmlRpcValue::fromString(QStringLiteral("user%1").arg(i)));
            u.addMember(QStringLiteral("name"), XmlRpcValue::fromString(QStringLiteral("Пользователь Номер %1").arg(i)));
            u.addMember(QStringLiteral("email"), XmlRpcValue::fromString(QStringLiteral("user%1@example.org").arg(i)));
            u.addMember(QStringLiteral("registered"), XmlRpcValue::fromDateTime(start.addSecs(i * 3600)));
            u.addMember(QStringLiteral("active"), XmlRpcValue::fromBool(i % 3 != 0));
            u.addMember(QStringLiteral("rating"), XmlRpcValue::fromDouble(i / 7.0));
            u.addMember(QStringLiteral("region"), region);
            // Four repeats of the phrase make up most of each struct's size.
            u.addMember(QStringLiteral("about"),
                        XmlRpcValue::fromString(QStringLiteral("О себе: люблю форумы и конференции. ").repeated(4)));
            users.append(u);
        }
        // The array is wrapped as the single param of a methodResponse; the loading benchmark
        // reads it as params.first().
        QByteArray out = "<?xml version=\"1.0\"?><methodResponse><params><param>";
        out += WriteXmlRpcValue(users);
        out += "</param></params></methodResponse>";
        return out;
    }();
    return text;
}

void BM_ReadUsers(benchmark::State &state)
{
    const QByteArray &text = usersAnswer();
    for (auto _ : state) {
        const XmlRpcResponse r = ReadXmlRpcResponse(text);
        benchmark::DoNotOptimize(r.params.size());
    }
    state.counters["bytes"] = double(text.size());
}

void BM_ReadAndLoadUsers(benchmark::State &state)
{
    const QByteArray &text = usersAnswer();
    for (auto _ : state) {
        state.PauseTiming();
        // Type registration and building the data set are paused, so the timing covers only
        // reading the answer, converting the rows and appending them.
        RegisterXmlRpcArrayTypes();
        TArrayDataSet ds;
        ds.setArrayTypeName(QStringLiteral("ArrayOfVarinatArray"));
        ds.setCachedUpdates(true);
        // names and types are parallel arrays of 10 entries matched by index; String fields get
        // size 200 and all other kinds get 0.
        const char *names[] = {"id", "login", "name", "email", "registered", "active", "rating", "region.id", "region.title", "about"};
        const FieldType types[] = {FieldType::Integer, FieldType::String, FieldType::String, FieldType::String,
                                   FieldType::DateTime, FieldType::Boolean, FieldType::Float, FieldType::Integer,
                                   FieldType::String, FieldType::Memo};
        for (int i = 0; i < 10; ++i)
            new Field(&ds, QString::fromLatin1(names[i]), types[i], types[i] == FieldType::String ? 200 : 0);
        auto empty = std::make_shared<TVariantRows>();
        // The shared empty row list lets open() succeed with no records, so AppendRows starts from
        // an empty data set.
        ds.OnGetArray = [empty](TArrayDataSet *) { return empty; };
        ds.open();
        state.ResumeTiming();

        const XmlRpcResponse r = ReadXmlRpcResponse(text);
        TVariantRows rows;
        rows.reserve(r.params.first().items.size());
        for (const XmlRpcValue &item : r.params.first().items) {
            // Each row has one slot per field. An item for which XmlRpcStructToRow returns false
            // is left out, so the row count can be lower than UserCount.
            TVariantArray row(10);
            if (XmlRpcStructToRow(item, ds, row))
                rows.append(row);
        }
        ds.AppendRows(rows);
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        // Closing is untimed, and the data set is destroyed at the end of each iteration.
        ds.close();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ReadUsers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndLoadUsers)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
