// The bulk file loader of the file control, its own cost: 1,000 files of 10 KB in a temporary folder,
// three rules from the file (name, date, body) and one scripted rule (/1; /0 without it), with a card handler that only asks
// every value and returns a new id. Reported per run of the whole folder; divide by 1,000 for a file.

#include "../widgetbenchmain.h"
#include "cards/framework/cardslibrary.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/related/zrdrctrl.h"
#include "cards/scripting/zrscript.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QTemporaryDir *g_fileLoaderDir = nullptr;

// state.range(0): whether the fourth rule is the scripted one (else it is left out).
void BM_FileLoaderThousandFiles(benchmark::State &state)
{
    const QString folder = g_fileLoaderDir->path();
    TZRDerivedFileControl::BrowseFolder = [folder](const QString &) { return folder; };
    TZRDerivedFileControl::InputPrefix = [](const QString &, const QString &, QString &) { return true; };
    qv::Panel root;
    root.setBounds(0, 0, 600, 400);
    auto *f = TZRComponent::Create<TZRDerivedFileControl>(&root);
    const struct {
        ZRFileLoad::TAttributeKind kind;
        const char *name;
    } rules[] = {{ZRFileLoad::akFileName, "Photo.Name"},
                 {ZRFileLoad::akFileDate, "Photo.Date"},
                 {ZRFileLoad::akFileBody, "Photo.Body"},
                 {ZRFileLoad::akScript, "Photo.Note"}};
    for (const auto &r : rules) {
        TZRAttributeInfo *info = f->AttributeInfo()->Add();
        info->SetValueKind(r.kind);
        info->SetName(QString::fromLatin1(r.name));
    }
    f->AttributeInfo()->Item(3)->SetValueType(btString);
    if (state.range(0) == 0)
        f->AttributeInfo()->deleteItem(3);
    else
        f->AttributeInfo()->Item(3)->SetScript({QStringLiteral("Self.STRINGVALUE := 'Снимок ' + Photo_Name.STRINGVALUE;")});
    int nextId = 0;
    f->OnSaveLinkedInstance = [&](TZRDerivedControl *, int, const TZRDerivedControl::TLinkedStreamProvider &Streams,
                                  const TZRDerivedControl::TLinkedValueGetter &GetValue, int &Id) {
        for (const auto &r : rules) {
            QVariant value;
            TBaseType kind = btString;
            GetValue(QString::fromLatin1(r.name), value, kind);
            benchmark::DoNotOptimize(value);
        }
        benchmark::DoNotOptimize(Streams(1, QStringLiteral("Photo.Body")));
        Id = ++nextId;
    };
    for (auto _ : state) {
        f->Clear();
        f->LoadFilesAsInstances();
        if (f->GetCount() != 1000)
            state.SkipWithError("not every file was loaded");
    }
}
BENCHMARK(BM_FileLoaderThousandFiles)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runWidgetBenchmarks(
        argc, argv,
        [] {
            qv::registerControlClasses();
            RegisterCardsLibrary();
            RegisterStandardControls();
            RegisterPascalScript();
            RegisterDerivedLinkControls();
            g_fileLoaderDir = new QTemporaryDir;
            const QByteArray body(10 * 1024, 'x');
            for (int i = 0; i < 1000; ++i) {
                QFile file(g_fileLoaderDir->filePath(QStringLiteral("p%1.jpg").arg(i, 4, 10, QChar(u'0'))));
                if (file.open(QIODevice::WriteOnly))
                    file.write(body);
            }
        },
        [] {
            delete g_fileLoaderDir;
            g_fileLoaderDir = nullptr;
        });
}
