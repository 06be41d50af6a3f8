// The list gallery and level dialog rules (placeholders, type changes, counts, the shared gallery),
// the thumbnails, the symbol grid's arithmetic and the three dialogs with their screenshots.

#include "richtext/rvflistdialogs.h"
#include "richtext/rvflistprops.h"
#include "richtext/rvfsymboldialog.h"
#include "../platform/richview/richviewfixture.h"

#include "platform/richview/rvdocument.h"
#include "qvtest.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Builds the numbered style that several tests share, named "Edited"; the gallery tests expect it
// to land on the numbering page at slot index 5.
RvListStyle listDlgNumbered()
{
    return rvtest::decimalList(QStringLiteral("Edited"));
}

} // namespace

TEST(RvListRules, PlaceholdersRoundTrip)
{
    struct Case {
        QString engine, shown;
    };
    // Each engine placeholder "%N:s" pairs with the one-based "<lN+1>", so "%3:s" is shown as
    // "<l4>". Surrounding text, including Cyrillic, passes through both ways unchanged, and a
    // string without placeholders is the same in both forms.
    const Case cases[] = {
        {"%0:s.%1:s.", "<l1>.<l2>."}, {"%0:s.", "<l1>."},
        {"(%3:s)", "(<l4>)"},         {"Глава %0:s, пункт %1:s", "Глава <l1>, пункт <l2>"},
        {"без номера", "без номера"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engine.toStdString());
        // Checking both directions for each case proves the two conversions invert each other for
        // these inputs.
        EXPECT_EQ(rvListFormatToDisplay(c.engine), c.shown);
        EXPECT_EQ(rvListFormatFromDisplay(c.shown), c.engine);
    }
    // "<l0>" is no level: kept as text.
    EXPECT_EQ(rvListFormatFromDisplay(QStringLiteral("<l0>")), QStringLiteral("<l0>"));
}

TEST(RvListRules, LoadingTypesAndCounts)
{
    // A style without levels gets one.
    RvListCustomState state;
    // An empty style still loads with one level, so state.current() has a level to return and the
    // selection index 0 stays in range.
    LoadListLevel(state, RvListStyle());
    ASSERT_EQ(state.style.Levels.size(), 1);
    EXPECT_EQ(state.level, 0);

    // The type list.
    struct Type {
        RvListType type;
        int entry;
    };
    // Bullet and UnicodeBullet share the bullet entry, so the type list cannot tell them apart.
    // Picture and ImageList have no entry and map to -1.
    for (const Type &t :
         {Type{RvListType::Bullet, rvltBullet}, Type{RvListType::UnicodeBullet, rvltBullet},
          Type{RvListType::Decimal, rvltDecimal}, Type{RvListType::UpperRoman, rvltUpperRoman},
          Type{RvListType::LowerRoman, rvltLowerRoman}, Type{RvListType::UpperAlpha, rvltUpperAlpha},
          Type{RvListType::LowerAlpha, rvltLowerAlpha}, Type{RvListType::Picture, -1}, Type{RvListType::ImageList, -1}})
        EXPECT_EQ(rvListTypeEntry(t.type), t.entry) << int(t.type);

    // Bullet -> number -> bullet keeps the remembered marker; the number gets the remembered format.
    RvListStyle bullets;
    RvListLevel level;
    level.ListType = RvListType::Bullet;
    level.FormatString = QStringLiteral("o");
    level.Font = QFont(QStringLiteral("Courier New"));
    // Two identical bullet levels let the test change level 1 while level 0 keeps its values.
    bullets.Levels = {level, level};
    LoadListLevel(state, bullets);
    // Selecting level 1 first makes current() refer to the second level, so the number format
    // below carries that level's own placeholder.
    rvListLevelChosen(state, 1);
    rvListTypeChosen(state, rvltUpperRoman);
    EXPECT_EQ(state.current().ListType, RvListType::UpperRoman);
    // A bullet with no remembered number format gets its own level's placeholder: level index 1
    // yields "%1:s.", which is shown as "<l2>.".
    EXPECT_EQ(state.current().FormatString, QStringLiteral("%1:s.")) << "the level's own number and a dot";
    // Leaving a bullet for a number also replaces the bullet's font; the test expects Arial, not
    // the level's Courier New.
    EXPECT_EQ(state.current().Font.family(), QStringLiteral("Arial"));
    // Editing the format by hand between switches shows what is remembered: the format held at the
    // moment the level leaves the number types.
    state.current().FormatString = QStringLiteral("%0:s-%1:s");
    rvListTypeChosen(state, rvltLowerAlpha);
    EXPECT_EQ(state.current().FormatString, QStringLiteral("%0:s-%1:s")) << "number to number keeps the format";
    // Going back to a bullet restores the marker and font held when the level left the bullet
    // type, not a preset.
    rvListTypeChosen(state, rvltBullet);
    EXPECT_EQ(state.current().ListType, RvListType::Bullet);
    EXPECT_EQ(state.current().FormatString, QStringLiteral("o"));
    EXPECT_EQ(state.current().Font.family(), QStringLiteral("Courier New"));
    // The hand-edited format comes back instead of the "%1:s." default given on the first switch.
    rvListTypeChosen(state, rvltDecimal);
    EXPECT_EQ(state.current().FormatString, QStringLiteral("%0:s-%1:s")) << "the remembered number format";

    // A number level with nothing remembered becomes the 0xB7 bullet.
    LoadListLevel(state, listDlgNumbered());
    rvListTypeChosen(state, rvltBullet);
    EXPECT_EQ(state.current().FormatString, QString(QChar(0xB7)));
    EXPECT_EQ(state.current().ListType, RvListType::Bullet);

    // Count changes: levels deleted or appended, the selection kept in range.
    LoadListLevel(state, bullets);
    // Growing from 2 to 5 appends three levels.
    rvListCountChanged(state, 5);
    EXPECT_EQ(state.style.Levels.size(), 5);
    rvListLevelChosen(state, 4);
    // With level 4 selected, shrinking to 2 deletes levels 2 to 4 and clamps the selection to the
    // last remaining index, 1.
    rvListCountChanged(state, 2);
    EXPECT_EQ(state.style.Levels.size(), 2);
    EXPECT_EQ(state.level, 1);
    // A count of 0 is raised to the one-level minimum, and the selection falls to 0.
    rvListCountChanged(state, 0);
    EXPECT_EQ(state.style.Levels.size(), 1);
    EXPECT_EQ(state.level, 0);

    // A symbol chosen: 8-bit keeps the type, Unicode makes a Unicode bullet.
    LoadListLevel(state, bullets);
    // With the symbol charset the code is stored as an 8-bit FormatString and the type stays
    // Bullet.
    rvListSymbolChosen(state, 0xA7, QStringLiteral("Wingdings"), rvCharsetSymbol);
    EXPECT_EQ(state.current().ListType, RvListType::Bullet);
    EXPECT_EQ(state.current().FormatString, QString(QChar(0xA7)));
    EXPECT_EQ(state.current().Font.family(), QStringLiteral("Wingdings"));
    // With the default charset the type becomes UnicodeBullet, and the character goes into
    // FormatStringW instead of FormatString.
    rvListSymbolChosen(state, 0x2022, QStringLiteral("DejaVu Sans"), rvCharsetDefault);
    EXPECT_EQ(state.current().ListType, RvListType::UnicodeBullet);
    EXPECT_EQ(state.current().FormatStringW, QString(QChar(0x2022)));
    RvListStyle stored;
    stored.StyleName = QStringLiteral("Mine");
    // Storing into an existing style keeps its StyleName, and the true argument sets
    // OneLevelPreview.
    StoreListStyle(state, stored, true);
    EXPECT_EQ(stored.StyleName, QStringLiteral("Mine"));
    EXPECT_TRUE(stored.OneLevelPreview);
}

TEST(RvListRules, GalleryPagesAndThumbnails)
{
    // Each call returns a fresh template gallery, so the selection below changes only this local
    // copy.
    RvListGallery gallery = rvListGalleryTemplates();
    // The returned page matches the style's type, and the style is stored at slot index 5 on that
    // page.
    EXPECT_EQ(SelectListStyle(gallery, listDlgNumbered()), RvListGallery::NumberPage);
    EXPECT_EQ(gallery.styles[RvListGallery::NumberPage][5], listDlgNumbered());
    // Copies page 1, slot 5 and gives the copy the name passed in.
    EXPECT_EQ(TakeChosenListStyle(gallery, 1, 5, QStringLiteral("Name")).StyleName, QStringLiteral("Name"));
    RvListStyle bullets = gallery.styles[0][1];
    // A style taken from the bullet page is found on the bullet page again.
    EXPECT_EQ(SelectListStyle(gallery, bullets), RvListGallery::BulletPage);

    // Presets: 12 points, the table's fonts and characters.
    const auto &presets = BulletPresets();
    // Preset 0 is the Symbol-font 0xB7 bullet, the same code a numbered level falls back to when
    // it becomes a bullet.
    EXPECT_EQ(presets[0].Font.family(), QStringLiteral("Symbol"));
    EXPECT_EQ(presets[0].Text, QString(QChar(0xB7)));
    EXPECT_EQ(presets[1].Text, QStringLiteral("o"));
    EXPECT_EQ(presets[5].Text, QString(QChar(0xFC)));
    for (const TBulletCharacter &b : presets)
        EXPECT_EQ(b.Font.pointSize(), 12);
    // Templates: numbering slot 1 nests, slot 4 is the outline.
    const auto &numbers = rvListGalleryTemplates().styles[RvListGallery::NumberPage];
    EXPECT_EQ(numbers[0].Levels[1].FormatString, QStringLiteral("%0:s.%1:s."));
    EXPECT_EQ(numbers[3].Levels[0].ListType, RvListType::UpperRoman);
    EXPECT_EQ(numbers[3].Levels[2].FirstIndent, 24);
    EXPECT_EQ(numbers[3].Levels[2].MarkerIndent, 96);
    // Bullet slot index 5 holds three levels; the picture thumbnail below is drawn from it.
    EXPECT_EQ(rvListGalleryTemplates().styles[0][5].Levels.size(), 3);

    // Thumbnails are not blank, and a numbered and a bulleted one differ.
    const QImage numbered = RenderListThumbnail(numbers[0], 112, 84);
    const QImage bulleted = RenderListThumbnail(rvListGalleryTemplates().styles[0][0], 112, 84);
    const QImage pictures = RenderListThumbnail(rvListGalleryTemplates().styles[0][5], 112, 84);
    EXPECT_EQ(numbered.size(), QSize(112, 84));
    // Counts every pixel that is not pure white; more than 50 such pixels means something was
    // drawn.
    auto inked = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) != qRgb(255, 255, 255);
        return count;
    };
    EXPECT_GT(inked(numbered), 50);
    EXPECT_GT(inked(bulleted), 50);
    EXPECT_GT(inked(pictures), 50);
    // QImage equality compares pixel data, so unequal images prove that number and bullet marks
    // render differently.
    EXPECT_NE(numbered, bulleted);
}

TEST(RvListGalleryDialog, SlotsEditResetAndTheSharedGallery)
{
    // GalleryStyles() is shared by every dialog in the process. The copy taken here is written
    // back at the end so that later tests see the templates.
    const RvListGallery saved = GalleryStyles();
    {
        TfrmRVListProp form;
        // The form works on its own copy of the gallery. It fills number slot index 5, but the
        // shared gallery keeps the template there.
        form.SelectListStyle(listDlgNumbered());
        EXPECT_EQ(form.pc->currentIndex(), RvListGallery::NumberPage);
        EXPECT_EQ(form.selectedSlot(), 5);
        EXPECT_TRUE(form.btnReset->isEnabled()) << "slot 6 holds the edited style";
        EXPECT_EQ(GalleryStyles().styles[1][5], rvListGalleryTemplates().styles[1][5]) << "only the dialog's copy";

        // Customise bullet slot 2 through the level dialog hook.
        form.selectSlot(RvListGallery::BulletPage, 1);
        // Bullet slot 1 still equals its template, so Reset has nothing to undo.
        EXPECT_FALSE(form.btnReset->isEnabled());
        // The hook stands in for the level dialog: it receives the slot's style to change and
        // returns true, as if the user pressed OK.
        form.customDialog = [](RvListStyle &style) {
            style.Levels[0].LeftIndent = 70;
            return true;
        };
        // Editing a slot through an accepted level dialog also accepts the gallery dialog.
        form.editSlot();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.TakeChosenListStyle(QStringLiteral("Edited")).Levels[0].LeftIndent, 70);
    }
    {
        // A new form reads the shared gallery, so the first form's edit shows here.
        TfrmRVListProp second;
        EXPECT_EQ(second.gallery().styles[0][1].Levels[0].LeftIndent, 70) << "kept for the run";
        second.selectSlot(RvListGallery::BulletPage, 1);
        EXPECT_TRUE(second.btnReset->isEnabled());
        // Reset restores the template both in this dialog's copy and in the shared gallery, then
        // disables itself because the slot now matches.
        second.btnReset->click();
        EXPECT_FALSE(second.btnReset->isEnabled());
        EXPECT_EQ(second.gallery().styles[0][1], rvListGalleryTemplates().styles[0][1]);
        EXPECT_EQ(GalleryStyles().styles[0][1], rvListGalleryTemplates().styles[0][1]);
    }
    // A double click on a slot closes with OK.
    TfrmRVListProp third;
    // The form must be shown for QTest mouse events to reach the slot button.
    third.show();
    // slotButtons is indexed [page][slot]; a double click on bullet slot 2 both selects it and
    // accepts the dialog.
    QTest::mouseDClick(third.slotButtons[0][2], Qt::LeftButton);
    EXPECT_EQ(third.result(), QDialog::Accepted);
    EXPECT_EQ(third.selectedSlot(), 2);
    // Restoring the shared gallery undoes any change left by the forms above.
    GalleryStyles() = saved;
}

TEST(RvListLevelDialog, PagesInsertAndPictures)
{
    TfrmRVListCustom form;
    RvListStyle style = listDlgNumbered();
    // Two levels: a copy of the first, with level index 1 given a nested format.
    style.Levels.append(style.Levels.first());
    style.Levels[1].FormatString = QStringLiteral("%0:s.%1:s.");
    form.LoadListLevel(style);
    form.show();
    EXPECT_EQ(form.lstLevels->count(), 2);
    // A numbered level opens the number page among the kind pages.
    EXPECT_EQ(form.pcKind->currentIndex(), TfrmRVListCustom::NumberKind);
    form.selectLevel(1);
    EXPECT_EQ(form.edFormat->text(), QStringLiteral("<l1>.<l2>."));
    // Two levels give three placeholder choices, one per level plus "Выбранный уровень" after
    // them.
    EXPECT_EQ(form.cmbLevel->count(), 3);
    EXPECT_EQ(form.cmbLevel->itemText(2), QStringLiteral("Выбранный уровень"));
    EXPECT_EQ(form.gbMarkerPos->title(), QStringLiteral(" Положение номера "));
    // Insert the first level's placeholder at the end and select it.
    form.cmbLevel->setCurrentIndex(0);
    form.edFormat->setCursorPosition(int(form.edFormat->text().size()));
    // Combo index 0 inserts "<l1>" at the cursor and selects the inserted text. The state keeps
    // the engine form, so "<l1>" is stored as "%0:s".
    form.insertPlaceholder();
    EXPECT_EQ(form.edFormat->text(), QStringLiteral("<l1>.<l2>.<l1>"));
    EXPECT_EQ(form.edFormat->selectedText(), QStringLiteral("<l1>"));
    EXPECT_EQ(form.state().current().FormatString, QStringLiteral("%0:s.%1:s.%0:s"));

    // The marker page with the symbol dialog's hook (a default-charset slot opens in ANSI).
    form.cmbNumbers->setCurrentIndex(rvltBullet);
    // QComboBox::setCurrentIndex does not emit activated, which fires only on a user's choice, so
    // the signal is emitted by hand to run the dialog's type change.
    emit form.cmbNumbers->activated(rvltBullet);
    EXPECT_EQ(form.pcKind->currentIndex(), TfrmRVListCustom::BulletKind);
    EXPECT_EQ(form.gbMarkerPos->title(), QStringLiteral(" Положение маркера "));
    int openedCharset = -1;
    // The hook replaces the symbol dialog: it records the charset the dialog would open with and
    // returns U+25CF in the default charset, as if OK were pressed.
    form.symbolDialog = [&](int &code, QString &font, int &charset) {
        openedCharset = charset;
        code = 0x25CF;
        font = QStringLiteral("DejaVu Sans");
        charset = rvCharsetDefault;
        return true;
    };
    // As in the rules test, a default-charset symbol turns the level into a UnicodeBullet, and the
    // chosen character appears on bullet slot index 5.
    form.chooseSymbol();
    EXPECT_EQ(form.state().current().ListType, RvListType::UnicodeBullet);
    EXPECT_EQ(form.bulletSlots[5]->text(), QString(QChar(0x25CF)));

    // A picture that does not load shows the error box.
    QTemporaryFile bad;
    // The file holds only plain text, so it exists but cannot be read as an image.
    ASSERT_TRUE(bad.open());
    bad.write("not a picture");
    bad.close();
    QString error, title;
    // Both hooks replace modal UI: pictureFile supplies the path a file dialog would return, and
    // errorBox records the text and caption instead of showing a message box.
    form.pictureFile = [&] { return bad.fileName(); };
    form.errorBox = [&](const QString &t, const QString &c) {
        error = t;
        title = c;
    };
    form.choosePicture();
    // The box's first line, then the file and why it is no picture.
    EXPECT_EQ(error.section(u'\n', 0, 0), QStringLiteral("Ошибка при загрузке картинки"));
    EXPECT_TRUE(error.contains(bad.fileName())) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("не содержит изображения"))) << error.toStdString();
    EXPECT_EQ(title, QStringLiteral("Ошибка"));

    // Count changes keep the selection in range.
    form.seCount->setValue(4);
    EXPECT_EQ(form.lstLevels->count(), 4);
    form.selectLevel(3);
    form.seCount->setValue(2);
    EXPECT_EQ(form.lstLevels->currentRow(), 1);
    RvListStyle out;
    // StoreListStyle writes the trimmed two-level style into the caller's style.
    form.StoreListStyle(out);
    EXPECT_EQ(out.Levels.size(), 2);

    // A click on the first level's preview paragraph selects level 1.
    RvDocument *preview = form.rvPreview->sampleDocument();
    // The sample text's position in the preview document locates the paragraph drawn for level 1.
    const int at = int(preview->textDocument()->toPlainText().indexOf(QStringLiteral("Текст списка")));
    ASSERT_GE(at, 0);
    const RvItem first = preview->itemAt(at);
    ASSERT_TRUE(first.isValid());
    // A click at the centre of that item's rectangle, in viewport coordinates, selects the level
    // the item belongs to, both in the list and in the state.
    QTest::mouseClick(form.rvPreview->viewport(), Qt::LeftButton, {}, form.rvPreview->itemRect(first).center());
    EXPECT_EQ(form.lstLevels->currentRow(), 0);
    EXPECT_EQ(form.state().level, 0);
}

TEST(RvSymbolGrid, Arithmetic)
{
    // These values fit code = 32 + 28·row + column: 32 + 7·28 + 27 = 255, the last 8-bit code, and
    // 32 + 2339·28 = 65524. So 8 rows cover 32..255, and 2340 rows run past 65535 to 65551.
    EXPECT_EQ(rvsymbolgrid::codeAt(7, 27), 255);
    EXPECT_EQ(rvsymbolgrid::rows(false), 8);
    EXPECT_EQ(rvsymbolgrid::rows(true), 2340);
    EXPECT_EQ(rvsymbolgrid::codeAt(2339, 0), 65524);
    EXPECT_EQ(rvsymbolgrid::codeAt(2339, 27), 65551);
    struct Case {
        int code;
        bool unicode;
        bool available;
        QString status;
    };
    // Codes above 65535 and those in the surrogate range 0xD800..0xDFFF are unavailable and report
    // "(символ отсутствует)". 0xE000, just past that range, is shown in decimal as 57344, and
    // Unicode codes get the word "Unicode" before the number.
    const Case cases[] = {
        {65, false, true, QStringLiteral("Код символа: 65")},
        {255, false, true, QStringLiteral("Код символа: 255")},
        {65, true, true, QStringLiteral("Код символа: Unicode 65")},
        {65535, true, true, QStringLiteral("Код символа: Unicode 65535")},
        {65536, true, false, QStringLiteral("(символ отсутствует)")},
        {0xD800, true, false, QStringLiteral("(символ отсутствует)")},
        {0xDFFF, true, false, QStringLiteral("(символ отсутствует)")},
        {0xE000, true, true, QStringLiteral("Код символа: Unicode 57344")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(rvsymbolgrid::available(c.code, c.unicode), c.available);
        EXPECT_EQ(rvsymbolgrid::status(c.code, c.unicode), c.status);
    }
    // Code pages: 0xC0 is "А" in the Cyrillic charset and "À" in ANSI.
    EXPECT_EQ(rvsymbolgrid::cellText(0xC0, 204, QStringLiteral("DejaVu Sans")), QStringLiteral("А"));
    EXPECT_EQ(rvsymbolgrid::cellText(0xC0, 0, QStringLiteral("DejaVu Sans")), QStringLiteral("À"));
    // A surrogate code gives no cell text.
    EXPECT_EQ(rvsymbolgrid::cellText(0xD800, 1, QStringLiteral("DejaVu Sans")), QString());
}

TEST(RvSymbolDialog, SelectionStatusAndFallback)
{
    TfrmInsertSymbol form;
    // The form opens at a fixed 552 by 336, and its charset list starts with Unicode.
    EXPECT_EQ(form.size(), QSize(552, 336));
    EXPECT_EQ(form.cmbCharset->itemText(0), QStringLiteral("Unicode"));
    form.show();
    // A font that is not installed: the first font.
    form.SetSymbol(0, QStringLiteral("No Such Font 123"), rvCharsetDefault);
    EXPECT_EQ(form.cmbFont->currentIndex(), 0);
    EXPECT_EQ(form.dg->currentCode(), 32);
    // 65536 is past the Unicode range, so OK is disabled and the status says the symbol is
    // missing. The lone surrogate 0xD801 is refused the same way.
    form.SetSymbol(65536, QStringLiteral("DejaVu Sans"), rvCharsetDefault);
    EXPECT_FALSE(form.btnOk->isEnabled());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("(символ отсутствует)"));
    form.SetSymbol(0xD801, QStringLiteral("DejaVu Sans"), rvCharsetDefault);
    EXPECT_FALSE(form.btnOk->isEnabled());
    // 0x416 is 1046 in decimal, as the status shows. A valid code re-enables OK and centres the
    // zoom label on that code's cell.
    form.SetSymbol(0x416, QStringLiteral("DejaVu Sans"), rvCharsetDefault);
    EXPECT_TRUE(form.btnOk->isEnabled());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Код символа: Unicode 1046"));
    EXPECT_TRUE(form.zoom->isVisible());
    EXPECT_EQ(form.zoom->geometry().center(), form.dg->cellRect(0x416).center());
    int code, charset;
    QString font;
    form.GetSymbol(code, font, charset);
    EXPECT_EQ(code, 0x416);
    EXPECT_EQ(charset, rvCharsetDefault);
    // An 8-bit charset: 8 rows, code 255 last.
    form.SetSymbol(255, QStringLiteral("DejaVu Sans"), 204);
    EXPECT_EQ(form.dg->rowCount(), 8);
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Код символа: 255"));
    EXPECT_EQ(form.zoom->text(), QStringLiteral("я"));
}

// "Кодировка:" lists the charsets of the font chosen in "Шрифт:", refilled with every font; a charset
// the next font lacks gives way to Unicode.
TEST(RvSymbolDialog, TheCharsetListIsTheFontsOwn)
{
    TfrmInsertSymbol form;
    form.show();
    // Picks a font by name, case-insensitively per Qt::MatchFixedString; a family that is not
    // listed fails the assertion.
    auto chooseFont = [&](const QString &family) {
        const int index = form.cmbFont->findText(family, Qt::MatchFixedString);
        ASSERT_GE(index, 0) << family.toStdString();
        form.cmbFont->setCurrentIndex(index);
    };
    // Collects the charset codes stored as item data, in list order.
    auto offered = [&] {
        QList<int> charsets;
        for (int i = 0; i < form.cmbCharset->count(); ++i)
            charsets << form.cmbCharset->itemData(i).toInt();
        return charsets;
    };
    chooseFont(QStringLiteral("DejaVu Sans"));
    QList<int> charsets = offered();
    ASSERT_FALSE(charsets.isEmpty());
    EXPECT_EQ(charsets.first(), rvCharsetDefault);
    EXPECT_EQ(form.cmbCharset->itemText(0), QStringLiteral("Unicode"));
    for (int own : {0, 161, 177, 178, 204, 238})
        EXPECT_TRUE(charsets.contains(own)) << own;
    for (int foreign : {2, 77, 128, 129, 134, 136, 222, 255})
        EXPECT_FALSE(charsets.contains(foreign)) << foreign;
    // Choosing charset 204 switches the grid to its 8 rows.
    form.cmbCharset->setCurrentIndex(form.cmbCharset->findData(204));
    EXPECT_EQ(form.dg->rowCount(), 8);

    // The symbol fonts drawn through the tables have the symbol charset.
    chooseFont(QStringLiteral("Wingdings"));
    // Wingdings offers just two entries, and with the default charset the grid shows all the
    // Unicode rows.
    EXPECT_EQ(offered(), (QList<int>{rvCharsetDefault, rvCharsetSymbol}));
    EXPECT_EQ(form.cmbCharset->currentData().toInt(), rvCharsetDefault);
    EXPECT_EQ(form.dg->rowCount(), rvsymbolgrid::rows(true));

    // An installed font without Cyrillic letters offers no Russian charset.
    QString latinOnly;
    // Looks for any installed family that Qt reports as Latin but not Cyrillic.
    for (const QString &family : QFontDatabase::families()) {
        const QList<QFontDatabase::WritingSystem> scripts = QFontDatabase::writingSystems(family);
        if (scripts.contains(QFontDatabase::Latin) && !scripts.contains(QFontDatabase::Cyrillic)) {
            latinOnly = family;
            break;
        }
    }
    if (latinOnly.isEmpty())
        GTEST_SKIP() << "no installed font without Cyrillic letters";
    // Charset 204 is selected first, so the switch below shows the fall back to the default
    // charset.
    chooseFont(QStringLiteral("DejaVu Sans"));
    form.cmbCharset->setCurrentIndex(form.cmbCharset->findData(204));
    chooseFont(latinOnly);
    EXPECT_FALSE(offered().contains(204)) << latinOnly.toStdString();
    EXPECT_TRUE(offered().contains(0)) << latinOnly.toStdString();
    EXPECT_EQ(form.cmbCharset->currentData().toInt(), rvCharsetDefault);
}

TEST(RvListDialogs, Screenshots)
{
    {
        // Each form lives in its own block, so it is destroyed before the next one is created.
        TfrmRVListProp form;
        form.SelectListStyle(listDlgNumbered());
        form.show();
        qvtest::saveScreenshot(&form, QStringLiteral("listprop-numbers"));
        form.selectSlot(RvListGallery::BulletPage, 0);
        qvtest::saveScreenshot(&form, QStringLiteral("listprop-bullets"));
    }
    {
        TfrmRVListCustom form;
        form.LoadListLevel(rvListGalleryTemplates().styles[1][0]);
        form.show();
        qvtest::saveScreenshot(&form, QStringLiteral("listcustom-number"));
        form.LoadListLevel(rvListGalleryTemplates().styles[0][0]);
        qvtest::saveScreenshot(&form, QStringLiteral("listcustom-bullet"));
        form.LoadListLevel(rvListGalleryTemplates().styles[0][5]);
        qvtest::saveScreenshot(&form, QStringLiteral("listcustom-picture"));
        RvListStyle other;
        RvListLevel level;
        // A default level with only its type set to ImageListCounter, to capture how the dialog
        // lays out that type.
        level.ListType = RvListType::ImageListCounter;
        other.Levels = {level};
        form.LoadListLevel(other);
        qvtest::saveScreenshot(&form, QStringLiteral("listcustom-other"));
    }
    {
        TfrmInsertSymbol form;
        form.show();
        // These cover the same three cases as the tests: an 8-bit Cyrillic charset, the Unicode
        // grid, and the symbol charset with Wingdings.
        form.SetSymbol(0xC6, QStringLiteral("DejaVu Sans"), 204);
        qvtest::saveScreenshot(&form, QStringLiteral("symbol-cyrillic"));
        form.SetSymbol(0x263A, QStringLiteral("DejaVu Sans"), rvCharsetDefault);
        qvtest::saveScreenshot(&form, QStringLiteral("symbol-unicode"));
        form.SetSymbol(0xA7, QStringLiteral("Wingdings"), rvCharsetSymbol);
        qvtest::saveScreenshot(&form, QStringLiteral("symbol-wingdings"));
    }
}
