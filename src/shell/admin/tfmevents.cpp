/*
 * Shows the application log for a period of whole days in a read-only grid. The period is kept as
 * offsets in days back from today. The constructor reads the offsets (defaults 10 and 0), shows
 * the period label and, on a live connection, asks for the period and builds the columns. A close
 * that is accepted writes the offsets back. BeforeOpen turns BeginDate and EndDate into the
 * query's half-open range, AfterOpen relabels the known columns, and Today and AskPeriod are
 * static function objects that callers can replace.
 */
#include "shell/admin/tfmevents.h"

#include "platform/data/connection/parameter.h"
#include "platform/data/datasets/datasource.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/datasetactions/trefreshdataset.h"
#include "qel_common/gridactions/output/tdxcontrolpreview.h"
#include "qel_common/gridactions/output/tdxcontrolprint.h"
#include "qel_common/gridactions/output/tdxdbgridsave.h"
#include "qel_common/gridactions/search/tdxdbgridsearchdlg.h"
#include "qel_common/gridactions/view/tdxdbgridautofilter.h"
#include "qel_common/gridactions/view/tdxdbgridautosearch.h"
#include "qel_common/gridactions/view/tdxdbgridautowidth.h"
#include "qel_common/gridactions/view/tdxdbgridcustomize.h"
#include "qel_common/gridactions/view/tdxdbgridgroups.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "shell/admin/tfminputperiod.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tmainactions.h"
#include "shell/main/tmainform.h"
#include "shell/ui/tregistryinifile.h"
#include "shell/ui/ttoolbarbuttons.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString EventsPeriodSection = QStringLiteral("Period");
// By default the period runs from ten days before today up to today.
constexpr int EventsDefaultStart = 10;
constexpr int EventsDefaultEnd = 0;
// Cap in pixels for best-fit column widths.
constexpr int EventsMaxColumnWidth = 200;

// A stored offset in days; a value that is no whole number reads as the default.
int eventsReadOffset(const TRegistryIniFile &ini, const QString &name, int defaultValue)
{
    bool ok = false;
    // Surrounding spaces are trimmed, so " 7 " reads as 7, while an empty or non-numeric value
    // gives defaultValue.
    const int value = ini.ReadString(EventsPeriodSection, name, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

} // namespace

std::function<QDate()> TfmEvents::Today = [] { return QDate::currentDate(); };
std::function<bool(QDateTime &, QDateTime &)> TfmEvents::AskPeriod = [](QDateTime &begin, QDateTime &end) {
    return ShowPeriodDialog(begin, end);
};

QString TfmEvents::PeriodKey()
{
    // The offsets live under a fixed application key, not the form's layout key, so every events
    // window reads the same period.
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Layout");
}

QString TfmEvents::ToolBarKey()
{
    // The toolbar's buttons are kept under their own fixed key, apart from the form layout.
    return ShellText::RegistryRoot() + QStringLiteral("Application\\Metadata\\ToolBar");
}

TfmEvents::TfmEvents(QWidget *parent) : TfmMDIOwner(parent)
{
    setWindowTitle(tr("Просмотр событий"));
    spData = new TQELADOQuery(this);
    spData->setObjectName(QStringLiteral("spData"));
    if (dm)
        spData->setConnection(&dm->Connection());
    // The end day is whole: the filter stops before the midnight that follows it.
    spData->setSqlText(
        QStringLiteral("SELECT * FROM vw_APP_LOG_Logs WHERE CDate >= :beg_date AND CDate < :end_date"));
    // TempUniqKey identifies rows for the grid; the query is never written.
    spData->setKeyField(QStringLiteral("TempUniqKey"));
    spData->setReadOnly(true);
    // Both parameters are typed DateTime because BeforeOpen binds day starts as date-times.
    for (const char *name : {"beg_date", "end_date"})
        spData->parameters().paramByName(QString::fromLatin1(name))->setDataType(qv::data::FieldType::DateTime);
    // The log's columns under the names the user reads; a column the view adds later keeps its own name.
    spData->AfterOpen = [](qv::data::DataSet *ds) {
        static const struct {
            const char16_t *field;
            const char *label;
        } labels[] = {{u"TempUniqKey", QT_TR_NOOP("Код")},
                      {u"CDate", QT_TR_NOOP("Дата")},
                      {u"UserName", QT_TR_NOOP("Пользователь")},
                      {u"EventType", QT_TR_NOOP("Тип события")},
                      {u"EventText", QT_TR_NOOP("Событие")},
                      {u"IdInstance", QT_TR_NOOP("Объект")}};
        for (const auto &l : labels) {
            // Only fields present in the result are relabeled; a missing one is skipped.
            if (qv::data::Field *f = ds->findField(QStringView(l.field)))
                f->setDisplayLabel(tr(l.label));
        }
    };
    spData->BeforeOpen = [this](qv::data::DataSet *) {
        // The end is exclusive: EndDate D binds end_date as D+1 at 00:00, so rows up to the last
        // moment of D are included.
        spData->parameters().paramByName(u"beg_date")->setValue(QDateTime(BeginDate, QTime(0, 0)));
        spData->parameters().paramByName(u"end_date")->setValue(QDateTime(EndDate.addDays(1), QTime(0, 0)));
    };
    dsData = new qv::data::DataSource(this, spData);
    createControls();

    const QDate today = Today();
    const TRegistryIniFile ini(PeriodKey());
    // Offsets count back from today: with a stored DateStart of 10 and today T, BeginDate is T-10.
    BeginDate = today.addDays(-eventsReadOffset(ini, QStringLiteral("DateStart"), EventsDefaultStart));
    EndDate = today.addDays(-eventsReadOffset(ini, QStringLiteral("DateEnd"), EventsDefaultEnd));
    showPeriod();
    if (dm && dm->Connection().connected()) {
        // ChoosePeriod runs before makeColumns because, with the query closed, it opens it even
        // when the dialog is cancelled, so the columns are made from an open result.
        ChoosePeriod();
        makeColumns();
    }
}

TfmEvents::~TfmEvents() = default;

void TfmEvents::createControls()
{
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    aPeriod = new QAction(tr("Задать период"), this);
    aPeriod->setObjectName(QStringLiteral("aPeriod"));
    aPeriod->setToolTip(tr("Задать период"));
    aPeriod->setIcon(CommandIcon(QStringLiteral("x-office-calendar"), aPeriod->text()));
    connect(aPeriod, &QAction::triggered, this, [this] { GuardedCall([this] { ChoosePeriod(); }); });

    ToolBar = new QToolBar(tr("Сервис"), ClientArea);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->addAction(aPeriod);
    if (MainForm && MainForm->Actions) {
        TMainActions *a = MainForm->Actions;
        ToolBar->addActions(QList<QAction *>{a->RefreshDataSet1, a->dxDBGridPreview1, a->dxDBGridPrint1, a->dxDBGridSave1});
        ToolBar->addSeparator();
        ToolBar->addAction(a->dxDBGridSearchDlg1);
        ToolBar->addSeparator();
        ToolBar->addActions(QList<QAction *>{a->dxDBGridAutoSearch1, a->dxDBGridAutoFilter1, a->dxDBGridGroups1});
        ToolBar->addSeparator();
        ToolBar->addAction(a->dxDBGridAutoWidth1);
        ToolBar->addSeparator();
        ToolBar->addAction(a->dxDBGridCustomize1);
    }
    layout->addWidget(ToolBar);

    Grid = new qv::grid::DBGrid(ClientArea);
    Grid->setObjectName(QStringLiteral("Grid"));
    // The grid only views rows: editing, insertion and deletion are off.
    Grid->setOption(qv::grid::TreeListOption::Editing, false);
    Grid->setOption(qv::grid::TreeListOption::CanInsert, false);
    Grid->setOption(qv::grid::TreeListOption::CanDelete, false);
    Grid->setOption(qv::grid::TreeListOption::AutoSearch, true);
    Grid->setOption(qv::grid::TreeListOption::AutoSort, true);
    Grid->setOption(qv::grid::TreeListOption::RowSelect, true);
    Grid->setShowFooter(true);
    Grid->setDataSource(dsData);
    Grid->setKeyField(QStringLiteral("TempUniqKey"));
    layout->addWidget(Grid, 1);

    lbPeriod = new QLabel(ClientArea);
    lbPeriod->setObjectName(QStringLiteral("lbPeriod"));
    lbPeriod->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(lbPeriod);
}

void TfmEvents::makeColumns()
{
    // One column per field of the result, none wider than 200 pixels; the stored layout comes last.
    Grid->beginUpdate();
    Grid->createDefaultColumns();
    Grid->endUpdate();
    // Best fit runs after the first endUpdate so the new columns exist to be measured.
    Grid->applyBestFit();
    Grid->beginUpdate();
    for (qv::grid::GridColumn *c : Grid->columns()) {
        if (c->width() > EventsMaxColumnWidth)
            c->setWidth(EventsMaxColumnWidth);
        const qv::data::Field *f = spData->findField(c->fieldName());
        // Boolean fields become check columns storing 1 and 0.
        if (f && f->dataType() == qv::data::FieldType::Boolean) {
            c->setKind(qv::grid::GridColumn::Kind::Check);
            c->setValueChecked(QStringLiteral("1"));
            c->setValueUnchecked(QStringLiteral("0"));
        }
    }
    Grid->endUpdate();
    // The stored layout is applied last so saved widths override the cap.
    Grid->restoreFromRegistry(GetLayoutKey() + QStringLiteral("\\Grid"));
}

void TfmEvents::showPeriod()
{
    const QString format = QStringLiteral("dd.MM.yyyy");
    lbPeriod->setText(tr("Период: %1 - %2").arg(BeginDate.toString(format), EndDate.toString(format)));
}

void TfmEvents::ChoosePeriod()
{
    QDateTime begin(BeginDate, QTime(0, 0));
    QDateTime end(EndDate, QTime(0, 0));
    const bool confirmed = AskPeriod && AskPeriod(begin, end);
    const bool closed = !spData->active();
    // Cases: a closed query is always reopened, with the dialog's dates or the unchanged ones if
    // it was cancelled. An open query is reopened only when the dialog is confirmed with a
    // different day, and a missing AskPeriod counts as cancelled.
    const bool differs = begin.date() != BeginDate || end.date() != EndDate;
    if (!(confirmed || closed) || !(closed || differs))
        return;
    // Closing before the dates change lets BeforeOpen bind the new ones on open.
    spData->close();
    BeginDate = begin.date();
    EndDate = end.date();
    showPeriod();
    spData->open();
}

void TfmEvents::StorePeriod() const
{
    const QDate today = Today();
    TRegistryIniFile ini(PeriodKey());
    // daysTo(today) is positive for past days, so BeginDate T-10 stores 10. A day after today
    // stores a negative offset and reads back as that future day.
    ini.WriteString(EventsPeriodSection, QStringLiteral("DateStart"), QString::number(BeginDate.daysTo(today)));
    ini.WriteString(EventsPeriodSection, QStringLiteral("DateEnd"), QString::number(EndDate.daysTo(today)));
}

void TfmEvents::closeEvent(QCloseEvent *event)
{
    TfmMDIOwner::closeEvent(event);
    // The offsets are stored only when the base class accepted the close.
    if (event->isAccepted())
        StorePeriod();
}

void TfmEvents::SaveLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::SaveLayout(IniFile);
    // The grid layout is saved only when columns exist, so a window opened without a connection
    // leaves the stored layout untouched.
    if (!Grid->columns().isEmpty())
        Grid->saveToRegistry(GetLayoutKey() + QStringLiteral("\\Grid"));
    ToolBarButtons::Save(ToolBar, ToolBarKey());
}

void TfmEvents::LoadLayout(TRegistryIniFile &IniFile)
{
    TfmMDIOwner::LoadLayout(IniFile);
    // The grid layout is not loaded here; makeColumns restores it once the columns exist.
    ToolBarButtons::Load(ToolBar, ToolBarKey());
}
