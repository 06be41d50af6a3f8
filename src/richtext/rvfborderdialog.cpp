/*
 * Builds the common base of the border dialogs and the "Поля" side-values dialog. TfrmQELRVBorder
 * lays out two tabs, a sample view framed by four side buttons, colour and width combos, and OK
 * and Cancel. Clicks on a side button and Ctrl+B/L/R/T key presses both come out as sideClicked,
 * for the descendant to handle. The form filters its own key events, and filterChildKeys extends
 * that filter to its children so that the keys still work while a child has focus. TfrmQELRVSides
 * edits four optional margins; while "equal values" is checked, a change to one field is copied to
 * the other three, and m_copying stops those copies from starting more copies.
 */
#include "richtext/rvfborderdialog.h"

#include "richtext/rvfdialogparts.h"
#include "richtext/rvfsampleview.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The glyph of a side button: a dotted square with its side drawn solid.
QIcon rvfBorderSideGlyph(int side)
{
    // Inside a transparent 16x16 pixmap the dotted square runs from 2 to 13. The chosen side is
    // drawn with a 2-pixel pen one pixel past each corner, so it covers the dotted edge. The
    // default case covers rvsBottom and any other value.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.drawRect(2, 2, 11, 11);
    p.setPen(QPen(Qt::black, 2));
    switch (side) {
    case rvsLeft:
        p.drawLine(2, 1, 2, 14);
        break;
    case rvsTop:
        p.drawLine(1, 2, 14, 2);
        break;
    case rvsRight:
        p.drawLine(13, 1, 13, 14);
        break;
    default:
        p.drawLine(1, 13, 14, 13);
        break;
    }
    return QIcon(pixmap);
}

RvSideToolButton *rvfBorderSideButton(const char *name, int side, const QString &hint)
{
    auto *button = new RvSideToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(rvfBorderSideGlyph(side));
    button->setToolTip(hint);
    return button;
}
} // namespace

TfrmQELRVBorder::TfrmQELRVBorder(QWidget *parent) : TfrmQELRVBase(parent)
{
    // The sample's outside text is gray 8-point Arial. Indexing [1] after the append assumes the
    // sheet starts with exactly one paragraph style, so that the new "Sample" style is paragraph
    // 1.
    rvs.TextStyles[0].FontName = QStringLiteral("Arial");
    rvs.TextStyles[0].SpecialSize = 8;
    rvs.TextStyles[0].Color = QColor(128, 128, 128);
    rvs.ParaStyles.append(RvParaStyle());
    rvs.ParaStyles[1].StyleName = QStringLiteral("Sample");

    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QString());
    PageControl1->addTab(TabSheet2, QString());
    layout->addWidget(PageControl1, 1);

    gbSample = new QGroupBox(tr(" Образец "), TabSheet2);
    gbSample->setObjectName(QStringLiteral("gbSample"));
    auto *sample = new QGridLayout(gbSample);
    btnLeft = rvfBorderSideButton("btnLeft", rvsLeft, QStringLiteral("Left Side (Ctrl+L)"));
    btnRight = rvfBorderSideButton("btnRight", rvsRight, QStringLiteral("Right Side (Ctrl+R)"));
    btnTop = rvfBorderSideButton("btnTop", rvsTop, QStringLiteral("Top Side (Ctrl+T)"));
    btnBottom = rvfBorderSideButton("btnBottom", rvsBottom, QStringLiteral("Bottom Side (Ctrl+B)"));
    rv = new RvfSampleView;
    rv->setObjectName(QStringLiteral("rv"));
    rv->setMinimumSize(200, 90);
    // A 3x3 grid: the sample in the centre cell, each side button in the cell on its side, centred
    // along that side.
    sample->addWidget(btnTop, 0, 1, Qt::AlignHCenter);
    sample->addWidget(btnLeft, 1, 0, Qt::AlignVCenter);
    sample->addWidget(rv, 1, 1);
    sample->addWidget(btnRight, 1, 2, Qt::AlignVCenter);
    sample->addWidget(btnBottom, 2, 1, Qt::AlignHCenter);
    // Each lambda captures its own button so that sideClicked names the button that was pressed.
    for (RvSideToolButton *button : {btnLeft, btnRight, btnTop, btnBottom})
        connect(button, &QToolButton::clicked, this, [this, button] { emit sideClicked(button); });

    gbSettings = new QGroupBox(tr(" Параметры "), TabSheet2);
    gbSettings->setObjectName(QStringLiteral("gbSettings"));
    auto *settings = new QFormLayout(gbSettings);
    cmbColor = new RvColorCombo;
    cmbColor->setObjectName(QStringLiteral("cmbColor"));
    cmbWidth = new RvLineWidthCombo;
    cmbWidth->setObjectName(QStringLiteral("cmbWidth"));
    settings->addRow(tr("&Цвет:"), cmbColor);
    settings->addRow(tr("&Толщина:"), cmbWidth);
    // The width combo draws its lines in the chosen colour; with no colour, or an invalid one, it
    // draws them in black.
    connect(cmbColor, &RvColorCombo::colorChanged, this, [this] {
        const std::optional<QColor> color = cmbColor->color();
        cmbWidth->setLineColor(color && color->isValid() ? *color : QColor(Qt::black));
    });

    layout->addWidget(rvfOkCancel(this, QStringLiteral("OK"), btnOk, btnCancel));
    // Only the form itself is filtered here; descendants call filterChildKeys once their own
    // controls exist.
    installEventFilter(this);
}

void TfrmQELRVBorder::filterChildKeys()
{
    // findChildren is recursive, so every descendant present at the time of the call gets the
    // filter; widgets added later do not.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool TfrmQELRVBorder::ToggleBorderSide(int key)
{
    // Keys other than B, L, R and T give no button, and the method returns false so that the event
    // goes on as usual.
    RvSideToolButton *button = key == Qt::Key_B   ? btnBottom
                               : key == Qt::Key_L ? btnLeft
                               : key == Qt::Key_R ? btnRight
                               : key == Qt::Key_T ? btnTop
                                                  : nullptr;
    // A descendant can turn the keys off through sideKeysActive, for example while another page is
    // shown.
    if (!button || !sideKeysActive())
        return false;
    // The button's state is toggled before the signal, so a handler sees the new state, just as it
    // would after a click.
    button->toggleSide();
    emit sideClicked(button);
    return true;
}

bool TfrmQELRVBorder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Ctrl alone counts: Ctrl+Shift+B fails the equality and passes through. Returning
        // true consumes the key, so the focused child never receives it.
        if (key->modifiers() == Qt::ControlModifier && ToggleBorderSide(key->key()))
            return true;
    }
    return TfrmQELRVBase::eventFilter(watched, event);
}

// ---- sides ----

TfrmQELRVSides::TfrmQELRVSides(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Поля"));
    auto *layout = new QVBoxLayout(this);
    gb = new QGroupBox(tr("Поля"));
    gb->setObjectName(QStringLiteral("gb"));
    auto *grid = new QGridLayout(gb);
    auto field = [](const char *name) {
        // Each field accepts -50 to 100 and may also be empty, which stands for an unset side.
        auto *spin = new RvEmptySpinBox(-50, 100);
        spin->setObjectName(QString::fromLatin1(name));
        return spin;
    };
    seTop = field("seTop");
    seBottom = field("seBottom");
    seLeft = field("seLeft");
    seRight = field("seRight");
    grid->addWidget(rvfBuddyLabel(tr("С&верху:"), seTop), 0, 0);
    grid->addWidget(seTop, 0, 1);
    grid->addWidget(rvfBuddyLabel(tr("С&лева:"), seLeft), 0, 2);
    grid->addWidget(seLeft, 0, 3);
    grid->addWidget(rvfBuddyLabel(tr("С&низу"), seBottom), 1, 0);
    grid->addWidget(seBottom, 1, 1);
    grid->addWidget(rvfBuddyLabel(tr("С&права"), seRight), 1, 2);
    grid->addWidget(seRight, 1, 3);
    cbEqual = new QCheckBox(tr("О&динаковые значения"));
    cbEqual->setObjectName(QStringLiteral("cbEqual"));
    grid->addWidget(cbEqual, 2, 0, 1, 4);
    layout->addWidget(gb);

    layout->addWidget(rvfOkCancel(this, QStringLiteral("OK"), btnOk, btnCancel));

    // Both the checkbox and the four fields go through guarded slots, so that filling the fields
    // does not trigger the copying.
    connect(cbEqual, &QCheckBox::toggled, this, &TfrmQELRVSides::equalToggled);
    for (RvEmptySpinBox *spin : {seTop, seBottom, seLeft, seRight})
        connect(spin, &QSpinBox::valueChanged, this, [this, spin] { fieldChanged(spin); });
}

void TfrmQELRVSides::setGroupCaption(const QString &caption)
{
    gb->setTitle(caption);
}

void TfrmQELRVSides::setSideValues(const RvSideValues &values)
{
    // m_copying is set while loading, so neither the field changes nor the checkbox toggle copy or
    // average anything. The box starts checked exactly when rvSidesEqual holds for the loaded
    // values.
    m_copying = true;
    seLeft->setOptionalValue(values.left);
    seTop->setOptionalValue(values.top);
    seRight->setOptionalValue(values.right);
    seBottom->setOptionalValue(values.bottom);
    cbEqual->setChecked(rvSidesEqual(values));
    m_copying = false;
}

RvSideValues TfrmQELRVSides::sideValues() const
{
    // The order of RvSideValues is left, top, right, bottom.
    return {seLeft->optionalValue(), seTop->optionalValue(), seRight->optionalValue(), seBottom->optionalValue()};
}

// The parameter order here is left, top, bottom, right, unlike RvSideValues; each value is moved
// into its own slot in the brace list.
void TfrmQELRVSides::SetValues(int left, int top, int bottom, int right, bool leftSet, bool topSet, bool bottomSet,
                               bool rightSet)
{
    // A side whose flag is false becomes an empty field, not 0.
    auto value = [](int v, bool set) { return set ? std::optional<int>(v) : std::nullopt; };
    setSideValues({value(left, leftSet), value(top, topSet), value(right, rightSet), value(bottom, bottomSet)});
}

void TfrmQELRVSides::GetValues(int &left, int &top, int &bottom, int &right, bool &leftSet, bool &topSet,
                               bool &bottomSet, bool &rightSet) const
{
    const RvSideValues v = sideValues();
    // An empty side reads back as 0 with its flag false, so a caller must check the flag to tell
    // it apart from a real 0.
    left = v.left.value_or(0);
    top = v.top.value_or(0);
    bottom = v.bottom.value_or(0);
    right = v.right.value_or(0);
    leftSet = v.left.has_value();
    topSet = v.top.has_value();
    bottomSet = v.bottom.has_value();
    rightSet = v.right.has_value();
}

void TfrmQELRVSides::equalToggled(bool on)
{
    // Only switching the box on changes anything; unchecking leaves the fields as they are. A
    // toggle caused by setSideValues is ignored.
    if (!on || m_copying)
        return;
    // All four fields take rvSidesAverage of the current values; the guard keeps fieldChanged from
    // copying each of these writes again.
    const int average = rvSidesAverage(sideValues());
    m_copying = true;
    for (RvEmptySpinBox *spin : {seTop, seBottom, seLeft, seRight})
        spin->setOptionalValue(average);
    m_copying = false;
}

void TfrmQELRVSides::fieldChanged(RvEmptySpinBox *field)
{
    // A change is copied only while the box is checked, and never from inside another copy. An
    // empty field empties the other three.
    if (m_copying || !cbEqual->isChecked())
        return;
    m_copying = true;
    const std::optional<int> value = field->optionalValue();
    for (RvEmptySpinBox *spin : {seTop, seBottom, seLeft, seRight})
        if (spin != field)
            spin->setOptionalValue(value);
    m_copying = false;
}
