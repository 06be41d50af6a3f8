#pragma once

// Registers the standard attribute controls (text, hyperlink, label, calculator, memo, large memo,
// date, date and time, number, check box, binary file, colour) with the card control registry. The
// program calls it once at start-up, after RegisterCardsLibrary.
void RegisterStandardControls();
