/*
 * Declares the message moderation frame, a TfrmBaseModerateTree that supplies member names and its
 * own row handling, and the card control that hosts it.
 */
#pragma once

#include "cards/tzrxmlrpccontrol.h"
#include "cards/zrbasemoderatetree.h"

// Messages awaiting moderation, with their topics and authors.
class TfrmZRMessageTree : public TfrmBaseModerateTree {
    Q_OBJECT
public:
    explicit TfrmZRMessageTree(QWidget *parent = nullptr);
    QString GetMemberName(const qv::data::Field &field) override;
    void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row) override;
};

// Keeps the XML-RPC control's constructors and differs only in the frame class it creates.
class TZRMessagesModerateControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRMessageTree>; }
};
