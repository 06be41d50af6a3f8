#pragma once

#include "cards/moderation/tfrmzrxmlbasetree.h"

// Edits one vocabulary of another frame (its data set keeps that frame's events, so changes stay cached
// there and are sent when the card is saved): one table of titles, rows can be appended.
class TfrmVocTree : public TfrmZRXMLBaseTree {
    Q_OBJECT
public:
    explicit TfrmVocTree(TArrayDataSet *dataSet, QWidget *parent = nullptr);
    int GetDataSetCount() const override { return 1; }
    TArrayDataSet *GetDataSet(int index) const override { return index == 0 ? m_dataSet : nullptr; }

private:
    TArrayDataSet *m_dataSet;
};

// A modal window captioned caption holding a TfrmVocTree over dataSet; true when closed with OK.
bool EditVocabulary(TArrayDataSet *dataSet, const QString &caption, QWidget *parent = nullptr);
