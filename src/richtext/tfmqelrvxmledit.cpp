/*
 * Implements the rich-text editor window. It loads a stored text, lets the user edit it with
 * menus, toolbars, style combos and a side bar of attribute links, and hands the result back to a
 * host through callbacks. The window wraps an RvEdit whose hooks (paste, copy, item queries,
 * backgrounds) call back into this form, and RvfCommands supplies most of the actions. Each action
 * carries a category, which SetReadOnlyMode uses to hide editing. Placeholders (TQELRVAttribute)
 * and panel controls in the text are bound to the host through RequestCallback. Save walks the
 * text twice around DoSave to exchange their values through ValueCallback before SaveCallback
 * receives the XML and HTML. Host calls that open dialogs are mostly posted as queued invocations,
 * so they run after the editor's own event has finished.
 */
#include "richtext/tfmqelrvxmledit.h"

#include "richtext/itemproprvfrm.h"
#include "richtext/rvfactionicons.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfhostprotocol.h"
#include "richtext/rvflinkbar.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvhtmlconverter.h"
#include "richtext/tfmhyperlink.h"
#include "richtext/tqelrvattribute.h"

#include "platform/component/classregistry.h"
#include "platform/component/component.h"
#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/registry/registry.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "platform/richview/rvxmlsettings.h"
#include "platform/richview/tqelcheckpointdata.h"
#include "qel_common/graphics/clipboardutils.h"
#include "qel_common/ui/commandicons.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/util/utils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolBar>

#include <initializer_list>
#include <utility>

namespace {

// These dynamic property names are set on actions: the first holds the Category number, the second
// the QChar that a character action types.
constexpr const char *editCategoryProperty = "editorCategory";
constexpr const char *editSpecialCharProperty = "editorChar";

// A style combo that tells when it is about to drop down (the styles are refilled then).
class TRvfStyleCombo : public QComboBox {
public:
    // Called just before the list opens; the form uses it to refill all three style combos from
    // the current sheet.
    std::function<void()> aboutToDrop;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        if (aboutToDrop)
            aboutToDrop();
        QComboBox::showPopup();
    }
};

// The special characters: caption, windows-1251 code and shortcut.
struct TRvfSpecialChar {
    const char *caption;
    int code;
    QKeySequence shortcut;
};

QList<TRvfSpecialChar> editSpecialCharTable()
{
    // num builds a numeric-keypad shortcut: it adds KeypadModifier to the given modifiers and key.
    const auto num = [](int modifiers, int key) { return QKeySequence(modifiers | Qt::KeypadModifier | key); };
    // Captions are only marked for translation here; createSpecialChars passes each one through
    // tr().
    return {
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Мягкий перенос"), 173, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Неразрывный дефис"), 172,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Minus)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Короткое тире"), 150, num(Qt::CTRL, Qt::Key_Minus)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Длинное тире"), 151, num(Qt::CTRL | Qt::ALT, Qt::Key_Minus)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Авторское право"), 169, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Охраняемый знак"), 174, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Товарный знак"), 153, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Параграф"), 167, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Абзац"), 182, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Многоточие"), 133, QKeySequence(Qt::CTRL | Qt::Key_Period)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Одинарная открывающая кавычка"), 145,
         QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Одинарная закрывающая кавычка"), 146,
         QKeySequence(Qt::CTRL | Qt::Key_Apostrophe)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Двойная открывающая кавычка"), 147,
         QKeySequence(Qt::ALT | Qt::Key_QuoteLeft)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Двойная закрывающая кавычка"), 148,
         QKeySequence(Qt::ALT | Qt::Key_Apostrophe)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Угловая закрывающая кавычка"), 187,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Apostrophe)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Угловая открывающая кавычка"), 171,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Apostrophe)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Точка"), 183, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Большая точка"), 149,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Period)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Градус"), 176, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Вертикальная черта с разрывом"), 166,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Backslash)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Плюс/минус"), 177, num(Qt::CTRL, Qt::Key_Plus)},
        {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Неразрывный пробел"), 160,
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Space)},
    };
}

struct TRvfUnicodeChar {
    const char *caption;
    char16_t code;
};

// These characters are given as Unicode directly. createSpecialChars adds their actions hidden and
// keeps them in m_unicodeChars, not in the symbol menu or bar.
const TRvfUnicodeChar editUnicodeChars[] = {
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Меньше или равно"), 0x2264},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Больше или равно"), 0x2265},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Корень"), 0x221A},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Знак бесконечности"), 0x221E},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Приблизительно равно"), 0x2248},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Не равно"), 0x2260},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Тождественно равно"), 0x2261},
    {QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "Знак суммы"), 0x2211},
};

// Code 172 of windows-1251 is the negation sign; the editor's "non-breaking hyphen" means U+2011.
QChar editCharOfCode(int code)
{
    if (code == 172)
        return QChar(0x2011);
    return rvCp1251ToUnicode(code);
}

} // namespace

// Optional source of the side bar link icon; without it the links get an empty QIcon.
std::function<QIcon()> TfmQELRVXMLEdit::LinkIconHook;

QString TfmQELRVXMLEdit::SettingsKey()
{
    // ReadSettings and WriteSettings open the "Actions" subkey below this path.
    return QStringLiteral("\\Software\\Quorvane\\2.0\\Application\\RVFEditor\\");
}

TfmQELRVXMLEdit::TfmQELRVXMLEdit(QWidget *parent) : QMainWindow(parent)
{
    // The window survives its own close, so its owner can still read it after ShowModal's loop
    // ends.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // This component is the parent of the reserved panel names (see InsertPanel). Reparenting it
    // to this window ties its lifetime to the form.
    m_panelNames = new qv::Component(nullptr);
    m_panelNames->setParent(this);

    m_edit = new RvEdit(this);
    auto *doc = new RvDocument(m_edit);
    RvXmlSettings settings;
    // The document starts with the default options taken from the XML settings loaded in Map mode.
    RVXMLDocumentSettings(settings, RvStyleLoadMode::Map);
    doc->options() = settings.Defaults;
    m_edit->setRvDocument(doc);
    RvEditOptions options;
    options.ctrlJumps = true;
    options.wantTabs = true;
    options.hideReadOnlyCaret = true;
    options.allowSelection = true;
    options.scrollToEnd = true;
    options.showCheckpoints = true;
    options.showPageBreaks = true;
    options.dblClickSelectsWord = true;
    options.rClickDeselects = true;
    m_edit->setOptions(options);
    m_edit->setXmlReadOptions(editorReadOptions());
    // The form's own clipboard format is registered before the copy hook puts data in it.
    RegisterClipboardFormat(RVXMLClipboardFormatName());
    // A paste first tries the form's own format. PasteOwnFormat returns false to leave any other
    // data to the engine.
    m_edit->setPasteHook([this](const QMimeData *mime) { return PasteOwnFormat(mime); });
    m_edit->setCopyHook([this](QMimeData *mime, int from, int to) {
        // Copied ranges carry their styles and picture bodies, so a paste can rebuild them without
        // asking the host for pictures.
        RvXmlWriteOptions write;
        write.withStyles = true;
        write.withPictureData = true;
        qv::setPanelControlWriteHook(write);
        mime->setData(RVXMLClipboardMimeType(),
                      EncodeRVXMLClip(rvxmlWriteRange(*m_edit->rvDocument(), from, to, write)));
    });
    m_edit->setItemQuery([this](const RvItem &item, int query) { return ItemQuery(item, query); });
    m_edit->setItemStyleQuery([this](const RvItem &item, int query) { return ItemStyleQuery(item, query); });
    m_edit->setItemBackgroundHook([this](qint64 id) -> QColor {
        // The hook receives only an id, so a text item is built around it; PlaceholderOf looks
        // only at the id.
        auto *p = PlaceholderOf(RvItem{RvItemKind::Text, id, -1, 0, nullptr});
        if (!p)
            return {};
        // Placeholders are tinted while highlighting is on, and the caret's placeholder always; an
        // invalid QColor leaves the normal background.
        if ((m_highlight && m_highlight->isChecked()) || p == PlaceholderAtCaret())
            return PlaceholderColor();
        return {};
    });
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // eventFilter sees key presses on the editor and mouse releases on its viewport, which is why
    // both get the filter.
    m_edit->installEventFilter(this);
    m_edit->viewport()->installEventFilter(this);
    TQELRVAttribute::FollowEditorItems(m_edit);

    m_commands = new RvfCommands(m_edit, this);
    rvUseItemPropertiesDialog(*m_commands, true);
    // The command set hands link editing to EditHyperlink, which rewrites the tag and sets
    // proceed.
    m_commands->hyperlinkHandler = [this](bool insertNew, bool &proceed, QString &tag, QString &text) {
        EditHyperlink(insertNew, proceed, tag, text);
    };

    // Order matters: the menus and bars use the actions, character actions and side bar created by
    // the first three calls.
    createActions();
    createSpecialChars();
    createSideBar();
    createMenusAndBars();

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sideBar);
    layout->addWidget(m_edit, 1);
    setCentralWidget(central);

    connect(m_edit, &RvEdit::undoStateChanged, this, &TfmQELRVXMLEdit::UpdateUndoCaptions);
    // Every caret move resyncs the combos and action states and repaints, so the caret
    // placeholder's tint moves with it.
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] {
        UpdateStyleCombos();
        updateActionsState();
        updatePosition();
        m_edit->viewport()->update();
    });
    connect(m_edit, &QTextEdit::selectionChanged, this, &TfmQELRVXMLEdit::updateActionsState);
    // Save is enabled only while the text is modified and the form is not read-only.
    connect(m_edit->document(), &QTextDocument::modificationChanged, this,
            [this](bool modified) { m_save->setEnabled(modified && !ReadOnly); });
    connect(m_edit, &RvView::itemDoubleClicked, this, &TfmQELRVXMLEdit::ItemDoubleClicked);
    connect(m_edit, &RvView::jump, this, &TfmQELRVXMLEdit::onJump);
    connect(m_edit, &RvView::linkEntered, this, &TfmQELRVXMLEdit::onLinkEntered);
    connect(m_edit, &RvView::linkLeft, this, [this] { m_hintLabel->clear(); });
    connect(m_edit, &RvEdit::itemInserted, this, &TfmQELRVXMLEdit::onItemInserted);
    // A paste that left something out says what.
    connect(m_edit, &RvEdit::pasteLeftOut, this, [](const QStringList &what) { ShowWarning(what.join(u'\n')); });
    // Items moved to undo or destroyed may change the placeholder list; postRefresh keeps it to
    // one refresh per burst.
    connect(m_edit, &RvEdit::itemMovedToUndo, this, [this] { postRefresh(); });
    connect(m_edit, &RvEdit::itemDestroyed, this, [this] { postRefresh(); });
    connect(m_edit, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The menu deletes itself once closed.
        QMenu *menu = CreatePopupMenu(pos);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_edit->viewport()->mapToGlobal(pos));
    });

    // Settings are read only after the actions exist, since they set the highlight and show-all
    // toggles.
    ReadSettings();
    UpdateUndoCaptions();
    updateActionsState();
}

TfmQELRVXMLEdit::~TfmQELRVXMLEdit()
{
    // Set first, so refreshes posted earlier and items arriving during destruction do nothing.
    Closing = true;
    // The placeholders and panels go with the editor; nothing may ask this form any more.
    m_edit->setItemQuery({});
    m_edit->setItemStyleQuery({});
    m_edit->setItemBackgroundHook({});
}

// ---- actions ----

void TfmQELRVXMLEdit::setCategory(QAction *action, Category category)
{
    // m_allActions holds each action once, even when its category is set again.
    action->setProperty(editCategoryProperty, int(category));
    if (!m_allActions.contains(action))
        m_allActions.append(action);
}

TfmQELRVXMLEdit::Category TfmQELRVXMLEdit::ActionCategory(const QAction *action)
{
    return Category(action->property(editCategoryProperty).toInt());
}

QAction *TfmQELRVXMLEdit::addAction(const QString &caption, Category category, const QString &shortcut)
{
    auto *action = new QAction(caption, this);
    // An empty shortcut text leaves the action without a shortcut.
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    setCategory(action, category);
    // Added to the window, so the shortcut works even for actions that sit on no menu or bar.
    QMainWindow::addAction(action);
    return action;
}

QAction *TfmQELRVXMLEdit::ActionByCaption(const QString &caption) const
{
    // A caption may name its shortcut after a tab (as menus show it).
    for (QAction *action : m_allActions)
        if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
            return action;
    return nullptr;
}

RvXmlReadOptions TfmQELRVXMLEdit::editorReadOptions()
{
    // Reading starts from the attribute read options, and the panel read hook is added on top.
    RvXmlReadOptions read = RVAttributeReadOptions(m_edit);
    qv::setPanelControlReadHook(read, m_edit);
    // A picture stored without body is fetched by its id.
    read.pictureWithoutBody = [this](RvDocument *doc, qint64 itemId, const QString &tag) {
        const qint64 id = GetTagValue(tag, 0).toLongLong();
        // Tag value 0 holds a picture's stored id. Without a host or a positive id, the picture is
        // left without data.
        if (!RequestCallback || id <= 0)
            return;
        QVariant value;
        // Only a positive answer from the host fills in the picture's bytes.
        if (requestPicture(id, value) > 0)
            doc->setPictureData(itemId, value.toByteArray());
    };
    return read;
}

QAction *TfmQELRVXMLEdit::HyperlinkAction() const
{
    return m_commands->action(RvfCommands::Hyperlink);
}

void TfmQELRVXMLEdit::createActions()
{
    m_selectAll = addAction(tr("Выделить все"), None, QStringLiteral("Ctrl+A"));
    connect(m_selectAll, &QAction::triggered, m_edit, &QTextEdit::selectAll);
    m_storedPicture = addAction(tr("Изображение..."), Modify);
    connect(m_storedPicture, &QAction::triggered, this, &TfmQELRVXMLEdit::InsertStoredPictures);
    m_undo = addAction(tr("Отменить"), Modify, QStringLiteral("Ctrl+Z"));
    connect(m_undo, &QAction::triggered, m_edit, &RvEdit::undo);
    m_redo = addAction(tr("Повторить"), Modify, QStringLiteral("Ctrl+Y"));
    connect(m_redo, &QAction::triggered, m_edit, &RvEdit::redo);
    m_save = addAction(tr("Сохранить"), Modify, QStringLiteral("Ctrl+S"));
    m_save->setEnabled(false);
    connect(m_save, &QAction::triggered, this, &TfmQELRVXMLEdit::Save);
    m_exit = addAction(tr("Выход"), None);
    connect(m_exit, &QAction::triggered, this, &QWidget::close);

    // The command set's actions with their categories.
    using C = RvfCommands;
    // Every command gets a category. Only the commands that change the text become Modify, so
    // read-only mode hides just those; Copy, Find and Print stay.
    for (int c = 0; c < C::CommandCount; ++c) {
        Category category = None;
        switch (c) {
        case C::Cut:
        case C::Paste:
        case C::PasteSpecial:
        case C::Replace:
        case C::FileOpen:
        case C::HorizontalLine:
        case C::BackgroundColor:
        case C::FillColor:
        case C::ObjectProperties:
        case C::TableProperties:
        case C::InsertPageBreak:
        case C::RemovePageBreak:
        case C::InsertPicture:
        case C::Hyperlink:
            category = Modify;
            break;
        default:
            break;
        }
        setCategory(m_commands->action(C::Command(c)), category);
        QMainWindow::addAction(m_commands->action(C::Command(c)));
    }

    m_levelUp = addAction(tr("Увеличить уровень"), Modify);
    // The data is the level step that changeListLevel applies and that updateListLevelActions
    // checks.
    m_levelUp->setData(1);
    m_levelDown = addAction(tr("Уменьшить уровень"), Modify);
    m_levelDown->setData(-1);
    for (QAction *level : {m_levelUp, m_levelDown})
        connect(level, &QAction::triggered, this, [this, level] {
            m_edit->changeListLevel(level->data().toInt());
            updateListLevelActions();
        });
    m_checkpoint = addAction(tr("Закладка..."), Modify);
    connect(m_checkpoint, &QAction::triggered, this, &TfmQELRVXMLEdit::EditCheckpoint);
    m_lineBreak = addAction(tr("Разрыв строки"), Symbol);
    connect(m_lineBreak, &QAction::triggered, this, [this] { m_edit->insertLineBreak(); });
    m_htmlCode = addAction(tr("Html-код"), Modify);
    connect(m_htmlCode, &QAction::triggered, this, [this] { InsertPanel(QStringLiteral("text")); });
    m_contents = addAction(tr("Оглавление"), Modify);
    connect(m_contents, &QAction::triggered, this, [this] { InsertPanel(QStringLiteral("topic")); });
    m_painter = addAction(tr("Формат по образцу"), Modify, QStringLiteral("Shift+Ctrl+C"));
    m_painter->setCheckable(true);
    connect(m_painter, &QAction::toggled, this, [this](bool on) {
        // The check only follows m_painterMemory. SetFormatPainter checks this action itself, and
        // this comparison stops that from calling it again.
        if (on != m_painterMemory.on)
            SetFormatPainter(on);
    });
    m_takeContent = addAction(tr("Взять содержимое из..."), Modify);
    connect(m_takeContent, &QAction::triggered, this, &TfmQELRVXMLEdit::TakeContent);
    m_highlight = addAction(tr("Выделять атрибуты"), None);
    m_highlight->setCheckable(true);
    m_highlight->setChecked(true);
    connect(m_highlight, &QAction::toggled, this, [this] { m_edit->viewport()->update(); });
    m_editAttrib = addAction(tr("Редактировать атрибут"), Modify);
    m_changeAttrib = addAction(QString(), Modify);
    m_clearAttrib = addAction(tr("Очистить значение"), Modify);
    // Each runs as a posted placeholder action: 0 edit, 1 change, 2 clear.
    int placeholderAction = 0;
    for (QAction *a : {m_editAttrib, m_changeAttrib, m_clearAttrib})
        connect(a, &QAction::triggered, this, [this, kind = placeholderAction++] {
            // The placeholder is taken now, from the popup if one was opened, and acted on only
            // after the menu has closed.
            if (TQELRVAttribute *p = takePopupPlaceholder())
                PostPlaceholderAction(p, kind);
        });
    m_showAll = addAction(tr("Показывать все знаки"), None);
    m_showAll->setCheckable(true);
    connect(m_showAll, &QAction::toggled, m_edit, &RvView::setShowMarks);
}

void TfmQELRVXMLEdit::createSpecialChars()
{
    for (const TRvfSpecialChar &entry : editSpecialCharTable()) {
        QAction *action = addAction(tr(entry.caption), Symbol);
        action->setShortcut(entry.shortcut);
        action->setData(entry.code);
        // The QChar is stored as a property, so the bar text and insertSpecialChar use the same
        // character.
        action->setProperty(editSpecialCharProperty, QVariant::fromValue(editCharOfCode(entry.code)));
        connect(action, &QAction::triggered, this, [this, action] { insertSpecialChar(SpecialCharOf(action)); });
        m_specialChars.append(action);
    }
    int tag = 0;
    for (const TRvfUnicodeChar &entry : editUnicodeChars) {
        QAction *action = addAction(tr(entry.caption), Symbol);
        // These actions get running numbers as data, not a character code.
        action->setData(tag++);
        action->setVisible(false);
        action->setProperty(editSpecialCharProperty, QVariant::fromValue(QChar(entry.code)));
        connect(action, &QAction::triggered, this, [this, action] { insertSpecialChar(SpecialCharOf(action)); });
        m_unicodeChars.append(action);
    }
}

QChar TfmQELRVXMLEdit::SpecialCharOf(const QAction *action)
{
    return action->property(editSpecialCharProperty).value<QChar>();
}

void TfmQELRVXMLEdit::insertSpecialChar(QChar ch)
{
    // Nothing is typed in read-only mode or for a null character.
    if (!ReadOnly && !ch.isNull())
        m_edit->typeText(QString(ch));
}

void TfmQELRVXMLEdit::createSideBar()
{
    m_sideBar = new TRvfSideBar(this);
    // The insert group hosts the inner bar. Its first group takes attributes of classes without
    // groups, and RefreshInsertBar fills it.
    m_insertGroup = m_sideBar->bar()->addGroup(tr("Вставка атрибута"));
    m_innerBar = new TRvfLinkBar;
    m_innerBar->addGroup(tr("Базовые атрибуты"));
    m_insertGroup->setHostedWidget(m_innerBar);
    // This group lists the placeholders found in the text; RefreshDocAttributes fills it.
    m_docGroup = m_sideBar->bar()->addGroup(tr("Атрибуты в документе"));
}

QList<TRvfLinkGroup *> TfmQELRVXMLEdit::InsertBarGroups() const
{
    return m_innerBar->groups();
}

void TfmQELRVXMLEdit::createMenusAndBars()
{
    using C = RvfCommands;
    const auto cmd = [this](C::Command c) { return m_commands->action(c); };
    QMenuBar *bar = menuBar();
    bar->setWindowTitle(tr("Строка меню"));

    QMenu *file = bar->addMenu(tr("&Файл"));
    file->addAction(m_save);
    file->addAction(cmd(C::FileSaveAs));
    file->addSeparator();
    file->addAction(cmd(C::PrintPreview));
    file->addAction(cmd(C::Print));
    file->addSeparator();
    file->addAction(m_exit);

    QMenu *edit = bar->addMenu(tr("&Правка"));
    edit->addAction(m_undo);
    edit->addAction(m_redo);
    edit->addSeparator();
    for (C::Command c : {C::Cut, C::Copy, C::Paste, C::PasteSpecial})
        edit->addAction(cmd(c));
    edit->addAction(m_selectAll);
    edit->addSeparator();
    for (C::Command c : {C::Find, C::FindNext, C::Replace})
        edit->addAction(cmd(c));
    edit->addSeparator();
    edit->addAction(m_painter);
    edit->addAction(m_showAll);
    edit->addAction(m_highlight);

    m_insertMenu = bar->addMenu(tr("&Вставка"));
    m_insertMenu->addAction(cmd(C::FileOpen));
    m_insertMenu->addAction(m_storedPicture);
    m_insertMenu->addAction(cmd(C::InsertPicture));
    m_insertMenu->addAction(m_takeContent);
    m_insertMenu->addSeparator();
    m_insertMenu->addAction(HyperlinkAction());
    m_insertMenu->addAction(m_checkpoint);
    m_insertMenu->addAction(cmd(C::HorizontalLine));
    m_insertMenu->addAction(m_lineBreak);
    m_insertMenu->addAction(cmd(C::InsertPageBreak));
    m_insertMenu->addAction(cmd(C::RemovePageBreak));
    m_insertMenu->addSeparator();
    m_insertMenu->addAction(m_htmlCode);
    m_insertMenu->addAction(m_contents);
    m_attributeMenu = m_insertMenu->addMenu(tr("Атрибут"));
    // The submenu is rebuilt each time it opens, by probing every attribute class with a throwaway
    // instance. Only insertable classes get an entry, enabled only with a host and an editable
    // text.
    connect(m_attributeMenu, &QMenu::aboutToShow, this, [this] {
        m_attributeMenu->clear();
        const QList<const QMetaObject *> &classes = GetRVAttributeClasses();
        for (int i = 0; i < classes.size(); ++i) {
            // The unique_ptr deletes each probe at the end of its pass.
            std::unique_ptr<QObject> probe(classes.at(i)->newInstance(Q_ARG(QObject *, nullptr)));
            auto *p = qobject_cast<TQELRVAttribute *>(probe.get());
            if (!p || !p->IsInsertable())
                continue;
            QAction *a = m_attributeMenu->addAction(p->GetKindCaption());
            a->setEnabled(!ReadOnly && bool(RequestCallback));
            // The class index is passed on, so InsertAttributeOfClass creates a fresh instance of
            // that class.
            connect(a, &QAction::triggered, this, [this, i] { InsertAttributeOfClass(i); });
        }
    });
    QMenu *symbols = m_insertMenu->addMenu(tr("Специальные символы"));
    symbols->addActions(m_specialChars);

    QMenu *format = bar->addMenu(tr("Формат"));
    format->addAction(cmd(C::ObjectProperties));
    format->addAction(m_levelUp);
    format->addAction(m_levelDown);
    format->addAction(cmd(C::FillColor));
    format->addAction(cmd(C::BackgroundColor));

    QMenu *table = bar->addMenu(tr("&Таблица"));
    table->addAction(cmd(C::TableInsert));
    QMenu *tInsert = table->addMenu(tr("Вставить"));
    for (C::Command c : {C::RowsAbove, C::RowsBelow, C::ColumnsLeft, C::ColumnsRight})
        tInsert->addAction(cmd(c));
    QMenu *tDelete = table->addMenu(tr("Удалить"));
    for (C::Command c : {C::DeleteRows, C::DeleteColumns, C::DeleteTable})
        tDelete->addAction(cmd(c));
    QMenu *tSelect = table->addMenu(tr("Выделить"));
    for (C::Command c : {C::SelectTable, C::SelectRow, C::SelectColumn, C::SelectCell})
        tSelect->addAction(cmd(c));
    QMenu *tBorder = table->addMenu(tr("Рамка"));
    for (C::Command c : {C::BorderLeft, C::BorderTop, C::BorderRight, C::BorderBottom, C::BorderAll, C::BorderNone})
        tBorder->addAction(cmd(c));
    QMenu *tAlign = table->addMenu(tr("Выравнивание"));
    for (C::Command c : {C::CellAlignTop, C::CellAlignMiddle, C::CellAlignBottom, C::CellAlignDefault})
        tAlign->addAction(cmd(c));
    table->addSeparator();
    table->addAction(cmd(C::MergeCells));
    table->addAction(cmd(C::SplitCells));
    table->addAction(cmd(C::ShowGrid));
    table->addAction(cmd(C::TableProperties));

    // The style combos and the editor colour sit on the format bar.
    QToolBar *formatBar = addToolBar(tr("Формат"));
    formatBar->setObjectName(QStringLiteral("FormatBar"));
    const auto makeCombo = [this, formatBar](const QString &name, int which) {
        auto *combo = new TRvfStyleCombo(formatBar);
        combo->setObjectName(name);
        combo->setToolTip(name);
        combo->setMinimumContentsLength(14);
        // Opening any combo refills all three without reformatting the text.
        combo->aboutToDrop = [this] { FillStyleCombos(false); };
        // activated fires only for user choices, so indexes set in code never apply a style.
        connect(combo, &QComboBox::activated, this, [this, which] { applyComboStyle(which); });
        formatBar->addWidget(combo);
        return combo;
    };
    m_paraCombo = makeCombo(tr("Стиль абзаца"), 0);
    m_textCombo = makeCombo(tr("Стиль текста"), 1);
    m_listCombo = makeCombo(tr("Стиь списка"), 2);
    m_colorCombo = new QComboBox(formatBar);
    m_colorCombo->setObjectName(tr("Цвет фона редактора"));
    m_colorCombo->setToolTip(tr("Цвет фона редактора"));
    // Index 0 clears the editor colour, and index 1 asks for one; see chooseEditorColor.
    m_colorCombo->addItems({tr("(авто)"), tr("(выбрать)")});
    connect(m_colorCombo, &QComboBox::activated, this, &TfmQELRVXMLEdit::chooseEditorColor);
    formatBar->addWidget(m_colorCombo);

    // Each command shows its picture on the bars and in the menus; its caption is the button's tip.
    SetRvfCommandIcons(*m_commands);
    // Icons for the form's own actions come by theme name, with the caption passed along; the
    // command set's actions got theirs on the line above.
    for (const auto &[action, name] : std::initializer_list<std::pair<QAction *, const char *>>{
             {m_save, "document-save"},          {m_exit, "application-exit"},    {m_selectAll, "edit-select-all"},
             {m_undo, "edit-undo"},              {m_redo, "edit-redo"},           {m_storedPicture, "image-x-generic"},
             {m_levelUp, "format-indent-more"},  {m_levelDown, "format-indent-less"},
             {m_checkpoint, "bookmark-new"},     {m_lineBreak, "format-text-line-break"},
             {m_htmlCode, "text-html"},          {m_contents, "format-list-ordered"},
             {m_painter, "format-painter"},      {m_takeContent, "document-import"},
             {m_highlight, "format-text-highlight"}, {m_editAttrib, "document-edit"},
             {m_changeAttrib, "document-edit"},  {m_clearAttrib, "edit-clear"},
             {m_showAll, "format-show-special"}})
        action->setIcon(CommandIcon(QString::fromLatin1(name), action->text()));

    addToolBarBreak();
    m_standardBar = addToolBar(tr("Стандартная"));
    m_standardBar->setObjectName(QStringLiteral("StandardBar"));
    m_standardBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction *a : {m_save, cmd(C::Print), cmd(C::Cut), cmd(C::Copy), cmd(C::Paste), m_undo, m_redo,
                       cmd(C::Find), m_painter, HyperlinkAction(), m_storedPicture, cmd(C::InsertPicture),
                       m_levelDown, m_levelUp, m_showAll})
        m_standardBar->addAction(a);

    m_tableBar = addToolBar(tr("Таблица"));
    m_tableBar->setObjectName(QStringLiteral("TableBar"));
    m_tableBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (C::Command c : {C::TableInsert, C::RowsBelow, C::ColumnsRight, C::DeleteRows, C::DeleteColumns,
                         C::MergeCells, C::SplitCells, C::TableProperties})
        m_tableBar->addAction(cmd(c));

    addToolBarBreak();
    m_specialBar = addToolBar(tr("Специальные символы"));
    m_specialBar->setObjectName(QStringLiteral("SpecialBar"));
    for (QAction *a : std::as_const(m_specialChars)) {
        // The bar shows the character itself.
        QAction *shown = a;
        m_specialBar->addAction(shown);
    }
    // The bar shows text only, and each icon text is the character itself, so the buttons show
    // glyphs instead of captions.
    m_specialBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : std::as_const(m_specialChars))
        a->setIconText(QString(SpecialCharOf(a)));

    QStatusBar *status = statusBar();
    status->setWindowTitle(tr("Статус"));
    // The left label shows line : column; the right one shows link hints.
    m_posLabel = new QLabel(status);
    m_posLabel->setMinimumWidth(120);
    m_hintLabel = new QLabel(status);
    status->addWidget(m_posLabel);
    status->addWidget(m_hintLabel, 1);
}

// ---- set-up ----

void TfmQELRVXMLEdit::SetStyleSheet(const RvStyleSheet &sheet)
{
    m_edit->rvDocument()->setStyleSheet(sheet);
    // A new sheet restyles the items; that is no change of the text.
    m_edit->document()->setModified(false);
}

void TfmQELRVXMLEdit::HideAttributes()
{
    // Hides every way to insert or show placeholders: the submenu, the side bar and the four
    // attribute actions.
    m_attributeMenu->menuAction()->setVisible(false);
    m_sideBar->setVisible(false);
    for (QAction *a : {m_highlight, m_editAttrib, m_changeAttrib, m_clearAttrib})
        a->setVisible(false);
}

void TfmQELRVXMLEdit::ApplyPictureMode()
{
    RvEditOptions options = m_edit->options();
    // rtfPictures follows AllowPictures in both modes.
    options.rtfPictures = AllowPictures;
    m_edit->setOptions(options);
    // In HTML mode, pictures go in through the command set's InsertPicture and are written with
    // the text. The host-picture action, content taking and panels are hidden. Otherwise, pictures
    // come only from the host.
    if (HtmlMode) {
        m_storedPicture->setVisible(false);
        m_commands->action(RvfCommands::InsertPicture)->setVisible(true);
        for (QAction *a : {m_takeContent, m_htmlCode, m_contents})
            a->setVisible(false);
    } else {
        m_storedPicture->setVisible(AllowPictures);
        m_commands->action(RvfCommands::InsertPicture)->setVisible(false);
    }
}

QString TfmQELRVXMLEdit::LoadWarningText(const RvXmlReadResult &result)
{
    // Nothing to report gives an empty text, and LoadDocument then shows no warning.
    if (result.warnings.isEmpty() && !result.partlyRead)
        return {};
    QString text = tr("При загрузке документа произошли следующие ошибки (предупреждения):");
    for (int warning : result.warnings)
        text += QStringLiteral("\n\t") + RVXMLWarningText(warning);
    if (result.partlyRead) {
        // When no unknown names are listed, the text is treated as written by a newer version.
        QString what = result.unknown.join(QStringLiteral(", "));
        text += QStringLiteral("\n\t") +
                (what.isEmpty() ? tr("Документ записан более новой версией программы и прочитан не полностью; "
                                     "он открыт только для чтения.")
                                : tr("Не распознано: %1. Документ прочитан не полностью и открыт только для чтения.")
                                      .arg(what));
    }
    return text;
}

void TfmQELRVXMLEdit::LoadDocument(const QString &text)
{
    // The old text always goes, even when the new text is empty.
    m_edit->clearDocument();
    if (text.isEmpty())
        return;
    m_loading = true;
    // m_loading is reset however the read ends, including by an exception.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    RvXmlReadResult result;
    {
        // The caret goes to the start before anything is laid out: a caret left at the end would
        // have the whole document laid out at once.
        const RvLayoutSuspension suspension(*m_edit->rvDocument());
        result = rvxmlReadText(*m_edit->rvDocument(), text, editorReadOptions());
        m_edit->moveCursor(QTextCursor::Start);
    }
    // The panels read with the text are bound to the card like inserted ones (the read itself binds
    // nothing, so that loading stays linear); showing their values is no change of the text.
    if (RequestCallback) {
        QList<qv::TRVFPanelControl *> panels;
        rvWalkItems(m_edit->rvDocument()->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            if (qv::TRVFPanelControl *panel = PanelOf(item))
                panels.append(panel);
            return true;
        });
        for (qv::TRVFPanelControl *panel : std::as_const(panels))
            bindPanel(panel);
    }
    // A load is no editing step: undo starts empty and the text counts as unchanged.
    m_edit->clearUndo();
    m_edit->document()->setModified(false);
    const QString warning = LoadWarningText(result);
    if (!warning.isEmpty())
        ShowWarning(warning);
    // Matches the warning above, which tells the user the text is opened read-only.
    if (result.partlyRead)
        ReadOnly = true;
}

void TfmQELRVXMLEdit::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    // The window opens maximised. Its normal geometry is the whole available screen as well: a window
    // manager may decline the maximised state, and without one the state is not applied at all.
    const QScreen *place = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (place != nullptr)
        setGeometry(place->availableGeometry());
    showMaximized();
    // The local loop makes ShowModal return only when closeEvent emits closed.
    QEventLoop loop;
    connect(this, &TfmQELRVXMLEdit::closed, &loop, &QEventLoop::quit);
    loop.exec();
}

void TfmQELRVXMLEdit::closeEvent(QCloseEvent *event)
{
    // A save on closing that fails (the host's reads after a lost connection) is shown here, and the
    // editor stays open with its text: a failure let out of the close would close the window unsaved.
    bool canClose = false;
    GuardedCall([&] { canClose = CanClose(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Settings are written and closed is emitted only for a close that goes ahead.
    Closing = true;
    WriteSettings();
    event->accept();
    emit closed();
}

bool TfmQELRVXMLEdit::CanClose()
{
    // An unchanged or read-only text closes without asking.
    if (!m_edit->document()->isModified() || ReadOnly)
        return true;
    switch (AskYesNoCancel(tr("Были сделаны изменения. Хотите их сохранить?"))) {
    case mrYes:
        Save();
        // Save ends by clearing the modified flag. An exception thrown from it reaches GuardedCall
        // in closeEvent, and canClose stays false.
        return !m_edit->document()->isModified();
    case mrNo:
        return true;
    default:
        return false;
    }
}

// ---- settings ----

void TfmQELRVXMLEdit::ReadSettings()
{
    qv::Registry registry;
    bool attribs = m_highlight->isChecked();
    bool special = m_edit->showMarks();
    // Without the key, the current states stay: highlight on, and marks as the editor shows them.
    if (registry.openKey(SettingsKey() + QStringLiteral("Actions"), false)) {
        attribs = registry.readBool(QStringLiteral("ShowAttribs"), attribs);
        special = registry.readBool(QStringLiteral("ShowSpecial"), special);
    }
    m_highlight->setChecked(attribs);
    m_showAll->setChecked(special);
    m_edit->setShowMarks(special);
}

void TfmQELRVXMLEdit::WriteSettings()
{
    qv::Registry registry;
    // The key is created if missing; if it cannot be opened, nothing is written.
    if (!registry.openKey(SettingsKey() + QStringLiteral("Actions"), true))
        return;
    registry.writeBool(QStringLiteral("ShowAttribs"), m_highlight->isChecked());
    registry.writeBool(QStringLiteral("ShowSpecial"), m_edit->showMarks());
    registry.closeKey();
}

// ---- read-only mode ----

void TfmQELRVXMLEdit::SetReadOnlyMode()
{
    ReadOnly = true;
    m_edit->setEditorReadOnly(true);
    // Only Modify and Symbol actions are hidden; None actions such as copy, find, print and the
    // view toggles stay.
    for (QAction *a : std::as_const(m_allActions)) {
        const Category c = ActionCategory(a);
        if (c == Modify || c == Symbol)
            a->setVisible(false);
    }
    m_insertMenu->menuAction()->setVisible(false);
    m_specialBar->setVisible(false);
    m_specialBar->toggleViewAction()->setVisible(false);
    for (QComboBox *combo : {m_paraCombo, m_textCombo, m_listCombo})
        combo->setEnabled(false);
}

// ---- placeholders ----

TQELRVAttribute *TfmQELRVXMLEdit::PlaceholderOf(const RvItem &item) const
{
    RvDocument *doc = m_edit->rvDocument();
    // Items with id 0 have no owner.
    if (!doc || item.id == 0)
        return nullptr;
    // The owner counts only if it is a TQELRVAttribute; any other owner gives nullptr.
    return dynamic_cast<TQELRVAttribute *>(doc->owner(item));
}

qv::TRVFPanelControl *TfmQELRVXMLEdit::PanelOf(const RvItem &item) const
{
    RvDocument *doc = m_edit->rvDocument();
    // Only control items can host a panel.
    if (!doc || item.kind != RvItemKind::Control)
        return nullptr;
    return dynamic_cast<qv::TRVFPanelControl *>(doc->hostedControl(item.id));
}

TQELRVAttribute *TfmQELRVXMLEdit::PlaceholderAtCaret() const
{
    return PlaceholderOf(m_edit->caretItem());
}

bool TfmQELRVXMLEdit::ItemQuery(const RvItem &item, int query) const
{
    // All four of these queries answer true exactly for the items of placeholders.
    switch (query) {
    case rvqCaretStop:
    case rvqNoInsert:
    case rvqDeleteWhole:
    case rvqSelectWhole:
        return PlaceholderOf(item) != nullptr;
    // IgnoreProtect turns protection off. Otherwise a panel's own protect flag decides, then a
    // placeholder's; other items are unprotected.
    case rvqProtected: {
        if (IgnoreProtect)
            return false;
        if (qv::TRVFPanelControl *panel = PanelOf(item))
            return panel->protect();
        TQELRVAttribute *p = PlaceholderOf(item);
        return p && p->protect();
    }
    default:
        return false;
    }
}

bool TfmQELRVXMLEdit::ItemStyleQuery(const RvItem &item, int query) const
{
    // Only the rich-text question is answered: it is true for a placeholder whose value is rich
    // text.
    if (query != rvsqRichText)
        return false;
    TQELRVAttribute *p = PlaceholderOf(item);
    return p && p->IsRichTextValue();
}

void TfmQELRVXMLEdit::ItemDoubleClicked(const RvItem &item)
{
    // Read-only texts ignore double clicks, and F7, which eventFilter routes here.
    if (ReadOnly)
        return;
    if (TQELRVAttribute *p = PlaceholderOf(item)) {
        // Action 0 edits the value; posting it lets the click finish before any dialog opens.
        PostPlaceholderAction(p, 0);
        return;
    }
    // A picture is edited through the host only when its tag carries a positive stored id.
    if ((item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture) && RequestCallback &&
        GetTagValue(m_edit->rvDocument()->itemTag(item), 0).toLongLong() > 0) {
        const qint64 id = item.id;
        QMetaObject::invokeMethod(this, [this, id] { EditStoredPicture(id); }, Qt::QueuedConnection);
    }
}

void TfmQELRVXMLEdit::PostPlaceholderAction(TQELRVAttribute *P, int Action)
{
    // The QPointer goes null if the placeholder is destroyed before the queued call runs, and then
    // nothing happens.
    QMetaObject::invokeMethod(this, [this, Action, guard = QPointer<TQELRVAttribute>(P)] {
        if (guard)
            PlaceholderAction(guard, Action);
    }, Qt::QueuedConnection);
}

void TfmQELRVXMLEdit::PlaceholderAction(TQELRVAttribute *P, int Action)
{
    bool changed = false;
    try {
        // Action 0 edits and action 1 changes, each reporting whether the value changed; anything
        // else clears, which always counts as a change.
        switch (Action) {
        case 0:
            changed = P->EditValue();
            break;
        case 1:
            changed = P->ChangeValue();
            break;
        default:
            P->ClearValue();
            changed = true;
            break;
        }
    } catch (const qv::data::SilentAbort &) {
        return;
    } catch (const qv::Exception &e) {
        ShowError(e.message());
        return;
    }
    if (changed)
        m_edit->setChangedWithoutStep();
}

QMenu *TfmQELRVXMLEdit::CreatePopupMenu(const QPoint &viewportPos)
{
    using C = RvfCommands;
    auto *menu = new QMenu(this);
    for (C::Command c : {C::Cut, C::Copy, C::Paste})
        menu->addAction(m_commands->action(c));
    menu->addSeparator();
    menu->addAction(m_commands->action(C::ObjectProperties));
    menu->addAction(m_commands->action(C::TableProperties));
    menu->addAction(HyperlinkAction());
    // A null point takes the caret's item instead of the item under the point.
    const RvItem item = viewportPos.isNull() ? m_edit->caretItem() : m_edit->itemAtPoint(viewportPos);
    TQELRVAttribute *p = PlaceholderOf(item);
    // Stored even when null, so an attribute entry chosen later from the menu bar falls back to
    // the caret's placeholder.
    m_popupPlaceholder = p;
    // Attribute entries appear only for an editable text whose attribute actions are shown;
    // HideAttributes hides m_editAttrib.
    if (p && !ReadOnly && m_editAttrib->isVisible()) {
        menu->addSeparator();
        menu->addAction(m_editAttrib);
        const QString change = p->GetChangeCaption();
        if (!change.isEmpty()) {
            m_changeAttrib->setText(change);
            menu->addAction(m_changeAttrib);
        }
        // Clearing is offered only when the placeholder has a value.
        if (p->HasValue())
            menu->addAction(m_clearAttrib);
    }
    return menu;
}

TQELRVAttribute *TfmQELRVXMLEdit::takePopupPlaceholder()
{
    // The popup's placeholder serves one choice; the menu bar's entries act on the caret's.
    TQELRVAttribute *p = m_popupPlaceholder ? m_popupPlaceholder.data() : PlaceholderAtCaret();
    m_popupPlaceholder = nullptr;
    return p;
}

void TfmQELRVXMLEdit::postRefresh()
{
    // At most one refresh is pending; RefreshDocAttributes clears the flag when it runs.
    if (RefreshPosted || Closing)
        return;
    RefreshPosted = true;
    QMetaObject::invokeMethod(this, &TfmQELRVXMLEdit::RefreshDocAttributes, Qt::QueuedConnection);
}

void TfmQELRVXMLEdit::onItemInserted(qint64 id)
{
    // The owner is found by the id alone; only a placeholder's item is looked up in the document (a
    // search through it), so that loading a large text stays linear.
    if (TQELRVAttribute *p = PlaceholderOf(RvItem{RvItemKind::Text, id, -1, 0, nullptr})) {
        RvDocument *doc = m_edit->rvDocument();
        const RvItem item = doc->findItem(id);
        if (item.isValid())
            p->RVData = doc->dataOf(item);
        p->Removed = false;
    }
    // During a load, items are not examined one by one; LoadDocument binds the panels afterwards.
    if (!m_loading && !Closing)
        onItemEntered(id);
    postRefresh();
}

void TfmQELRVXMLEdit::onItemEntered(qint64 id)
{
    RvDocument *doc = m_edit->rvDocument();
    // Most items that arrive need nothing: an item is looked up in the document only for a replacement
    // table, a picture the user inserts or a panel (a paste of many items then stays as quick as reading them).
    const bool storing = RequestCallback && !m_placingPicture && m_commands && m_commands->insertingPicture();
    const bool hosted = RequestCallback && doc->hostedControl(id) != nullptr;
    if (ReplaceChars.isEmpty() && !storing && !hosted)
        return;
    const RvItem item = doc->findItem(id);
    // Text items get ReplaceChars applied, and the text is written back only if something changed.
    if (item.kind == RvItemKind::Text && !ReplaceChars.isEmpty()) {
        const QString text = doc->itemText(item);
        const QString replaced = ApplyReplaceChars(text, ReplaceChars);
        if (replaced != text)
            doc->setItemText(id, replaced);
    } else if ((item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture) && RequestCallback &&
               !m_placingPicture && m_commands && m_commands->insertingPicture()) {
        // A picture the user inserts goes to the host for storage first.
        QMetaObject::invokeMethod(this, [this, id] { StorePicture(id); }, Qt::QueuedConnection);
    } else if (qv::TRVFPanelControl *panel = PanelOf(item); panel && RequestCallback) {
        // Every panel that arrives (pasted, taken from another text) belongs to this instance, whatever
        // instance its stored text named: a table of contents lists the relations of the text it is in.
        bindPanel(panel);
    }
}

void TfmQELRVXMLEdit::bindPanel(qv::TRVFPanelControl *panel)
{
    // Request kind 1 answers the instance id and kind 3 the base type.
    panel->IdInstance = int(RequestId(1));
    panel->IdBaseType = int(RequestId(3));
    QString alias;
    // A panel bound to an alias gets the host's control of that name.
    if (panel->GetBoundAlias(alias))
        panel->BindControl(RequestControl(alias));
}

void TfmQELRVXMLEdit::BindPlaceholders(int FromIndex, bool CheckIt, bool MoveCaret)
{
    // FromIndex lets InsertRVXML skip the placeholders that existed before its insert.
    const QList<QObject *> list = m_edit->rvDocument()->placeholders();
    for (int i = FromIndex; i < list.size(); ++i) {
        QPointer<TQELRVAttribute> p = qobject_cast<TQELRVAttribute *>(list.at(i));
        if (!p || p->Removed)
            continue;
        // UpdateLocked holds back item updates while binding; RefreshItems then updates the items
        // once.
        p->UpdateLocked = true;
        BindPlaceholder(p, CheckIt, MoveCaret, false);
        // Binding may destroy the placeholder; the QPointer then turns null and the placeholder is
        // skipped.
        if (!p)
            continue;
        p->UpdateLocked = false;
        p->RefreshItems();
    }
    // The document list and the insert bar are rebuilt once, after the whole loop.
    RefreshDocAttributes();
    RefreshInsertBar();
}

void TfmQELRVXMLEdit::BindPlaceholder(TQELRVAttribute *P, bool CheckIt, bool MoveCaret, bool RefreshList)
{
    QPointer<TQELRVAttribute> guard = P;
    try {
        // A platform error while setting the base type leaves the placeholder unbound, without a
        // message.
        P->SetIdBaseType(int(RequestId(3)));
    } catch (const qv::Exception &) {
        return;
    }
    // A placeholder that is gone, or rejected by CheckAttribute, gets no instance, control or
    // caret move.
    if (!guard || (CheckIt && !P->CheckAttribute()))
        return;
    if (RequestCallback) {
        P->IdInstance = int(RequestId(1));
        QString alias;
        if (P->GetBoundAlias(alias))
            P->BindControl(RequestControl(alias));
    }
    if (MoveCaret)
        P->MoveCaretAfter();
    // BindPlaceholders passes false and refreshes once for all placeholders.
    if (RefreshList)
        RefreshDocAttributes();
}

qint64 TfmQELRVXMLEdit::RequestId(int Kind)
{
    QVariant value;
    qint64 id = 0;
    // Without a host, the id stays 0.
    if (RequestCallback)
        RequestCallback(RequestData, this, Kind, value, id, QString());
    return id;
}

QObject *TfmQELRVXMLEdit::RequestControl(const QString &Alias)
{
    QVariant control;
    qint64 none = 0;
    if (RequestCallback)
        RequestCallback(RequestData, this, 5, control, none, Alias);
    // An answer that holds no QObject gives nullptr.
    return control.value<QObject *>();
}

void TfmQELRVXMLEdit::RefreshDocAttributes()
{
    // The flag is cleared first, so a change made during this refresh can post another one.
    RefreshPosted = false;
    if (Closing)
        return;
    m_docGroup->clearLinks();
    RvDocument *doc = m_edit->rvDocument();
    QList<TQELRVAttribute *> met;
    const QIcon icon = LinkIconHook ? LinkIconHook() : QIcon();
    rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        TQELRVAttribute *p = PlaceholderOf(item);
        // met keeps each placeholder once, in walk order, even if it owns several items; its index
        // becomes the link's tag.
        if (p && !met.contains(p)) {
            met.append(p);
            m_docGroup->addLink(p->DisplayText, p->DisplayText, met.size() - 1, icon,
                                [this, guard = QPointer<TQELRVAttribute>(p)] {
                                    if (!guard)
                                        return;
                                    guard->SelectItems();
                                    m_edit->setFocus();
                                });
        }
        return true;
    });
}

void TfmQELRVXMLEdit::RefreshInsertBar()
{
    // The first group is kept and emptied; the groups after it are removed and rebuilt below.
    m_innerBar->groups().first()->clearLinks();
    m_innerBar->removeGroupsFrom(1);
    // The base type is asked once for the whole rebuild and passed to every class's lists.
    const qint64 context = RequestId(3);
    const QIcon icon = LinkIconHook ? LinkIconHook() : QIcon();
    const QList<const QMetaObject *> &classes = GetRVAttributeClasses();
    for (int index = 0; index < classes.size(); ++index) {
        std::unique_ptr<QObject> probe(classes.at(index)->newInstance(Q_ARG(QObject *, nullptr)));
        auto *p = qobject_cast<TQELRVAttribute *>(probe.get());
        if (!p || !p->IsInsertable())
            continue;
        // fill lists one group's attributes of the probed class. Each link then creates and
        // inserts a new placeholder of that class when clicked.
        const auto fill = [&](TRvfLinkGroup *group, int groupTag) {
            QList<QPair<QString, int>> items;
            p->FillAttributeList(int(context), groupTag, items);
            for (const auto &[name, id] : std::as_const(items)) {
                group->addLink(name, name, id, icon, [this, index, groupTag, id = id] {
                    if (ReadOnly)
                        return;
                    const qint64 type = RequestId(3);
                    // The class is looked up again by index at click time, since the probe is gone
                    // by then.
                    TQELRVAttribute *created = CreateRVAttribute(
                        QString::fromLatin1(GetRVAttributeClasses().at(index)->className()), m_edit);
                    if (!created)
                        return;
                    QPointer<TQELRVAttribute> guard = created;
                    try {
                        created->SetIdBaseType(int(type));
                        // Checked after SetIdBaseType, because the new placeholder may already be
                        // gone.
                        if (!guard)
                            return;
                        created->AssignAttribute(groupTag, id);
                        created->InsertItem();
                    } catch (const qv::data::SilentAbort &) {
                        return;
                    } catch (const qv::Exception &e) {
                        // On an error the new placeholder is deleted, if it still exists, before
                        // the message shows.
                        delete guard.data();
                        ShowError(e.message());
                        return;
                    }
                    if (guard)
                        BindPlaceholder(created, false, true, true);
                    m_edit->setFocus();
                });
            }
        };
        // Classes with groups add one new group per caption; the others add to the first group
        // with tag 0.
        if (p->HasGroups()) {
            QList<QPair<QString, int>> groups;
            p->FillGroups(int(context), groups);
            for (const auto &[caption, tag] : std::as_const(groups))
                fill(m_innerBar->addGroup(caption, caption, tag, false), tag);
        } else {
            fill(m_innerBar->groups().first(), 0);
        }
    }
}

void TfmQELRVXMLEdit::InsertAttributeOfClass(int ClassIndex)
{
    // Needs a host and an editable text.
    if (!RequestCallback || ReadOnly)
        return;
    const QList<const QMetaObject *> &classes = GetRVAttributeClasses();
    if (ClassIndex < 0 || ClassIndex >= classes.size())
        return;
    TQELRVAttribute *p = CreateRVAttribute(QString::fromLatin1(classes.at(ClassIndex)->className()), m_edit);
    if (!p)
        return;
    QPointer<TQELRVAttribute> guard = p;
    const qint64 type = RequestId(3);
    try {
        p->SetIdBaseType(int(type));
        // ChooseAttribute lets the user pick. A false answer or an error falls through to the
        // deletion below; only a chosen attribute is bound.
        if (guard && p->ChooseAttribute()) {
            BindPlaceholder(p, false, true, true);
            return;
        }
    } catch (const qv::data::SilentAbort &) {
    } catch (const qv::Exception &e) {
        ShowError(e.message());
    }
    // Reached on a cancel or an error; deleting a null pointer does nothing if the placeholder is
    // already gone.
    delete guard.data();
}

bool TfmQELRVXMLEdit::InsertPanel(const QString &TypeName)
{
    if (ReadOnly)
        return false;
    // TypeName is a registered panel class name, such as "text" or "topic" from the menu actions.
    const QMetaObject *meta = qv::FindPanelControlClass(TypeName);
    if (!meta)
        return false;
    auto *panel = qobject_cast<qv::TRVFPanelControl *>(meta->newInstance(Q_ARG(QObject *, m_edit)));
    if (!panel)
        return false;
    // With a host, the panel is bound before EditNew runs; a cancelled EditNew deletes it.
    if (RequestCallback)
        bindPanel(panel);
    if (!panel->EditNew()) {
        delete panel;
        return false;
    }
    // The name is unique among the panels this editor inserted; a placeholder component keeps it taken.
    // It is made of the class name as stored texts write it, without the C++ namespace.
    const QString name = UniqueComponentName(m_panelNames, qv::ClassRegistry::className(*meta));
    // The reserved component lives under m_panelNames, so later names avoid this one.
    auto *reserved = new qv::Component(m_panelNames);
    reserved->setName(name);
    panel->setName(name);
    RvNewItem item = m_edit->rvDocument()->newItem(RvItemKind::Control);
    item.control = panel;
    item.styleNo = m_edit->currentTextStyle();
    item.continuesLine = true;
    // A failed insert deletes the panel, but the reserved name stays taken.
    if (!m_edit->insertItem(item).isValid()) {
        delete panel;
        return false;
    }
    return true;
}

// ---- style combos ----

void TfmQELRVXMLEdit::FillStyleCombos(bool Reformat)
{
    // While the lists are rebuilt, m_muteCombos makes UpdateStyleCombos and applyComboStyle return
    // at once.
    m_muteCombos = true;
    const RvStyleSheet &sheet = m_edit->rvDocument()->styleSheet();
    m_paraCombo->clear();
    for (const RvParaStyle &s : sheet.ParaStyles)
        m_paraCombo->addItem(ParaStyleCaption(s.StyleName));
    m_textCombo->clear();
    for (const RvTextStyle &s : sheet.TextStyles)
        m_textCombo->addItem(s.StyleName);
    m_listCombo->clear();
    for (const RvListStyle &s : sheet.ListStyles)
        m_listCombo->addItem(s.StyleName);
    // The last entry takes the paragraphs out of their lists.
    m_listCombo->addItem(tr("Без списка"));
    m_muteCombos = false;
    if (Reformat)
        m_edit->rvDocument()->reformatAll();
    // The rows are then matched to the caret or selection.
    UpdateStyleCombos();
}

QString TfmQELRVXMLEdit::ParaStyleCaption(const QString &name)
{
    // A paragraph of the style "empty" is written to HTML without a paragraph element.
    if (name.compare(QLatin1String("empty"), Qt::CaseInsensitive) == 0)
        return tr("Без абзаца");
    return name;
}

void TfmQELRVXMLEdit::caretParagraphList(int &listNo, int &level) const
{
    listNo = -1;
    level = -1;
    const QTextBlock block = m_edit->textCursor().block();
    const QList<RvItem> items = RvData::blockItems(block);
    // A paragraph is in a list only when its first item is a list marker; otherwise both values
    // stay -1.
    if (!items.isEmpty() && items.first().kind == RvItemKind::ListMarker) {
        listNo = m_edit->rvDocument()->listNo(items.first());
        level = m_edit->rvDocument()->listLevel(items.first());
    }
}

void TfmQELRVXMLEdit::UpdateStyleCombos()
{
    if (m_muteCombos)
        return;
    m_muteCombos = true;
    const QTextCursor cursor = m_edit->textCursor();
    QTextDocument *qdoc = m_edit->document();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    // -2 means no block has been seen and -1 means mixed. For example, two blocks of paragraph
    // style 3 leave para at 3, while styles 3 and 4 give -1 and an empty combo.
    int para = -2;
    int list = -2;
    for (QTextBlock block = qdoc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const int p = block.blockFormat().intProperty(rvprop::ParaNo);
        int l = -1;
        const QList<RvItem> items = RvData::blockItems(block);
        if (!items.isEmpty() && items.first().kind == RvItemKind::ListMarker)
            l = m_edit->rvDocument()->listNo(items.first());
        para = para == -2 || para == p ? p : -1;
        list = list == -2 || list == l ? l : -1;
        // The loop stops early once both values are mixed.
        if (para == -1 && list == -1)
            break;
    }
    m_paraCombo->setCurrentIndex(para >= 0 ? para : -1);
    m_listCombo->setCurrentIndex(list >= 0 ? list : -1);
    // The text combo always shows the caret's text style, whatever the selection.
    m_textCombo->setCurrentIndex(m_edit->currentTextStyle());
    m_muteCombos = false;
}

void TfmQELRVXMLEdit::applyComboStyle(int which)
{
    if (m_muteCombos || ReadOnly)
        return;
    switch (which) {
    case 0:
        if (m_paraCombo->currentIndex() >= 0)
            m_edit->applyParaStyle(m_paraCombo->currentIndex());
        break;
    case 1:
        if (m_textCombo->currentIndex() >= 0)
            m_edit->applyTextStyle(m_textCombo->currentIndex());
        break;
    default:
        // No row, or the last "no list" row, removes lists; any other row applies that list style
        // with level -1.
        if (m_listCombo->currentIndex() < 0 || m_listCombo->currentIndex() >= m_listCombo->count() - 1)
            m_edit->removeLists();
        else
            m_edit->applyListStyle(m_listCombo->currentIndex(), -1);
        break;
    }
    m_edit->setFocus();
    UpdateStyleCombos();
}

void TfmQELRVXMLEdit::CreateStyleShortcuts()
{
    // Shortcuts are rebuilt from scratch on each call, and a read-only text gets none.
    qDeleteAll(m_styleShortcuts);
    m_styleShortcuts.clear();
    if (ReadOnly)
        return;
    const RvStyleSheet &sheet = m_edit->rvDocument()->styleSheet();
    const auto make = [this](const QString &name, int shortcut, QComboBox *combo, int index, int which) {
        // A style with shortcut 0 gets no action.
        if (shortcut == 0)
            return;
        auto *a = new QAction(name, this);
        a->setShortcut(QKeySequence(shortcut));
        QMainWindow::addAction(a);
        // The shortcut selects the style's row and applies it just like a user choice.
        connect(a, &QAction::triggered, this, [this, combo, index, which] {
            combo->setCurrentIndex(index);
            applyComboStyle(which);
        });
        m_styleShortcuts.append(a);
    };
    for (int i = 0; i < sheet.TextStyles.size(); ++i)
        make(sheet.TextStyles.at(i).StyleName, sheet.TextStyles.at(i).ShortCut, m_textCombo, i, 1);
    for (int i = 0; i < sheet.ParaStyles.size(); ++i)
        make(sheet.ParaStyles.at(i).StyleName, sheet.ParaStyles.at(i).ShortCut, m_paraCombo, i, 0);
    for (int i = 0; i < sheet.ListStyles.size(); ++i)
        make(sheet.ListStyles.at(i).StyleName, sheet.ListStyles.at(i).ShortCut, m_listCombo, i, 2);
}

// ---- undo ----

QString TfmQELRVXMLEdit::UndoCaptions(int kind)
{
    // The index is the undo kind's number; 0 and out-of-range kinds give an empty text.
    static const char *const names[] = {
        "",
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "удаление"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "вставку"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "изменение параграфа"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "правку"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "разрыв страницы"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "удаление разрыва страницы"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "ввод"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "изменение ссылки"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "изменение стиля текста"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "вставку закладки"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "удаление закладки"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "изменение закладки"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "изменение"),
        QT_TRANSLATE_NOOP("TfmQELRVXMLEdit", "иконку"),
    };
    if (kind <= 0 || kind >= int(std::size(names)))
        return {};
    return tr(names[kind]);
}

void TfmQELRVXMLEdit::UpdateUndoCaptions()
{
    const RvUndoKind undo = m_edit->nextUndoKind();
    const RvUndoKind redo = m_edit->nextRedoKind();
    // Custom steps name themselves; for example, "Формат по образцу" comes from
    // ApplyFormatPainter.
    m_undo->setText(tr("Отменить ") +
                    (undo == RvUndoKind::Custom ? m_edit->nextUndoName() : UndoCaptions(int(undo))));
    m_redo->setText(tr("Повторить ") +
                    (redo == RvUndoKind::Custom ? m_edit->nextRedoName() : UndoCaptions(int(redo))));
    m_undo->setEnabled(undo != RvUndoKind::None && !ReadOnly);
    m_redo->setEnabled(redo != RvUndoKind::None && !ReadOnly);
}

// ---- other handlers ----

void TfmQELRVXMLEdit::updateListLevelActions()
{
    int listNo = -1;
    int level = -1;
    caretParagraphList(listNo, level);
    const RvStyleSheet &sheet = m_edit->rvDocument()->styleSheet();
    for (QAction *a : {m_levelUp, m_levelDown}) {
        // Enabled only in a list whose style exists, and only if the step stays within its levels.
        // For example, level 0 of 3 levels: up gives 1 (enabled), down gives -1 (disabled).
        bool enabled = !ReadOnly && sheet.hasListStyle(listNo);
        if (enabled) {
            const int next = level + a->data().toInt();
            enabled = next >= 0 && next < sheet.ListStyles.at(listNo).Levels.size();
        }
        a->setEnabled(enabled);
    }
}

void TfmQELRVXMLEdit::updateActionsState()
{
    m_commands->updateActions();
    updateListLevelActions();
}

void TfmQELRVXMLEdit::updatePosition()
{
    const QTextCursor cursor = m_edit->textCursor();
    // Both numbers are shown one-based: line : column.
    m_posLabel->setText(tr("%1 : %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

void TfmQELRVXMLEdit::onJump(const RvItem &item)
{
    // A jump only reports the link's attributes; nothing is opened.
    ShowInfo(tr("Ссылка на \"") + BuildLinkAttributes(m_edit->rvDocument()->itemTag(item)) + u'"');
}

void TfmQELRVXMLEdit::onLinkEntered(const RvItem &item)
{
    m_hintLabel->setText(BuildLinkAttributes(m_edit->rvDocument()->itemTag(item)));
}

void TfmQELRVXMLEdit::chooseEditorColor(int index)
{
    if (index == 0) {
        m_edit->setBackgroundColor(QColor());
        return;
    }
    // The dialog starts from white when no editor colour is set.
    const QColor initial = m_edit->backgroundColor().isValid() ? m_edit->backgroundColor() : QColor(Qt::white);
    // The command set's colour hook, when set, replaces the standard dialog; an invalid answer
    // counts as a cancel.
    const QColor color = m_commands->colorDialog ? m_commands->colorDialog(initial)
                                                 : QColorDialog::getColor(initial, this);
    if (color.isValid())
        m_edit->setBackgroundColor(color);
}

// ---- format painter ----

bool TfmQELRVXMLEdit::FormatPainterOn() const
{
    return m_painterMemory.on;
}

void TfmQELRVXMLEdit::SetFormatPainter(bool on)
{
    if (on == m_painterMemory.on)
        return;
    if (on) {
        m_painterMemory.on = true;
        // The viewport cursor is saved so it can be restored when the painter turns off; the list,
        // styles and cell colour at the caret follow.
        m_painterMemory.cursor = m_edit->viewport()->cursor();
        caretParagraphList(m_painterMemory.listNo, m_painterMemory.listLevel);
        m_painterMemory.paraStyle = m_edit->currentParaStyle();
        m_painterMemory.textStyle = m_edit->currentTextStyle();
        m_painterMemory.cellColor = QColor();
        const QList<RvCellRef> cells = m_edit->selectedCells();
        if (QTextTable *table = m_edit->textCursor().currentTable()) {
            const QTextTableCell cell = table->cellAt(m_edit->textCursor());
            const QVariant color = cell.format().property(rvprop::CellColor);
            if (color.isValid())
                m_painterMemory.cellColor = color.value<QColor>();
        }
        m_edit->viewport()->setCursor(Qt::CrossCursor);
        // Ctrl-click jumping is off while painting, because Ctrl on release keeps the painter on.
        m_edit->setCtrlJump(false);
    } else {
        m_painterMemory.on = false;
        m_edit->viewport()->setCursor(m_painterMemory.cursor);
        // Jumping returns to the option's own setting.
        m_edit->setCtrlJump(m_edit->options().ctrlJumps);
    }
    // Checks the action to match; its toggled handler then sees no difference and does nothing.
    m_painter->setChecked(on);
}

void TfmQELRVXMLEdit::ApplyFormatPainter(bool keepOn)
{
    if (!m_painterMemory.on)
        return;
    // All the format changes form one undo step named after the painter.
    m_edit->beginUndoGroup(RvUndoKind::Custom, tr("Формат по образцу"));
    m_edit->applyTextStyle(m_painterMemory.textStyle);
    m_edit->applyParaStyle(m_painterMemory.paraStyle);
    // A sample taken outside any list removes lists from the target.
    if (m_painterMemory.listNo < 0)
        m_edit->removeLists();
    else
        m_edit->applyListStyle(m_painterMemory.listNo, m_painterMemory.listLevel);
    // The cell colour is applied only when the sample had one and the target is in a table.
    if (m_painterMemory.cellColor.isValid() && m_edit->textCursor().currentTable())
        m_edit->setCellColor(m_painterMemory.cellColor);
    m_edit->endUndoGroup();
    if (!keepOn)
        SetFormatPainter(false);
    UpdateStyleCombos();
}

bool TfmQELRVXMLEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Escape ends the painter and is consumed.
        if (key->key() == Qt::Key_Escape && m_painterMemory.on) {
            SetFormatPainter(false);
            return true;
        }
        // F7 with no modifiers acts like a double click on the caret's item.
        if (key->key() == Qt::Key_F7 && key->modifiers() == Qt::NoModifier) {
            ItemDoubleClicked(m_edit->caretItem());
            return true;
        }
    }
    if (watched == m_edit->viewport() && event->type() == QEvent::MouseButtonRelease && m_painterMemory.on) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The release ends the selection first, then the format goes onto it.
        const bool keep = mouse->modifiers().testFlag(Qt::ControlModifier);
        // Posted, so it runs after the editor has handled the release and fixed the selection;
        // Ctrl held keeps the painter on.
        QMetaObject::invokeMethod(this, [this, keep] { ApplyFormatPainter(keep); }, Qt::QueuedConnection);
    }
    // Apart from the two keys above, no event is consumed here.
    return QMainWindow::eventFilter(watched, event);
}

// ---- saving ----

void TfmQELRVXMLEdit::Save()
{
    if (ReadOnly)
        return;
    // m_announced collects the aliases announced to the host during this save.
    m_announced.clear();
    int dropped = 0;
    if (ValueCallback) {
        // Kind 0 with AnnounceMark opens the exchange. The first pass (Announce true) announces
        // changed aliases and deletes pictures that the host will not store.
        callValue(0, AnnounceMark, QString(), QVariant());
        dropped = ExchangeValues(m_edit->rvDocument()->root(), true);
        // Placeholders whose items the user deleted still announce their alias: the host clears what
        // the alias showed.
        for (QObject *object : m_edit->rvDocument()->placeholders()) {
            auto *p = qobject_cast<TQELRVAttribute *>(object);
            if (!p || !p->Removed)
                continue;
            const QString alias = exchangeAlias(p);
            // A removed placeholder is skipped when its alias is empty, or when it is unchanged
            // and its alias was already announced.
            if (alias.isEmpty() || (!p->Changed && m_announced.contains(alias)))
                continue;
            callValue(4, AnnounceMark, alias, QVariant());
            if (!m_announced.contains(alias))
                m_announced.append(alias);
        }
    }
    // Dropped pictures change the text, so the combos are refilled and the text reformatted.
    if (dropped > 0) {
        FillStyleCombos(true);
        // Picture bodies are not kept in the text, so a picture that has no stored id cannot stay.
        ShowWarning(tr("Изображения, не сохранённые в базе данных, удалены из документа: %1.").arg(dropped));
    }
    // The text is written between the two passes; the second pass then hands the values over.
    DoSave();
    if (ValueCallback)
        ExchangeValues(m_edit->rvDocument()->root(), false);
    if (SaveCallback)
        SaveCallback(SaveData, this, QString(), 1, QString());
    m_edit->document()->setModified(false);
}

QString TfmQELRVXMLEdit::exchangeAlias(TQELRVAttribute *P) const
{
    // Every placeholder exchanges by its attribute's alias, also one of a multiple relation, which is
    // bound to no single card control.
    bool changed = false;
    // Only the returned alias is used; the changed flag it reports is ignored.
    return P->GetChangeState(changed);
}

void TfmQELRVXMLEdit::callValue(int Kind, qint64 Id, const QString &Alias, const QVariant &Value)
{
    // Copied so the callback can write to them; its answers are discarded.
    QVariant value = Value;
    qint64 id = Id;
    ValueCallback(ValueData, this, Kind, value, id, Alias);
}

int TfmQELRVXMLEdit::ExchangeValues(const RvData &RVData, bool Announce)
{
    RvDocument *doc = m_edit->rvDocument();
    QList<qint64> unstored;
    QSet<TQELRVAttribute *> seen;
    rvWalkItems(RVData, RvWalk::Backwards, [&](const RvData &, const RvItem &item) {
        // seen makes a placeholder that owns several items take part only once.
        if (TQELRVAttribute *p = PlaceholderOf(item)) {
            if (seen.contains(p))
                return true;
            seen.insert(p);
            const QString alias = exchangeAlias(p);
            if (alias.isEmpty())
                return true;
            if (Announce) {
                // The announce pass names each changed alias once.
                if (p->Changed && !m_announced.contains(alias)) {
                    callValue(4, AnnounceMark, alias, QVariant());
                    m_announced.append(alias);
                }
            } else if (p->Changed || m_announced.contains(alias)) {
                // A placeholder that edits its card control directly has nothing to hand over; its
                // empty answer would clear the attribute.
                if (p->EditsCardDirectly()) {
                    p->ClearChanged();
                    return true;
                }
                const QVariant value = p->GetValue();
                p->ClearChanged();
                callValue(4, 0, alias, value);
            }
            return true;
        }
        if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture) {
            // Tag value 0 is the stored id. The announce pass collects pictures without one; the
            // hand-over pass reports each stored id with kind 0.
            const qint64 id = GetTagValue(doc->itemTag(item), 0).toLongLong();
            if (Announce) {
                if (id <= 0)
                    unstored.append(item.id);
            } else if (id > 0) {
                callValue(0, id, QString(), QVariant());
            }
            return true;
        }
        if (qv::TRVFPanelControl *panel = PanelOf(item)) {
            QString alias;
            // A panel takes part only when HasValueToApply gives an alias.
            if (!panel->HasValueToApply(alias))
                return true;
            if (Announce) {
                callValue(4, AnnounceMark, alias, QVariant());
            } else {
                const QVariant value = panel->GetValue();
                panel->ValueApplied();
                callValue(4, 0, alias, value);
            }
        }
        return true;
    });
    // A picture that came without an id (pasted, read from RTF, HTML or a file) is offered to the host
    // now; only one the host does not store is dropped.
    int dropped = 0;
    for (qint64 id : std::as_const(unstored)) {
        if (offerPicture(id))
            continue;
        // A picture the host did not take is deleted from the text and counted.
        doc->deleteItem(id);
        ++dropped;
    }
    return dropped;
}

bool TfmQELRVXMLEdit::offerPicture(qint64 ItemId)
{
    // A picture is refused without a host, when pictures are not allowed, for a missing item and
    // for an empty body.
    if (!RequestCallback || !AllowPictures)
        return false;
    RvDocument *doc = m_edit->rvDocument();
    const RvItem item = doc->findItem(ItemId);
    if (!item.isValid())
        return false;
    QVariant value = doc->pictureData(ItemId);
    if (value.toByteArray().isEmpty())
        return false;
    // Id 0 asks the host to store new data; a positive answer is the new stored id.
    const qint64 id = requestPicture(0, value);
    if (id <= 0)
        return false;
    const QByteArray stored = value.toByteArray();
    // The host may send bytes back; when it does, they replace the picture's body.
    if (!stored.isEmpty())
        doc->setPictureData(ItemId, stored);
    doc->setItemTag(ItemId, SetTagValue(doc->itemTag(item), 0, QString::number(id)));
    return true;
}

void TfmQELRVXMLEdit::DoSave()
{
    // Without a save callback, nothing is written.
    if (!SaveCallback)
        return;
    RvDocument *doc = m_edit->rvDocument();
    QString xml;
    QString html;
    // An empty editor is saved as empty XML and HTML.
    if (!m_edit->document()->isEmpty()) {
        RvXmlWriteOptions write;
        // Picture bodies go into the XML only in HTML mode; otherwise pictures are kept by the id
        // in their tag.
        write.withPictureData = HtmlMode;
        qv::setPanelControlWriteHook(write);
        xml = rvxmlWriteText(*doc, write);
        if (!ConverterSettings.isEmpty())
            html = RvHtmlBody(*doc, ConverterSettings);
    }
    // Kind 0 delivers the text.
    SaveCallback(SaveData, this, xml, 0, html);
}

// ---- pictures, content and the clipboard through the host ----

namespace {

// The ids of a host's choice: a list in Value, else the one Id (none when 0).
QList<qint64> tfmEditChosenIds(const QVariant &value, qint64 id)
{
    QList<qint64> ids;
    // A list answer wins over Id, with strings and byte arrays excluded; only positive entries
    // count.
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString &&
        value.typeId() != QMetaType::QByteArray) {
        for (const QVariant &v : value.toList())
            if (v.toLongLong() > 0)
                ids.append(v.toLongLong());
        // A list of a known type with no positive entries means nothing was chosen; only an
        // invalid QVariant falls through to Id.
        if (!ids.isEmpty() || value.metaType().id() != QMetaType::UnknownType)
            return ids;
    }
    // For example, no list and Id 7 give {7}, while Id 0 gives none.
    if (id > 0)
        ids.append(id);
    return ids;
}

} // namespace

qint64 TfmQELRVXMLEdit::requestPicture(qint64 Id, QVariant &Value)
{
    qint64 id = Id;
    try {
        // Kind 0: Id names the stored picture (0 for new data), and Value carries the bytes both
        // ways.
        RequestCallback(RequestData, this, 0, Value, id, QString());
    } catch (const qv::Exception &e) {
        ShowWarning(e.message());
        return 0;
    } catch (const std::exception &e) {
        ShowWarning(QString::fromLocal8Bit(e.what()));
        return 0;
    }
    return id;
}

void TfmQELRVXMLEdit::InsertStoredPictures()
{
    if (!RequestCallback || ReadOnly)
        return;
    // "pointer": the host may answer with several pictures.
    QVariant value = QStringLiteral("pointer");
    qint64 id = 0;
    try {
        RequestCallback(RequestData, this, 0, value, id, QString());
    } catch (const qv::Exception &e) {
        ShowWarning(e.message());
        return;
    }
    const QList<qint64> ids = tfmEditChosenIds(value, id);
    if (ids.isEmpty())
        return;
    RvDocument *doc = m_edit->rvDocument();
    // All the chosen pictures go in as one undo step.
    m_edit->beginUndoGroup(RvUndoKind::Insert);
    for (qint64 pictureId : ids) {
        QVariant bytes;
        requestPicture(pictureId, bytes);
        RvNewItem item = doc->newItem(RvItemKind::Picture);
        item.continuesLine = true;
        item.pictureData = bytes.toByteArray();
        item.tag = SetTagValue(QString(), 0, QString::number(pictureId));
        // m_placingPicture stops onItemEntered from sending these already stored pictures to the
        // host again.
        m_placingPicture = true;
        m_edit->insertItem(item);
        m_placingPicture = false;
    }
    m_edit->endUndoGroup();
}

void TfmQELRVXMLEdit::StorePicture(qint64 ItemId)
{
    if (!RequestCallback)
        return;
    RvDocument *doc = m_edit->rvDocument();
    const RvItem item = doc->findItem(ItemId);
    // The item may have gone, or changed kind, since the call was posted.
    if (item.kind != RvItemKind::Picture && item.kind != RvItemKind::HotPicture)
        return;
    const QString tag = doc->itemTag(item);
    qint64 id = 0;
    QVariant value;
    // Without AllowPictures the id stays 0, so the picture loses its body and its stored id.
    if (AllowPictures) {
        value = doc->pictureData(ItemId);
        id = requestPicture(GetTagValue(tag, 0).toLongLong(), value);
    }
    // A stored picture takes the host's bytes; otherwise the body is emptied and the tag's id
    // cleared.
    if (id > 0)
        doc->setPictureData(ItemId, value.toByteArray());
    else
        doc->setPictureData(ItemId, QByteArray());
    doc->setItemTag(ItemId, SetTagValue(tag, 0, id > 0 ? QString::number(id) : QString()));
}

void TfmQELRVXMLEdit::EditStoredPicture(qint64 ItemId)
{
    if (!RequestCallback)
        return;
    RvDocument *doc = m_edit->rvDocument();
    const RvItem item = doc->findItem(ItemId);
    const qint64 dbId = item.isValid() ? GetTagValue(doc->itemTag(item), 0).toLongLong() : 0;
    if (dbId <= 0)
        return;
    QVariant value;
    qint64 id = dbId;
    try {
        // Kind 6 lets the host edit the stored picture. The current body is then sent again under
        // the same id, and a positive answer updates the body and the tag.
        RequestCallback(RequestData, this, 6, value, id, QString());
    } catch (const qv::Exception &e) {
        ShowWarning(e.message());
        return;
    }
    value = doc->pictureData(ItemId);
    const qint64 stored = requestPicture(dbId, value);
    if (stored > 0) {
        doc->setPictureData(ItemId, value.toByteArray());
        doc->setItemTag(ItemId, SetTagValue(doc->itemTag(item), 0, QString::number(stored)));
    }
    // The combos are refilled without reformatting after the host's edit.
    FillStyleCombos(false);
}

void TfmQELRVXMLEdit::TakeContent()
{
    if (!RequestCallback || ReadOnly)
        return;
    QVariant value = QStringLiteral("pointer");
    qint64 id = 0;
    try {
        // The first kind 2 call, with "pointer", asks which instances to take. Each chosen
        // instance's text is then fetched with kind 2 and inserted in turn.
        RequestCallback(RequestData, this, 2, value, id, QString());
        for (qint64 instance : tfmEditChosenIds(value, id)) {
            QVariant text;
            qint64 fetch = instance;
            RequestCallback(RequestData, this, 2, text, fetch, QString());
            if (!text.toString().isEmpty())
                InsertRVXML(text.toString());
        }
    } catch (const qv::Exception &e) {
        // An error stops the remaining instances; texts already inserted stay.
        ShowError(e.message());
    }
}

bool TfmQELRVXMLEdit::InsertRVXML(const QString &Text)
{
    // Placeholders are counted before the insert, so only the new ones get bound.
    const int oldCount = int(m_edit->rvDocument()->placeholders().size());
    QList<QObject *> added;
    bool done = false;
    // The wait cursor is restored on both the error path and the normal path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        done = m_edit->insertRvXml(Text, &added);
    } catch (const qv::Exception &e) {
        QApplication::restoreOverrideCursor();
        ShowError(e.message());
        return false;
    }
    QApplication::restoreOverrideCursor();
    if (!done)
        return false;
    FillStyleCombos(false);
    if (!added.isEmpty()) {
        // The caret stays after the inserted text, so that typing goes on there and a next insert comes
        // after this one. Binding shows the new placeholders' values and moves the caret after each of
        // them; the end of the inserted text is followed through those changes by the item that starts
        // there (a placeholder there may show a new value too) or else by a cursor of its own.
        RvDocument *doc = m_edit->rvDocument();
        const int end = m_edit->textCursor().position();
        QTextCursor after(m_edit->document());
        after.setPosition(end);
        const RvItem next = doc->itemAt(end);
        // The following item is tracked only when it starts exactly at the end of the insert.
        const qint64 nextId = next.isValid() && next.id != 0 && next.position == end ? next.id : 0;
        BindPlaceholders(oldCount, true, true);
        FillStyleCombos(false);
        const RvItem stillNext = nextId != 0 ? doc->findItem(nextId) : RvItem();
        QTextCursor caret = m_edit->textCursor();
        // If the following item is a table or no longer exists, the caret goes to the plain cursor
        // kept at the end.
        caret.setPosition(stillNext.isValid() && stillNext.kind != RvItemKind::Table ? stillNext.position
                                                                                     : after.position());
        m_edit->setTextCursor(caret);
    }
    return true;
}

bool TfmQELRVXMLEdit::PasteOwnFormat(const QMimeData *mime)
{
    // Inside a placeholder's text (after its first character) the engine's own rules decide.
    const RvItem caret = m_edit->caretItem();
    if (PlaceholderOf(caret) && m_edit->caretOffset() > 0 && m_edit->caretOffset() < caret.length)
        return false;
    const QString type = RVXMLClipboardMimeType();
    if (!mime || !mime->hasFormat(type))
        return false;
    const std::optional<QString> text = DecodeRVXMLClip(mime->data(type));
    // Data that cannot be decoded is also left to the engine.
    if (!text)
        return false;
    InsertRVXML(*text);
    return true;
}

void TfmQELRVXMLEdit::EditHyperlink(bool InsertNew, bool &Proceed, QString &Tag, QString &Text)
{
    TfmHyperlink dialog(this);
    QList<TQELCheckPointLine> lines;
    ListCheckpoints(m_edit->rvDocument()->root(), lines);
    // Row 0 is the start of the document; the checkpoint names follow in the order ListCheckpoints
    // gives them.
    QStringList places{tr("<начало документа>")};
    for (const TQELCheckPointLine &line : std::as_const(lines))
        places.append(line.Name);
    // The entries are freed as soon as their names have been copied.
    FreeCheckpointList(lines);
    dialog.PlaceList()->addItems(places);
    bool ok = false;
    // Link tag value 0 is the page; anything outside 0..2 becomes 0.
    int page = GetLinkTagValue(Tag, 0).toInt(&ok);
    if (!ok || page < 0 || page > 2)
        page = 0;
    // Link tag value 6 equal to "!" means the link is not indexed.
    dialog.NoIndexCheck()->setChecked(GetLinkTagValue(Tag, 6) == QStringLiteral("!"));
    dialog.TextEdit()->setText(Text);
    if (!InsertNew) {
        if (Text.isEmpty())
            dialog.TextEdit()->setText(tr("<выбранный фрагмент>"));
        dialog.TextEdit()->setEnabled(false);
        const QString address = GetLinkTagValue(Tag, 1);
        if (page == 0) {
            dialog.AddressEdit()->setText(address);
        } else if (page == 1) {
            // "_top" selects row 0; other addresses are looked up from row 1, giving -1 when not
            // found.
            const int row = address == QStringLiteral("_top") ? 0 : int(places.indexOf(address, 1));
            dialog.PlaceList()->setCurrentRow(row);
        } else {
            dialog.MailEdit()->setText(address);
            dialog.SubjectEdit()->setText(GetLinkTagValue(Tag, 2));
        }
        dialog.Title = GetLinkTagValue(Tag, 4);
        // Link tag values 3, 4, 5 and 2 hold the frame, title, class and mail subject.
        dialog.SetTarget(GetLinkTagValue(Tag, 3).toInt());
        dialog.DeleteButton()->setVisible(true);
    }
    dialog.ClassEdit()->setText(GetLinkTagValue(Tag, 5));
    // SetPage runs after all fields are filled, so its UpdateOK sees them.
    dialog.SetPage(page);
    Proceed = RunRvfDialog(&dialog) == QDialog::Accepted;
    if (Proceed)
        Tag = BuildHyperlinkTag(dialog.State(InsertNew), Text);
}

void TfmQELRVXMLEdit::EditCheckpoint()
{
    TfmCheckpoint dialog(this);
    QList<TQELCheckPointLine> lines;
    ListCheckpoints(m_edit->rvDocument()->root(), lines);
    // The entries are freed however the dialog ends.
    const auto freeLines = qScopeGuard([&lines] { FreeCheckpointList(lines); });
    QStringList names;
    const RvItem caret = m_edit->caretItem();
    for (int i = 0; i < lines.size(); ++i) {
        names.append(lines.at(i).Name);
        // The first checkpoint on the caret's item becomes the current one.
        if (caret.isValid() && lines.at(i).Data->Item.id == caret.id && dialog.CurrentIndex < 0)
            dialog.CurrentIndex = i;
    }
    dialog.SetNames(names);
    if (dialog.CurrentIndex >= 0)
        dialog.NameEdit()->setText(names.at(dialog.CurrentIndex));
    if (RunRvfDialog(&dialog) != QDialog::Accepted)
        return;
    const QString name = dialog.NameEdit()->text();
    switch (dialog.Command) {
    case 0:
        // Add needs a caret item with an id; the checkpoint takes the name in the edit.
        if (caret.isValid() && caret.id != 0)
            m_edit->setCheckpoint(caret.id, name, 0);
        break;
    case 1:
        if (caret.isValid())
            m_edit->removeCheckpoint(caret.id);
        break;
    case 2: {
        // Go looks the name up in the list; a name not listed does nothing.
        const int row = int(names.indexOf(name));
        if (row >= 0)
            m_edit->scrollToItem(lines.at(row).Data->Item.id);
        break;
    }
    default:
        break;
    }
}
