#pragma once

#include <functional>

class QFileDialog;

// Runs the step for every file dialog of the program the moment it is shown, through one event filter
// on the application for all steps (each event of the program passes it). Steps run in the order they
// were added; the first call installs the filter.
void OnEveryFileDialogShown(std::function<void(QFileDialog *)> step);
