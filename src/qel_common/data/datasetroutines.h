#pragma once

#include <QString>
#include <QVariant>

namespace qv::data {
class DataSet;
}
class TQELADOQuery;

// Closes and reopens an open query keeping its position and sort, with its controls disabled and
// Refreshing set; with refreshLookups the data sets behind its lookup fields are refreshed first, each
// once. AfterRefreshing fires at the end, also after a failure.
void RefreshQuery(TQELADOQuery *dataSet, bool refreshLookups);

// Closes and reopens any open data set with its controls disabled; with refreshLookups the data sets
// behind its lookup fields are refreshed first (each once, recursively).
void RefreshDataSet(qv::data::DataSet *dataSet, bool refreshLookups);

// Before an action that closes the data set or reads it again (a refresh, opening it anew, a move,
// closing its window): what a control still holds is handed over first (the text of an open cell
// editor), then a record in edit or insert with changes is saved or dropped as the user answers
// "Сохранить изменения?" (Да/Нет/Отмена). False for "Отмена": the record stays in edit and nothing else
// changes. A save that fails is raised, the record still in edit. True for a closed data set.
bool SettleEdit(qv::data::DataSet *dataSet);

// Makes the record whose field holds the value current (not moving when the current record holds it
// already, Null matching Null). Never throws: any failure gives false.
bool LocateFieldValue(qv::data::DataSet *dataSet, const QString &fieldName, const QVariant &value);

// The same-value test of LocateFieldValue: Null equals Null, numbers compare by value.
bool SameValue(const QVariant &a, const QVariant &b);
