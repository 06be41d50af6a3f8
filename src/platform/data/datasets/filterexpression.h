#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace qv::data {

class RowStore;

// A row filter in the recordset's filter language: comparisons of a column with a literal joined by
// AND, OR, NOT and parentheses, for example "Name LIKE 'Ив*' AND (IdRole = 3 OR Active = True)".
// Operators: = <> != < > <= >= LIKE (with * or % as wildcards) and IS [NOT] NULL; literals: 'text' with
// doubled quotes, numbers, #date#, NULL, TRUE, FALSE. Columns are named plainly or in [brackets];
// texts compare without regard to case.
class FilterExpression {
public:
    // Throws DataError for a text that does not parse or names an unknown column.
    FilterExpression(const QString &text, const RowStore &store);
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    bool matches(quint32 row) const;
    const QString &text() const { return m_text; }

    struct Node;

private:
    QString m_text;
    const RowStore *m_store;
    std::unique_ptr<Node> m_root;
};

} // namespace qv::data
