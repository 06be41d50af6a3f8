/*
 * Declares the C/C++ editor; its invokable constructor lets it be created through its meta-object.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The C/C++ editor.
class TQELCPPSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELCPPSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
