#pragma once

#include "cards/moderation/zrusertree.h"

// Changes of their data that users asked for: accepting one ("Принять") sends "confirmUserChange" with
// the record when the card is saved, declining ("Отклонить") sends "rejectUserChange" with its id.
class TfrmZRChangeUserTree : public TfrmZRUserTree {
    Q_OBJECT
public:
    explicit TfrmZRChangeUserTree(QWidget *parent = nullptr);

    QAction *aDecline = nullptr;

    bool CanInsert(TArrayDataSet *dataSet) override;
    void UpdateActions() override;
    bool Accept();
    bool Decline();
};

class TZRUserChangeControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRChangeUserTree>; }
};
