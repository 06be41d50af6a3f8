#pragma once

#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"

// Conferences ("Конференции") and their questions ("Вопросы"), loaded per conference when it is focused.
// The votes shown are the result (votes plus correction); the correction is sent back.
class TfrmZRConferenceTree : public TfrmZRXMLBaseTree {
    Q_OBJECT
public:
    explicit TfrmZRConferenceTree(QWidget *parent = nullptr);
    ~TfrmZRConferenceTree() override;

    TArrayDataSet Conf;
    TArrayDataSet Quest;
    // Listed by the frame but never loaded: no lookup reads it.
    TArrayDataSet Users;

    int GetDataSetCount() const override { return 3; }
    TArrayDataSet *GetDataSet(int index) const override;
    void LoadTopLevel() override;
    void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row) override;
    QVariant GetFieldValue(const TArrayDataSet *dataSet, const TVariantArray &values, const qv::data::Field &field) override;

private:
    // Loads the questions of the current conference when not yet there.
    void loadFocusedQuestions();
};

class TZRConferenceControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRConferenceTree>; }
};
