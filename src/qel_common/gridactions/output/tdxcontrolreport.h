#pragma once

#include <QAction>
#include <QPointer>

#include <functional>

namespace qv::grid {
class TBasedxReportLink;
}
class TdxControlReport;

// Supplies the report link for a target when the action has no fixed one (link comes in null).
using TdxControlPrintGetLink =
    std::function<void(TdxControlReport *sender, QObject *target, qv::grid::TBasedxReportLink *&link)>;
// Asked before the action updates or runs on a target with a link; clearing enabled disables it or, before
// a run, stops it.
using TdxPrintEvent =
    std::function<void(TdxControlReport *sender, QObject *target, qv::grid::TBasedxReportLink *link, bool &enabled)>;

// The base of the report actions: they print a component through a report link. The component is the
// bound Control or, without one, the control that has the focus (a grid or tree list when the focus is
// inside one). The link is the fixed ReportLink or the one OnGetLink supplies; without a link that can
// print the target the action is disabled. Triggering runs ExecuteTarget; a failure is shown in the
// error box.
class TdxControlReport : public QAction {
    Q_OBJECT

public:
    explicit TdxControlReport(QObject *parent = nullptr);

    QObject *Control() const { return m_control; }
    void SetControl(QObject *control);
    qv::grid::TBasedxReportLink *ReportLink() const;
    void SetReportLink(qv::grid::TBasedxReportLink *link);

    // The target seen as a component (nullptr for none), and its class (nullptr for no target).
    virtual QObject *GetTargetComponent(QObject *target) const;
    virtual const QMetaObject *GetTargetClass(QObject *target) const;

    // The bound control, else the focused one; nullptr for none.
    QObject *Target() const;
    bool HandlesTarget(QObject *target) const;
    void UpdateTarget(QObject *target);
    virtual void ExecuteTarget(QObject *target) = 0;
    // Re-evaluates Enabled for the current target; false when there is none it handles.
    bool Update();
    // Runs on the current target; false when there is none it handles.
    bool Execute();

    TdxControlPrintGetLink OnGetLink;
    TdxPrintEvent OnWillUpdate;

protected:
    // ReportLink, else the link of OnGetLink for the target.
    qv::grid::TBasedxReportLink *LinkFor(QObject *target);
    // Whether the link can print the target's component.
    bool LinkSupports(const qv::grid::TBasedxReportLink *link, QObject *target) const;
    // Steps 1 to 3 of a run: takes the link, gives it the target when it can print it and asks
    // OnWillExecute. Returns the link when the run goes on with a target it supports, else nullptr.
    qv::grid::TBasedxReportLink *PrepareRun(QObject *target, const TdxPrintEvent &willExecute);

private:
    QPointer<QObject> m_control;
    QPointer<qv::grid::TBasedxReportLink> m_reportLink;
};
