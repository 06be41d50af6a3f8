#pragma once

// Registers the query grid control of related attributes (several links). The program calls it once at
// start-up, after RegisterCardsLibrary.
void RegisterDerivedQueryControl();
