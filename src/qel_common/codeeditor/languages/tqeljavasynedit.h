/*
 * Declares the Java editor; its invokable constructor lets it be created through its meta-object.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The Java editor.
class TQELJavaSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELJavaSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
