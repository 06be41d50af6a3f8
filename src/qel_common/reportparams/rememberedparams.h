#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "qel_common/reportparams/tparamrec.h"

#include <vector>

// Remembered report-parameter values: one registry value per parameter, named by its Name, below
// HKEY_CURRENT_USER\<registryKey>. Advanced parameters are stored as text; ptFloat and ptDate as 8 bytes
// of a little-endian IEEE double (ptDate as an OLE date), ptInt and ptLogical as 32-bit numbers, and
// every other type as text (ptDateTime as "yyyy-MM-ddTHH:mm:ss").

// Before the editor is built: with a key, SaveValue and an unassigned parameter, the parameter takes its
// Default (when not Null) and then the stored value, if there is one. The key is never created; registry
// failures and values of the wrong type are ignored.
void LoadRememberedParamValue(const QString &registryKey, TParamRec &param);
// After OK: with a key and SaveValue, writes the value in its stored type, creating the key. A value that
// does not convert to that type (Null, an empty date) is not written, and the stored one stays.
void SaveRememberedParamValue(const QString &registryKey, const TParamRec &param);

// A value to remember, as SaveRememberedParamValue writes it.
struct TRememberedValue {
    QString RegistryKey;
    QString Name;
    TParamType ParamType = ptString;
    bool Advanced = false;
    QVariant Value;
};

// While an object of this class lives, SaveRememberedParamValue keeps the values it would write in the
// given list instead of writing them, so that a report remembers only the values of a run that
// succeeded (SaveRememberedParamValues afterwards).
class TDeferredRememberedValues {
public:
    explicit TDeferredRememberedValues(std::vector<TRememberedValue> &target);
    ~TDeferredRememberedValues();
    TDeferredRememberedValues(const TDeferredRememberedValues &) = delete;
    TDeferredRememberedValues &operator=(const TDeferredRememberedValues &) = delete;

private:
    std::vector<TRememberedValue> *m_previous;
};
// Writes values kept while deferred.
void SaveRememberedParamValues(const std::vector<TRememberedValue> &values);

// OLE dates: days since 1899-12-30, the time of day as the fraction (before that day the fraction counts
// forward from the whole day, as OLE dates do).
double DateTimeToOleDate(const QDateTime &value);
QDateTime OleDateToDateTime(double value);

// A date-time parameter's value as a date-time: a QDateTime or QDate as it is, an ISO text
// ("yyyy-MM-ddTHH:mm:ss"), or a number of days as an OLE date. Invalid when it is none of them.
QDateTime ParamDateTimeOf(const QVariant &value);
// A date parameter's value as a date: a QDate, the date of a QDateTime, a date text (ISO or
// "dd.MM.yyyy") or an OLE date number. Invalid when it is none of them.
QDate ParamDateOf(const QVariant &value);

// A list parameter's text: the chosen keys as comma text (an item with a blank, comma or double quote is
// quoted, inner quotes doubled); with excluded and a non-empty text, the exclusion marker goes first.
QString ParamListText(const QStringList &keys, const QString &notMarker, bool excluded);
// The keys of a list parameter's text; when the first item equals a non-empty marker it is dropped and
// excluded is set.
QStringList ParamListKeys(const QString &text, const QString &notMarker, bool &excluded);
