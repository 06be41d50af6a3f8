#pragma once

class RvfCommands;

// Gives each of the content editor's commands its picture, by the desktop icon name of what it does
// (CommandIcon: the desktop theme's, else a drawing of the program's own).
void SetRvfCommandIcons(const RvfCommands &commands);
