#pragma once

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QMdiArea;
class TMenuEntry;
class TRegistryIniFile;
namespace qv::data {
class DataSet;
}

// The base of every window that the database menu opens as an MDI child. It receives the menu entry's
// parameters, keeps its size in the settings under its layout key, and fills the main window's MDI area
// when the user maximises it instead of entering the maximised state. A new window has a client area of
// 618 x 415 (ClientArea, where descendants put their controls); closing frees it. Created without a
// parent while the main window exists, it is at once an MDI child of the main window's MDI area.
class TfmMDIOwner : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TfmMDIOwner(QWidget *parent = nullptr);
    // Clears the link of its menu entry and removes its line from the main window's list of windows.
    ~TfmMDIOwner() override;

    // The menu entry's extra filter text.
    QString ExtFilter;
    // The entry that opened the window; nullptr for a window created otherwise.
    TMenuEntry *MenuEntry = nullptr;
    // The window's client area.
    QWidget *ClientArea;

    // "Software\Quorvane\2.0\Application\Layout\" + the window's name (its object name, by default the
    // class name without its leading "T").
    virtual QString GetLayoutKey() const;
    // Writes Left, Top, Height and Width into the section "Layout", only in the normal state.
    virtual void SaveLayout(TRegistryIniFile &IniFile);
    // Reads Height and Width of the section "Layout" (the current size where one is missing), unless
    // maximised; the position is the one the MDI area gives a new window.
    virtual void LoadLayout(TRegistryIniFile &IniFile);
    // Keeps ExtFilter, takes Caption as the window's caption and loads the layout.
    virtual void InitFromMenu(int ClassFormParam, int BTforBrowse, const QString &Caption, int ImageIndex,
                              const QString &ExtFilter);

    // Places the window over the whole client area of its MDI area (of area when it is no MDI child yet)
    // in the normal state.
    void FitToMDIClient(QMdiArea *area = nullptr);

    // The window's name as its layout key uses it.
    QString FormName() const;

    // A data set whose rows the user edits in the window. Before the window closes (by the user, with the
    // program or another user's login), each one's record in edit, with the text of an open cell editor,
    // is saved or dropped as the user answers "Сохранить изменения?"; "Отмена" or a failed save keeps the
    // window open as it was.
    void AskBeforeClosing(qv::data::DataSet *dataSet);
    // Settles the edits of those data sets in their order; false when one stays in edit ("Отмена", or a
    // failed save, which is shown).
    bool SettleEdits();
    // What is still unsaved in those data sets: the window's title, with the data set's caption where it
    // has one, for each data set with a changed record in edit; the title alone for text still in a cell
    // editor of the window. Hands nothing over and runs nothing on the server.
    QStringList UnsavedEdits() const;
    // Whether closing the window asks the user first (it holds unsaved work): the main window asks such
    // windows before it closes the others. By default: UnsavedEdits is not empty.
    virtual bool AsksBeforeClosing() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QList<QPointer<qv::data::DataSet>> m_editedDataSets;
    bool m_fitPending = false;
    bool m_sized = false;
};

// The window a new chooser or modal card belongs to, so that the window system shows it above the window
// that asks for it: the modal window that asks (a card, the content editor, a picker), else the active
// window when it stays on top of the main window (a page-item card), else the main window.
QWidget *DialogOwner();

// Shows the client area of an MDI window in a modal dialog, for windows that double as choosers: the
// area moves into the dialog (at least minimumSize large) while the object lives and back into its
// window afterwards, also after a failure. The window itself stays hidden.
class TChooserDialog {
public:
    TChooserDialog(TfmMDIOwner &form, const QSize &minimumSize);
    ~TChooserDialog();
    TChooserDialog(const TChooserDialog &) = delete;
    TChooserDialog &operator=(const TChooserDialog &) = delete;

    QDialog &dialog() { return *m_dialog; }

private:
    TfmMDIOwner &m_form;
    QWidget *m_area;
    std::unique_ptr<QDialog> m_dialog;
};
