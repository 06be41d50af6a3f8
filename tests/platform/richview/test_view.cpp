// The viewer, the renderer and printing: list numbering, symbol fonts, hit tests, GIF animation,
// page breaks in a PDF, placeholders without value left out of print, and screenshots of a sample.

#include "rvsampledocument.h"

#include "platform/richview/rvobjectpainter.h"
#include "platform/richview/rvprint.h"
#include "platform/richview/rvrender.h"
#include "platform/richview/rvsymbolfont.h"
#include "platform/richview/rvview.h"

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace rvtest;

namespace {

// Returns the QV_SCREENSHOTS directory, creating it if needed on each call. It is empty when the
// variable is unset or the directory cannot be made, which turns every save and copy of output
// below into nothing.
QString screenshotDir()
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOTS");
    return !dir.isEmpty() && QDir().mkpath(dir) ? dir : QString();
}

void saveShot(const QImage &image, const QString &name)
{
    const QString dir = screenshotDir();
    if (!dir.isEmpty())
        image.save(dir + QLatin1Char('/') + name);
}

// Runs a program and returns its standard output. A program that does not start, or does not
// finish within 30 seconds, yields an empty string.
QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the "Pages:" line of pdfinfo output; mid(6) skips those six characters, so "Pages:   3"
// gives 3. Without pdfinfo or such a line the result is -1.
int pdfPages(const QString &file)
{
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    for (const QString &line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// pdftotext with -f and -l set to the same page writes just that page's text to standard output,
// named by "-".
QString pdfPageText(const QString &file, int page)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                             QString::number(page), file, QStringLiteral("-")});
}

RvListLevel numberLevel(RvListType type, const QString &format, int startFrom = 1)
{
    RvListLevel level;
    level.ListType = type;
    level.FormatString = format;
    level.StartFrom = startFrom;
    return level;
}

// The area is clamped to the image, so an area partly outside is searched only where it overlaps,
// and one wholly outside yields false. Alpha is masked off on both sides, so only red, green and
// blue must match.
bool hasColor(const QImage &image, const QRect &area, QRgb color)
{
    for (int y = qMax(0, area.top()); y <= qMin(image.height() - 1, area.bottom()); ++y)
        for (int x = qMax(0, area.left()); x <= qMin(image.width() - 1, area.right()); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (color & 0xFFFFFF))
                return true;
    return false;
}

// Replaces the whole style sheet with a default one whose text style 0 has the given family and
// size.
void useFont(RvDocument &doc, const QString &family, double size)
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = family;
    sheet.TextStyles[0].SpecialSize = size;
    doc.setStyleSheet(sheet);
}

// Only the viewport is grabbed, so its pixels line up with the item rectangles the tests search in
// it.
QImage grabView(RvView &view)
{
    return view.viewport()->grab().toImage();
}

} // namespace

// ---- list numbering ----

struct NumberingCase {
    const char *name;
    QList<RvListLevel> levels;
    QList<int> paragraphs; // list level of each paragraph, -1 = a plain paragraph
    QStringList markers;   // the marker of each list paragraph, in order
};

// Each case builds one list style from its levels and gives every paragraph with a level of 0 or
// more that level of list 0; markers are then read from the marker items in document order. In a
// format, "%0:s" stands for the level-0 number and "%1:s" for the level-1 number. In the case "a
// level starts again under a new parent", level 1 starts at 3 and gives c) and d); the next
// level-0 paragraph resets it, so the paragraph after that gives c) again.
TEST(RichViewListNumbering, MarkersCountPerListAndLevel)
{
    const QList<NumberingCase> cases = {
        {"decimal with a dot", {numberLevel(RvListType::Decimal, "%0:s.")}, {0, 0, 0}, {"1.", "2.", "3."}},
        {"start from",
         {numberLevel(RvListType::Decimal, "(%0:s)", 7)},
         {0, 0},
         {"(7)", "(8)"}},
        {"alpha and roman",
         {numberLevel(RvListType::LowerAlpha, "%0:s)"), numberLevel(RvListType::UpperRoman, "%1:s.")},
         {0, 1, 1, 1, 1, 0},
         {"a)", "I.", "II.", "III.", "IV.", "b)"}},
        {"three nested levels",
         {numberLevel(RvListType::Decimal, "%0:s."), numberLevel(RvListType::Decimal, "%0:s.%1:s."),
          numberLevel(RvListType::Decimal, "%0:s.%1:s.%2:s.")},
         {0, 1, 2, 2, 1, 2, 0, 1},
         {"1.", "1.1.", "1.1.1.", "1.1.2.", "1.2.", "1.2.1.", "2.", "2.1."}},
        {"a level starts again under a new parent",
         {numberLevel(RvListType::Decimal, "%0:s."), numberLevel(RvListType::LowerAlpha, "%1:s)", 3)},
         {0, 1, 1, 0, 1},
         {"1.", "c)", "d)", "2.", "c)"}},
        {"interrupted by plain paragraphs",
         {numberLevel(RvListType::Decimal, "%0:s.")},
         {0, -1, -1, 0, -1, 0},
         {"1.", "2.", "3."}},
        {"upper alpha past Z", {numberLevel(RvListType::UpperAlpha, "%0:s", 26)}, {0, 0}, {"Z", "AA"}},
        {"bullet levels are not counted",
         {numberLevel(RvListType::Bullet, "\u00B7"), numberLevel(RvListType::Decimal, "%1:s.")},
         {0, 1, 0, 1},
         {"\u00B7", "1.", "\u00B7", "1."}},
    };
    for (const NumberingCase &c : cases) {
        SCOPED_TRACE(c.name);
        RvDocument doc;
        RvStyleSheet sheet;
        RvListStyle list;
        list.Levels = c.levels;
        sheet.ListStyles = {list};
        doc.setStyleSheet(sheet);
        QList<qint64> listItems;
        for (int level : c.paragraphs) {
            const RvItem item = addText(doc, QStringLiteral("text"));
            // No list style is applied here, so this paragraph gets no marker.
            if (level < 0)
                continue;
            // The range covers just this paragraph's position, and 0 is the index of the list
            // style.
            doc.applyListStyle(item.position, item.position, 0, level);
            listItems.append(item.id);
        }
        QStringList markers;
        for (const RvItem &item : doc.root().items())
            if (item.kind == RvItemKind::ListMarker)
                markers.append(doc.markerText(item));
        EXPECT_EQ(markers, c.markers);
    }
}

// Two identical list styles applied in the order 0, 1, 0, 1, 1 count apart: list 0 gives 1. and
// 2., and list 1 gives 1., 2. and 3., interleaved in document order.
TEST(RichViewListNumbering, TwoListsCountApart)
{
    RvDocument doc;
    RvStyleSheet sheet;
    RvListStyle list;
    list.Levels = {numberLevel(RvListType::Decimal, "%0:s.")};
    sheet.ListStyles = {list, list};
    doc.setStyleSheet(sheet);
    for (int listNo : {0, 1, 0, 1, 1}) {
        const RvItem item = addText(doc, QStringLiteral("text"));
        doc.applyListStyle(item.position, item.position, listNo, 0);
    }
    QStringList markers;
    for (const RvItem &item : doc.root().items())
        if (item.kind == RvItemKind::ListMarker)
            markers.append(doc.markerText(item));
    EXPECT_EQ(markers, (QStringList{"1.", "1.", "2.", "2.", "3."}));
}

// ---- symbol fonts ----

TEST(RichViewSymbolFonts, CodesMapToUnicode)
{
    struct Case {
        const char *family;
        char16_t code;
        char16_t expected;
    };
    // The family is matched in any letter case ("SYMBOL"). A code offset by 0xF000 maps like the
    // byte below it (0xF061 maps as 'a'). A Symbol code with no mapping, such as '1', stays as it
    // is, and a family that is no symbol font leaves its text alone.
    const Case cases[] = {
        {"Symbol", 0xB7, 0x2022},    {"SYMBOL", u'a', 0x03B1},    {"Symbol", u'W', 0x03A9},
        {"Symbol", 0xF061, 0x03B1},  {"Symbol", 0xA5, 0x221E},    {"Symbol", 0xD6, 0x221A},
        {"Symbol", 0xE5, 0x2211},    {"Symbol", u'1', u'1'},      {"Wingdings", 0xA7, 0x25AA},
        {"Wingdings", u'q', 0x2751}, {"Wingdings", u'v', 0x2756}, {"Wingdings", 0xFC, 0x2714},
        {"Wingdings", u'l', 0x25CF}, {"Wingdings 2", u'n', 0x25A0}, {"Arial", u'a', u'a'},
    };
    for (const Case &c : cases) {
        // The trace names the family and the code in decimal.
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(int(c.code)));
        EXPECT_EQ(rvsymbol::displayText(QString::fromLatin1(c.family), QString(QChar(c.code))),
                  QString(QChar(c.expected)));
    }
    // The display font derived from a default font covers U+03B1, the alpha that Symbol code 'a'
    // maps to, so mapped text has a glyph to draw.
    EXPECT_TRUE(QFontMetricsF(rvsymbol::displayFont(QFont())).inFontUcs4(0x03B1));
}

TEST(RichViewSymbolFonts, TextKeepsItsCodesAndShowsTheMappedGlyphs)
{
    // "abg" in Symbol is drawn as alpha, beta, gamma: the picture is close to the Greek letters
    // drawn plainly and far from the Latin ones.
    RvDocument doc;
    useFont(doc, QStringLiteral("Symbol"), 20);
    const RvItem item = addText(doc, QStringLiteral("abg"));
    // The item text keeps the stored codes; the mapping applies only when the text is drawn.
    EXPECT_EQ(doc.itemText(item), QStringLiteral("abg"));
    const QImage shown = rvRenderToImage(&doc, 200, 1);
    // The probes are drawn in the display font's first family by name: the stored family ("Symbol")
    // must not take part, since a machine may have a font of that name with glyphs of its own.
    QFont font = rvsymbol::displayFont(doc.textDocument()->begin().begin().fragment().charFormat().font());
    // Both setters narrow the font to that one family.
    font.setFamilies({font.families().value(0)});
    font.setFamily(font.families().value(0));
    // Draws the text in a separate document with the same margin, on a white image the size of the
    // rendered one.
    auto plain = [&](const QString &text) {
        QImage image(shown.size(), shown.format());
        image.fill(Qt::white);
        QTextDocument probe;
        probe.setDocumentMargin(doc.textDocument()->documentMargin());
        QTextCharFormat format;
        format.setFont(font);
        QTextCursor(&probe).insertText(text, format);
        QPainter painter(&image);
        probe.drawContents(&painter);
        return image;
    };
    // Compared by their inked parts, each from its own top left corner: the line's height and baseline
    // come from the stored font's metrics, which differ between machines.
    auto inked = [](const QImage &image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return image.copy(box);
    };
    const QImage shownInk = inked(shown);
    // Counts the pixels that are dark in one cropped ink image and light in the other, over the
    // larger width and height. Pixels beyond a smaller crop count as light, so a difference in
    // size counts as well.
    auto difference = [&](const QImage &other) {
        const QImage otherInk = inked(other);
        const int w = std::max(shownInk.width(), otherInk.width()), h = std::max(shownInk.height(), otherInk.height());
        auto dark = [](const QImage &image, int x, int y) {
            return x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
        };
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                count += dark(shownInk, x, y) != dark(otherInk, x, y);
        return count;
    };
    const int toGreek = difference(plain(QStringLiteral("\u03B1\u03B2\u03B3")));
    const int toLatin = difference(plain(QStringLiteral("abg")));
    // The Greek difference must be under three quarters of the Latin one. With 300 and 500
    // differing pixels, 1200 < 1500 passes; with 400 and 500, 1600 > 1500 fails.
    EXPECT_LT(toGreek * 4, toLatin * 3) << toGreek << " / " << toLatin;
    saveShot(shown, QStringLiteral("richview-symbol-text.png"));
}

// ---- hit tests and signals ----

class RichViewViewTest : public ::testing::Test {
protected:
    // The view shows the sample document in a 900 x 700 window. Events are processed after showing
    // so that layout and item rectangles exist before a test measures them.
    void SetUp() override
    {
        view.resize(900, 700);
        view.setRvDocument(&sample.doc);
        view.show();
        QCoreApplication::processEvents();
    }

    // Returns the centre of an item's rectangle in the view, where the tests aim their mouse
    // events.
    QPoint centerOf(const RvItem &item) { return view.itemRect(item).center(); }

    SampleDocument sample;
    RvView view;
};

// A double click on the embedded control reaches the control itself and emits itemDoubleClicked,
// and a double click on a picture emits the signal too; neither selects text.
TEST_F(RichViewViewTest, DoubleClicksReachControlsAndReportPictures)
{
    QList<RvItem> clicked;
    QObject::connect(&view, &RvView::itemDoubleClicked, [&](const RvItem &item) { clicked.append(item); });

    const QPoint onControl = centerOf(sample.controlItem);
    EXPECT_EQ(view.itemAtPoint(onControl).id, sample.controlItem.id);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onControl);
    EXPECT_EQ(sample.control.doubleClicks, 1);

    const QPoint onPicture = centerOf(sample.picture);
    EXPECT_EQ(view.itemAtPoint(onPicture).kind, RvItemKind::Picture);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onPicture);

    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked.at(0).id, sample.controlItem.id);
    EXPECT_EQ(clicked.at(1).id, sample.picture.id);
    EXPECT_EQ(clicked.at(1).kind, RvItemKind::Picture);
    EXPECT_FALSE(view.textCursor().hasSelection());

    // Elsewhere a double click selects the word; a right click deselects.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centerOf(sample.checkpointItem));
    // Plain text emits no itemDoubleClicked, so the count stays at two.
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_TRUE(view.textCursor().hasSelection());
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, centerOf(sample.checkpointItem));
    EXPECT_FALSE(view.textCursor().hasSelection());
}

// Hovering a link emits linkEntered with its id, and moving off it emits linkLeft once; a click
// emits jump. With setCtrlJump(true) a plain click no longer jumps, while a click holding Control
// does, on a link as well as on a hot picture.
TEST_F(RichViewViewTest, LinksReportHoverLeaveAndJump)
{
    QList<qint64> entered, jumped;
    int left = 0;
    QObject::connect(&view, &RvView::linkEntered, [&](const RvItem &item) { entered.append(item.id); });
    QObject::connect(&view, &RvView::linkLeft, [&] { ++left; });
    QObject::connect(&view, &RvView::jump, [&](const RvItem &item) { jumped.append(item.id); });

    const QPoint onLink = centerOf(sample.link);
    QTest::mouseMove(view.viewport(), onLink);
    EXPECT_EQ(entered, QList<qint64>{sample.link.id});
    // The hovered link shows its style's hover colour.
    EXPECT_TRUE(hasColor(grabView(view), view.itemRect(sample.link), qRgb(255, 0, 0)));
    QTest::mouseMove(view.viewport(), centerOf(sample.checkpointItem));
    EXPECT_EQ(left, 1);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(jumped, QList<qint64>{sample.link.id});
    view.setCtrlJump(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLink);
    // The count is still one because the plain click was ignored.
    EXPECT_EQ(jumped.size(), 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    EXPECT_EQ(jumped.size(), 2);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, centerOf(sample.hotPicture));
    EXPECT_EQ(jumped.last(), sample.hotPicture.id);
}

// A tooltip help event at the control's centre shows the control's hint text. Changing the caption
// and calling relayoutItem must widen the item by more than 40 pixels. Changing the size of the
// bold text style sends the control RV_MSG_MEASURE_AGAIN and makes the item taller.
TEST_F(RichViewViewTest, ControlsShowHintsAndAreMeasuredAndLaidOutAgain)
{
    const QPoint onControl = centerOf(sample.controlItem);
    QHelpEvent help(QEvent::ToolTip, onControl, view.viewport()->mapToGlobal(onControl));
    QCoreApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Embedded panel"));

    const int before = view.itemRect(sample.controlItem).width();
    sample.control.setCaption(QStringLiteral("A much longer caption of the panel"));
    view.relayoutItem(sample.controlItem.id);
    // The item is looked up again by id, so that its current state is measured.
    EXPECT_GT(view.itemRect(sample.doc.findItem(sample.controlItem.id)).width(), before + 40);

    // A new size of the host item's text style: the object hears "measure again" and grows.
    const int height = view.itemRect(sample.doc.findItem(sample.controlItem.id)).height();
    // Messages are cleared first, so that only those caused by the style change are checked.
    sample.control.messages.clear();
    RvTextStyle bold = sample.doc.styleSheet().TextStyles.at(stBold);
    bold.SpecialSize = 20;
    sample.doc.setTextStyle(stBold, bold);
    EXPECT_TRUE(sample.control.messages.contains(RV_MSG_MEASURE_AGAIN));
    EXPECT_GT(view.itemRect(sample.doc.findItem(sample.controlItem.id)).height(), height);
}

// Thirty more paragraphs and a 500 x 200 view make the document taller than the view, so scrolling
// is needed. After scrolling to the "mark" checkpoint, its item's top lies within 2 pixels of the
// view's top, and an unknown name returns false.
TEST_F(RichViewViewTest, ScrollsToCheckpointsAndItemsInNestedCells)
{
    for (int i = 0; i < 30; ++i)
        sample.text(QStringLiteral("More text below"));
    view.resize(500, 200);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view.scrollToCheckpoint(QStringLiteral("mark")));
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    EXPECT_NEAR(view.itemRect(sample.doc.findItem(sample.checkpointItem.id)).top(), 0, 2);
    EXPECT_FALSE(view.scrollToCheckpoint(QStringLiteral("nothing")));

    // An item inside a table nested in a cell.
    RvNewItem nested = sample.doc.newItem(RvItemKind::Table);
    nested.rows = 2;
    nested.columns = 2;
    // A 2 x 2 table is inserted at the end of cell 2,1 of the sample's table, and the text goes
    // into its cell 1,1.
    QTextTable *inner = sample.doc.findTable(
        sample.doc.insertItem(sample.table->cellAt(2, 1).lastPosition(), nested).id);
    RvNewItem deep = sample.doc.newItem(RvItemKind::Text);
    deep.text = QStringLiteral("deep inside");
    const RvItem deepItem = sample.doc.insertItem(inner->cellAt(1, 1).firstPosition(), deep);
    // Scrolling back to the top first means the check shows that scrollToItem moved the view.
    view.verticalScrollBar()->setValue(0);
    view.scrollToItem(deepItem.id);
    EXPECT_NEAR(view.itemRect(sample.doc.findItem(deepItem.id)).top(), 0, 2);
}

// The sample GIF has three frames, and the view's timer fires every 3000 ms. Frame 0 shows red
// inside the item, checked 4 pixels in from each edge. One tick moves to frame 1, which is shown
// in blue, and each further advance moves one frame, wrapping from 2 back to 0.
TEST_F(RichViewViewTest, GifMovesOneFramePerTick)
{
    RvObjectPainter *painter = RvObjectPainter::of(sample.doc.textDocument());
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(view.animationTimer()->interval(), 3000);
    EXPECT_TRUE(view.animationTimer()->isActive());
    const QRect rect = view.itemRect(sample.gif);
    const QRect inner = rect.adjusted(4, 4, -4, -4);
    EXPECT_TRUE(hasColor(grabView(view), inner, qRgb(255, 0, 0)));
    EXPECT_EQ(painter->frameCount(sample.gif.id), 3);

    // A 20 ms interval lets one tick arrive within the 2 second wait. Stopping the timer straight
    // away keeps a second tick from changing the frame before the checks.
    view.animationTimer()->setInterval(20);
    QSignalSpy ticks(view.animationTimer(), &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(2000));
    view.animationTimer()->stop();
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_EQ(painter->currentFrame(sample.gif.id), 1);
    const QImage second = grabView(view);
    EXPECT_TRUE(hasColor(second, inner, qRgb(0, 0, 255)));
    EXPECT_FALSE(hasColor(second, inner, qRgb(255, 0, 0)));
    // advanceAnimations steps every animation by one frame without the timer.
    view.advanceAnimations();
    EXPECT_EQ(painter->currentFrame(sample.gif.id), 2);
    view.advanceAnimations();
    EXPECT_EQ(painter->currentFrame(sample.gif.id), 0);
}

// ---- printing ----

TEST(RichViewPrint, PdfPagesFollowHardAndSoftBreaks)
{
    // The document has five short paragraphs, then one paragraph with a hard page break before it,
    // then 80 filler lines. The layout uses 210 x 297 mm, the A4 size the writer also uses.
    RvDocument doc;
    useFont(doc, QStringLiteral("DejaVu Sans"), 12);
    for (int i = 1; i <= 5; ++i)
        addText(doc, QStringLiteral("Short paragraph %1").arg(i));
    RvNewItem broken = doc.newItem(RvItemKind::Text);
    broken.text = QStringLiteral("Hard break paragraph");
    broken.pageBreakBefore = true;
    doc.appendItem(broken);
    for (int i = 1; i <= 80; ++i)
        addText(doc, QStringLiteral("Filler line %1").arg(i));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    const RvPrintLayout layout(&doc, QSizeF(210, 297));
    {
        // The writer lives in its own block so that it is destroyed, ending the file, before
        // pdfinfo reads it.
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        ASSERT_TRUE(layout.print(&writer));
    }
    // 80 lines of 12 pt do not fit on the 257 mm left by 20 mm margins: the filler takes two pages.
    EXPECT_EQ(layout.pageCount(), 3);
    EXPECT_EQ(pdfPages(file), 3);
    // Page 1 holds the short paragraphs but not the hard-break one, which must open page 2.
    const QString first = pdfPageText(file, 1);
    EXPECT_TRUE(first.contains(QLatin1String("Short paragraph 5")));
    EXPECT_FALSE(first.contains(QLatin1String("Hard break")));
    const QString second = pdfPageText(file, 2);
    EXPECT_TRUE(second.trimmed().startsWith(QLatin1String("Hard break paragraph"))) << second.left(80).toStdString();
    const QString third = pdfPageText(file, 3);
    // The soft break falls where the page is full; the page starts reported agree with the PDF.
    const QList<int> starts = layout.pageStarts();
    // pageStarts holds one document position per page, and findBlock turns each position into the
    // paragraph it falls in.
    ASSERT_EQ(starts.size(), 3);
    EXPECT_EQ(starts.at(0), 0);
    EXPECT_EQ(doc.textDocument()->findBlock(starts.at(1)).text(), QStringLiteral("Hard break paragraph"));
    const QString thirdFirst = doc.textDocument()->findBlock(starts.at(2)).text();
    EXPECT_TRUE(thirdFirst.startsWith(QLatin1String("Filler line")));
    EXPECT_TRUE(third.trimmed().startsWith(thirdFirst)) << thirdFirst.toStdString() << " / " << third.left(40).toStdString();
    EXPECT_FALSE(second.contains(thirdFirst + QLatin1Char('\n')));

    // Margins: 20 mm by default, an option otherwise; wider margins need more pages.
    RvPrintOptions wide;
    // QMarginsF takes left, top, right and bottom, so 40 mm at the sides and 60 mm at top and
    // bottom leave 130 x 177 mm for text, and the same document then needs four pages.
    wide.marginsMm = QMarginsF(40, 60, 40, 60);
    const RvPrintLayout wideLayout(&doc, QSizeF(210, 297), wide);
    EXPECT_EQ(wideLayout.pageCount(), 4);
    {
        QPdfWriter writer(dir.filePath(QStringLiteral("wide.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(wideLayout.print(&writer));
    }
    // The PDFs are kept only when a screenshot directory is set.
    if (!screenshotDir().isEmpty()) {
        QFile::copy(file, screenshotDir() + QStringLiteral("/richview-print.pdf"));
        QFile::copy(dir.filePath(QStringLiteral("wide.pdf")), screenshotDir() + QStringLiteral("/richview-print-wide.pdf"));
    }
}

// The sample has one placeholder with a value and one, "[EMPTYVALUE]", without; printing leaves
// out the second.
TEST(RichViewPrint, PlaceholdersWithoutValueAreNotPrinted)
{
    SampleDocument sample;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sample.pdf"));
    {
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(rvPrint(&sample.doc, &writer));
    }
    if (!screenshotDir().isEmpty())
        QFile::copy(file, screenshotDir() + QStringLiteral("/richview-sample.pdf"));
    const int pages = pdfPages(file);
    EXPECT_EQ(pages, 2); // the hard page break before the last paragraphs
    QString all;
    // Text from every page is joined, so each check covers the whole print.
    for (int page = 1; page <= pages; ++page)
        all += pdfPageText(file, page);
    EXPECT_TRUE(all.contains(QLatin1String("[Title value]")));
    EXPECT_FALSE(all.contains(QLatin1String("EMPTYVALUE")));
    EXPECT_TRUE(all.contains(QLatin1String("and placeholders:")));
    // The model keeps the item; only the printed copy leaves it out, and list numbers are kept.
    EXPECT_EQ(sample.doc.itemText(sample.doc.findItem(sample.emptyItem.id)), QStringLiteral("[EMPTYVALUE]"));
    EXPECT_TRUE(all.contains(QLatin1String("1.1.b)")));
    // Page 2 opens with the paragraph after the hard break.
    EXPECT_TRUE(pdfPageText(file, 2).trimmed().startsWith(QLatin1String("This paragraph starts a new page")));
}

// ---- rendering into images and screenshots ----

TEST(RichViewRender, ImagesAtAScale)
{
    // The width argument scales with the factor, giving 600 pixels at scale 1 and 300 at 0.5, and
    // the height halves to within 2 pixels.
    SampleDocument sample;
    const QImage full = rvRenderToImage(&sample.doc, 600, 1);
    const QImage half = rvRenderToImage(&sample.doc, 600, 0.5);
    EXPECT_EQ(full.width(), 600);
    EXPECT_EQ(half.width(), 300);
    EXPECT_NEAR(half.height(), full.height() / 2, 2);
    // A fourth argument of 500 gives an image 500 pixels tall, even at scale 0.1.
    EXPECT_EQ(rvRenderToImage(&sample.doc, 600, 0.1, 500).height(), 500);
    // Boxed paragraphs: the background and the border colours are painted.
    EXPECT_TRUE(hasColor(full, full.rect(), qRgb(255, 250, 200)));
    EXPECT_TRUE(hasColor(full, full.rect(), qRgb(0, 0, 200)));
    EXPECT_TRUE(hasColor(full, full.rect(), qRgb(200, 0, 0)));
    // Raised table border: light and dark shades.
    EXPECT_TRUE(hasColor(full, full.rect(), qRgb(235, 235, 235)));
    EXPECT_TRUE(hasColor(full, full.rect(), qRgb(90, 90, 90)));
    // The automatic transparency takes the magenta ground out of the picture.
    EXPECT_FALSE(hasColor(full, full.rect(), qRgb(255, 0, 255)));
    // Green from the picture must remain, which shows the picture itself was drawn.
    EXPECT_TRUE(hasColor(full, full.rect(), qRgb(0, 120, 0)));
    saveShot(half, QStringLiteral("richview-thumbnail.png"));
}

// Saves the plain view first. It then turns on marks, colours the placeholder and empty items
// through the background hook (an invalid QColor for all others), and shows soft page breaks at
// the print layout's page starts before saving the top and the bottom again.
TEST_F(RichViewViewTest, Screenshots)
{
    saveShot(grabView(view), QStringLiteral("richview-view-top.png"));
    view.setShowMarks(true);
    view.setItemBackgroundHook([&](qint64 id) {
        return id == sample.placeholderItem.id || id == sample.emptyItem.id ? QColor(255, 230, 160) : QColor();
    });
    const RvPrintLayout pages(&sample.doc, QSizeF(210, 297));
    view.setSoftPageBreaks(pages.pageStarts());
    saveShot(grabView(view), QStringLiteral("richview-view-marks-top.png"));
    // Scrolling to the maximum shows the end of the document, and events are processed so the view
    // repaints before the grab.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const QImage bottom = grabView(view);
    saveShot(bottom, QStringLiteral("richview-view-marks-bottom.png"));
    // The checkpoint flag and the page-break line.
    EXPECT_TRUE(hasColor(bottom, bottom.rect(), qRgb(0, 150, 0)));
    EXPECT_TRUE(hasColor(bottom, bottom.rect(), qRgb(90, 90, 200)));
    // A full render 800 pixels wide at scale 1 is saved as well.
    saveShot(rvRenderToImage(&sample.doc, 800, 1), QStringLiteral("richview-sample-full.png"));
}
