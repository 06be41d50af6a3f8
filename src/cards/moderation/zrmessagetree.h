/*
 * Declares the message moderation frame, built on the base moderation tree, and the card control
 * that creates that frame through its control class.
 */
#pragma once

#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/moderation/zrbasemoderatetree.h"

// Messages awaiting moderation, with their topics and authors.
class TfrmZRMessageTree : public TfrmBaseModerateTree {
    Q_OBJECT
public:
    explicit TfrmZRMessageTree(QWidget *parent = nullptr);
};

class TZRMessagesModerateControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRMessageTree>; }
};
