#pragma once

#include "qel_common/codeeditor/languages/tqelvblexer.h"

// Highlighting of VBScript: the Visual Basic styles with the script language's key words.
class TQELVBScriptLexer : public TQELVBLexer {
    Q_OBJECT

public:
    explicit TQELVBScriptLexer(QObject *parent = nullptr);

    const char *language() const override;
    const char *lexer() const override;
    const char *keywords(int set) const override;
};
