/*
 * The data-export window lets the user pick a target folder and a set of instances in a selection
 * tree. StartExport then runs a TInstanceExport to completion inside one call, showing its status
 * text, per-instance progress and binary-transfer progress in the status box. m_export points at
 * the running export only while StartExport runs: the stop button and closing the window use it to
 * ask for a stop. Guards restore the idle state and clear the pointer however the run ends. The
 * folder is read from the registry at construction and saved back only after an export completes.
 */
#include "browse/tfmexport.h"

#include "browse/tinstanceexport.h"
#include "metadata/trees/tfrmselectinstance.h"
#include "platform/core/exception.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/ui/hourglasscursor.h"
#include "shell/main/shelltexts.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/tregistryinifile.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Section and value of the export folder under OptionsKey, shared by the constructor and
// StartExport.
const QString exportOptionsSection = QStringLiteral("Options");
const QString exportPathValue = QStringLiteral("ExportPath");

// Puts the window back to idle when the run ends, also after a failure.
class TfmExportIdleGuard {
public:
    explicit TfmExportIdleGuard(TfmExport &form) : m_form(form) {}
    // pbBin is hidden too, since a run that ends mid-transfer can leave it visible.
    ~TfmExportIdleGuard()
    {
        m_form.bStart->setEnabled(true);
        m_form.pStatus->setVisible(false);
        m_form.pbBin->setVisible(false);
    }
    TfmExportIdleGuard(const TfmExportIdleGuard &) = delete;
    TfmExportIdleGuard &operator=(const TfmExportIdleGuard &) = delete;

private:
    TfmExport &m_form;
};

} // namespace

QString TfmExport::OptionsKey()
{
    return ShellText::RegistryRoot() + QStringLiteral("Application");
}

TfmExport::TfmExport(QWidget *parent) : TfmMDIOwner(parent)
{
    setObjectName(QStringLiteral("fmExport"));
    setWindowTitle(tr("Экспорт данных"));
    createControls();
    // The folder chooser is a replaceable callback; by default it opens a directory dialog
    // starting at the current text.
    ChooseFolder = [this](const QString &Caption, const QString &Start) {
        return QFileDialog::getExistingDirectory(this, Caption, Start);
    };
    edDir->setText(TRegistryIniFile(OptionsKey()).ReadString(exportOptionsSection, exportPathValue, QString()));
    // Loading the tree goes through GuardedCall, like the button handlers below, rather than
    // letting an exception leave the constructor.
    GuardedCall([this] { SelTree->LoadTree(); });
}

TfmExport::~TfmExport() = default;

void TfmExport::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    auto *dirRow = new QHBoxLayout;
    auto *label = new QLabel(tr("Каталог для экспорта:"), ClientArea);
    edDir = new QLineEdit(ClientArea);
    edDir->setObjectName(QStringLiteral("edDir"));
    label->setBuddy(edDir);
    edDirButton = new QToolButton(ClientArea);
    edDirButton->setObjectName(QStringLiteral("edDirButton"));
    edDirButton->setText(QStringLiteral("..."));
    bStart = new QPushButton(tr("Начать экспорт"), ClientArea);
    bStart->setObjectName(QStringLiteral("bStart"));
    dirRow->addWidget(label);
    dirRow->addWidget(edDir, 1);
    dirRow->addWidget(edDirButton);
    dirRow->addWidget(bStart);
    layout->addLayout(dirRow);

    SelTree = new TfrmSelectInstance(ClientArea);
    SelTree->setObjectName(QStringLiteral("SelTree"));
    layout->addWidget(SelTree, 1);

    pStatus = new QGroupBox(tr(" Статус "), ClientArea);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    auto *statusLayout = new QVBoxLayout(pStatus);
    lbStatus = new QLabel(pStatus);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbInst = new QLabel(pStatus);
    lbInst->setObjectName(QStringLiteral("lbInst"));
    pBar = new QProgressBar(pStatus);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setRange(0, 100);
    pbBin = new QProgressBar(pStatus);
    pbBin->setObjectName(QStringLiteral("pbBin"));
    // The range 0..1000 matches the per-mille scaling in OnBinaryProgress.
    pbBin->setRange(0, 1000);
    pbBin->setTextVisible(false);
    pbBin->setVisible(false);
    bStop = new QPushButton(tr("Прервать"), pStatus);
    bStop->setObjectName(QStringLiteral("bStop"));
    auto *barRow = new QHBoxLayout;
    auto *bars = new QVBoxLayout;
    bars->addWidget(pBar);
    bars->addWidget(pbBin);
    barRow->addLayout(bars, 1);
    barRow->addWidget(bStop, 0, Qt::AlignTop);
    statusLayout->addWidget(lbStatus);
    statusLayout->addWidget(lbInst);
    statusLayout->addLayout(barRow);
    pStatus->setVisible(false);
    layout->addWidget(pStatus);

    connect(edDirButton, &QToolButton::clicked, this, [this] { GuardedCall([this] { edDirButtonClick(); }); });
    connect(bStart, &QPushButton::clicked, this, [this] { GuardedCall([this] { bStartClick(); }); });
    // Stopping only sets a request on the running export, so it needs no guard.
    connect(bStop, &QPushButton::clicked, this, [this] { bStopClick(); });
}

void TfmExport::edDirButtonClick()
{
    const QString folder = ChooseFolder(tr("Каталог для данных"), edDir->text());
    // An empty result means the dialog was cancelled; the old folder stays.
    if (!folder.isEmpty())
        edDir->setText(folder);
}

void TfmExport::bStartClick()
{
    // Clicks during a run are ignored; the button is also disabled then.
    if (Running())
        return;
    if (edDir->text().isEmpty())
        throw qv::Exception(tr("Не указан каталог для экспортируемых данных"));
    StartExport();
}

void TfmExport::bStopClick()
{
    if (m_export)
        m_export->RequestStop();
}

void TfmExport::closeEvent(QCloseEvent *event)
{
    // While an export runs, closing is refused and a stop is requested instead; the user closes
    // again once it has ended.
    if (m_export) {
        event->ignore();
        m_export->RequestStop();
        return;
    }
    TfmMDIOwner::closeEvent(event);
}

void TfmExport::StartExport()
{
    if (!dm)
        throw qv::Exception(tr("Нет соединения с базой данных"));
    HourglassCursor hourglass;
    TInstanceExport run(*dm);
    lbStatus->clear();
    lbInst->clear();
    pBar->setValue(0);
    pStatus->setVisible(true);
    bStart->setEnabled(false);
    // Destruction runs in reverse order: forget clears m_export first, then idle resets the
    // controls, then run and the hourglass go. No stop request can reach a destroyed export.
    TfmExportIdleGuard idle(*this);
    m_export = &run;
    struct Forget {
        TInstanceExport *&p;
        ~Forget() { p = nullptr; }
    } forget{m_export};

    run.OnStatus = [this](const QString &Text) { lbStatus->setText(Text); };
    run.OnInstance = [this](const TInstanceInfo &Info, int Index, int Count) {
        lbInst->setText(tr("Экспорт объекта: [") + QString::number(Info.IdInstance) + QStringLiteral("] ") + Info.InstanceName);
        // Example: index 0 of 4 instances shows 25, index 3 shows 100.
        pBar->setValue((Index + 1) * 100 / Count);
    };
    run.OnBinaryProgress = [this](qint64 Position, qint64 Total) {
        // A negative position or zero total hides the bar; position 250 of total 1000 shows 250 of
        // 1000.
        if (Position < 0 || Total == 0) {
            pbBin->setVisible(false);
        } else {
            pbBin->setVisible(true);
            pbBin->setValue(static_cast<int>(qRound64(static_cast<double>(Position) / static_cast<double>(Total) * 1000.0)));
        }
    };
    // Lets the owner adjust the run, for example its callbacks, before anything is exported.
    if (OnExportCreated)
        OnExportCreated(run);

    run.OnStatus(tr("Подготовка данных..."));
    TSelectedInstances chosen;
    // The progress callback returns CheckStop, so a stop during gathering ends it; a false result
    // returns without a message.
    const bool gathered = SelTree->GetSelectedInstances(chosen, [this, &run](TfrmSelectInstance *, int Percent) {
        pBar->setValue(Percent);
        return run.CheckStop();
    });
    if (!gathered)
        return;
    if (chosen.empty()) {
        ShowInfo(tr("Для экспорта не выбрано ни одного экземпляра"));
        return;
    }
    pBar->setValue(0);
    std::vector<const TInstanceInfo *> infos;
    infos.reserve(chosen.size());
    for (const TSelectedInstance &item : chosen)
        infos.push_back(item.Object.get());
    // Any result but Completed returns with no summary, and the folder is not saved.
    if (run.Run(edDir->text(), infos) != TInstanceExport::TResult::Completed)
        return;
    ShowInfo(tr("Экспорт данных завершен. Экспортировано объектов: ") + QString::number(run.ExportedInstances.size()) +
             tr(", типов: ") + QString::number(run.ExportedTypes.size()));
    // The folder is remembered only after a completed export.
    TRegistryIniFile(OptionsKey()).WriteString(exportOptionsSection, exportPathValue, edDir->text());
}
