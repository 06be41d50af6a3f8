/*
 * Keeps a command's parameters in order as uniquely owned objects. Copies are deep, made through
 * Parameter::assign, so two lists never share a parameter. paramByName wraps findParam with an
 * error, and the ';'-separated value accessors go through paramByName. parseSql rebuilds the list
 * from a command text, moving the existing parameters over by name.
 */
#include "platform/data/connection/parameters.h"

#include "platform/data/connection/dataerror.h"
#include "platform/data/connection/sqltext.h"
#include <QCoreApplication>

namespace qv::data {

Parameters::Parameters(const Parameters &other)
{
    *this = other;
}

Parameters &Parameters::operator=(const Parameters &other)
{
    // Self-assignment would clear the source list before copying from it.
    if (this == &other)
        return *this;
    m_items.clear();
    for (const auto &p : other.m_items) {
        auto copy = std::make_unique<Parameter>();
        copy->assign(*p);
        m_items.push_back(std::move(copy));
    }
    return *this;
}

Parameter *Parameters::findParam(QStringView name) const
{
    for (const auto &p : m_items) {
        // The first match wins, so a later parameter with the same name is never found here.
        if (QStringView(p->name()).compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    }
    return nullptr;
}

Parameter *Parameters::paramByName(QStringView name) const
{
    Parameter *p = findParam(name);
    if (!p)
        throw DataError(formatMessage(QCoreApplication::translate("parameters", "Параметр '%s' не найден"), {name.toString()}));
    return p;
}

Parameter *Parameters::add(const QString &name, FieldType type, ParameterDirection direction, int size, const QVariant &value)
{
    m_items.push_back(std::make_unique<Parameter>(name, type, direction, size, value));
    return m_items.back().get();
}

void Parameters::remove(int i)
{
    // No bounds check: i must lie in 0..count()-1.
    m_items.erase(m_items.begin() + i);
}

void Parameters::parseSql(const QString &text)
{
    std::vector<std::unique_ptr<Parameter>> next;
    for (const QString &name : SqlText::parameterNames(text)) {
        auto it = std::find_if(m_items.begin(), m_items.end(), [&](const auto &p) {
            return p && p->name().compare(name, Qt::CaseInsensitive) == 0;
        });
        // A parameter is moved out of m_items when matched, so the same object can never be placed
        // twice.
        if (it != m_items.end()) {
            next.push_back(std::move(*it));
            m_items.erase(it);
        } else {
            // A new name gets a parameter of Unknown type and Input direction with an unassigned
            // value.
            next.push_back(std::make_unique<Parameter>(name));
        }
    }
    // Old parameters whose names no longer occur in the text are destroyed here.
    m_items = std::move(next);
}

QVariant Parameters::paramValues(const QString &names) const
{
    const QStringList list = names.split(u';', Qt::SkipEmptyParts);
    // A single name gives the bare value, not a one-element list. "A; B" gives [value of A, value
    // of B], and an empty string gives an empty list.
    if (list.size() == 1)
        return paramByName(list.first().trimmed())->value();
    QVariantList values;
    for (const QString &n : list)
        values.append(paramByName(n.trimmed())->value());
    return values;
}

void Parameters::setParamValues(const QString &names, const QVariant &values)
{
    const QStringList list = names.split(u';', Qt::SkipEmptyParts);
    if (list.size() == 1) {
        paramByName(list.first().trimmed())->setValue(values);
        return;
    }
    const QVariantList v = values.toList();
    // Names beyond the end of the value list get an unassigned QVariant; extra values are ignored.
    for (qsizetype i = 0; i < list.size(); ++i)
        paramByName(list[i].trimmed())->setValue(i < v.size() ? v[i] : QVariant());
}

} // namespace qv::data
