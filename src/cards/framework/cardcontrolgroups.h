#pragma once

// Registers every group of concrete card controls beyond the standard ones (pictures, code, Flash and
// documents, SQL lists, buttons, plain-look controls, the query grid): what the program registers at
// start-up after RegisterCardsLibrary and RegisterStandardControls, so that any stored layout reads.
void RegisterCardControlGroups();

// Adds the registration of a control group that lives above the cards (a library the cards may not
// use); RegisterCardControlGroups runs every added one after its own groups, in the order added.
void AddCardControlGroup(void (*Register)());
