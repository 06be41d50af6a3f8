#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The parts of the content editor's host protocol that need no window: replacement characters of
// inserted text, the editor's own clipboard block, and the rules of the hyperlink and checkpoint
// dialogs.

// One side of a ReplaceChars line ("name=value"): a comma text whose elements are character codes
// (non-negative integers, Unicode code points) or stand for themselves; the pieces joined.
QString DecodeReplaceChars(const QString &side);
// The text with every line of ReplaceChars applied in order (lines without "=" or with an empty name
// are skipped).
QString ApplyReplaceChars(const QString &text, const QStringList &replaceChars);

// The editor's own clipboard format: its registered name and MIME type.
QString RVXMLClipboardFormatName();
QString RVXMLClipboardMimeType();
// The clipboard block of a rich-text selection: a 4-byte little-endian length and the windows-1251
// bytes of the text.
QByteArray EncodeRVXMLClip(const QString &xml);
// The text of a clipboard block; nothing when the block is shorter than its length field, its length
// is zero or exceeds the bytes that follow, or the bytes are no text of ours.
std::optional<QString> DecodeRVXMLClip(const QByteArray &block);

// The hyperlink dialog's state as it closes with OK.
struct THyperlinkState {
    bool InsertNew = true;
    bool Delete = false;
    int Page = 0;        // 0 address, 1 place in the document, 2 e-mail
    QString Text;        // the text edit (used for a new link)
    QString Address;     // page 0
    int PlaceIndex = -1; // page 1: the list line; 0 is the beginning of the document
    QString PlaceName;   // page 1: the name of the chosen line
    QString Mail;        // page 2
    QString Subject;     // page 2
    QString Title;
    QString Class;
    bool NoIndex = false;
    int Target = 0;
};
// The link tag built from nothing (empty for a deleted link); Text receives the link text of a new
// link.
QString BuildHyperlinkTag(const THyperlinkState &state, QString &Text);
// Whether "ОК" may be pressed.
bool HyperlinkOkEnabled(const QString &text, int page, const QString &address, int placeIndex, const QString &mail);

// The checkpoint dialog's buttons for the name in the edit: the entry of that exact name (-1 none) and
// which buttons are enabled.
struct TCheckpointButtons {
    int Selected = -1;
    bool Add = false;
    bool Remove = false;
    bool Go = false;
};
TCheckpointButtons CheckpointButtons(const QStringList &names, int currentIndex, const QString &name);
