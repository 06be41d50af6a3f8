#pragma once

#include "cards/moderation/tfrmzrxmlbasetree.h"

// The queues of rows awaiting moderation: a lookup list (index 0) and the queue "Topics" (index 1) in
// one level "Список тем". Accepting publishes the row (sent as an update when the card is saved),
// declining deletes it (sent as a delete). Nothing is inserted here.
class TfrmBaseModerateTree : public TfrmZRXMLBaseTree {
    Q_OBJECT
public:
    explicit TfrmBaseModerateTree(QWidget *parent = nullptr);
    ~TfrmBaseModerateTree() override;

    // Users (topics and messages) or the conferences (questions).
    TArrayDataSet Lookups;
    TArrayDataSet Topics;

    QAction *aAccept = nullptr;
    QAction *aDecline = nullptr;

    int GetDataSetCount() const override { return 2; }
    TArrayDataSet *GetDataSet(int index) const override;
    bool CanInsert(TArrayDataSet *dataSet) override;
    // The users' full names (when the lookup list is the users).
    void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row) override;
    // ReferenceField goes out under the name before its ".id".
    QString GetMemberName(const qv::data::Field &field) override;
    void LoadTopLevel() override;
    void UpdateActions() override;

    // Publishes the current row (false when it is published already or there is none).
    bool Accept();
    // Deletes the current row (false when it has no server id).
    bool Decline();

protected:
    // The field of the row's parent ("section.id" of a topic, "topic.id" of a message); empty for none.
    QString ReferenceField;
    // Descendants declare the two lists' fields, then call this: the level, the page, the buttons.
    void FinishSetup(const std::function<void(QWidget *page)> &buildPage);
};
