// The instance clipboard with a 50 MB binary value: copying the instance to the clipboard (download, Base64
// in the document, the clipboard text) and pasting it as a new instance (decode, upload through the
// instance controller). Besides the time, each benchmark reports the peak of resident memory above the
// resident memory at its start, in MB and as a multiple of the value's size (the largest over the
// iterations; with repetitions the median is the figure to quote).
//
// Needs the project's database cluster running (scripts/db start); QV_DB_PORT, QV_DB_ADMIN and the
// password as in ../benchdb.h. Works in a database of its own made from the template and dropped at the
// end; the clipboard is the offscreen platform's.

#include "../benchdb.h"
#include "../widgetbenchmain.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/command.h"
#include "platform/data/connection/connection.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kValueSize = 50LL * 1024 * 1024;

// A line "<key>: <n> kB" of /proc/self/status, in bytes.
qint64 statusBytes(const char *key)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).simplified().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Sets the peak of resident memory back to the resident memory of now.
void resetPeak()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}

// A list place that takes the bench type with no parent.
class BenchFrame : public IInstanceFrame {
public:
    explicit BenchFrame(int type) : m_type(type) {}
    TInsertedItems GetCreateObjectItems() override { return {{QStringLiteral("Файл"), TInsertedItem{m_type, 0, false}}}; }
    void GetNewObjectPlace(const TInsertedItem &Item, int &IdBaseType, int &IdParentInstance) override
    {
        IdBaseType = Item.IdBaseType;
        IdParentInstance = 0;
    }

private:
    int m_type;
};

struct Setup {
    QTemporaryDir dir;
    QString database = QStringLiteral("bench_clipboard_%1").arg(QCoreApplication::applicationPid());
    std::unique_ptr<qv::data::Connection> admin;
    std::unique_ptr<qv::data::Connection> connection;
    std::unique_ptr<Tdm> dm;
    int type = 0;
    int instance = 0;

    Setup()
    {
        qputenv("QV_CLASS_REGISTRY_FILE", dir.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        if (qv::com::failed(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY))))
            qFatal("cannot register the controller library");
        benchCreateScratchDatabase(database, admin, connection);
        connection->setCommandTimeout(600);
        type = scalar(QStringLiteral("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Файл', 'BenchClip') "
                                     "returning IdBaseType"))
                   .toInt();
        scalar(QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, "
                              "BaseAttribAlias) values (%1, 4, 3, 'Данные', 'BenchClip.Data') returning IdBaseAttrib")
                   .arg(type));
        dm = std::make_unique<Tdm>(*connection);
        dm->AvailableMemory = [] { return qint64(1) << 40; };
        SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return mrYes; });

        // The instance with the 50 MB value, saved through the data module.
        QByteArray bytes(kValueSize, Qt::Uninitialized);
        for (qint64 i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        qv::xml::XmlDocument doc;
        dm->LoadInstanceXML(type, 0, doc);
        QDomElement e = doc.documentElement()
                            .firstChildElement(QStringLiteral("Instance"))
                            .firstChildElement(QStringLiteral("attributes"))
                            .firstChildElement();
        e.setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
        e.setAttribute(QStringLiteral("action"), QString());
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        instance = dm->SaveInstanceXML(0, doc, [&stream](int, const QString &) {
            stream.seek(0);
            return &stream;
        });
        if (instance <= 0)
            qFatal("cannot save the bench instance");
    }

    ~Setup()
    {
        QGuiApplication::clipboard()->clear();
        dm.reset();
        connection.reset();
        admin->execute(QStringLiteral("drop database if exists %1").arg(database));
    }

    QVariant scalar(const QString &sql) { return benchScalar(*connection, sql); }
};

// Made on first use; main frees it while the application (and its clipboard) still exists.
std::unique_ptr<Setup> &setupHolder()
{
    static std::unique_ptr<Setup> s;
    return s;
}

Setup &setup()
{
    if (!setupHolder())
        setupHolder() = std::make_unique<Setup>();
    return *setupHolder();
}

// Runs one operation per iteration and reports the largest rise of resident memory during one.
template <class Operation>
void measure(benchmark::State &state, Operation operation)
{
    qint64 peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const qint64 start = statusBytes("VmRSS:");
        state.ResumeTiming();
        operation();
        state.PauseTiming();
        peak = std::max(peak, statusBytes("VmHWM:") - start);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = double(peak) / (1024 * 1024);
    state.counters["peak_x_value"] = double(peak) / double(kValueSize);
}

void BM_CopyBigValue(benchmark::State &state)
{
    Setup &s = setup();
    measure(state, [&] { s.dm->CopyInstanceToClipboard(s.type, s.instance); });
}
BENCHMARK(BM_CopyBigValue)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_PasteBigValue(benchmark::State &state)
{
    Setup &s = setup();
    s.dm->CopyInstanceToClipboard(s.type, s.instance);
    BenchFrame frame(s.type);
    measure(state, [&] {
        if (s.dm->PasteInstanceFromClipboard(frame) <= 0)
            state.SkipWithError("the paste made no instance");
    });
    const qint64 stored =
        s.scalar(QStringLiteral("select min(DataSize) from MD_DStoreBlob where IdBaseType = %1").arg(s.type))
            .toLongLong();
    if (stored != kValueSize)
        state.SkipWithError("a pasted value has another size");
}
BENCHMARK(BM_PasteBigValue)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(argc, argv, {}, [] { setupHolder().reset(); });
}
