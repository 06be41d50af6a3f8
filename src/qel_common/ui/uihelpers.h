#pragma once

#include <QCursor>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QFontMetrics;
class QKeyEvent;
class QWidget;

// True when the widget and each of its parents up to (not including) its window are visible and every
// tab page on the way is the current page of its tab widget. A null widget counts as showing.
bool IsControlShowing(const QWidget *control);

// A dialog with OK and Cancel at the bottom right; the caller fills ClientArea, shows it and frees it.
// Unless sizeable, it is shown centred on the screen with the size it has then, which the user cannot
// change.
class TOkCancelForm : public QDialog {
    Q_OBJECT
public:
    TOkCancelForm(const QString &caption, bool sizeable, QWidget *parent = nullptr);
    QWidget *ClientArea;
    QWidget *ButtonPanel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_sizeable;
};
TOkCancelForm *CreateOkCancelForm(const QString &caption, bool sizeable);

// The position's share of the range, scaled: 0 below the range, Scale above it.
int PercentValue(int min, int max, int position, int scale);
// A cursor with a progress band and the percentage as text.
QCursor CreatePercentCursor(int min, int max, int position);
// Shows the percentage cursor at once (lets pending events run). RestoreProgressCursor takes it away.
void SetProgressCursor(int min, int max, int position);
void RestoreProgressCursor();

// Text, shortened with "..." until it fits into maxWidth.
QString FitTextEllipsis(const QString &text, const QFontMetrics &metrics, int maxWidth);

// Shows the widget alone in a maximised modal window; puts it back where it was afterwards, also
// after an exception. keyHandler, when given, sees every key press of the window first and returns
// true for a key it has handled.
void ShowControlMaximized(QWidget *control, const std::function<bool(QKeyEvent *)> &keyHandler = {});

// A radio-button choice; returns the chosen index, or -1 when cancelled or when items is empty.
int ChooseFromList(const QString &caption, const QString &groupCaption, const QStringList &items, int itemIndex);

// The save-file dialog. filter uses "Description|*.ext|..." pairs. On success fileName gets the choice.
bool ExecuteSaveDialog(const QString &title, const QString &filter, const QString &defaultExt,
                       bool overwritePrompt, QString &fileName);
// The same, starting with the filter filterIndex (1-based), which receives the filter chosen.
bool ExecuteSaveDialog(const QString &title, const QString &filter, const QString &defaultExt,
                       bool overwritePrompt, QString &fileName, int &filterIndex);

// Shows lines read-only in the text dialog.
void ShowTextDialog(const QString &caption, const QStringList &lines, bool showSave, bool scrollToEnd);
// Edits lines in the text dialog; lines receive the text however the dialog closed. True for OK.
bool EditTextDialog(const QString &caption, QStringList &lines, bool readOnly, int maxLength);

// Creates the dialog, shows it modally, frees it and returns its result code.
template <class Form>
int ShowFormModal(QWidget *owner = nullptr)
{
    auto form = std::make_unique<Form>(owner);
    return form->exec();
}
