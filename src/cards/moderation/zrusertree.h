#pragma once

#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"

class QPushButton;

// The site's users with their vocabularies (activity scopes, regions, social statuses), each editable in
// a window of its own ("Редактировать" or Ctrl+Enter in its combo). Members "<name>.id" are sent as
// "<name>".
class TfrmZRUserTree : public TfrmZRXMLBaseTree {
    Q_OBJECT
public:
    explicit TfrmZRUserTree(QWidget *parent = nullptr, int usersTag = 4);
    ~TfrmZRUserTree() override;

    TArrayDataSet Users;
    TArrayDataSet Activity;
    TArrayDataSet Region;
    TArrayDataSet Social;
    // The edit buttons by Tag: 1 activity, 2 region, 3 social.
    QPushButton *EditButtons[4] = {};

    int GetDataSetCount() const override { return 4; }
    TArrayDataSet *GetDataSet(int index) const override;
    void LoadTopLevel() override;
    QString GetMemberName(const qv::data::Field &field) override;

    // Opens the vocabulary editor of the data set with that index (1 activity, 2 region, 3 social).
    // Replaceable for tests, which cannot answer a modal window.
    std::function<bool(TArrayDataSet *dataSet, const QString &caption)> OnEditVocabulary;
    bool EditVocabularyOf(int tag);
};

class TZRUserControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRUserTree>; }
};
