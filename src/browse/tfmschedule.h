#pragma once

#include "shell/main/tfmmdiowner.h"

class TfrmSchedule;

// "Календарь": the calendar of a base type's instances in a window of its own, opened from the menu with
// the type as its parameter.
class TfmSchedule : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmSchedule(QWidget *parent = nullptr);

    TfrmSchedule *Data;

    // The window's key + "_Cal_" + the type.
    QString GetLayoutKey() const override;
    // The menu's filter up to its first "|" (a folder part after it is of no use without a folder
    // tree); duplicates off; the list opened.
    void InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                      const QString &ExtFilter) override;
    // The part of a menu filter that the calendar uses.
    static QString CalendarFilter(const QString &ExtFilter);
};
