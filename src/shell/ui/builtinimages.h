#pragma once

#include <span>

class QPainter;
class TImageList;

// The indexes of the main window's built-in pictures. Where a window of the program shows a picture of
// the main image list by number, the number is fixed and the picture drawn there fits its meaning; the
// other pictures (most of the main window's own actions) sit on numbers that nothing else names.
// Unused numbers below Count hold empty transparent pictures; pictures loaded from the database's icon
// library follow after Count.
namespace BuiltInImage {
enum : int {
    Exit = 0,
    Sites = 1,
    UserAccess = 2,
    ChangeUser = 3,
    Cut = 4,
    ConnectionSetup = 5,
    TileVertical = 6,
    Find = 7,
    CloseWindow = 8,
    Print = 9,
    SaveRecord = 10,
    CancelRecord = 11,
    Cascade = 12,
    TileHorizontal = 13,
    Copy = 14,
    Paste = 15,
    About = 16,
    DeleteRecord = 17,
    Preview = 18,
    Refresh = 19,
    Redo = 20,
    Matches = 21,
    Clear = 22,
    InsertRecord = 23,
    FindNext = 24,
    Comments = 25,
    ServiceStatus = 26,
    PreviewPanel = 27,
    PrintSetup = 28,
    MethodNode = 29,
    Undo = 30,
    Symbol = 31,
    SelectAll = 32,
    Replace = 33,
    NotVerified = 34,
    MinimizeAll = 35,
    Arrange = 36,
    MenuButton = 37, // a menu button without a picture of its own; also a tree leaf
    ErrorReports = 38,
    PagePreview = 42,
    DiskFiles = 43,
    FolderClosed = 44,
    FolderOpen = 45,
    VerifiedList = 46,
    FolderGroup = 47,
    Database = 49, // the status item of the connected database
    BaseType = 51,
    ParentLevel = 53,
    Properties = 54,
    StopService = 55,
    NotConnected = 56,
    User = 57,
    Methods = 59,
    ObjectInfo = 62,
    NewObject = 64,
    MoveUp = 65,
    MoveDown = 66,
    RefreshBranch = 70,
    ViewOnly = 71,
    Signed = 72,
    Versions = 73,
    Unlock = 74,
    ChangeState = 75,
    StartService = 76,
    Related = 78,
    Container = 79,
    OpenInThisClient = 83,
    SignatureValid = 84,
    Schedule = 89,
    AttributePlaceholder = 105,
    GeneratedFiles = 108,
    Statistics = 109,
    FullScreen = 115,
    Collapse = 131,
    Expand = 132,
    CalendarView = 133,
    Count = 134
};
}

// One built-in picture: its index, its name in BuiltInImage, how it is drawn on a 16 x 16 canvas, and
// the windows that show it by its number, which therefore must not change ("database menu, menu setup");
// empty when only the main window's own actions use it and the number is free to move.
struct TBuiltInImage {
    int Index;
    const char *Name;
    void (*Draw)(QPainter &painter);
    const char *ShownIn;
};

// Every built-in picture, in the order of the indexes.
std::span<const TBuiltInImage> BuiltInImageTable();

// Fills an empty list with the built-in pictures (Count of them; unused indexes are empty transparent
// pictures). The pictures are drawn at the list's size.
void AddBuiltInImages(TImageList &images);
