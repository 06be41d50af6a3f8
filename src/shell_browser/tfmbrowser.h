#pragma once

#include "shell/main/tfmmdiowner.h"

#include <functional>

class QUrl;
class TfrmWebBrowser;

// "Интернет навигатор": an MDI window with a browser frame opened on the page that its menu parameter
// names. A link to "id:<number>" opens that instance's card instead of navigating.
class TfmBrowser : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmBrowser(QWidget *parent = nullptr);

    TfrmWebBrowser *Frame;
    // The base type of an instance (the data module's lookup by default; tests put in another).
    std::function<int(int IdInstance)> InstanceBaseType;

    // The menu parameter ClassFormParam is the home address (none for 0).
    void InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                      const QString &ExtFilter) override;

private:
    bool BeforeNavigate(const QUrl &Url);
    void OpenInstanceCard(int IdInstance);
};

// Registers the browser window with the form registry.
void RegisterBrowserLibrary();
