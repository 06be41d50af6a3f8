#pragma once

#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/moderation/zrbasemoderatetree.h"

// Conference questions awaiting moderation; the conferences name them. The votes shown are the result
// (votes plus correction); the correction is sent back.
class TfrmZRQuestTree : public TfrmBaseModerateTree {
    Q_OBJECT
public:
    explicit TfrmZRQuestTree(QWidget *parent = nullptr);
    void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row) override;
    QVariant GetFieldValue(const TArrayDataSet *dataSet, const TVariantArray &values, const qv::data::Field &field) override;
};

class TZRQuestionsModerateControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRQuestTree>; }
};
