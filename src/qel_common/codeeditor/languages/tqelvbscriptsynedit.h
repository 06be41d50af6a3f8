/*
 * Declares the VBScript editor, which overrides only the choice of highlighter class.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The VBScript editor.
class TQELVBScriptSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELVBScriptSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
