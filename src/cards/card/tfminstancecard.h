#pragma once

// The instance card window: the card frame of one instance as an MDI child of the main window, or in a
// modal dialog, opened through ShowInstanceCard and the routines built on it.

#include "shell/main/tfmmdiowner.h"

#include <QList>
#include <QSize>

#include <functional>

class QWidget;
class TDefaultValue;
class TfrmInstanceCard;

// The opener's previous/next handler: with Go false whether there is a neighbour, with Go true it moves
// there and opens it.
using TInstanceNavigate = std::function<bool(bool Previous, bool Go)>;

// The window around a card frame, "Свойства" until the card names its instance. Closing asks the card
// (save question, close scripts, check-in); the window is listed in the main window's list of open
// windows while it exists. Its size is stored in the settings only when the card shows the default
// layout (a stored layout brings its own size).
class TfmInstanceCard : public TfmMDIOwner {
    Q_OBJECT
public:
    explicit TfmInstanceCard(QWidget *parent = nullptr);
    // Clears the opener's card variable.
    ~TfmInstanceCard() override;

    TfrmInstanceCard *Card;
    // The opener's card variable: it holds Card while the window exists. It must outlive the window.
    TfrmInstanceCard **CardVariable = nullptr;

    // Lists the window in the main window's list of open windows under its caption.
    void FormCreate();
    // The card's close question.
    bool FormCloseQuery();
    void SaveLayout(TRegistryIniFile &IniFile) override;
    // A card with unsaved changes that it may save asks before it closes.
    bool AsksBeforeClosing() const override;
    // The size at the first showing: of the whole window when valid, else of the client area.
    void SetInitialSize(const QSize &ClientSize, const QSize &WindowSize)
    {
        m_clientSize = ClientSize;
        m_windowSize = WindowSize;
    }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QSize m_clientSize;
    QSize m_windowSize;
    bool m_shown = false;
};

// Opens an instance on a card. IdInstance 0 or below: a new instance of IdBaseType. Presets (may be
// nullptr) fill attributes of the card; a modal card writes the final values back into them. Caption
// names the window of a new instance (empty: the card's own). Navigate: nullptr hides the previous/next
// buttons. Owner: the window's owner (nullptr: none). Card (may be nullptr) receives the frame and is
// cleared when the window goes.
// Result: an MDI card returns the card's instance id at once; a modal card, after it closed, -2 or -1
// when the user moved to the previous or the next instance, else the instance id (the new id when a new
// instance was saved, 0 when nothing was saved). Errors of opening reach the caller; the window is freed.
int ShowInstanceCard(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets, bool ViewOnly,
                     const QString &Caption, const TInstanceNavigate &Navigate, bool Modal, QWidget *Owner,
                     TfrmInstanceCard **Card);
// ShowInstanceCard without presets, not view-only, without caption: how the instance lists open cards.
int OpenInstanceCard(int IdInstance, int IdBaseType, bool Modal, const TInstanceNavigate &Navigate, QWidget *Owner,
                     TfrmInstanceCard **Card);

namespace InstCard {
// The modal card without caption, navigation, owner or card variable; the program's service of that
// name (shell/datamodule/neighbourservices.h) points here.
int ShowInstanceCardModal(int IdInstance, int IdBaseType, const QList<TDefaultValue *> *Presets, bool ViewOnly);
} // namespace InstCard

// Fills the card services of the program: called at start-up after RegisterCardsLibrary.
void RegisterInstanceCardWindows();
