#pragma once

#include "platform/richview/rvhtml.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class RvDocument;
class TIniFile;

// The system's HTML of rich text: the converter settings (an ini text of sections "Image" and "Items")
// turned into hooks of the engine's HTML writer, the converter of style texts to CSS and the cutting of
// the wrapper tags.

// The converter settings as lines (Tdm::GetConverterSettings) read as an ini text; nullptr for none.
std::unique_ptr<TIniFile> RvHtmlSettings(const QStringList &lines);

// A picture's src from the "Image" templates: "Location" with "%IdInstance%" = the tag's dbId,
// "%ImageWidth%"/"%ImageHeight%" from their templates ("%Value%" = the size; empty without a size) and
// each item tag key's template. Every replacement ignores case and replaces all occurrences. An empty
// Location gives an empty text (no picture).
QString RvHtmlPictureLocation(const TIniFile &settings, const QString &tag, int width, int height);
// The text after "href=" for a link tag: "!" when its "noindex" value is "!", then the quoted address
// and attributes.
QString RvHtmlAnchorUrl(const QString &tag);
// The paragraph form of a style name: "empty" (any case) none, "X/.../X" the element X (X letters and
// digits only, not "script" or "style", at least one "/"), anything else <p class>.
RvHtmlParaForm RvHtmlParagraphForm(const QString &styleName);
// Writes a table in the system's form (div tables, attribute orders); css: with the style attribute.
void RvHtmlWriteTable(RvHtmlWriter &writer, const RvItem &table, bool css);

// The hooks of an HTML export: pictures by the settings (a data: URL without settings), panel controls
// in Mode 0, links, tables and paragraphs; with settings also page breaks and placeholder templates.
RvHtmlHooks RvHtmlConverterHooks(const RvDocument &doc, const TIniFile *settings);
// The content editor's HTML body (empty without converter settings).
QString RvHtmlBody(const RvDocument &doc, const QStringList &converterSettings);

// The whole page of an HTML file saved from the editor without converter settings: pictures as data:
// URLs, panels in Mode 0, the system's links, tables and paragraphs.
QString RvHtmlPage(const RvDocument &doc);

// The converter of style texts: owns a document, a sheet and the writers.
class TRvHtmlConverter : public QObject {
    Q_OBJECT
public:
    explicit TRvHtmlConverter(QObject *owner);
    ~TRvHtmlConverter() override;

    RvDocument *document() const { return m_doc; }
    // The CSS of a stored text's styles (see ConvertRvXmlToHtml).
    int convert(const QString &xmlText, QString &cssText);

private:
    RvDocument *m_doc;
};

// Registers the empty component class TRVHandler (once) and makes a converter owned by owner (the
// application when nullptr); the caller frees it.
TRvHtmlConverter *CreateRvHtmlConverter(QObject *owner = nullptr);
// The CSS of the styles of a stored rich text: its length, 0 for an empty input, -1 on any failure (the
// message in ConverterLastError). Never throws.
int ConvertRvXmlToHtml(const QString &xmlText, QString &cssText);
QString ConverterLastError();
// Removes the HTML, HEAD, TITLE and BODY tags (any case, with attributes); in CSS mode also everything
// before the first "/*----------Text Styles----------*/" and the first "--></style>", else FONT tags.
void StripHtmlWrapperTags(bool cssMode, QString &text);
