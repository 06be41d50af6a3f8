#pragma once

#include <QList>
#include <QString>

// The card metadata of one base type, as vw_APP_InstanceCards holds it: the layout texts of its card
// and preview card, the card window's size and style, and the layout and query of its instance list.
// Null columns give empty texts and 0.
class TTypeCardInfo {
public:
    int IdBaseType = 0;
    QString BaseTypeAlias;
    QString CardControls;
    QString PreviewCardControls;
    QString ListControls;
    QString ListQuery;
    int FormWidth = 0;
    int FormHeight = 0;
    int FormStyle = 0;

    // True when the type has both a list layout and a list query (the instance list shows a tab for it).
    bool HasList() const { return !ListControls.isEmpty() && !ListQuery.isEmpty(); }
};

// A line of the list that the card-metadata preloading works on: a base type id as decimal text and,
// afterwards, the cache entry of that type (not owned).
struct TCardInfoItem {
    QString Text;
    TTypeCardInfo *Object = nullptr;
};
using TCardInfoList = QList<TCardInfoItem>;
