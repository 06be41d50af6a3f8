// Arbitrary bytes read as stored rich text into a model that already holds a paragraph: a text that
// reads is written, read again and written again, and both models and both texts must be equal; a
// text that is refused leaves the model exactly as it was. Every model read is also written as HTML (the
// body well-formed) and CSS.

#include "rvfuzzsupport.h"

#include "platform/richview/rvhtml.h"
#include "platform/richview/rvxml.h"

#include <QXmlStreamReader>

#include <QSet>

#include <cstdint>

namespace {

RvStyleSheet fuzzSheet()
{
    RvStyleSheet sheet;
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    RvParaStyle heading;
    heading.StyleName = QStringLiteral("Heading");
    sheet.ParaStyles.append(heading);
    RvListStyle list;
    list.StyleName = QStringLiteral("List");
    list.Levels = {RvListLevel(), RvListLevel()};
    sheet.ListStyles.append(list);
    return sheet;
}

template <typename List>
bool fuzzUnique(const List &styles)
{
    QSet<QString> names;
    for (const auto &style : styles)
        names.insert(style.StyleName);
    return names.size() == styles.size();
}

bool fuzzNamesUnique(const RvStyleSheet &sheet)
{
    return fuzzUnique(sheet.TextStyles) && fuzzUnique(sheet.ParaStyles) && fuzzUnique(sheet.ListStyles);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    rvFuzzStartApplication("fuzz_rvxml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    RvDocument doc;
    doc.setStyleSheet(fuzzSheet());
    RvNewItem seed = doc.newItem(RvItemKind::Text);
    seed.text = QStringLiteral("seed");
    doc.appendItem(seed);
    const QString before = doc.dump();
    RvXmlReadOptions options;
    options.styleMode = size % 2 ? RvStyleLoadMode::Replace : RvStyleLoadMode::Map;
    try {
        rvxmlReadBytes(doc, bytes, options);
    } catch (const ERvXmlError &) {
        if (doc.dump() != before)
            rvFuzzFail("a refused text changed the model", before, doc.dump());
        return 0;
    }
    RvXmlWriteOptions write;
    write.withStyles = true;
    const QString text = rvxmlWriteText(doc, write);
    RvDocument again;
    again.setStyleSheet(doc.styleSheet());
    try {
        rvxmlReadText(again, text, options);
    } catch (const ERvXmlError &e) {
        rvFuzzFail("the writer's text was refused", e.message(), text);
    }
    // Items name their styles, so a sheet with two styles of one name reads the later one as the first:
    // the models are compared only when the names are unique.
    if (fuzzNamesUnique(doc.styleSheet()) && again.dump() != doc.dump())
        rvFuzzFail("the model read back differs", doc.dump(), again.dump());
    const QString second = rvxmlWriteText(again, write);
    if (second != text)
        rvFuzzFail("the text written again differs", text, second);
    // Every document read is also written as HTML and CSS; the body must be well-formed.
    const QString html = RvHtmlWriter(doc).write(RvHtmlMode::Body);
    QXmlStreamReader check(QStringLiteral("<root>") + html + QStringLiteral("</root>"));
    while (!check.atEnd())
        check.readNext();
    if (check.hasError())
        rvFuzzFail("the HTML body is not well-formed", check.errorString(), html);
    RvHtmlWriter(doc).write(RvHtmlMode::Page);
    RvCssWriter::write(doc.styleSheet());
    return 0;
}
