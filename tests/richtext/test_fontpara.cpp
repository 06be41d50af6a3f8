// The font and paragraph dialogs' mapping rules (apart from the widgets) under both decimal separators,
// the sides dialog, the border keys, and the dialogs themselves with their samples.

#include "richtext/rvfborderdialog.h"
#include "richtext/rvffontdialog.h"
#include "richtext/rvffontparaprops.h"
#include "richtext/rvfparadialog.h"
#include "richtext/rvfsampleview.h"

#include "platform/richview/rvdocument.h"
#include "qvtest.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The two separators the size texts are read with.
const QLocale fontParaLocales[] = {QLocale(QLocale::Russian, QLocale::Russia),
                                   QLocale(QLocale::English, QLocale::UnitedStates)};

// Restores the default locale when a test ends.
struct FontParaDefaultLocale {
    // Constructed before the constructor body runs, so a default-constructed QLocale here captures
    // the default locale that was in force before the test replaced it.
    QLocale saved;
    // Sets the new default only after the previous one has been captured in saved.
    explicit FontParaDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs at the end of each loop iteration that creates one. This resets the default locale even
    // when an EXPECT inside the iteration has failed, so the next locale or test does not inherit
    // it.
    ~FontParaDefaultLocale() { QLocale::setDefault(saved); }
};

// Looks up a child widget by object name. A missing widget is recorded as a non-fatal failure
// labelled with the name, and nullptr is still returned.
template <class W> W *fontParaChild(QWidget *form, const char *name)
{
    W *w = form->findChild<W *>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

// Round-trips signed spacing, vertical shift and a fractional size through the dialog state under
// a comma locale and a period locale. The expected texts are built from the locale's own
// separator, so the same cases serve both locales.
TEST(RvFontDialogMapping, SpacingShiftAndSizeUnderBothSeparators)
{
    for (const QLocale &locale : fontParaLocales) {
        SCOPED_TRACE(locale.name().toStdString());
        // For example, 12.5 is expected as "12" + sep + "5", which gives the locale's own spelling
        // of the number.
        const QString sep = locale.decimalPoint();

        // Negative spacing and negative shift exercise the split of a signed style value into a
        // direction plus a positive field value.
        RvTextStyle style;
        style.CharSpacing = -3;
        style.VShift = -30;
        style.SpecialSize = 12.5;
        style.SpecialUM = fsMm;
        RvFontDialogState state;
        // -3 becomes the condensed direction with 3, and -30 becomes the downward direction with
        // 30. The size becomes locale-formatted text with its unit kept.
        LoadFontDialog(style, state, locale);
        EXPECT_EQ(state.spacingDir, rvsdCondensed);
        EXPECT_EQ(state.spacing, 3);
        EXPECT_EQ(state.shiftDir, rvshDown);
        EXPECT_EQ(state.shift, 30);
        EXPECT_EQ(state.sizeText, QStringLiteral("12") + sep + QStringLiteral("5"));
        EXPECT_EQ(state.sizeUnit, fsMm);
        RvTextStyle saved;
        // Saving puts the sign back from the direction: condensed 3 gives -3, and downward 30
        // gives -30.
        SaveFontDialog(state, saved, locale);
        EXPECT_EQ(saved.CharSpacing, -3);
        EXPECT_EQ(saved.VShift, -30);
        // Compares whole styles through RvTextStyle's equality, so any field that load and save
        // drop or alter fails here.
        EXPECT_EQ(saved, style) << "a loaded style is saved back unchanged";

        // unit is the combo index, where -1 means no unit was chosen. storedUnit is the unit the
        // saved style must carry.
        struct SizeCase {
            QString text;
            int unit;
            double size;
            RvFontSizeUnit storedUnit;
        };
        // Text that is not a number falls back to 10 in points. A missing unit also stores points.
        const SizeCase sizes[] = {
            {QStringLiteral("12") + sep + QStringLiteral("5"), fsPx, 12.5, fsPx},
            {QStringLiteral("abc"), fsPx, 10, fsPt},
            {QStringLiteral("14"), -1, 14, fsPt}, // no unit chosen: points
        };
        for (const SizeCase &c : sizes) {
            SCOPED_TRACE(c.text.toStdString());
            // Starts from the loaded state so that only the size text and unit differ between
            // cases.
            RvFontDialogState s = state;
            s.sizeText = c.text;
            s.sizeUnit = c.unit;
            RvTextStyle out;
            SaveFontDialog(s, out, locale);
            EXPECT_DOUBLE_EQ(out.SpecialSize, c.size);
            EXPECT_EQ(out.SpecialUM, c.storedUnit);
        }
        // An empty size text leaves the size alone.
        RvFontDialogState empty = state;
        // An empty size text must not overwrite a size that is already in the style. The 33 put
        // into kept below checks this.
        empty.sizeText.clear();
        RvTextStyle kept;
        kept.SpecialSize = 33;
        SaveFontDialog(empty, kept, locale);
        EXPECT_EQ(kept.SpecialSize, 33);

        // The sample clamps whole numbers only; other texts draw at 10 points.
        struct Clamp {
            // text is typed, shown is what the edit must display after clamping, and samplePt is
            // the size the sample draws at.
            QString text, shown;
            double samplePt;
        };
        // Whole numbers are clamped into 1–100: "0" and "-5" give 1, "150" gives 100, and "40"
        // stays. "abc" is left as typed but drawn at 10. The fractional "7,5" or "7.5" is not
        // clamped and is drawn at 7.5.
        for (const Clamp &c : {Clamp{"0", "1", 1}, Clamp{"-5", "1", 1}, Clamp{"150", "100", 100}, Clamp{"40", "40", 40},
                               Clamp{"abc", "abc", 10}, Clamp{"7" + sep + "5", "7" + sep + "5", 7.5}}) {
            SCOPED_TRACE(c.text.toStdString());
            EXPECT_EQ(rvFontSampleSizeText(c.text, locale), c.shown);
            RvFontDialogState s;
            s.sizeText = c.text;
            // The sample style is built from a state that holds only the size text, drawn in
            // black.
            EXPECT_DOUBLE_EQ(rvFontSampleStyle(s, Qt::black, locale).SpecialSize, c.samplePt);
        }
    }
}

// At most one of underline, strike-out and overline survives a load and save, whatever combination
// the style held.
TEST(RvFontDialogMapping, LineChoiceIsExclusive)
{
    struct Case {
        // style and styleEx are the two flag words of RvTextStyle. line is the single choice
        // expected in the dialog.
        int style, styleEx, line;
    };
    // When several line flags are set, the first found in the order underline, strike-out,
    // overline wins. Bold and all-caps are added so that unrelated bits can be checked as
    // preserved.
    const Case cases[] = {
        {0, 0, rvflNone},
        {rvfsUnderline, 0, rvflUnderline},
        {rvfsStrikeOut, 0, rvflStrikeOut},
        {0, rvfsOverline, rvflOverline},
        {rvfsUnderline | rvfsStrikeOut, rvfsOverline, rvflUnderline}, // the first of the three wins
        {rvfsStrikeOut | rvfsBold, rvfsOverline | rvfsAllCaps, rvflStrikeOut},
    };
    for (const Case &c : cases) {
        // Only a trace label mixing both flag words; it is not a unique key.
        SCOPED_TRACE(c.style * 10 + c.styleEx);
        RvTextStyle style;
        style.Style = c.style;
        style.StyleEx = c.styleEx;
        RvFontDialogState state;
        LoadFontDialog(style, state);
        EXPECT_EQ(state.line, c.line);
        // Saving into a copy of the source means any bit the dialog does not own must come out as
        // it went in.
        RvTextStyle saved = style;
        SaveFontDialog(state, saved);
        // Counts the line flags left after saving. It must be 0 for none and exactly 1 otherwise.
        const int lines =
            bool(saved.Style & rvfsUnderline) + bool(saved.Style & rvfsStrikeOut) + bool(saved.StyleEx & rvfsOverline);
        EXPECT_EQ(lines, c.line == rvflNone ? 0 : 1);
        // Bold and all-caps are outside the line choice and must pass through untouched.
        EXPECT_EQ(saved.Style & rvfsBold, c.style & rvfsBold);
        EXPECT_EQ(saved.StyleEx & rvfsAllCaps, c.styleEx & rvfsAllCaps);
    }
}

// The direction rules of the spacing and shift groups, and which text the sample shows.
TEST(RvFontDialogMapping, DirectionsAndDefaults)
{
    RvFontDialogState state;
    // A value without a direction when the dialog shows: expanded spacing, downward shift.
    state.spacing = 4;
    state.shift = 7;
    // Directions are filled only for values that lack one: spacing 4 becomes expanded, and shift 7
    // becomes downward.
    rvFontDialogShown(state);
    EXPECT_EQ(state.spacingDir, rvsdExpanded);
    EXPECT_EQ(state.shiftDir, rvshDown);
    // A direction chosen while the value is empty sets 1; condensed allows at most 20.
    state = {};
    // An empty value becomes 1 when a direction is picked, so the choice never leaves a zero or
    // empty amount.
    rvFontSpacingDirChosen(state, rvsdCondensed);
    EXPECT_EQ(state.spacing, 1);
    rvFontShiftDirChosen(state, rvshUp);
    EXPECT_EQ(state.shift, 1);
    EXPECT_EQ(rvFontSpacingMaximum(rvsdCondensed), 20);
    EXPECT_EQ(rvFontSpacingMaximum(rvsdExpanded), 100);
    state.spacing = 60;
    // Switching to condensed clamps an existing value to that direction's maximum: 60 becomes 20.
    rvFontSpacingDirChosen(state, rvsdCondensed);
    EXPECT_EQ(state.spacing, 20);
    // Clearing a value clears its direction.
    state.spacing.reset();
    // Only the emptied spacing loses its direction (-1). The shift still holds 1 and keeps its
    // direction.
    rvFontValuesEdited(state);
    EXPECT_EQ(state.spacingDir, -1);
    EXPECT_EQ(state.shiftDir, rvshUp);
    // The sample text: given, else the font, else the default.
    EXPECT_EQ(rvFontSampleText(state), QStringLiteral("Образец текста"));
    state.fontName = QStringLiteral("DejaVu Sans");
    EXPECT_EQ(rvFontSampleText(state), QStringLiteral("DejaVu Sans"));
    state.sampleText = QStringLiteral("Текст");
    EXPECT_EQ(rvFontSampleText(state), QStringLiteral("Текст"));
}

// Line spacing percentages of 100, 150 and 200 load as the named kinds with no value. Any other
// percentage loads as a multiplier of percent/100 and saves back exactly.
TEST(RvParaDialogMapping, LineSpacing)
{
    struct Case {
        int percent, kind;
        // Empty for the named kinds. Otherwise the multiplier shown in the field, e.g. 1.75 for
        // 175.
        std::optional<double> value;
    };
    for (const Case &c : {Case{100, rvlsSingle, {}}, Case{150, rvlsOneAndHalf, {}}, Case{200, rvlsDouble, {}},
                          Case{175, rvlsMultiple, 1.75}, Case{120, rvlsMultiple, 1.2}}) {
        SCOPED_TRACE(c.percent);
        RvParaStyle style;
        style.LineSpacing = c.percent;
        RvParaDialogState state;
        LoadParaDialog(style, state);
        EXPECT_EQ(state.lineSpacing, c.kind);
        EXPECT_EQ(state.lineSpacingValue, c.value);
        RvParaStyle saved;
        SaveParaDialog(state, saved);
        EXPECT_EQ(saved.LineSpacing, c.percent);
        // The whole paragraph style must survive the round trip, not only LineSpacing.
        EXPECT_EQ(saved, style);
    }
    // "Множитель" with no value leaves the line spacing alone.
    RvParaDialogState state;
    // A multiplier kind with an empty value, so the save must leave the existing 130 in place.
    state.lineSpacing = rvlsMultiple;
    RvParaStyle kept;
    kept.LineSpacing = 130;
    SaveParaDialog(state, kept);
    EXPECT_EQ(kept.LineSpacing, 130);
}

// Total border widths per style, and how saving raises indents and spacing so that the paragraph
// text clears the border.
TEST(RvParaDialogMapping, BorderWidthsRaiseIndentsAndSpacing)
{
    struct Case {
        RvBorderStyle style;
        // The totals agree with the line widths plus the internal gaps, e.g. double 2+3+2 = 7 and
        // triple 2+3+2+3+2 = 12.
        int total; // width 2, internal 3
    };
    const Case cases[] = {
        {RvBorderStyle::None, 0},    {RvBorderStyle::Single, 2},      {RvBorderStyle::Double, 7},
        {RvBorderStyle::Triple, 12}, {RvBorderStyle::ThickInside, 9}, {RvBorderStyle::ThickOutside, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.style));
        EXPECT_EQ(rvBorderTotalWidth(c.style, 2, 3), c.total);
        RvParaDialogState state;
        state.borderType = int(c.style);
        // The width index is the border width minus one, so 1 means width 2.
        state.widthIndex = 1;
        state.internalWidth = 3;
        state.offsets = {3, 3, 3, 3};
        RvParaStyle style;
        SaveParaDialog(state, style);
        // The least value is offset + total - 1 for any visible border: 4 for single (3+2-1), 9
        // for double and 14 for triple. With no border nothing is raised, so the values stay 0.
        const int least = c.style == RvBorderStyle::None ? 0 : 3 + c.total - 1;
        EXPECT_EQ(style.LeftIndent, least);
        EXPECT_EQ(style.RightIndent, least);
        EXPECT_EQ(style.SpaceBefore, least);
        EXPECT_EQ(style.SpaceAfter, least);
    }
    // A single border of width 2 with offsets of 3: each indent and spacing at least 4, larger ones kept.
    RvParaStyle style;
    style.Border.Style = RvBorderStyle::Single;
    style.Border.Width = 2;
    style.Border.BorderOffsets = QMargins(3, 3, 3, 3);
    style.LeftIndent = 10;
    RvParaDialogState state;
    // Loading maps Width 2 to index 1 and copies the offsets into the four side values.
    LoadParaDialog(style, state);
    EXPECT_EQ(state.widthIndex, 1);
    EXPECT_EQ(state.offsets, (RvSideValues{3, 3, 3, 3}));
    RvParaStyle saved;
    // The least value here is 3+2-1 = 4. LeftIndent is already 10 and is kept, while the other
    // three start at 0 and are raised to 4.
    SaveParaDialog(state, saved);
    EXPECT_EQ(saved.LeftIndent, 10);
    EXPECT_EQ(saved.RightIndent, 4);
    EXPECT_EQ(saved.SpaceBefore, 4);
    EXPECT_EQ(saved.SpaceAfter, 4);
    // Width out of 1-6 loads as no entry and saves unchanged; unset offsets give 0.
    style.Border.Width = 9;
    // A width of 9 has no entry in the list, so the index is -1.
    LoadParaDialog(style, state);
    EXPECT_EQ(state.widthIndex, -1);
    state.offsets.top.reset();
    // With index -1 the save keeps the stored width 9. The cleared top offset is written as 0.
    SaveParaDialog(state, style);
    EXPECT_EQ(style.Border.Width, 9);
    EXPECT_EQ(style.Border.BorderOffsets.top(), 0);
}

// The coupling between the first-line and left indents, and how the direction buttons follow the
// value.
TEST(RvParaDialogMapping, IndentCouplingAndDirections)
{
    RvParaDialogState state;
    state.leftIndent = 5;
    state.firstIndent = 20;
    // With hanging chosen, the left indent must be at least the hanging value, so 5 is raised to
    // 20.
    rvParaFirstDirChosen(state, rvfdHanging);
    EXPECT_EQ(state.leftIndent, 20) << "choosing Выступ raises the left indent";
    state.firstIndent = 30;
    rvParaFirstIndentEdited(state);
    EXPECT_EQ(state.leftIndent, 30) << "raising the hanging value raises the left indent";
    state.leftIndent = 12;
    // Lowering the left indent below the hanging value drags that value down with it: 30 becomes
    // 12.
    rvParaLeftIndentEdited(state);
    EXPECT_EQ(state.firstIndent, 12) << "lowering the left indent lowers the hanging value";
    state.leftIndent = 40;
    rvParaLeftIndentEdited(state);
    EXPECT_EQ(state.firstIndent, 12) << "raising the left indent leaves the hanging value";
    RvParaStyle style;
    // A hanging first-line value is stored as a negative FirstIndent: 12 becomes -12.
    SaveParaDialog(state, style);
    EXPECT_EQ(style.FirstIndent, -12);

    // With "Отступ" the left indent is free.
    state = {};
    state.leftIndent = 5;
    state.firstIndent = 20;
    rvParaFirstDirChosen(state, rvfdIndent);
    EXPECT_EQ(state.leftIndent, 5);
    // A value of 0 clears the direction; a value without one selects "Отступ"; a direction chosen
    // while the value is empty sets 0.
    state.firstIndent = 0;
    // Editing to 0 makes the direction meaningless, so it is cleared to -1.
    rvParaFirstIndentEdited(state);
    EXPECT_EQ(state.firstDir, -1);
    state.firstIndent = 8;
    rvParaFirstIndentEdited(state);
    EXPECT_EQ(state.firstDir, rvfdIndent);
    state.firstIndent.reset();
    state.firstDir = -1;
    // Choosing a direction while the value is empty fills in 0 here, unlike the font dialog, which
    // fills in 1.
    rvParaFirstDirChosen(state, rvfdHanging);
    EXPECT_EQ(state.firstIndent, 0);

    // Loading: the sign gives the direction, the field the absolute value.
    RvParaStyle hanging;
    hanging.FirstIndent = -15;
    hanging.LeftIndent = 15;
    // FirstIndent -15 loads as the hanging direction with a field value of 15.
    LoadParaDialog(hanging, state);
    EXPECT_EQ(state.firstDir, rvfdHanging);
    EXPECT_EQ(state.firstIndent, 15);
    // The half-scale sample.
    const RvParaStyle half = rvParaSampleStyle(state);
    EXPECT_EQ(half.FirstIndent, -7);
    EXPECT_EQ(half.LeftIndent, 7);
}

// How the border type reacts to side buttons and type choices, the naming and saving of the
// background colour, and the insets of the border sample.
TEST(RvParaDialogMapping, BorderRulesBackgroundAndSamples)
{
    RvParaDialogState state;
    LoadParaDialog(RvParaStyle(), state);
    // Every side is set unchecked and flat, the state in which no border is yet set.
    for (RvSideButton &side : state.sides)
        side = {false, true};
    // Touching a side while the type is none promotes the type to single.
    rvParaBorderTouched(state);
    EXPECT_EQ(state.borderType, int(RvBorderStyle::Single)) << "touched while нет";
    // Choosing a type sets every side checked and no longer flat.
    rvParaBorderTypeChosen(state, int(RvBorderStyle::Double));
    for (const RvSideButton &side : state.sides)
        EXPECT_EQ(side, (RvSideButton{true, false}));
    rvParaBorderTouched(state);
    EXPECT_EQ(state.borderType, int(RvBorderStyle::Double)) << "other types stay";

    // Background: the grid's name or RGB; loaded counts as set.
    EXPECT_TRUE(state.backgroundSet);
    EXPECT_EQ(rvBackgroundColorName(QColor()), QStringLiteral("Прозрачный"));
    EXPECT_EQ(rvBackgroundColorGrid().first().second, QStringLiteral("Прозрачный"));
    EXPECT_EQ(rvBackgroundColorName(QColor(255, 255, 0)), QStringLiteral("Желтый"));
    EXPECT_EQ(rvBackgroundColorName(QColor(1, 2, 3)), QStringLiteral("RGB(1,2,3)"));
    // A fresh state has no background chosen, so saving must leave the red already in the style.
    RvParaDialogState fresh;
    RvParaStyle keep;
    keep.Background.Color = Qt::red;
    SaveParaDialog(fresh, keep);
    EXPECT_EQ(keep.Background.Color, QColor(Qt::red)) << "not chosen: unchanged";
    // Once a colour is chosen, it is written on the next save.
    rvParaBackgroundChosen(fresh, QColor(1, 2, 3));
    SaveParaDialog(fresh, keep);
    EXPECT_EQ(keep.Background.Color, QColor(1, 2, 3));

    // Border sample: the larger of the padding and the border's total width plus offset.
    state.widthIndex = 1; // width 2
    state.internalWidth = 1;
    state.offsets = {2, 0, 0, 0};
    state.padding = {1, 10, 0, 0};
    const RvParaStyle sample = rvBorderSampleStyle(state);
    // Left inset = max(padding 1, 2·2 + 1 + offset 2 = 7) = 7.
    EXPECT_EQ(sample.LeftIndent, 2 * 2 + 1 + 2);
    // Top inset = max(padding 10, 5 + offset 0 = 5) = 10.
    EXPECT_EQ(sample.SpaceBefore, 10);
    EXPECT_EQ(sample.Border.Style, RvBorderStyle::Double);
}

// The behaviour of the sides dialog's "equal" box: when it is checked, computing the average, and
// copying between fields.
TEST(RvSidesDialog, EqualValues)
{
    TfrmQELRVSides dialog;
    // 1, 2, 3 and 5, then the box checked: the truncated average everywhere.
    dialog.SetValues(1, 2, 3, 5, true, true, true, true);
    EXPECT_FALSE(dialog.cbEqual->isChecked());
    // Checking the box spreads the truncated average: (1+2+3+5)/4 = 11/4 = 2.
    dialog.cbEqual->setChecked(true);
    EXPECT_EQ(dialog.sideValues(), (RvSideValues{2, 2, 2, 2}));

    // Three set and one unset: unchecked; four equal or four unset: checked.
    dialog.SetValues(4, 4, 4, 0, true, true, true, false);
    EXPECT_FALSE(dialog.cbEqual->isChecked());
    dialog.SetValues(4, 4, 4, 4, true, true, true, true);
    EXPECT_TRUE(dialog.cbEqual->isChecked());
    // All four unset counts as equal. GetValues then reports every side as unset.
    dialog.SetValues(0, 0, 0, 0, false, false, false, false);
    EXPECT_TRUE(dialog.cbEqual->isChecked());
    int left, top, bottom, right;
    bool ls, ts, bs, rs;
    dialog.GetValues(left, top, bottom, right, ls, ts, bs, rs);
    EXPECT_FALSE(ls || ts || bs || rs);
    // A negative average truncates toward zero.
    EXPECT_EQ(rvSidesAverage({-1, -2, 0, 0}), 0);
    EXPECT_EQ(rvSidesAverage({-3, -2, -2, 0}), -1);

    // Typing in one field copies to the others once; an emptied field empties them.
    dialog.SetValues(7, 7, 7, 7, true, true, true, true);
    // The spies prove the copy is done once, with no echo back and forth between fields. Each
    // other field changes exactly once when one field is edited.
    QSignalSpy top7(dialog.seTop, &QSpinBox::valueChanged);
    QSignalSpy right7(dialog.seRight, &QSpinBox::valueChanged);
    dialog.seLeft->setValue(9);
    EXPECT_EQ(top7.count(), 1);
    EXPECT_EQ(right7.count(), 1);
    EXPECT_EQ(dialog.sideValues(), (RvSideValues{9, 9, 9, 9}));
    // While the box is checked, emptying one field empties all four.
    dialog.seBottom->setOptionalValue(std::nullopt);
    EXPECT_EQ(dialog.sideValues(), RvSideValues{});
    // Unchecked: fields are independent.
    dialog.cbEqual->setChecked(false);
    dialog.seTop->setValue(3);
    // Unchecked, only the edited top field holds a value.
    EXPECT_EQ(dialog.sideValues(), (RvSideValues{{}, 3, {}, {}}));
}

// The Ctrl+letter side shortcuts, which work only while the border page is current.
TEST(RvParaDialog, SideKeysOnTheBorderPage)
{
    TfrmRVParaProp form;
    RvParaStyle style;
    style.Border.Style = RvBorderStyle::Single;
    style.Border.VisibleBorders = rvsLeft | rvsBottom;
    form.LoadParaDialog(style);
    // Sets every side flat through a state round trip, so that each key press can be seen to clear
    // the flat state of exactly one button.
    RvParaDialogState flat = form.state();
    for (RvSideButton &side : flat.sides)
        side.flat = true;
    form.setState(flat);
    form.show();
    // The key presses are sent to the internal-width field, a control on the border page.
    QWidget *field = form.seIW;

    // Not on the first page.
    form.PageControl1->setCurrentIndex(TfrmRVParaProp::MainPage);
    // On the main page Ctrl+T must not reach the side buttons.
    QTest::keyClick(form.seLeftIndent, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(form.btnTop->isChecked());

    form.PageControl1->setCurrentIndex(TfrmRVParaProp::BorderPage);
    // Ctrl+T checks the top side and ends its flat (mixed) state.
    QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(form.btnTop->isChecked());
    EXPECT_FALSE(form.btnTop->isMixed());
    EXPECT_TRUE(form.btnLeft->isMixed()) << "the other sides stay flat";
    // Bottom was visible in the loaded style, so Ctrl+B toggles it off.
    QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(form.btnBottom->isChecked());
    RvParaStyle saved = style;
    form.SaveParaDialog(saved);
    // The still-flat left side keeps the visibility it was loaded with, while top and bottom take
    // their new states.
    EXPECT_EQ(saved.Border.VisibleBorders, rvsLeft | rvsTop);
    EXPECT_EQ(form.btnTop->toolTip(), QStringLiteral("Top Side (Ctrl+T)"));
    EXPECT_EQ(form.btnLeft->toolTip(), QStringLiteral("Left Side (Ctrl+L)"));
}

// The widget-level version of the indent, border and background rules, run on a shown form.
TEST(RvParaDialog, ControlsFollowTheRules)
{
    TfrmRVParaProp form;
    form.LoadParaDialog(RvParaStyle());
    form.show();
    // Hanging value typed: the left indent follows.
    form.seLeftIndent->setValue(5);
    // A first-line value typed with no direction selects the positive button.
    form.seFirstLineIndent->setValue(20);
    EXPECT_TRUE(form.rbPositive->isChecked());
    // Clicking the negative (hanging) button raises the left indent from 5 to 20.
    form.rbNegative->click();
    EXPECT_EQ(form.seLeftIndent->value(), 20);
    form.seLeftIndent->setValue(11);
    EXPECT_EQ(form.seFirstLineIndent->value(), 11);

    // Border: a width chosen while "нет" selects "одинарная"; a type turns all sides on; the internal
    // width only for double and heavier.
    form.PageControl1->setCurrentIndex(TfrmRVParaProp::BorderPage);
    // The internal width is disabled while no border type is chosen.
    EXPECT_FALSE(form.seIW->isEnabled());
    form.cmbWidth->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to run the form's handler. Index 2 means width 3.
    emit form.cmbWidth->activated(2);
    EXPECT_EQ(form.rgBorderType->choice(), int(RvBorderStyle::Single));
    // Triple needs an internal gap, so the field becomes enabled, and choosing a type turns all
    // four sides on.
    form.rgBorderType->button(int(RvBorderStyle::Triple))->click();
    EXPECT_TRUE(form.seIW->isEnabled());
    for (RvSideToolButton *b : {form.btnLeft, form.btnTop, form.btnRight, form.btnBottom})
        EXPECT_TRUE(b->isChecked());

    // Offsets through the sides dialog's hook with its captions.
    QString caption, group;
    // Replaces the modal sides dialog. It records the caption and group title and accepts with
    // four values of 3.
    form.sidesDialog = [&](const QString &c, const QString &g, RvSideValues &values) {
        caption = c;
        group = g;
        values = {3, 3, 3, 3};
        return true;
    };
    form.editOffsets();
    EXPECT_EQ(caption, QStringLiteral("Отступы"));
    EXPECT_EQ(group, QStringLiteral(" Отступы рамки "));
    // The padding edited here is saved as the background's offsets, checked at the end of the
    // test.
    form.editPadding();
    EXPECT_EQ(caption, QStringLiteral("Поля"));

    // Background: the colour dialog starts at yellow when transparent; the label names the colour.
    form.PageControl1->setCurrentIndex(TfrmRVParaProp::ColorPage);
    // The first colour cell is the transparent entry of the grid.
    form.colorCells.first()->click();
    EXPECT_EQ(form.lblColor->text(), QStringLiteral("Прозрачный"));
    QColor start;
    // Replaces the colour dialog. It records the starting colour and returns a fixed choice.
    form.colorDialog = [&](const QColor &s) {
        start = s;
        return QColor(10, 20, 30);
    };
    form.moreColors();
    EXPECT_EQ(start, QColor(Qt::yellow));
    EXPECT_EQ(form.lblColor->text(), QStringLiteral("RGB(10,20,30)"));
    // The second call starts from the colour chosen the first time, not from yellow.
    form.moreColors();
    EXPECT_EQ(start, QColor(10, 20, 30));
    RvParaStyle saved;
    form.SaveParaDialog(saved);
    EXPECT_EQ(saved.Background.Color, QColor(10, 20, 30));
    EXPECT_EQ(saved.Background.BorderOffsets, QMargins(3, 3, 3, 3));
    EXPECT_EQ(saved.Border.Style, RvBorderStyle::Triple);
    // The width index 2 chosen earlier saves as width 3.
    EXPECT_EQ(saved.Border.Width, 3);
}

// A double-click on an alignment button or on the hanging button accepts the dialog and leaves
// that button checked.
TEST(RvParaDialog, DoubleClickOnAnAlignmentClosesWithOk)
{
    for (const char *name : {"rbAlign2", "rbNegative"}) {
        SCOPED_TRACE(name);
        TfrmRVParaProp form;
        form.LoadParaDialog(RvParaStyle());
        form.show();
        // Looks the button up by object name, so a renamed widget fails here instead of crashing
        // later.
        auto *button = fontParaChild<QRadioButton>(&form, name);
        QTest::mouseDClick(button, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_TRUE(button->isChecked());
    }
}

// The real form reads the size with the default locale. Each locale is therefore installed as the
// default for its iteration.
TEST(RvFontDialog, SizeTypedWithTheSystemSeparator)
{
    for (const QLocale &locale : fontParaLocales) {
        SCOPED_TRACE(locale.name().toStdString());
        // Restored when the iteration ends, before the next locale is tried.
        FontParaDefaultLocale scope(locale);
        TfrmRVFontProp form;
        RvTextStyle style;
        style.CharSpacing = -3;
        form.LoadFontDialog(style);
        form.show();
        EXPECT_TRUE(form.rbCond->isChecked());
        // A condensed spacing loads with the condensed maximum of 20.
        EXPECT_EQ(form.seSpacing->maximum(), 20);
        form.cmbSize->setEditText(QStringLiteral("12") + locale.decimalPoint() + QStringLiteral("5"));
        // The unit combo's indexes follow the size unit values, so fsPx serves as an index.
        form.cbSizeUM->setCurrentIndex(fsPx);
        RvTextStyle saved = style;
        form.SaveFontDialog(saved);
        EXPECT_DOUBLE_EQ(saved.SpecialSize, 12.5);
        EXPECT_EQ(saved.SpecialUM, fsPx);
        EXPECT_EQ(saved.CharSpacing, -3);
        // The sample clamps a whole number typed above 100.
        form.cmbSize->setEditText(QStringLiteral("300"));
        // The form applies the sample's whole-number clamp to the edit text itself: 300 is shown
        // as 100.
        EXPECT_EQ(form.cmbSize->currentText(), QStringLiteral("100"));
        // A hover colour checks "Ссылка"; a charset not in the list is kept.
        RvTextStyle odd;
        odd.Charset = 99;
        form.LoadFontDialog(odd);
        // saved still holds the earlier style. Only the reloaded charset 99 must come back,
        // although it is not among the combo items.
        form.SaveFontDialog(saved);
        EXPECT_EQ(saved.Charset, 99);
        EXPECT_EQ(form.cmbCharset->itemText(0), QStringLiteral("(Default)"));
        // Clearing the spacing clears its direction; choosing one while empty sets 1.
        form.seSpacing->setOptionalValue(std::nullopt);
        EXPECT_FALSE(form.rbExp->isChecked() || form.rbCond->isChecked());
        // Expanded fills the empty field with 1 and lifts the maximum to 100.
        form.rbExp->click();
        EXPECT_EQ(form.seSpacing->value(), 1);
        EXPECT_EQ(form.seSpacing->maximum(), 100);
    }
}

// The sample document is filled in only when the form is shown. The sample group follows the
// current page. A hover colour and the Escape key each have their own effect.
TEST(RvFontDialog, SampleAndEscape)
{
    TfrmRVFontProp form;
    RvTextStyle style;
    style.FontName = QStringLiteral("DejaVu Sans");
    form.LoadFontDialog(style);
    // Hidden: the sample is not built.
    EXPECT_TRUE(form.rvSample->sampleDocument()->textDocument()->toPlainText().trimmed().isEmpty());
    form.show();
    const QString text = form.rvSample->sampleDocument()->textDocument()->toPlainText();
    // With no sample text given, the font name is shown between the marker strings.
    EXPECT_TRUE(text.contains(QStringLiteral(">>>   DejaVu Sans   <<<"))) << text.toStdString();
    EXPECT_NE(form.rvSample->baselineItem(), 0);
    form.setSampleText(QStringLiteral("Проба"));
    EXPECT_TRUE(form.rvSample->sampleDocument()->textDocument()->toPlainText().contains(QStringLiteral("Проба")));
    // The sample group moves to the page shown.
    form.pc->setCurrentIndex(1);
    EXPECT_TRUE(form.tsSpacing->isAncestorOf(form.gbSample));
    form.cmbHover->setColor(QColor(Qt::red));
    // Emits the signal so that the form's handler runs. A hover colour turns on the jump check
    // box.
    emit form.cmbHover->colorChanged();
    EXPECT_TRUE(form.cbJump->isChecked());
    // Escape typed into a spin box still reaches the dialog, which rejects and hides.
    QTest::keyClick(form.seShift, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

// Saves images of each dialog with representative values. Each block has its own scope, so each
// form is destroyed before the next is built.
TEST(RvFormatDialogs, Screenshots)
{
    {
        TfrmRVFontProp form;
        RvTextStyle style;
        style.FontName = QStringLiteral("DejaVu Serif");
        style.SpecialSize = 16;
        style.Style = rvfsBold | rvfsUnderline;
        style.Color = QColor(0, 0, 160);
        style.CharSpacing = -2;
        style.VShift = 40;
        style.CharScale = 150;
        form.LoadFontDialog(style);
        form.setSampleText(QStringLiteral("Образец текста"));
        form.show();
        qvtest::saveScreenshot(&form, QStringLiteral("fontprop-font"));
        form.pc->setCurrentIndex(1);
        // The second image of the font dialog shows the spacing page.
        qvtest::saveScreenshot(&form, QStringLiteral("fontprop-spacing"));
    }
    {
        TfrmRVParaProp form;
        RvParaStyle style;
        style.LeftIndent = 40;
        style.FirstIndent = -20;
        style.SpaceBefore = 10;
        style.Alignment = RvAlignment::Justify;
        style.LineSpacing = 150;
        style.Border.Style = RvBorderStyle::Double;
        style.Border.Width = 2;
        style.Border.InternalWidth = 2;
        style.Border.Color = QColor(160, 0, 0);
        style.Border.VisibleBorders = rvsLeft | rvsTop | rvsBottom;
        style.Border.BorderOffsets = QMargins(4, 4, 4, 4);
        style.Background.Color = QColor(255, 255, 192);
        style.Background.BorderOffsets = QMargins(8, 8, 8, 8);
        form.LoadParaDialog(style);
        form.show();
        // Main page image, then the border page and the colour page of the same loaded style.
        qvtest::saveScreenshot(&form, QStringLiteral("paraprop-main"));
        form.PageControl1->setCurrentIndex(TfrmRVParaProp::BorderPage);
        qvtest::saveScreenshot(&form, QStringLiteral("paraprop-border"));
        form.PageControl1->setCurrentIndex(TfrmRVParaProp::ColorPage);
        qvtest::saveScreenshot(&form, QStringLiteral("paraprop-color"));
    }
    {
        TfrmQELRVSides dialog;
        dialog.setWindowTitle(QStringLiteral("Отступы"));
        dialog.setGroupCaption(QStringLiteral(" Отступы рамки "));
        // Three sides set and the right side unset, so the box shows unchecked in the image.
        dialog.SetValues(1, 2, 3, 0, true, true, true, false);
        dialog.show();
        qvtest::saveScreenshot(&dialog, QStringLiteral("sides"));
    }
}
