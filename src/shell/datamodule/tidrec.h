#pragma once

#include <QString>

// The key of a card-metadata cache entry: the base type's id (used when above 0) or its alias (used
// when not empty).
struct TIDRec {
    int IdBaseType = 0;
    QString BaseTypeAlias;
};

inline void MakeIDRec(int Id, const QString &Alias, TIDRec &Key)
{
    Key.IdBaseType = Id;
    Key.BaseTypeAlias = Alias;
}
