/*
 * Tests printing and page setup for the code editor. The SQL editor's PreparePrint gives a
 * TCodePrint, which prints to an A4 PDF; pdftotext extracts the text, and the tests check the page
 * count, header and footer on every page, line order, wrapping and line numbers. The page setup
 * tests check margin unit conversion, the round trip of header items with fonts and line numbers,
 * and that a margin that is not a number raises one error and stops only the margins. The preview
 * test walks the pages and checks zoom steps per mouse button. The fixture skips when pdftotext
 * cannot be found.
 */
#include "codeeditortest.h"
#include "qvtest.h"

#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/codeeditor/tcodeprint.h"
#include "qel_common/codeeditor/tpagesetupdlg.h"
#include "qel_common/codeeditor/ttestprintpreviewdlg.h"
#include "qel_common/ui/messageboxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

using namespace codeeditortest;

namespace {

QString sqlLines(int count, int width = 0)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i) {
        QString line = QStringLiteral("SELECT c%1 FROM t WHERE n = %1 -- строка %1").arg(i, 3, 10, QLatin1Char('0'));
        if (width > line.size())
            line += QLatin1Char(' ') + QString(width - line.size() - 1, QLatin1Char('x'));
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// Full page means the painter's coordinates start at the paper's corner rather than the printable
// area, so the print code's own margins decide where text goes.
std::unique_ptr<QPrinter> pdfPrinter(const QString &fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fileName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    return printer;
}

// The text of each page of the PDF, as pdftotext reads it.
QStringList pdfPages(const QString &fileName)
{
    // -layout keeps the page's columns, so a printed line number stays on the same text line as
    // its code, and "-" sends the text to standard output.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    // EXPECT rather than ASSERT: a failure is recorded, but the caller still gets whatever pages
    // were read.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // pdftotext separates pages with form feeds, and the piece after the last one is empty, so it
    // is dropped to leave one entry per page.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

class CodePrint : public EditorTest {
protected:
    // The base SetUp runs first; GTEST_SKIP then ends the test before its body when pdftotext
    // cannot be found on the path.
    void SetUp() override
    {
        EditorTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is missing";
    }
    // Holds the generated PDFs and is removed with the fixture.
    QTemporaryDir dir;
};

} // namespace

TEST_F(CodePrint, TwoHundredSqlLinesMakeFourA4PagesWithHeaderAndFooterOnEach)
{
    TQELSQLSynEdit editor;
    // An empty registry path keeps stored editor settings out of the printed result.
    editor.SetRegistryPath(QString());
    editor.SetText(sqlLines(200));
    editor.SetTitle(QStringLiteral("Запрос отчёта"));
    TCodePrint *print = editor.PreparePrint();
    const QString file = dir.filePath(QStringLiteral("sql.pdf"));
    auto printer = pdfPrinter(file);

    // A4 less 25 mm above and below holds about 60 lines of 10 points: 200 lines need four pages.
    EXPECT_EQ(print->PageCount(printer.get()), 4);
    print->Print(printer.get());
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), 4);

    // next is the line number expected on the next marked line across all pages, so the page loop
    // checks order and completeness together.
    int next = 1;
    QList<int> perPage;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        const QString number = QString::number(p + 1);
        // Each page must carry its own number and the total of 4, both in the long form and as
        // "n/4".
        EXPECT_TRUE(page.contains(QStringLiteral("Страница: ") + number + QStringLiteral(" из 4"))) << p;
        EXPECT_TRUE(page.contains(number + QStringLiteral("/4"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Запрос отчёта"))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral("Текущая дата: "))) << p;
        int onPage = 0;
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            const qsizetype at = line.indexOf(QStringLiteral("-- строка "));
            if (at < 0)
                continue;
            // at + 10 skips the ten characters of the marker and its trailing space; the rest must
            // be the next line number, so "007" reads as 7.
            EXPECT_EQ(line.mid(at + 10).trimmed().toInt(), next) << "lines in order, none lost";
            ++next;
            ++onPage;
        }
        perPage.append(onPage);
    }
    EXPECT_EQ(next, 201);
    // The first three pages must be equally full, with at least 50 lines each; the fourth holds
    // the rest.
    EXPECT_EQ(perPage[0], perPage[1]);
    EXPECT_EQ(perPage[1], perPage[2]);
    EXPECT_GE(perPage[0], 50);
}

TEST_F(CodePrint, WrappingAndLineNumbers)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    // 40 lines, each padded to 200 characters.
    editor.SetText(sqlLines(40, 200));
    TCodePrint *print = editor.PreparePrint();
    const QString file = dir.filePath(QStringLiteral("wrap.pdf"));
    auto printer = pdfPrinter(file);
    // Unwrapped, the 40 lines fit on one page however long they are.
    print->Wrap = false;
    EXPECT_EQ(print->PageCount(printer.get()), 1);
    print->Wrap = true;
    print->LineNumbers = true;
    // PageCount is asked again after the flags change, so it recomputes from the current Wrap and
    // LineNumbers.
    const int wrapped = print->PageCount(printer.get());
    EXPECT_GE(wrapped, 2) << "200 characters take three rows of the page width";
    print->Print(printer.get());
    const QStringList pages = pdfPages(file);
    ASSERT_EQ(pages.size(), wrapped);
    const QString all = pages.join(QLatin1Char('\n'));
    // Line number 40 followed by whitespace and then the code, so numbers are printed beside their
    // lines.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("\\b40\\s+SELECT c040"))));
    // Each line carries one run of x's, so more than 40 runs of ten means the wrapped rows were
    // printed too.
    EXPECT_EQ(all.count(QStringLiteral("xxxxxxxxxx")) > 40, true) << "the wrapped rest of each line is printed";
}

TEST_F(CodePrint, PageSetupConvertsUnitsAndKeepsHeaderFonts)
{
    TCodePrint print;
    // 25.4 is the starting left margin; the later unit switches expect 1 in inches and 2.54 in cm.
    print.Margins.SetValue(TCodePrintMargins::Left, 25.4);
    QFont bold = print.Header.DefaultFont;
    bold.setBold(true);
    print.Header.Clear();
    print.Header.Add(QStringLiteral("$TITLE$"), print.Header.DefaultFont, THeaderFooterAlign::hfaLeft, 1);
    print.Header.Add(QStringLiteral("Отдел"), bold, THeaderFooterAlign::hfaLeft, 2);
    print.Header.Add(QStringLiteral("$PAGENUM$"), print.Header.DefaultFont, THeaderFooterAlign::hfaRight, 1);

    TPageSetupDlg dialog;
    dialog.SetValues(&print);
    dialog.show();
    processEvents(50);
    qvtest::saveScreenshot(&dialog, QStringLiteral("codeeditor_page_setup"));
    // The screenshots cover the first tab and the second; the test then returns to the first tab
    // so the margin edits are the ones showing.
    if (auto *pages = dialog.findChild<QTabWidget *>()) {
        pages->setCurrentIndex(1);
        processEvents(50);
        qvtest::saveScreenshot(&dialog, QStringLiteral("codeeditor_page_setup_header"));
        pages->setCurrentIndex(0);
    }
    // The expected text is built with QLocale and 15 significant digits, so the decimal separator
    // follows the test machine's locale.
    EXPECT_EQ(dialog.MarginEdits[TCodePrintMargins::Left]->text(), QLocale().toString(25.4, 'g', 15));
    dialog.cbUnits->setCurrentIndex(int(TUnitSystem::usInch));
    EXPECT_EQ(dialog.MarginEdits[TCodePrintMargins::Left]->text(), QStringLiteral("1"));
    dialog.cbUnits->setCurrentIndex(int(TUnitSystem::usCM));
    EXPECT_EQ(dialog.MarginEdits[TCodePrintMargins::Left]->text(), QLocale().toString(2.54, 'g', 15));
    // The left header box holds one block for each of its two lines.
    EXPECT_EQ(dialog.HeaderEditors.Boxes[0]->document()->blockCount(), 2);

    // UnitSystem becomes cm while Value stays 25.4: the unit choice changes only how the margin is
    // shown.
    dialog.GetValues(&print);
    EXPECT_EQ(print.Margins.UnitSystem, TUnitSystem::usCM);
    EXPECT_DOUBLE_EQ(print.Margins.Value(TCodePrintMargins::Left), 25.4);
    ASSERT_EQ(print.Header.Count(), 3);

    TPageSetupDlg again;
    again.SetValues(&print);
    const QTextDocument *left = again.HeaderEditors.Boxes[0]->document();
    ASSERT_EQ(left->blockCount(), 2);
    EXPECT_EQ(left->findBlockByNumber(1).text(), QStringLiteral("Отдел"));
    EXPECT_TRUE(left->findBlockByNumber(1).begin().fragment().charFormat().font().bold());
    EXPECT_FALSE(left->findBlockByNumber(0).begin().fragment().charFormat().font().bold());
    again.GetValues(&print);
    // Items keep their order, text, font, line number and alignment after a second GetValues.
    const QList<THeaderFooterItem> items = print.Header.Items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1].Text, QStringLiteral("Отдел"));
    EXPECT_TRUE(items[1].Font.bold());
    EXPECT_EQ(items[1].LineNumber, 2);
    EXPECT_EQ(items[2].Alignment, THeaderFooterAlign::hfaRight);
}

TEST_F(CodePrint, AMarginThatIsNoNumberStopsTheMarginsOnly)
{
    TCodePrint print;
    TPageSetupDlg dialog;
    dialog.SetValues(&print);
    dialog.MarginEdits[TCodePrintMargins::Left]->setText(QStringLiteral("30"));
    dialog.MarginEdits[TCodePrintMargins::Right]->setText(QStringLiteral("20"));
    // Top gets "x", which is not a number; Left and Right come before it and Bottom after it.
    dialog.MarginEdits[TCodePrintMargins::Top]->setText(QStringLiteral("x"));
    dialog.MarginEdits[TCodePrintMargins::Bottom]->setText(QStringLiteral("40"));
    dialog.cbLineNumbers->setChecked(true);
    dialog.cbColors->setChecked(false);
    dialog.cbMirrorMargins->setChecked(true);
    dialog.HeaderEditors.Boxes[1]->setPlainText(QStringLiteral("Середина"));

    QStringList errors;
    // Captures message boxes instead of showing them, expecting only errors; the previous handler
    // is restored right after GetValues.
    const MessageBoxHandler previous = SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        EXPECT_EQ(kind, MessageBoxKind::Error);
        errors << text;
        return 0;
    });
    dialog.GetValues(&print);
    SetMessageBoxHandler(previous);

    // Exactly one message, however many later fields are read.
    EXPECT_EQ(errors, QStringList({QStringLiteral("Invalid number!")}));
    // Left and Right take their new values, while Top and Bottom stay at 25: the margins stop at
    // the bad entry, Bottom included.
    EXPECT_DOUBLE_EQ(print.Margins.Value(TCodePrintMargins::Left), 30);
    EXPECT_DOUBLE_EQ(print.Margins.Value(TCodePrintMargins::Right), 20);
    EXPECT_DOUBLE_EQ(print.Margins.Value(TCodePrintMargins::Top), 25);
    EXPECT_DOUBLE_EQ(print.Margins.Value(TCodePrintMargins::Bottom), 25);
    // Everything after the margins still applies: mirror margins, line numbers, colours and the
    // header text.
    EXPECT_TRUE(print.Margins.MirrorMargins);
    EXPECT_TRUE(print.LineNumbers);
    EXPECT_FALSE(print.Colors);
    // Text typed into the second header box must come back as a centred item.
    bool centred = false;
    for (const THeaderFooterItem &item : print.Header.Items())
        centred |= item.Text == QStringLiteral("Середина") && item.Alignment == THeaderFooterAlign::hfaCenter;
    EXPECT_TRUE(centred);
}

TEST_F(CodePrint, PreviewZoomsAndShowsThePages)
{
    TQELSQLSynEdit editor;
    editor.SetRegistryPath(QString());
    editor.SetText(sqlLines(200));
    editor.SetTitle(QStringLiteral("Запрос отчёта"));
    TCodePrint *print = editor.PreparePrint();
    // A4 on the print's own printer, so the preview has the same four pages as the PDF test.
    print->Printer()->setPageSize(QPageSize(QPageSize::A4));

    TTestPrintPreviewDlg preview(print);
    // Without a maximised or full-screen state, the 900x700 size holds.
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(900, 700);
    preview.show();
    processEvents(100);
    EXPECT_EQ(preview.PageCount(), 4);
    EXPECT_EQ(preview.CurrentPage(), 1);
    EXPECT_TRUE(preview.WholePage());
    // The page panel shows the page number after a leading space, and it updates with each aNext.
    EXPECT_EQ(preview.PagePanel->text(), QStringLiteral(" Страница: 1"));
    preview.aNext->trigger();
    preview.aNext->trigger();
    EXPECT_EQ(preview.PagePanel->text(), QStringLiteral(" Страница: 3"));
    preview.aLast->trigger();
    EXPECT_EQ(preview.CurrentPage(), 4);
    preview.aFirst->trigger();

    // Each row sets a zoom, clicks once and expects the new zoom: left clicks go from 300 to 400
    // and from 100 to 200 but stay at 400; right clicks go from 200 to 100 and from 40 to 25.
    const struct {
        int before;
        Qt::MouseButton button;
        int after;
    } clicks[] = {{300, Qt::LeftButton, 400}, {40, Qt::RightButton, 25}, {100, Qt::LeftButton, 200},
                  {400, Qt::LeftButton, 400}, {200, Qt::RightButton, 100}};
    for (const auto &c : clicks) {
        preview.SetZoomPercent(c.before);
        preview.PageClick(c.button);
        EXPECT_EQ(preview.ZoomPercent(), c.after) << c.before;
    }
    // A left click in whole-page mode goes to 100% and leaves that mode.
    preview.SetWholePage();
    preview.PageClick(Qt::LeftButton);
    EXPECT_EQ(preview.ZoomPercent(), 100);
    EXPECT_FALSE(preview.WholePage());

    // A status tip sent to the preview appears in its hint panel after two spaces.
    QStatusTipEvent tip(QStringLiteral("Следующая страница"));
    QApplication::sendEvent(&preview, &tip);
    EXPECT_EQ(preview.HintPanel->text(), QStringLiteral("  Следующая страница"));

    preview.SetWholePage();
    processEvents(100);
    qvtest::saveScreenshot(&preview, QStringLiteral("codeeditor_print_preview"));
}
