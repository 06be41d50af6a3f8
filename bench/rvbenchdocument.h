#pragma once

// The bench document of the rich-text benchmarks, built through the item API: 2,000 paragraphs (about
// 5 MB of text in ten text styles, one of them, style 1, used by a fifth of the text), 200 tables of
// 6 x 4 cells, 500 placeholder items, 100 links and 50 pictures with a "dbId" tag.

#include "platform/richview/iqelrvitemowner.h"
#include "platform/richview/rvdocument.h"

#include <QBuffer>
#include <QImage>
#include <QObject>
#include <QTextTable>

#include <memory>
#include <vector>

namespace rvbench {

// A placeholder stand-in: it owns items and has a value.
class BenchOwner : public QObject, public IQELRVItemOwner {
public:
    void AttachItem(const RvItem &, const RvData &) override { ++attached; }
    void SetItemsStyle(const RvData &, int) override {}
    int GetStoredIndex(const QList<QObject *> &, int index) override { return index; }
    bool HasValue() const override { return true; }
    int attached = 0;
};

constexpr int kParagraphs = 2000;
constexpr int kItemsPerParagraph = 10;
constexpr int kItemLength = 250; // 2,000 x 10 x 250 = 5,000,000 characters
constexpr int kTables = 200;
constexpr int kPlaceholders = 500;
constexpr int kLinks = 100;
constexpr int kPictures = 50;
constexpr int kLinkStyle = 9;
// Style 1 twice in every ten items: a fifth of the text.
constexpr int kStylePattern[kItemsPerParagraph] = {1, 0, 2, 3, 1, 4, 5, 6, 7, 8};

inline RvStyleSheet benchSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Style 0");
    for (int i = 1; i < 10; ++i) {
        RvTextStyle style;
        style.StyleName = QStringLiteral("Style %1").arg(i);
        style.SpecialSize = 8 + i;
        style.Style = i % 2 ? rvfsBold : 0;
        style.Color = QColor::fromHsv(i * 36, 200, 150);
        style.Jump = i == kLinkStyle;
        sheet.TextStyles.append(style);
    }
    RvParaStyle heading;
    heading.StyleName = QStringLiteral("Heading");
    heading.SpaceBefore = 10;
    sheet.ParaStyles.append(heading);
    return sheet;
}

inline QByteArray benchPicture()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct BenchDocument {
    std::unique_ptr<RvDocument> doc;
    std::vector<std::unique_ptr<BenchOwner>> owners;
};

// Builds the bench document. With undo off the document keeps no undo history of the build (as a
// document read from storage).
inline BenchDocument buildBenchDocument(bool undo = false)
{
    BenchDocument bench;
    bench.doc = std::make_unique<RvDocument>();
    RvDocument &doc = *bench.doc;
    doc.textDocument()->setUndoRedoEnabled(undo);
    doc.setStyleSheet(benchSheet());
    for (int i = 0; i < kPlaceholders; ++i) {
        bench.owners.push_back(std::make_unique<BenchOwner>());
        doc.placeholders().append(bench.owners.back().get());
    }
    const QByteArray picture = benchPicture();
    QString filler;
    for (int i = 0; filler.size() < kItemLength; ++i)
        filler += QStringLiteral("Lorem ipsum %1 ").arg(i);
    filler.truncate(kItemLength);

    RvNewItem text = doc.newItem(RvItemKind::Text);
    RvNewItem owned = doc.newItem(RvItemKind::Text);
    owned.continuesLine = true;
    RvNewItem link = doc.newItem(RvItemKind::Text);
    link.continuesLine = true;
    link.styleNo = kLinkStyle;
    RvNewItem pic = doc.newItem(RvItemKind::Picture);
    pic.continuesLine = true;
    pic.pictureData = picture;
    RvNewItem table = doc.newItem(RvItemKind::Table);
    table.rows = 6;
    table.columns = 4;
    RvNewItem cellText = doc.newItem(RvItemKind::Text);

    int placeholders = 0, links = 0, pictures = 0, tables = 0;
    // One edit, as a document being read: the text layer settles once at the end.
    doc.beginUndoGroup();
    for (int p = 0; p < kParagraphs; ++p) {
        for (int i = 0; i < kItemsPerParagraph; ++i) {
            text.continuesLine = i > 0;
            text.styleNo = kStylePattern[i];
            text.paraNo = p % 50 == 0 ? 1 : 0;
            text.text = filler;
            doc.appendItem(text, RvInsertMode::Direct);
        }
        if (placeholders < kPlaceholders && p % 4 == 0) {
            owned.owner = bench.owners[size_t(placeholders)].get();
            owned.text = QStringLiteral("Attribute %1").arg(placeholders++);
            doc.appendItem(owned, RvInsertMode::Direct);
        }
        if (links < kLinks && p % 20 == 1) {
            link.text = QStringLiteral("link %1").arg(links);
            link.tag = QStringLiteral("url_type=0,address=page%1.htm").arg(links++);
            doc.appendItem(link, RvInsertMode::Direct);
        }
        if (pictures < kPictures && p % 40 == 2) {
            pic.tag = QStringLiteral("dbId=%1").arg(++pictures);
            doc.appendItem(pic, RvInsertMode::Direct);
        }
        if (tables < kTables && p % 10 == 9) {
            QTextTable *t = doc.appendItem(table, RvInsertMode::Direct).table;
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 4; ++c) {
                    cellText.text = QStringLiteral("cell %1.%2.%3").arg(tables).arg(r).arg(c);
                    doc.insertItem(t->cellAt(r, c).firstPosition(), cellText, RvInsertMode::Direct);
                }
            ++tables;
        }
    }
    doc.endUndoGroup();
    return bench;
}

} // namespace rvbench
