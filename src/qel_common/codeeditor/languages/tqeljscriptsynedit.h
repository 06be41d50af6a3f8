/*
 * Declares the JavaScript editor; its invokable constructor lets it be created through its
 * meta-object system.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The JavaScript editor.
class TQELJScriptSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELJScriptSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
