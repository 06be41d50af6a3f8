#pragma once

#include <QString>
#include <QVariant>

// One value to ask for in the parameter dialog: the name it is found by, the label and hint of its
// editor, and the editor's kind (0 string, 1 float, 2 integer, 3 Boolean, 4 memo, 5 date, 6 other).
// Assigned tells that a value was entered; an item already assigned gets no editor.
class TQueryParamRec {
public:
    TQueryParamRec(const QString &name, const QString &caption, const QString &hint, const QString &extra, int kind);

    bool Assigned = false;
    QVariant Value; // Null until a value is entered
    QString Name;
    QString Caption;
    QString Hint;
    QString Extra; // not used by the dialog
    int Kind = 0;
};
