#pragma once

// Joins instance browsing to the program: registers its windows in the form-class registry. The program
// calls it once at start-up.
void RegisterBrowseLibrary();
