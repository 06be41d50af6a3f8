#pragma once

#include "metadata/pages/tfmpageitemcard.h"

class QAction;
class QToolButton;
namespace qv::data {
class StoredProc;
}
namespace qv::grid {
class DBEdit;
class DBMemo;
class DBLookupComboBox;
} // namespace qv::grid

// The card of a slot ("Слот"): name, alias, description and the base method that fills it, the
// containers that hold it, its bindings to slots of other page templates and its presentation text
// (kept as typed, an emptied text stays empty).
class TfmSlot : public TfmPageItemCard {
    Q_OBJECT
public:
    explicit TfmSlot(QWidget *parent = nullptr);

    QString NoItemText() const override;
    void SetReadOnlyMode() override;

    // The base method's chooser button: SelectBaseTypeItem("M"), the list reopened, an id of 1 or more
    // written.
    void ChooseMethod();
    // Opens the binding dialog over the current binding row; a row still edited afterwards is cancelled.
    void EditBinding(bool NewRow);
    // "Подготовка": sp_PG_SlotPrepare for the slot.
    void Prepare();

    qv::data::Query *spMethod;
    qv::data::Query *spCont;
    TQELADOQuery *spSlots;
    TQELADOQuery *spRef;
    qv::data::StoredProc *spPrep;
    qv::data::DataSource *dsMethod;
    qv::data::DataSource *dsSlots;
    qv::data::DataSource *dsRef;
    qv::grid::DBEdit *edName;
    qv::grid::DBEdit *edAlias;
    qv::grid::DBMemo *edDesc;
    qv::grid::DBLookupComboBox *edMethod;
    QToolButton *btnMethod;
    qv::grid::DBGrid *grConts;
    qv::grid::DBGrid *grRef;
    QAction *aPrepare;
    QAction *aAddRef;
    QAction *aDeleteRef;

    // The base method chooser (SelectBaseTypeItem('M') by default) and the binding dialog's run (exec by
    // default); tests replace them.
    std::function<int()> ChooseMethodId;
    std::function<int(QDialog &)> ExecDialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Saves the slot when it is edited, then stands on the binding that was current; false when that
    // binding is gone.
    bool saveSlotKeepingBinding();
};

int OpenSlotCard(int Id, bool Modal);

// The binding of a slot to a slot of another page template ("Привязка к шаблону"), over the slot card's
// current binding row: the template and, among that template's slots, the bound slot.
class TfmPGRef : public QDialog {
    Q_OBJECT
public:
    TfmPGRef(TfmSlot *Card, QWidget *parent = nullptr);

    qv::data::Query *Page;
    qv::data::Query *Slot;
    qv::grid::DBLookupComboBox *edTemplate;
    qv::grid::DBLookupComboBox *edSlot;
    QToolButton *btnTemplate;
    QToolButton *btnShowTemplate;
    QToolButton *btnShowSlot;
    QPushButton *btnOK;

    // Reloads the slots of the current template; a bound slot not among them becomes the first one.
    void TemplateChanged();
    void ChooseTemplate();

private:
    TfmSlot *m_card;
};
