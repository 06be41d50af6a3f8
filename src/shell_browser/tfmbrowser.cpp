#include "shell_browser/tfmbrowser.h"

#include "platform/core/exception.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/idaddress.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/main/tapplication.h"
#include "shell/datamodule/tdm.h"
#include "shell_browser/tfrmwebbrowser.h"

#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TfmBrowser::TfmBrowser(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmBrowser"));
    setWindowTitle(tr("Интернет навигатор"));
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame = new TfrmWebBrowser(ClientArea);
    layout->addWidget(Frame);

    InstanceBaseType = [](int IdInstance) { return dm->GetInstanceBaseType(IdInstance); };
    Frame->OnCaptionChange = [this](TfrmWebBrowser *Sender) { setWindowTitle(Sender->Caption()); };
    Frame->OnBeforeNavigate = [this](TfrmWebBrowser *, const QUrl &Url) { return BeforeNavigate(Url); };
    Frame->OnWindowClosing = [this](TfrmWebBrowser *Sender) {
        // A page of a child window closes that window only, not the browser that opened it.
        if (Sender->IsChildWindow) {
            if (QWidget *form = Sender->HoldingForm())
                form->close();
            return;
        }
        close();
    };
}

void TfmBrowser::InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                              const QString &ExtFilter)
{
    TfmMDIOwner::InitFromMenu(ClassFormParam, BTforBrowse, Caption, ImageIndex, ExtFilter);
    Frame->SetHome(ClassFormParam ? dm->GetMenuParamValue(ClassFormParam) : QString());
}

bool TfmBrowser::BeforeNavigate(const QUrl &Url)
{
    const int id = InstanceIdOfAddress(Url.toString());
    if (id <= 0)
        return false;
    // The card is modal: it opens once the engine has its answer, not inside the engine's call.
    QTimer::singleShot(0, this, [this, id] { OpenInstanceCard(id); });
    return true;
}

void TfmBrowser::OpenInstanceCard(int IdInstance)
{
    try {
        // No base type: the instance was deleted or the user may not see it; an empty card would only
        // say that it has no controls.
        const int baseType = InstanceBaseType(IdInstance);
        if (baseType <= 0)
            throw qv::Exception(tr("Объект с кодом %1 не найден: он удалён или недоступен").arg(IdInstance));
        ShowInstanceCardModal(IdInstance, baseType, nullptr, false);
    } catch (const std::exception &e) {
        TApplication::HandleException(e);
    }
}

void RegisterBrowserLibrary()
{
    if (!GetFormClass(QStringLiteral("TfmBrowser")))
        RegisterForm<TfmBrowser>(QString::fromUtf8(QT_TRANSLATE_NOOP("formregistry", "Интернет навигатор")));
}
