#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QSpinBox;
class TQELSynEdit;

// The options dialog of the code editor: the user-settable options, tab width, right margin and, for
// the XML editor only, the automatic closing of tags. Each option box carries in its "tag" property
// the option's ordinal plus one; boxes with tag 0 are not options.
class TfmSEProp : public QDialog {
    Q_OBJECT

public:
    explicit TfmSEProp(QWidget *parent = nullptr);

    // Shows the editor's state.
    void SetValues(const TQELSynEdit *editor);
    // Gives the editor the values shown (after OK).
    void GetValues(TQELSynEdit *editor) const;

    QList<QCheckBox *> CheckBoxes;
    QSpinBox *seTabWidth = nullptr;
    QSpinBox *seRightEdge = nullptr;
    QCheckBox *cbAutoCompleteTags = nullptr;
};
