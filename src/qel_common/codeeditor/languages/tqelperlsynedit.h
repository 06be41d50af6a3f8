/*
 * Declares the Perl editor; its invokable constructor lets it be created through its meta-object.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The Perl editor.
class TQELPerlSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELPerlSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
