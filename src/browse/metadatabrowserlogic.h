#pragma once

// The decisions of the instance-list window and its picker mode, kept apart from the widgets.

#include "shell/datamodule/neighbourservices.h"

#include <QList>
#include <QString>

#include <functional>

// A menu entry's extra filter: the text before the first "|" filters the list, the text after it the
// folder tree; without "|" both get the whole text.
struct TBrowserExtFilter {
    QString Frame;
    QString Tree;
};
TBrowserExtFilter SplitBrowserExtFilter(const QString &ExtFilter);

// "Развернуть все" expands levels 0..BrowserExpandMaxDepth of the folder tree and no deeper.
constexpr int BrowserExpandMaxDepth = 15;

// A row of the list as the picker sees it. OpenHere: the instance is open on a card of this client.
struct TPickerRow {
    int Id = 0;
    int IdBaseType = 0;
    QString InstanceName;
    bool OpenHere = false;
};

// Where the row stands: on the common page (PageIndex 0) or on the page of one base type.
struct TPickerPlace {
    int PageIndex = 0;
    int PageBaseType = 0;
};

int ChosenIndexOf(const TChosenInstances &Chosen, int Id);

// "Выбрать" is enabled for the focused row: an id of 1 or more, not chosen yet, of the listed base type
// (RowBaseType as the frame reports it), not open in this client.
bool PickerCanChoose(const TPickerRow &Row, int RowBaseType, int ListedBaseType, const TChosenInstances &Chosen);

// One row through the picker's rule: nothing for id 0 or an instance open here; the row's base type is
// the page's on a per-type page and the row's own on the common page; only a row of the listed type not
// chosen yet is added, named "Код=<id>" on a per-type page and by its instance name on the common page.
// True when the row was added.
bool PickerAddChosen(TChosenInstances &Chosen, const TPickerRow &Row, const TPickerPlace &Place, int ListedBaseType);

// The collection of "Выбрать" and of OK. Several allowed: every selected row goes through the rule and
// is appended. One choice: the focused row (the first of Rows) replaces the earlier choice; when it
// cannot be chosen (another type, open here) the earlier choice stays. Returns the rows added.
int PickerCollect(TChosenInstances &Chosen, const QList<TPickerRow> &Rows, const TPickerPlace &Place,
                  int ListedBaseType, bool MultiSelect);

// SelectOneInstance over a SelectInstances: the list starts with IdInstance (empty name) when it is
// above 0; true with IdInstance = the first chosen entry when the picker was confirmed with a choice.
using TSelectInstancesFunction = std::function<int(int BTforBrowse, const QString &Caption, const QString &Prompt,
                                                   TChosenInstances &List, int IdBaseType, bool AllowCreate,
                                                   bool MultiSelect, int IdInstance)>;
bool SelectOneInstanceThrough(const TSelectInstancesFunction &Select, int BTforBrowse, const QString &Caption,
                              const QString &Prompt, int IdBaseType, int &IdInstance);
