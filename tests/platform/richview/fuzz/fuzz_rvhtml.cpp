// Arbitrary bytes pasted as HTML into a model that already holds a paragraph, with a folder of one
// picture as the pasted file's folder: the paste ends inside the model, never before where it began,
// and the model it leaves is stored as rich text that reads back to the same model.
//
// Depth and size: an input that starts with byte 1 is nested inside up to 4080 levels of <div><b>; HTML
// past the limits goes in as its text, which is never longer than the HTML, and the depth the limit check
// sees is never less than the nesting put around the input.

#include "rvfuzzsupport.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvforeign.h"
#include "platform/richview/rvxml.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>

namespace {

RvStyleSheet fuzzHtmlSheet()
{
    RvStyleSheet sheet;
    RvTextStyle bold;
    bold.StyleName = QStringLiteral("Bold");
    bold.Style = rvfsBold;
    sheet.TextStyles.append(bold);
    RvTextStyle link;
    link.StyleName = QStringLiteral("Link");
    link.Jump = true;
    link.Color = Qt::blue;
    sheet.TextStyles.append(link);
    RvParaStyle centered;
    centered.StyleName = QStringLiteral("Centered");
    centered.Alignment = RvAlignment::Center;
    sheet.ParaStyles.append(centered);
    RvListStyle list;
    list.StyleName = QStringLiteral("List");
    list.Levels = {RvListLevel(), RvListLevel()};
    sheet.ListStyles.append(list);
    return sheet;
}

// The pasted file's folder: "a.png" is a picture, "b.png" is not.
const QString &fuzzHtmlFolder()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(dir.filePath(QStringLiteral("a.png")));
        QFile text(dir.filePath(QStringLiteral("b.png")));
        return text.open(QIODevice::WriteOnly) && text.write("not a picture") > 0;
    }();
    static const QString path = made ? dir.path() : QString();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    rvFuzzStartApplication("fuzz_rvhtml");
    fuzzHtmlFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (size >= 2 && data[0] == 1) {
        const int levels = data[1] * 16;
        html =
            QStringLiteral("<div><b>").repeated(levels) + html.mid(2) + QStringLiteral("</b></div>").repeated(levels);
        if (levels > RV_HTML_MAX_DEPTH && rvHtmlWithinLimits(html))
            rvFuzzFail("HTML nested past the limit passed the check", QString::number(levels), html.left(4096));
    }
    if (rvHtmlPlainText(html).size() > html.size())
        rvFuzzFail("the text of HTML is longer than the HTML", html, rvHtmlPlainText(html));
    RvDocument doc;
    doc.setStyleSheet(fuzzHtmlSheet());
    RvNewItem seed = doc.newItem(RvItemKind::Text);
    seed.text = QStringLiteral("seed");
    doc.appendItem(seed);
    const int at = size % 2 ? 0 : 4;
    const int end = rvInsertHtml(doc, at, html, fuzzHtmlFolder());
    if (end < at)
        rvFuzzFail("the paste ended before it began", QString::number(at), QString::number(end));
    RvXmlWriteOptions write;
    write.withStyles = true;
    const QString text = rvxmlWriteText(doc, write);
    RvDocument again;
    again.setStyleSheet(doc.styleSheet());
    try {
        rvxmlReadText(again, text, RvXmlReadOptions());
    } catch (const ERvXmlError &e) {
        rvFuzzFail("the pasted model's text was refused", e.message(), text);
    }
    if (again.dump() != doc.dump())
        rvFuzzFail("the pasted model read back differs", doc.dump(), again.dump());
    return 0;
}
