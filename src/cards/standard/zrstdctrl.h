#pragma once

// Registers the plain-look controls: text, date and single link on plain line edits. The program
// calls it once at start-up, after RegisterCardsLibrary.
void RegisterStandardLookControls();
