// Arbitrary form text read into a root panel that already holds a small layout, with every class the
// program registers at start-up: a text that reads is aligned, painted offscreen and written back;
// a text that is refused leaves the root exactly as it was.

#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/exception.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char16_t kBaseline[] = uR"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 320
  Height = 240
  object pTop: TPanel
    Height = 40
    Align = alTop
    Caption = 'Верх'
    TabOrder = 0
  end
  object lbName: TLabel
    Left = 8
    Top = 60
    Caption = 'Имя'
  end
end
)";

int widgetCount(const qv::Panel &root)
{
    return int(root.widget()->findChildren<QWidget *>().size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_layouts";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QImageReader::setAllocationLimit(64);
    qv::registerControlClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto root = std::make_unique<qv::Panel>();
    qv::FormTextReader::read(*root, QStringView(kBaseline));
    const QString before = qv::FormTextWriter::write(*root);
    const int components = root->componentCount();
    const int widgets = widgetCount(*root);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        qv::FormTextReader::read(*root, text);
    } catch (const qv::Exception &) {
        if (qv::FormTextWriter::write(*root) != before || root->componentCount() != components ||
            widgetCount(*root) != widgets) {
            std::fprintf(stderr, "a refused text changed the root\n");
            std::abort();
        }
        return 0;
    }
    root->realign();
    QImage canvas(160, 120, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        root->widget()->render(&painter);
    }
    const QString written = qv::FormTextWriter::write(*root);
    (void)written;
    return 0;
}
