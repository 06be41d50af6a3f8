// The style editor frame: the style text and emptiness, adding, moving, deleting, in-place editing, the
// key editor, import and export (XML, the refused binary format, CSS), read-only mode, the change event,
// the warning line, list editing through the gallery, and screenshots of its three pages.

#include "richtext/rvfcommands.h"
#include "richtext/rvflistdialogs.h"
#include "richtext/rvflistprops.h"
#include "richtext/rvfparadialog.h"
#include "richtext/tqelrvstyleedit.h"

#include "fulldisk.h"
#include "platform/core/exception.h"
#include "platform/richview/rvhtml.h"
#include "platform/richview/rvxml.h"
#include "platform/xml/xmlencoding.h"
#include "qel_common/ui/messageboxes.h"
#include "qvtest.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A sheet with three paragraph styles, two text styles and a numbered list of two levels.
RvStyleSheet styleEditSheet()
{
    RvStyleSheet sheet;
    sheet.ParaStyles.clear();
    sheet.TextStyles.clear();
    for (const char *name : {"Обычный", "Заголовок", "Цитата"}) {
        RvParaStyle p;
        p.StyleName = QString::fromUtf8(name);
        sheet.ParaStyles.append(p);
    }
    // One RvTextStyle object is reused for both entries. Jump and ShortCut are set only after the
    // first append, so row 0 of the font page has an empty key column and row 1 does not, as
    // StyleTextAndEmptiness checks.
    RvTextStyle t;
    t.StyleName = QStringLiteral("Обычный");
    t.CSSName = QStringLiteral("norm");
    sheet.TextStyles.append(t);
    t.StyleName = QStringLiteral("Ссылка");
    t.CSSName = QStringLiteral("link");
    t.Jump = true;
    t.ShortCut = QKeyCombination(Qt::ControlModifier, Qt::Key_L).toCombined();
    sheet.TextStyles.append(t);
    RvListStyle list;
    list.StyleName = QStringLiteral("Нумерация");
    RvListLevel level;
    level.ListType = RvListType::Decimal;
    level.FormatString = QStringLiteral("%0:s.");
    // Both levels are copies of one decimal level, so the list's tree node gets two children. The
    // tests focus child 0 or 1 to check behaviour that applies to a level rather than to a list.
    list.Levels = {level, level};
    sheet.ListStyles.append(list);
    return sheet;
}

// The fixture counts change events and records which property dialogs were opened. The sheet is
// loaded after OnChange is set, yet tests start from zero changes, so loading through SetStyleText
// is not counted as a change.
struct StyleEditFixture {
    TQELRVStyleEdit frame;
    int changes = 0;
    QStringList dialogs;

    StyleEditFixture()
    {
        frame.resize(640, 360);
        // Besides counting, every change event asserts that the sender is the frame itself.
        frame.OnChange = [this](QObject *sender) {
            EXPECT_EQ(sender, &frame);
            ++changes;
        };
        // The dialog hooks stand in for the modal property dialogs. Recording the kind and
        // returning true acts as pressing OK, which AddingNeedsAName shows counts as a change.
        frame.ParaDialogHook = [this](TfrmRVParaProp &) {
            dialogs << QStringLiteral("para");
            return true;
        };
        frame.FontDialogHook = [this](TfrmRVFontProp &) {
            dialogs << QStringLiteral("font");
            return true;
        };
        frame.SetStyleText(rvxmlWriteStyles(styleEditSheet()));
    }
    // A level of -1 focuses the top-level row; any other value focuses that child of the row.
    // ASSERT_NE here only leaves this helper, so the calling test goes on.
    void focus(int page, int row, int level = -1)
    {
        frame.SetActivePage(page);
        QTreeWidgetItem *item = frame.Tree(page)->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        if (level >= 0)
            item = item->child(level);
        frame.Tree(page)->setCurrentItem(item);
    }
    // The names are read from the frame's sheet, not from the tree, so move checks see the model
    // order.
    QStringList paraNames() const
    {
        QStringList names;
        for (const RvParaStyle &p : frame.RVStyle().ParaStyles)
            names << p.StyleName;
        return names;
    }
};

// Installs a message-box handler that records each text and gives a fixed answer, and restores the
// previous handler on destruction. Nested instances therefore must end in reverse order, which the
// scoped blocks in DeletingAsks keep.
class MessageAnswer {
public:
    explicit MessageAnswer(int answer)
    {
        m_previous = SetMessageBoxHandler([this, answer](MessageBoxKind, const QString &text, const QString &) {
            texts << text;
            return answer;
        });
    }
    ~MessageAnswer() { SetMessageBoxHandler(m_previous); }
    QStringList texts;

private:
    MessageBoxHandler m_previous;
};

} // namespace

TEST(RvStyleEdit, StyleTextAndEmptiness)
{
    TQELRVStyleEdit frame;
    int changes = 0;
    frame.OnChange = [&](QObject *) { ++changes; };
    // A null text counts as empty, gives an empty text back and shows no warning line.
    frame.SetStyleText(QString());
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_TRUE(frame.GetStyleText().isEmpty());
    EXPECT_TRUE(frame.WarningLine->isHidden());

    const RvStyleSheet sheet = styleEditSheet();
    frame.SetStyleText(rvxmlWriteStyles(sheet));
    EXPECT_FALSE(frame.IsEmpty());
    EXPECT_EQ(frame.RVStyle().ParaStyles, sheet.ParaStyles);
    EXPECT_EQ(frame.RVStyle().TextStyles, sheet.TextStyles);
    EXPECT_EQ(frame.RVStyle().ListStyles, sheet.ListStyles);
    // The text it hands back reads to the same sheet.
    RvStyleSheet back;
    rvxmlReadStyles(back, frame.GetStyleText());
    EXPECT_EQ(back.ListStyles, sheet.ListStyles);
    EXPECT_EQ(back.TextStyles, sheet.TextStyles);

    // Trees: columns, nodes in collection order, images, level nodes.
    QTreeWidget *list = frame.Tree(TQELRVStyleEdit::spList);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("Наименование"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Имя класса"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("Клавиша"));
    EXPECT_EQ(frame.Tree(TQELRVStyleEdit::spPara)->topLevelItem(1)->text(0), QStringLiteral("Заголовок"));
    EXPECT_EQ(frame.Tree(TQELRVStyleEdit::spFont)->topLevelItem(1)->text(1), QStringLiteral("link"));
    EXPECT_FALSE(frame.Tree(TQELRVStyleEdit::spFont)->topLevelItem(1)->text(2).isEmpty());
    EXPECT_TRUE(frame.Tree(TQELRVStyleEdit::spFont)->topLevelItem(0)->text(2).isEmpty());
    // On each of the three pages, the first row's image role equals the page's tag, 0 to 2.
    for (int tag = 0; tag < 3; ++tag)
        EXPECT_EQ(frame.Tree(tag)->topLevelItem(0)->data(0, TQELRVStyleEdit::ImageRole).toInt(), tag);
    ASSERT_EQ(list->topLevelItem(0)->childCount(), 2);
    // A level node uses LevelImage and cannot be edited in place, so renaming applies only to
    // whole styles.
    EXPECT_EQ(list->topLevelItem(0)->child(1)->data(0, TQELRVStyleEdit::ImageRole).toInt(), TQELRVStyleEdit::LevelImage);
    EXPECT_FALSE(list->topLevelItem(0)->child(1)->flags() & Qt::ItemIsEditable);

    // A malformed text warns and keeps an empty sheet; none of this is a user's change.
    MessageAnswer answer(0);
    frame.SetStyleText(QStringLiteral("<rvxml version=\"1\"><style><textstyles>"));
    ASSERT_EQ(answer.texts.size(), 1);
    EXPECT_TRUE(answer.texts.at(0).startsWith(QStringLiteral("При загрузке стиля произошла ошибка:\n")));
    EXPECT_TRUE(frame.IsEmpty());
    frame.SetStyleText(rvxmlWriteStyles(sheet));
    // Loading, the failed load and Clear together leave the change count at 0.
    frame.Clear();
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_EQ(frame.Tree(TQELRVStyleEdit::spPara)->topLevelItemCount(), 0);
    EXPECT_EQ(changes, 0);
}

TEST(RvStyleEdit, AddingNeedsAName)
{
    StyleEditFixture f;
    f.frame.SetActivePage(TQELRVStyleEdit::spPara);
    QString caption, prompt;
    QString typed;
    bool accept = true;
    // The hook replaces the name prompt: it records caption and prompt, writes the current typed
    // value back, and its return value says whether the prompt was accepted.
    f.frame.InputHook = [&](const QString &c, const QString &p, QString &value) {
        caption = c;
        prompt = p;
        value = typed;
        return accept;
    };
    // An empty name raises and adds nothing.
    try {
        // With an empty name, AddStyle throws only after the prompt was shown, which is why the
        // caption and prompt are still recorded.
        f.frame.AddStyle();
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нужно указать название стиля"));
    }
    EXPECT_EQ(caption, QStringLiteral("Новый стиль абзаца"));
    EXPECT_EQ(prompt, QStringLiteral("Введите название нового стиля абзаца"));
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.size(), 3);
    EXPECT_EQ(f.changes, 0);
    // Cancelled: nothing.
    typed = QStringLiteral("Отменённый");
    accept = false;
    // Cancelling adds nothing and does not throw, even with a non-empty name.
    f.frame.AddStyle();
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.size(), 3);
    // A name: appended, focused, one change, then its dialog.
    accept = true;
    typed = QStringLiteral("Подпись");
    f.frame.AddStyle();
    ASSERT_EQ(f.frame.RVStyle().ParaStyles.size(), 4);
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.last().StyleName, typed);
    EXPECT_EQ(f.frame.Tree(TQELRVStyleEdit::spPara)->currentItem()->text(0), typed);
    EXPECT_TRUE(f.frame.Tree(TQELRVStyleEdit::spPara)->currentItem()->isSelected());
    EXPECT_EQ(f.dialogs, QStringList{QStringLiteral("para")});
    // The new style is appended, focused and selected, and its paragraph dialog opens at once.
    // That makes two changes: the addition and the dialog's OK.
    EXPECT_EQ(f.changes, 2); // the addition and the dialog's OK
    // The kind word follows the page.
    f.frame.SetActivePage(TQELRVStyleEdit::spList);
    typed.clear();
    EXPECT_THROW(f.frame.AddStyle(), qv::Exception);
    EXPECT_EQ(caption, QStringLiteral("Новый стиль списка"));
}

// Up is enabled unless the row is first, and down unless it is last. A sole list has neither. A
// list level allows none of up, down or delete, but edit stays enabled, because a level opens its
// list.
TEST(RvStyleEdit, MoveEnablingAndMoving)
{
    StyleEditFixture f;
    struct Case {
        const char *name;
        int page, row, level;
        bool up, down, del;
    };
    const Case cases[] = {
        {"first paragraph", TQELRVStyleEdit::spPara, 0, -1, false, true, true},
        {"middle paragraph", TQELRVStyleEdit::spPara, 1, -1, true, true, true},
        {"last paragraph", TQELRVStyleEdit::spPara, 2, -1, true, false, true},
        {"only list", TQELRVStyleEdit::spList, 0, -1, false, false, true},
        {"list level", TQELRVStyleEdit::spList, 0, 1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.focus(c.page, c.row, c.level);
        EXPECT_EQ(f.frame.actUp->isEnabled(), c.up);
        EXPECT_EQ(f.frame.actDown->isEnabled(), c.down);
        EXPECT_EQ(f.frame.actDelete->isEnabled(), c.del);
        EXPECT_TRUE(f.frame.actEdit->isEnabled());
    }
    // Nothing focused: no edit.
    f.frame.SetActivePage(TQELRVStyleEdit::spPara);
    f.frame.Tree(TQELRVStyleEdit::spPara)->setCurrentItem(nullptr);
    EXPECT_FALSE(f.frame.actEdit->isEnabled());
    EXPECT_FALSE(f.frame.actUp->isEnabled());

    f.focus(TQELRVStyleEdit::spPara, 0);
    // MoveStyle(1) moves the focused style down one row and keeps focus on it, so "Обычный" is
    // current at row 1. Each real move is one change.
    f.frame.MoveStyle(1);
    EXPECT_EQ(f.paraNames(), (QStringList{"Заголовок", "Обычный", "Цитата"}));
    EXPECT_EQ(f.frame.Tree(TQELRVStyleEdit::spPara)->currentItem()->text(0), QStringLiteral("Обычный"));
    EXPECT_EQ(f.changes, 1);
    f.frame.actDown->trigger();
    // By now "Обычный" is the last row and down is disabled, so the second trigger adds no change.
    f.frame.actDown->trigger(); // disabled at the end: nothing
    EXPECT_EQ(f.paraNames(), (QStringList{"Заголовок", "Цитата", "Обычный"}));
    EXPECT_EQ(f.changes, 2);
    // Calling MoveStyle directly past the end is also a no-op. The bound is therefore kept by the
    // method itself, not only by disabling the action.
    f.frame.MoveStyle(1); // past the end
    EXPECT_EQ(f.changes, 2);
}

TEST(RvStyleEdit, DeletingAsks)
{
    StyleEditFixture f;
    // Deletion asks first. The question names the page's kind and the style in quotes, and
    // answering No keeps the style and raises no change.
    f.focus(TQELRVStyleEdit::spFont, 1);
    {
        MessageAnswer no(mrNo);
        f.frame.DeleteStyle();
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts.at(0), QStringLiteral("Удалить стиль шрифта \"Ссылка\"?"));
    }
    EXPECT_EQ(f.frame.RVStyle().TextStyles.size(), 2);
    EXPECT_EQ(f.changes, 0);
    {
        MessageAnswer yes(mrYes);
        // Yes removes the style from both the sheet and the tree, with one change.
        f.frame.DeleteStyle();
    }
    ASSERT_EQ(f.frame.RVStyle().TextStyles.size(), 1);
    EXPECT_EQ(f.frame.Tree(TQELRVStyleEdit::spFont)->topLevelItemCount(), 1);
    EXPECT_EQ(f.changes, 1);
    // A level of a list is not deleted.
    f.focus(TQELRVStyleEdit::spList, 0, 0);
    MessageAnswer yes(mrYes);
    f.frame.DeleteStyle();
    EXPECT_TRUE(yes.texts.isEmpty());
    EXPECT_EQ(f.frame.RVStyle().ListStyles.size(), 1);
}

TEST(RvStyleEdit, InPlaceEditingAndKeys)
{
    StyleEditFixture f;
    QTreeWidget *tree = f.frame.Tree(TQELRVStyleEdit::spPara);
    QTreeWidgetItem *item = tree->topLevelItem(1);
    // Editing a cell writes through to the sheet at once, with one change per edited cell: column
    // 0 is the name and column 1 the CSS name.
    item->setText(0, QStringLiteral("Заголовок 2"));
    item->setText(1, QStringLiteral("h2"));
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.at(1).StyleName, QStringLiteral("Заголовок 2"));
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.at(1).CSSName, QStringLiteral("h2"));
    EXPECT_EQ(f.changes, 2);
    item->setText(1, QStringLiteral("h2")); // unchanged: no event
    EXPECT_EQ(f.changes, 2);
    // A blank name is refused. The cell goes back to the old name, and neither the sheet nor the
    // change count moves.
    item->setText(0, QStringLiteral("  ")); // a style keeps a name
    EXPECT_EQ(item->text(0), QStringLiteral("Заголовок 2"));
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.at(1).StyleName, QStringLiteral("Заголовок 2"));
    EXPECT_EQ(f.changes, 2);

    // The key cell: the hot-key editor keeps the first key and refuses Shift alone.
    f.frame.SetActivePage(TQELRVStyleEdit::spPara);
    f.frame.show();
    tree->setCurrentItem(item, 2);
    // Opening the editor on column 2 creates a QKeySequenceEdit inside the tree, which the test
    // drives with key clicks.
    tree->editItem(item, 2);
    auto *keys = tree->findChild<QKeySequenceEdit *>();
    ASSERT_NE(keys, nullptr);
    // Shift with a letter alone is refused. Ctrl+Alt+2 is accepted, and a later Shift+B does not
    // replace it.
    QTest::keyClick(keys, Qt::Key_A, Qt::ShiftModifier);
    EXPECT_TRUE(keys->keySequence().isEmpty());
    QTest::keyClick(keys, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    const int ctrlAlt2 = QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_2).toCombined();
    EXPECT_EQ(keys->keySequence(), QKeySequence(ctrlAlt2));
    QTest::keyClick(keys, Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(keys->keySequence(), QKeySequence(ctrlAlt2));
    // The delegate's commit is called directly on row 1, column 2, which is the edited item. The
    // sheet then stores the combined key value, and the cell shows its native text.
    tree->itemDelegate()->setModelData(keys, tree->model(), tree->model()->index(1, 2));
    EXPECT_EQ(f.frame.RVStyle().ParaStyles.at(1).ShortCut, ctrlAlt2);
    EXPECT_EQ(item->text(2), QKeySequence(ctrlAlt2).toString(QKeySequence::NativeText));
    EXPECT_EQ(f.changes, 3);
    // The key survives the style text.
    TQELRVStyleEdit other;
    // A second frame loading the first frame's text gets the same key, so keys survive the XML.
    other.SetStyleText(f.frame.GetStyleText());
    EXPECT_EQ(other.RVStyle().ParaStyles.at(1).ShortCut, ctrlAlt2);
}

TEST(RvStyleEdit, ImportAndExport)
{
    StyleEditFixture f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const RvStyleSheet before = f.frame.RVStyle();
    // The QFile closes when the lambda returns, so the import sees the written bytes. The lambda
    // returns the full path.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // The binary format, any case: its message, and the sheet stays.
    for (const char *name : {"style.RVF", "style.rvf"}) {
        SCOPED_TRACE(name);
        try {
            f.frame.ImportFile(write(QString::fromLatin1(name), "-8 1 0"));
            ADD_FAILURE() << "no error";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), rvfUnsupportedFormatMessage());
            EXPECT_EQ(e.message(), QStringLiteral("Формат RVF в этой системе не поддерживается"));
        }
        EXPECT_EQ(f.frame.RVStyle(), before);
    }
    // A missing file.
    try {
        // A missing file's message contains its full path.
        f.frame.ImportFile(dir.filePath(QStringLiteral("none.xml")));
        ADD_FAILURE() << "no error";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Файл %1 не найден").arg(dir.filePath(QStringLiteral("none.xml"))));
    }
    // A file that does not parse leaves the sheet.
    EXPECT_THROW(f.frame.ImportFile(write(QStringLiteral("bad.xml"), "<rvxml><style>")), qv::Exception);
    EXPECT_EQ(f.frame.RVStyle(), before);
    EXPECT_EQ(f.changes, 0);

    // Any other extension reads as XML.
    RvStyleSheet other;
    other.ParaStyles.first().StyleName = QStringLiteral("Единственный");
    other.TextStyles.first().StyleName = QStringLiteral("Текст");
    f.frame.ImportFile(
        write(QStringLiteral("style.txt"), qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(rvxmlWriteStyles(other))));
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.frame.RVStyle().ParaStyles, other.ParaStyles);
    EXPECT_TRUE(f.frame.RVStyle().ListStyles.isEmpty());
    // ... which lacks a list style: the warning line says so.
    EXPECT_FALSE(f.frame.WarningLine->isHidden());
    EXPECT_TRUE(f.frame.WarningLine->text().contains(QStringLiteral("списка")));

    // Export: XML reads back, the binary format is refused, CSS is the engine's.
    f.frame.SetStyleText(rvxmlWriteStyles(styleEditSheet()));
    EXPECT_TRUE(f.frame.WarningLine->isHidden());
    const QString xmlPath = dir.filePath(QStringLiteral("out.xml"));
    // The filter argument picks the format. 1 writes XML that reads back equal. 2 throws and
    // creates no file. 3 writes exactly RvCssWriter's output, which starts with the text-style
    // header and contains ".link" from CSSName "link".
    f.frame.ExportFile(xmlPath, 1);
    TQELRVStyleEdit reread;
    reread.ImportFile(xmlPath);
    EXPECT_EQ(reread.RVStyle(), f.frame.RVStyle());
    EXPECT_THROW(f.frame.ExportFile(dir.filePath(QStringLiteral("out.rvf")), 2), qv::Exception);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.rvf"))));
    const QString cssPath = dir.filePath(QStringLiteral("out.css"));
    f.frame.ExportFile(cssPath, 3);
    QFile css(cssPath);
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    const QString cssText = QString::fromUtf8(css.readAll());
    EXPECT_EQ(cssText, RvCssWriter::write(f.frame.RVStyle()));
    EXPECT_TRUE(cssText.startsWith(QStringLiteral("/*----------Text Styles----------*/")));
    EXPECT_TRUE(cssText.contains(QStringLiteral(".link")));
    // Through the action and its dialog hook, the chosen filter decides.
    f.frame.SaveFileHook = [&](const QString &caption, const QString &, int &filter) {
        EXPECT_EQ(caption, QStringLiteral("Сохранение стиля"));
        filter = 3;
        return dir.filePath(QStringLiteral("action.css"));
    };
    f.frame.actExport->trigger();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("action.css"))));
    // An empty sheet exports nothing.
    f.frame.Clear();
    f.frame.ExportFile(dir.filePath(QStringLiteral("empty.xml")), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.xml"))));
    EXPECT_FALSE(f.frame.actExport->isEnabled());
}

// Exporting over a file on a disk that has no room left: the error is shown and the file keeps its
// content, whatever the format.
TEST(RvStyleEdit, AnExportThatCannotBeWrittenLeavesTheOldFile)
{
    // FullDisk gives a small mounted file system. The test is skipped where it cannot be mounted.
    FullDisk disk;
    if (!disk.valid())
        GTEST_SKIP() << "no right to mount a small file system";
    StyleEditFixture f;
    const QString path = disk.path() + QStringLiteral("/style.xml");
    const QByteArray old = QByteArray("<?xml version=\"1.0\"?><rvxml/>\n").repeated(4);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    disk.fill();
    // For each of XML and CSS, an export through the action onto the full disk shows exactly one
    // message naming the path. The old bytes must still be intact.
    for (int filter : {1, 3}) {
        f.frame.SaveFileHook = [&](const QString &, const QString &, int &chosen) {
            chosen = filter;
            return path;
        };
        MessageAnswer boxes(0);
        f.frame.actExport->trigger();
        ASSERT_EQ(boxes.texts.size(), 1) << filter;
        EXPECT_TRUE(boxes.texts.first().contains(path)) << boxes.texts.first().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old) << filter;
    }
    disk.release();
    QDir dir(disk.path());
    // After release, the directory holds only style.xml, hidden files included, so a failed export
    // leaves no other file behind.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("style.xml")});
}

TEST(RvStyleEdit, ReadOnlyMode)
{
    StyleEditFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("style.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qv::xml::XmlEncoding(qv::xml::XmlEncoding::Windows1251).encode(rvxmlWriteStyles(RvStyleSheet())));
    }
    f.frame.show();
    // Read-only mode hides the toolbar and disables up, down, add and delete. Import, add and move
    // are then no-ops, since the sheet is unchanged below.
    f.frame.SetReadOnly(true);
    EXPECT_TRUE(f.frame.GetReadOnly());
    EXPECT_TRUE(f.frame.ToolBar->isHidden());
    const RvStyleSheet before = f.frame.RVStyle();
    f.frame.ImportFile(path);
    f.frame.InputHook = [](const QString &, const QString &, QString &value) {
        value = QStringLiteral("Новый");
        return true;
    };
    f.frame.AddStyle();
    f.focus(TQELRVStyleEdit::spPara, 0);
    f.frame.MoveStyle(1);
    EXPECT_FALSE(f.frame.actUp->isEnabled() || f.frame.actDown->isEnabled() || f.frame.actAdd->isEnabled() ||
                 f.frame.actDelete->isEnabled());
    // A double click still opens the style's dialog; its OK changes nothing.
    QTreeWidget *tree = f.frame.Tree(TQELRVStyleEdit::spPara);
    // A double click still opens the paragraph dialog, but its OK leaves the sheet unchanged and
    // raises no change. In-place editing is switched off through the edit triggers.
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    EXPECT_EQ(f.dialogs, QStringList{QStringLiteral("para")});
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(f.frame.RVStyle(), before);
    EXPECT_EQ(f.changes, 0);
    f.frame.SetReadOnly(false);
    EXPECT_FALSE(f.frame.ToolBar->isHidden());
    // Once writable again, the same import counts as one change.
    f.frame.ImportFile(path);
    EXPECT_EQ(f.changes, 1);
}

TEST(RvStyleEdit, ListStyleThroughTheGallery)
{
    StyleEditFixture f;
    // Clearing RVStyle1's list styles does not stop the list from being focused or edited through
    // RVStyle(). After the edit, RVStyle1 is still expected to have no list style.
    f.frame.RVStyle1.ListStyles.clear();
    f.focus(TQELRVStyleEdit::spList, 0, 1); // a level opens its list
    int shown = 0;
    // The hook selects slot 0 of the bullet page and makes that page current before accepting. The
    // list keeps its name and takes that gallery template's levels, and the tree's child count
    // follows the new level count.
    f.frame.ListDialogHook = [&](TfrmRVListProp &dialog) {
        ++shown;
        dialog.selectSlot(RvListGallery::BulletPage, 0);
        dialog.pc->setCurrentIndex(RvListGallery::BulletPage);
        return true;
    };
    f.frame.actEdit->trigger();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(f.frame.RVStyle().ListStyles.size(), 1);
    const RvListStyle &edited = f.frame.RVStyle().ListStyles.at(0);
    EXPECT_EQ(edited.StyleName, QStringLiteral("Нумерация"));
    EXPECT_EQ(edited.Levels, rvListGalleryTemplates().styles[RvListGallery::BulletPage][0].Levels);
    EXPECT_TRUE(f.frame.RVStyle1.ListStyles.isEmpty());
    EXPECT_EQ(f.frame.Tree(TQELRVStyleEdit::spList)->topLevelItem(0)->childCount(), edited.Levels.size());
    EXPECT_EQ(f.changes, 1);
    // Cancelled: nothing.
    f.frame.ListDialogHook = [](TfrmRVListProp &) { return false; };
    f.frame.EditListStyle(0);
    EXPECT_EQ(f.changes, 1);
}

TEST(RvStyleEdit, Screenshots)
{
    StyleEditFixture f;
    f.frame.show();
    QTest::qWait(20);
    const char *const names[3] = {"rvstyleedit_para", "rvstyleedit_font", "rvstyleedit_list"};
    // For each page 0 to 2, the trees are expanded and row 0 focused, and the short waits let the
    // frame paint before each screenshot. A non-empty result means the shot was saved.
    for (int tag = 0; tag < 3; ++tag) {
        f.frame.SetActivePage(tag);
        f.frame.Tree(tag)->expandAll();
        f.focus(tag, 0);
        QTest::qWait(10);
        EXPECT_FALSE(qvtest::saveScreenshot(&f.frame, QString::fromLatin1(names[tag])).isEmpty());
    }
    // The warning line of a sheet without a list style.
    RvStyleSheet noList = styleEditSheet();
    noList.ListStyles.clear();
    f.frame.SetStyleText(rvxmlWriteStyles(noList));
    f.frame.SetActivePage(TQELRVStyleEdit::spPara);
    QTest::qWait(10);
    // Unlike the page shots, the result of this save is not checked.
    qvtest::saveScreenshot(&f.frame, QStringLiteral("rvstyleedit_warning"));
}
