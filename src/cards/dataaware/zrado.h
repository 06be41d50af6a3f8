#pragma once

// Registers the controls that fill their choices from the database on DefaultConnection: the
// recently-used list of string values and the single-link combo. The program calls it once at
// start-up, after RegisterCardsLibrary.
void RegisterSqlListControls();
