/*
 * Edits a style sheet of paragraph, font and list styles, kept in m_style, through three trees
 * (one page each) behind a row of exclusive page buttons, a toolbar of actions and a warning line.
 * SetStyleText reads XML into m_style, and fillTree rebuilds a tree from it. Each top-level item
 * holds its style's index in Qt::UserRole of the name column, so after any change to the order or
 * count the tree is refilled. In-place edits return through itemChanged and rvStyleEditSetCell,
 * dialogs edit the details, and every change ends in changed(), which refreshes the warning and
 * calls OnChange. Read-only comes from SetReadOnly or from a text that was read only in part.
 */
#include "richtext/tqelrvstyleedit.h"

#include "richtext/rvfcommands.h"
#include "richtext/rvffontdialog.h"
#include "richtext/rvflistdialogs.h"
#include "richtext/rvfparadialog.h"

#include "platform/core/exception.h"
#include "platform/core/regularfile.h"
#include "platform/core/filereplacement.h"
#include "platform/richview/rvhtml.h"
#include "platform/richview/rvxml.h"
#include "platform/xml/xmlencoding.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column numbers of the style trees.
enum TQELRVStyleEditColumn { rvseName = 0, rvseClass = 1, rvseKey = 2 };

// A key that a style may take: Shift alone is no modifier of a shortcut.
bool rvStyleEditKeyAllowed(int combined)
{
    // Zero is the empty key, so clearing a key is always allowed.
    if (combined == 0)
        return true;
    // The keypad bit is dropped before the test. Shift+F5 leaves exactly Shift and is refused,
    // while Ctrl+Shift+F5 or a plain F5 passes.
    const Qt::KeyboardModifiers mods = QKeyCombination::fromCombined(combined).keyboardModifiers() & ~Qt::KeypadModifier;
    return mods != Qt::ShiftModifier;
}

// Zero gives an empty cell. Any other value is shown in the platform's native form.
QString rvStyleEditKeyText(int combined)
{
    return combined ? QKeySequence(combined).toString(QKeySequence::NativeText) : QString();
}

// The hot-key editor of the key cell: one key with its modifiers; Shift alone as a modifier is
// refused (the key stays as it was), Backspace alone clears.
class TQELRVStyleKeyEdit : public QKeySequenceEdit {
public:
    using QKeySequenceEdit::QKeySequenceEdit;

    // A combination that is not allowed is stored as 0, so a refused key read from the model shows
    // as no key.
    void setKey(int key)
    {
        m_accepted = rvStyleEditKeyAllowed(key) ? key : 0;
        setKeySequence(QKeySequence(m_accepted));
    }
    int key() const { return m_accepted; }

protected:
    // Replaces the base class's recording: each press either replaces the whole key with one
    // combination or is ignored, so no multi-key sequence is built up.
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // Accepted before any test, so a press that is ignored below still goes no further to the
        // parent widgets.
        event->accept();
        // A modifier pressed on its own makes no key; the editor waits for the key it modifies.
        if (key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
            key == Qt::Key_Meta || key == Qt::Key_AltGr)
            return;
        // Only these four modifiers are kept, so the keypad bit and others never reach the stored
        // combination.
        const Qt::KeyboardModifiers mods =
            event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Only a bare Backspace clears. Ctrl+Backspace is an ordinary key combination.
        if (key == Qt::Key_Backspace && mods == Qt::NoModifier) {
            setKey(0);
            return;
        }
        // Ctrl pressed with F5 gives Qt::ControlModifier combined with Qt::Key_F5 as one int.
        const int combined = QKeyCombination(mods, Qt::Key(key)).toCombined();
        // For example Shift+A is refused here, and m_accepted keeps the key it had before.
        if (!rvStyleEditKeyAllowed(combined))
            return;
        setKey(combined);
    }
    // The release is taken here too, so the base class's release handling never runs.
    void keyReleaseEvent(QKeyEvent *event) override { event->accept(); }

private:
    // The last accepted combination; 0 means no key.
    int m_accepted = 0;
};

// The in-place editors: a line for the name and the class name, the hot-key editor for the key.
class TQELRVStyleEditDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Child items are list levels and get no editor, so they cannot be edited in place even when
    // an edit trigger fires on them.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.parent().isValid())
            return nullptr;
        // The key column gets the hot-key editor. The name and class cells get the default line
        // editor.
        if (index.column() == rvseKey)
            return new TQELRVStyleKeyEdit(parent);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The key editor starts from the number kept in KeyRole, not from the displayed text.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *keys = dynamic_cast<TQELRVStyleKeyEdit *>(editor)) {
            keys->setKey(index.data(TQELRVStyleEdit::KeyRole).toInt());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // A key is written only when it differs, and KeyRole is set before the text. The first
    // itemChanged then already finds the new key in rvStyleEditSetCell, and the second one, for
    // the text, finds nothing to change.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *keys = dynamic_cast<TQELRVStyleKeyEdit *>(editor)) {
            if (keys->key() != index.data(TQELRVStyleEdit::KeyRole).toInt()) {
                model->setData(index, keys->key(), TQELRVStyleEdit::KeyRole);
                model->setData(index, rvStyleEditKeyText(keys->key()), Qt::DisplayRole);
            }
            // Returns without calling the base class, so the editor's own text is never written
            // into the key cell.
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The frame's images: 0 paragraph, 1 font, 2 list, 7 a list level.
QIcon rvStyleEditImage(int number)
{
    // The icon is drawn at run time. A number with no case below gives a fully transparent square.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    switch (number) {
    case TQELRVStyleEdit::spPara:
        p.setPen(QColor(0x1f, 0x4e, 0x9a));
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("\u00B6"));
        break;
    case TQELRVStyleEdit::spFont:
        p.setPen(QColor(0x9a, 0x1f, 0x1f));
        p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case TQELRVStyleEdit::spList:
        p.setPen(QPen(QColor(0x2e, 0x7d, 0x32), 2));
        // Three bullet rows at y = 4, 8 and 12, each a dot followed by a line.
        for (int y : {4, 8, 12}) {
            p.drawPoint(3, y);
            p.drawLine(6, y, 14, y);
        }
        break;
    case TQELRVStyleEdit::LevelImage:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawEllipse(QPointF(8, 8), 3, 3);
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

// The name, class name and key of a style of any kind.
template <class S>
void rvStyleEditFillItem(QTreeWidgetItem *item, const S &style, int image)
{
    // All three columns come from the same fields in every style kind. The key is kept both as
    // text and as a number in KeyRole; the delegate and rvStyleEditSetCell read the number.
    item->setText(rvseName, style.StyleName);
    item->setText(rvseClass, style.CSSName);
    item->setText(rvseKey, rvStyleEditKeyText(style.ShortCut));
    item->setData(rvseKey, TQELRVStyleEdit::KeyRole, style.ShortCut);
    item->setIcon(rvseName, rvStyleEditImage(image));
    // The image number is stored beside its icon under ImageRole.
    item->setData(rvseName, TQELRVStyleEdit::ImageRole, image);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

// Copies one edited cell back into the style at index. It returns true only when the stored value
// actually differed, so the caller reports a change only then. An out-of-range index or an unknown
// column gives false and leaves the list untouched.
template <class S>
bool rvStyleEditSetCell(QList<S> &list, int index, int column, const QTreeWidgetItem *item)
{
    if (index < 0 || index >= list.size())
        return false;
    S &style = list[index];
    switch (column) {
    case rvseName:
        if (style.StyleName == item->text(rvseName))
            return false;
        style.StyleName = item->text(rvseName);
        return true;
    case rvseClass:
        if (style.CSSName == item->text(rvseClass))
            return false;
        style.CSSName = item->text(rvseClass);
        return true;
    case rvseKey: {
        const int key = item->data(rvseKey, TQELRVStyleEdit::KeyRole).toInt();
        if (style.ShortCut == key)
            return false;
        style.ShortCut = key;
        return true;
    }
    default:
        return false;
    }
}

// An index out of range gives an empty name instead of failing.
template <class S>
QString rvStyleEditName(const QList<S> &list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index).StyleName : QString();
}

// Only marked for translation here and translated with tr where used.
const char *const kRvStyleEditOpenFilter = QT_TRANSLATE_NOOP("TQELRVStyleEdit", "Файлы XML (*.xml);;Файлы RVF (*.rvf);;Все файлы (*)");
// The order of the save filters fixes ExportFile's 1-based FilterIndex: 1 is XML, 2 is RVF and 3
// is HTML.
const char *const kRvStyleEditSaveFilter =
    QT_TRANSLATE_NOOP("TQELRVStyleEdit", "Файлы XML (*.xml);;Файлы RVF (*.rvf);;Файлы HTML (*.css *.htm *.html)");

} // namespace

// Both the edited sheet and the scratch sheet RVStyle1 are emptied first. The trees must exist
// before fillTrees runs, which is why buildPages comes first.
TQELRVStyleEdit::TQELRVStyleEdit(QWidget *parent) : QWidget(parent)
{
    m_style.clear();
    RVStyle1.clear();
    buildPages();
    fillTrees();
}

TQELRVStyleEdit::~TQELRVStyleEdit() = default;

void TQELRVStyleEdit::buildPages()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The page control: flat buttons over the trees.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // The group is exclusive, so checking one page button unchecks the others. Each button's id is
    // its page tag.
    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    m_pages = new QStackedWidget(this);
    const QString captions[3] = {tr(" Абзац "), tr("Шрифт"), tr("Список")};
    const char *const treeNames[3] = {"ParaTree", "FontTree", "ListTree"};
    // The loop's tag is the page number used throughout the class. It is the position in m_pages,
    // the index into m_trees and m_pageButtons, the button id, and the tree's "tag" property.
    for (int tag = 0; tag < 3; ++tag) {
        auto *button = new QToolButton(this);
        button->setText(captions[tag]);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIcon(rvStyleEditImage(tag));
        m_pageGroup->addButton(button, tag);
        buttons->addWidget(button);
        m_pageButtons[tag] = button;

        auto *tree = new QTreeWidget(m_pages);
        tree->setObjectName(QLatin1String(treeNames[tag]));
        // itemChanged reads this property back to know which style collection an edited item
        // belongs to.
        tree->setProperty("tag", tag);
        tree->setColumnCount(3);
        tree->setHeaderLabels({tr("Наименование"), tr("Имя класса"), tr("Клавиша")});
        tree->header()->setSectionResizeMode(rvseName, QHeaderView::Stretch);
        tree->header()->setStretchLastSection(false);
        tree->setColumnWidth(rvseClass, 110);
        tree->setColumnWidth(rvseKey, 90);
        // Only list styles have child items (their levels), so only the list tree shows expand
        // marks.
        tree->setRootIsDecorated(tag == spList);
        // A delegate of its own: a view takes every editor its delegate commits as its own.
        tree->setItemDelegate(new TQELRVStyleEditDelegate(tree));
        // Editing starts with the edit key or a click on a selected item. Double-click is left
        // free to open the style dialog, which is why expand-on-double-click is turned off below.
        tree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
        tree->setExpandsOnDoubleClick(false);
        connect(tree, &QTreeWidget::itemChanged, this, &TQELRVStyleEdit::itemChanged);
        connect(tree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
        // Double-click runs through GuardedCall, like the toolbar actions, because EditStyle and
        // the other actions can throw qv::Exception.
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { EditStyle(); }); });
        m_pages->addWidget(tree);
        m_trees[tag] = tree;
    }
    buttons->addStretch(1);
    // The paragraph button starts checked, matching the stacked widget, which starts on its first
    // page (the paragraph tree).
    m_pageButtons[spPara]->setChecked(true);
    connect(m_pageGroup, &QButtonGroup::idClicked, this, [this](int tag) { SetActivePage(tag); });
    layout->addLayout(buttons);
    layout->addWidget(m_pages, 1);

    // Stays hidden until showMissingStyles finds a kind of style missing from the sheet.
    WarningLine = new QLabel(this);
    WarningLine->setWordWrap(true);
    WarningLine->setStyleSheet(QStringLiteral("QLabel { color: #a00000; }"));
    WarningLine->hide();
    layout->addWidget(WarningLine);

    // Hidden as a whole while the editor is read-only (see applyReadOnly).
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actImport = ToolBar->addAction(tr("Импортировать"), this, [this] { GuardedCall([this] { ImportStyle(); }); });
    actExport = ToolBar->addAction(tr("Экспортировать"), this, [this] { GuardedCall([this] { ExportStyle(); }); });
    ToolBar->addSeparator();
    actAdd = ToolBar->addAction(tr("Добавить"), this, [this] { GuardedCall([this] { AddStyle(); }); });
    actEdit = ToolBar->addAction(tr("Изменить"), this, [this] { GuardedCall([this] { EditStyle(); }); });
    actDelete = ToolBar->addAction(tr("Удалить"), this, [this] { GuardedCall([this] { DeleteStyle(); }); });
    ToolBar->addSeparator();
    // Delta is -1 for up and +1 for down. MoveStyle rejects any move that would leave the list.
    actUp = ToolBar->addAction(tr("Переместить выше"), this, [this] { GuardedCall([this] { MoveStyle(-1); }); });
    actDown = ToolBar->addAction(tr("Переместить ниже"), this, [this] { GuardedCall([this] { MoveStyle(1); }); });
    layout->addWidget(ToolBar);
}

// ---- the style text ----

QString TQELRVStyleEdit::GetStyleText() const
{
    // A text read only in part cannot be changed here: it goes back as it came, never as the copy that
    // lacks what was not read.
    if (m_partlyRead)
        return m_partlyText;
    // An empty sheet gives an empty string, not the XML of an empty sheet.
    return IsEmpty() ? QString() : rvxmlWriteStyles(m_style);
}

void TQELRVStyleEdit::SetStyleText(const QString &Text)
{
    // The old sheet and the partly-read state are dropped first, so an empty Text leaves an empty,
    // editable sheet.
    m_style.clear();
    m_partlyRead = false;
    m_partlyText.clear();
    if (!Text.isEmpty()) {
        try {
            // The read goes into a copy. If it throws, m_style stays as it was cleared above, so a
            // text that fails to parse leaves an empty sheet and a warning.
            RvStyleSheet read = m_style;
            const RvXmlReadResult result = rvxmlReadStyles(read, Text);
            m_style = read;
            // A partly read text is kept word for word, and applyReadOnly below then makes the
            // editor read-only.
            if (result.partlyRead) {
                m_partlyRead = true;
                m_partlyText = Text;
                ShowWarning(PartlyReadWarning(result));
            }
        } catch (const qv::Exception &e) {
            ShowWarning(tr("При загрузке стиля произошла ошибка:") + QLatin1Char('\n') + e.message());
        }
    }
    applyReadOnly();
    fillTrees();
}

QString TQELRVStyleEdit::PartlyReadWarning(const RvXmlReadResult &result)
{
    // The unrecognised names are joined with commas. With no names, the general message about
    // another program version is used instead.
    const QString what = result.unknown.join(QStringLiteral(", "));
    return tr("При загрузке стиля произошли следующие ошибки (предупреждения):") + QStringLiteral("\n\t") +
           (what.isEmpty()
                ? tr("Стиль записан другой версией программы и прочитан не полностью; он открыт только "
                     "для чтения.")
                : tr("Не распознано: %1. Стиль прочитан не полностью и открыт только для чтения.").arg(what));
}

bool TQELRVStyleEdit::IsEmpty() const
{
    // Empty only when all three collections are empty.
    return m_style.TextStyles.isEmpty() && m_style.ParaStyles.isEmpty() && m_style.ListStyles.isEmpty();
}

void TQELRVStyleEdit::Clear()
{
    // Also drops the partly-read state, so the editor becomes editable again unless the caller
    // asked for read-only.
    m_style.clear();
    m_partlyRead = false;
    m_partlyText.clear();
    applyReadOnly();
    fillTrees();
}

void TQELRVStyleEdit::SetReadOnly(bool Value)
{
    // The caller's request is kept apart from the effective state, so SetReadOnly(false) cannot
    // lift the read-only state that a partly read text imposes.
    m_readOnlyAsked = Value;
    applyReadOnly();
}

void TQELRVStyleEdit::applyReadOnly()
{
    // For example, after a partly read text, SetReadOnly(false) still leaves the editor read-only.
    m_readOnly = m_readOnlyAsked || m_partlyRead;
    ToolBar->setVisible(!m_readOnly);
    // While read-only, the trees take no in-place edits. A double-click still opens the dialogs,
    // which then only show the style.
    for (QTreeWidget *tree : m_trees)
        tree->setEditTriggers(m_readOnly ? QAbstractItemView::NoEditTriggers
                                         : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    UpdateActions();
}

QString TQELRVStyleEdit::MissingStylesWarning() const
{
    // An empty sheet gives no warning; only a partial set does.
    if (IsEmpty())
        return {};
    QStringList missing;
    // For example, a sheet with paragraph and font styles but no list styles names only "списка".
    if (m_style.ParaStyles.isEmpty())
        missing << tr("абзаца");
    if (m_style.TextStyles.isEmpty())
        missing << tr("шрифта");
    if (m_style.ListStyles.isEmpty())
        missing << tr("списка");
    if (missing.isEmpty())
        return {};
    return tr("В наборе нет стиля %1: текст с таким набором стилей не откроется в редакторе.")
        .arg(missing.join(QStringLiteral(", ")));
}

// ---- pages and trees ----

int TQELRVStyleEdit::ActivePage() const
{
    return m_pages->currentIndex();
}

void TQELRVStyleEdit::SetActivePage(int Tag)
{
    // A tag outside 0..2 is ignored.
    if (Tag < 0 || Tag > 2)
        return;
    m_pages->setCurrentIndex(Tag);
    // The button is checked here too, so a page chosen from code keeps the buttons in step.
    m_pageButtons[Tag]->setChecked(true);
    UpdateActions();
}

// Returns the active page's tag and, when asked, the translated kind word used in captions,
// prompts and questions.
int TQELRVStyleEdit::GetPageCollection(QString *KindWord) const
{
    const int tag = ActivePage();
    if (KindWord) {
        static const char *const words[3] = {QT_TR_NOOP("абзаца"), QT_TR_NOOP("шрифта"), QT_TR_NOOP("списка")};
        *KindWord = tr(words[tag]);
    }
    return tag;
}

int TQELRVStyleEdit::styleCount(int Tag) const
{
    // Every tag other than the paragraph and font pages counts list styles.
    switch (Tag) {
    case spPara:
        return int(m_style.ParaStyles.size());
    case spFont:
        return int(m_style.TextStyles.size());
    default:
        return int(m_style.ListStyles.size());
    }
}

QString TQELRVStyleEdit::styleName(int Tag, int Index) const
{
    switch (Tag) {
    case spPara:
        return rvStyleEditName(m_style.ParaStyles, Index);
    case spFont:
        return rvStyleEditName(m_style.TextStyles, Index);
    default:
        return rvStyleEditName(m_style.ListStyles, Index);
    }
}

void TQELRVStyleEdit::fillTrees()
{
    for (int tag = 0; tag < 3; ++tag)
        fillTree(tag);
    showMissingStyles();
}

void TQELRVStyleEdit::fillTree(int Tag)
{
    QTreeWidget *tree = m_trees.at(Tag);
    // m_filling keeps itemChanged from writing the values being filled in back into m_style.
    m_filling = true;
    tree->clear();
    const int count = styleCount(Tag);
    for (int i = 0; i < count; ++i) {
        auto *item = new QTreeWidgetItem(tree);
        // The stored index is what later edits, moves and deletions use to find the style.
        item->setData(rvseName, Qt::UserRole, i);
        switch (Tag) {
        case spPara:
            rvStyleEditFillItem(item, m_style.ParaStyles.at(i), Tag);
            break;
        case spFont:
            rvStyleEditFillItem(item, m_style.TextStyles.at(i), Tag);
            break;
        default: {
            const RvListStyle &list = m_style.ListStyles.at(i);
            rvStyleEditFillItem(item, list, Tag);
            // One child per level. The display numbers start at 1, while the stored level numbers
            // start at 0.
            for (int level = 0; level < list.Levels.size(); ++level) {
                auto *child = new QTreeWidgetItem(item);
                child->setText(rvseName, tr("Уровень %1").arg(level + 1));
                child->setIcon(rvseName, rvStyleEditImage(LevelImage));
                child->setData(rvseName, ImageRole, LevelImage);
                child->setData(rvseName, Qt::UserRole, level);
                // Levels are never edited in place; only through the list dialog.
                child->setFlags(child->flags() & ~Qt::ItemIsEditable);
            }
            break;
        }
        }
    }
    m_filling = false;
}

void TQELRVStyleEdit::focusStyle(int Tag, int Index)
{
    QTreeWidget *tree = m_trees.at(Tag);
    // With no item at Index (for example -1 after deleting the last style), nothing is selected,
    // but the actions are still updated.
    if (QTreeWidgetItem *item = tree->topLevelItem(Index)) {
        tree->setCurrentItem(item);
        item->setSelected(true);
        tree->scrollToItem(item);
    }
    UpdateActions();
}

int TQELRVStyleEdit::focusedStyle(int *Level) const
{
    // Gives the top-level style index, or -1 when nothing is current. For a level child, the
    // parent's index is returned and the level goes to *Level, which stays -1 for a style.
    if (Level)
        *Level = -1;
    const QTreeWidgetItem *item = m_trees.at(ActivePage())->currentItem();
    if (!item)
        return -1;
    if (const QTreeWidgetItem *parent = item->parent()) {
        if (Level)
            *Level = item->data(rvseName, Qt::UserRole).toInt();
        item = parent;
    }
    return item->data(rvseName, Qt::UserRole).toInt();
}

void TQELRVStyleEdit::UpdateActions()
{
    // The actions do not exist until buildPages creates the toolbar, yet the tree signals
    // connected earlier can already call this.
    if (!actAdd)
        return;
    const int tag = ActivePage();
    int level = -1;
    const int index = focusedStyle(&level);
    // root means a style is focused, not one of its levels.
    const bool root = index >= 0 && level < 0;
    actImport->setEnabled(!m_readOnly);
    // Exporting is allowed while read-only; only an empty sheet disables it.
    actExport->setEnabled(!IsEmpty());
    actAdd->setEnabled(!m_readOnly);
    // Editing stays enabled while read-only because the dialogs then only show the style.
    actEdit->setEnabled(index >= 0);
    // On the list page only a style can be deleted, never one of its levels.
    actDelete->setEnabled(!m_readOnly && (tag == spList ? root : index >= 0));
    // For example, with three styles, index 0 disables Up and index 2 disables Down.
    actUp->setEnabled(!m_readOnly && root && index - 1 >= 0);
    actDown->setEnabled(!m_readOnly && root && index + 1 < styleCount(tag));
}

void TQELRVStyleEdit::showMissingStyles()
{
    const QString warning = MissingStylesWarning();
    WarningLine->setText(warning);
    WarningLine->setVisible(!warning.isEmpty());
    UpdateActions();
}

void TQELRVStyleEdit::changed()
{
    // Every change to m_style ends here: the warning and the actions are refreshed first, then
    // OnChange is called if it is set.
    showMissingStyles();
    if (OnChange)
        OnChange(this);
}

void TQELRVStyleEdit::itemChanged(QTreeWidgetItem *Item, int Column)
{
    // Changes made while filling and changes to level children are ignored.
    if (m_filling || !Item || Item->parent())
        return;
    const int tag = Item->treeWidget()->property("tag").toInt();
    const int index = Item->data(rvseName, Qt::UserRole).toInt();
    // A style needs a name: an emptied name cell gets its name back.
    if (Column == rvseName && Item->text(rvseName).trimmed().isEmpty()) {
        m_filling = true;
        Item->setText(rvseName, styleName(tag, index));
        m_filling = false;
        return;
    }
    bool done = false;
    switch (tag) {
    case spPara:
        done = rvStyleEditSetCell(m_style.ParaStyles, index, Column, Item);
        break;
    case spFont:
        done = rvStyleEditSetCell(m_style.TextStyles, index, Column, Item);
        break;
    default:
        done = rvStyleEditSetCell(m_style.ListStyles, index, Column, Item);
        break;
    }
    // A cell edit that left the value as it was reports no change.
    if (done)
        changed();
}

// ---- actions ----

void TQELRVStyleEdit::AddStyle()
{
    if (m_readOnly)
        return;
    QString kind;
    const int tag = GetPageCollection(&kind);
    QString name;
    const QString caption = tr("Новый стиль ") + kind;
    const QString prompt = tr("Введите название нового стиля ") + kind;
    // When InputHook is set, it replaces the input dialog and returns both whether it was accepted
    // and the name.
    const bool ok = InputHook ? InputHook(caption, prompt, name)
                              : [&] {
                                    bool accepted = false;
                                    name = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(),
                                                                 &accepted);
                                    return accepted;
                                }();
    if (!ok)
        return;
    // A confirmed empty name throws and adds nothing. The name is not trimmed, so a name of spaces
    // is accepted.
    if (name.isEmpty())
        throw qv::Exception(tr("Нужно указать название стиля"));
    int index = 0;
    switch (tag) {
    case spPara: {
        RvParaStyle style;
        style.StyleName = name;
        m_style.ParaStyles.append(style);
        index = int(m_style.ParaStyles.size()) - 1;
        break;
    }
    case spFont: {
        RvTextStyle style;
        style.StyleName = name;
        m_style.TextStyles.append(style);
        index = int(m_style.TextStyles.size()) - 1;
        break;
    }
    default: {
        RvListStyle style;
        style.StyleName = name;
        // A new list style starts with one default level.
        style.Levels.append(RvListLevel());
        m_style.ListStyles.append(style);
        index = int(m_style.ListStyles.size()) - 1;
        break;
    }
    }
    // The tree is refilled and the new style focused before EditStyle runs, because EditStyle
    // works on the focused style.
    fillTree(tag);
    focusStyle(tag, index);
    changed();
    EditStyle();
}

void TQELRVStyleEdit::EditStyle()
{
    const int tag = ActivePage();
    const int index = focusedStyle();
    if (index < 0)
        return;
    // Read-only: the dialog shows the style, and its answer is not taken.
    switch (tag) {
    case spPara: {
        TfrmRVParaProp dialog(this);
        dialog.LoadParaDialog(m_style.ParaStyles.at(index));
        const bool ok = ParaDialogHook ? ParaDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
        // When the editor is read-only, the dialog's answer is discarded.
        if (!ok || m_readOnly)
            return;
        // The dialog saves into a copy of the current style, which then replaces it.
        RvParaStyle style = m_style.ParaStyles.at(index);
        dialog.SaveParaDialog(style);
        m_style.ParaStyles[index] = style;
        break;
    }
    case spFont: {
        TfrmRVFontProp dialog(this);
        dialog.LoadFontDialog(m_style.TextStyles.at(index));
        const bool ok = FontDialogHook ? FontDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
        if (!ok || m_readOnly)
            return;
        RvTextStyle style = m_style.TextStyles.at(index);
        dialog.SaveFontDialog(style);
        m_style.TextStyles[index] = style;
        break;
    }
    default:
        // List styles take their own path, which refills the tree and calls changed itself, hence
        // the return.
        EditListStyle(index);
        return;
    }
    changed();
}

void TQELRVStyleEdit::EditListStyle(int Index)
{
    if (Index < 0 || Index >= m_style.ListStyles.size())
        return;
    TfrmRVListProp dialog(this);
    dialog.SelectListStyle(m_style.ListStyles.at(Index));
    const bool ok = ListDialogHook ? ListDialogHook(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok || m_readOnly)
        return;
    // The chosen slot goes through a temporary entry of the scratch sheet under the style's name; the
    // class name and the key of the edited style stay its own.
    const RvListStyle edited = m_style.ListStyles.at(Index);
    RVStyle1.ListStyles.append(edited);
    const qsizetype temp = RVStyle1.ListStyles.size() - 1;
    RVStyle1.ListStyles[temp] = dialog.TakeChosenListStyle(edited.StyleName);
    RVStyle1.ListStyles[temp].CSSName = edited.CSSName;
    RVStyle1.ListStyles[temp].ShortCut = edited.ShortCut;
    // The result is copied into m_style before the temporary entry is removed, so RVStyle1 ends
    // with the same list styles it had before.
    m_style.ListStyles[Index] = RVStyle1.ListStyles.at(temp);
    RVStyle1.ListStyles.removeAt(temp);
    // The whole tree is refilled because the number of levels may have changed.
    fillTree(spList);
    focusStyle(spList, Index);
    changed();
}

void TQELRVStyleEdit::DeleteStyle()
{
    if (m_readOnly)
        return;
    QString kind;
    const int tag = GetPageCollection(&kind);
    int level = -1;
    const int index = focusedStyle(&level);
    // A focused level on the list page deletes nothing.
    if (index < 0 || (tag == spList && level >= 0))
        return;
    const QString name = styleName(tag, index);
    // Answering no leaves the sheet unchanged.
    if (!AskYesNo(tr("Удалить стиль ") + kind + QLatin1Char(' ') + QLatin1Char('"') + name + QLatin1Char('"') +
                  QLatin1Char('?')))
        return;
    switch (tag) {
    case spPara:
        m_style.ParaStyles.removeAt(index);
        break;
    case spFont:
        m_style.TextStyles.removeAt(index);
        break;
    default:
        m_style.ListStyles.removeAt(index);
        break;
    }
    fillTree(tag);
    // Focus moves to the style that now holds the same index, or to the last one. Deleting index 2
    // of 3 focuses index 1; deleting the only style gives -1, so nothing is focused.
    focusStyle(tag, qMin(index, styleCount(tag) - 1));
    changed();
}

void TQELRVStyleEdit::MoveStyle(int Delta)
{
    if (m_readOnly)
        return;
    const int tag = ActivePage();
    int level = -1;
    const int index = focusedStyle(&level);
    const int target = index + Delta;
    // Levels are never moved, and a move that would leave the list is ignored.
    if (index < 0 || level >= 0 || target < 0 || target >= styleCount(tag))
        return;
    switch (tag) {
    case spPara:
        m_style.ParaStyles.move(index, target);
        break;
    case spFont:
        m_style.TextStyles.move(index, target);
        break;
    default:
        m_style.ListStyles.move(index, target);
        break;
    }
    fillTree(tag);
    focusStyle(tag, target);
    changed();
}

void TQELRVStyleEdit::ImportStyle()
{
    if (m_readOnly)
        return;
    const QString caption = tr("Загрузка стиля");
    const QString filter = tr(kRvStyleEditOpenFilter);
    // OpenFileHook replaces the file dialog when set. An empty name means the choice was
    // cancelled.
    const QString fileName = OpenFileHook ? OpenFileHook(caption, filter)
                                          : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    if (fileName.isEmpty())
        return;
    ImportFile(fileName);
}

void TQELRVStyleEdit::ImportFile(const QString &FileName)
{
    if (m_readOnly)
        return;
    // Each check below throws and leaves the sheet as it was: the file must exist, must not be
    // RVF, must be readable within the size limit, and must have an encoding that is detected and
    // that decodes.
    const QFileInfo info(FileName);
    if (!info.exists())
        throw qv::Exception(tr("Файл %1 не найден").arg(FileName));
    // The engine's binary format cannot be read here; the sheet stays as it was.
    if (info.suffix().compare(QLatin1String("rvf"), Qt::CaseInsensitive) == 0)
        throw qv::Exception(rvfUnsupportedFormatMessage());
    // A style sheet is a small document; past this it is no sheet of this editor.
    constexpr qint64 styleFileLimit = 16 * 1024 * 1024;
    QString reason;
    // On failure, reason receives the text shown in the message.
    const std::optional<QByteArray> content = qv::readRegularFile(FileName, styleFileLimit, &reason);
    if (!content)
        throw qv::Exception(tr("Не удалось открыть файл %1: %2").arg(FileName, reason));
    const QByteArray &bytes = *content;
    QString declared;
    // declared receives the encoding name from the file, which the messages below show.
    const qv::xml::XmlEncoding encoding = qv::xml::XmlEncoding::detect(bytes, &declared);
    if (!encoding.isValid())
        throw qv::Exception(tr("Неизвестная кодировка: %1").arg(declared));
    QString text;
    if (!encoding.decode(bytes, text))
        throw qv::Exception(tr("Файл %1 не в кодировке %2").arg(FileName, declared));
    // Read in full first, so that a file that does not parse leaves the sheet as it was.
    RvStyleSheet read;
    read.clear();
    rvxmlReadStyles(read, text);
    m_style = read;
    fillTrees();
    changed();
}

void TQELRVStyleEdit::ExportStyle()
{
    if (IsEmpty())
        return;
    const QString caption = tr("Сохранение стиля");
    const QString filter = tr(kRvStyleEditSaveFilter);
    // The filter index is 1-based and defaults to 1 (XML).
    int filterIndex = 1;
    QString fileName;
    if (SaveFileHook) {
        fileName = SaveFileHook(caption, filter, filterIndex);
    } else {
        QFileDialog dialog(this, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        fileName = dialog.selectedFiles().constFirst();
        // A filter not found gives -1 + 1 = 0, which ExportFile writes as XML. Choosing the HTML
        // filter gives 2 + 1 = 3.
        filterIndex = int(filter.split(QStringLiteral(";;")).indexOf(dialog.selectedNameFilter())) + 1;
    }
    if (fileName.isEmpty())
        return;
    ExportFile(fileName, filterIndex);
}

void TQELRVStyleEdit::ExportFile(const QString &FileName, int FilterIndex)
{
    if (IsEmpty())
        return;
    QByteArray bytes;
    switch (FilterIndex) {
    // Index 2 (RVF) is refused with the engine's message.
    case 2:
        throw qv::Exception(rvfUnsupportedFormatMessage());
    case 3:
        // Index 3 writes the sheet as CSS, encoded in UTF-8.
        bytes = RvCssWriter::write(m_style).toUtf8();
        break;
    default:
        // Every other index writes GetStyleText in Windows-1251, so a partly read text is saved
        // exactly as it came.
        bytes = qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(GetStyleText());
        break;
    }
    // Whole or not at all: a file being replaced stays as it was when the new one cannot be written.
    qv::writeFileWhole(FileName, bytes);
}
