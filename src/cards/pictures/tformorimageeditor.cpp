/*
 * Edits the effects and the size of a TOrImage in a tabbed dialog whose controls write straight to
 * the image. Each slider or check box is kept as a binding: the control, a reader and a writer of
 * a named property of the image, a hint text and a group number. A change writes the control's
 * value, shows the hint with the value read back and, for a nonzero group, reloads every control
 * of that group. The size tab goes through m_size, whose requested size is handed to SetPicSize,
 * while m_updating keeps handlers from writing back while controls are loaded from the image.
 */
#include "cards/pictures/tformorimageeditor.h"

#include "cards/pictures/teffectscale.h"
#include "cards/pictures/torimage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// Controls are loaded here and again on every show.
TFormOrImageEditor::TFormOrImageEditor(TOrImage *image, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_image(image)
{
    setWindowTitle(tr("Эффекты"));
    m_tabs = new QTabWidget(this);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->addTab(buildMainTab(), tr("Основные"));
    m_tabs->addTab(buildSizeTab(), tr("Размер"));
    m_tabs->addTab(buildExtra1Tab(), tr("Дополнительные 1"));
    m_tabs->addTab(buildExtra2Tab(), tr("Дополонительные 2"));

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("hintPanel"));
    m_hint->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_hint->setMinimumHeight(m_hint->fontMetrics().height() + 6);

    auto *resetButton = new QPushButton(tr("Сброс"), this);
    auto *okButton = new QPushButton(tr("OK"), this);
    auto *cancelButton = new QPushButton(tr("Отмена"), this);
    okButton->setDefault(true);
    connect(resetButton, &QPushButton::clicked, this, &TFormOrImageEditor::reset);
    // OK requests the size once more before closing, so the image gets the current size settings
    // even if no size control was touched.
    connect(okButton, &QPushButton::clicked, this, [this] {
        applySize();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(resetButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    layout->addWidget(m_hint);
    setMinimumWidth(560);
    loadControls();
}

QString TFormOrImageEditor::hintText() const
{
    return m_hint->text();
}

void TFormOrImageEditor::showEvent(QShowEvent *event)
{
    // Reloading on each show picks up changes made to the image while the dialog was hidden; the
    // window is then centred on its screen's available area.
    loadControls();
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

TEffectScale *TFormOrImageEditor::addScale(const QString &caption, int minimum, int maximum,
                                           const char *property, const QString &hint, int group)
{
    auto *scale = new TEffectScale(caption, minimum, maximum);
    scale->setObjectName(QString::fromLatin1(property));
    Binding binding;
    binding.scale = scale;
    // The property name is captured as a pointer, so it has to outlive the binding; the string
    // literals passed by the build functions do.
    binding.read = [this, property] { return m_image->property(property).toInt(); };
    binding.write = [this, property](int value) { m_image->setProperty(property, value); };
    binding.hint = hint;
    binding.group = group;
    // The index is taken before the push so the lambda refers to this binding; lookups go by index
    // because the vector may reallocate as more bindings are added.
    const size_t index = m_bindings.size();
    m_bindings.push_back(binding);
    connect(scale, &TEffectScale::valueChanged, this, [this, index] { changed(index); });
    return scale;
}

QCheckBox *TFormOrImageEditor::addCheck(const QString &caption, const char *property, const QString &hint,
                                        int group)
{
    auto *check = new QCheckBox(caption);
    check->setObjectName(QString::fromLatin1(property));
    Binding binding;
    binding.check = check;
    // A check box reads and writes its boolean property as 1 or 0, so changed and loadBinding
    // handle both kinds through one int.
    binding.read = [this, property] { return m_image->property(property).toBool() ? 1 : 0; };
    binding.write = [this, property](int value) { m_image->setProperty(property, value != 0); };
    binding.hint = hint;
    binding.group = group;
    const size_t index = m_bindings.size();
    m_bindings.push_back(binding);
    connect(check, &QCheckBox::toggled, this, [this, index] { changed(index); });
    return check;
}

QWidget *TFormOrImageEditor::buildMainTab()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    // Group 0 marks independent effects: changing one reloads no other control.
    layout->addWidget(addScale(tr("Яркость"), -255, 255, "PicBrightness", tr("Яркость="), 0), 0, 0);
    layout->addWidget(addScale(tr("Контраст"), -255, 2550, "PicContrast", tr("Контраст="), 0), 1, 0);
    layout->addWidget(addScale(tr("Насыщенность"), -255, 2550, "PicSaturation", tr("Насыщенность="), 0), 2, 0);
    layout->addWidget(addScale(tr("Затемнение"), -2550, 255, "PicDarkness", tr("Затемнение="), 0), 0, 1);
    layout->addWidget(addScale(tr("Освещение"), -2550, 255, "PicLightness", tr("Освещение="), 0), 1, 1);
    layout->addWidget(addScale(tr("Рассеяный свет"), 0, 10, "PicSplitlight", tr("Рассеяный свет="), 0), 2, 1);
    layout->addWidget(addCheck(tr("Оттенки серого"), "PicGrayScale", tr("Оттенки серого="), 0), 3, 0);
    layout->addWidget(addCheck(tr("Инвертировать"), "PicInvert", tr("Инвертирование="), 0), 3, 1);
    layout->setRowStretch(4, 1);
    return page;
}

QWidget *TFormOrImageEditor::buildSizeTab()
{
    auto *page = new QWidget;
    m_inPixels = new QRadioButton(tr("В пикселях"));
    m_inPercent = new QRadioButton(tr("В процентах"));
    const auto makeEdit = [](const char *name) {
        auto *edit = new QSpinBox;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setRange(0, 32767);
        return edit;
    };
    m_pixelWidth = makeEdit("pixelWidth");
    m_pixelHeight = makeEdit("pixelHeight");
    m_percentWidth = makeEdit("percentWidth");
    m_percentHeight = makeEdit("percentHeight");
    m_proportional = new QCheckBox(tr("Пропорционально"));
    m_proportional->setChecked(true);
    m_fit = new QCheckBox(tr("Вписать изображение в новый размер"));
    m_fit->setChecked(true);
    m_filter = new QComboBox;
    m_filter->addItems({tr("Не использовать"), QStringLiteral("Box"), QStringLiteral("Triangle"),
                        QStringLiteral("Hermite"), QStringLiteral("Bell"), QStringLiteral("Spline"),
                        QStringLiteral("Lanczos3"), QStringLiteral("Mitchell")});
    // The index itself is what applySize passes to SetPicSize, so the item order is part of that
    // value; 0 is no filter and 6 preselects Lanczos3.
    m_filter->setCurrentIndex(6);

    auto *layout = new QGridLayout(page);
    layout->addWidget(m_inPixels, 0, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Ширина")), 1, 0);
    layout->addWidget(m_pixelWidth, 1, 1);
    layout->addWidget(new QLabel(tr("Высота")), 2, 0);
    layout->addWidget(m_pixelHeight, 2, 1);
    layout->addWidget(m_inPercent, 0, 2, 1, 2);
    layout->addWidget(new QLabel(tr("Ширина")), 1, 2);
    layout->addWidget(m_percentWidth, 1, 3);
    layout->addWidget(new QLabel(tr("Высота")), 2, 2);
    layout->addWidget(m_percentHeight, 2, 3);
    layout->addWidget(m_proportional, 3, 0, 1, 4);
    layout->addWidget(m_fit, 4, 0, 1, 4);
    layout->addWidget(new QLabel(tr("Фильтр")), 5, 0);
    layout->addWidget(m_filter, 5, 1, 1, 3);
    layout->setRowStretch(6, 1);

    // Each spin box passes itself, so one handler can tell which value changed.
    for (QSpinBox *edit : {m_pixelWidth, m_pixelHeight, m_percentWidth, m_percentHeight})
        connect(edit, &QSpinBox::valueChanged, this, [this, edit](int value) { sizeEdited(edit, value); });
    // Only the pixels button is connected; choosing percent unchecks it, as radio buttons in one
    // parent are auto-exclusive, which fires this handler as well.
    connect(m_inPixels, &QRadioButton::toggled, this, [this] {
        if (m_updating)
            return;
        m_size.setInPixels(m_inPixels->isChecked());
        updateSizeEnabling();
        applySize();
    });
    connect(m_proportional, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_updating)
            return;
        // m_size takes the new mode before its values are shown and before the size is requested
        // from it.
        m_size.setProportional(checked);
        showSizeValues();
        updateSizeEnabling();
        applySize();
    });
    connect(m_fit, &QCheckBox::toggled, this, [this] {
        if (!m_updating)
            applySize();
    });
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            applySize();
    });
    return page;
}

QWidget *TFormOrImageEditor::buildExtra1Tab()
{
    auto *page = new QWidget;
    auto *noise = new QGroupBox(tr(" Шум "));
    auto *noiseLayout = new QVBoxLayout(noise);
    // Group 1 joins the two noise scales: changing one reloads both, so each shows what the image
    // kept.
    noiseLayout->addWidget(addScale(tr("Цветной"), 0, 5000, "PicColorNoise", tr("Цветной шум="), 1));
    noiseLayout->addWidget(addScale(tr("Монохромный"), 0, 5000, "PicMonoNoise", tr("Монохромный шум="), 1));
    auto *poster = new QGroupBox(tr(" Постеризация и соляризация "));
    auto *posterLayout = new QVBoxLayout(poster);
    // Group 2 joins posterization and solarization the same way.
    posterLayout->addWidget(addScale(tr("Постеризация"), 0, 500, "PicPosterize", tr("Постеризация="), 2));
    posterLayout->addWidget(addScale(tr("Соляризация"), 0, 255, "PicSolorize", tr("Соляризация="), 2));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(noise);
    layout->addWidget(poster);
    layout->addStretch();
    return page;
}

QWidget *TFormOrImageEditor::buildExtra2Tab()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    // Group 3 joins every control of this tab, the emboss check box included.
    layout->addWidget(addScale(tr("Мозаика"), 0, 100, "PicMosaic", tr("Мозаика="), 3), 0, 0);
    layout->addWidget(addScale(tr("Рассеивание"), 0, 255, "PicSplitBlur", tr("Рассеивание="), 3), 1, 0);
    layout->addWidget(addScale(tr("Туман"), 0, 50, "PicGaussianBlur", tr("Туман="), 3), 2, 0);
    layout->addWidget(addScale(tr("Сглаживание"), 0, 50, "PicAntiAlias", tr("Сглаживание="), 3), 0, 1);
    layout->addWidget(addScale(tr("Трассировка"), 0, 10, "PicTrace", tr("Трассировка="), 3), 1, 1);
    layout->addWidget(addScale(tr("Черепица"), 0, 100, "PicTile", tr("Черепица="), 3), 2, 1);
    layout->addWidget(addCheck(tr("Рельеф"), "PicEmboss", tr("Рельеф="), 3), 3, 0);
    layout->setRowStretch(4, 1);
    return page;
}

void TFormOrImageEditor::changed(size_t index)
{
    if (m_updating)
        return;
    const Binding &binding = m_bindings[index];
    // A binding has either a scale or a check box; a checked box gives 1, an unchecked one 0.
    const int value = binding.scale ? binding.scale->value() : (binding.check->isChecked() ? 1 : 0);
    binding.write(value);
    // The hint shows the value read back from the image, not the control's, so a value the image
    // limits appears as stored; check boxes show a yes or no word instead.
    const QString shown = binding.check ? (value ? tr("да") : tr("нет")) : QString::number(binding.read());
    m_hint->setText(binding.hint + shown + QLatin1Char(' '));
    // The partners of an exclusive group may have been cleared (or the value limited): show the image.
    if (binding.group != 0) {
        // m_updating is raised so the setters, whose signals still reach changed, return at once
        // instead of writing back; the loop also reloads the binding just changed.
        m_updating = true;
        for (const Binding &other : m_bindings)
            if (other.group == binding.group)
                loadBinding(other);
        m_updating = false;
    }
}

void TFormOrImageEditor::loadBinding(const Binding &binding)
{
    // A scale is set quietly, but a check box's toggled signal still fires, so every caller holds
    // m_updating.
    if (binding.scale)
        binding.scale->setValueQuietly(binding.read());
    else
        binding.check->setChecked(binding.read() != 0);
}

void TFormOrImageEditor::loadControls()
{
    m_updating = true;
    for (const Binding &binding : m_bindings)
        loadBinding(binding);
    loadSizeControls();
    m_updating = false;
}

void TFormOrImageEditor::loadSizeControls()
{
    const QImage &source = m_image->PictureOriginal();
    // The proportional mode is taken from the check box, not from the image, and is set before the
    // load.
    m_size.setProportional(m_proportional->isChecked());
    m_size.load(m_image->PicWidth(), m_image->PicHeight(), source.width(), source.height());
    m_inPixels->setChecked(m_size.inPixels());
    m_inPercent->setChecked(!m_size.inPixels());
    m_fit->setChecked(m_image->PicStretch());
    showSizeValues();
    updateSizeEnabling();
}

void TFormOrImageEditor::showSizeValues()
{
    // The previous flag is restored rather than cleared, since this also runs inside loadControls,
    // where m_updating has to stay raised until its end.
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_pixelWidth->setValue(m_size.pixelWidth());
    m_pixelHeight->setValue(m_size.pixelHeight());
    m_percentWidth->setValue(m_size.percentWidth());
    m_percentHeight->setValue(m_size.percentHeight());
    m_updating = wasUpdating;
}

void TFormOrImageEditor::updateSizeEnabling()
{
    const bool pixels = m_inPixels->isChecked();
    const bool proportional = m_proportional->isChecked();
    m_pixelWidth->setEnabled(pixels);
    // In proportional mode only the width of the chosen unit can be edited, and the filter is
    // enabled only then.
    m_pixelHeight->setEnabled(pixels && !proportional);
    m_percentWidth->setEnabled(!pixels);
    m_percentHeight->setEnabled(!pixels && !proportional);
    m_filter->setEnabled(proportional);
}

void TFormOrImageEditor::sizeEdited(QSpinBox *edit, int value)
{
    if (m_updating)
        return;
    // Any box other than the first three is taken as the percent height.
    if (edit == m_pixelWidth)
        m_size.setPixelWidth(value);
    else if (edit == m_pixelHeight)
        m_size.setPixelHeight(value);
    else if (edit == m_percentWidth)
        m_size.setPercentWidth(value);
    else
        m_size.setPercentHeight(value);
    // All four boxes are refreshed from m_size under m_updating, so the refresh does not re-enter
    // this handler.
    showSizeValues();
    applySize();
}

void TFormOrImageEditor::applySize()
{
    // The filter index and the fit check box travel with the requested width and height on every
    // size change.
    const auto [width, height] = m_size.requestedSize();
    m_image->SetPicSize(width, height, m_filter->currentIndex(), m_fit->isChecked());
}

void TFormOrImageEditor::reset()
{
    // After the image resets its effects, every control is reloaded from it under m_updating, so
    // no handler writes the values back.
    m_image->ResetEffects();
    loadControls();
}
