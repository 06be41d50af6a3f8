#pragma once

#include <QMetaType>
#include <QString>

// What a column or parameter node of the SQL editor's object tree stands for: the name as statements
// use it, and the direction (-1 a table's column; for a parameter 1 input, 2 output, 3 input/output,
// 4 return value).
struct TSQLFieldInfo {
    QString Name;
    int Direction = -1;
};

Q_DECLARE_METATYPE(TSQLFieldInfo)
