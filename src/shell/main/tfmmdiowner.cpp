#include "shell/main/tfmmdiowner.h"

#include "shell/main/shelltexts.h"
#include "shell/main/tmainform.h"
#include "shell/main/tmenuentry.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/main/twindowlist.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString LayoutSection = QStringLiteral("Layout");
}

TfmMDIOwner::TfmMDIOwner(QWidget *parent) : QMdiSubWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    ClientArea = new QWidget;
    ClientArea->resize(618, 415);
    setWidget(ClientArea);
    resize(618, 415);
    // Every such window is an MDI child of the main window from its creation, wherever it is created.
    if (parent == nullptr && MainForm != nullptr && MainForm->MdiArea != nullptr)
        MainForm->MdiArea->addSubWindow(this);
}

TfmMDIOwner::~TfmMDIOwner()
{
    if (MenuEntry != nullptr)
        MenuEntry->Form = nullptr;
    if (MainForm != nullptr)
        MainForm->iWindows->Remove(this);
}

QString TfmMDIOwner::FormName() const
{
    if (!objectName().isEmpty())
        return objectName();
    QString name = QString::fromLatin1(metaObject()->className());
    if (name.startsWith(u'T'))
        name.remove(0, 1);
    return name;
}

QString TfmMDIOwner::GetLayoutKey() const
{
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout\\") + FormName();
}

void TfmMDIOwner::SaveLayout(TRegistryIniFile &IniFile)
{
    if (isMinimized() || isMaximized())
        return;
    const QRect r = geometry();
    IniFile.WriteInteger(LayoutSection, QStringLiteral("Left"), r.left());
    IniFile.WriteInteger(LayoutSection, QStringLiteral("Top"), r.top());
    IniFile.WriteInteger(LayoutSection, QStringLiteral("Height"), r.height());
    IniFile.WriteInteger(LayoutSection, QStringLiteral("Width"), r.width());
}

void TfmMDIOwner::LoadLayout(TRegistryIniFile &IniFile)
{
    if (isMaximized())
        return;
    const int h = IniFile.ReadInteger(LayoutSection, QStringLiteral("Height"), height());
    const int w = IniFile.ReadInteger(LayoutSection, QStringLiteral("Width"), width());
    resize(w, h);
}

void TfmMDIOwner::InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                               const QString &ExtFilter)
{
    Q_UNUSED(ClassFormParam);
    Q_UNUSED(BTforBrowse);
    Q_UNUSED(ImageIndex);
    this->ExtFilter = ExtFilter;
    setWindowTitle(Caption);
    TRegistryIniFile ini(GetLayoutKey());
    LoadLayout(ini);
}

void TfmMDIOwner::FitToMDIClient(QMdiArea *area)
{
    QMdiArea *target = mdiArea() != nullptr ? mdiArea() : area;
    if (target == nullptr)
        return;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))
        showNormal();
    setGeometry(target->viewport()->rect());
    if (widget() != nullptr)
        widget()->updateGeometry();
}

void TfmMDIOwner::showEvent(QShowEvent *event)
{
    QMdiSubWindow::showEvent(event);
    // The frame and caption are known once the window shows in its area: the first time, the window
    // grows around a client area of 618 x 415.
    if (!m_sized && widget() != nullptr) {
        m_sized = true;
        const QSize frame = size() - widget()->size();
        resize(QSize(618, 415) + frame);
    }
}

void TfmMDIOwner::closeEvent(QCloseEvent *event)
{
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    TRegistryIniFile ini(GetLayoutKey());
    SaveLayout(ini);
}

void TfmMDIOwner::changeEvent(QEvent *event)
{
    QMdiSubWindow::changeEvent(event);
    // Maximising fills the MDI area in the normal state instead; the state change has to finish first.
    if (event->type() == QEvent::WindowStateChange && isMaximized() && !m_fitPending) {
        m_fitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_fitPending = false;
            if (isMaximized())
                FitToMDIClient();
        });
    }
}

void TfmMDIOwner::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int clientTop = widget() != nullptr ? widget()->geometry().top() : contentsRect().top();
    if (event->button() == Qt::LeftButton && event->position().y() < clientTop) {
        FitToMDIClient();
        event->accept();
        return;
    }
    QMdiSubWindow::mouseDoubleClickEvent(event);
}

TChooserDialog::TChooserDialog(TfmMDIOwner &form, const QSize &minimumSize)
    : m_form(form), m_area(form.ClientArea), m_dialog(std::make_unique<QDialog>(MainForm))
{
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    // The window leaves the MDI area while it serves as a chooser. Left there, hidden, it would head the
    // area's activation history as the newest child, and its removal when it is freed would make the
    // area activate another child by creation order: the window that opened the chooser would fall
    // behind. Taken out now, while it is not the active child, it changes no activation at all.
    if (QMdiArea *area = form.mdiArea())
        area->removeSubWindow(&form);
    m_dialog->setWindowTitle(form.windowTitle());
    auto *layout = new QVBoxLayout(m_dialog.get());
    layout->setContentsMargins(0, 0, 0, 0);
    form.setWidget(nullptr);
    m_area->setParent(m_dialog.get());
    layout->addWidget(m_area);
    m_dialog->resize(m_area->size().expandedTo(minimumSize));
    form.hide();
}

TChooserDialog::~TChooserDialog()
{
    m_dialog->layout()->removeWidget(m_area);
    m_area->setParent(nullptr);
    m_form.setWidget(m_area);
}
