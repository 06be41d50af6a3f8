/*
 * Declares the style sheet editor; its invokable constructor lets it be created through its
 * meta-object.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The CSS (style sheet) editor.
class TQELCSSSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELCSSSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
