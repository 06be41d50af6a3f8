#pragma once

// The start-up of the program around its application object, shared by the program and the start-up
// benchmark so that the benchmark measures what the program does.

// Before the application object exists: the local time zone pinned, the attributes the browser module
// needs when it is loaded later.
void PrepareProgram();

// Once the application object exists: registers every part above the shell with the registries the lower
// parts declare (windows, card controls, services, the ODBC driver) and reports a service that no linked
// part provides.
void RegisterProgramParts();
