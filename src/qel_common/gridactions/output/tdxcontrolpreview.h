#pragma once

#include "qel_common/gridactions/output/tdxcontrolreport.h"

#include <functional>

// Shows the print preview of the target through its report link, always as a modal window.
class TdxControlPreview : public TdxControlReport {
    Q_OBJECT
    Q_PROPERTY(bool Modal READ Modal WRITE setModal)
    Q_PROPERTY(int LookAndFeel READ LookAndFeel WRITE setLookAndFeel)

public:
    explicit TdxControlPreview(QObject *parent = nullptr);

    void ExecuteTarget(QObject *target) override;

    bool Modal() const { return m_modal; }
    void setModal(bool on) { m_modal = on; }
    // Kept for stored settings; the preview looks the same whatever it holds.
    int LookAndFeel() const { return m_lookAndFeel; }
    void setLookAndFeel(int value) { m_lookAndFeel = value; }

    TdxPrintEvent OnWillExecute;

    // Shows the preview of a link; tests replace it. Returns the previous function.
    using PreviewFunction = std::function<void(qv::grid::TBasedxReportLink *link, QWidget *parent)>;
    static PreviewFunction SetPreviewFunction(PreviewFunction function);

private:
    bool m_modal = true;
    int m_lookAndFeel = 0;
};
