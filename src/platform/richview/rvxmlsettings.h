#pragma once

#include "platform/richview/rvdocument.h"

#include <QString>

// How a reader of stored rich text treats the styles of the view it loads into: map the document's
// style names onto the view's style sheet, or replace the view's style sheet with the one read.
enum class RvStyleLoadMode { Map, Replace };

// The options of a reader and writer of stored rich text. Every stored document and every style text
// of the program is written and read with the same options, set by RVXMLDocumentSettings.
struct RvXmlSettings {
    QString RootElement;
    QString DocumentElement;
    QString Encoding;
    // Styles: the style sheet written with a document and with a selection (clipboard); style names
    // written with the items and used to find the styles when loading.
    bool SaveStyles = false;
    bool SaveSelectionStyles = false;
    bool SaveStyleNames = false;
    bool UseStyleNames = false;
    // Background, print settings and pictures as separate files, for a document, a selection, a load
    // and an insertion.
    bool SaveBackground = false;
    bool SavePrint = false;
    bool SaveImgToFiles = false;
    bool SaveSelectionBackground = false;
    bool SaveSelectionPrint = false;
    bool SaveSelectionImgToFiles = false;
    bool LoadBackground = false;
    bool LoadPrint = false;
    bool InsertBackground = false;
    bool InsertPrint = false;
    // Item tags read as texts.
    bool LoadTagMode = false;
    bool WantTabs = false;
    RvStyleLoadMode StyleLoadMode = RvStyleLoadMode::Map;
    // Defaults for new items of the view a reader loads into.
    RvOptions Defaults;
};

// Sets every option of a reader or writer of stored rich text the one way the program uses: root
// "rvxml", document element "document", encoding windows-1251; styles not saved with a document but
// with a selection, style names saved and used; no background, print settings or picture files;
// tags loaded; no tabs; the item defaults of the content editor (no break colour, break width 1,
// paragraph and text style 0, baseline). The style load mode is the caller's: Map for the editor and
// the rich-text attribute control, Replace for loading a style text and for the HTML converter.
void RVXMLDocumentSettings(RvXmlSettings &settings, RvStyleLoadMode styleLoadMode);
