/*
 * Declares the Visual Basic editor, which overrides only the choice of highlighter class.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The Visual Basic editor.
class TQELVBSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELVBSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
