/*
 * Declares the HTML editor; its invokable constructor lets it be created through its meta-object.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The HTML editor.
class TQELHTMLSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELHTMLSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
