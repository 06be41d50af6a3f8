#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// A value with which a caller presets one attribute of a new instance on the instance card.
class TDefaultValue {
public:
    TDefaultValue(int idAttrib, const QString &attribAlias, const QVariant &value, bool isDerived);

    int IdAttrib = 0;  // id of a base or related attribute
    QVariant Value;    // for a related attribute an instance id
    bool IsDerived = false;
    QString AttribAlias;
};

// The preset argument of the instance card's entry points.
using TDefaultValueList = QList<TDefaultValue>;
