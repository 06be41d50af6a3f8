/*
 * Keeps the data-aware card control classes in one process-wide list sorted by table row;
 * GetDBControlClasses returns the class pointers in that order.
 */
#include "cards/framework/dbcontrolclasses.h"

#include <QPair>

namespace {

QList<QPair<const QMetaObject *, int>> &DBControlClassList()
{
    static QList<QPair<const QMetaObject *, int>> list;
    return list;
}

} // namespace

namespace zrobj {

void RegisterDBControl(const QMetaObject &Class, int Row)
{
    auto &list = DBControlClassList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).first != &Class)
            continue;
        // A class registered again keeps its row when that row is not later; for example, a class
        // at row 60 registered again with row 57 is removed and reinserted at 57.
        if (list.at(i).second <= Row)
            return;
        list.removeAt(i);
        break;
    }
    qsizetype at = 0;
    // The new entry goes after every entry with an equal or smaller row, so entries with equal
    // rows keep their order of registration.
    while (at < list.size() && list.at(at).second <= Row)
        ++at;
    list.insert(at, qMakePair(&Class, Row));
}

QList<const QMetaObject *> GetDBControlClasses()
{
    QList<const QMetaObject *> classes;
    for (const auto &entry : DBControlClassList())
        classes.append(entry.first);
    return classes;
}

void ClearDBControlClasses()
{
    DBControlClassList().clear();
}

} // namespace zrobj
