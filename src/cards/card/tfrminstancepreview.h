#pragma once

#include "cards/card/tfrminstancecard.h"

// The read-only card of the metadata browser's preview pane: the preview layout of the type on a
// window-coloured background, the root panel 365 high at the top, no bars, no OK and no navigation.
// A type without a preview layout shows "Просмотр невозможен" instead of default controls. It never
// checks instances in or out, and it is reused for every instance it shows.
class TfrmInstancePreview : public TfrmInstanceCard {
    Q_OBJECT
public:
    explicit TfrmInstancePreview(QWidget *parent = nullptr);
    ~TfrmInstancePreview() override;

    bool IsPreview() const override { return true; }
    void BuildDefaultLayout() override;
};
