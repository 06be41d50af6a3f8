#pragma once

#include "platform/data/connection/parameter.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qv::data {

// The ordered parameters of a command or data set; owns them. Look-up by name ignores case.
class Parameters {
public:
    Parameters() = default;
    Parameters(const Parameters &other);
    Parameters &operator=(const Parameters &other);
    Parameters(Parameters &&) noexcept = default;
    Parameters &operator=(Parameters &&) noexcept = default;

    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    Parameter *at(int i) const { return m_items.at(static_cast<std::size_t>(i)).get(); }
    Parameter *operator[](int i) const { return at(i); }

    Parameter *findParam(QStringView name) const;
    // Throws DataError "Параметр '%s' не найден".
    Parameter *paramByName(QStringView name) const;
    Parameter *add(const QString &name, FieldType type = FieldType::Unknown,
                   ParameterDirection direction = ParameterDirection::Input, int size = 0, const QVariant &value = QVariant());
    void remove(int i);
    void clear() { m_items.clear(); }

    // Makes the list follow the parameter references of a command text: one parameter per distinct name
    // in order; parameters that already existed under a name keep their type and value.
    void parseSql(const QString &text);

    // Values of several parameters at once (a list for several names separated by ';').
    QVariant paramValues(const QString &names) const;
    void setParamValues(const QString &names, const QVariant &values);

    std::vector<std::unique_ptr<Parameter>>::const_iterator begin() const { return m_items.begin(); }
    std::vector<std::unique_ptr<Parameter>>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<Parameter>> m_items;
};

} // namespace qv::data
