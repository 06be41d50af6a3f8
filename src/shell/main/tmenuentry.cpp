#include "shell/main/tmenuentry.h"

#include "shell/main/formregistry.h"
#include "shell/main/tfmmdiowner.h"
#include "shell/ui/timagelist.h"
#include "shell/main/tmainform.h"
#include "shell/main/twindowlist.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMdiArea>

#include <memory>

namespace {

// Shows a window that is no dialog modally until it closes or goes.
void showModal(QWidget *window)
{
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QPointer<QWidget> guard(window);
    class CloseWatch : public QObject {
    public:
        explicit CloseWatch(QEventLoop &loop) : m_loop(loop) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
                m_loop.quit();
            return false;
        }

    private:
        QEventLoop &m_loop;
    } watch(loop);
    window->installEventFilter(&watch);
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (window->isVisible())
        loop.exec();
    if (guard)
        window->removeEventFilter(&watch);
}

} // namespace

TMenuEntry::TMenuEntry(const TFormClass *FormClass, int IdMenuEntry, int IdMenuParent, int ClassFormParam,
                       int BTforBrowse, const QString &ExtFilter)
    : FormClass(FormClass), IdMenuEntry(IdMenuEntry), IdMenuParent(IdMenuParent), ClassFormParam(ClassFormParam),
      BTforBrowse(BTforBrowse), ExtFilter(ExtFilter)
{
}

TMenuEntry::~TMenuEntry()
{
    if (Form) {
        QWidget *window = Form;
        Form = nullptr;
        // Out of sight at once. Any other window than an MDI child is the one Execute shows modally right
        // now: hidden, it ends that loop, and Execute frees it.
        window->hide();
        if (auto *mdi = qobject_cast<TfmMDIOwner *>(window)) {
            mdi->MenuEntry = nullptr;
            // The window may be the one whose code runs right now (a reconnect started from it), so it goes
            // once control is back in the event loop.
            window->deleteLater();
        }
    }
}

void TMenuEntry::SetImageIndex(int Index)
{
    ImageIndex = Index;
    if (Index > 0 && MainForm != nullptr && Index < MainForm->Images->Count() && Form)
        Form->setWindowIcon(MainForm->Images->Icon(Index));
}

void TMenuEntry::Execute()
{
    if (Form) {
        auto *mdi = qobject_cast<TfmMDIOwner *>(Form.data());
        if (mdi != nullptr && mdi->isMinimized())
            mdi->showNormal();
        Form->show();
        Form->raise();
        if (mdi != nullptr && mdi->mdiArea() != nullptr)
            mdi->mdiArea()->setActiveSubWindow(mdi);
        else
            Form->activateWindow();
        return;
    }
    if (FormClass == nullptr || !FormClass->Create)
        return;
    QWidget *window = FormClass->Create();
    if (window == nullptr)
        return;
    Form = window;
    SetImageIndex(ImageIndex);

    if (auto *mdi = qobject_cast<TfmMDIOwner *>(window)) {
        if (MainForm != nullptr)
            MainForm->iWindows->Add(Caption, mdi);
        mdi->show();
        mdi->MenuEntry = this;
        mdi->InitFromMenu(ClassFormParam, BTforBrowse, Caption, ImageIndex, ExtFilter);
        return;
    }

    // Any other window is shown modally and freed here, also when showing it raised. The entry may be
    // freed meanwhile (the menus go when the connection is lost): after the loop nothing of it is touched,
    // and Form forgets the window as the window goes.
    std::unique_ptr<QWidget> owned(window);
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->exec();
    } else {
        showModal(window);
    }
}
