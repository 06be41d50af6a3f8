#pragma once

// Joins the card library at start-up: its resources, the card control registry with the platform
// classes that layouts may hold, and the control bases that the common library's registry finds by
// name. The libraries of the concrete card controls register their classes after it.
void RegisterCardsLibrary();
