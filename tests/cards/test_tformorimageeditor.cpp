/*
 * Checks the picture-size arithmetic and the effects dialog that edits a TOrImage. A generated
 * landscape picture feeds each dialog test, controls are looked up by object name, and each edit
 * is checked on the widget and on the image at once. The size-calculator cases share one 300 by
 * 200 original and run load, then an optional edit, then read back all six outputs. The dialog
 * tests cover tab titles, texts and slider ranges, then the live effect of sliders, check boxes,
 * the size spin boxes and the reset button, and finally save one screenshot per tab.
 */
#include "cards/pictures/teffectscale.h"
#include "cards/pictures/tformorimageeditor.h"
#include "cards/pictures/torimage.h"
#include "cards/pictures/torimagesizecalc.h"

#include "qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A landscape-like picture: sky, sun, hills and grass with fine noise.
QImage photograph()
{
    // Fixed 360 by 240 size; the size-tab test below relies on it, expecting a pixel width of 360
    // and a half-size result of 180 by 120.
    QImage image(360, 240, QImage::Format_RGB888);
    // A fixed seed keeps the noise, and so the whole picture, identical from run to run.
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The hill line wobbles around y 150; at x 0 both sines are 0, so rows above 150 are
            // sky there.
            const double hill = 150 + 25 * std::sin(x / 40.0) + 10 * std::sin(x / 13.0);
            int r, g, b;
            // The sun is a disc of radius 28 centred at (270, 60), tested before sky and grass so
            // it covers both.
            if (std::hypot(x - 270, y - 60) < 28) {
                r = 255; g = 220; b = 120;
            } else if (y < hill) {
                // The sky brightens downward: row 0 gives (90, 150, 235), row 120 gives (130, 180,
                // 235).
                r = 90 + y / 3; g = 150 + y / 4; b = 235;
            } else {
                // Grass repeats a red stripe every 37 columns and grows greener with depth below
                // the hill line.
                r = 40 + (x % 37); g = 120 + int(y - hill); b = 40;
            }
            // bounded(21) yields 0 to 20, so the noise is -10 to 10, added equally to all three
            // channels.
            const int n = int(random.bounded(21)) - 10;
            // Clamping keeps each channel in 0..255, e.g. sun red 255 plus noise 10 stays 255.
            image.setPixel(x, y, qRgb(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255), std::clamp(b + n, 0, 255)));
        }
    return image;
}

// Finds a child by object name; a missing one is recorded as a failure that names it, and nullptr
// comes back.
template <typename T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Gathers the text of every label and every button, check boxes and radio buttons included since
// they derive from QAbstractButton, so a text check does not depend on which widget kind shows it.
QStringList texts(QWidget *parent)
{
    QStringList all;
    for (auto *label : parent->findChildren<QLabel *>())
        all << label->text();
    for (auto *button : parent->findChildren<QAbstractButton *>())
        all << button->text();
    return all;
}

} // namespace

// Each case loads a picture size into a calculator whose original is 300 by 200, optionally edits
// it, then compares all six outputs; a zero size means unresized and negative values are percents.
TEST(TOrImageSizeCalc, Arithmetic)
{
    struct Expected {
        int pixelWidth, pixelHeight, percentWidth, percentHeight;
        bool inPixels;
        std::pair<int, int> requested;
    };
    // Worked cases: width 101 with proportions kept gives height 101*200/300 = 67.3, shown as 67,
    // and percent 33 (101/300 is 33.7 with the fraction dropped); percent 33 gives 99 by 66;
    // percent height 45 alone leaves the width at 100% and gives height 90. Setting a pixel height
    // never rescales the width, and re-ticking proportional recomputes the height from the width.
    const struct {
        const char *name;
        int picWidth, picHeight;
        std::function<void(TOrImageSizeCalc &)> edit;
        Expected expected;
    } cases[] = {
        {"load unresized", 0, 0, nullptr, {300, 200, 100, 100, true, {300, 200}}},
        {"load pixels", 150, 50, nullptr, {150, 50, 50, 25, true, {150, 50}}},
        {"load percent", -50, -30, nullptr, {150, 60, 50, 30, false, {-50, -30}}},
        {"pixel width, proportional", 0, 0, [](TOrImageSizeCalc &s) { s.setPixelWidth(101); },
         {101, 67, 33, 33, true, {101, 67}}},
        {"pixel width, exact", 0, 0, [](TOrImageSizeCalc &s) { s.setPixelWidth(75); },
         {75, 50, 25, 25, true, {75, 50}}},
        {"pixel width, free", 0, 0, [](TOrImageSizeCalc &s) { s.setProportional(false); s.setPixelWidth(450); },
         {450, 200, 150, 100, true, {450, 200}}},
        {"pixel height only updates its partner", 0, 0, [](TOrImageSizeCalc &s) { s.setPixelHeight(50); },
         {300, 50, 100, 25, true, {300, 50}}},
        {"percent width, proportional", -100, -100, [](TOrImageSizeCalc &s) { s.setPercentWidth(33); },
         {99, 66, 33, 33, false, {-33, -33}}},
        {"percent height", -100, -100, [](TOrImageSizeCalc &s) { s.setPercentHeight(45); },
         {300, 90, 100, 45, false, {-100, -45}}},
        {"ticking proportional recomputes the height", 0, 0,
         [](TOrImageSizeCalc &s) {
             s.setProportional(false);
             s.setPixelHeight(10);
             s.setProportional(true);
         },
         {300, 200, 100, 100, true, {300, 200}}},
        {"switching to percent", 150, 100, [](TOrImageSizeCalc &s) { s.setInPixels(false); },
         {150, 100, 50, 50, false, {-50, -50}}},
    };
    for (const auto &c : cases) {
        TOrImageSizeCalc calc;
        // The picture size comes first and the original 300 by 200 after it.
        calc.load(c.picWidth, c.picHeight, 300, 200);
        if (c.edit)
            c.edit(calc);
        EXPECT_EQ(calc.pixelWidth(), c.expected.pixelWidth) << c.name;
        EXPECT_EQ(calc.pixelHeight(), c.expected.pixelHeight) << c.name;
        EXPECT_EQ(calc.percentWidth(), c.expected.percentWidth) << c.name;
        EXPECT_EQ(calc.percentHeight(), c.expected.percentHeight) << c.name;
        EXPECT_EQ(calc.inPixels(), c.expected.inPixels) << c.name;
        EXPECT_EQ(calc.requestedSize(), c.expected.requested) << c.name;
    }
    // With a zero original, a width edit must still leave the percent at 0.
    TOrImageSizeCalc empty;
    empty.load(0, 0, 0, 0);
    empty.setPixelWidth(10);
    EXPECT_EQ(empty.percentWidth(), 0);
}

TEST(TFormOrImageEditor, TabsControlsAndTexts)
{
    TOrImage image;
    image.setPictureOriginal(photograph());
    TFormOrImageEditor dialog(&image);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Эффекты"));
    // The dialog must be a tool window and must not offer a title-bar close button.
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QTabWidget *tabs = dialog.tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Основные"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Размер"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Дополнительные 1"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("Дополонительные 2"));
    // The three numeric strings are expected among the label texts; they match the -2550, 2550 and
    // 5000 slider bounds in the table below.
    const QStringList all = texts(&dialog);
    for (const char *text : {"Яркость", "Контраст", "Насыщенность", "Затемнение", "Освещение", "Рассеяный свет",
                             "Оттенки серого", "Инвертировать", "Цветной", "Монохромный", "Постеризация",
                             "Соляризация", "Мозаика", "Рассеивание", "Туман", "Сглаживание", "Трассировка",
                             "Черепица", "Рельеф", "В пикселях", "В процентах", "Ширина", "Высота",
                             "Пропорционально", "Вписать изображение в новый размер", "Фильтр", "Сброс", "OK",
                             "Отмена", "-2550", "2550", "5000"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;

    // Each TEffectScale is found by the image property name it edits, and its slider must span
    // exactly these bounds.
    const struct {
        const char *property;
        int minimum, maximum;
    } ranges[] = {{"PicBrightness", -255, 255}, {"PicContrast", -255, 2550},   {"PicSaturation", -255, 2550},
                  {"PicDarkness", -2550, 255},  {"PicLightness", -2550, 255},  {"PicSplitlight", 0, 10},
                  {"PicColorNoise", 0, 5000},   {"PicMonoNoise", 0, 5000},     {"PicPosterize", 0, 500},
                  {"PicSolorize", 0, 255},      {"PicMosaic", 0, 100},         {"PicSplitBlur", 0, 255},
                  {"PicGaussianBlur", 0, 50},   {"PicAntiAlias", 0, 50},       {"PicTrace", 0, 10},
                  {"PicTile", 0, 100}};
    for (const auto &r : ranges) {
        auto *scale = child<TEffectScale>(&dialog, r.property);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->slider()->minimum(), r.minimum) << r.property;
        EXPECT_EQ(scale->slider()->maximum(), r.maximum) << r.property;
    }
    // Only one combo box exists; it starts on Lanczos3, holds eight entries and its first entry
    // has a fixed text.
    const auto combos = dialog.findChildren<QComboBox *>();
    ASSERT_EQ(combos.size(), 1);
    EXPECT_EQ(combos[0]->currentText(), QStringLiteral("Lanczos3"));
    EXPECT_EQ(combos[0]->count(), 8);
    EXPECT_EQ(combos[0]->itemText(0), QStringLiteral("Не использовать"));
}

TEST(TFormOrImageEditor, ChangesGoToTheImageAtOnceWithHintsAndPartners)
{
    TOrImage image;
    image.setPictureOriginal(photograph());
    // Emboss and posterize are set before the dialog opens, so the dialog must show them and later
    // clear them when a conflicting effect is chosen.
    image.setPicEmboss(true);
    image.setPicPosterize(30);
    TFormOrImageEditor dialog(&image);

    // Moving a slider writes the image property at once, and the hint shows only the last change
    // as name=value followed by a space.
    child<TEffectScale>(&dialog, "PicBrightness")->slider()->setValue(40);
    EXPECT_EQ(image.PicBrightness(), 40);
    EXPECT_EQ(dialog.hintText(), QStringLiteral("Яркость=40 "));

    child<QCheckBox>(&dialog, "PicGrayScale")->setChecked(true);
    EXPECT_TRUE(image.PicGrayScale());
    EXPECT_EQ(dialog.hintText(), QStringLiteral("Оттенки серого=да "));
    // Toggling ends unchecked; the hint reflects only the final state.
    child<QCheckBox>(&dialog, "PicInvert")->setChecked(false);
    child<QCheckBox>(&dialog, "PicInvert")->setChecked(true);
    child<QCheckBox>(&dialog, "PicInvert")->setChecked(false);
    EXPECT_EQ(dialog.hintText(), QStringLiteral("Инвертирование=нет "));

    EXPECT_EQ(child<TEffectScale>(&dialog, "PicPosterize")->value(), 30);
    // Solorize and posterize exclude each other: setting solorize zeroes posterize in both the
    // image and its slider.
    child<TEffectScale>(&dialog, "PicSolorize")->slider()->setValue(90);
    EXPECT_EQ(image.PicPosterize(), 0);
    EXPECT_EQ(child<TEffectScale>(&dialog, "PicPosterize")->value(), 0);

    EXPECT_TRUE(child<QCheckBox>(&dialog, "PicEmboss")->isChecked());
    // Mosaic likewise clears emboss in the image and in its check box, and the hint names mosaic
    // alone.
    child<TEffectScale>(&dialog, "PicMosaic")->slider()->setValue(6);
    EXPECT_FALSE(image.PicEmboss());
    EXPECT_FALSE(child<QCheckBox>(&dialog, "PicEmboss")->isChecked());
    EXPECT_EQ(dialog.hintText(), QStringLiteral("Мозаика=6 "));

    // Size tab: a pixel width keeps the proportions and resizes the image at once.
    auto *pixelWidth = child<QSpinBox>(&dialog, "pixelWidth");
    // Pixel mode with proportions kept: only the pixel width is editable at start, and the height
    // and percents follow it.
    EXPECT_EQ(pixelWidth->value(), 360);
    EXPECT_TRUE(pixelWidth->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(&dialog, "pixelHeight")->isEnabled());
    EXPECT_FALSE(child<QSpinBox>(&dialog, "percentWidth")->isEnabled());
    // 180 is half of 360, so the height becomes 240/2 = 120 and the percent 50; the image is
    // resampled at once to 180 by 120 with filter 6, and the mosaic setting survives.
    pixelWidth->setValue(180);
    EXPECT_EQ(child<QSpinBox>(&dialog, "pixelHeight")->value(), 120);
    EXPECT_EQ(child<QSpinBox>(&dialog, "percentWidth")->value(), 50);
    EXPECT_EQ(image.PicWidth(), 180);
    EXPECT_EQ(image.PicFilter(), 6);
    EXPECT_EQ(image.Picture().size(), QSize(180, 120));
    EXPECT_EQ(image.PicMosaic(), 6);

    // Clicks the button labelled Сброс; it must zero every effect, reset the width to 360 and put
    // the original picture back.
    for (auto *button : dialog.findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("Сброс"))
            button->click();
    EXPECT_EQ(image.PicBrightness(), 0);
    EXPECT_EQ(image.PicMosaic(), 0);
    EXPECT_EQ(child<TEffectScale>(&dialog, "PicBrightness")->value(), 0);
    EXPECT_EQ(pixelWidth->value(), 360);
    EXPECT_EQ(image.Picture(), image.PictureOriginal());
}

TEST(TFormOrImageEditor, ScreenshotsOfTheFourTabs)
{
    // The image fills a 760 by 560 window and stretches, so each shot shows the effected picture
    // behind the dialog.
    QWidget window;
    window.resize(760, 560);
    auto *image = new TOrImage(&window);
    image->setGeometry(window.rect());
    image->setStretch(true);
    image->setPictureOriginal(photograph());
    // Contrast, saturation and split light are preset so the first shot already shows values other
    // than zero.
    image->setPicContrast(60);
    image->setPicSaturation(120);
    image->setPicSplitlight(1);
    TFormOrImageEditor dialog(image, &window);
    dialog.adjustSize();
    // Each tab changes one value through its own control, so that the hint panel shows it.
    const std::function<void()> edits[] = {
        [&] { child<TEffectScale>(&dialog, "PicBrightness")->slider()->setValue(25); },
        [&] { child<QSpinBox>(&dialog, "pixelWidth")->setValue(300); },
        [&] { child<TEffectScale>(&dialog, "PicMonoNoise")->slider()->setValue(60); },
        [&] { child<TEffectScale>(&dialog, "PicMosaic")->slider()->setValue(6); },
    };
    const char *names[] = {"effects-main", "effects-size", "effects-extra1", "effects-extra2"};
    // The tab is made current before its edit, so the hint panel carries the change when grabbed.
    for (int tab = 0; tab < 4; ++tab) {
        dialog.tabs()->setCurrentIndex(tab);
        edits[tab]();
        // The dialog is a separate tool window, so it is painted centred onto the window grab; a
        // 400-wide dialog, for example, lands at x (760-400)/2 = 180.
        QPixmap shot = window.grab();
        QPainter painter(&shot);
        const QPixmap dialogShot = dialog.grab();
        painter.drawPixmap((shot.width() - dialogShot.width()) / 2, (shot.height() - dialogShot.height()) / 2,
                           dialogShot);
        painter.end();
        // The composite goes into a label because saveScreenshot takes a widget.
        QLabel holder;
        holder.setPixmap(shot);
        holder.resize(shot.size());
        const QString path = qvtest::saveScreenshot(&holder, QString::fromLatin1(names[tab]));
        // An empty path means the shot was not saved.
        EXPECT_FALSE(path.isEmpty());
    }
}
