#pragma once

// Registers the picture controls of the card library: the image attribute control (the default
// control of binary attributes) and the picture frame, which the card designer's picture dialog finds
// by its class name. Called by the program after RegisterCardsLibrary.
void RegisterImageControls();
