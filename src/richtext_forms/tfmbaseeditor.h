#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <memory>

class QPushButton;

namespace qv {
class Control;
class Panel;
class TZRRVBaseAttrib;
class WinControl;
} // namespace qv

// The editor of a base attribute shown inside rich text: the live card control of that attribute,
// borrowed from the card, at the top left of an upper panel, with "OK" and "Отмена" below. The client
// area is the control's size plus 16 in both directions plus the button panel. The control goes back to
// its parent, position and size when the editor is destroyed, whatever happened meanwhile.
class TfmBaseEditor : public QDialog {
    Q_OBJECT

public:
    TfmBaseEditor(qv::Control *control, const QString &caption, QWidget *parent = nullptr);
    ~TfmBaseEditor() override;

    // Gives the control back (also done by the destructor); afterwards the editor is empty.
    void ReturnControl();

    QWidget *pnTop = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
    static constexpr int ButtonPanelHeight = 41;

private:
    std::unique_ptr<qv::Panel> m_panel;
    QPointer<qv::Control> m_control;
    QPointer<qv::WinControl> m_oldParent;
    QRect m_oldBounds;
};

// Edits the field's bound card control in a TfmBaseEditor (caption: the attribute's name): on OK the
// control's value becomes the field's value; the control gets its former value back in every case.
bool EditBaseAttribField(qv::TZRRVBaseAttrib *field);
