#pragma once

#include <QStringList>

// The process-wide map from a database icon id to the index of its picture in the main window's image
// list: name-value lines "<icon id>=<image index>". The main window fills it when it loads the icons;
// every list that shows base-type icons reads it. User-interface thread only.
QStringList &IconIndexMap();

// The image index of the first line named with the icon id; -1 when there is none or its value is no
// number.
int GetIconImageIndex(int idIcon);
// -1 for a negative index; else the value stored for the name of the line at index (looked up by that
// name), converted as above. An index past the end raises the list's index error.
int GetIconMapImageIndex(int index);
int GetIconMapCount();
// Appends a line; an existing line of the same id is not looked for.
void AddIconMapEntry(int idIcon, int imageIndex);
// Deletes the line at index; nothing for a negative index; an index past the end raises the list's
// index error.
void DeleteIconMapEntry(int index);
