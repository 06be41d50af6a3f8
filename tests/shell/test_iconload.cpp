// The picker "Выбор иконки": a missing module file gives an empty list, a module with two icon groups
// gives "name-0" and "name-1" in both sizes, a folder lists its pictures and module icons and skips
// the rest, a picture saved under ".ICO" is an icon file, the desktop theme's standard icons,
// ChooseIcons in the order of selection; screenshots of the standard icons and of the folder tab.

#include "../platform/graphics/pemodulewriter.h"

#include "fulldisk.h"
#include "platform/core/exception.h"
#include "qvtest.h"
#include "shell/admin/tfmiconload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QImageReader>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Writes the bytes to the path with the write result unchecked; a failed open ends only this
// helper, because a gtest fatal assertion returns from the function it is in, so the calling test
// runs on.
void iconLoadWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Samples the middle pixel and sets its alpha bits to opaque, so comparisons ignore how much alpha
// the pixmap-to-image conversion keeps; a 32 px pixmap is read at (16, 16), a 16 px one at (8, 8).
QRgb iconLoadCentre(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

} // namespace

TEST(IconPicker, AFileThatDoesNotExistGivesAnEmptyListAndAModuleItsGroups)
{
    // A new picker starts with an empty, unselected file combo.
    TfmIconLoad picker;
    EXPECT_EQ(picker.cbFile->count(), 0);
    EXPECT_TRUE(picker.cbFile->currentText().isEmpty());
    picker.TabControl->setCurrentIndex(TfmIconLoad::tabFile);
    QTemporaryDir dir;
    // The path sits in a fresh temporary directory and was never written, so Fill finds no file:
    // the list stays empty and Copy stays disabled.
    picker.cbFile->setEditText(dir.filePath(QStringLiteral("missing.dll")));
    picker.Fill();
    EXPECT_EQ(picker.ListView->count(), 0);
    EXPECT_FALSE(picker.aCopy->isEnabled());

    const QString module = dir.filePath(QStringLiteral("name"));
    // Two groups, each with a 32 px and a 16 px solid image. Group i gives the caption "name-i",
    // its 32 px image at index i of Images and its 16 px image at index i of Img. The centre
    // colours below show which image went where.
    iconLoadWrite(module, petest::peModule({{petest::solid(32, 0xFFFF0000), petest::solid(16, 0xFF00FF00)},
                                            {petest::solid(32, 0xFF0000FF), petest::solid(16, 0xFFFFFF00)}}));
    picker.cbFile->setEditText(module);
    picker.Fill();
    EXPECT_EQ(picker.Captions(), (QStringList{QStringLiteral("name-0"), QStringLiteral("name-1")}));
    // These are ASSERT checks because the Pixmap(1) calls that follow would read past the end of a
    // shorter list.
    ASSERT_EQ(picker.Images.Count(), 2);
    ASSERT_EQ(picker.Img.Count(), 2);
    EXPECT_EQ(picker.Images.Pixmap(1).size(), QSize(32, 32));
    EXPECT_EQ(picker.Img.Pixmap(1).size(), QSize(16, 16));
    EXPECT_EQ(iconLoadCentre(picker.Images.Pixmap(0)), 0xFFFF0000u);
    EXPECT_EQ(iconLoadCentre(picker.Img.Pixmap(0)), 0xFF00FF00u);
    EXPECT_EQ(iconLoadCentre(picker.Images.Pixmap(1)), 0xFF0000FFu);
    EXPECT_EQ(iconLoadCentre(picker.Img.Pixmap(1)), 0xFFFFFF00u);
    // The file panel shows on this tab only.
    EXPECT_FALSE(picker.FilePanel->isHidden());
    EXPECT_TRUE(picker.ShellTree->isHidden());
}

TEST(IconPicker, AFolderListsItsPicturesAndModuleIconsAndSkipsTheRest)
{
    QTemporaryDir dir;
    // The folder holds two readable pictures, a text file, a module with one group, an "exe" with
    // only a short text, a "png" with broken content and a subfolder. Only a.bmp, b.png and group
    // 0 of d.DLL are listed, so the upper-case extension is still taken as a module.
    QImage bmp(40, 20, QImage::Format_RGB32);
    bmp.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(bmp.save(dir.filePath(QStringLiteral("a.bmp")), "BMP"));
    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(qRgba(200, 100, 0, 255));
    ASSERT_TRUE(png.save(dir.filePath(QStringLiteral("b.png")), "PNG"));
    iconLoadWrite(dir.filePath(QStringLiteral("c.txt")), "not a picture");
    iconLoadWrite(dir.filePath(QStringLiteral("d.DLL")), petest::peModule({{petest::solid(16, 0xFF00FF00)}}));
    iconLoadWrite(dir.filePath(QStringLiteral("e.exe")), "MZ but nothing more");
    iconLoadWrite(dir.filePath(QStringLiteral("f.png")), "\x89PNG broken");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));

    TfmIconLoad picker;
    // The size is set before the window is shown for the screenshot below.
    picker.resize(640, 420);
    picker.TabControl->setCurrentIndex(TfmIconLoad::tabFolder);
    picker.SetFolder(dir.path());
    ASSERT_EQ(picker.Folder(), dir.path());
    picker.Fill();
    EXPECT_EQ(picker.Captions(), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.png"), QStringLiteral("d.DLL-0")}));
    // Pictures fill both sizes whatever their own.
    EXPECT_EQ(picker.Images.Pixmap(0).size(), QSize(32, 32));
    EXPECT_EQ(picker.Img.Pixmap(0).size(), QSize(16, 16));
    // Both corners of the 32 px image carry the picture's colour, so the 40 x 20 picture covers
    // the whole square and leaves no transparent border.
    EXPECT_EQ(picker.Images.Pixmap(0).toImage().pixel(0, 0) | 0xFF000000u, qRgb(10, 20, 30));
    EXPECT_EQ(picker.Images.Pixmap(0).toImage().pixel(31, 31) | 0xFF000000u, qRgb(10, 20, 30));
    EXPECT_FALSE(picker.ShellTree->isHidden());
    EXPECT_TRUE(picker.FilePanel->isHidden());
    EXPECT_TRUE(picker.Progress->isHidden());

    picker.show();
    // Setting the same folder again on the shown window still gives three captions, so a refill
    // does not add entries twice.
    picker.SetFolder(dir.path());
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.Captions().size(), 3);
    EXPECT_FALSE(qvtest::saveScreenshot(&picker, QStringLiteral("iconload_folder")).isEmpty());
}

TEST(IconPicker, SavingUnderANameEndingInCapitalIcoWritesAnIconFile)
{
    QTemporaryDir dir;
    TfmIconLoad picker;
    picker.TabControl->setCurrentIndex(TfmIconLoad::tabFile);
    const QString module = dir.filePath(QStringLiteral("m.dll"));
    iconLoadWrite(module, petest::peModule({{petest::solid(32, 0xFFFF0000), petest::solid(16, 0xFF00FF00)}}));
    picker.cbFile->setEditText(module);
    picker.Fill();
    // No row is current yet, so nothing is saved and the call returns false.
    EXPECT_FALSE(picker.SaveFocused(dir.filePath(QStringLiteral("none.ico"))));
    picker.ListView->setCurrentRow(0);
    EXPECT_TRUE(picker.aSave->isEnabled());

    // The saved format follows the extension without regard to case: ".ICO" and ".Ico" give an
    // icon file, while ".bmp" or no extension at all gives a bitmap. cbLarge picks the 32 px red
    // image or the 16 px green one.
    const struct {
        const char *name;
        bool large;
        const char *format;
        int side;
    } cases[] = {{"PICTURE.ICO", true, "ico", 32}, {"small.Ico", false, "ico", 16}, {"picture.bmp", true, "bmp", 32},
                 {"no-extension", false, "bmp", 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        picker.cbLarge->setChecked(c.large);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(picker.SaveFocused(path));
        QImageReader reader(path);
        // The format is read from the written bytes, not guessed from the file name, so a bitmap
        // saved without an extension is still recognised.
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(c.side, c.side));
        EXPECT_EQ(image.pixel(c.side / 2, c.side / 2) | 0xFF000000u, c.large ? 0xFFFF0000u : 0xFF00FF00u);
    }
    picker.cbLarge->setChecked(true);
    EXPECT_TRUE(picker.CopyFocused());

    // On a full disk the picture is not written: the user hears why, and no empty file stays.
    FullDisk disk;
    // Where no full disk can be set up, the test ends here and the checks above still count.
    if (!disk.valid())
        return;
    disk.fill();
    const QString full = disk.path() + QStringLiteral("/full.ico");
    QString failure;
    // A failed write is reported by a qv::Exception. If nothing is thrown, failure stays empty and
    // both message checks below fail.
    try {
        picker.SaveFocused(full);
    } catch (const qv::Exception &e) {
        failure = e.message();
    }
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Не удалось записать файл \"%1\"").arg(full))) << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(QStringLiteral("на диске нет места"))) << failure.toStdString();
    // Only the filler is left on the disk, so the failed save removed the file it had started.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".filler")});
}

TEST(IconPicker, TheStandardTabShowsTheDesktopThemesIcons)
{
    TfmIconLoad picker;
    picker.resize(640, 420);
    // No tab is chosen, so the picker opens on the standard tab and lists the theme's icons once
    // it is shown.
    picker.show();
    QCoreApplication::processEvents();
    const QStringList captions = picker.Captions();
    EXPECT_GT(captions.size(), 20);
    for (const QString &caption : captions)
        EXPECT_TRUE(TfmIconLoad::StandardIconNames().contains(caption)) << caption.toStdString();
    EXPECT_EQ(picker.Images.Count(), captions.size());
    EXPECT_EQ(picker.Img.Count(), captions.size());
    EXPECT_TRUE(picker.ShellTree->isHidden());
    EXPECT_FALSE(qvtest::saveScreenshot(&picker, QStringLiteral("iconload_standard")).isEmpty());
    // Unchecking cbLarge switches the list to the 16 px icon size.
    picker.cbLarge->setChecked(false);
    EXPECT_EQ(picker.ListView->iconSize(), QSize(16, 16));
}

TEST(IconPicker, ChooseIconsAddsTheSelectedPicturesInTheOrderOfSelection)
{
    // The application's image list: three 16 px solid pixmaps at indices 0, 1 and 2.
    TImageList app(16, 16);
    for (QRgb c : {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}) {
        QPixmap p(16, 16);
        p.fill(QColor::fromRgb(c));
        app.Add(p);
    }
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        // The hook runs when ChooseIcons shows the picker. The zero timer delays the clicks to a
        // later turn of the event loop, after the hook has returned.
        OnIconLoadShown = [](TfmIconLoad &picker) {
            QTimer::singleShot(0, &picker, [&picker] {
                picker.TabControl->setCurrentIndex(TfmIconLoad::tabApplication);
                EXPECT_EQ(picker.Captions(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
                // Item 2 is selected before item 0, and the target receives them in that order:
                // blue first, then red.
                picker.ListView->item(2)->setSelected(true);
                picker.ListView->item(0)->setSelected(true);
                picker.btnOK->click();
            });
        };
        // The target's side follows `small`, and the width check shows that the chosen pictures
        // take that side.
        TImageList target(small ? 16 : 32, small ? 16 : 32);
        EXPECT_TRUE(ChooseIcons(target, &app, true, small));
        ASSERT_EQ(target.Count(), 2);
        EXPECT_EQ(target.Pixmap(0).width(), small ? 16 : 32);
        EXPECT_EQ(iconLoadCentre(target.Pixmap(0)), 0xFF0000FFu);
        EXPECT_EQ(iconLoadCentre(target.Pixmap(1)), 0xFFFF0000u);
    }
    // A rejected picker makes ChooseIcons return false and adds nothing to the target.
    OnIconLoadShown = [](TfmIconLoad &picker) { QTimer::singleShot(0, &picker, [&picker] { picker.reject(); }); };
    TImageList target(16, 16);
    EXPECT_FALSE(ChooseIcons(target, &app, true, true));
    EXPECT_EQ(target.Count(), 0);
    // The hook is cleared so that no later picker in the run is closed by it.
    OnIconLoadShown = nullptr;
}
