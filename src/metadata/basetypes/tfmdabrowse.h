#pragma once

#include <QDialog>

#include <functional>

class QToolBar;
class TQELADOQuery;
class TdxDBGridQELLookupColumn;

namespace qv::data {
class DataSource;
class Query;
} // namespace qv::data
namespace qv::grid {
class DBGrid;
}

// The browse setup of related attributes ("Настройка связанных атрибутов"): per card and per related
// attribute shown on it, the base type whose instances are browsed when a link is picked. Rows are added
// and deleted, never edited; a read-only dialog changes nothing.
class TfmDABrowse : public QDialog {
    Q_OBJECT

public:
    TfmDABrowse(int IdInstanceCard, bool ReadOnly, QWidget *parent = nullptr);
    ~TfmDABrowse() override;

    // Opens the attribute list, the type list and the rows of the card, in this order.
    void OpenDataSets();
    // The chooser of the column button (Ctrl+Enter): a chosen type of 1 or more becomes the root.
    void ChooseRootType();
    // Opens the base-type card of the current row's root type.
    void OpenRootType();
    // The close question while a row is being edited or inserted; false keeps the dialog open.
    bool CanClose();

    const int IdInstanceCard;
    const bool ReadOnly;
    qv::data::Query *spDer = nullptr;
    qv::data::Query *spType = nullptr;
    TQELADOQuery *spDABrowse = nullptr;
    qv::data::DataSource *dsDABrowse = nullptr;
    qv::grid::DBGrid *dxDBGrid = nullptr;
    TdxDBGridQELLookupColumn *colDerived = nullptr;
    TdxDBGridQELLookupColumn *colType = nullptr;
    QToolBar *ToolBar = nullptr;

    // The base-type chooser, the base-type card and the close question (the program's own by default).
    std::function<int()> ChooseType;
    std::function<void(int IdBaseType, bool ReadOnly)> OpenType;
    std::function<int(const QString &text)> AskQuestion;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void derivedChanged();
};

// Shows the browse setup of the card modally.
void ShowDerivedBrowseSetup(int IdInstanceCard, bool ReadOnly);
