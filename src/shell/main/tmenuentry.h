#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

struct TFormClass;

// What a button of the database menu opens: the window class with the parameters of its menu row. The
// button owns its entry; the entry owns the window it opened while that window exists. Execute shows the
// open window again instead of creating a second one.
class TMenuEntry {
public:
    TMenuEntry(const TFormClass *FormClass, int IdMenuEntry, int IdMenuParent, int ClassFormParam, int BTforBrowse,
               const QString &ExtFilter);
    // Frees the open MDI window, if any; a window that Execute shows modally is hidden, which ends its
    // loop, and Execute frees it.
    ~TMenuEntry();
    TMenuEntry(const TMenuEntry &) = delete;
    TMenuEntry &operator=(const TMenuEntry &) = delete;

    const TFormClass *FormClass;
    int ImageIndex = -1;
    // The window opened by this entry while it exists.
    QPointer<QWidget> Form;
    int IdMenuEntry;
    int IdMenuParent;
    int ClassFormParam;
    int BTforBrowse;
    QString ExtFilter;
    QString Caption;

    // Stores the picture index; when it names a picture of the main window's image list (index above 0)
    // and a window is open, the window's icon becomes that picture.
    void SetImageIndex(int Index);
    // Shows the open window (restoring it when minimised) or creates one: an MDI child (TfmMDIOwner)
    // stays open with the entry's parameters; any other window is shown modally and freed.
    void Execute();
};
