/*
 * Drives an import window through four steps: pick a folder, scan it into the import's list of
 * types, check those types, then run the import. The TInstanceImport made in the constructor
 * exists only when a data module does. It holds the shared state: the types with their check box
 * choice and status, ImportRoot, CheckDone, Running and the log. The window copies that state into
 * the tree with fillTree and showStatus, and copies the user's check boxes back with readChecks
 * before a check or a run. UpdateActions recomputes every action and the folder controls from that
 * state after each step, so Check needs a scan of the folder now typed and Start needs a finished
 * check. Progress reaches the labels and bars through callbacks the import calls.
 */
#include "browse/tfmimport.h"

#include "browse/tinstanceimport.h"
#include "platform/core/exception.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/uihelpers.h"
#include "qel_common/util/utils.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/timagelist.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The picture of a node's status: not checked, does not match, matches.
int tfmImportStatusImage(int status)
{
    // Statuses 1 and 2 each have their own picture; any other value, 0 included, takes the default
    // one.
    switch (status) {
    case 1:
        return 17;
    case 2:
        return 21;
    default:
        return 34;
    }
}

QToolButton *tfmImportButton(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // The button takes its text and enabled state from the action, so UpdateActions only has to
    // touch the actions.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The action's first character is swapped for "b", so "aScan" gives a button named "bScan".
    button->setObjectName(QStringLiteral("b") + action->objectName().mid(1));
    return button;
}

} // namespace

TfmImport::TfmImport(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(tr("Импорт данных"));
    createControls();
    // The default asks the real folder dialog; the Caption is its title and Start the folder it
    // opens in.
    ChooseFolder = [this](const QString &Caption, const QString &Start) {
        return QFileDialog::getExistingDirectory(this, Caption, Start);
    };
    // Without a data module m_import stays null and every handler checks for that: aScanExecute
    // raises an error and the others do nothing.
    if (dm) {
        m_import = std::make_unique<TInstanceImport>(*dm);
        m_import->OnProgress = [this](int Percent) { pb->setValue(Percent); };
        m_import->OnType = [this](const QString &Text) { lbType->setText(Text); };
        m_import->OnInstance = [this](const QString &Text) { lbInst->setText(Text); };
        // A negative position or a total of zero hides the bar. Otherwise the ratio is scaled to
        // the bar's 0..1000 range, so 3 of 8 bytes gives 375.
        m_import->OnBinaryProgress = [this](qint64 Position, qint64 Total) {
            if (Position < 0 || Total == 0) {
                pbBin->setVisible(false);
            } else {
                pbBin->setVisible(true);
                pbBin->setValue(int(qRound64(double(Position) / double(Total) * 1000.0)));
            }
        };
    }
    // Run once at the end so the buttons start in the state the empty import allows, with Scan
    // waiting for an existing folder.
    UpdateActions();
}

TfmImport::~TfmImport() = default;

void TfmImport::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    auto *dirRow = new QHBoxLayout;
    dirRow->addWidget(new QLabel(tr("1. Выберите каталог с данными:"), ClientArea));
    edDir = new QLineEdit(ClientArea);
    edDir->setObjectName(QStringLiteral("edDir"));
    edDirButton = new QToolButton(ClientArea);
    edDirButton->setObjectName(QStringLiteral("edDirButton"));
    edDirButton->setText(QStringLiteral("..."));
    dirRow->addWidget(edDir, 1);
    dirRow->addWidget(edDirButton);
    layout->addLayout(dirRow);

    // Each action gets the name its button is derived from in tfmImportButton.
    auto makeAction = [this](const char *name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    aScan = makeAction("aScan", tr("Получить список типов"));
    aCheck = makeAction("aCheck", tr("Выполнить проверку"));
    aStart = makeAction("aStart", tr("Начать импорт данных"));
    aStop = makeAction("aStop", tr("Прервать"));
    aLog = makeAction("aLog", tr("Посмотреть лог"));
    aLog->setToolTip(aLog->text());

    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(tr("2. Выберите типы данных для импорта:"), ClientArea));
    scanRow->addWidget(tfmImportButton(aScan, ClientArea));
    scanRow->addStretch(1);
    layout->addLayout(scanRow);

    Tree = new QTreeWidget(ClientArea);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setColumnCount(4);
    Tree->setHeaderLabels({QString(), tr("Наименование"), tr("Экземпляров"), tr("Соответствие")});
    Tree->setRootIsDecorated(false);
    // Only the name column stretches; with the last section not stretching, the other columns keep
    // the widths set below.
    Tree->header()->setSectionResizeMode(TreeName, QHeaderView::Stretch);
    Tree->header()->setStretchLastSection(false);
    Tree->setColumnWidth(TreeSel, 28);
    Tree->setColumnWidth(TreeCount, 90);
    Tree->setColumnWidth(TreeImage, 100);
    Tree->setIconSize(QSize(16, 16));
    layout->addWidget(Tree, 1);

    auto *checkRow = new QHBoxLayout;
    checkRow->addWidget(new QLabel(tr("3. Выполните проверку соответствия типов:"), ClientArea));
    checkRow->addWidget(tfmImportButton(aCheck, ClientArea));
    checkRow->addStretch(1);
    layout->addLayout(checkRow);
    layout->addWidget(new QLabel(tr("4. Нажмите кнопку, чтобы начать импорт данных:"), ClientArea));
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(tfmImportButton(aStart, ClientArea));
    runRow->addWidget(tfmImportButton(aStop, ClientArea));
    runRow->addWidget(tfmImportButton(aLog, ClientArea));
    runRow->addStretch(1);
    cbDlg = new QCheckBox(tr("Не показывать диалоги"), ClientArea);
    cbDlg->setObjectName(QStringLiteral("cbDlg"));
    runRow->addWidget(cbDlg);
    layout->addLayout(runRow);
    lbType = new QLabel(ClientArea);
    lbType->setObjectName(QStringLiteral("lbType"));
    lbInst = new QLabel(ClientArea);
    lbInst->setObjectName(QStringLiteral("lbInst"));
    layout->addWidget(lbType);
    layout->addWidget(lbInst);
    pb = new QProgressBar(ClientArea);
    pb->setObjectName(QStringLiteral("pb"));
    // Matches the percent that OnProgress reports.
    pb->setRange(0, 100);
    pb->setValue(0);
    pbBin = new QProgressBar(ClientArea);
    pbBin->setObjectName(QStringLiteral("pbBin"));
    // The finer 0..1000 range matches the scaling in OnBinaryProgress; the bar stays hidden until
    // a binary value reports progress.
    pbBin->setRange(0, 1000);
    pbBin->setTextVisible(false);
    pbBin->setVisible(false);
    layout->addWidget(pb);
    layout->addWidget(pbBin);

    // Each handler runs inside GuardedCall, because aScanExecute and the import's own steps can
    // throw.
    connect(edDirButton, &QToolButton::clicked, this, [this] { GuardedCall([this] { edDirButtonClick(); }); });
    // Typing re-evaluates Scan, which needs an existing folder, and Check, which needs the scanned
    // one.
    connect(edDir, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    connect(aScan, &QAction::triggered, this, [this] { GuardedCall([this] { aScanExecute(); }); });
    connect(aCheck, &QAction::triggered, this, [this] { GuardedCall([this] { aCheckExecute(); }); });
    connect(aStart, &QAction::triggered, this, [this] { GuardedCall([this] { aStartExecute(); }); });
    connect(aStop, &QAction::triggered, this, [this] { GuardedCall([this] { aStopExecute(); }); });
    connect(aLog, &QAction::triggered, this, [this] { GuardedCall([this] { aLogExecute(); }); });
}

void TfmImport::UpdateActions()
{
    const bool running = m_import && m_import->Running;
    // The typed folder, with forward slashes and passed through AddBackslash, must equal
    // ImportRoot exactly. So Check is offered only while the folder shown is the one last scanned
    // and the tree holds at least one type; editing the text disables it again.
    const QString dir = AddBackslash(QDir::fromNativeSeparators(edDir->text()));
    aScan->setEnabled(!running && !edDir->text().isEmpty() && QFileInfo(edDir->text()).isDir());
    aCheck->setEnabled(!running && m_import && !m_import->ImportRoot.isEmpty() &&
                       dir == m_import->ImportRoot && Tree->topLevelItemCount() > 0);
    // Start waits for a finished check, so no run uses the results of a check that was never made.
    aStart->setEnabled(!running && m_import && m_import->CheckDone);
    aStop->setEnabled(running);
    // The log stays viewable during a run as soon as it has text.
    aLog->setEnabled(m_import && !m_import->Log.isEmpty());
    edDir->setEnabled(!running);
    edDirButton->setEnabled(!running);
}

void TfmImport::edDirButtonClick()
{
    // A cancelled dialog returns an empty string and leaves the typed folder as it was.
    const QString folder = ChooseFolder(tr("Выберите каталог с данными"), edDir->text());
    if (!folder.isEmpty())
        edDir->setText(QDir::toNativeSeparators(folder));
}

QTreeWidgetItem *TfmImport::NodeOf(int Index) const
{
    // The tree lists the types in their order and is never sorted.
    QTreeWidgetItem *item = Tree->topLevelItem(Index);
    // fillTree stores each row's type index as UserRole data on the name column. A missing row or
    // a different index gives null, for example after aScanExecute cleared the tree, and callers
    // then skip that type.
    return item != nullptr && item->data(TreeName, Qt::UserRole).toInt() == Index ? item : nullptr;
}

void TfmImport::fillTree()
{
    // The tree is rebuilt in the import's type order, which NodeOf relies on.
    Tree->clear();
    for (int i = 0; i < m_import->Count(); ++i) {
        const TImportType &type = *m_import->Types[std::size_t(i)];
        auto *item = new QTreeWidgetItem(Tree);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(TreeSel, type.Checked ? Qt::Checked : Qt::Unchecked);
        item->setText(TreeName, type.Info->BaseTypeName);
        item->setData(TreeName, Qt::UserRole, i);
        // The count column shows the number of files the type's import lists.
        item->setText(TreeCount, QString::number(type.Import().Files.size()));
        item->setTextAlignment(TreeCount, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The fresh rows get their status pictures and error lines at once.
    showStatus();
}

void TfmImport::showStatus()
{
    const TImageList &images = ProgramImages();
    for (int i = 0; i < m_import->Count(); ++i) {
        const TImportType &type = *m_import->Types[std::size_t(i)];
        QTreeWidgetItem *item = NodeOf(i);
        if (!item)
            continue;
        item->setIcon(TreeImage, images.Icon(tfmImportStatusImage(type.Status)));
        // The raw status is stored next to its picture so it can be read back from the tree.
        item->setData(TreeImage, Qt::UserRole, type.Status);
        // The check's error is the node's preview line.
        while (item->childCount() > 0)
            delete item->takeChild(0);
        // The children were just removed, so a type whose error has gone loses its line and a type
        // with an error gets exactly one. That line spans all columns and is expanded so it shows
        // without a click.
        if (!type.Error.isEmpty()) {
            auto *preview = new QTreeWidgetItem(item);
            preview->setFlags(Qt::ItemIsEnabled);
            preview->setText(TreeSel, type.Error);
            preview->setToolTip(TreeSel, type.Error);
            preview->setForeground(TreeSel, QColor(0x80, 0, 0));
            preview->setFirstColumnSpanned(true);
            item->setExpanded(true);
        }
    }
    // Repaints the icons changed above.
    Tree->viewport()->update();
}

void TfmImport::readChecks()
{
    // The tree's check boxes are the only place the user changes the choice, so they are copied
    // into the types before each check and run.
    for (int i = 0; i < m_import->Count(); ++i) {
        if (QTreeWidgetItem *item = NodeOf(i))
            m_import->Types[std::size_t(i)]->Checked = item->checkState(TreeSel) == Qt::Checked;
    }
}

void TfmImport::aScanExecute()
{
    if (!m_import)
        throw qv::Exception(tr("Нет соединения с базой данных"));
    HourglassCursor hourglass;
    // The old list goes before the scan, so a failed scan leaves no rows from the previous folder.
    Tree->clear();
    // Reset's destructor runs on a normal return and when Scan or fillTree throws, so the bar goes
    // back to 0 and the actions are recomputed either way.
    struct Reset {
        TfmImport *form;
        ~Reset()
        {
            form->pb->setValue(0);
            form->UpdateActions();
        }
    } reset{this};
    // Scan gets the text as typed, with native separators.
    m_import->Scan(edDir->text());
    fillTree();
}

void TfmImport::aCheckExecute()
{
    if (!m_import)
        return;
    HourglassCursor hourglass;
    // The check must see the user's latest choice of types.
    readChecks();
    m_import->Check();
    showStatus();
    // A finished check sets CheckDone, which enables Start here.
    UpdateActions();
}

void TfmImport::aStartExecute()
{
    // A second trigger while a run is in progress is ignored, since events are still processed
    // during Start.
    if (!m_import || m_import->Running)
        return;
    readChecks();
    m_import->NoDialogs = cbDlg->isChecked();
    HourglassCursor hourglass;
    // On return or exception from Start the binary bar is hidden and the actions recomputed; the
    // import's Running decides what UpdateActions enables.
    struct Reset {
        TfmImport *form;
        ~Reset()
        {
            form->pbBin->setVisible(false);
            form->UpdateActions();
        }
    } reset{this};
    // The actions are updated once the run has started (the stop button comes alive).
    const std::function<void()> pump = m_import->ProcessEvents;
    bool updated = false;
    // The wrapper captures updated by reference. RestorePump, declared after it, is destroyed
    // first and puts the original pump back, also on exception, so the wrapper is never called
    // once this frame is gone.
    m_import->ProcessEvents = [this, pump, &updated] {
        // Only the first pump that sees Running set updates the actions: Stop becomes enabled and
        // Scan, Start and the folder controls are disabled.
        if (!updated && m_import->Running) {
            updated = true;
            UpdateActions();
        }
        if (pump)
            pump();
    };
    struct RestorePump {
        TInstanceImport &import;
        std::function<void()> pump;
        ~RestorePump() { import.ProcessEvents = pump; }
    } restore{*m_import, pump};
    // When Start returns or throws, RestorePump runs before Reset, so UpdateActions in Reset runs
    // with the original pump back in place.
    m_import->Start();
}

void TfmImport::aStopExecute()
{
    // This only asks the import to stop; the actions change back when Start returns in
    // aStartExecute.
    if (m_import)
        m_import->RequestStop();
}

void TfmImport::aLogExecute()
{
    if (m_import)
        ShowTextDialog(tr("Результаты импорта"), m_import->Log, true, false);
}

void TfmImport::closeEvent(QCloseEvent *event)
{
    // A close during a run is refused and turned into a stop request, so the import never loses
    // its window while it runs; a later close goes through.
    if (m_import && m_import->Running) {
        event->ignore();
        m_import->RequestStop();
        return;
    }
    TfmMDIOwner::closeEvent(event);
}
