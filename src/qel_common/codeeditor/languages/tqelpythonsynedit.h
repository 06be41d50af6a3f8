/*
 * Declares the Python editor; its invokable constructor lets it be created through its meta-object
 * system.
 */
#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The Python editor.
class TQELPythonSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELPythonSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
