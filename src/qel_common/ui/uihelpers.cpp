/*
 * Widget helpers for the program's dialogs: a visibility test up the parent chain, an OK/Cancel
 * dialog shell, a progress cursor drawn from a range, text shortening, a way to lift a widget into
 * a maximised modal window and give it back, a radio-button choice, a save dialog that takes
 * "Description|pattern" filters, and two wrappers around TfmInputText. The progress cursor keeps
 * one piece of state, g_progressCursorShown, so repeated SetProgressCursor calls push only one
 * override cursor and one RestoreProgressCursor pops it. ShowControlMaximized records the widget's
 * place in a WidgetPlace before moving it, and puts it back from that record when the modal window
 * closes.
 */
#include "qel_common/ui/uihelpers.h"

#include "qel_common/ui/tfminputtext.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <QCoreApplication>

bool IsControlShowing(const QWidget *control)
{
    // The loop stops at the window, so the window's own visibility is never tested; a null control
    // skips the loop and gives true.
    for (const QWidget *w = control; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        // isHidden is the widget's own flag and is not inherited, which is why every ancestor up
        // to the window is visited.
        if (w->isHidden())
            return false;
        // A tab page sits in the tab widget's stack; only the current one shows.
        if (auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget())) {
            if (qobject_cast<const QTabWidget *>(stack->parentWidget()) != nullptr && stack->currentWidget() != w)
                return false;
        }
    }
    return true;
}

TOkCancelForm::TOkCancelForm(const QString &caption, bool sizeable, QWidget *parent)
    : QDialog(parent), m_sizeable(sizeable)
{
    setWindowTitle(caption);
    // ClientArea gets all spare height (stretch 1); ButtonPanel keeps its own height below it.
    ClientArea = new QWidget(this);
    ButtonPanel = new QWidget(this);
    auto *ok = new QPushButton(QStringLiteral("OK"), ButtonPanel);
    auto *cancel = new QPushButton(QCoreApplication::translate("uihelpers", "Отмена"), ButtonPanel);
    ok->setObjectName(QStringLiteral("OKButton"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    ok->setFixedWidth(80);
    cancel->setFixedWidth(80);
    auto *buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 4, 4, 4);
    buttons->setSpacing(4);
    // The stretch before the buttons pushes them to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ClientArea, 1);
    layout->addWidget(ButtonPanel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The hint only affects the window frame; the size itself is fixed in showEvent.
    if (!sizeable)
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void TOkCancelForm::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when the window is restored
    // after being minimised, so only the program's own show fixes the size and recentres it.
    if (!m_sizeable && !event->spontaneous()) {
        // The size the caller gave it with its contents, fixed, in the middle of the screen.
        setFixedSize(size().expandedTo(minimumSizeHint()));
        // Centres on the parent's screen when there is a parent, otherwise on the dialog's own
        // screen; e.g. a 400x300 dialog on a free area centred at (960,520) gets its top-left
        // corner at (760,370).
        if (const QScreen *s = parentWidget() != nullptr ? parentWidget()->screen() : screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

TOkCancelForm *CreateOkCancelForm(const QString &caption, bool sizeable)
{
    // With the active window as parent the form stays above it; with no active window it becomes a
    // top-level dialog.
    auto *form = new TOkCancelForm(caption, sizeable, QApplication::activeWindow());
    // Closing leaves the form alive, so the caller can still read its controls after exec and must
    // delete it itself.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    return form;
}

int PercentValue(int min, int max, int position, int scale)
{
    if (max < min || position < min)
        return 0;
    // A one-point range (min == max == position) counts as complete, which also keeps the division
    // away from a zero step.
    if (position > max || (min == position && position == max))
        return scale;
    // (Position - Min) / ((Max - Min) / Scale), rounded to the nearest integer.
    const double step = double(max - min) / double(scale);
    // Example: min 0, max 200, position 50, scale 100 gives step 2.0 and 25. With the default
    // rounding mode, halves go to the even neighbour, so position 1 in that range gives 0.5 and
    // then 0.
    return int(std::nearbyint(double(position - min) / step));
}

QCursor CreatePercentCursor(int min, int max, int position)
{
    // A transparent 32x32 pixmap, so only the band and the text are visible.
    const int w = 32;
    const int h = 32;
    QPixmap picture(w, h);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // The band of 8 rows at the bottom: white frame, the done part in the highlight colour.
    const int done = PercentValue(min, max, position, w - 2);
    p.fillRect(0, h - 8, w, 8, Qt::white);
    p.fillRect(1, h - 7, done, 6, highlight);
    p.setPen(Qt::black);
    // With a one-pixel pen, the outline covers one pixel more than the given size, so it spans
    // columns 0 to 31 and rows 24 to 31 around the fill.
    p.drawRect(0, h - 8, w - 1, 7);
    // The percentage above it, outlined so that it reads on any background.
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    p.setFont(font);
    const QString text = QString::number(PercentValue(min, max, position, 100)) + u'%';
    const int tx = (w - p.fontMetrics().horizontalAdvance(text)) / 2;
    // ty is a baseline, so the top of the text lies about 8 pixels below the top of the pixmap.
    const int ty = 8 + p.fontMetrics().ascent();
    p.setPen(Qt::white);
    // White text drawn at the nine offsets around the position makes a one-pixel halo before the
    // dark pass goes on top.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            p.drawText(tx + dx, ty + dy, text);
    p.setPen(highlight.darker(150));
    p.drawText(tx, ty, text);
    // The painter has to be ended before the pixmap is handed to the cursor.
    p.end();
    return QCursor(picture, 0, 0);
}

namespace {
// True from the first SetProgressCursor until RestoreProgressCursor.
bool g_progressCursorShown = false;
}

void SetProgressCursor(int min, int max, int position)
{
    const QCursor cursor = CreatePercentCursor(min, max, position);
    // Later updates replace the cursor in place, so the override stack holds only one entry
    // however often progress is reported.
    if (g_progressCursorShown) {
        QApplication::changeOverrideCursor(cursor);
    } else {
        QApplication::setOverrideCursor(cursor);
        g_progressCursorShown = true;
    }
    // Lets the new cursor be painted while the caller keeps working; user input stays queued, so
    // clicks and keys are not handled in the middle of the work.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void RestoreProgressCursor()
{
    // Without an earlier SetProgressCursor nothing is popped, so an extra call leaves other
    // override cursors alone.
    if (g_progressCursorShown) {
        QApplication::restoreOverrideCursor();
        g_progressCursorShown = false;
    }
}

QString FitTextEllipsis(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    QString result = text;
    // Example: for "abcdef" the loop tries "abcd...", "abc..." and so on down to "...", then "..."
    // once more at k = 7, and ends at k = 8; the result can therefore still be wider than
    // maxWidth. Text that already fits, and empty text, come back unchanged.
    const qsizetype length = text.size();
    // Step k keeps the first length - k characters; the first shortened form drops two.
    for (qsizetype k = 2; metrics.horizontalAdvance(result) > maxWidth && k <= length + 1; ++k)
        result = text.left(qMax<qsizetype>(0, length - k)) + QStringLiteral("...");
    return result;
}

namespace {

// Where a widget sat in its parent, so that it can be put back exactly.
struct WidgetPlace {
    // A null parent means a top-level widget; restoring it then only clears the parent and sets
    // the geometry.
    QWidget *parent = nullptr;
    // Used only when no splitter, stack or layout record applies.
    QRect geometry;
    QBoxLayout *box = nullptr;
    int boxIndex = -1;
    int boxStretch = 0;
    Qt::Alignment boxAlignment;
    QGridLayout *grid = nullptr;
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    QSplitter *splitter = nullptr;
    int splitterIndex = -1;
    // The sizes of all panes, set again so that putting the widget back does not move the split.
    QList<int> splitterSizes;
    QStackedWidget *stack = nullptr;
    int stackIndex = -1;
    bool wasCurrent = false;
    // The widget's own hidden flag, applied last because setParent hides a widget.
    bool visible = true;

    explicit WidgetPlace(QWidget *w)
        : parent(w->parentWidget()), geometry(w->geometry()), visible(!w->isHidden())
    {
        if (parent == nullptr)
            return;
        // Splitter and stack are tested before the layout because they hold their children
        // themselves; at most one of splitter, stack, box and grid is set.
        if (auto *s = qobject_cast<QSplitter *>(parent)) {
            splitter = s;
            splitterIndex = s->indexOf(w);
            splitterSizes = s->sizes();
            return;
        }
        if (auto *st = qobject_cast<QStackedWidget *>(parent)) {
            stack = st;
            stackIndex = st->indexOf(w);
            wasCurrent = st->currentWidget() == w;
            return;
        }
        QLayout *layout = parent->layout();
        if (layout == nullptr)
            return;
        const int index = layout->indexOf(w);
        // A child that the layout does not manage keeps only its geometry record.
        if (index < 0)
            return;
        if (auto *b = qobject_cast<QBoxLayout *>(layout)) {
            box = b;
            boxIndex = index;
            boxStretch = b->stretch(index);
            // Stretch and alignment are kept so that insertWidget can rebuild the same layout
            // item.
            boxAlignment = b->itemAt(index)->alignment();
        } else if (auto *g = qobject_cast<QGridLayout *>(layout)) {
            grid = g;
            // The spans are kept so that a widget covering several cells covers them again.
            g->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        }
    }

    void restore(QWidget *w) const
    {
        w->setParent(parent);
        if (splitter != nullptr) {
            // The recorded index puts the widget back at the same position among its siblings.
            splitter->insertWidget(splitterIndex, w);
            splitter->setSizes(splitterSizes);
        } else if (stack != nullptr) {
            stack->insertWidget(stackIndex, w);
            if (wasCurrent)
                stack->setCurrentWidget(w);
        } else if (box != nullptr) {
            box->insertWidget(boxIndex, w, boxStretch, boxAlignment);
        } else if (grid != nullptr) {
            grid->addWidget(w, row, column, rowSpan, columnSpan);
        } else {
            w->setGeometry(geometry);
        }
        w->setVisible(visible);
    }
};

class MaximizedForm : public QDialog {
public:
    // A Qt::Window with maximise, close and system-menu hints gives a frame that can be maximised;
    // the active window as parent keeps it modal over that window.
    explicit MaximizedForm(std::function<bool(QKeyEvent *)> handler)
        : QDialog(QApplication::activeWindow(), Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                                                     Qt::WindowSystemMenuHint),
          m_handler(std::move(handler))
    {
    }

    // The window previews the keys of its own widgets.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Installed on the application, the filter sees the key presses of every widget; only
        // those whose window is this form go to the handler, and a true answer swallows the key
        // before the focused widget gets it.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == this && m_handler(static_cast<QKeyEvent *>(event)))
            return true;
        return QDialog::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent *)> m_handler;
};

} // namespace

void ShowControlMaximized(QWidget *control, const std::function<bool(QKeyEvent *)> &keyHandler)
{
    // The place is recorded before the form's layout takes the control and reparents it.
    const WidgetPlace place(control);
    MaximizedForm form(keyHandler);
    form.setWindowTitle(QString());
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    // putBack is built after form and so is destroyed before it: the control is back in its old
    // parent before the form's destructor could delete it as a child, also when exec or the
    // handler throws.
    struct PutBack {
        const WidgetPlace &place;
        QWidget *control;
        ~PutBack() { place.restore(control); }
    } putBack{place, control};
    layout->addWidget(control);
    control->show();
    // Without a handler no filter is installed, and removing the filter afterwards then does
    // nothing.
    if (keyHandler)
        QApplication::instance()->installEventFilter(&form);
    // A window manager maximises the window; without one it is placed over the screen's free area itself.
    if (const QScreen *screen = form.parentWidget() ? form.parentWidget()->screen() : QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    // Setting the geometry first gives the right size even where the maximised state has no
    // effect.
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
    QApplication::instance()->removeEventFilter(&form);
}

int ChooseFromList(const QString &caption, const QString &groupCaption, const QStringList &items, int itemIndex)
{
    // An empty list returns at once without showing a dialog.
    if (items.isEmpty())
        return -1;
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    auto *group = new QGroupBox(groupCaption, &dialog);
    auto *buttons = new QButtonGroup(&dialog);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto *radio = new QRadioButton(items.at(i), group);
        radio->setMinimumHeight(20);
        // Each button's id is its item index, so checkedId is the answer.
        buttons->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    // An itemIndex out of range finds no button and leaves every radio unchecked; OK then returns
    // checkedId's -1.
    if (QAbstractButton *selected = buttons->button(itemIndex))
        selected->setChecked(true);

    // Width: the longest item (at least the group caption + 2, at least 20) in letters "w".
    qsizetype letters = 0;
    for (const QString &item : items)
        letters = qMax(letters, item.size());
    // Example: longest item 8 characters and caption 10 give 12 from the caption, then 20 from the
    // floor, so the group is at least 20 "w" wide.
    if (letters < groupCaption.size() + 2)
        letters = groupCaption.size() + 2;
    letters = qMax<qsizetype>(letters, 20);
    const int width = dialog.fontMetrics().horizontalAdvance(QString(letters, u'w'));
    group->setMinimumWidth(width);
    // 20 pixels for each radio button, matching its minimum height, plus 10 for the group frame.
    group->setMinimumHeight(20 * int(items.size()) + 10);

    auto *box = new QDialogButtonBox(&dialog);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OKButton"));
    box->addButton(QCoreApplication::translate("uihelpers", "Отмена"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(group);
    layout->addWidget(box);
    // With SetFixedSize the dialog takes its size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return buttons->checkedId();
}

namespace {

// "Text files|*.txt|All|*.*" -> "Text files (*.txt);;All (*)"
QString toQtFilter(const QString &filter)
{
    // Example: "Images|*.png;*.jpg" gives "Images (*.png *.jpg)". A description with no pattern
    // after it is dropped, because the loop needs both halves of a pair.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        if (patterns.trimmed() == QStringLiteral("*.*"))
            patterns = QStringLiteral("*");
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return out.join(QStringLiteral(";;"));
}

// The extension of a Qt name filter's first pattern ("Файлы RTF (*.rtf)" gives "rtf"); empty for a
// pattern without one or with a wildcard in it ("*", "*.*", "*.htm*").
QString filterSuffix(const QString &qtFilter)
{
    // The last pair of parentheses is used, so "Файлы (старые) (*.doc)" still gives "doc".
    const qsizetype open = qtFilter.lastIndexOf(u'(');
    const qsizetype close = qtFilter.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {};
    // Empty parentheses give an empty first pattern, which fails the "*." test and yields no
    // suffix.
    const QString first = qtFilter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts).value(0);
    if (!first.startsWith(QStringLiteral("*.")))
        return {};
    const QString suffix = first.mid(2);
    return suffix.contains(u'*') || suffix.contains(u'?') ? QString() : suffix;
}

} // namespace

bool ExecuteSaveDialog(const QString &title, const QString &filter, const QString &defaultExt, bool overwritePrompt,
                       QString &fileName)
{
    // Starts on the first filter and throws away the index chosen.
    int filterIndex = 1;
    return ExecuteSaveDialog(title, filter, defaultExt, overwritePrompt, fileName, filterIndex);
}

bool ExecuteSaveDialog(const QString &title, const QString &filter, const QString &defaultExt, bool overwritePrompt,
                       QString &fileName, int &filterIndex)
{
    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Overwrite confirmation is switched off exactly when overwritePrompt is false.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !overwritePrompt);
    const QStringList filters = toQtFilter(filter).split(QStringLiteral(";;"));
    dialog.setNameFilters(filters);
    // An index outside 1..count leaves the dialog on its own first filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(filterIndex - 1));
    // A name typed without an extension gets the chosen filter's own, so that the file is named after the
    // format the user picked; defaultExt serves filters without one ("Все файлы").
    const auto followFilter = [&dialog, &defaultExt](const QString &chosen) {
        const QString suffix = filterSuffix(chosen);
        dialog.setDefaultSuffix(suffix.isEmpty() ? defaultExt : suffix);
    };
    // Applied once for the starting filter, then again on every change of filter.
    followFilter(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    // With an empty fileName the dialog opens in its default folder; otherwise in the file's
    // folder with the name filled in.
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // On false fileName and filterIndex keep their old values.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    // A selected filter that is not in the list gives -1 + 1 = 0, which is raised to 1.
    filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (filterIndex < 1)
        filterIndex = 1;
    return true;
}

void ShowTextDialog(const QString &caption, const QStringList &lines, bool showSave, bool scrollToEnd)
{
    TfmInputText form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.appendLines(lines);
    // The caret goes to the start, so the view opens at the top unless scrollToEnd is set.
    form.Memo1->moveCursor(QTextCursor::Start);
    if (scrollToEnd) {
        // The scroll range is known only once the window is laid out.
        QTimer::singleShot(0, &form, [&form] {
            QScrollBar *bar = form.Memo1->verticalScrollBar();
            bar->setValue(bar->maximum());
        });
    }
    form.Memo1->setReadOnly(true);
    // OK takes the place of the hidden "Отмена".
    form.BitBtn1->setVisible(false);
    // The "Сохранить" button, and with it Ctrl+S, is offered only when showSave is set.
    form.BitBtn3->setVisible(showSave);
    form.exec();
}

bool EditTextDialog(const QString &caption, QStringList &lines, bool readOnly, int maxLength)
{
    TfmInputText form(QApplication::activeWindow());
    form.setWindowTitle(caption);
    form.appendLines(lines);
    form.Memo1->moveCursor(QTextCursor::Start);
    form.setMaxLength(maxLength);
    form.Memo1->setReadOnly(readOnly);
    // In read-only mode OK is hidden, leaving "Отмена" to close the dialog.
    form.BitBtn2->setVisible(!readOnly);
    const bool ok = form.exec() == QDialog::Accepted;
    // The text is copied back whatever the result, so a cancelled edit still changes lines.
    lines = form.lines();
    return ok;
}
