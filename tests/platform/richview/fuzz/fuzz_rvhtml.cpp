// Arbitrary bytes pasted as HTML into a model that already holds a paragraph, with a folder of one
// picture as the pasted file's folder: the paste ends inside the model, never before where it began,
// and the model it leaves is stored as rich text that reads back to the same model. The text of any
// HTML is never longer than the HTML.
//
// Depth and size, built from a few bytes so that no input itself has to be large:
// - an input that starts with byte 1 is nested inside up to 1020 levels of <div><b> (2040 elements,
//   eight times the depth limit); nested past the limit, the limit check refuses it and the paste puts
//   in its text only (text items of the first styles: no table, picture, line, list, bold or link);
// - an input that starts with byte 2 gets a run of up to 16,320 of one of its characters where its third
//   byte says (a long word, name, value or comment, or a long run of '<', '&' or quotes); with the
//   longest run the same HTML made longer than the size limit is refused by the limit check (it is not
//   pasted: a paste of 16 M characters takes seconds).

#include "rvfuzzsupport.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvforeign.h"
#include "platform/richview/rvxml.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>

namespace {

RvStyleSheet makeFuzzHtmlSheet()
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

const RvStyleSheet &fuzzHtmlSheet()
{
    static const RvStyleSheet sheet = makeFuzzHtmlSheet();
    return sheet;
}

// True when the model holds text without structure: text items only (a table is an item of its own),
// all of the first text and paragraph style, as the seed paragraph and plain text are.
bool fuzzOnlyPlainText(const RvDocument &doc)
{
    for (const RvItem &item : doc.root().items())
        if (item.kind != RvItemKind::Text || doc.styleNo(item) != 0 || doc.paraNo(item) != 0)
            return false;
    return true;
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
    fuzzHtmlSheet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bool nestedPastLimit = false;
    if (size >= 2 && data[0] == 1) {
        const int levels = data[1] * 4;
        html = QStringLiteral("<div><b>").repeated(levels) +
               QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)) +
               QStringLiteral("</b></div>").repeated(levels);
        // Every level is two elements, all open when the input begins.
        nestedPastLimit = 2 * levels > RV_HTML_MAX_DEPTH;
        if (nestedPastLimit && rvHtmlWithinLimits(html))
            rvFuzzFail("HTML nested past the limit passed the check", QString::number(levels), html.left(4096));
    } else if (size >= 3 && data[0] == 2) {
        const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
        const qsizetype at = data[2] % (rest.size() + 1);
        const QChar filler = at < rest.size() ? rest.at(at) : QChar(u'x');
        html = rest.left(at) + QString(qsizetype(data[1]) * 64, filler) + rest.mid(at);
        if (data[1] == 255) {
            // Made longer than the size limit (a string of 32 MB, so only for the longest run).
            QString tooLong = html;
            tooLong.resize(RV_HTML_MAX_CHARS + 1, filler);
            if (rvHtmlWithinLimits(tooLong))
                rvFuzzFail("HTML longer than the limit passed the check", QString::number(tooLong.size()),
                           html.left(4096));
        }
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
    if (nestedPastLimit && !fuzzOnlyPlainText(doc))
        rvFuzzFail("HTML nested past the limit was pasted with its structure", html.left(4096), doc.dump());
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
