#pragma once

#include "metadata/pages/tfmpageitemcard.h"

class TdxDBGridQELLookupColumn;
namespace qv::grid {
class DBEdit;
class DBMemo;
} // namespace qv::grid

// The card of a container ("Контейнер"): name, alias, description, the child containers and own slots,
// and the presentation text (an emptied text stores null).
class TfmCont : public TfmPageItemCard {
    Q_OBJECT
public:
    explicit TfmCont(QWidget *parent = nullptr);

    QString NoItemText() const override;

    qv::data::Query *spCont;
    TQELADOQuery *spRelat;
    qv::data::Query *spSlot;
    TQELADOQuery *spSlots;
    qv::data::DataSource *dsRelat;
    qv::data::DataSource *dsSlots;
    qv::grid::DBEdit *edName;
    qv::grid::DBEdit *edAlias;
    qv::grid::DBMemo *edDesc;
    qv::grid::DBGrid *grRelat;
    qv::grid::DBGrid *grSlots;
    TdxDBGridQELLookupColumn *colContainer;
    TdxDBGridQELLookupColumn *colSlot;
};

// Opens a container's card (Id 0: a new one); not modal, it stays on top and frees itself when closed.
// The result is the id the card shows when the call returns.
int OpenContainerCard(int Id, bool Modal);
// Runs on a page-item card right before it is shown (tests look at it and close it through it).
extern std::function<void(TfmPageItemCard &)> OnPageItemCardShown;
// Shows a page-item card made by its opener: read-only when another login holds the item, then the
// item's data; modal (the id when it closes) or modeless (freed when closed, kept on top with OnTop, or
// with AsMdiChild a subwindow of the main window's MDI area while there is one).
int ShowPageItemCard(std::unique_ptr<TfmPageItemCard> Card, int Id, bool Modal, bool OnTop, bool AsMdiChild = false);
