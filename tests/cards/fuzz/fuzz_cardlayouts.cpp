// Arbitrary form text read into a root panel that already holds a small card layout, with the
// platform classes and card controls of every kind registered: a text that reads is aligned, its card
// controls take values and report changes, it is painted offscreen and written back; a text that is
// refused leaves the root exactly as it was.

#include "cards/cardslibrary.h"
#include "cards/tzrcontrolclasses.h"
#include "cardstandins.h"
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
  object zrName: TTestTextControl
    Left = 8
    Top = 8
    Width = 200
    Height = 40
    AttribAlias = 'Name'
    Caption = 'Имя'
    LabelPosition = lpLeft
    LeftMargin = 80
    ChangedColor = clRed
    ControlReadOnly = False
    TabOrder = 0
  end
  object zrScript: TTestScript
    Left = 260
    Top = 8
    Width = 24
    Height = 24
    TargetControl = zrName
    Actions = [saControlChanged]
  end
end
)";

int widgetCount(const qv::Panel &root)
{
    return int(root.widget()->findChildren<QWidget *>().size());
}

void exercise(qv::Component &root)
{
    for (qv::Component *component : root.components()) {
        if (auto *attribute = qobject_cast<TZRAttributeControl *>(component)) {
            attribute->SetStringValue(QStringLiteral("значение"));
            attribute->SetNewValue(attribute->GetValue());
            attribute->BeginUpdate();
            attribute->EndUpdate();
            attribute->EndUpdate();
        } else if (auto *derived = qobject_cast<TZRDerivedControl *>(component)) {
            derived->AddNewDerived(3, QStringLiteral("три"));
            derived->Clear();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_cardlayouts";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    QImageReader::setAllocationLimit(64);
    qv::registerControlClasses();
    RegisterCardsLibrary();
    zrobj::RegisterAttributeControl(TTestTextControl::staticMetaObject, zrobj::CardFactory<TTestTextControl>(), {btString}, 1);
    zrobj::RegisterAttributeControl(TTestBinaryControl::staticMetaObject, zrobj::CardFactory<TTestBinaryControl>(), {btBlob}, 2);
    zrobj::RegisterDerivedControl(TTestDerivedControl::staticMetaObject, zrobj::CardFactory<TTestDerivedControl>(), 3);
    zrobj::RegisterCardControl(TTestButton::staticMetaObject, zrobj::CardFactory<TTestButton>(), 4);
    zrobj::RegisterScriptClass(TTestScript::staticMetaObject, zrobj::CardFactory<TTestScript>(), 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TTestScript::Runs().clear();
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
    exercise(*root);
    QImage canvas(160, 120, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        root->widget()->render(&painter);
    }
    const QString written = qv::FormTextWriter::write(*root);
    // What was written reads back into a fresh root and writes the same text.
    qv::Panel copy;
    qv::FormTextReader::read(copy, written);
    if (qv::FormTextWriter::write(copy) != written) {
        std::fprintf(stderr, "a written layout did not read back the same\n");
        std::abort();
    }
    return 0;
}
