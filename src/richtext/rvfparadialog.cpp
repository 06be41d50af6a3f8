/*
 * Builds the paragraph-properties form on top of the border form's widgets and keeps the values in
 * RvParaDialogState. The widgets show most fields. Offsets, padding and background live only in
 * m_work and change through sub-dialogs and colour cells. A user edit either refreshes the samples
 * (changed) or runs a rule: state() reads the widgets over a copy of m_work, the rule adjusts the
 * copy, and setState writes it back with m_loading set so that the signals it fires return early.
 * LoadParaDialog and SaveParaDialog move a RvParaStyle in and out through the free functions of
 * the same names.
 */
#include "richtext/rvfparadialog.h"

#include "richtext/rvfdialogparts.h"
#include "richtext/rvfsampleview.h"

#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Builds an 18 x 18 icon with a grey-outlined square in the colour. An invalid colour gives a
// white square crossed by a red diagonal, so a "no colour" cell still has a visible mark.
QIcon paraPropSwatch(const QColor &color)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::gray);
    if (color.isValid()) {
        p.setBrush(color);
        p.drawRect(0, 0, 17, 17);
    } else {
        p.setBrush(Qt::white);
        p.drawRect(0, 0, 17, 17);
        p.setPen(Qt::red);
        p.drawLine(1, 16, 16, 1);
    }
    return QIcon(pixmap);
}
} // namespace

// build() has to run first, because the hooks, key filtering and event filters below use the
// widgets it creates.
TfrmRVParaProp::TfrmRVParaProp(QWidget *parent) : TfrmQELRVBorder(parent)
{
    setWindowTitle(tr("Свойства абзаца"));
    resize(470, 440);
    build();
    // The default sides hook runs a modal sides dialog on a copy and writes the values back only
    // on OK. On cancel it returns false and leaves the values untouched.
    sidesDialog = [this](const QString &caption, const QString &group, RvSideValues &values) {
        TfrmQELRVSides dialog(this);
        dialog.setWindowTitle(caption);
        dialog.setGroupCaption(group);
        dialog.setSideValues(values);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        values = dialog.sideValues();
        return true;
    };
    // QColorDialog::getColor returns an invalid colour when cancelled, which moreColors treats as
    // "no change".
    colorDialog = [this](const QColor &start) { return QColorDialog::getColor(start, this); };
    filterChildKeys();
    // The filter lets a double click on an alignment or first-line radio button choose it and
    // close the form (see eventFilter).
    for (QAbstractButton *button : rgAlignment->buttons() + rgFirst->buttons())
        button->installEventFilter(this);
}

void TfrmRVParaProp::build()
{
    buildMainPage();
    buildBorderPage();
    buildColorPage();
    // currentChanged does not fire for the tab that is current at start, so pageShown(MainPage) is
    // called by hand at the end to set the side buttons and samples.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmRVParaProp::pageShown);
    // Checking a side counts as touching the border and runs rvParaBorderTouched, which may change
    // other fields. Unchecking only refreshes. Clicks caused by setState are ignored.
    connect(this, &TfrmQELRVBorder::sideClicked, this, [this](RvSideToolButton *button) {
        if (m_loading)
            return;
        if (button->isChecked())
            applyRule(rvParaBorderTouched);
        else
            changed();
    });
    pageShown(MainPage);
}

void TfrmRVParaProp::buildMainPage()
{
    PageControl1->setTabText(MainPage, tr("Основные"));
    auto *layout = new QVBoxLayout(TabSheet1);
    auto *row = new QHBoxLayout;

    auto *gbIndents = rvfNamed(new QGroupBox(tr(" Отступы ")), "gbIndents");
    auto *il = new QGridLayout(gbIndents);
    seLeftIndent = rvfNamed(new RvEmptySpinBox(0, 1000), "seLeftIndent");
    seRightIndent = rvfNamed(new RvEmptySpinBox(0, 1000), "seRightIndent");
    seFirstLineIndent = rvfNamed(new RvEmptySpinBox(0, 100), "seFirstLineIndent");
    rbPositive = rvfNamed(new QRadioButton(tr("&Отступ")), "rbPositive");
    rbNegative = rvfNamed(new QRadioButton(tr("В&ыступ")), "rbNegative");
    rgFirst = new RvRadioGroup(this);
    // The button ids are the firstDir values that state() reads through rgFirst->choice().
    rgFirst->addButton(rbPositive, rvfdIndent);
    rgFirst->addButton(rbNegative, rvfdHanging);
    il->addWidget(rvfBuddyLabel(tr("С&лева:"), seLeftIndent), 0, 0);
    il->addWidget(seLeftIndent, 0, 1);
    il->addWidget(rvfBuddyLabel(tr("С&права:"), seRightIndent), 1, 0);
    il->addWidget(seRightIndent, 1, 1);
    il->addWidget(rvfBuddyLabel(tr("П&ервая строка:"), seFirstLineIndent), 2, 0);
    il->addWidget(seFirstLineIndent, 2, 1);
    il->addWidget(rbPositive, 3, 0);
    il->addWidget(rbNegative, 3, 1);
    row->addWidget(gbIndents);

    gbAlignment = rvfNamed(new QGroupBox(tr(" Выравнивание ")), "gbAlignment");
    auto *al = new QVBoxLayout(gbAlignment);
    rgAlignment = new RvRadioGroup(this);
    // Each button's id is its list index (0 left, 1 right, 2 centre, 3 justify), which is the
    // alignment value stored in the state.
    const QStringList alignments = {tr("вл&ево"), tr("впр&аво"), tr("по &центру"), tr("по &ширине")};
    for (int i = 0; i < alignments.size(); ++i) {
        auto *rb = new QRadioButton(alignments[i]);
        rb->setObjectName(QStringLiteral("rbAlign%1").arg(i));
        rgAlignment->addButton(rb, i);
        al->addWidget(rb);
    }
    row->addWidget(gbAlignment);
    layout->addLayout(row);

    auto *gbSpacing = rvfNamed(new QGroupBox(tr(" Интервал ")), "gbSpacing");
    auto *sl = new QGridLayout(gbSpacing);
    seSpaceBefore = rvfNamed(new RvEmptySpinBox(0, 100), "seSpaceBefore");
    seSpaceAfter = rvfNamed(new RvEmptySpinBox(0, 100), "seSpaceAfter");
    cmbLineSpacing = rvfNamed(new QComboBox, "cmbLineSpacing");
    cmbLineSpacing->addItems({tr("Одинарный"), tr("Полуторный"), tr("Двойной"), tr("Множитель")});
    seLineSpacingValue = rvfNamed(new QDoubleSpinBox, "seLineSpacingValue");
    seLineSpacingValue->setRange(0.5, 100); // 0.5 stands for "empty"
    seLineSpacingValue->setSingleStep(0.5);
    seLineSpacingValue->setDecimals(2);
    // At the minimum of 0.5 the box shows a blank, and state() maps that value to no value
    // (nullopt).
    seLineSpacingValue->setSpecialValueText(QStringLiteral(" "));
    seLineSpacingValue->setValue(0.5);
    sl->addWidget(rvfBuddyLabel(tr("П&еред:"), seSpaceBefore), 0, 0);
    sl->addWidget(seSpaceBefore, 0, 1);
    sl->addWidget(rvfBuddyLabel(tr("&Междустрочный:"), cmbLineSpacing), 0, 2);
    sl->addWidget(cmbLineSpacing, 0, 3);
    sl->addWidget(rvfBuddyLabel(tr("П&осле:"), seSpaceAfter), 1, 0);
    sl->addWidget(seSpaceAfter, 1, 1);
    sl->addWidget(rvfBuddyLabel(tr("&значение:"), seLineSpacingValue), 1, 2);
    sl->addWidget(seLineSpacingValue, 1, 3);
    layout->addWidget(gbSpacing);

    auto *gbParaSample = rvfNamed(new QGroupBox(tr(" Образец ")), "gbParaSample");
    auto *pl = new QVBoxLayout(gbParaSample);
    rvPara = rvfNamed(new RvfSampleView, "rvPara");
    rvPara->setMinimumHeight(110);
    pl->addWidget(rvPara);
    layout->addWidget(gbParaSample, 1);

    // These fields only refresh the samples. The left and first-line indents below go through
    // rules instead, because an edit there can change other fields.
    for (RvEmptySpinBox *spin : {seRightIndent, seSpaceBefore, seSpaceAfter})
        connect(spin, &QSpinBox::valueChanged, this, &TfrmRVParaProp::changed);
    connect(seLeftIndent, &QSpinBox::valueChanged, this, [this] { applyRule(rvParaLeftIndentEdited); });
    connect(seFirstLineIndent, &QSpinBox::valueChanged, this, [this] { applyRule(rvParaFirstIndentEdited); });
    connect(rgFirst, &QButtonGroup::idClicked, this,
            [this](int dir) { applyRule([dir](RvParaDialogState &s) { rvParaFirstDirChosen(s, dir); }); });
    connect(rgAlignment, &QButtonGroup::idClicked, this, &TfrmRVParaProp::changed);
    connect(cmbLineSpacing, &QComboBox::currentIndexChanged, this, &TfrmRVParaProp::changed);
    // Typing a multiplier above the empty value switches the line-spacing kind to "Множитель".
    // While setState loads values this is skipped, so a loaded kind is not overridden.
    connect(seLineSpacingValue, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!m_loading && seLineSpacingValue->value() > 0.5)
            cmbLineSpacing->setCurrentIndex(rvlsMultiple);
        changed();
    });
}

// Reuses the base form's gbSettings group and appends the internal-width box and the offsets
// button. The shared border sample gets its first slot here.
void TfrmRVParaProp::buildBorderPage()
{
    PageControl1->setTabText(BorderPage, tr(" Рамка "));
    auto *layout = new QVBoxLayout(TabSheet2);
    auto *row = new QHBoxLayout;
    gbBorderType = rvfNamed(new QGroupBox(tr(" Тип рамки ")), "gbBorderType");
    auto *tl = new QVBoxLayout(gbBorderType);
    rgBorderType = new RvRadioGroup(this);
    const QStringList types = {tr("&нет"),     tr("&одинарная"),  tr("&двойная"),
                               tr("т&ройная"), tr("&внутренняя"), tr("вн&ешняя")};
    for (int i = 0; i < types.size(); ++i) {
        auto *rb = new QRadioButton(types[i]);
        rb->setObjectName(QStringLiteral("rbBorder%1").arg(i));
        rgBorderType->addButton(rb, i);
        tl->addWidget(rb);
    }
    row->addWidget(gbBorderType);

    // gbSettings' layout is cast to QFormLayout without a check, so it must be a form layout for
    // the addRow calls below.
    auto *settings = static_cast<QFormLayout *>(gbSettings->layout());
    seIW = rvfNamed(new RvEmptySpinBox(1, 10), "seIW");
    settings->addRow(tr("&Интервал:"), seIW);
    btnOffsets = rvfNamed(new QPushButton(tr("Отс&тупы...")), "btnOffsets");
    settings->addRow(btnOffsets);
    row->addWidget(gbSettings, 1);
    layout->addLayout(row);
    // m_sampleSlots holds one host layout per page, 0 for the border page and 1 for the colour
    // page. Only one gbSample exists, and pageShown moves it between them.
    m_sampleSlots[0] = new QVBoxLayout;
    layout->addLayout(m_sampleSlots[0], 1);
    m_sampleSlots[0]->addWidget(gbSample);

    connect(rgBorderType, &QButtonGroup::idClicked, this,
            [this](int type) { applyRule([type](RvParaDialogState &s) { rvParaBorderTypeChosen(s, type); }); });
    connect(cmbColor, &RvColorCombo::colorChanged, this, [this] { applyRule(rvParaBorderTouched); });
    // activated fires only on a user choice, not when setState calls setCurrentIndex.
    connect(cmbWidth, &QComboBox::activated, this, [this] { applyRule(rvParaBorderTouched); });
    connect(seIW, &QSpinBox::valueChanged, this, &TfrmRVParaProp::changed);
    connect(btnOffsets, &QPushButton::clicked, this, &TfrmRVParaProp::editOffsets);
}

// Added as the third tab, so its index matches ColorPage (2).
void TfrmRVParaProp::buildColorPage()
{
    TabSheet3 = rvfNamed(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet3, tr(" Цвет "));
    auto *layout = new QVBoxLayout(TabSheet3);
    auto *gbColor = rvfNamed(new QGroupBox(tr(" Цвет заливки ")), "gbColor");
    auto *cl = new QHBoxLayout(gbColor);
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    const auto colors = rvBackgroundColorGrid();
    for (int i = 0; i < colors.size(); ++i) {
        auto *cell = new QToolButton;
        cell->setObjectName(QStringLiteral("color%1").arg(i));
        cell->setIcon(paraPropSwatch(colors[i].first));
        cell->setToolTip(colors[i].second);
        cell->setCheckable(true);
        cell->setAutoRaise(true);
        // Eight cells per row: for example cell 10 lands at row 1, column 2.
        grid->addWidget(cell, i / 8, i % 8);
        colorCells.append(cell);
        const QColor color = colors[i].first;
        // A cell writes straight into m_work, because no widget holds the background. It then
        // re-checks the cells and refreshes the samples rather than going through applyRule.
        connect(cell, &QToolButton::clicked, this, [this, color] {
            rvParaBackgroundChosen(m_work, color);
            showBackground();
            changed();
        });
    }
    cl->addLayout(grid);
    cl->setAlignment(grid, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    lblColor = rvfNamed(new QLabel, "lblColor");
    btnColor = rvfNamed(new QPushButton(tr("&Больше цветов...")), "btnColor");
    btnPadding = rvfNamed(new QPushButton(tr("Отс&тупы...")), "btnPadding");
    right->addWidget(lblColor);
    right->addWidget(btnColor);
    right->addWidget(btnPadding);
    right->addStretch();
    cl->addLayout(right, 1);
    layout->addWidget(gbColor);
    m_sampleSlots[1] = new QVBoxLayout;
    layout->addLayout(m_sampleSlots[1], 1);
    connect(btnColor, &QPushButton::clicked, this, &TfrmRVParaProp::moreColors);
    connect(btnPadding, &QPushButton::clicked, this, &TfrmRVParaProp::editPadding);
}

// Moves the single gbSample into the slot of the border or colour page when one of them is shown.
// On the main page it stays where it was. The side buttons are visible only on the border page.
void TfrmRVParaProp::pageShown(int page)
{
    const bool border = page == BorderPage;
    if (page == BorderPage || page == ColorPage) {
        // Adding a widget that already sits in another layout reparents it into this one.
        m_sampleSlots[border ? 0 : 1]->addWidget(gbSample);
        gbSample->show(); // a moved widget would otherwise show only after the event loop ran
    }
    for (RvSideToolButton *button : {btnLeft, btnRight, btnTop, btnBottom})
        button->setVisible(border);
    UpdateParaSample();
    UpdateBorderSample();
}

bool TfrmRVParaProp::sideKeysActive() const
{
    return PageControl1->currentIndex() == BorderPage;
}

// Starts from m_work, so offsets, padding and background carry over, then overlays every value the
// widgets show. Empty boxes give nullopt.
RvParaDialogState TfrmRVParaProp::state() const
{
    RvParaDialogState s = m_work;
    s.leftIndent = seLeftIndent->optionalValue();
    s.rightIndent = seRightIndent->optionalValue();
    s.firstIndent = seFirstLineIndent->optionalValue();
    s.firstDir = rgFirst->choice();
    s.alignment = rgAlignment->choice();
    s.spaceBefore = seSpaceBefore->optionalValue();
    s.spaceAfter = seSpaceAfter->optionalValue();
    s.lineSpacing = cmbLineSpacing->currentIndex();
    s.lineSpacingValue =
        seLineSpacingValue->value() > 0.5 ? std::optional<double>(seLineSpacingValue->value()) : std::nullopt;
    s.borderType = rgBorderType->choice();
    s.borderColor = cmbColor->color();
    s.widthIndex = cmbWidth->currentIndex();
    s.internalWidth = seIW->optionalValue();
    // The buttons are listed top, left, right, bottom so that index i lines up with s.sides[i].
    RvSideToolButton *const buttons[4] = {btnTop, btnLeft, btnRight, btnBottom}; // RvSideIndex order
    for (int i = 0; i < 4; ++i)
        s.sides[i] = {buttons[i]->isChecked(), buttons[i]->isMixed()};
    return s;
}

void TfrmRVParaProp::setState(const RvParaDialogState &s)
{
    // The previous flag is saved and restored rather than reset to false, so a setState nested
    // inside another load keeps the outer load's guard. The samples are redrawn only after the
    // guard is lifted.
    const bool loading = m_loading;
    m_loading = true;
    m_work = s;
    seLeftIndent->setOptionalValue(s.leftIndent);
    seRightIndent->setOptionalValue(s.rightIndent);
    seFirstLineIndent->setOptionalValue(s.firstIndent);
    rgFirst->setChoice(s.firstDir);
    rgAlignment->setChoice(s.alignment);
    seSpaceBefore->setOptionalValue(s.spaceBefore);
    seSpaceAfter->setOptionalValue(s.spaceAfter);
    cmbLineSpacing->setCurrentIndex(s.lineSpacing);
    seLineSpacingValue->setValue(s.lineSpacingValue.value_or(0.5));
    rgBorderType->setChoice(s.borderType);
    // Internal width applies only to border types from RvBorderStyle::Double upward. changed()
    // keeps the same rule when the type is clicked.
    seIW->setEnabled(s.borderType >= static_cast<int>(RvBorderStyle::Double));
    cmbColor->setColor(s.borderColor);
    // The width combo draws its lines in the border colour, or in black when no valid colour is
    // set.
    cmbWidth->setLineColor(s.borderColor && s.borderColor->isValid() ? *s.borderColor : QColor(Qt::black));
    cmbWidth->setCurrentIndex(s.widthIndex);
    seIW->setOptionalValue(s.internalWidth);
    RvSideToolButton *const buttons[4] = {btnTop, btnLeft, btnRight, btnBottom}; // RvSideIndex order
    for (int i = 0; i < 4; ++i)
        buttons[i]->setSideState(s.sides[i].down, s.sides[i].flat);
    showBackground();
    m_loading = loading;
    UpdateParaSample();
    UpdateBorderSample();
}

// Checks each cell whose colour equals the stored background. Invalid matches invalid, and valid
// colours compare by rgb(), which ignores alpha. With no background set, no cell is checked and
// the label is empty.
void TfrmRVParaProp::showBackground()
{
    const auto colors = rvBackgroundColorGrid();
    for (int i = 0; i < colorCells.size(); ++i) {
        const QColor &c = colors[i].first;
        const bool same = m_work.backgroundSet && c.isValid() == m_work.background.isValid() &&
                          (!c.isValid() || c.rgb() == m_work.background.rgb());
        colorCells[i]->setChecked(same);
    }
    lblColor->setText(m_work.backgroundSet ? rvBackgroundColorName(m_work.background) : QString());
}

// Does nothing while loading, because setState itself triggers the connected signals and would
// otherwise re-enter the rule.
void TfrmRVParaProp::applyRule(const std::function<void(RvParaDialogState &)> &rule)
{
    if (m_loading)
        return;
    RvParaDialogState s = state();
    rule(s);
    setState(s);
}

void TfrmRVParaProp::changed()
{
    if (m_loading)
        return;
    // The type may have changed without a rule, so the internal-width enable state is recomputed
    // here too.
    seIW->setEnabled(rgBorderType->choice() >= static_cast<int>(RvBorderStyle::Double));
    UpdateParaSample();
    UpdateBorderSample();
}

// Starts from the current state so that any field the free loader leaves alone keeps its value.
// The :: prefix calls the free function, not this member.
void TfrmRVParaProp::LoadParaDialog(const RvParaStyle &style)
{
    RvParaDialogState s = state();
    ::LoadParaDialog(style, s);
    setState(s);
}

void TfrmRVParaProp::SaveParaDialog(RvParaStyle &style)
{
    ::SaveParaDialog(state(), style);
}

// Edits a copy of the offsets. Only on OK are they stored, and the border counts as touched, as
// with a side click.
void TfrmRVParaProp::editOffsets()
{
    RvSideValues values = m_work.offsets;
    if (!sidesDialog(tr("Отступы"), tr(" Отступы рамки "), values))
        return;
    applyRule([values](RvParaDialogState &s) {
        s.offsets = values;
        rvParaBorderTouched(s);
    });
}

void TfrmRVParaProp::editPadding()
{
    RvSideValues values = m_work.padding;
    if (!sidesDialog(tr("Поля"), tr("Поля"), values))
        return;
    applyRule([values](RvParaDialogState &s) { s.padding = values; });
}

void TfrmRVParaProp::moreColors()
{
    // Without a valid background, the colour dialog opens on yellow.
    const QColor start = m_work.backgroundSet && m_work.background.isValid() ? m_work.background : QColor(Qt::yellow);
    const QColor chosen = colorDialog(start);
    if (!chosen.isValid())
        return;
    rvParaBackgroundChosen(m_work, chosen);
    showBackground();
    changed();
}

// Skipped while hidden; showEvent redraws once shown. The sample sheet uses small grey Arial text.
// The middle paragraph uses para style 1 and the two around it style 0, so the edited layout
// stands out between neutral paragraphs.
void TfrmRVParaProp::UpdateParaSample()
{
    if (!isVisible())
        return;
    const RvParaDialogState s = state();
    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Arial");
    sheet.TextStyles[0].SpecialSize = 6;
    sheet.TextStyles[0].Color = QColor(96, 96, 96);
    sheet.ParaStyles.append(rvParaSampleStyle(s));
    const QStringList texts = rvfParagraphSampleTexts();
    rvPara->showParagraphs(sheet, {{texts.value(0), 0}, {texts.value(1), 1}, {texts.value(2), 0}});
}

void TfrmRVParaProp::UpdateBorderSample()
{
    if (!isVisible())
        return;
    // Overwrites paragraph style 1 of the shared sample sheet rvs with the border-only style built
    // from the current state.
    rvs.ParaStyles[1] = rvBorderSampleStyle(state());
    rv->showCellSample(rvs, 1, {{rvfParagraphSampleTexts().value(1), 0}});
}

// Both samples skip updates while hidden, so they are rebuilt here once the form appears.
void TfrmRVParaProp::showEvent(QShowEvent *event)
{
    TfrmQELRVBorder::showEvent(event);
    UpdateParaSample();
    UpdateBorderSample();
}

// A double click on an alignment or first-line radio button clicks it and then accepts the form.
// The event is consumed so the button does not handle it again.
bool TfrmRVParaProp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && (rgAlignment->buttons().contains(button) || rgFirst->buttons().contains(button))) {
            button->click();
            accept();
            return true;
        }
    }
    return TfrmQELRVBorder::eventFilter(watched, event);
}
