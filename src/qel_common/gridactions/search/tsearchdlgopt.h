#pragma once

#include <QString>

// The search options that each search action keeps between uses (the find page and the replace page of
// the search dialog).
struct TSearchDlgOpt {
    QString Text;             // the text to find on the find page
    QString ColumnKey;        // "." for all columns, else grid name + "." + column name
    int ColumnIndex = 0;      // position of the chosen column among the visible ones; -1 for all
    quint8 Way = 0;           // 0 forward, 1 backward, 2 everywhere, 3 filter
    bool CaseSensitive = false;
    quint8 Match = 0;         // 0 from the start, 1 whole value, 2 anywhere
    bool Replace = false;     // the replace page was used
    QString FindText;         // the texts of the replace page
    QString ReplaceText;
    QString ReplaceValue;     // what is written: the replacement text, or a lookup entry's key values ("a;b")
    bool RepCaseSensitive = false;
    quint8 RepMatch = 0;
    quint8 RepWay = 0;
    QString RepColumnKey;     // the key of the replacement column, as ColumnKey
    int RepColumn = 0;        // the replacement column's index in the control's column list
};
