// The main window's built-in pictures: the table of numbers and the pictures drawn for them.

#include "shell/ui/builtinimages.h"
#include "shell/ui/timagelist.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <set>

namespace {

// Converting to ARGB32 makes the alpha checks and QImage equality independent of the pixmap's
// native format.
QImage pictureAt(const TImageList &images, int index)
{
    return images.Pixmap(index).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every pixel must have alpha 0; an image with no pixels also counts as transparent.
bool fullyTransparent(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// A 16x16 list filled by AddBuiltInImages; every test that draws uses this size.
TImageList filledList()
{
    TImageList images(16, 16);
    AddBuiltInImages(images);
    return images;
}

// A linear search by Index; nullptr marks a number with no table entry.
const TBuiltInImage *entryAt(int index)
{
    for (const TBuiltInImage &entry : BuiltInImageTable())
        if (entry.Index == index)
            return &entry;
    return nullptr;
}

} // namespace

// Starting previous at -1 requires the first Index to be at least 0. Strictly rising numbers also
// rule out repeats, so one check covers both order and duplicates.
TEST(BuiltInImages, TableIsOrderedWithoutRepeatedNumbersOrNamesAndBelowCount)
{
    int previous = -1;
    std::set<std::string> names;
    for (const TBuiltInImage &entry : BuiltInImageTable()) {
        EXPECT_GT(entry.Index, previous) << entry.Name << " repeats a number or breaks the order";
        EXPECT_LT(entry.Index, BuiltInImage::Count) << entry.Name;
        EXPECT_TRUE(names.insert(entry.Name).second) << entry.Name << " appears twice";
        EXPECT_NE(entry.Draw, nullptr) << entry.Name;
        previous = entry.Index;
    }
    // The database's icons start at Count, right after the highest fixed number.
    EXPECT_EQ(previous, BuiltInImage::Count - 1);
}

// ShownIn is lowercase words with spaces or hyphens, joined by ", ". For example "main window,
// database menu" passes, while "Main window" or a trailing comma fails. Empty ShownIn is skipped.
TEST(BuiltInImages, WhereEachNumberIsFixedIsWellFormed)
{
    // A list of the places that show the picture by its number, each named once.
    const QRegularExpression form(QStringLiteral(R"(^[a-z][a-z -]*[a-z](, [a-z][a-z -]*[a-z])*$)"));
    for (const TBuiltInImage &entry : BuiltInImageTable()) {
        const QString shownIn = QString::fromUtf8(entry.ShownIn);
        if (!shownIn.isEmpty()) {
            EXPECT_TRUE(form.match(shownIn).hasMatch()) << entry.Name << ": " << entry.ShownIn;
            const QStringList places = shownIn.split(QStringLiteral(", "));
            // The set shrinks if a place is named twice, so differing sizes mean a repeat.
            EXPECT_EQ(QSet<QString>(places.begin(), places.end()).size(), places.size()) << entry.ShownIn;
        }
    }
}

// The list holds exactly Count pictures; a number with a table entry must draw something, and a
// number without one must stay fully transparent.
TEST(BuiltInImages, AddBuiltInImagesFillsCountPicturesVisibleExactlyWhereTheTableHasAnEntry)
{
    const TImageList images = filledList();
    ASSERT_EQ(images.Count(), BuiltInImage::Count);
    for (int i = 0; i < images.Count(); ++i) {
        const QImage picture = pictureAt(images, i);
        ASSERT_EQ(picture.size(), QSize(16, 16)) << i;
        const TBuiltInImage *entry = entryAt(i);
        if (entry == nullptr) {
            EXPECT_TRUE(fullyTransparent(picture)) << "unused number " << i << " has a picture";
        } else {
            EXPECT_FALSE(fullyTransparent(picture))
                << i << " " << entry->Name << " (shown in: " << entry->ShownIn << ") is empty";
        }
    }
}

// Pairs are looked up as (lower Index, higher Index), because a < b and the table rises by Index,
// so an allowed twin must be written with its lower number first.
TEST(BuiltInImages, PicturesOfDifferentMeaningLookDifferent)
{
    // The printer setup shows the printer, as the print action does; every other pair must differ.
    const std::set<std::pair<int, int>> allowedTwins = {{BuiltInImage::Print, BuiltInImage::PrintSetup}};
    const TImageList images = filledList();
    const auto table = BuiltInImageTable();
    for (size_t a = 0; a < table.size(); ++a)
        for (size_t b = a + 1; b < table.size(); ++b) {
            if (allowedTwins.count({table[a].Index, table[b].Index}) != 0)
                continue;
            EXPECT_NE(pictureAt(images, table[a].Index), pictureAt(images, table[b].Index))
                << table[a].Name << " and " << table[b].Name << " draw the same picture";
        }
}

// These constants must equal the numbers 37, 49, 56 and 57. Each entry's ShownIn must begin with
// the place that fixes its number.
TEST(BuiltInImages, StatusBarAndMenuBuilderPicturesSitOnTheirFixedNumbers)
{
    struct Case {
        int constant;
        int number;
        const char *name;
        const char *fixedBy;
    };
    const Case cases[] = {
        {BuiltInImage::MenuButton, 37, "MenuButton", "database menu"},
        {BuiltInImage::Database, 49, "Database", "main window"},
        {BuiltInImage::NotConnected, 56, "NotConnected", "main window"},
        {BuiltInImage::User, 57, "User", "main window"},
    };
    const TImageList images = filledList();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.constant, c.number);
        const TBuiltInImage *entry = entryAt(c.number);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->Name, c.name);
        EXPECT_TRUE(QString::fromUtf8(entry->ShownIn).startsWith(QString::fromUtf8(c.fixedBy))) << entry->ShownIn;
        EXPECT_FALSE(fullyTransparent(pictureAt(images, c.number)));
    }
}
