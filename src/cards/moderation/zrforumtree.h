#pragma once

#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"

// The forum: categories > sections ("Форумы") > topics > messages as levels, with the users as the
// source of the authors' names. Sections come with the top level; a section's topics load when the
// section is focused, a topic's messages when the topic is. Categories and sections can be reordered
// (aMoveUp, aMoveDown); a changed order is sent after the rows with "forum.setCategoriesOrder" and
// "forum.setSectionsOrder".
class TfrmZRForumTree : public TfrmZRXMLBaseTree {
    Q_OBJECT
public:
    explicit TfrmZRForumTree(QWidget *parent = nullptr);
    ~TfrmZRForumTree() override;

    TArrayDataSet Categories;
    TArrayDataSet Sections;
    TArrayDataSet Topics;
    TArrayDataSet Messages;
    TArrayDataSet Users;

    QAction *aMoveUp = nullptr;
    QAction *aMoveDown = nullptr;
    // Which order is to be sent.
    bool CategoriesOrderChanged = false;
    bool SectionsOrderChanged = false;

    int GetDataSetCount() const override { return 5; }
    TArrayDataSet *GetDataSet(int index) const override;
    void ApplyRecord(TArrayDataSet *dataSet, QVariant &values, TUpdateReason reason) override;
    void RowLoaded(TArrayDataSet *dataSet, TVariantArray &row) override;
    void LoadTopLevel() override;
    bool HasPendingChanges() const override;
    void ApplyAll() override;
    void UpdateActions() override;

    // Moves the focused category or section by delta rows of its view; false when it cannot move.
    bool MoveFocused(int delta);

protected:
    void PageChanged() override;

private:
    void masterRecordChanged(int level);
    // Loads the topics of the current section and the messages of the current topic, when not yet there.
    void loadFocusedDetails();
    void sendOrder(const QString &method, const TArrayDataSet &dataSet);
    // The records of the focused view's rows in their order (numbers from 1).
    QList<int> viewRecords(int level) const;
};

class TZRForumControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRForumTree>; }
};
