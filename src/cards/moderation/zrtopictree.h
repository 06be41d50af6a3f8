#pragma once

#include "cards/moderation/tzrxmlrpccontrol.h"
#include "cards/moderation/zrbasemoderatetree.h"

// Topics awaiting moderation, with their authors' names from the users.
class TfrmZRTopicTree : public TfrmBaseModerateTree {
    Q_OBJECT
public:
    explicit TfrmZRTopicTree(QWidget *parent = nullptr);
};

class TZRTopicsModerateControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRTopicTree>; }
};

// The users as the moderation frames' lookup list (tag 4): names and the composed full name.
void XmlRpcSetupModerationUsers(TArrayDataSet &users);
