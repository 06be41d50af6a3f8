/*
 * Declares the static page frame, with its single data set, and the control that creates it.
 */
#pragma once

#include "cards/moderation/tfrmzrxmlbasetree.h"
#include "cards/moderation/tzrxmlrpccontrol.h"

// The site's static pages: titles and texts are edited, pages are neither added nor removed here.
class TfrmZRPageTree : public TfrmZRXMLBaseTree {
    Q_OBJECT
public:
    explicit TfrmZRPageTree(QWidget *parent = nullptr);
    ~TfrmZRPageTree() override;

    TArrayDataSet md;

    int GetDataSetCount() const override { return 1; }
    // Index 0 is the only data set. Any other index gives null, which agrees with the count of 1.
    TArrayDataSet *GetDataSet(int index) const override { return index == 0 ? const_cast<TArrayDataSet *>(&md) : nullptr; }
    void LoadTopLevel() override;
    // Both this answer and the delete answer are false for every data set, so pages here can only
    // be edited.
    bool CanInsert(TArrayDataSet *) override { return false; }
    bool CanDelete(TArrayDataSet *) override { return false; }
};

class TZRStaticPageControl : public TZRXMLRPCControl {
    Q_OBJECT
public:
    using TZRXMLRPCControl::TZRXMLRPCControl;
    TControlClass GetControlClass() const override { return &ControlClassOf<TfrmZRPageTree>; }
};
