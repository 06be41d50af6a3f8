#pragma once

// Registers the three card buttons (speed, push and glyph button); they are removed from the registry
// again when the program ends. The program calls it once at start-up, after RegisterCardsLibrary.
void RegisterCardButtons();
