/*
 * Declares the PHP editor; its invokable constructor lets it be created through its meta-object.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The PHP editor.
class TQELPHPSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELPHPSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
