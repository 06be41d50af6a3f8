/*
 * Hosts a TfrmSchedule calendar frame that fills the MDI window's client area. InitFromMenu passes
 * the menu's type and the filter part before "|" to both the base window and the frame, then
 * activates the frame. The same type forms the window's layout key.
 */
#include "browse/tfmschedule.h"

#include "browse/tfrmschedule.h"
#include "platform/grid/scheduler/scheduler.h"

#include <QVBoxLayout>

TfmSchedule::TfmSchedule(QWidget *parent) : TfmMDIOwner(parent)
{
    setWindowTitle(tr("Календарь"));
    Data = new TfrmSchedule(ClientArea);
    Data->setObjectName(QStringLiteral("Data"));
    Data->cxScheduler1->dateNavigator()->setRows(2);
    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Data);
}

QString TfmSchedule::GetLayoutKey() const
{
    return TfmMDIOwner::GetLayoutKey() + QStringLiteral("_Cal_") + QString::number(Data->IdBaseType());
}

QString TfmSchedule::CalendarFilter(const QString &ExtFilter)
{
    // For example, "A=1|B=2" gives "A=1", and a filter without "|" is used whole.
    const qsizetype bar = ExtFilter.indexOf(u'|');
    return bar < 0 ? ExtFilter : ExtFilter.left(bar);
}

void TfmSchedule::InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                               const QString &ExtFilter)
{
    const QString filter = CalendarFilter(ExtFilter);
    // The type is known before the window's layout is read, so that it is read under the key it is
    // saved under.
    Data->Filter.IdBaseType = ClassFormParam;
    // The base window receives the shortened filter, not the menu's full text.
    TfmMDIOwner::InitFromMenu(ClassFormParam, BTforBrowse, Caption, ImageIndex, filter);
    Data->SetShowDuplicates(false);
    Data->Init(ClassFormParam, BTforBrowse, TfmMDIOwner::GetLayoutKey() + QStringLiteral("_Cal_") + QString::number(ClassFormParam),
               filter);
    Data->SetActive(true);
}
