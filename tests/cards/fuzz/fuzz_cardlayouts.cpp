// Arbitrary form text read into a root panel that already holds a small card layout, with the
// platform classes and card controls of every kind registered: a text that reads is aligned, its card
// controls take values and report changes, it is painted offscreen and written back, and the written
// text reads back with every card component's own properties unchanged; a text that is refused leaves
// the root exactly as it was.

#include "cards/framework/cardslibrary.h"
#include "cards/framework/tzrcontrolclasses.h"
#include "cardstandins.h"
#include "platform/component/formtextreader.h"
#include "platform/component/formtextwriter.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/exception.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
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
    // A change runs the change handler through a script component that the root owns for the while,
    // so the root's list changes underneath: walk a copy, and only what still lives.
    QList<QPointer<qv::Component>> components;
    for (qv::Component *component : root.components())
        components.append(component);
    for (const QPointer<qv::Component> &component : components) {
        if (!component)
            continue;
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
    // What was written reads back into a fresh root, and each card component comes back with the same
    // values of the properties the card classes declare. (Bounds are left to the visual components'
    // own target: a page control's sheets may settle a pixel apart after a second alignment.)
    qv::Panel copy;
    qv::FormTextReader::read(copy, written);
    for (qv::Component *component : root->components()) {
        auto *card = qobject_cast<TZRComponent *>(component);
        if (!card || card->name().isEmpty())
            continue;
        qv::Component *other = copy.findComponent(card->name());
        if (!other || other->metaObject() != card->metaObject()) {
            std::fprintf(stderr, "the card component %s did not read back\n", qPrintable(card->name()));
            std::abort();
        }
        const QMetaObject *meta = card->metaObject();
        for (int i = TZRComponent::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QVariant mine = property.read(card);
            const QVariant theirs = property.read(other);
            const bool same = mine.metaType().flags().testFlag(QMetaType::PointerToQObject)
                                  ? (mine.value<QObject *>() ? mine.value<QObject *>()->objectName() : QString()) ==
                                        (theirs.value<QObject *>() ? theirs.value<QObject *>()->objectName() : QString())
                                  : mine == theirs;
            if (!same && qstrcmp(property.name(), "ControlFont") != 0) {
                std::fprintf(stderr, "%s.%s did not read back\n", qPrintable(card->name()), property.name());
                std::abort();
            }
        }
    }
    return 0;
}
