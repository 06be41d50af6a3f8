#pragma once

#include "platform/core/exception.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>
#include <QCoreApplication>

// A string list whose lines carry an owned object: unsorted, duplicates allowed, lines in the order
// added; strings compare without regard to case. An index out of range raises
// "Индекс списка вышел за границы (%d)".
template<typename T>
class TOwnedStringList {
public:
    int Count() const { return int(m_items.size()); }
    const QString &Strings(int index) const
    {
        checkIndex(index);
        return m_items[size_t(index)].text;
    }
    T *Objects(int index) const
    {
        checkIndex(index);
        return m_items[size_t(index)].object.get();
    }
    // Appends the line and takes the object; returns its index.
    int Add(const QString &text, std::unique_ptr<T> object)
    {
        m_items.push_back({text, std::move(object)});
        return Count() - 1;
    }
    // Frees the line's object and removes the line.
    void Delete(int index)
    {
        checkIndex(index);
        m_items.erase(m_items.begin() + index);
    }
    void Clear() { m_items.clear(); }
    // The first line equal to text without regard to case; -1 when none.
    int IndexOf(const QString &text) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].text.compare(text, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }

private:
    void checkIndex(int index) const
    {
        if (index < 0 || index >= Count())
            throw qv::Exception(qv::formatMessage(QCoreApplication::translate("townedstringlist", "Индекс списка вышел за границы (%d)"),
                                                  {QString::number(index)}));
    }

    struct Item {
        QString text;
        std::unique_ptr<T> object;
    };
    std::vector<Item> m_items;
};
