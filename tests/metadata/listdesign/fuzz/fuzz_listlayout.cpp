// Arbitrary bytes read as a list layout text by the list designer of a type with a column of every kind
// (ini reading and the grid's restore): nothing may crash or hang, and the text the designer then writes
// must read back to itself.

#include "metadata/basetypes/tfmlistdesign.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Never destroyed: the application object goes first at exit, and a dialog must not outlive it.
TfmListDesign *fuzzListDesign = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_listlayout";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    fuzzListDesign = new TfmListDesign;
    fuzzListDesign->LoadFieldRows(
        12, {{QStringLiteral("InstanceName"), QStringLiteral("varchar"), QStringLiteral("Наименование"), 0},
             {QStringLiteral("Created"), QStringLiteral("datetime"), QStringLiteral("Создано"), 0},
             {QStringLiteral("Pages"), QStringLiteral("int"), QStringLiteral("Страниц"), 0},
             {QStringLiteral("Fee"), QStringLiteral("decimal"), QStringLiteral("Гонорар"), 0},
             {QStringLiteral("Photo"), QStringLiteral("image"), QStringLiteral("Фото"), 1},
             {QStringLiteral("Featured"), QStringLiteral("bit"), QStringLiteral("Главная"), 0}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzListDesign->SetLayoutText(text);
    const QString first = fuzzListDesign->GetLayoutText();
    fuzzListDesign->SetLayoutText(first);
    const QString second = fuzzListDesign->GetLayoutText();
    if (second != first) {
        std::fprintf(stderr, "the written layout reads back differently\n--- first\n%s\n--- second\n%s\n",
                     qPrintable(first), qPrintable(second));
        std::abort();
    }
    return 0;
}
