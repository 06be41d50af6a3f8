// The content editor of a demo article's text, opened as a user opens it ("Статьи" from the menu, the
// article's card, a double click on its text), driven through its own actions, keys and dialogs: a plain
// table cell split, the clipboard's plain text as another program reads it, a table of contents copied
// from another article, the texts of other articles taken in, the list and paragraph combos and the
// save action after a full undo. Where the text is stored, the card is saved and opened again.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvxml.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfhostprotocol.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext/tfmhyperlink.h"
#include "richtext/tqelrvattribute.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/main/tapplication.h"

#include "articleeditorfixture.h"
#include "boxanswers.h"
#include "gridcell.h"
#include "qstringprint.h"
#include "typetext.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextFrame>
#include <QTextTable>

#include <Qsci/qsciscintilla.h>

namespace qvtest {

// The program's own application object, with its guard at the edge of the event loop: a failure that
// leaves a window's event handler is shown as the program shows it.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    return std::make_unique<TApplication>(argc, argv);
}

} // namespace qvtest

namespace {

// The first table at the top level of the document.
QTextTable *firstTable(const RvDocument &doc)
{
    for (const RvItem &item : doc.root().items())
        if (item.kind == RvItemKind::Table)
            return item.table;
    return nullptr;
}

// The panels of a document, in order.
QList<qv::TRVFPanelControl *> panels(const RvDocument &doc)
{
    QList<qv::TRVFPanelControl *> found;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Control)
            if (auto *panel = dynamic_cast<qv::TRVFPanelControl *>(doc.hostedControl(item.id)))
                found << panel;
        return true;
    });
    return found;
}

// The position of the first control item that is a table of contents.
int topicPosition(const RvDocument &doc)
{
    int position = -1;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Control && dynamic_cast<qv::TRVFTopicControl *>(doc.hostedControl(item.id))) {
            position = item.position;
            return false;
        }
        return true;
    });
    return position;
}

// The top level of the text as the editor holds it: each paragraph's text, "[table RxC]" for a table.
QStringList topLevelShape(const RvDocument &doc)
{
    QStringList shape;
    QTextFrame *root = doc.textDocument()->rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (auto *table = qobject_cast<QTextTable *>(it.currentFrame()))
            shape << QStringLiteral("[table %1x%2]").arg(table->rows()).arg(table->columns());
        else if (it.currentBlock().isValid())
            shape << it.currentBlock().text();
    }
    return shape;
}

// The top level of the text as it is stored and shown: each paragraph's text, "[table RxC]" for a table.
QStringList paragraphShape(const RvDocument &doc)
{
    QStringList shape;
    bool inParagraph = false;
    for (const RvItem &item : doc.root().items()) {
        if (item.kind == RvItemKind::Table) {
            shape << QStringLiteral("[table %1x%2]").arg(item.table->rows()).arg(item.table->columns());
            inParagraph = false;
        } else if (!inParagraph || !doc.continuesLine(item)) {
            shape << doc.itemText(item);
            inParagraph = true;
        } else {
            shape.last() += doc.itemText(item);
        }
    }
    return shape;
}

// Chooses a menu entry as the user does: a click on the menu's title in the window's menu bar, then a
// click on the entry in the menu that drops down.
void chooseFromMenu(QMainWindow *window, const QString &menuTitle, const QString &entry)
{
    QMenuBar *bar = window->menuBar();
    QAction *title = nullptr;
    for (QAction *a : bar->actions())
        if (a->text().remove(u'&') == menuTitle)
            title = a;
    ASSERT_NE(title, nullptr) << menuTitle.toStdString();
    QMenu *menu = title->menu();
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QAction *item = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().remove(u'&').section(u'\t', 0, 0) == entry)
            item = a;
    ASSERT_NE(item, nullptr) << entry.toStdString();
    ASSERT_TRUE(item->isEnabled()) << entry.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

class EditorActions : public ArticleEditorTest {
protected:
    void SetUp() override
    {
        ArticleEditorTest::SetUp();
        original7 = storedBody(7);
        original8 = storedBody(8);
    }
    void TearDown() override
    {
        // Each test starts from the demo's texts.
        restoreBody(7, original7);
        restoreBody(8, original8);
        ArticleEditorTest::TearDown();
    }
    // The stored text of an article read as the card reads it.
    static void readStored(RvEdit &view, TZRRVXMLControl *control, QString &stored, int article = kArticle)
    {
        const RvXmlReadResult result = readStoredBody(view, control->StyleSheet(), stored, article);
        EXPECT_FALSE(result.partlyRead);
    }

    // "Таблица" → "Вставить таблицу..." with the dialog's own size (OK): the caret then stands in the
    // first cell.
    static void insertTableThroughTheMenu(TfmQELRVXMLEdit *editor)
    {
        qvtest::whenModalShown([](QWidget *modal) {
            auto *buttons = modal->findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        ASSERT_NO_FATAL_FAILURE(
            chooseFromMenu(editor, QStringLiteral("Таблица"), QStringLiteral("Вставить таблицу...")));
        settle();
        activate(editor);
    }

    // A paragraph of its own typed at the end of the text: the caret at the end, Return, the text.
    static void typeParagraphAtTheEnd(RvEdit *edit, const QString &text)
    {
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        qvtest::typeText(edit, text);
    }

    // The caret put at the end of the paragraph that holds the text (void for ASSERT).
    static void caretAtTheEndOf(RvEdit *edit, const QString &text)
    {
        const QTextBlock block = edit->document()->find(text).block();
        ASSERT_TRUE(block.isValid());
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock);
        edit->setTextCursor(cursor);
    }

    QString original7, original8;
};

} // namespace

// "Разбить ячейку..." on a plain cell of the article's table: the action is enabled there, its dialog
// divides the cell into two columns, and the table is stored with the new column.
TEST_F(EditorActions, APlainTableCellIsSplitThroughTheEditorsActionAndStored)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    bool enabled = false, asked = false;
    int columns = 0;
    ASSERT_TRUE(inEditor(control, [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        QTextTable *table = firstTable(*edit->rvDocument());
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->columns(), 2);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(table->cellAt(1, 0).firstPosition());
        edit->setTextCursor(cursor);
        settle();
        QAction *split = editor->Commands()->action(RvfCommands::SplitCells);
        enabled = split->isEnabled();
        qvtest::whenModalShown([&](QWidget *modal) {
            asked = true;
            const QList<QSpinBox *> boxes = modal->findChildren<QSpinBox *>();
            for (QSpinBox *box : boxes)
                box->setValue(box->objectName() == QStringLiteral("columns") ? 2 : 1);
            auto *buttons = modal->findChild<QDialogButtonBox *>();
            ASSERT_NE(buttons, nullptr);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        split->trigger();
        activate(editor);
        columns = firstTable(*edit->rvDocument())->columns();
        saveInEditor(editor);
    }));
    EXPECT_TRUE(enabled) << "\"Разбить ячейку...\" disabled on a plain cell";
    EXPECT_TRUE(asked) << "no split dialog";
    EXPECT_EQ(columns, 3);
    closeCard(card, true);

    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    RvEdit view;
    QString stored;
    readStored(view, body(card), stored);
    QTextTable *table = firstTable(*view.rvDocument());
    ASSERT_NE(table, nullptr) << stored.toStdString();
    EXPECT_EQ(table->columns(), 3) << stored.toStdString();
    closeCard(card, false);
}

// The lead's placeholder emptied, then Ctrl+A, Ctrl+C: the plain text on the clipboard, as another program
// takes it, leaves out the caption of the placeholder without a value ("Анонс"), writes each panel as the
// text the text export gives it and each table cell on a line of its own.
TEST_F(EditorActions, TheClipboardsPlainTextLeavesOutEmptyPlaceholdersAndWritesPanelsAsTheirText)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QString text;
    QStringList panelTexts;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        for (qv::TRVFPanelControl *panel : panels(*edit->rvDocument()))
            panelTexts << panel->GetXMLText(1);
        // The lead's placeholder emptied with "Очистить значение": it shows its caption "Анонс".
        QTextCursor cursor(edit->document()->find(QStringLiteral("С космодрома")));
        ASSERT_FALSE(cursor.isNull());
        cursor.clearSelection();
        edit->setTextCursor(cursor);
        settle();
        ASSERT_TRUE(editor->ClearAttributeAction()->isEnabled());
        editor->ClearAttributeAction()->trigger();
        settle();
        ASSERT_TRUE(edit->toPlainText().contains(QStringLiteral("Коротко: Анонс")));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        text = QGuiApplication::clipboard()->text();
        edit->document()->setModified(false);
    }));
    closeCard(card, false);
    ASSERT_EQ(panelTexts.size(), 2) << "the table of contents and the inset";
    EXPECT_TRUE(text.contains(QStringLiteral("Ракета-носитель стартовала"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Коротко: \n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Анонс"))) << text.toStdString();
    qsizetype at = 0;
    for (const QString &panel : std::as_const(panelTexts)) {
        ASSERT_FALSE(panel.isEmpty());
        const qsizetype found = text.indexOf(panel, at);
        EXPECT_GE(found, at) << "panel text missing or out of order: " << panel.toStdString();
        at = qMax(at, found);
    }
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter));
    // Table cells are lines of their own, not the text layout's frame marks.
    EXPECT_FALSE(text.contains(QChar(0xFDD0)) || text.contains(QChar(0xFDD1))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nМасса\n420 кг\n"))) << text.toStdString();
}

// The table of contents of article 8 copied with Ctrl+C and pasted with Ctrl+V into article 7's text is
// a table of contents of article 7: bound to it in the editor and stored so.
TEST_F(EditorActions, ATableOfContentsCopiedFromAnotherArticleBelongsToTheArticleItIsPastedIn)
{
    TfrmInstanceCard *card = openArticleCard(8);
    ASSERT_NE(card, nullptr);
    int copiedFrom = 0;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        const int at = topicPosition(*edit->rvDocument());
        ASSERT_GE(at, 0);
        copiedFrom =
            dynamic_cast<qv::TRVFTopicControl *>(edit->rvDocument()->hostedControl(edit->rvDocument()->itemAt(at).id))
                ->IdInstance;
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    }));
    closeCard(card, false);
    EXPECT_EQ(copiedFrom, 8) << "the copied table of contents is article 8's";
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(RVXMLClipboardMimeType()));

    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QList<int> bound;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        settle();
        for (qv::TRVFPanelControl *panel : panels(*edit->rvDocument()))
            if (dynamic_cast<qv::TRVFTopicControl *>(panel))
                bound << panel->IdInstance;
        saveInEditor(editor);
    }));
    EXPECT_EQ(bound, (QList<int>{7, 7})) << "in the editor";
    closeCard(card, true);

    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    RvEdit view;
    QString stored;
    readStored(view, body(card), stored);
    QList<int> storedIds;
    for (qv::TRVFPanelControl *panel : panels(*view.rvDocument()))
        if (dynamic_cast<qv::TRVFTopicControl *>(panel))
            storedIds << panel->IdInstance;
    EXPECT_EQ(storedIds, (QList<int>{7, 7})) << stored.toStdString();
    closeCard(card, false);
}

// "Взять содержимое из..." in the text of article 10 (a draft without text), between two words, with the
// two articles that have texts picked in the chooser, article 8 first: both texts come in the order
// picked, between the words, and the caret stands after them, so that typing goes on after what was
// taken in. The card is saved and opened again: the text is stored so.
TEST_F(EditorActions, TextsTakenFromOtherArticlesComeInTheOrderPickedWithTheCaretAfterThem)
{
    constexpr int draft = 10;
    ASSERT_TRUE(storedBody(draft).isEmpty());
    // The draft gets the style of article 7 (a text is edited only with a style); the links and the text
    // it has after the test go.
    const int lastLink =
        DemoValue(*form->MainConn, QStringLiteral("select max(IdDerivedAttrInstance) from MD_DerivedAttrInstances"))
            .toInt();
    const auto dropText = qScopeGuard([&] {
        DemoValue(
            *form->MainConn,
            QStringLiteral("delete from MD_DStoreRvf s using MD_BaseAttribs a where a.IdBaseAttrib = s.IdBaseAttrib "
                           "and a.BaseAttribAlias = 'Article.Body' and s.IdInstance = :i returning 1"),
            {draft});
        DemoValue(
            *form->MainConn,
            QStringLiteral("delete from MD_DerivedAttrInstances where IdInstance = :i and IdDerivedAttrInstance > :l "
                           "returning 1"),
            {draft, lastLink});
    });
    DemoValue(*form->MainConn,
              QStringLiteral(
                  "insert into MD_DerivedAttrInstances (IdDerivedAttrib, IdInstance, IdDerivedInstance, IdBaseType, "
                  "IdBaseTypeDerived) select d.IdDerivedAttrib, :i, d.IdDerivedInstance, d.IdBaseType, "
                  "d.IdBaseTypeDerived from MD_DerivedAttrInstances d join MD_BaseTypes t on t.IdBaseType = "
                  "d.IdBaseTypeDerived where t.BaseTypeAlias = 'Style' and d.IdInstance = 7 returning 1"),
              {draft});
    TfrmInstanceCard *card = openArticleCard(draft);
    ASSERT_NE(card, nullptr);
    QStringList picked;
    QString text;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        typeParagraphAtTheEnd(edit, QStringLiteral("НачалоКонец"));
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(edit, Qt::Key_Left);
        // In the chooser, as it shows: a click on a row and "Отметить", for each article in turn, then OK.
        const auto restore = qScopeGuard([] { TfmMetaData::OnPickerShown = {}; });
        TfmMetaData::OnPickerShown = [&](TfmMetaData &chooser, QDialog &) {
            qv::grid::DBGrid *grid = chooser.Data->GetCurrentGrid();
            ASSERT_NE(grid, nullptr);
            for (const QString &name :
                 {QStringLiteral("Открытие года в биологии"), QStringLiteral("Запуск нового спутника связи")}) {
                const int row = qvtest::gridRowOf(grid, QStringLiteral("InstanceName"), name);
                ASSERT_GE(row, 0) << "no row " << name.toStdString();
                qvtest::clickGridCell(grid, row, QStringLiteral("InstanceName"));
                QTest::mouseClick(chooser.bSelect, Qt::LeftButton);
                picked << name;
            }
            QTest::mouseClick(chooser.BtnOk, Qt::LeftButton);
        };
        editor->TakeContentAction()->trigger();
        activate(editor);
        qvtest::typeText(edit, QStringLiteral("Дальше"));
        text = edit->toPlainText();
        saveInEditor(editor);
    }));
    ASSERT_EQ(picked.size(), 2);
    closeCard(card, true);

    // The text after "Начало" holds article 8's text, article 7's, then what was typed, then "Конец".
    const auto checkOrder = [](const QString &text) {
        const qsizetype start = text.lastIndexOf(QStringLiteral("Начало"));
        ASSERT_GE(start, 0) << text.toStdString();
        const QString taken = text.mid(start);
        const qsizetype deep = taken.indexOf(QStringLiteral("Экспедиция обнаружила рыбу"));
        const qsizetype launch = taken.indexOf(QStringLiteral("Ракета-носитель стартовала"));
        const qsizetype next = taken.indexOf(QStringLiteral("ДальшеКонец"));
        EXPECT_GT(deep, 0) << taken.toStdString();
        EXPECT_GT(launch, deep) << "not in the order picked: " << taken.toStdString();
        EXPECT_GT(next, launch) << "the caret is not after the texts taken in: " << taken.toStdString();
    };
    {
        SCOPED_TRACE("in the editor");
        checkOrder(text);
    }
    card = openArticleCard(draft);
    ASSERT_NE(card, nullptr);
    RvEdit view;
    QString stored;
    readStored(view, body(card), stored, draft);
    {
        SCOPED_TRACE("stored");
        checkOrder(view.toPlainText());
    }
    closeCard(card, false);
}

// The list combo takes a paragraph out of its list with "Без списка", and the paragraph is stored without.
TEST_F(EditorActions, TheListComboTakesAParagraphOutOfItsList)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    bool listBefore = false, listAfter = true;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        ASSERT_NO_FATAL_FAILURE(caretAtTheEndOf(edit, QStringLiteral("наклонение")));
        settle();
        QComboBox *combo = editor->ListStyleCombo();
        listBefore = combo->currentIndex() >= 0 && combo->currentText() == QStringLiteral("Маркеры");
        const int none = combo->findText(QStringLiteral("Без списка"));
        ASSERT_GE(none, 0) << "no entry that takes a paragraph out of its list";
        combo->setCurrentIndex(none);
        emit combo->activated(none);
        settle();
        const QList<RvItem> items = RvData::blockItems(edit->textCursor().block());
        listAfter = !items.isEmpty() && items.first().kind == RvItemKind::ListMarker;
        saveInEditor(editor);
    }));
    EXPECT_TRUE(listBefore);
    EXPECT_FALSE(listAfter);
    closeCard(card, true);
    const QString stored = storedBody();
    EXPECT_TRUE(stored.contains(QStringLiteral("<p style=\"Обычный\"><text style=\"Обычный\">наклонение")))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("list=\"Маркеры\"><text style=\"Обычный\">высота орбиты")))
        << "the other items stay in the list";
}

// The paragraph combo shows the style that HTML writes without a paragraph element as "Без абзаца", not by
// its raw name; the table menu names the select-table key as the keyboard does.
TEST_F(EditorActions, TheCombosAndMenusShowNoRawNames)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QStringList paraEntries;
    QString caretPara, selectTableKey;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        for (int i = 0; i < editor->ParaStyleCombo()->count(); ++i)
            paraEntries << editor->ParaStyleCombo()->itemText(i);
        const QTextBlock block = edit->document()->find(QStringLiteral("Статья «")).block();
        ASSERT_TRUE(block.isValid());
        edit->setTextCursor(QTextCursor(block));
        settle();
        caretPara = editor->ParaStyleCombo()->currentText();
        // What the menu shows beside "Выделить таблицу": the text after a tab, else the shortcut.
        QAction *select = editor->Commands()->action(RvfCommands::SelectTable);
        const QString shown = select->text();
        selectTableKey =
            shown.contains(u'\t') ? shown.section(u'\t', 1) : select->shortcut().toString(QKeySequence::NativeText);
        EXPECT_EQ(select->shortcut(), QKeySequence(QStringLiteral("Alt+Clear")));
    }));
    closeCard(card, false);
    EXPECT_FALSE(paraEntries.contains(QStringLiteral("empty"))) << paraEntries.join(u',').toStdString();
    EXPECT_TRUE(paraEntries.contains(QStringLiteral("Без абзаца"))) << paraEntries.join(u',').toStdString();
    EXPECT_EQ(caretPara, QStringLiteral("Без абзаца"));
    EXPECT_EQ(selectTableKey, QStringLiteral("Alt+Clear"));
}

// Edits of every kind undone one by one (typing, a table row, a link, a file's text): "Сохранить" is
// disabled again once the text is as it was opened.
TEST_F(EditorActions, SaveIsDisabledOnceEveryChangeIsUndone)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        EXPECT_FALSE(editor->SaveAction()->isEnabled()) << "as opened";
        const auto undoAll = [&](const char *what) {
            EXPECT_TRUE(editor->SaveAction()->isEnabled()) << what;
            int steps = 0;
            while (editor->UndoAction()->isEnabled() && steps++ < 20) {
                QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
                settle();
            }
            EXPECT_FALSE(editor->SaveAction()->isEnabled()) << what << ": all undone";
            EXPECT_FALSE(edit->document()->isModified()) << what;
        };
        edit->moveCursor(QTextCursor::End);
        qvtest::typeText(edit, QStringLiteral("слово"));
        undoAll("typing");
        QTextTable *table = firstTable(*edit->rvDocument());
        ASSERT_NE(table, nullptr);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(table->cellAt(0, 0).firstPosition());
        edit->setTextCursor(cursor);
        editor->Commands()->action(RvfCommands::RowsBelow)->trigger();
        settle();
        undoAll("a row");
        const QTextBlock block = edit->document()->find(QStringLiteral("Ракета")).block();
        cursor = QTextCursor(block);
        cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        qvtest::whenModalShown([](QWidget *modal) {
            auto *dialog = qobject_cast<TfmHyperlink *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->AddressEdit()->setText(QStringLiteral("https://example.org/x"));
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        editor->HyperlinkAction()->trigger();
        activate(editor);
        undoAll("a link");
    }));
    closeCard(card, false);
}

// Two cells of a row selected by dragging the mouse from one to the other: "Объединить ячейки" is enabled
// and merges them, and the table is stored with the merged cell.
TEST_F(EditorActions, CellsSelectedByDraggingAreMergedAndStored)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    bool complex = false, mergeEnabled = false;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        QTextTable *table = firstTable(*edit->rvDocument());
        ASSERT_NE(table, nullptr);
        QTextCursor from(edit->document());
        from.setPosition(table->cellAt(1, 0).firstPosition() + 1);
        QTextCursor to(edit->document());
        to.setPosition(table->cellAt(1, 1).firstPosition() + 1);
        edit->ensureCursorVisible();
        edit->setTextCursor(from);
        edit->ensureCursorVisible();
        settle();
        const QPoint start = edit->cursorRect(from).center();
        const QPoint end = edit->cursorRect(to).center();
        QTest::mousePress(edit->viewport(), Qt::LeftButton, {}, start);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(edit->viewport(), start + (end - start) * i / 4);
        QTest::mouseRelease(edit->viewport(), Qt::LeftButton, {}, end);
        settle();
        complex = edit->textCursor().hasComplexSelection();
        QAction *merge = editor->Commands()->action(RvfCommands::MergeCells);
        mergeEnabled = merge->isEnabled();
        merge->trigger();
        settle();
        saveInEditor(editor);
    }));
    EXPECT_TRUE(complex) << "dragging over two cells does not select cells";
    EXPECT_TRUE(mergeEnabled);
    closeCard(card, true);
    const QString stored = storedBody();
    EXPECT_TRUE(stored.contains(QStringLiteral("<td colspan=\"2\"><p style=\"Обычный\"><text style=\"Обычный\">Масса")))
        << stored.toStdString();
}

// "Вставка" → "Оглавление" and "Вставка" → "Html-код" in the text of a saved article, each filled in its
// card and confirmed: both panels go in without an error, and the card saved and opened again holds them
// with the values given.
TEST_F(EditorActions, ATableOfContentsAndHtmlCodeAreInsertedThroughTheInsertMenuAndStored)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    int topicsBefore = 0, textsBefore = 0;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        for (qv::TRVFPanelControl *panel : panels(*edit->rvDocument())) {
            topicsBefore += dynamic_cast<qv::TRVFTopicControl *>(panel) ? 1 : 0;
            textsBefore += dynamic_cast<qv::TRVFTextControl *>(panel) ? 1 : 0;
        }
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        bool topicCard = false;
        qvtest::whenModalShown([&](QWidget *modal) {
            topicCard = modal->windowTitle() == QStringLiteral("Оглавление");
            auto *list = modal->findChild<QListWidget *>();
            auto *rank = modal->findChild<QSpinBox *>();
            if (!topicCard || list == nullptr || list->count() == 0 || rank == nullptr) {
                ADD_FAILURE() << "not the card of a table of contents: " << modal->windowTitle().toStdString();
                modal->close();
                return;
            }
            list->item(0)->setCheckState(Qt::Checked);
            rank->setFocus();
            rank->selectAll();
            QTest::keyClicks(rank, QStringLiteral("2"));
            qvtest::clickButton(modal, QStringLiteral("OK"));
        });
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(editor, QStringLiteral("Вставка"), QStringLiteral("Оглавление")));
        settle();
        EXPECT_TRUE(topicCard);
        activate(editor);
        edit->moveCursor(QTextCursor::End);
        bool textCard = false;
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *name = modal->findChild<QLineEdit *>();
            auto *code = modal->findChild<QsciScintilla *>();
            textCard = name != nullptr && code != nullptr;
            if (!textCard) {
                ADD_FAILURE() << "not the card of an HTML block: " << modal->windowTitle().toStdString();
                modal->close();
                return;
            }
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("note"));
            code->setFocus();
            QTest::keyClicks(code, QStringLiteral("<div class=\"note\">x</div>"));
            qvtest::clickButton(modal, QStringLiteral("OK"));
        });
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(editor, QStringLiteral("Вставка"), QStringLiteral("Html-код")));
        settle();
        EXPECT_TRUE(textCard);
        saveInEditor(editor);
    }));
    closeCard(card, true);

    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    RvEdit view;
    QString stored;
    readStored(view, body(card), stored);
    QList<qv::TRVFTopicControl *> topics;
    QList<qv::TRVFTextControl *> texts;
    for (qv::TRVFPanelControl *panel : panels(*view.rvDocument())) {
        if (auto *topic = dynamic_cast<qv::TRVFTopicControl *>(panel))
            topics << topic;
        if (auto *text = dynamic_cast<qv::TRVFTextControl *>(panel))
            texts << text;
    }
    ASSERT_EQ(topics.size(), topicsBefore + 1) << stored.toStdString();
    ASSERT_EQ(texts.size(), textsBefore + 1) << stored.toStdString();
    EXPECT_EQ(topics.last()->objRang(), 2);
    EXPECT_EQ(topics.last()->objDerived().size(), 1);
    EXPECT_EQ(texts.last()->objText(), QStringLiteral("<div class=\"note\">x</div>"));
    EXPECT_FALSE(stored.contains(QStringLiteral("qv::"))) << stored.toStdString();
    closeCard(card, false);
}

// A letter typed into an article's text, then a panel changed in its own card (a double click on it, the
// card's value changed, OK), then Ctrl+Z: the letter goes, the panel's change stays. "Сохранить" stays
// enabled, closing the editor asks to save, and "Да" with the card's OK stores the changed panel. The inset
// "Врезка" (its code added to) and the table of contents (its depth changed) in turn.
TEST_F(EditorActions, APanelChangedInItsCardStaysChangedAfterAnUndo)
{
    struct Case {
        const char *name;
        // Whether the panel is the one the case changes.
        std::function<bool(qv::TRVFPanelControl *)> isPanel;
        // Changes the value in the panel's card and confirms it; false when the card is not the panel's.
        std::function<bool(QWidget *)> change;
        // Whether the stored panel holds the change.
        std::function<bool(qv::TRVFPanelControl *)> changed;
    };
    const QString marker = QStringLiteral("<p>Дополнено</p>");
    int rank = 0;
    const Case cases[] = {
        {"Врезка",
         [](qv::TRVFPanelControl *p) {
             auto *text = dynamic_cast<qv::TRVFTextControl *>(p);
             return text && text->objName() == QStringLiteral("Врезка");
         },
         [&](QWidget *modal) {
             auto *code = modal->findChild<QsciScintilla *>();
             if (code == nullptr)
                 return false;
             code->setFocus();
             QTest::keyClick(code, Qt::Key_End, Qt::ControlModifier);
             qvtest::typeText(code, marker);
             qvtest::clickButton(modal, QStringLiteral("OK"));
             return true;
         },
         [&](qv::TRVFPanelControl *p) { return dynamic_cast<qv::TRVFTextControl *>(p)->objText().endsWith(marker); }},
        {"Оглавление", [](qv::TRVFPanelControl *p) { return dynamic_cast<qv::TRVFTopicControl *>(p) != nullptr; },
         [&](QWidget *modal) {
             auto *depth = modal->findChild<QSpinBox *>();
             auto *list = modal->findChild<QListWidget *>();
             if (modal->windowTitle() != QStringLiteral("Оглавление") || depth == nullptr || list == nullptr ||
                 list->count() == 0)
                 return false;
             // The card takes a table of contents of at least one attribute.
             bool ticked = false;
             for (int row = 0; row < list->count(); ++row)
                 ticked = ticked || list->item(row)->checkState() == Qt::Checked;
             if (!ticked)
                 list->item(0)->setCheckState(Qt::Checked);
             rank = depth->value() == 2 ? 3 : 2;
             depth->setFocus();
             depth->selectAll();
             QTest::keyClicks(depth, QString::number(rank));
             qvtest::clickButton(modal, QStringLiteral("OK"));
             return true;
         },
         [&](qv::TRVFPanelControl *p) { return dynamic_cast<qv::TRVFTopicControl *>(p)->objRang() == rank; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        const QString before = storedBody();
        BoxAnswers boxes({mrYes}, mrCancel);
        bool cardShown = false, saveEnabled = false, modified = false;
        QString textAfterUndo, textBefore;
        ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            RvDocument *doc = edit->rvDocument();
            textBefore = edit->toPlainText();
            edit->moveCursor(QTextCursor::End);
            qvtest::typeText(edit, QStringLiteral("ы"));
            settle();
            RvItem target;
            rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
                auto *panel = item.kind == RvItemKind::Control
                                  ? dynamic_cast<qv::TRVFPanelControl *>(doc->hostedControl(item.id))
                                  : nullptr;
                if (panel && c.isPanel(panel))
                    target = item;
                return !target.isValid();
            });
            ASSERT_TRUE(target.isValid()) << "no such panel in the article";
            qvtest::whenModalShown([&](QWidget *modal) {
                cardShown = c.change(modal) && !modal->isVisible();
                if (!cardShown) {
                    ADD_FAILURE() << "not the panel's card: " << modal->windowTitle().toStdString();
                    modal->close();
                }
            });
            edit->scrollToItem(target.id);
            QTest::mouseDClick(edit->viewport(), Qt::LeftButton, {}, edit->itemRect(doc->findItem(target.id)).center());
            settle();
            activate(editor);
            QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
            settle();
            textAfterUndo = edit->toPlainText();
            saveEnabled = editor->SaveAction()->isEnabled();
            modified = edit->document()->isModified();
        }));
        EXPECT_TRUE(cardShown);
        EXPECT_EQ(textAfterUndo, textBefore) << "the undo took back the letter";
        EXPECT_TRUE(saveEnabled) << "\"Сохранить\" after the undo";
        EXPECT_TRUE(modified);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Были сделаны изменения. Хотите их сохранить?")});
        closeCard(card, true);

        card = openArticleCard();
        ASSERT_NE(card, nullptr);
        RvEdit view;
        QString stored;
        readStored(view, body(card), stored);
        bool found = false;
        for (qv::TRVFPanelControl *panel : panels(*view.rvDocument()))
            if (!found && c.isPanel(panel)) {
                found = true;
                EXPECT_TRUE(c.changed(panel)) << stored.toStdString();
            }
        EXPECT_TRUE(found) << stored.toStdString();
        closeCard(card, false);
        restoreBody(kArticle, before);
    }
}

// A letter typed into an article's text, then the program's session loses its search path on the server
// (as after a lost connection, every read of the card fails), and the editor is left with "Файл" →
// "Выход" and "Да": the save fails with its error, and the editor stays open with the text as typed, still
// changed. With the session back, "Выход" and "Да" save the text into the card, and the card's OK stores it.
TEST_F(EditorActions, ASaveThatFailsOnClosingKeepsTheEditorAndItsText)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    const QString before = storedBody();
    const QString searchPath =
        DemoValue(*form->MainConn, QStringLiteral("select current_setting('search_path')")).toString();
    BoxAnswers boxes({mrYes, mrYes}, mrCancel);
    bool shownAfterFailure = false, modifiedAfterFailure = false, typedAfterFailure = false;
    QStringList boxesOfFailure;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        edit->moveCursor(QTextCursor::End);
        qvtest::typeText(edit, QStringLiteral("Ъ"));
        settle();
        DemoValue(*form->MainConn, QStringLiteral("select set_config('search_path', 'pg_catalog', false)"));
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(editor, QStringLiteral("Файл"), QStringLiteral("Выход")));
        settle();
        DemoValue(*form->MainConn, QStringLiteral("select set_config('search_path', :p, false)"), {searchPath});
        boxesOfFailure = boxes.texts;
        shownAfterFailure = editor->isVisible();
        modifiedAfterFailure = edit->document()->isModified();
        typedAfterFailure = edit->toPlainText().endsWith(QStringLiteral("Ъ"));
        qvtest::saveScreenshot(editor, QStringLiteral("contenteditor-save-failed-on-close"));
        if (!shownAfterFailure) {
            // The editor went without saying that it closed: its wait is ended here.
            edit->document()->setModified(false);
            emit editor->closed();
            return;
        }
        activate(editor);
        ASSERT_NO_FATAL_FAILURE(chooseFromMenu(editor, QStringLiteral("Файл"), QStringLiteral("Выход")));
        settle();
    }));
    ASSERT_GE(boxesOfFailure.size(), 2) << boxesOfFailure.join(u'|').toStdString();
    EXPECT_EQ(boxesOfFailure.first(), QStringLiteral("Были сделаны изменения. Хотите их сохранить?"));
    EXPECT_EQ(boxes.kinds.at(1), MessageBoxKind::Error);
    EXPECT_TRUE(shownAfterFailure) << "the editor went with the failed save";
    EXPECT_TRUE(modifiedAfterFailure);
    EXPECT_TRUE(typedAfterFailure);
    closeCard(card, true);
    EXPECT_TRUE(storedBody().contains(QStringLiteral("Ъ"))) << "the typed letter is not stored";
    restoreBody(kArticle, before);
}

// A table put on an empty line between two paragraphs ("Таблица" → "Вставить таблицу...") takes the line's
// place, and comes back as typed when the card is saved and opened again; a save of the text opened so
// stores the same text again: no empty paragraphs grow around the table.
TEST_F(EditorActions, ATableComesBackAsTypedAfterEachSaveAndReopen)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QStringList typed;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        typeParagraphAtTheEnd(edit, QStringLiteral("До таблицы"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Return);
        qvtest::typeText(edit, QStringLiteral("После таблицы"));
        QTest::keyClick(edit, Qt::Key_Up);
        ASSERT_NO_FATAL_FAILURE(insertTableThroughTheMenu(editor));
        qvtest::typeText(edit, QStringLiteral("A1"));
        typed = topLevelShape(*edit->rvDocument());
        saveInEditor(editor);
    }));
    closeCard(card, true);
    const QString first = storedBody();
    // The table took the place of the empty line the caret stood in.
    const QStringList around{QStringLiteral("До таблицы"), QStringLiteral("[table 2x2]"),
                             QStringLiteral("После таблицы")};
    EXPECT_EQ(typed.mid(typed.size() - 3), around) << typed.join(u'|').toStdString();

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        card = openArticleCard();
        ASSERT_NE(card, nullptr);
        QStringList reopened;
        ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            reopened = topLevelShape(*edit->rvDocument());
            // A letter typed and taken back: the text is as it was, and it is saved again.
            edit->moveCursor(QTextCursor::End);
            qvtest::typeText(edit, QStringLiteral("x"));
            QTest::keyClick(edit, Qt::Key_Backspace);
            saveInEditor(editor);
        }));
        closeCard(card, true);
        EXPECT_EQ(reopened, typed);
        EXPECT_EQ(storedBody(), first);
    }
}

// A table put at the end of the text, then Ctrl+End (the caret beside the table, after it), Return and a
// line typed: the line stands right under the table, and so it does after the card is saved and the
// editor opened again; the stored text, the RTF and the HTML saved with "Сохранить как..." have no empty
// paragraph between the table and the line (the screenshot "contenteditor-line-after-table.png" shows the
// reopened editor).
TEST_F(EditorActions, ALineTypedAfterANewTableComesBackRightUnderIt)
{
    QTemporaryDir files;
    const QString rtf = files.filePath(QStringLiteral("article.rtf"));
    const QString htm = files.filePath(QStringLiteral("article.htm"));
    const QString line = QStringLiteral("Фото проекта:");
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QStringList typed;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        typeParagraphAtTheEnd(edit, QStringLiteral("Смета:"));
        ASSERT_NO_FATAL_FAILURE(insertTableThroughTheMenu(editor));
        qvtest::typeText(edit, QStringLiteral("A1"));
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        qvtest::typeText(edit, line);
        typed = paragraphShape(*edit->rvDocument());
        saveInEditor(editor);
        saveAs(editor, rtf);
        saveAs(editor, htm);
    }));
    closeCard(card, true);
    // What the user saw: the line right under the table (the paragraph the caret stood in beside the
    // table is not drawn).
    int lineTop = -1, tableBottom = -1;
    card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QStringList reopened;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        reopened = paragraphShape(*edit->rvDocument());
        QTextTable *table = nullptr;
        for (const RvItem &item : edit->rvDocument()->root().items())
            if (item.kind == RvItemKind::Table)
                table = item.table;
        ASSERT_NE(table, nullptr);
        QTextCursor end(edit->document());
        end.setPosition(table->lastPosition());
        tableBottom = edit->cursorRect(end).bottom();
        const QTextCursor found = edit->document()->find(line);
        ASSERT_FALSE(found.isNull());
        QTextCursor start(found.block());
        edit->setTextCursor(start);
        edit->ensureCursorVisible();
        settle();
        lineTop = edit->cursorRect(start).top();
        tableBottom = edit->cursorRect(end).bottom();
        qvtest::saveScreenshot(editor, QStringLiteral("contenteditor-line-after-table"));
        edit->document()->setModified(false);
    }));
    const RvStyleSheet sheet = body(card)->StyleSheet();
    closeCard(card, false);
    ASSERT_GE(typed.size(), 3);
    EXPECT_EQ(typed.mid(typed.size() - 3), (QStringList{QStringLiteral("Смета:"), QStringLiteral("[table 2x2]"), line}))
        << "the editor shows no empty paragraph here: " << typed.join(u'|').toStdString();
    EXPECT_EQ(reopened.mid(reopened.size() - 3), (QStringList{QStringLiteral("Смета:"), QStringLiteral("[table 2x2]"), line}))
        << reopened.join(u'|').toStdString();
    // Less than a line between the table and the line under it.
    EXPECT_LT(lineTop - tableBottom, 10) << "table ends at " << tableBottom << ", the line starts at " << lineTop;

    const QString stored = storedBody();
    const qsizetype tableEnd = stored.lastIndexOf(QStringLiteral("</table></p>"));
    ASSERT_GE(tableEnd, 0) << stored.toStdString();
    EXPECT_TRUE(stored.mid(tableEnd + 12).startsWith(QStringLiteral("<p style=\"Обычный\"><text style=\"Обычный\">") + line))
        << stored.mid(tableEnd).toStdString();

    // The RTF read back: the line is the next paragraph after the table.
    QFile rtfFile(rtf);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    RvDocument fromRtf;
    fromRtf.setStyleSheet(sheet);
    ASSERT_GE(RvRtfReader().read(fromRtf, 0, rtfFile.readAll()), 0);
    QStringList afterTable;
    bool seenTable = false;
    for (const RvItem &item : fromRtf.root().items()) {
        if (item.kind == RvItemKind::Table)
            seenTable = true, afterTable.clear();
        else if (seenTable && !fromRtf.continuesLine(item))
            afterTable << fromRtf.itemText(item);
    }
    EXPECT_EQ(afterTable.value(0), line) << afterTable.join(u'|').toStdString();

    // The HTML: the line's paragraph straight after the table.
    QFile htmFile(htm);
    ASSERT_TRUE(htmFile.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(htmFile.readAll());
    const qsizetype htmlTableEnd = html.lastIndexOf(QStringLiteral("</table>"));
    ASSERT_GE(htmlTableEnd, 0) << html.toStdString();
    const QString between = html.mid(htmlTableEnd, html.indexOf(line, htmlTableEnd) - htmlTableEnd);
    EXPECT_EQ(between.count(QStringLiteral("<p")), 1) << between.toStdString();
}

// Return at the end of the last item of an article's numbered list, then a word typed: the new paragraph
// is an item of the same list, in the editor and in the stored text.
TEST_F(EditorActions, ReturnAtTheEndOfAListItemContinuesTheList)
{
    TfrmInstanceCard *card = openArticleCard(8);
    ASSERT_NE(card, nullptr);
    int markers = -1;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        ASSERT_NO_FATAL_FAILURE(caretAtTheEndOf(edit, QStringLiteral("подъём образцов.")));
        QTest::keyClick(edit, Qt::Key_Return);
        qvtest::typeText(edit, QStringLiteral("анализ."));
        const QTextBlock added = edit->textCursor().block();
        const RvItem first = edit->rvDocument()->itemAt(added.position());
        markers = first.kind == RvItemKind::ListMarker ? 1 : 0;
        EXPECT_EQ(edit->rvDocument()->markerText(first), QStringLiteral("4."));
        saveInEditor(editor);
    }));
    closeCard(card, true);
    EXPECT_EQ(markers, 1) << "the new paragraph is no list item";
    const QString stored = storedBody(8);
    EXPECT_TRUE(stored.contains(QRegularExpression(QStringLiteral("list=\"Нумерация\"[^>]*><text[^>]*>анализ\\."))))
        << stored.toStdString();
}

// Return twice at the end of the last item of an article's numbered list, then a word typed: the second
// Return ends the list instead of adding a further empty item, so the word is a paragraph of its own after
// the list, in the editor and in the stored text; no empty item is left.
TEST_F(EditorActions, ReturnOnAnEmptyListItemEndsTheList)
{
    TfrmInstanceCard *card = openArticleCard(8);
    ASSERT_NE(card, nullptr);
    QStringList afterList;
    bool wordInList = true;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        ASSERT_NO_FATAL_FAILURE(caretAtTheEndOf(edit, QStringLiteral("подъём образцов.")));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Return);
        qvtest::typeText(edit, QStringLiteral("Итог."));
        const QTextBlock typed = edit->textCursor().block();
        wordInList = edit->rvDocument()->itemAt(typed.position()).kind == RvItemKind::ListMarker;
        for (QTextBlock b = edit->document()->find(QStringLiteral("подъём образцов.")).block().next();
             b.isValid() && b != typed.next(); b = b.next())
            afterList << b.text();
        saveInEditor(editor);
    }));
    closeCard(card, true);
    EXPECT_FALSE(wordInList) << "the word typed after the second Return is a list item";
    EXPECT_EQ(afterList, QStringList{QStringLiteral("Итог.")}) << afterList.join(u'|').toStdString();
    const QString stored = storedBody(8);
    EXPECT_TRUE(stored.contains(QRegularExpression(QStringLiteral("подъём образцов\\.</text></p><p [^>]*><text[^>]*>Итог\\."))))
        << stored.toStdString();
    EXPECT_FALSE(stored.contains(QRegularExpression(QStringLiteral("<p [^>]*list=[^>]*><text[^>]*>Итог"))));
}

// The demo articles' headings (paragraph style "h2") are written in the heading's text style, so that
// they stand out from the body text in the editor.
TEST_F(EditorActions, TheDemoArticlesHeadingStandsOutFromItsText)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QFont heading, text;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        QTextDocument *doc = editor->Editor()->document();
        const QTextCursor h = doc->find(QStringLiteral("Запуск по расписанию"));
        const QTextCursor t = doc->find(QStringLiteral("Ракета-носитель"));
        ASSERT_FALSE(h.isNull());
        ASSERT_FALSE(t.isNull());
        heading = h.charFormat().font();
        text = t.charFormat().font();
        editor->Editor()->document()->setModified(false);
    }));
    closeCard(card, false);
    EXPECT_GT(heading.pointSizeF(), text.pointSizeF());
    EXPECT_TRUE(heading.bold());
}

// Every key of the editor of an article's text, its commands, symbols and the style sheet's style keys,
// does one thing: a key two actions share does nothing at all ("Ambiguous shortcut overload").
TEST_F(EditorActions, NoTwoCommandsOfTheEditorShareAKey)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QMap<QString, QStringList> byKey;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        for (QAction *a : editor->findChildren<QAction *>())
            for (const QKeySequence &key : a->shortcuts())
                if (!key.isEmpty())
                    byKey[key.toString(QKeySequence::PortableText)] << a->text();
        editor->Editor()->document()->setModified(false);
    }));
    closeCard(card, false);
    EXPECT_FALSE(byKey.isEmpty());
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        EXPECT_EQ(it.value().size(), 1) << it.key().toStdString() << ": " << it.value().join(u", ").toStdString();
}

