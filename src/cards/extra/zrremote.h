#pragma once

// Registers the remote data control of text attributes. The program calls it once at start-up, after
// RegisterCardsLibrary.
void RegisterRemoteDataControl();
