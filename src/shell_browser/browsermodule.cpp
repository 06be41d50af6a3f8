#include "shell_browser/browsermodule.h"

#include "shell_browser/tfmbrowser.h"
#include "shell_browser/tqelwebbrowser.h"

QWidget *qvCreateBrowserWindow()
{
    // The engine is not running yet when the module's first window is made: the "id" scheme is still
    // taken.
    PrepareBrowserEngine();
    return new TfmBrowser;
}
