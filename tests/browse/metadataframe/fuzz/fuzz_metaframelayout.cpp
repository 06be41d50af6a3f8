// Arbitrary bytes read as the list layout of a per-type page of the instance list: the fields declared
// on a query and the grid's columns and "ViewSet" made from them. Nothing may crash or hang, every field
// name is unique, and every visible field has its column.

#include "browse/tfrmmetadata.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "qel_common/data/tqeladoquery.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_metaframelayout";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    // One grid made and filled before the inputs: fonts and styles load their caches once, which the
    // leak check must not count against an input.
    TQELADOQuery query;
    qv::grid::DBGrid grid;
    ApplyListLayout(&query, &grid, 7,
                    QStringLiteral("[FIELDS]\r\nInstanceName=1\r\nPhoto=15\r\nFeatured=5\r\n"
                                   "[FORMAT]\r\nPhoto=graphic\r\n[\\ViewSet\\Columns\\Grid7InstanceName]\r\nWidth=220\r\n"),
                    {});
    grid.grab();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TQELADOQuery query;
    qv::grid::DBGrid grid;
    ApplyListLayout(&query, &grid, 7, text, {});
    int visible = 0;
    QStringList names;
    for (const qv::data::Field *f : query.fields()) {
        const QString lower = f->fieldName().toLower();
        if (names.contains(lower)) {
            std::fprintf(stderr, "field %s declared twice\n", qPrintable(f->fieldName()));
            std::abort();
        }
        names << lower;
        visible += f->visible() ? 1 : 0;
    }
    if (grid.columnCount() != visible) {
        std::fprintf(stderr, "%d visible fields but %d columns\n", visible, grid.columnCount());
        std::abort();
    }
    return 0;
}
