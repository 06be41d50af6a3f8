/*
 * Builds the twelve template list styles of the gallery, keeps the run-wide gallery copied from
 * them, renders style thumbnails, converts number-format placeholders, and applies the level
 * dialog's edits to an RvListCustomState. The state's style is a working copy: LoadListLevel fills
 * it, the rvList* handlers change its current level in place, and StoreListStyle copies it back
 * out. rvListLevelChosen resets the remembered number and bullet values, and rvListTypeChosen
 * fills them before it changes a type, so switching away and back restores them. The handlers
 * reach the level through current(), so the style must always hold at least one level, which
 * LoadListLevel and rvListCountChanged keep.
 */
#include "richtext/rvflistprops.h"

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvprint.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

namespace {

// The size is set in pixels, not points, so the gallery's number and bullet fonts do not scale
// with the screen's resolution.
QFont listPropsFont(const QString &family, int pixelHeight)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}

// Both Text and TextW get the same character and Unicode keeps its default, so a preset is stored
// as an 8-bit character in the given charset, at 12 points.
TBulletCharacter listPropsBullet(const QString &family, int charset, QChar code)
{
    TBulletCharacter bullet;
    bullet.Font = QFont(family);
    bullet.Font.setPointSize(12);
    bullet.Charset = charset;
    bullet.Text = QString(code);
    bullet.TextW = QString(code);
    return bullet;
}

// A small picture for the picture levels of bullet slot 6: a filled shape in a colour.
QByteArray listPropsPicture(int shape, const QColor &color)
{
    // Shape 0 gives a circle, 1 a square and any other value a diamond; the outline is a darker
    // shade of the fill.
    QImage image(12, 12, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(color.darker(150));
    p.setBrush(color);
    if (shape == 0) {
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    } else if (shape == 1) {
        p.drawRect(QRectF(2.5, 2.5, 7, 7));
    } else {
        const QPointF diamond[] = {{6, 0.5}, {11.5, 6}, {6, 11.5}, {0.5, 6}};
        p.drawPolygon(diamond, 4);
    }
    // Painting is ended before the image is saved, so the PNG holds every shape that was drawn.
    p.end();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Indents grow by 48 per level: for k = 2, LeftIndent is 24 + 96 = 120 and MarkerIndent is 96.
// Only Unicode bullets fill FormatStringW.
RvListLevel listPropsLevel(int k, RvListType type, const QString &format, const QFont &font)
{
    RvListLevel level;
    level.ListType = type;
    level.FormatString = format;
    level.FormatStringW = type == RvListType::UnicodeBullet ? format : QString();
    level.Font = font;
    level.LeftIndent = 24 + 48 * k;
    level.MarkerIndent = 48 * k;
    level.FirstIndent = 0;
    return level;
}

// QString::arg fills the "%1" after the leading '%', so k = 2 with "(" and ")" gives "(%2:s)", the
// engine's placeholder for level 2's counter.
QString listPropsNumber(int k, const QString &before, const QString &after)
{
    return before + QStringLiteral("%%1:s").arg(k) + after;
}

RvListGallery listPropsMakeTemplates()
{
    RvListGallery g;
    // Bullet slots 1-5: the first level in the slot's preset, the deeper levels cycling through the
    // presets that follow it.
    const auto &presets = BulletPresets();
    // Only the first five presets take part, through the modulo 5. For example, slot 3 at level k
    // = 4 uses presets[(3 + 4) % 5], which is preset 2.
    for (int slot = 0; slot < 5; ++slot) {
        RvListStyle &style = g.styles[RvListGallery::BulletPage][slot];
        style.StyleName = QStringLiteral("Bullets %1").arg(slot + 1);
        style.OneLevelPreview = true;
        for (int k = 0; k < 9; ++k) {
            const TBulletCharacter &b = presets[(slot + k) % 5];
            style.Levels.append(listPropsLevel(k, RvListType::Bullet, b.Text, listPropsFont(b.Font.family(), 16)));
        }
    }
    {
        // The sixth bullet slot has only three picture levels, one shape and colour each, so a
        // picture list deeper than level 3 has no template level.
        RvListStyle &style = g.styles[RvListGallery::BulletPage][5];
        style.StyleName = QStringLiteral("Pictures");
        style.OneLevelPreview = true;
        const QColor colors[] = {QColor(0, 90, 200), QColor(200, 40, 40), QColor(0, 140, 60)};
        for (int k = 0; k < 3; ++k) {
            RvListLevel level = listPropsLevel(k, RvListType::Picture, QString(), listPropsFont("Arial", 13));
            level.Picture = listPropsPicture(k, colors[k]);
            style.Levels.append(level);
        }
    }
    const QFont numberFont = listPropsFont(QStringLiteral("Arial"), 13);
    auto &numbers = g.styles[RvListGallery::NumberPage];
    // Each pass adds level k to every numbering slot. Slot 0 nests every counter up to k: for k =
    // 2 the format is "%0:s.%1:s.%2:s.".
    for (int k = 0; k < 9; ++k) {
        QString nested;
        for (int i = 0; i <= k; ++i)
            nested += listPropsNumber(i, QString(), QStringLiteral("."));
        numbers[0].Levels.append(listPropsLevel(k, RvListType::Decimal, nested, numberFont));
        numbers[1].Levels.append(
            listPropsLevel(k, RvListType::Decimal, listPropsNumber(k, {}, QStringLiteral(".")), numberFont));
        numbers[4].Levels.append(
            listPropsLevel(k, RvListType::LowerAlpha, listPropsNumber(k, {}, QStringLiteral(")")), numberFont));
        numbers[5].Levels.append(
            listPropsLevel(k, RvListType::Decimal, listPropsNumber(k, {}, QStringLiteral(")")), numberFont));
        const RvListType cycle[] = {RvListType::Decimal, RvListType::LowerAlpha, RvListType::LowerRoman};
        // Slot 2 cycles decimal, lower-alpha and lower-roman. For k = 4 it is lower-alpha
        // "(%4:s)", and for k = 7 it is lower-alpha "%7:s.".
        const QString before = k >= 3 && k < 6 ? QStringLiteral("(") : QString();
        const QString after = k < 3 ? QStringLiteral(")") : k < 6 ? QStringLiteral(")") : QStringLiteral(".");
        numbers[2].Levels.append(listPropsLevel(k, cycle[k % 3], listPropsNumber(k, before, after), numberFont));
        RvListType outline;
        QString format;
        switch (k) {
        case 0:
            outline = RvListType::UpperRoman;
            format = listPropsNumber(k, {}, QStringLiteral("."));
            break;
        case 1:
            outline = RvListType::UpperAlpha;
            format = listPropsNumber(k, {}, QStringLiteral("."));
            break;
        case 2:
            outline = RvListType::Decimal;
            format = listPropsNumber(k, {}, QStringLiteral("."));
            break;
        case 3:
            outline = RvListType::LowerAlpha;
            format = listPropsNumber(k, {}, QStringLiteral(")"));
            break;
        default:
            // Outline slot 3 goes I., A., 1., a) and then cycles in parentheses from level 4: for
            // k = 5 that is cycle[1], lower-alpha "(%5:s)".
            outline = cycle[(k - 4) % 3];
            format = listPropsNumber(k, QStringLiteral("("), QStringLiteral(")"));
            break;
        }
        RvListLevel level = listPropsLevel(k, outline, format, numberFont);
        // Unlike the other slots, the outline keeps the marker at the left indent and hangs the
        // text 24 further in. For k = 5 that is LeftIndent 240, MarkerIndent 240 and FirstIndent
        // 24.
        level.LeftIndent = 48 * k;
        level.FirstIndent = 24;
        level.MarkerIndent = level.LeftIndent;
        numbers[3].Levels.append(level);
    }
    // Slots 1, 4 and 5 repeat level 1 in their thumbnails; slots 0, 2 and 3 show the levels
    // stepping deeper.
    numbers[1].OneLevelPreview = true;
    numbers[4].OneLevelPreview = true;
    numbers[5].OneLevelPreview = true;
    for (int slot = 0; slot < 6; ++slot)
        numbers[slot].StyleName = QStringLiteral("Numbering %1").arg(slot + 1);
    return g;
}

} // namespace

const std::array<TBulletCharacter, 6> &BulletPresets()
{
    // A function-local static is built once, on the first call, so every caller shares the same
    // six presets.
    static const std::array<TBulletCharacter, 6> presets = {
        listPropsBullet(QStringLiteral("Symbol"), rvCharsetSymbol, QChar(0xB7)),
        listPropsBullet(QStringLiteral("Courier New"), rvCharsetAnsi, QLatin1Char('o')),
        listPropsBullet(QStringLiteral("Wingdings"), rvCharsetSymbol, QChar(0xA7)),
        listPropsBullet(QStringLiteral("Wingdings"), rvCharsetSymbol, QLatin1Char('q')),
        listPropsBullet(QStringLiteral("Wingdings"), rvCharsetSymbol, QLatin1Char('v')),
        listPropsBullet(QStringLiteral("Wingdings"), rvCharsetSymbol, QChar(0xFC)),
    };
    return presets;
}

const RvListGallery &rvListGalleryTemplates()
{
    // These templates are never changed after they are built, so the gallery can always be
    // compared with or restored from them.
    static const RvListGallery templates = listPropsMakeTemplates();
    return templates;
}

RvListGallery &GalleryStyles()
{
    // This is a mutable copy of the templates, shared by every caller for the whole run; edits
    // stored here do not touch the templates.
    static RvListGallery gallery = rvListGalleryTemplates();
    return gallery;
}

// ImageListCounter counts as numbered here even though rvListTypeEntry gives it no entry in the
// type list.
bool rvListLevelIsNumber(RvListType type)
{
    switch (type) {
    case RvListType::Decimal:
    case RvListType::LowerAlpha:
    case RvListType::UpperAlpha:
    case RvListType::LowerRoman:
    case RvListType::UpperRoman:
    case RvListType::ImageListCounter:
        return true;
    default:
        return false;
    }
}

// A style with no levels, or with only bullet and picture levels, returns false and so belongs on
// the bullet page.
bool rvListHasNumbers(const RvListStyle &style)
{
    for (const RvListLevel &level : style.Levels)
        if (rvListLevelIsNumber(level.ListType))
            return true;
    return false;
}

int SelectListStyle(RvListGallery &gallery, const RvListStyle &style)
{
    // A style with any numbered level goes to the numbering page. Its copy replaces whatever
    // preset was in slot index 5 of this gallery copy.
    const int page = rvListHasNumbers(style) ? RvListGallery::NumberPage : RvListGallery::BulletPage;
    gallery.styles[page][RvListGallery::SlotCount - 1] = style;
    return page;
}

RvListStyle TakeChosenListStyle(const RvListGallery &gallery, int page, int slot, const QString &name)
{
    // Out-of-range indices are clamped rather than rejected: page 3 becomes 1 and slot 9 becomes
    // 5.
    RvListStyle style = gallery.styles[qBound(0, page, 1)][qBound(0, slot, RvListGallery::SlotCount - 1)];
    style.StyleName = name;
    return style;
}

QImage RenderListThumbnail(const RvListStyle &style, int width, int height)
{
    // The style is worked on as a copy, so halving indents here leaves the caller's style
    // unchanged. For example, a LeftIndent of 120 becomes 60.
    RvListStyle scratch = style;
    for (RvListLevel &level : scratch.Levels) {
        level.LeftIndent = qRound(level.LeftIndent / 2.0);
        level.FirstIndent = qRound(level.FirstIndent / 2.0);
        level.MarkerIndent = qRound(level.MarkerIndent / 2.0);
    }
    // The added default level keeps listLevel 0 valid and keeps the modulo below from dividing by
    // zero.
    if (scratch.Levels.isEmpty())
        scratch.Levels.append(RvListLevel());
    RvStyleSheet sheet;
    sheet.TextStyles[0].FontName = QStringLiteral("Arial");
    sheet.TextStyles[0].SpecialSize = 6;
    sheet.TextStyles[0].Color = QColor(128, 128, 128);
    sheet.ListStyles = {scratch};
    RvDocument doc;
    doc.setStyleSheet(sheet);
    const QString dashes(14, QLatin1Char('-'));
    for (int i = 0; i < 3; ++i) {
        // With three levels, the paragraphs use levels 0, 1 and 2; with a one-level preview, all
        // three use level 0.
        const int level = scratch.OneLevelPreview ? 0 : i % int(scratch.Levels.size());
        RvNewItem marker = doc.newItem(RvItemKind::ListMarker);
        marker.listNo = 0;
        marker.listLevel = level;
        doc.appendItem(marker, RvInsertMode::Direct);
        RvNewItem text = doc.newItem(RvItemKind::Text);
        text.text = dashes;
        // The first dash run continues the marker's line, while the second, appended without the
        // flag, forms the plain paragraph that follows.
        text.continuesLine = true;
        doc.appendItem(text, RvInsertMode::Direct);
        RvNewItem plain = doc.newItem(RvItemKind::Text);
        plain.text = dashes;
        doc.appendItem(plain, RvInsertMode::Direct);
    }
    const QImage rendered = rvRenderToImage(&doc, width, 1.0, height);
    // The render is drawn onto a white canvas of exactly the requested size, so the thumbnail is
    // always width by height on white, whatever the render returns.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawImage(0, 0, rendered);
    return image;
}

// Placeholders become 1-based tags and the other text is kept as it is: "%0:s.%1:s." becomes
// "<l1>.<l2>.".
QString rvListFormatToDisplay(const QString &format)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+):s"));
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(format); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += format.mid(last, m.capturedStart() - last);
        out += QStringLiteral("<l%1>").arg(m.captured(1).toInt() + 1);
        last = m.capturedEnd();
    }
    return out + format.mid(last);
}

QString rvListFormatFromDisplay(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("<l(\\d+)>"));
    QString out;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int level = m.captured(1).toInt();
        out += text.mid(last, m.capturedStart() - last);
        // "<l0>" has no 0-based level, so it stays as literal text; "<l3>" becomes "%2:s".
        out += level >= 1 ? QString::asprintf("%%%d:s", level - 1) : m.captured(0);
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

// Both bullet types map to the single bullet entry, while picture and image-list types get -1.
int rvListTypeEntry(RvListType type)
{
    switch (type) {
    case RvListType::Bullet:
    case RvListType::UnicodeBullet:
        return rvltBullet;
    case RvListType::Decimal:
        return rvltDecimal;
    case RvListType::UpperRoman:
        return rvltUpperRoman;
    case RvListType::LowerRoman:
        return rvltLowerRoman;
    case RvListType::UpperAlpha:
        return rvltUpperAlpha;
    case RvListType::LowerAlpha:
        return rvltLowerAlpha;
    default:
        return -1;
    }
}

void LoadListLevel(RvListCustomState &state, const RvListStyle &style)
{
    state.style = style;
    // Adding an empty default level here keeps current() valid for every handler that follows.
    if (state.style.Levels.isEmpty())
        state.style.Levels.append(RvListLevel());
    state.markers = BulletPresets();
    rvListLevelChosen(state, 0);
}

void StoreListStyle(const RvListCustomState &state, RvListStyle &style, bool oneLevelPreview)
{
    // The target keeps its own name; only the levels and other style data come from the dialog.
    const QString name = style.StyleName;
    style = state.style;
    style.StyleName = name;
    style.OneLevelPreview = oneLevelPreview;
}

void rvListLevelChosen(RvListCustomState &state, int level)
{
    // Out-of-range requests are clamped to the existing levels. The remembered values are then
    // reset to defaults, with the number format pointing at the chosen level: level 2 gives
    // "%2:s.".
    state.level = qBound(0, level, int(state.style.Levels.size()) - 1);
    state.numberFormat = QStringLiteral("%%1:s.").arg(state.level);
    state.numberFont = listPropsFont(QStringLiteral("Arial"), 13);
    state.hasBullet = false;
    state.bullet.clear();
    state.bulletFont = BulletPresets()[0].Font;
    state.bulletUnicode = false;
    // The marker slot in use goes back to the last one, index 5.
    state.slot = 5;
}

void rvListShowBullet(RvListCustomState &state)
{
    RvListLevel &level = state.current();
    TBulletCharacter &slot = state.markers[state.slot];
    slot.Font = level.Font;
    const bool unicode = level.ListType == RvListType::UnicodeBullet;
    const QString marker = unicode ? level.FormatStringW : level.FormatString;
    // A one-character marker of the level is copied into the slot in use. Any other length makes
    // the level take the slot's character instead, and a Unicode slot also turns the level into a
    // Unicode bullet.
    if (marker.size() == 1) {
        slot.Unicode = unicode;
        slot.Text = marker;
        slot.TextW = marker;
    } else if (slot.Unicode) {
        level.ListType = RvListType::UnicodeBullet;
        level.FormatStringW = slot.TextW;
    } else {
        level.FormatString = slot.Text;
    }
}

void rvListTypeChosen(RvListCustomState &state, int entry)
{
    RvListLevel &level = state.current();
    // The level's current values are remembered first. Switching from decimal "%0:s." to bullet
    // and then back to decimal therefore restores "%0:s." and its font.
    const bool wasBullet = level.ListType == RvListType::Bullet || level.ListType == RvListType::UnicodeBullet;
    if (wasBullet) {
        state.hasBullet = true;
        state.bulletUnicode = level.ListType == RvListType::UnicodeBullet;
        state.bullet = state.bulletUnicode ? level.FormatStringW : level.FormatString;
        state.bulletFont = level.Font;
    } else if (rvListLevelIsNumber(level.ListType)) {
        state.numberFormat = level.FormatString;
        state.numberFont = level.Font;
    }
    if (entry == rvltBullet) {
        // Choosing bullet again for a bullet level changes nothing. From any other type, the
        // remembered bullet is restored, or the default character if none has been remembered
        // since the level was chosen.
        if (!wasBullet) {
            level.FormatString = state.hasBullet ? state.bullet : QString(QChar(0xB7));
            level.Font = state.bulletFont;
            // This keeps FormatStringW exactly one character, so a later switch to a Unicode
            // bullet has a marker.
            if (level.FormatStringW.size() != 1)
                level.FormatStringW = QString(QChar(0xB7));
            if (state.bulletUnicode)
                level.FormatStringW = level.FormatString;
            level.ListType = state.bulletUnicode ? RvListType::UnicodeBullet : RvListType::Bullet;
        }
        return;
    }
    // Only a level coming from a bullet or picture type takes the remembered number format.
    // Number-to-number changes keep the format and change only the type.
    if (wasBullet || !rvListLevelIsNumber(level.ListType)) {
        level.FormatString = state.numberFormat;
        level.Font = state.numberFont;
    }
    static const RvListType types[] = {RvListType::Bullet,     RvListType::Decimal,    RvListType::UpperRoman,
                                       RvListType::LowerRoman, RvListType::UpperAlpha, RvListType::LowerAlpha};
    // Entries outside 1 to 5, such as -1, leave the level's type as it was.
    if (entry > 0 && entry < 6)
        level.ListType = types[entry];
}

void rvListSlotChosen(RvListCustomState &state, int slot)
{
    // The slot is clamped to the six marker slots. A Unicode slot writes its character to both
    // format strings.
    state.slot = qBound(0, slot, 5);
    const TBulletCharacter &b = state.markers[state.slot];
    RvListLevel &level = state.current();
    level.Font = b.Font;
    if (b.Unicode) {
        level.ListType = RvListType::UnicodeBullet;
        level.FormatStringW = b.TextW;
        level.FormatString = b.TextW;
    } else {
        level.ListType = RvListType::Bullet;
        level.FormatString = b.Text;
    }
}

void rvListCountChanged(RvListCustomState &state, int count)
{
    // At least one level is always kept: a count of 0 becomes 1. Shrinking from five levels to
    // three while level 4 is selected reselects level 2, which also resets the remembered values.
    count = qMax(1, count);
    while (state.style.Levels.size() > count)
        state.style.Levels.removeLast();
    while (state.style.Levels.size() < count)
        state.style.Levels.append(RvListLevel());
    if (state.level >= count)
        rvListLevelChosen(state, count - 1);
}

void rvListSymbolChosen(RvListCustomState &state, int code, const QString &fontName, int charset)
{
    // The symbol replaces the marker in the slot in use; the default charset marks it as Unicode.
    // The slot is then applied to the current level.
    TBulletCharacter &b = state.markers[state.slot];
    b.Font.setFamily(fontName);
    b.Charset = charset;
    b.Unicode = charset == rvCharsetDefault;
    b.Text = QString(QChar(char16_t(code)));
    b.TextW = b.Text;
    rvListSlotChosen(state, state.slot);
}
