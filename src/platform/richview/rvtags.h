#pragma once

#include <QString>

// Item tags of rich text. A tag is a comma text (platform/core/commatext.h) of key=value entries.
// Hyperlink items carry a link tag, pictures, hot pictures and tables an item tag; both are read and
// written only through these functions, so that one tag text means the same everywhere.

// Link tag keys by index (0-6): url_type, address, subject, target, title, class, noindex.
QString LinkTagKey(int index);
// Item tag keys by index (0-9): dbId, align, left-margin, right-margin, top-margin, bottom-margin,
// alt, height, class, div.
QString ItemTagKey(int index);
// Link targets by index (0-4): the anchor attribute text (empty for 0) and the caption shown for it.
QString LinkTargetAttribute(int index);
QString LinkTargetCaption(int index);

// The value of a link tag key. A tag without a "url_type" entry is a bare address from older
// documents: the whole tag is the address (index 1) and every other key reads as empty.
QString GetLinkTagValue(const QString &tag, int index);
// The tag with the key set: appended when missing and the value is not empty, replaced when present,
// removed when the value is empty (the other entries keep their order).
QString SetLinkTagValue(const QString &tag, int index, const QString &value);
// The same for item tag keys (no bare-address rule).
QString GetTagValue(const QString &tag, int index);
QString SetTagValue(const QString &tag, int index, const QString &value);

// The text written after "href=" in an anchor exported to HTML: the quoted address (with "#" before a
// place in the document, "mailto:" and "?subject=" for e-mail), then the target attribute (not for
// e-mail), class and title. Every quoted value has &, ", < and > written as entities, so no tag text
// can add attributes to the anchor. The "noindex" key is not part of it.
QString BuildLinkAttributes(const QString &tag);

// True when an attribute property alias names the style sheet of rich-text values (exact letter case).
bool IsStyleAliasProperty(const QString &alias);

// The text of a rich-text load warning by the reader's warning number (0-7); empty for others.
QString RVXMLWarningText(int index);
