#pragma once

#include "qel_common/codeeditor/languages/tqelsqllexer.h"
#include "qel_common/codeeditor/tqelsynedit.h"

// The SQL editor: Microsoft SQL Server colouring, the statement templates and, between files loaded
// together, the batch separator "GO" naming the file that ends.
class TQELSQLSynEdit : public TQELSynEdit {
    Q_OBJECT

public:
    Q_INVOKABLE explicit TQELSQLSynEdit(QWidget *parent = nullptr);

    TQELSQLLexer *SQLHighlighter() const { return static_cast<TQELSQLLexer *>(GetHighliter()); }

protected:
    QString GetFileSeparator(const QString &fileName) const override;
    THighlighterClass GetHighlighterClass() const override;
};
