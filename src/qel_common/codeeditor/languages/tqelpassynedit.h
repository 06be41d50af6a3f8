#pragma once

#include "qel_common/codeeditor/tqelsynedit.h"

// The Pascal (script) editor, with its own colours.
class TQELPasSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELPasSynEdit(QWidget *parent = nullptr);

protected:
    THighlighterClass GetHighlighterClass() const override;
};
