#pragma once

#include <Qsci/qscilexer.h>

#include <QByteArray>
#include <QStringList>

// Highlighting of Microsoft SQL Server's dialect (Transact-SQL): statements and key words, data types,
// functions, table names, local and global variables, numbers, strings and comments. The list of table
// names starts with the server's system tables and can be extended while the editor runs.
class TQELSQLLexer : public QsciLexer {
    Q_OBJECT

public:
    enum {
        Default = 0,
        Comment = 1,
        LineComment = 2,
        Number = 3,
        String = 4,
        Operator = 5,
        Identifier = 6,
        Variable = 7,
        ColumnName = 8,
        Statement = 9,
        DataType = 10,
        SystemTable = 11,
        GlobalVariable = 12,
        Function = 13,
        StoredProcedure = 14,
        DefaultPrefDataType = 15,
        ColumnName2 = 16,
    };

    explicit TQELSQLLexer(QObject *parent = nullptr);

    const char *language() const override;
    const char *lexer() const override;
    const char *keywords(int set) const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QFont defaultFont(int style) const override;
    const char *wordCharacters() const override;

    // The table names highlighted as such (in lower case).
    QStringList TableNames() const;
    // Adds a name unless it is there already (letter case ignored); recolours the attached editor.
    void AddTableName(const QString &name);
    void AddTableNames(const QStringList &names);

private:
    void applyTableNames();

    QByteArray m_tableNames;
};
