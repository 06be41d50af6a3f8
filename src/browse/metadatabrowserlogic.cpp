/*
 * Decides what the instance picker adds to its list of chosen name and id entries, an entry being
 * found by its id. PickerCanChoose gives the enabled state of the button from the focused row.
 * PickerCollect runs every row through PickerAddChosen, either appending several or replacing a
 * single choice. SelectOneInstanceThrough turns one picker call into the choice of a single id. A
 * menu entry's extra filter is split here at its first bar.
 */
#include "browse/metadatabrowserlogic.h"

#include <QCoreApplication>

TBrowserExtFilter SplitBrowserExtFilter(const QString &ExtFilter)
{
    // Only the first bar splits the text, so "a|b|c" gives "a" and "b|c".
    const qsizetype bar = ExtFilter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {ExtFilter, ExtFilter};
    return {ExtFilter.left(bar), ExtFilter.mid(bar + 1)};
}

int ChosenIndexOf(const TChosenInstances &Chosen, int Id)
{
    // A linear scan that returns the index of the first entry with that id, or -1 when none has
    // it.
    for (qsizetype i = 0; i < Chosen.size(); ++i)
        if (Chosen.at(i).Id == Id)
            return int(i);
    return -1;
}

bool PickerCanChoose(const TPickerRow &Row, int RowBaseType, int ListedBaseType, const TChosenInstances &Chosen)
{
    // Unlike PickerAddChosen, this refuses any id below 1 and takes the row's base type from the
    // caller instead of from the page.
    return Row.Id >= 1 && ChosenIndexOf(Chosen, Row.Id) < 0 && RowBaseType == ListedBaseType && !Row.OpenHere;
}

bool PickerAddChosen(TChosenInstances &Chosen, const TPickerRow &Row, const TPickerPlace &Place, int ListedBaseType)
{
    // Returns false before any look-up for id 0 or for an instance open here.
    if (Row.Id == 0 || Row.OpenHere)
        return false;
    const bool typePage = Place.PageIndex > 0;
    const int rowType = typePage ? Place.PageBaseType : Row.IdBaseType;
    if (rowType != ListedBaseType || ChosenIndexOf(Chosen, Row.Id) >= 0)
        return false;
    // On a per-type page the name is the translated "Код=%1"; for example, id 42 is added as
    // "Код=42".
    Chosen.append({typePage ? QCoreApplication::translate("TfrmMetaData", "Код=%1").arg(Row.Id) : Row.InstanceName, Row.Id});
    return true;
}

int PickerCollect(TChosenInstances &Chosen, const QList<TPickerRow> &Rows, const TPickerPlace &Place,
                  int ListedBaseType, bool MultiSelect)
{
    if (MultiSelect) {
        int added = 0;
        // Each row counts only when it was added, so rows already chosen or of another type are
        // skipped without notice and the count can be below Rows.size().
        for (const TPickerRow &row : Rows)
            added += PickerAddChosen(Chosen, row, Place, ListedBaseType) ? 1 : 0;
        return added;
    }
    // With no rows nothing is chosen and the earlier choice stays as it was.
    if (Rows.isEmpty())
        return 0;
    // One choice: the focused row replaces the earlier one only when it can be chosen, so a focus moved
    // onto a row of another type (or one open here) before OK does not lose the choice.
    TChosenInstances fresh;
    if (!PickerAddChosen(fresh, Rows.first(), Place, ListedBaseType))
        return 0;
    Chosen = fresh;
    return 1;
}

bool SelectOneInstanceThrough(const TSelectInstancesFunction &Select, int BTforBrowse, const QString &Caption,
                              const QString &Prompt, int IdBaseType, int &IdInstance)
{
    TChosenInstances list;
    // The current id is put in the list with an empty name. The picker is then called with
    // creation allowed and a single choice.
    if (IdInstance > 0)
        list.append({QString(), IdInstance});
    // A missing Select, a result other than 1 or an emptied list each return false and leave
    // IdInstance unchanged.
    if (!Select || Select(BTforBrowse, Caption, Prompt, list, IdBaseType, true, false, IdInstance) != 1 || list.isEmpty())
        return false;
    IdInstance = list.first().Id;
    return true;
}
