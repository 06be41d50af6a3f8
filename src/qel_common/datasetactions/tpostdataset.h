#pragma once

#include "qel_common/datasetactions/tdatasetaction.h"

// Saves the record being edited or inserted. Enabled while the data set is open, can be modified and is
// being edited or inserted into. With ShowQuestion the user is asked first: Yes saves, No cancels the
// changes, Cancel leaves the record in its editing state. OnExecuteTarget may veto the whole action.
class TPostDataSet : public TDataSetAction {
    Q_OBJECT
    Q_PROPERTY(bool ShowQuestion READ ShowQuestion WRITE setShowQuestion)

public:
    explicit TPostDataSet(QObject *parent = nullptr);

    bool ShowQuestion() const { return m_showQuestion; }
    void setShowQuestion(bool on) { m_showQuestion = on; }

    TQELTargetEvent OnUpdateTarget;
    TQELTargetEvent OnExecuteTarget;

    void UpdateTarget(QObject *target) override;
    void ExecuteTarget(QObject *target) override;

private:
    bool m_showQuestion = true;
};
