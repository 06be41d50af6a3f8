#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace qv::grid {

class GridColumn;

// The filter of a grid: conditions on columns, all of which a row must meet, applied while Active.
// Like conditions take "%" for any text and "_" for one character.
class GridFilter : public QObject {
    Q_OBJECT

public:
    enum class Operator { Equal, Like };
    struct Condition {
        QPointer<GridColumn> column;
        Operator op = Operator::Equal;
        QString text;  // as the user typed it
        QVariant value; // converted to the column's value type
    };

    explicit GridFilter(QObject *parent = nullptr);

    bool active() const { return m_active; }
    void setActive(bool on);
    bool caseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool on);

    const QList<Condition> &conditions() const { return m_conditions; }
    // The condition on a column, nullptr when there is none.
    const Condition *conditionOf(const GridColumn *column) const;
    void addCondition(GridColumn *column, Operator op, const QString &text, const QVariant &value);
    void removeConditions(const GridColumn *column);
    void clear();
    // True when the filter is active and has a condition.
    bool filtering() const;

    // Whether a cell value meets a condition.
    bool matches(const Condition &c, const QVariant &cellValue) const;
    // "Name = 'x' and Title like 'a%'", for showing the filter.
    QString text() const;

    // A pattern test: "%" any text, "_" one character.
    static bool likeMatch(const QString &text, const QString &pattern, Qt::CaseSensitivity cs);

signals:
    void changed();

private:
    bool m_active = false;
    bool m_caseInsensitive = true;
    QList<Condition> m_conditions;
};

} // namespace qv::grid
