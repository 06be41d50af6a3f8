#pragma once

#include "metadata/pages/tfmpageitemcard.h"

class QAction;
class QToolButton;
namespace qv::data {
class StoredProc;
}
namespace qv::grid {
class DBCheckEdit;
class DBEdit;
class DBMemo;
class DBLookupComboBox;
} // namespace qv::grid

// The card of a page template ("Шаблон страницы"): its names, file settings, priority and switch, the
// root container, its parameter methods and the sites that publish it.
class TfmPage : public TfmPageItemCard {
    Q_OBJECT
public:
    explicit TfmPage(QWidget *parent = nullptr);

    QString NoItemText() const override;
    void SetReadOnlyMode() override;

    // The root container's button: the container chooser; a chosen id goes into IdContainer.
    void ChooseContainer();
    // "Подготовка": saves the template when edited, then sp_PG_PagePrepare for it.
    void Prepare();

    qv::data::Query *spCont;
    qv::data::Query *spMethod;
    TQELADOQuery *spMethods;
    qv::data::Query *Sites;
    TQELADOQuery *spSites;
    qv::data::StoredProc *spPrep;
    qv::data::DataSource *dsCont;
    qv::data::DataSource *dsMethods;
    qv::data::DataSource *dsSites;
    qv::grid::DBEdit *edName;
    qv::grid::DBEdit *edAlias;
    qv::grid::DBEdit *edExtAlias;
    qv::grid::DBEdit *edFilePrefix;
    qv::grid::DBEdit *edFileName;
    qv::grid::DBEdit *edPriority;
    qv::grid::DBMemo *edDesc;
    qv::grid::DBCheckEdit *edEnabled;
    qv::grid::DBLookupComboBox *edContainer;
    QToolButton *btnContainer;
    qv::grid::DBGrid *grMethods;
    qv::grid::DBGrid *grSites;
    QAction *aPrepare;

    // The base method chooser (SelectBaseTypeItem('M') by default).
    std::function<int()> ChooseMethodId;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

int OpenPageTemplateCard(int Id, bool Modal);
