/*
 * Fills the shell's rich-text services: a side-bar icon for the editor, a style loader, and an
 * editor call that wraps EditRichText. The editor call bridges the request's RequestValue and
 * TextEdited functions through the editor's request and save callbacks. Registration sets the
 * static hooks and then announces the rich-text program part.
 */
#include "richtext_forms/richtexteditorservice.h"

#include "richtext/tfmqelrvxmledit.h"
#include "shell/ui/builtinimages.h"
#include "shell/datamodule/neighbourservices.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

QIcon richTextEditorLinkIcon()
{
    // Built once, on the first call, and shared after that. It is a 16x16 transparent pixmap with
    // the placeholder image drawn on it, or a null icon when the table has no such entry.
    static const QIcon icon = [] {
        for (const TBuiltInImage &image : BuiltInImageTable())
            if (image.Index == BuiltInImage::AttributePlaceholder) {
                QPixmap pixmap(16, 16);
                pixmap.fill(Qt::transparent);
                QPainter painter(&pixmap);
                painter.setRenderHint(QPainter::Antialiasing);
                image.Draw(painter);
                painter.end();
                return QIcon(pixmap);
            }
        return QIcon();
    }();
    return icon;
}

// The template editing of a base attribute through the editor: IgnoreProtect set, no value callback, no
// converter settings; the request asks its host by kind, the save hands the text over with flag 0.
bool richTextEditorOpen(const TEditRichTextRequest &Request)
{
    RvStyleSheet sheet;
    // The sheet is copied, so edits in the editor do not touch the style object. A style without a
    // sheet leaves the default-constructed sheet.
    if (RvStyleSheet *loaded = RVStyleSheetOf(Request.Style))
        sheet = *loaded;
    bool saved = false;
    TRVRequestCallback request;
    // Without RequestValue the request callback stays empty.
    if (Request.RequestValue)
        request = [&Request](void *, QObject *, int Kind, QVariant &Value, qint64 &Id, const QString &) {
            const QVariant answer = Request.RequestValue(Kind);
            // Kinds 1 and 3 are answered with an id, taken from the answer as a 64-bit integer.
            // Every other kind gets the answer itself as its value.
            if (Kind == 1 || Kind == 3)
                Id = answer.toLongLong();
            else
                Value = answer;
        };
    TRVSaveCallback save = [&Request, &saved](void *, QObject *, const QString &XMLText, int Kind, const QString &) {
        // Only saves of kind 0 count. Any other kind is ignored and leaves the result false.
        if (Kind != 0)
            return;
        saved = true;
        if (Request.TextEdited)
            Request.TextEdited(0, XMLText);
    };
    // The result says whether a kind 0 save happened during this call. Both callbacks capture
    // locals by reference, so they are valid only while it runs. The attribute bar is hidden by
    // passing the negation of ShowAttributeBar.
    EditRichText(Request.Caption, false, Request.Text, {}, {}, false, true, {}, !Request.ShowAttributeBar, sheet, {},
                 nullptr, request, nullptr, Request.AllowPictures, save, nullptr);
    return saved;
}

} // namespace

void RegisterRichTextEditorService()
{
    TfmQELRVXMLEdit::LinkIconHook = richTextEditorLinkIcon;
    NeighbourServices().LoadRVStyle = [](QObject *Style, const QString &Text, QWidget *) { LoadRVStyle(Style, Text); };
    NeighbourServices().EditRichText = richTextEditorOpen;
    AnnounceProgramPart(ProgramPart::RichText);
}
