/*
 * Picks a colour attribute from a combo box of named colours and converts it to and from its
 * stored text. fillColorBox lays out the entries: first a custom entry, whose data holds a colour
 * from the dialog or a loaded colour that is not in the list; then the listed colours; then None
 * last. SetSelected and Selected rely on that layout. Colours are ints with red in the low byte
 * and blue in the third, so the HTML helpers swap the bytes in both directions. Every index change
 * outside the fill marks the control modified; SetValue clears the mark after selecting.
 */
#include "cards/standard/tzrcolorcontrol.h"

#include "platform/controls/colors.h"
#include "platform/controls/controltypes.h"
#include "platform/core/variant.h"

#include <QColorDialog>
#include <QComboBox>
#include <QMetaEnum>
#include <QPainter>
#include <QPixmap>

using CT = qv::ControlTypes;

namespace {

// Stored under Qt::UserRole + 1 on entry 0 to tell the custom entry apart; every entry's
// Qt::UserRole data is its colour.
constexpr int colorControlCustomMarker = -1;

// The entry text of a colour name: "clMoneyGreen" shows as "Money Green".
QString colorControlPrettyName(const QString &Name)
{
    QString text = Name.startsWith(QLatin1String("cl")) ? Name.mid(2) : Name;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A space goes in only where a lower case letter is followed by an upper case one, so
        // "BtnFace" gives "Btn Face".
        if (i > 0 && text.at(i).isUpper() && text.at(i - 1).isLower())
            out += u' ';
        out += text.at(i);
    }
    return out;
}

QIcon colorControlSwatch(int Color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // None gets only the black outline with a transparent inside.
    if (Color != CT::clNone)
        painter.setBrush(qv::toQColor(Color));
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

QString ColorToHtml(int Color)
{
    // clWindowText is written as black.
    if (Color == CT::clWindowText)
        Color = CT::clBlack;
    if (Color == CT::clNone)
        return QString();
    const unsigned rgb = static_cast<unsigned>(qv::ColorToRGB(Color));
    // The low byte is red: 0x0000FF gives "#ff0000", in lower case hex.
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

bool HtmlToColor(const QString &Text, int *Color)
{
    static const struct {
        const char *name;
        int color;
    } keywords[] = {{"white", CT::clWhite},   {"black", CT::clBlack},   {"red", CT::clRed},
                    {"green", CT::clGreen},   {"blue", CT::clBlue},     {"aqua", CT::clAqua},
                    {"fuchsia", CT::clFuchsia}, {"gray", CT::clGray},   {"lime", CT::clLime},
                    {"maroon", CT::clMaroon}, {"navy", CT::clNavy},     {"olive", CT::clOlive},
                    {"purple", CT::clPurple}, {"silver", CT::clSilver}, {"teal", CT::clTeal},
                    {"yellow", CT::clYellow}};
    const QString text = Text.trimmed();
    for (const auto &keyword : keywords) {
        if (text.compare(QLatin1String(keyword.name), Qt::CaseInsensitive) == 0) {
            *Color = keyword.color;
            return true;
        }
    }
    // Without a keyword, the text is read as up to 6 hex digits with an optional '#'. A shorter
    // text is a plain number, not the CSS short form: "#fff" is 0x000FFF.
    QString hex = text.startsWith(u'#') ? text.mid(1) : text;
    bool ok = false;
    const uint rgb = hex.size() <= 6 ? hex.toUInt(&ok, 16) : 0;
    // Only plain hexadecimal digits count ("0x" or a sign would read as a number too).
    for (const QChar ch : hex) {
        if (!ch.isDigit() && !QStringLiteral("abcdefABCDEF").contains(ch))
            ok = false;
    }
    if (!ok || hex.isEmpty())
        return false;
    *Color = static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    return true;
}

int HtmlToColor(const QString &Text)
{
    int color = CT::clBlack;
    // Any text that cannot be read gives black.
    return HtmlToColor(Text, &color) ? color : int(CT::clBlack);
}

TZRColorControl::TZRColorControl(qv::Component *owner) : TZRAttributeControl(owner)
{
}

TZRColorControl::~TZRColorControl() = default;

TZRComponent::TControlClass TZRColorControl::GetControlClass() const
{
    return &ControlClassOf<QComboBox>;
}

QComboBox *TZRColorControl::ColorBox() const
{
    return qobject_cast<QComboBox *>(Control());
}

void TZRColorControl::CreateControl()
{
    TZRAttributeControl::CreateControl();
    fillColorBox();
    // activated fires only when the user chooses an entry, so choosing the custom entry opens the
    // dialog, while selecting it in code does not.
    connect(ColorBox(), &QComboBox::activated, this, [this](int index) {
        if (ColorBox()->itemData(index, Qt::UserRole + 1).toInt() == colorControlCustomMarker)
            pickCustomColor();
    });
    connect(ColorBox(), &QComboBox::currentIndexChanged, this, [this] {
        // Changes made while the list is being filled do not count as modifications.
        if (m_filling)
            return;
        m_modified = true;
        Change();
    });
}

void TZRColorControl::fillColorBox()
{
    QComboBox *box = ColorBox();
    m_filling = true;
    box->clear();
    // Entry 0, the custom entry, holds clNone until a colour is put there.
    box->addItem(tr("Другой..."), int(CT::clNone));
    box->setItemData(0, colorControlCustomMarker, Qt::UserRole + 1);
    const QMetaEnum colors = QMetaEnum::fromType<CT::TColor>();
    auto add = [box, &colors](int color) {
        const char *key = colors.valueToKey(color);
        // A colour that has no enum name is shown by its platform text.
        const QString name = key ? QString::fromLatin1(key) : qv::ColorToString(color);
        box->addItem(colorControlSwatch(color), colorControlPrettyName(name), color);
    };
    for (int color : {CT::clBlack, CT::clMaroon, CT::clGreen, CT::clOlive, CT::clNavy, CT::clPurple, CT::clTeal,
                      CT::clGray, CT::clSilver, CT::clRed, CT::clLime, CT::clYellow, CT::clBlue, CT::clFuchsia,
                      CT::clAqua, CT::clWhite, CT::clMoneyGreen, CT::clSkyBlue, CT::clCream, CT::clMedGray})
        add(color);
    for (int index = 0; index < colors.keyCount(); ++index) {
        const int color = colors.value(index);
        // Adds the enum's system colours: the negative values from clScrollBar to clMenuBar.
        if (color < 0 && color >= int(CT::clScrollBar) && color <= int(CT::clMenuBar))
            add(color);
    }
    box->addItem(colorControlSwatch(CT::clNone), tr("Нет"), int(CT::clNone));
    // A freshly filled list shows None.
    box->setCurrentIndex(box->count() - 1);
    m_filling = false;
}

int TZRColorControl::Selected() const
{
    const int index = ColorBox()->currentIndex();
    // No current entry counts as None.
    return index < 0 ? int(CT::clNone) : ColorBox()->itemData(index).toInt();
}

void TZRColorControl::SetSelected(int Color)
{
    QComboBox *box = ColorBox();
    // The last entry is None; the first holds a custom colour.
    int index = Color == CT::clNone ? box->count() - 1 : -1;
    // Searches only between the custom entry and None. A colour already in the list is selected in
    // place; any other colour replaces the custom entry's colour, swatch and text.
    for (int i = 1; index < 0 && i < box->count() - 1; ++i) {
        if (box->itemData(i).toInt() == Color)
            index = i;
    }
    if (index < 0) {
        box->setItemData(0, Color);
        box->setItemIcon(0, colorControlSwatch(Color));
        box->setItemText(0, qv::ColorToString(Color));
        index = 0;
    }
    // Putting a new colour into the custom entry while it is already current does not change the
    // index, so the signal is sent by hand to mark the control modified and call Change.
    if (box->currentIndex() == index && index == 0)
        emit box->currentIndexChanged(0);
    box->setCurrentIndex(index);
}

void TZRColorControl::pickCustomColor()
{
    // The dialog starts at the current colour, or at white for None; cancelling changes nothing.
    const QColor chosen = QColorDialog::getColor(qv::toQColor(Selected() == CT::clNone ? CT::clWhite : Selected()),
                                                 ColorBox(), tr("Цвет"));
    if (!chosen.isValid())
        return;
    // Converts the dialog's colour into the platform order, with red in the low byte.
    SetSelected(static_cast<int>((chosen.blue() << 16) | (chosen.green() << 8) | chosen.red()));
}

QVariant TZRColorControl::GetValue() const
{
    const int color = Selected();
    if (color == CT::clNone)
        return qv::nullVariant();
    // None is stored as Null.
    return m_saveHtmlValue ? ColorToHtml(color) : qv::ColorToString(color);
}

void TZRColorControl::SetValue(const QVariant &Value)
{
    TZRAttributeControl::SetValue(Value);
    const QString text = qv::isNullOrEmpty(Value) ? QString() : Value.toString().trimmed();
    int color = CT::clNone;
    // A text is tried first as a colour name or number, then as HTML; one that reads as neither
    // selects None.
    if (!text.isEmpty() && !qv::IdentToColor(text, &color) && !HtmlToColor(text, &color))
        color = CT::clNone;
    SetSelected(color);
    // This must come after SetSelected, whose index change has just set the flag.
    m_modified = false;
}

void TZRColorControl::SetNewValue(const QVariant &Value)
{
    TZRAttributeControl::SetNewValue(Value);
    // SetValue clears the modified flag, so it is set again afterwards.
    SetValue(Value);
    m_modified = true;
}

bool TZRColorControl::GetModified() const
{
    return m_modified;
}

bool TZRColorControl::GetReadOnly() const
{
    // Read-only is shown as a disabled box.
    return !ColorBox()->isEnabled();
}

void TZRColorControl::SetReadOnly(bool Value)
{
    TZRAttributeControl::SetReadOnly(Value);
    const bool readOnly = Value || GetControlReadOnly();
    ColorBox()->setEnabled(!readOnly);
    SetControlColor(readOnly ? qv::ControlTypes::clBtnFace : qv::ControlTypes::clWindow);
}

bool TZRColorControl::CanStretch() const
{
    return false;
}
