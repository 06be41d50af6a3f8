/*
 * Lays out the font-properties dialog as a font tab and a spacing tab, with one sample group box
 * that moves to whichever tab is shown. state() reads every widget into an RvFontDialogState, and
 * setState() writes one back. The rules live in free functions that take that state: loading and
 * saving a text style, direction choices, value edits, the shown event and the sample. So each
 * handler reads the state, lets a function adjust it, writes it back and redraws the sample.
 * m_loading silences the change handlers while the dialog writes its own widgets.
 */
#include "richtext/rvffontdialog.h"

#include "richtext/rvfdialogparts.h"
#include "richtext/rvfsampleview.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmRVFontProp::TfrmRVFontProp(QWidget *parent) : TfrmQELRVBase(parent)
{
    setWindowTitle(tr("Свойства шрифта"));
    build();
    resize(500, 460);
    // Filters go on the dialog and on the children that exist after build(), so Escape and Enter
    // are seen whichever child has focus.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

void TfrmRVFontProp::build()
{
    auto *layout = new QVBoxLayout(this);
    pc = rvfNamed(new QTabWidget, "pc");
    layout->addWidget(pc);

    // ---- font ----
    tsFont = rvfNamed(new QWidget, "tsFont");
    auto *fl = new QVBoxLayout(tsFont);
    auto *grid = new QGridLayout;
    cmbFont = rvfNamed(new QComboBox, "cmbFont");
    cmbFont->setEditable(true);
    cmbFont->addItems(QFontDatabase::families());
    // NoInsert keeps typed names out of the list; the typed text still becomes the font name.
    cmbFont->setInsertPolicy(QComboBox::NoInsert);
    cmbSize = rvfNamed(new QComboBox, "cmbSize");
    cmbSize->setEditable(true);
    cmbSize->setInsertPolicy(QComboBox::NoInsert);
    cbSizeUM = rvfNamed(new QComboBox, "cbSizeUM");
    cbSizeUM->addItems({tr("поинтов (pt)"), tr("пикселей (px)"), tr("пиков (pc)"), tr("дюймов (in)"),
                        tr("сантиметров (cm)"), tr("миллиметров (mm)"), tr("элементов (em)"), tr("иксов (ex)"),
                        tr("процентов (%)")});
    cbFamilyInherit = rvfNamed(new QCheckBox(QStringLiteral("inherit")), "cbFamilyInherit");
    cbSizeInherit = rvfNamed(new QCheckBox(QStringLiteral("inherit")), "cbSizeInherit");
    cmbCharset = rvfNamed(new QComboBox, "cmbCharset");
    // Each entry carries the charset number as its data, which state() reads and setState()
    // searches by.
    for (const auto &[number, name] : rvCharsetList())
        cmbCharset->addItem(name, number);
    cmbColor = rvfNamed(new RvColorCombo, "cmbColor");
    cmbHover = rvfNamed(new RvColorCombo, "cmbHover");
    cmbHover->setAutoCaption(tr("Нет"));

    grid->addWidget(rvfBuddyLabel(tr("&Шрифт:"), cmbFont), 0, 0);
    grid->addWidget(cmbFont, 0, 1, 1, 2);
    grid->addWidget(cbFamilyInherit, 0, 3);
    grid->addWidget(rvfBuddyLabel(tr("&Размер:"), cmbSize), 1, 0);
    grid->addWidget(cmbSize, 1, 1);
    grid->addWidget(cbSizeUM, 1, 2);
    grid->addWidget(cbSizeInherit, 1, 3);
    grid->addWidget(rvfBuddyLabel(tr("&Кодировка"), cmbCharset), 2, 0);
    grid->addWidget(cmbCharset, 2, 1, 1, 2);
    grid->addWidget(rvfBuddyLabel(tr("&Цвет:"), cmbColor), 3, 0);
    grid->addWidget(cmbColor, 3, 1);
    grid->addWidget(rvfBuddyLabel(tr("Цвет сс&ылки:"), cmbHover), 4, 0);
    grid->addWidget(cmbHover, 4, 1);
    grid->setColumnStretch(1, 1);
    fl->addLayout(grid);

    auto *gbStyle = rvfNamed(new QGroupBox(tr(" Начертание ")), "gbStyle");
    auto *sl = new QGridLayout(gbStyle);
    cbB = rvfNamed(new QCheckBox(tr("&Полужирный")), "cbB");
    cbI = rvfNamed(new QCheckBox(tr("К&урсив")), "cbI");
    cbAC = rvfNamed(new QCheckBox(tr("&Все прописные")), "cbAC");
    cbJump = rvfNamed(new QCheckBox(tr("Сс&ылка")), "cbJump");
    cbLine = rvfNamed(new QComboBox, "cbLine");
    cbLine->addItems({tr("Нет"), tr("Подчеркивание"), tr("Зачеркивание"), tr("Надчеркивание")});
    sl->addWidget(cbB, 0, 0);
    sl->addWidget(cbI, 1, 0);
    sl->addWidget(cbAC, 2, 0);
    sl->addWidget(rvfBuddyLabel(tr("П&одчеркивание:"), cbLine), 0, 1);
    sl->addWidget(cbLine, 1, 1);
    sl->addWidget(cbJump, 2, 1);
    fl->addWidget(gbStyle);
    // Each tab gets an empty layout slot; moveSample() puts the shared sample group box into the
    // slot of the shown tab.
    m_sampleSlots[0] = new QVBoxLayout;
    fl->addLayout(m_sampleSlots[0]);
    fl->addStretch();
    pc->addTab(tsFont, tr(" Шрифт "));

    // ---- spacing ----
    tsSpacing = rvfNamed(new QWidget, "tsSpacing");
    auto *il = new QVBoxLayout(tsSpacing);
    auto *gbSpacing = rvfNamed(new QGroupBox(tr(" Интервал ")), "gbSpacing");
    auto *spl = new QGridLayout(gbSpacing);
    rbExp = rvfNamed(new QRadioButton(tr("&Разреженный")), "rbExp");
    rbCond = rvfNamed(new QRadioButton(tr("&Уплотненный")), "rbCond");
    rgSpacing = new RvRadioGroup(this);
    // The button ids are the direction constants, so choice() returns a direction, or -1 when none
    // is checked.
    rgSpacing->addButton(rbExp, rvsdExpanded);
    rgSpacing->addButton(rbCond, rvsdCondensed);
    // Range 0 to 100 with -1 as "empty"; setState() later sets the maximum from the spacing
    // direction.
    seSpacing = rvfNamed(new RvEmptySpinBox(0, 100), "seSpacing");
    spl->addWidget(rbExp, 0, 0);
    spl->addWidget(rbCond, 1, 0);
    spl->addWidget(rvfBuddyLabel(tr("&Значение:"), seSpacing), 0, 1);
    spl->addWidget(seSpacing, 0, 2);
    il->addWidget(gbSpacing);

    auto *gbShift = rvfNamed(new QGroupBox(tr(" Смещение ")), "gbShift");
    auto *shl = new QGridLayout(gbShift);
    rbUp = rvfNamed(new QRadioButton(tr("В&верх")), "rbUp");
    rbDown = rvfNamed(new QRadioButton(tr("В&низ")), "rbDown");
    rgShift = new RvRadioGroup(this);
    rgShift->addButton(rbUp, rvshUp);
    rgShift->addButton(rbDown, rvshDown);
    seShift = rvfNamed(new RvEmptySpinBox(0, 500), "seShift");
    seShift->setSuffix(QStringLiteral(" %"));
    shl->addWidget(rbUp, 0, 0);
    shl->addWidget(rbDown, 1, 0);
    shl->addWidget(rvfBuddyLabel(tr("&Смещение:"), seShift), 0, 1);
    shl->addWidget(seShift, 0, 2);
    il->addWidget(gbShift);

    auto *gbScale = rvfNamed(new QGroupBox(tr(" Горизонтальный масштаб ")), "gbScale");
    auto *scl = new QHBoxLayout(gbScale);
    // Range 20 to 500 percent, with 19 meaning empty.
    seCharScale = rvfNamed(new RvEmptySpinBox(20, 500), "seCharScale");
    seCharScale->setSuffix(QStringLiteral(" %"));
    scl->addWidget(rvfBuddyLabel(tr("&Масштаб:"), seCharScale));
    scl->addWidget(seCharScale);
    scl->addStretch();
    il->addWidget(gbScale);
    m_sampleSlots[1] = new QVBoxLayout;
    il->addLayout(m_sampleSlots[1]);
    il->addStretch();
    pc->addTab(tsSpacing, tr(" Интервал "));

    // ---- sample ----
    gbSample = rvfNamed(new QGroupBox(tr(" Образец ")), "gbSample");
    auto *sample = new QVBoxLayout(gbSample);
    rvSample = rvfNamed(new RvfSampleView, "rvSample");
    rvSample->setFixedHeight(96);
    sample->addWidget(rvSample);
    m_sampleSlots[0]->addWidget(gbSample);
    connect(pc, &QTabWidget::currentChanged, this, &TfrmRVFontProp::moveSample);

    layout->addWidget(rvfOkCancel(this, QStringLiteral("OK"), btnOk, btnCancel));

    // ---- events ----
    connect(cmbFont, &QComboBox::currentTextChanged, this, [this](const QString &family) {
        // While loading, the size list is not rebuilt here, because setState() calls fillSizes()
        // itself after changing the font.
        if (!m_loading)
            fillSizes(family);
        changed();
    });
    connect(cmbSize, &QComboBox::editTextChanged, this, &TfrmRVFontProp::changed);
    for (QComboBox *combo : {cbSizeUM, cmbCharset, cbLine})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfrmRVFontProp::changed);
    for (QCheckBox *box : {cbB, cbI, cbAC, cbJump, cbFamilyInherit, cbSizeInherit})
        connect(box, &QCheckBox::toggled, this, &TfrmRVFontProp::changed);
    connect(cmbColor, &RvColorCombo::colorChanged, this, &TfrmRVFontProp::changed);
    connect(cmbHover, &RvColorCombo::colorChanged, this, [this] {
        // Choosing a hover colour turns the link style on.
        cbJump->setChecked(true);
        changed();
    });
    connect(rgSpacing, &QButtonGroup::idClicked, this, [this](int dir) {
        if (m_loading)
            return;
        // setState() runs under m_loading, so the spin signals it causes (new maximum, new value)
        // do not re-enter these handlers.
        RvFontDialogState s = state();
        rvFontSpacingDirChosen(s, dir);
        setState(s);
        UpdateFontSample();
    });
    connect(rgShift, &QButtonGroup::idClicked, this, [this](int dir) {
        if (m_loading)
            return;
        RvFontDialogState s = state();
        rvFontShiftDirChosen(s, dir);
        setState(s);
        UpdateFontSample();
    });
    for (RvEmptySpinBox *spin : {seSpacing, seShift, seCharScale})
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (m_loading)
                return;
            RvFontDialogState s = state();
            rvFontValuesEdited(s);
            // The state is written back only when the edit changed a direction, so the spin being
            // typed into is not rewritten on every keystroke.
            if (s.spacingDir != rgSpacing->choice() || s.shiftDir != rgShift->choice())
                setState(s);
            UpdateFontSample();
        });
}

void TfrmRVFontProp::fillSizes(const QString &family)
{
    // The typed size is saved because clearing the combo would wipe it.
    const QString text = cmbSize->currentText();
    // Scalable families get the standard sizes; other families get their own point sizes, or the
    // standard sizes when they list none.
    QList<int> sizes = QFontDatabase::isSmoothlyScalable(family) || QFontDatabase::isScalable(family)
                           ? QFontDatabase::standardSizes()
                           : QFontDatabase::pointSizes(family);
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    // The flag is saved and restored rather than cleared, so a call from inside setState() stays
    // in loading mode.
    const bool loading = m_loading;
    m_loading = true;
    cmbSize->clear();
    for (int size : sizes)
        cmbSize->addItem(QString::number(size));
    cmbSize->setEditText(text);
    m_loading = loading;
}

RvFontDialogState TfrmRVFontProp::state() const
{
    RvFontDialogState s;
    s.fontName = cmbFont->currentText();
    s.sizeText = cmbSize->currentText();
    s.sizeUnit = cbSizeUM->currentIndex();
    s.nameInherit = cbFamilyInherit->isChecked();
    s.sizeInherit = cbSizeInherit->isChecked();
    // With no charset chosen, the state's charset keeps its default.
    if (cmbCharset->currentIndex() >= 0)
        s.charset = cmbCharset->currentData().toInt();
    s.color = cmbColor->color();
    s.hoverColor = cmbHover->color();
    s.bold = cbB->isChecked();
    s.italic = cbI->isChecked();
    s.allCaps = cbAC->isChecked();
    s.line = cbLine->currentIndex();
    s.jump = cbJump->isChecked();
    s.spacingDir = rgSpacing->choice();
    s.spacing = seSpacing->optionalValue();
    s.shiftDir = rgShift->choice();
    s.shift = seShift->optionalValue();
    s.charScale = seCharScale->optionalValue();
    s.sampleText = m_sampleText;
    return s;
}

void TfrmRVFontProp::setState(const RvFontDialogState &s)
{
    const bool loading = m_loading;
    m_loading = true;
    // The font is only touched when the name differs, so the size list is not rebuilt needlessly.
    // An unknown name selects no entry, but it stays as the edit text.
    if (cmbFont->currentText() != s.fontName) {
        const int index = cmbFont->findText(s.fontName, Qt::MatchFixedString);
        cmbFont->setCurrentIndex(index);
        cmbFont->setEditText(s.fontName);
        fillSizes(s.fontName);
    }
    cmbSize->setEditText(s.sizeText);
    cbSizeUM->setCurrentIndex(s.sizeUnit);
    cbFamilyInherit->setChecked(s.nameInherit);
    cbSizeInherit->setChecked(s.sizeInherit);
    if (!s.charset) {
        cmbCharset->setCurrentIndex(-1);
    } else {
        int index = cmbCharset->findData(*s.charset);
        // The unknown number is added under a "(number)" caption so that saving returns it
        // unchanged.
        if (index < 0) { // a number not in the list is kept
            cmbCharset->addItem(QStringLiteral("(%1)").arg(*s.charset), *s.charset);
            index = cmbCharset->count() - 1;
        }
        cmbCharset->setCurrentIndex(index);
    }
    cmbColor->setColor(s.color);
    cmbHover->setColor(s.hoverColor);
    cbB->setChecked(s.bold);
    cbI->setChecked(s.italic);
    cbAC->setChecked(s.allCaps);
    cbLine->setCurrentIndex(s.line);
    cbJump->setChecked(s.jump);
    rgSpacing->setChoice(s.spacingDir);
    // The maximum is set before the value, so the value is clamped to the range of the chosen
    // direction.
    seSpacing->setMaximum(rvFontSpacingMaximum(s.spacingDir));
    seSpacing->setOptionalValue(s.spacing);
    rgShift->setChoice(s.shiftDir);
    seShift->setOptionalValue(s.shift);
    seCharScale->setOptionalValue(s.charScale);
    m_sampleText = s.sampleText;
    m_loading = loading;
}

void TfrmRVFontProp::LoadFontDialog(const RvTextStyle &style)
{
    // The loader starts from the current widget values, so any field it does not set keeps what
    // the dialog showed.
    RvFontDialogState s = state();
    ::LoadFontDialog(style, s);
    setState(s);
    UpdateFontSample();
}

void TfrmRVFontProp::SaveFontDialog(RvTextStyle &style)
{
    ::SaveFontDialog(state(), style);
}

void TfrmRVFontProp::setSampleText(const QString &text)
{
    m_sampleText = text;
    UpdateFontSample();
}

void TfrmRVFontProp::changed()
{
    if (!m_loading)
        UpdateFontSample();
}

void TfrmRVFontProp::UpdateFontSample()
{
    // A hidden dialog draws nothing; showEvent() draws the sample once it is visible.
    if (!isVisible())
        return;
    // rvFontSampleSizeText() may rewrite the typed size. Writing it back under m_loading keeps
    // editTextChanged from triggering another redraw.
    const QString sizeText = rvFontSampleSizeText(cmbSize->currentText());
    if (sizeText != cmbSize->currentText()) {
        const bool loading = m_loading;
        m_loading = true;
        cmbSize->setEditText(sizeText);
        m_loading = loading;
    }
    const RvFontDialogState s = state();
    RvStyleSheet sheet;
    // Style 0 is the edited font. Style 1 is a grey 8-point Arial for the markers around the
    // sample, and the paragraph is centred.
    sheet.TextStyles[0] = rvFontSampleStyle(s, palette().color(QPalette::WindowText));
    RvTextStyle grey;
    grey.StyleName = QStringLiteral("Outer");
    grey.FontName = QStringLiteral("Arial");
    grey.SpecialSize = 8;
    grey.Color = QColor(128, 128, 128);
    sheet.TextStyles.append(grey);
    sheet.ParaStyles[0].Alignment = RvAlignment::Center;
    const QList<qint64> ids = rvSample->showCellSample(
        sheet, 0, {{QStringLiteral(">>>   "), 1}, {rvFontSampleText(s), 0}, {QStringLiteral("   <<<"), 1}});
    // The second item is the sample text; value() yields 0 when fewer ids come back.
    rvSample->setBaselineItem(ids.value(1));
}

void TfrmRVFontProp::moveSample(int page)
{
    // Only the two tabs have sample slots.
    if (page < 0 || page >= 2)
        return;
    m_sampleSlots[page]->addWidget(gbSample);
    gbSample->show(); // a moved widget would otherwise show only after the event loop ran
    UpdateFontSample();
}

void TfrmRVFontProp::showEvent(QShowEvent *event)
{
    TfrmQELRVBase::showEvent(event);
    RvFontDialogState s = state();
    // rvFontDialogShown() may adjust the state before the first sample is drawn, now that the
    // dialog is visible.
    rvFontDialogShown(s);
    setState(s);
    UpdateFontSample();
}

bool TfrmRVFontProp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A bare Escape rejects the dialog from any filtered widget.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            reject();
            return true;
        }
        // Enter in the size field redraws the sample and is consumed, so it does not also press
        // the default OK button.
        if ((watched == cmbSize || watched == cmbSize->lineEdit()) &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            UpdateFontSample();
            return true;
        }
    }
    return TfrmQELRVBase::eventFilter(watched, event);
}
