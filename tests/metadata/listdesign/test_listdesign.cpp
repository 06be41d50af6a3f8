// The list layout designer: columns from the database for each demo type and for a type the login may
// not see, field-type numbers of type words, the layout text line by line, set-then-get round trips, the
// format dialog and its samples, the reset result and names that cannot be ini names.

#include "metadata/basetypes/tfmlistdesign.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/util/tinitext.h"

#include "demologin.h"
#include "qvtest.h"
#include "shelldbtest.h"
#include "qstringprint.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QDate>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using qv::grid::GridColumn;

QStringList lines(const QString &text)
{
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Builds the list from the grid's display order (orderedColumns), not creation order, so a moved
// column shows up at its new place. With visibleOnly set, hidden columns are dropped, so the
// result is exactly what a user would see.
QStringList columnFields(const TfmListDesign &design, bool visibleOnly)
{
    QStringList out;
    for (GridColumn *c : design.Grid()->orderedColumns()) {
        if (!visibleOnly || c->visible())
            out.append(c->fieldName());
    }
    return out;
}

// All tests in the suite share one temporary registry directory and one admin connection. The demo
// script runs once, before the first test.
class ListDesign : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The directory is created before the environment variable is set, and both come before
        // the admin connection. This way any registry file used while connecting and running the
        // demo script lands inside the temporary directory, which is removed with the suite.
        registryDir = std::make_unique<QTemporaryDir>();
        qputenv("QV_REGISTRY_FILE", registryDir->filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        admin->execute(DemoScript());
    }
    static void TearDownTestSuite()
    {
        // Teardown runs in reverse order of setup. The connection closes while its registry
        // directory still exists.
        admin.reset();
        registryDir.reset();
    }
    // Returns one value from a query on the admin connection. The tests use it to read a type's
    // stored ListControls text.
    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }

    // A designer of type 12 with the worked example's two fields.
    static void loadExample(TfmListDesign &design)
    {
        // With the key column the designer adds, the grid's columns() are IdInstance, Title and
        // Created, in that order. The tests below index them as [0], [1] and [2].
        design.LoadFieldRows(12, {{QStringLiteral("Title"), QStringLiteral("varchar"), QStringLiteral("Заголовок"), 0},
                                  {QStringLiteral("Created"), QStringLiteral("datetime"), QStringLiteral("Создано"), 0}});
    }

    static inline std::unique_ptr<QTemporaryDir> registryDir;
    static inline std::unique_ptr<qv::data::Connection> admin;
};

TEST_F(ListDesign, LoadsTheColumnsOfEachDemoTypeAndOnlyTheKeyOfAHiddenType)
{
    // Each case holds a type, its fields in display order, the field type number of each column in
    // creation order, and the fields that count as pictures.
    struct Case {
        int type;
        QStringList fields;
        QList<int> numbers;
        QStringList pictures;
    };
    // Types 0 and 987654 have no rows in the demo data. They still yield the key column alone,
    // with number 3.
    const Case cases[] = {
        {1, {"IdInstance", "InstanceName", "Title", "SortOrder"}, {3, 1, 1, 3}, {}},
        {2, {"IdInstance", "InstanceName", "FullName", "BirthDate", "Photo", "Bio"}, {3, 1, 1, 11, 15, 16}, {"Photo"}},
        {3,
         {"IdInstance", "InstanceName", "Title", "Lead", "Body", "PubDate", "Featured", "Pages", "Fee", "Attachment"},
         {3, 1, 1, 16, 16, 11, 5, 3, 8, 15},
         {}},
        {0, {"IdInstance"}, {3}, {}},
        {987654, {"IdInstance"}, {3}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        TfmListDesign design;
        design.LoadFields(c.type, admin.get());
        EXPECT_EQ(columnFields(design, false), c.fields);
        QList<int> numbers;
        QStringList pictures;
        // Iterates columns() in creation order, so the numbers line up with the order the cases
        // list.
        for (GridColumn *col : design.Grid()->columns()) {
            numbers.append(design.TypeNumber(col));
            if (design.IsPictureColumn(col))
                pictures.append(col->fieldName());
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(pictures, c.pictures);
        // The key column comes first for every type. Its object name is "Grid", then the type
        // number, then the field name; for type 3 that is "Grid3IdInstance".
        GridColumn *key = design.Grid()->columns().first();
        EXPECT_EQ(key->caption(), QStringLiteral("Код"));
        EXPECT_EQ(key->objectName(), QStringLiteral("Grid%1IdInstance").arg(c.type));
        EXPECT_GT(key->width(), 10);
    }
    // A login without allowed types sees no fields of a type that exists.
    shelltest::TestLogin login(*admin, QStringLiteral("listdesign"));
    // The login made just above has no allowed types. Through its own connection, type 3 exists
    // but only the key column is loaded.
    qv::data::Connection connection;
    shelltest::connect(connection, login.name(), shelltest::TestLogin::password());
    TfmListDesign design;
    design.LoadFields(3, &connection);
    EXPECT_EQ(columnFields(design, false), QStringList{QStringLiteral("IdInstance")});
}

// The sample of a date format in "Формат значений": a month after the day's number reads as Russian
// writes a date ("16 декабря 2026"), a month alone as it is called.
TEST_F(ListDesign, TheDateSampleNamesTheMonthAsADateReads)
{
    // Month names in the form used after a day's number. The index is month() - 1 because QDate
    // counts months from 1.
    static const char *const ofDay[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                        "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    const QDate today = QDate::currentDate();
    const QString sample = TfmListFormat::Sample(QStringLiteral("0"), QStringLiteral("dd mmmm yyyy"));
    // The expected string is built from today's date, the same date the sample shows.
    EXPECT_EQ(sample, today.toString(QStringLiteral("dd ")) + QString::fromUtf8(ofDay[today.month() - 1]) +
                          today.toString(QStringLiteral(" yyyy")));
    // A month format on its own gives the month's plain name. Only the first letter is checked,
    // and it must not be lower case.
    EXPECT_FALSE(TfmListFormat::Sample(QStringLiteral("0"), QStringLiteral("mmmm")).at(0).isLower());
}

TEST_F(ListDesign, TypeWordsGiveFieldTypeNumbers)
{
    // "Integer" maps to 3 just as "int" does, and "udt_19_2dec" maps to 8 like "decimal". Unlisted
    // words such as "money" and the empty word fall back to 1, the same number as "varchar".
    const struct {
        const char *word;
        int number;
    } cases[] = {{"decimal", 8}, {"udt_19_2dec", 8}, {"datetime", 11}, {"bit", 5},   {"image", 15}, {"int", 3},
                 {"Integer", 3}, {"text", 16},       {"varchar", 1},  {"char", 1}, {"money", 1},  {"", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(TfmListDesign::FieldTypeNumber(QString::fromLatin1(c.word)), c.number) << c.word;
}

TEST_F(ListDesign, ColumnNamesReplaceDotsAndBlanks)
{
    TfmListDesign design;
    // Column 0 is the key, so the loaded field is at index 1. Each dot and each blank in "a.b c"
    // becomes an underscore, giving "Grid7a_b_c".
    design.LoadFieldRows(7, {{QStringLiteral("a.b c"), QStringLiteral("int"), QStringLiteral("X"), 0}});
    EXPECT_EQ(design.Grid()->columns()[1]->objectName(), QStringLiteral("Grid7a_b_c"));
}

TEST_F(ListDesign, LayoutTextOfTheWorkedExample)
{
    TfmListDesign design;
    loadExample(design);
    // FormatList() is assigned in place. Each entry is "field=format".
    design.FormatList() = {QStringLiteral("Created=dd.mm.yyyy")};
    const QString text = design.GetLayoutText();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // Every line break is CRLF. The pattern matches any LF not preceded by CR, so a bare LF
    // anywhere would fail the check.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    const QStringList got = lines(text);
    // FIELDS and CAPTIONS list the columns in reverse creation order: Created, Title, then the
    // key. The FORMAT section comes next, and the ViewSet section follows it.
    const QStringList head = {"[FIELDS]",   "Created=11",        "Title=1",         "IdInstance=3",
                              "[CAPTIONS]", "Created=Создано",   "Title=Заголовок", "IdInstance=Код",
                              "[FORMAT]",   "Created=dd.mm.yyyy", "[\\ViewSet]"};
    ASSERT_GE(got.size(), head.size());
    EXPECT_EQ(got.mid(0, head.size()), head);
    QStringList sections;
    // Collects only the section headers. mid(3) then skips FIELDS, CAPTIONS and FORMAT, leaving
    // the grid's own sections: the view set, one band, and one section per column in creation
    // order.
    for (const QString &l : got) {
        if (l.startsWith(u'['))
            sections.append(l);
    }
    EXPECT_EQ(sections.mid(3), (QStringList{"[\\ViewSet]", "[\\ViewSet\\Band\\Band0]", "[\\ViewSet\\Columns\\Grid12IdInstance]",
                                            "[\\ViewSet\\Columns\\Grid12Title]", "[\\ViewSet\\Columns\\Grid12Created]"}));
    const TIniText ini(text);
    // Every view-set key must be written with a non-empty value, whatever the grid settings are.
    for (const char *key : {"ShowGrid", "BandRowCount", "DefaultRowHeight", "AutoHeight", "HeaderPanelRowCount",
                            "AutoSearch", "Filter", "FilterActive", "ShowGroupPanel", "ShowNewItemRow", "ShowRowFooter",
                            "ShowSummaryFooter"})
        EXPECT_FALSE(ini.readString(QStringLiteral("\\ViewSet"), QString::fromLatin1(key)).isEmpty()) << key;
    for (const char *key : {"BandIndex", "RowIndex", "ColIndex", "Visible", "Index", "Width", "Sorted", "SortedOrder",
                            "StoredRowIndex", "GroupIndex", "FooterType"})
        EXPECT_FALSE(ini.readString(QStringLiteral("\\ViewSet\\Columns\\Grid12Title"), QString::fromLatin1(key)).isEmpty())
            << key;
    // Without format entries there is no FORMAT section.
    TfmListDesign plain;
    loadExample(plain);
    EXPECT_FALSE(plain.GetLayoutText().contains(QStringLiteral("[FORMAT]")));
}

TEST_F(ListDesign, SetThenGetKeepsTheColumnLayout)
{
    TfmListDesign first;
    loadExample(first);
    auto *grid = first.Grid();
    GridColumn *key = grid->columns()[0];
    GridColumn *title = grid->columns()[1];
    GridColumn *created = grid->columns()[2];
    // Moves Created to the front of the display. Its index in columns() stays 2, which is the
    // index the checks on the second designer use.
    grid->moveColumn(created, 0);
    title->setWidth(233);
    created->setSorted(qv::grid::SortOrder::Descending);
    title->setGroupIndex(0);
    created->setSummaryFooterType(qv::grid::SummaryKind::Count);
    created->setSummaryFooterFormat(QStringLiteral("n = 0"));
    grid->setShowFooter(true);
    grid->setShowGroupPanel(true);
    // With the key hidden, the restored display shows only Created, then Title.
    key->setVisible(false);
    const QString text = first.GetLayoutText();

    TfmListDesign second;
    loadExample(second);
    second.SetLayoutText(text);
    auto *g2 = second.Grid();
    EXPECT_EQ(columnFields(second, true), (QStringList{"Created", "Title"}));
    EXPECT_FALSE(g2->columns()[0]->visible());
    EXPECT_EQ(g2->columns()[1]->width(), 233);
    EXPECT_EQ(g2->columns()[2]->sorted(), qv::grid::SortOrder::Descending);
    EXPECT_EQ(g2->columns()[1]->groupIndex(), 0);
    EXPECT_EQ(g2->columns()[2]->summaryFooterType(), qv::grid::SummaryKind::Count);
    EXPECT_EQ(g2->columns()[2]->summaryFooterFormat(), QStringLiteral("n = 0"));
    EXPECT_TRUE(g2->showFooter());
    EXPECT_TRUE(g2->showGroupPanel());
    // Writing the restored designer gives the same text again, so one set-and-get is already a
    // fixed point.
    EXPECT_EQ(second.GetLayoutText(), text);
}

TEST_F(ListDesign, UnknownSectionsHaveNoEffectAndUnnamedColumnsStayHidden)
{
    TfmListDesign design;
    loadExample(design);
    // Only Title is named under FIELDS. The section for the absent column Nothing is ignored, and
    // so is the unknown [Other] section. The key and Created stay hidden, and Title keeps its
    // width of 77.
    design.SetLayoutText(QStringLiteral("[FIELDS]\r\nTitle=1\r\n[\\ViewSet\\Columns\\Grid12Nothing]\r\nColIndex=0\r\n"
                                        "Width=99\r\n[\\ViewSet\\Columns\\Grid12Title]\r\nColIndex=5\r\nWidth=77\r\n"
                                        "[Other]\r\nGrid12Created=1\r\n"));
    EXPECT_EQ(columnFields(design, true), QStringList{QStringLiteral("Title")});
    EXPECT_EQ(design.Grid()->columns()[1]->width(), 77);
    // An empty text leaves every column shown.
    TfmListDesign open;
    loadExample(open);
    // An empty text names no fields, yet all three columns remain visible.
    open.SetLayoutText(QString());
    EXPECT_EQ(columnFields(open, true).size(), 3);
}

TEST_F(ListDesign, HiddenColumnLeavesFieldsAndCaptionsButKeepsItsFormat)
{
    TfmListDesign design;
    loadExample(design);
    design.FormatList() = {QStringLiteral("Created=dd.mm.yyyy")};
    // Hiding Created removes it from FIELDS and CAPTIONS. Its FORMAT entry, set just above, is
    // still written.
    design.Grid()->columns()[2]->setVisible(false);
    const TIniText ini(design.GetLayoutText());
    EXPECT_TRUE(ini.readString(QStringLiteral("FIELDS"), QStringLiteral("Created")).isEmpty());
    EXPECT_TRUE(ini.readString(QStringLiteral("CAPTIONS"), QStringLiteral("Created")).isEmpty());
    EXPECT_EQ(ini.readString(QStringLiteral("FORMAT"), QStringLiteral("Created")), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(design.Grid()->columns().size(), 2);
}

TEST_F(ListDesign, PictureColumnsAreGraphicAndNeverInTheFormatDialog)
{
    TfmListDesign design;
    // Scan is an int column, but its picture flag of 1 makes it count as a picture. Photo is
    // treated the same way.
    design.LoadFieldRows(2, {{QStringLiteral("Photo"), QStringLiteral("image"), QStringLiteral("Фото"), 1},
                             {QStringLiteral("Scan"), QStringLiteral("int"), QStringLiteral("Скан"), 1},
                             {QStringLiteral("BirthDate"), QStringLiteral("datetime"), QStringLiteral("Дата"), 0},
                             {QStringLiteral("Pages"), QStringLiteral("int"), QStringLiteral("Страниц"), 0},
                             {QStringLiteral("Fee"), QStringLiteral("decimal"), QStringLiteral("Гонорар"), 0}});
    // Without an entry of its own, a picture column is written with the format "graphic". Scan's
    // explicit "own" entry is written instead.
    design.FormatList() = {QStringLiteral("Scan=own")};
    const TIniText ini(design.GetLayoutText());
    EXPECT_EQ(ini.readString(QStringLiteral("FORMAT"), QStringLiteral("Photo")), QStringLiteral("graphic"));
    EXPECT_EQ(ini.readString(QStringLiteral("FORMAT"), QStringLiteral("Scan")), QStringLiteral("own"));

    // The format dialog: rows for the key, the date, the integer and the decimal column; OK keeps the
    // non-empty formats in row order.
    QStringList captions;
    QStringList samples;
    // The timer fires once EditFormats has started the dialog's modal loop. The lambda then reads
    // the open dialog. Column 0 holds the read-only caption, column 1 the editable format, and
    // column 4 the sample.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfmListFormat *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (int row = 0; row < dialog->Table->rowCount(); ++row) {
            captions.append(dialog->Table->item(row, 0)->text());
            samples.append(dialog->Table->item(row, 4)->text());
            EXPECT_EQ(bool(dialog->Table->item(row, 0)->flags() & Qt::ItemIsEditable), false);
            EXPECT_EQ(bool(dialog->Table->item(row, 1)->flags() & Qt::ItemIsEditable), true);
        }
        // Row 3 is Fee. Its sample is read right after the edit and appended as samples[4], after
        // the four samples read in the loop.
        dialog->Table->item(3, 1)->setText(QStringLiteral("0.0"));
        samples.append(dialog->Table->item(3, 4)->text());
        dialog->accept();
    });
    design.EditFormats();
    EXPECT_EQ(captions, (QStringList{"Код", "Дата", "Страниц", "Гонорар"}));
    // The samples show today as a count of days from 30 December 1899. The key and Pages print
    // that count as is, and Fee under "0.0" prints it with a comma and one decimal.
    const qint64 day = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    EXPECT_EQ(samples.value(0), QString::number(day));
    EXPECT_EQ(samples.value(2), QString::number(day));
    EXPECT_TRUE(samples.value(4).startsWith(QString::number(day) + u','));
    // On OK the list is rebuilt from the dialog rows alone. Scan=own is dropped because picture
    // columns have no row, and only Fee's non-empty format remains.
    EXPECT_EQ(design.FormatList(), QStringList{QStringLiteral("Fee=0.0")});
}

TEST_F(ListDesign, ResetClosesWithTheIgnoreResultAndCancelKeepsFormats)
{
    TfmListDesign design;
    loadExample(design);
    // Reset ends the designer's exec() with IgnoreResult rather than an accept or reject code.
    QTimer::singleShot(0, [&] { design.btReset->click(); });
    EXPECT_EQ(design.exec(), TfmListDesign::IgnoreResult);
    design.FormatList() = {QStringLiteral("Created=dd")};
    // Closing the format dialog without OK leaves FormatList exactly as it was before.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    design.EditFormats();
    EXPECT_EQ(design.FormatList(), QStringList{QStringLiteral("Created=dd")});
}

TEST_F(ListDesign, NamesThatCannotBeIniNamesAreLeftOut)
{
    TfmListDesign design;
    // Names containing '=' or a line break, or starting with '[' or ';', are not written. The
    // caption's CRLF is written as a blank instead.
    design.LoadFieldRows(5, {{QStringLiteral("Good"), QStringLiteral("varchar"), QStringLiteral("Две\r\nстроки"), 0},
                             {QStringLiteral("a=b"), QStringLiteral("varchar"), QStringLiteral("A"), 0},
                             {QStringLiteral("line\nbreak"), QStringLiteral("varchar"), QStringLiteral("B"), 0},
                             {QStringLiteral("[Sect]"), QStringLiteral("varchar"), QStringLiteral("C"), 0},
                             {QStringLiteral(";note"), QStringLiteral("varchar"), QStringLiteral("D"), 0}});
    const QString text = design.GetLayoutText();
    // The skipped names come in reverse load order, the same order FIELDS uses. FIELDS keeps only
    // Good and the key.
    EXPECT_EQ(design.SkippedFields(), (QStringList{";note", "[Sect]", "line\nbreak", "a=b"}));
    const TIniText ini(text);
    EXPECT_EQ(ini.sectionValues(QStringLiteral("FIELDS")).size(), 2);
    EXPECT_EQ(ini.readString(QStringLiteral("CAPTIONS"), QStringLiteral("Good")), QStringLiteral("Две строки"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Sect")));
    // The text restores the written columns only.
    TfmListDesign again;
    // Only the written columns come back: the key and Good are shown. The loaded caption "G" is
    // kept, not the written one.
    again.LoadFieldRows(5, {{QStringLiteral("Good"), QStringLiteral("varchar"), QStringLiteral("G"), 0}});
    again.SetLayoutText(text);
    EXPECT_EQ(columnFields(again, true), (QStringList{"IdInstance", "Good"}));
}

TEST_F(ListDesign, TheDemoListLayoutsOpenWithTheirColumnsShown)
{
    const struct {
        int type;
        QStringList shown;
    } cases[] = {{1, {"InstanceName", "SortOrder"}},
                 {2, {"InstanceName", "BirthDate", "Photo"}},
                 {3, {"InstanceName", "PubDate", "Fee", "Featured"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        TfmListDesign design;
        design.LoadFields(c.type, admin.get());
        // Each type's stored layout is read from APP_InstanceCards, with :t bound to the type. The
        // expected lists are the columns that layout leaves shown, in display order.
        design.SetLayoutText(sql(QStringLiteral("select ListControls from APP_InstanceCards where IdBaseType = :t"), {c.type})
                                 .toString());
        EXPECT_EQ(columnFields(design, true), c.shown);
    }
}

// The designer on the demo article type with its stored layout and the format dialog open, saved as
// one picture (designer left, dialog right) for a person to look at.
TEST_F(ListDesign, ScreenshotOfTheArticleDesignerWithTheFormatDialog)
{
    TfmListDesign design;
    design.LoadFields(3, admin.get());
    design.SetLayoutText(sql(QStringLiteral("select ListControls from APP_InstanceCards where IdBaseType = 3")).toString());
    design.show();
    // Events are processed so the shown designer is laid out before it is grabbed.
    QApplication::processEvents();
    QPixmap designer = design.grab();
    QPixmap formats;
    // The timer fires inside EditFormats' modal loop. The lambda grabs the dialog, then rejects it
    // so that EditFormats returns.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        QApplication::processEvents();
        formats = dialog->grab();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    design.EditFormats();
    ASSERT_FALSE(formats.isNull());
    // The canvas is both widths plus an 8-pixel gap wide and as tall as the taller picture. The
    // dark grey fill shows in the gap and below the shorter picture.
    QPixmap both(designer.width() + formats.width() + 8, qMax(designer.height(), formats.height()));
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, designer);
    painter.drawPixmap(designer.width() + 8, 0, formats);
    painter.end();
    // The picture is written to the current working directory, so it lands wherever the test
    // runner was started.
    const QString dir = QDir::currentPath();
    EXPECT_TRUE(both.save(dir + QStringLiteral("/listdesign-article.png")));
}

} // namespace

