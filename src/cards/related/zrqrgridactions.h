#pragma once

#include "qel_common/gridframe/tgridactions.h"

#include <QObject>

// The grid frame's toolbar commands as the query control's layouts store them ("GridActions =
// [gaSave, gaInsert]"): one bit per command, bit n for the command of ordinal n.
class ZRQueryGridActions : public QObject {
    Q_OBJECT
public:
    enum TGridActionFlag : int {
        gaSave = 1 << 0,
        gaRefresh = 1 << 1,
        gaInsert = 1 << 2,
        gaDelete = 1 << 3,
        gaPost = 1 << 4,
        gaCancel = 1 << 5,
        gaFind = 1 << 6,
        gaAutoSearch = 1 << 7,
        gaAutoFilter = 1 << 8,
        gaGroups = 1 << 9,
        gaFooter = 1 << 10,
        gaMultiselect = 1 << 11,
        gaNewItemRow = 1 << 12,
        gaAutoWidth = 1 << 13,
        gaAutoHeight = 1 << 14,
        gaShowGrid = 1 << 15,
        gaRecView = 1 << 16,
        gaCustomize = 1 << 17,
    };
    Q_DECLARE_FLAGS(TGridActionFlags, TGridActionFlag)
    Q_FLAG(TGridActionFlags)

    static TGridActionFlags toFlags(const TGridActions &actions);
    static TGridActions fromFlags(TGridActionFlags flags);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZRQueryGridActions::TGridActionFlags)
