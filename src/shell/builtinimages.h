#pragma once

class TImageList;

// The indexes of the main window's built-in pictures. The status bar and the menu builder name 37, 49,
// 56 and 57; the other pictures belong to the actions. Pictures loaded from the database's icon library
// follow after Count.
namespace BuiltInImage {
enum : int {
    Exit = 0,
    ChangeUser = 1,
    ConnectionSetup = 2,
    Refresh = 3,
    Cut = 4,
    Copy = 5,
    Paste = 6,
    Find = 7,
    InsertRecord = 8,
    DeleteRecord = 9,
    SaveRecord = 10,
    CancelRecord = 11,
    Cascade = 12,
    TileHorizontal = 13,
    TileVertical = 14,
    CloseWindow = 15,
    About = 16,
    Print = 17,
    Preview = 18,
    Undo = 19,
    Redo = 20,
    SelectAll = 21,
    Clear = 22,
    Replace = 23,
    FindNext = 24,
    MinimizeAll = 25,
    Arrange = 26,
    ErrorReports = 27,
    PrintSetup = 28,
    Expand = 29,
    Collapse = 30,
    Symbol = 31,
    MenuButton = 37,  // a menu button without a picture of its own
    Database = 49,    // the status item of the connected database
    NotConnected = 56,
    User = 57,
    Count = 58
};
}

// Fills an empty 16 x 16 list with the built-in pictures (Count of them; unused indexes are empty
// transparent pictures).
void AddBuiltInImages(TImageList &images);
