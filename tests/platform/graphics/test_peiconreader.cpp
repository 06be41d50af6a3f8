// The icon reader of PE module files: groups in order with their best 32 and 16 pixel pictures, the
// 64-bit header form, groups without pictures skipped with their numbers kept, and files that are no
// PE modules or whose bounds lie.

#include "pemodulewriter.h"

#include "platform/graphics/peiconreader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using qv::graphics::ReadModuleIcons;
using qv::graphics::ReadModuleIconsFromFile;
using qv::graphics::TModuleIcon;

namespace {

QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

} // namespace

TEST(PeIconReader, TwoGroupsGiveTheirBestPicturesInOrder)
{
    for (const bool plus : {false, true}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        // Group 0 has both sizes, plus a 48 pixel picture that must not win; group 1 only a 48 pixel one,
        // drawn into both sizes.
        const QByteArray module = petest::peModule(
            {{petest::solid(48, 0xFF000000), petest::solid(32, 0xFFFF0000), petest::solid(16, 0xFF00FF00)},
             {petest::solid(48, 0xFF0000FF)}},
            plus);
        const QList<TModuleIcon> icons = ReadModuleIcons(module);
        ASSERT_EQ(icons.size(), 2);
        EXPECT_EQ(icons[0].Index, 0);
        EXPECT_EQ(icons[0].Large.size(), QSize(32, 32));
        EXPECT_EQ(icons[0].Small.size(), QSize(16, 16));
        EXPECT_EQ(centre(icons[0].Large), 0xFFFF0000u);
        EXPECT_EQ(centre(icons[0].Small), 0xFF00FF00u);
        EXPECT_EQ(icons[1].Index, 1);
        EXPECT_EQ(icons[1].Large.size(), QSize(32, 32));
        EXPECT_EQ(icons[1].Small.size(), QSize(16, 16));
        EXPECT_EQ(centre(icons[1].Large), 0xFF0000FFu);
        EXPECT_EQ(centre(icons[1].Small), 0xFF0000FFu);
    }
}

TEST(PeIconReader, AGroupWithoutPicturesKeepsItsNumber)
{
    const QByteArray module =
        petest::peModule({{petest::solid(32, 0xFFFF0000)}, {}, {petest::solid(16, 0xFF00FF00)}});
    const QList<TModuleIcon> icons = ReadModuleIcons(module);
    ASSERT_EQ(icons.size(), 2);
    EXPECT_EQ(icons[0].Index, 0);
    EXPECT_EQ(icons[1].Index, 2);
    EXPECT_EQ(icons[1].Large.size(), QSize(32, 32));
    EXPECT_EQ(centre(icons[1].Large), 0xFF00FF00u);
}

TEST(PeIconReader, FilesThatAreNoModulesOrLieAboutTheirBoundsGiveNothingAndDoNotCrash)
{
    const QByteArray good = petest::peModule({{petest::solid(32, 0xFFFF0000)}, {petest::solid(16, 0xFF00FF00)}});
    QByteArray ne = good;
    ne[0x80] = 'N';
    ne[0x81] = 'E';
    QByteArray farHeader = good;
    petest::put32(farHeader, 0x3C, 0x7FFFFFF0);
    QByteArray hugeSections = good;
    petest::put16(hugeSections, 0x84 + 2, 0xFFFF);
    QByteArray sectionOutside = good;
    const qint64 section = 0x84 + 20 + 224;
    petest::put32(sectionOutside, section + 20, 0x7FFFFFF0);
    QByteArray resourcesNowhere = good;
    petest::put32(resourcesNowhere, 0x84 + 20 + 92 + 4 + 2 * 8, 0x00900000);
    // A section that claims more data than the file holds: what lies inside the file is still read.
    QByteArray rawTooLong = good;
    petest::put32(rawTooLong, section + 16, 0xFFFFFFF0);
    EXPECT_EQ(ReadModuleIcons(rawTooLong).size(), 2);

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"only MZ", QByteArrayLiteral("MZ")},
        {"16-bit NE module", ne},
        {"PE header beyond the end", farHeader},
        {"too many sections", hugeSections},
        {"section data beyond the end", sectionOutside},
        {"resources in no section", resourcesNowhere},
        {"text", QByteArray("MZ this is not a module at all").repeated(20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ReadModuleIcons(c.bytes).isEmpty());
    }
    // Every cut of a good module reads without crashing; the whole reads both groups.
    for (qint64 length = 0; length < good.size(); length += 7)
        ReadModuleIcons(good.left(length));
    EXPECT_EQ(ReadModuleIcons(good).size(), 2);
}

TEST(PeIconReader, ReadsFilesAndGivesNothingForAMissingOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icons.dll"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(petest::peModule({{petest::solid(32, 0xFFFF0000)}}));
    file.close();
    EXPECT_EQ(ReadModuleIconsFromFile(path).size(), 1);
    EXPECT_TRUE(ReadModuleIconsFromFile(dir.filePath(QStringLiteral("missing.dll"))).isEmpty());
    EXPECT_TRUE(ReadModuleIconsFromFile(dir.path()).isEmpty());
}
