// Arbitrary instance documents read into an instance card that holds one control of each value kind
// and a single and a multiple link control: a document is either refused with the card's error or read,
// and then every link is a distinct id above 0 and a binary value's size is not below 0. Instance names
// come from the card itself, not from a database.

#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrcomponent.h"
#include "cardstandins.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/exception.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QSet>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class FuzzSingleLink : public TTestDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")
public:
    explicit FuzzSingleLink(qv::Component *owner) : TTestDerivedControl(owner) {}
};

class FuzzInstanceCard : public TfrmInstanceCard {
public:
    QString LinkedInstanceName(int Id) override { return QStringLiteral("Экземпляр %1").arg(Id); }
};

struct FuzzCardSetup {
    FuzzInstanceCard card;
    QList<TZRDerivedControl *> links;
    TTestBinaryControl *binary = nullptr;

    FuzzCardSetup()
    {
        const struct {
            const char *alias;
            TBaseType kind;
        } kinds[] = {{"T.Float", btFloat}, {"T.Date", btDate}, {"T.Bool", btBool}, {"T.Int", btInt},
                     {"T.Text", btText},   {"T.String", btString}};
        for (const auto &k : kinds) {
            auto *control = TZRComponent::Create<TTestTextControl>(card.pRoot);
            control->SetAttribAlias(QString::fromLatin1(k.alias));
            control->DataType = k.kind;
            card.Controls.append(control);
        }
        binary = TZRComponent::Create<TTestBinaryControl>(card.pRoot);
        binary->SetAttribAlias(QStringLiteral("T.Blob"));
        binary->DataType = btBlob;
        card.Controls.append(binary);
        auto *one = TZRComponent::Create<FuzzSingleLink>(card.pRoot);
        one->SetAttribAlias(QStringLiteral("T.One"));
        auto *many = TZRComponent::Create<TTestDerivedControl>(card.pRoot);
        many->SetAttribAlias(QStringLiteral("T.Many"));
        for (TZRDerivedControl *link : {static_cast<TZRDerivedControl *>(one), static_cast<TZRDerivedControl *>(many)}) {
            card.Controls.append(link);
            links.append(link);
        }
        card.XMLDoc = std::make_unique<qv::xml::XmlDocument>();
    }
};

FuzzCardSetup *fuzzCard = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_instancedocument";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    qv::registerControlClasses();
    // A value the reading cannot convert may tell the user; nobody answers here.
    SetMessageBoxHandler([](MessageBoxKind, const QString &, const QString &) { return 0; });
    {
        // Qt keeps the main thread's font engines in thread storage that is never freed, and would be
        // reported as leaked at exit. Made here once, while leak checking is off, they are roots instead.
        __lsan::ScopedDisabler fontCachesAreKept;
        static FuzzCardSetup setup;
        fuzzCard = &setup;
        setup.card.grab();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInstanceCard &card = fuzzCard->card;
    for (TZRBaseControl *control : card.Controls) {
        if (auto *derived = qobject_cast<TZRDerivedControl *>(control))
            derived->Clear();
        else if (auto *attribute = qobject_cast<TZRAttributeControl *>(control))
            attribute->SetValue(qv::nullVariant());
    }
    if (!card.XMLDoc->load(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    try {
        card.ReadDocumentValues();
    } catch (const qv::Exception &) {
        return 0;
    }
    for (TZRDerivedControl *link : fuzzCard->links) {
        QSet<int> seen;
        for (const TZRDerivedControl::TDerivedValue &v : link->Values()) {
            if (v.second <= 0 || seen.contains(v.second)) {
                std::fprintf(stderr, "link %d read into %s\n", v.second, qPrintable(link->GetAttribAlias()));
                std::abort();
            }
            seen.insert(v.second);
        }
    }
    if (fuzzCard->binary->DataSize() < 0) {
        std::fprintf(stderr, "binary size %lld read\n", static_cast<long long>(fuzzCard->binary->DataSize()));
        std::abort();
    }
    return 0;
}

#include "fuzz_instancedocument.moc"
