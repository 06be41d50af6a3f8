#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TQELHTMLSynEdit;

namespace qv {
class TRVFTextControl;
}

// The card of an HTML-text block ("Текст"): its name and its HTML code.
class TfmRVFTextCard : public QDialog {
    Q_OBJECT

public:
    explicit TfmRVFTextCard(QWidget *parent = nullptr);

    void LoadFrom(const qv::TRVFTextControl &control);
    void SaveTo(qv::TRVFTextControl &control) const;
    // Refuses an empty name; the card stays open.
    void accept() override;

    QLineEdit *edName = nullptr;
    TQELHTMLSynEdit *edText = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btCancel = nullptr;
};

// Shows the card modally; on OK the name and the code go back to the control (true).
bool EditTextCard(qv::TRVFTextControl *control);
