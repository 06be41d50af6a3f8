// The stored texts that the standard attribute controls parse: an edit mask with a typed text, and a
// colour value. The first byte picks the kind; for a mask, the rest is "<mask>\n<typed text>".
// Every mask must translate into a Qt input mask, hold the text, and give back a value that shows
// as the same display; every colour text must read as a colour or be refused without a crash.

#include "cards/standard/teditmask.h"
#include "cards/standard/tzrcolorcontrol.h"
#include "platform/controls/colors.h"
#include "platform/core/exception.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fuzzMask(const QString &input)
{
    const qsizetype split = input.indexOf(u'\n');
    const QString maskText = split < 0 ? input : input.left(split);
    const QString typed = split < 0 ? QString() : input.mid(split + 1);
    const TEditMask mask(maskText.left(256));
    static QLineEdit *edit = new QLineEdit;
    edit->setInputMask(QString());
    edit->setInputMask(mask.qtInputMask());
    edit->setText(mask.displayOfValue(typed.left(512)));
    const QString display = edit->displayText();
    const QString value = mask.valueOfDisplay(display);
    const bool complete = mask.isComplete(display);
    const bool input_ = mask.hasInput(display);
    if (!mask.isEmpty()) {
        // What is stored shows the same again.
        const QString again = mask.valueOfDisplay(mask.displayOfValue(value));
        if (again != value) {
            std::fprintf(stderr, "mask value does not round-trip: mask [%s] display [%s] value [%s] again [%s]\n",
                         qPrintable(maskText), qPrintable(display), qPrintable(value), qPrintable(again));
            std::abort();
        }
        if (display.size() != mask.positions().size() && !display.isEmpty()) {
            std::fprintf(stderr, "display and mask differ in length\n");
            std::abort();
        }
    }
    (void)complete;
    (void)input_;
}

void fuzzColor(const QString &text)
{
    int color = 0;
    if (qv::IdentToColor(text, &color))
        (void)ColorToHtml(color);
    try {
        (void)qv::StringToColor(text);
    } catch (const qv::Exception &) {
    }
    int html = 0;
    const bool ok = HtmlToColor(text, &html);
    if (!ok && HtmlToColor(text) != 0) {
        std::fprintf(stderr, "an unreadable HTML colour is not black\n");
        std::abort();
    }
    if (ok && (html & ~0xFFFFFF) != 0) {
        std::fprintf(stderr, "an HTML colour out of range\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_storedtexts";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        fuzzColor(text);
    else
        fuzzMask(text);
    return 0;
}
