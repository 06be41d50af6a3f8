#pragma once

#include "platform/richview/rvstylesheet.h"
#include "richtext/rvffontparaprops.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <array>

// The list-style gallery and the list-level dialog apart from their widgets: the bullet presets, the
// gallery's shared styles and templates, the thumbnails, and the level rules (placeholders, type
// changes, level count), so that they work (and are checked) without a window.

// One bullet character with its font. Symbol-font characters keep their 8-bit code in Text.
struct TBulletCharacter {
    QFont Font;
    int Charset = rvCharsetDefault;
    QString Text;  // the 8-bit character
    QString TextW; // the Unicode character
    bool Unicode = false;

    bool operator==(const TBulletCharacter &) const = default;
    // The character the level stores.
    QString character() const { return Unicode ? TextW : Text; }
};

// The six preset bullets of the marker page, 12 points. Made on first use, freed at exit.
const std::array<TBulletCharacter, 6> &BulletPresets();

// Six list styles per gallery page.
struct RvListGallery {
    enum Page { BulletPage = 0, NumberPage = 1 };
    static constexpr int SlotCount = 6;
    std::array<std::array<RvListStyle, SlotCount>, 2> styles;

    bool operator==(const RvListGallery &) const = default;
};

// The templates of the gallery's twelve slots.
const RvListGallery &rvListGalleryTemplates();
// The gallery shared by the whole run: made from the templates on first use; edits stay in it.
RvListGallery &GalleryStyles();

// Whether any level of a style is numbered.
bool rvListHasNumbers(const RvListStyle &style);
bool rvListLevelIsNumber(RvListType type);

// The gallery entry point on a dialog's copy of the gallery: the page of the style's kind, the style
// copied into slot 6 of that page. Returns the page; the slot to select is the last one.
int SelectListStyle(RvListGallery &gallery, const RvListStyle &style);
// The chosen slot's style under the edited style's name.
RvListStyle TakeChosenListStyle(const RvListGallery &gallery, int page, int slot, const QString &name);

// A thumbnail of a list style: a scratch copy with halved indents, three list paragraphs of dashes
// each followed by a plain one, the level advancing unless one-level preview; rendered to an image.
QImage RenderListThumbnail(const RvListStyle &style, int width, int height);

// Number formats: the engine's "%0:s" placeholders shown as "<l1>" (1-based) and back.
QString rvListFormatToDisplay(const QString &format);
QString rvListFormatFromDisplay(const QString &text);

// The type list of the level dialog.
enum RvListTypeEntry : int {
    rvltBullet = 0,
    rvltDecimal,
    rvltUpperRoman,
    rvltLowerRoman,
    rvltUpperAlpha,
    rvltLowerAlpha,
};
// The entry of a level type: -1 for picture and image-list types.
int rvListTypeEntry(RvListType type);

// The level dialog's working values.
struct RvListCustomState {
    RvListStyle style;
    int level = 0;
    // Remembered when the type changes and reset when another level is chosen.
    QString numberFormat;
    QFont numberFont;
    bool hasBullet = false;
    QString bullet;
    QFont bulletFont;
    bool bulletUnicode = false;
    int slot = 5;                            // the marker slot in use
    std::array<TBulletCharacter, 6> markers; // the marker page's slots

    RvListLevel &current() { return style.Levels[level]; }
    const RvListLevel &current() const { return style.Levels[level]; }
};

// Copies a style into the dialog (one level added when it has none), level 1 selected.
void LoadListLevel(RvListCustomState &state, const RvListStyle &style);
// Copies the dialog's style out, with the one-level preview flag.
void StoreListStyle(const RvListCustomState &state, RvListStyle &style, bool oneLevelPreview);
// Another level chosen: the remembered values reset.
void rvListLevelChosen(RvListCustomState &state, int level);
// The bullet page's slot for a level: the remembered slot takes the level's font; a one-character
// marker goes into it, otherwise the level takes the slot's character.
void rvListShowBullet(RvListCustomState &state);
// A type chosen from the type list.
void rvListTypeChosen(RvListCustomState &state, int entry);
// A marker slot chosen: the level takes its font and character (Unicode type for a Unicode slot).
void rvListSlotChosen(RvListCustomState &state, int slot);
// The count changed: levels above it deleted, new default ones appended, the selection kept in range.
void rvListCountChanged(RvListCustomState &state, int count);
// A symbol chosen for the slot in use (code, font, charset; the default charset = Unicode).
void rvListSymbolChosen(RvListCustomState &state, int code, const QString &fontName, int charset);
