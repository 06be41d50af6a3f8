#include "shell/main/tfmmdiowner.h"

#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/dataset.h"
#include "platform/grid/treelist/treelistcontrol.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"

#include "shell/main/shelltexts.h"
#include "shell/main/tmainform.h"
#include "shell/main/tmenuentry.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/main/twindowlist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString LayoutSection = QStringLiteral("Layout");

// Moves and shrinks a new window wholly into the client area of its MDI area, then brings it to the
// front as the active window. A window that runs past the area's edge starts again from the cascade
// position of a new window.
void placeInMDIClient(QMdiSubWindow &window)
{
    QMdiArea *area = window.mdiArea();
    if (area == nullptr || !window.isVisible() || (window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        return;
    const QRect client = area->viewport()->rect();
    if (client.isEmpty())
        return;
    QRect r = window.geometry();
    if (!client.contains(r)) {
        // Where the area's own placement runs past its edge, the window cascades from the top left
        // corner, one caption height per window open in front of it.
        int open = 0;
        for (QMdiSubWindow *other : area->subWindowList())
            if (other != &window && other->isVisible() && !other->isMinimized())
                ++open;
        const int step = qMax(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 20);
        const int offset = step * (open % 8);
        r.moveTopLeft(client.topLeft() + QPoint(offset, offset));
    }
    // Shrunk to the area where it is larger, then moved back inside.
    r.setSize(r.size().boundedTo(client.size()).expandedTo(window.minimumSize()));
    if (r.right() > client.right())
        r.moveRight(client.right());
    if (r.bottom() > client.bottom())
        r.moveBottom(client.bottom());
    if (r.left() < client.left())
        r.moveLeft(client.left());
    if (r.top() < client.top())
        r.moveTop(client.top());
    if (r != window.geometry())
        window.setGeometry(r);
    window.raise();
    area->setActiveSubWindow(&window);
}

} // namespace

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
        // Whoever shows the window sizes it afterwards (the stored layout, the form's own size): it is
        // placed, brought forward and activated once that is done.
        QTimer::singleShot(0, this, [this] { placeInMDIClient(*this); });
    }
}


void TfmMDIOwner::AskBeforeClosing(qv::data::DataSet *dataSet)
{
    if (dataSet != nullptr && !m_editedDataSets.contains(dataSet))
        m_editedDataSets.append(dataSet);
}

bool TfmMDIOwner::SettleEdits()
{
    for (const QPointer<qv::data::DataSet> &dataSet : std::as_const(m_editedDataSets)) {
        try {
            if (!SettleEdit(dataSet.data()))
                return false;
        } catch (const qv::data::SilentAbort &) {
            return false;
        } catch (const qv::Exception &e) {
            ShowError(e.message());
            return false;
        }
    }
    return true;
}

QStringList TfmMDIOwner::UnsavedEdits() const
{
    QStringList unsaved;
    for (const QPointer<qv::data::DataSet> &dataSet : m_editedDataSets) {
        if (dataSet.isNull() || !dataSet->active())
            continue;
        try {
            if (dataSet->state() != qv::data::DataSetState::Edit && dataSet->state() != qv::data::DataSetState::Insert)
                continue;
            dataSet->updateRecord();
        } catch (const qv::Exception &) {
            // A value the record refuses is unsaved all the same.
        }
        if (!dataSet->modified())
            continue;
        const auto *query = qobject_cast<const TQELADOQuery *>(dataSet.data());
        const QString caption = query != nullptr ? query->Caption() : QString();
        unsaved << (caption.isEmpty() ? QStringLiteral("«%1»").arg(windowTitle())
                                      : QStringLiteral("«%1» (%2)").arg(windowTitle(), caption));
    }
    // Text typed into a cell and not yet handed to its row (it is not handed over here: the connection
    // may be going) is unsaved as well.
    if (unsaved.isEmpty() && !m_editedDataSets.isEmpty()) {
        const QList<qv::grid::TreeListControl *> grids = findChildren<qv::grid::TreeListControl *>();
        for (const qv::grid::TreeListControl *grid : grids)
            if (grid->isEditing()) {
                unsaved << QStringLiteral("«%1»").arg(windowTitle());
                break;
            }
    }
    return unsaved;
}

bool TfmMDIOwner::AsksBeforeClosing() const
{
    return !UnsavedEdits().isEmpty();
}

void TfmMDIOwner::closeEvent(QCloseEvent *event)
{
    if (!SettleEdits()) {
        event->ignore();
        return;
    }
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

// A chooser owned by the main window while a card asks would be stacked with the main window, and the
// window system would put the main window, and the chooser with it, over the card.
QWidget *DialogOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *active = QApplication::activeWindow();
    if (active && active != MainForm && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return active;
    return MainForm;
}

TChooserDialog::TChooserDialog(TfmMDIOwner &form, const QSize &minimumSize)
    : m_form(form), m_area(form.ClientArea), m_dialog(std::make_unique<QDialog>(DialogOwner()))
{
    // A chooser of a window that stays on top (or of a dialog of one) stays on top as well.
    for (QWidget *owner = m_dialog->parentWidget(); owner; owner = owner->parentWidget())
        if (owner->isWindow() && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            m_dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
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
