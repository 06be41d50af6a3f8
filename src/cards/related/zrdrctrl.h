#pragma once

// Registers the text, grid and file controls of related attributes (a single link as text, several
// links in a list, several links with the bulk file loader). The program calls it once at start-up,
// after RegisterCardsLibrary.
void RegisterDerivedLinkControls();
