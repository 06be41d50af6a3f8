#pragma once

// Registers the lookup grid (several links) and the lookup combo (one link) of related attributes. The
// program calls it once at start-up, after RegisterCardsLibrary.
void RegisterLookupControls();
