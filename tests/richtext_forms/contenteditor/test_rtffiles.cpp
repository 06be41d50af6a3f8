// RTF files through the content editor of a demo article's text, opened as a user opens it ("Статьи" from
// the menu, the article's card, a double click on its text): the article saved with "Сохранить как..." as
// RTF and read back by the editor and by LibreOffice; RTF files that LibreOffice and AbiWord write
// inserted with "Открыть файл...", saved with the card and read again from the database.

#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/uihelpers.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/tfmhyperlink.h"
#include "shell/ui/filedialogfolder.h"

#include "articleeditorfixture.h"
#include "filedialog.h"
#include "qstringprint.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextTable>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a converting program to its end; false (with what it said) when it failed or wrote nothing.
bool convert(const QString &program, const QStringList &arguments, const QString &output, QString &said)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(180000);
    said = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitCode() == 0 && QFile::exists(output);
}

// LibreOffice converting one file into a folder, with a profile of its own (another LibreOffice that runs
// meanwhile does not take the job).
bool libreOffice(const QString &to, const QString &file, const QString &folder, const QString &output, QString &said,
                 const QString &inputFilter = {})
{
    QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"),
                          QStringLiteral("--headless")};
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    arguments << QStringLiteral("--convert-to") << to << QStringLiteral("--outdir") << folder << file;
    return convert(QStringLiteral("soffice"), arguments, output, said);
}

// The position of the first control item whose panel is named name.
int panelPosition(const RvDocument &doc, const QString &name)
{
    int position = -1;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        auto *panel = item.kind == RvItemKind::Control ? dynamic_cast<qv::TRVFPanelControl *>(doc.hostedControl(item.id))
                                                       : nullptr;
        if (panel && panel->objName() == name) {
            position = item.position;
            return false;
        }
        return true;
    });
    return position;
}

// What a text item shows, as the text styles of the sheet make it look: "b" bold, "i" italic, the colour,
// "→address" for a link.
struct Look {
    bool bold = false;
    bool italic = false;
    QString color;
    QString link;
};

// The look of the first text item whose text contains word, anywhere in the document.
std::optional<Look> lookOf(const RvDocument &doc, const QString &word)
{
    std::optional<Look> look;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind != RvItemKind::Text || !doc.itemText(item).contains(word))
            return true;
        const RvTextStyle &style = doc.styleSheet().TextStyles.at(doc.styleNo(item));
        look = Look{bool(style.Style & rvfsBold), bool(style.Style & rvfsItalic), style.Color.name(),
                    style.Jump ? GetLinkTagValue(doc.itemTag(item), 1) : QString()};
        return false;
    });
    return look;
}

// The table at the top level whose first cell holds firstCell (else the last one): its size, its texts
// cell by cell and each cell's preferred width.
struct TableSeen {
    int rows = 0;
    int columns = 0;
    QStringList texts;
    QList<int> widths;
};

TableSeen tableWith(const RvDocument &doc, const QString &firstCell)
{
    TableSeen seen;
    for (const RvItem &item : doc.root().items()) {
        if (item.kind != RvItemKind::Table || seen.texts.value(0) == firstCell)
            continue;
        seen = {item.table->rows(), item.table->columns(), {}, {}};
        for (int r = 0; r < seen.rows; ++r)
            for (int c = 0; c < seen.columns; ++c) {
                QStringList cell;
                for (const RvItem &inCell : RvData::cell(&doc, item.table, r, c).items())
                    if (inCell.kind == RvItemKind::Text)
                        cell << doc.itemText(inCell);
                seen.texts << cell.join(QString());
                seen.widths << rvtable::cellProps(item.table->cellAt(r, c)).BestWidth;
            }
    }
    return seen;
}

// The widths (pixels) the first table row of an RTF file gives its cells by their edges (\cellx).
QList<int> firstRowWidths(const QByteArray &rtf)
{
    const qsizetype start = rtf.indexOf("\\trowd");
    const qsizetype end = rtf.indexOf("\\row", start + 1);
    const QString row = QString::fromLatin1(rtf.mid(start, end - start));
    QList<int> widths;
    int left = 0;
    const QRegularExpressionMatch leftMatch = QRegularExpression(QStringLiteral("\\\\trleft(-?\\d+)")).match(row);
    if (leftMatch.hasMatch())
        left = leftMatch.captured(1).toInt();
    QRegularExpressionMatchIterator edges = QRegularExpression(QStringLiteral("\\\\cellx(-?\\d+)")).globalMatch(row);
    while (edges.hasNext()) {
        const int edge = edges.next().captured(1).toInt();
        widths << qRound((edge - left) / 15.0);
        left = edge;
    }
    return widths;
}

class RtfFiles : public ArticleEditorTest {
protected:
    void SetUp() override
    {
        ArticleEditorTest::SetUp();
        // The editor's recovery copy of a text left unsaved (the pictures read from RTF are not stored) is
        // not taken; any other box is a failure.
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            if (!text.startsWith(QStringLiteral("Обнаружена сохраненная версия")))
                ADD_FAILURE() << "message box: " << text.toStdString();
            return int(mrNo);
        });
        original = storedBody();
        originalStyle = styleText();
    }
    void TearDown() override
    {
        restoreBody(kArticle, original);
        setStyleText(originalStyle);
        ArticleEditorTest::TearDown();
    }
    // The style text of the articles' style sheet ("Основной стиль").
    static QString styleText()
    {
        return DemoValue(*form->MainConn,
                         QStringLiteral("select s.AttribValue from MD_DStoreText s join MD_Instances i on i.IdInstance = "
                                        "s.IdInstance join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib where "
                                        "i.InstanceName = 'Основной стиль' and a.BaseAttribAlias = 'Style.Body'"))
            .toString();
    }
    static void setStyleText(const QString &text)
    {
        DemoValue(*form->MainConn,
                  QStringLiteral("update MD_DStoreText s set AttribValue = :t from MD_Instances i, MD_BaseAttribs a where "
                                 "i.IdInstance = s.IdInstance and a.IdBaseAttrib = s.IdBaseAttrib and i.InstanceName = "
                                 "'Основной стиль' and a.BaseAttribAlias = 'Style.Body' returning 1"),
                  {text});
    }
    // "Открыть файл..." (Ctrl+O) with the file chosen in its dialog.
    static void insertFile(TfmQELRVXMLEdit *editor, const QString &path)
    {
        qvtest::whenModalShown([&](QWidget *modal) { qvtest::chooseFile(modal, path); });
        QTest::keyClick(editor->Editor(), Qt::Key_O, Qt::ControlModifier);
        activate(editor);
    }

    // The editor's text selected (Ctrl+A) and deleted, then the file brought in with "Открыть файл...".
    static void replaceTextWithFile(TfmQELRVXMLEdit *editor, const QString &path)
    {
        QTest::keyClick(editor->Editor(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor->Editor(), Qt::Key_Delete);
        insertFile(editor, path);
        settle();
    }

    // The article's text checked as the card opened anew shows it and as it is stored (read without
    // warnings).
    static void checkKept(const std::function<void(const RvDocument &, const char *)> &check)
    {
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        check(*body(card)->View()->rvDocument(), "on the card opened again");
        RvEdit view;
        QString stored;
        const RvXmlReadResult result = readStoredBody(view, body(card)->StyleSheet(), stored);
        EXPECT_TRUE(result.warnings.isEmpty()) << stored.toStdString();
        check(*view.rvDocument(), "as stored");
        closeCard(card);
    }

    QString original, originalStyle;
};

} // namespace

// The article with a link put on its inset ("Врезка", through the editor's hyperlink dialog) saved as RTF:
// LibreOffice's text of the file holds every paragraph, the table's cells and each panel as the text the
// editor's own text export gives it, and no raw link tag; LibreOffice's HTML of it has both links with
// their addresses. The editor reads the file back with the links, the panels' texts and the table.
TEST_F(RtfFiles, TheArticleSavedAsRtfIsReadBackByLibreOfficeAndByTheEditor)
{
    QTemporaryDir files;
    const QString rtf = files.filePath(QStringLiteral("article.rtf"));
    const QString txt = files.filePath(QStringLiteral("article-export.txt"));
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QString inset;
    std::optional<Look> linkBack, insetBack;
    TableSeen tableBack;
    QString textBack;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        RvDocument *doc = edit->rvDocument();
        const int at = panelPosition(*doc, QStringLiteral("Врезка"));
        ASSERT_GE(at, 0);
        inset = dynamic_cast<qv::TRVFPanelControl *>(doc->hostedControl(doc->itemAt(at).id))->GetXMLText(1);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        qvtest::whenModalShown([](QWidget *modal) {
            auto *dialog = qobject_cast<TfmHyperlink *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->AddressEdit()->setText(QStringLiteral("https://example.org/inset"));
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        editor->HyperlinkAction()->trigger();
        activate(editor);
        saveInEditor(editor);
        saveAs(editor, rtf);
        saveAs(editor, txt);

        // Read back by the editor into its emptied text.
        replaceTextWithFile(editor, rtf);
        linkBack = lookOf(*doc, QStringLiteral("сайте агентства"));
        insetBack = lookOf(*doc, QStringLiteral("Врезка"));
        tableBack = tableWith(*doc, QStringLiteral("Параметр"));
        textBack = edit->toPlainText();
        edit->document()->setModified(false);
    }));
    closeCard(card);
    ASSERT_FALSE(inset.isEmpty());

    const QByteArray written = readFile(rtf);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_FALSE(written.contains("url_type")) << written.constData();
    const QString exported = QString::fromUtf8(readFile(txt));
    ASSERT_TRUE(exported.contains(inset)) << "the text export writes the inset as its text";

    QString said;
    const QString loText = files.filePath(QStringLiteral("article.txt"));
    ASSERT_TRUE(libreOffice(QStringLiteral("txt:Text (encoded):UTF8"), rtf, files.path(), loText, said)) << said.toStdString();
    const QString text = QString::fromUtf8(readFile(loText));
    for (const QString &line : exported.split(u'\n')) {
        // Every paragraph of the editor's own text export, panels as their text; list markers and table
        // cells aside, which the two programs lay out in their own ways.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || line.contains(u'\t') || trimmed.startsWith(u'•'))
            continue;
        EXPECT_TRUE(text.contains(trimmed)) << "LibreOffice's text lacks: " << trimmed.toStdString() << "\n" << text.toStdString();
    }
    for (const char *cell : {"Параметр", "Значение", "Масса", "420 кг"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell;
    EXPECT_FALSE(text.contains(QStringLiteral("url_type")));

    const QString loHtml = files.filePath(QStringLiteral("article.html"));
    ASSERT_TRUE(libreOffice(QStringLiteral("html:HTML (StarWriter)"), rtf, files.path(), loHtml, said)) << said.toStdString();
    const QString html = QString::fromUtf8(readFile(loHtml));
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<a href=\"https://example.org/launch\"[^>]*>"))))
        << html.toStdString();
    const qsizetype insetLink = html.indexOf(QStringLiteral("<a href=\"https://example.org/inset\""));
    ASSERT_GE(insetLink, 0) << "the link on the inset is lost: " << html.toStdString();
    const QString linked = html.mid(insetLink, html.indexOf(QStringLiteral("</a>"), insetLink) - insetLink);
    EXPECT_TRUE(linked.contains(QStringLiteral("Врезка"))) << linked.toStdString();

    ASSERT_TRUE(linkBack.has_value());
    EXPECT_EQ(linkBack->link, QStringLiteral("https://example.org/launch"));
    ASSERT_TRUE(insetBack.has_value()) << textBack.toStdString();
    EXPECT_EQ(insetBack->link, QStringLiteral("https://example.org/inset"));
    EXPECT_TRUE(textBack.contains(inset)) << textBack.toStdString();
    EXPECT_EQ(tableBack.texts, (QStringList{QStringLiteral("Параметр"), QStringLiteral("Значение"),
                                            QStringLiteral("Масса"), QStringLiteral("420 кг")}));
}

// A link put on the inset ("Врезка") through the editor's hyperlink dialog: the mouse over the panel shows
// the address in the editor's status line, Ctrl+click follows it as a text link is followed, and the HTML
// the editor saves with the text (the page the site publishes) wraps the panel in the link.
TEST_F(RtfFiles, ALinkOnAPanelIsFollowedAndPublished)
{
    const QString address = QStringLiteral("https://example.org/inset");
    QStringList boxes;
    SetMessageBoxHandler([&](MessageBoxKind, const QString &text, const QString &) {
        boxes << text;
        return int(mrYes);
    });
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QString hint;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        RvDocument *doc = edit->rvDocument();
        const int at = panelPosition(*doc, QStringLiteral("Врезка"));
        ASSERT_GE(at, 0);
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<TfmHyperlink *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            dialog->AddressEdit()->setText(address);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        editor->HyperlinkAction()->trigger();
        activate(editor);
        cursor.setPosition(0);
        edit->setTextCursor(cursor);

        const QPoint panel = edit->itemRect(doc->itemAt(at)).center();
        QMouseEvent move(QEvent::MouseMove, panel, edit->viewport()->mapToGlobal(panel), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(edit->viewport(), &move);
        settle();
        hint = editor->HintField()->text();
        boxes.clear();
        QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::ControlModifier, panel);
        settle();
        saveInEditor(editor);
    }));
    const QString html = body(card)->HTMLText();
    closeCard(card);

    EXPECT_TRUE(hint.contains(address)) << "status line: " << hint.toStdString();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Ссылка на")) && boxes.first().contains(address))
        << boxes.first().toStdString();
    const qsizetype link = html.indexOf(QStringLiteral("<a href=\"") + address + u'"');
    ASSERT_GE(link, 0) << "the link on the inset is not published: " << html.toStdString();
    const qsizetype end = html.indexOf(QStringLiteral("</a>"), link);
    ASSERT_GT(end, link);
    // The panel's own HTML (the inset's text) inside the link.
    EXPECT_TRUE(html.mid(link, end - link).contains(QStringLiteral("Материал подготовлен")))
        << html.mid(link, end - link + 4).toStdString();
}

// A table written by hand, as RTF allows: each row "\trowd ... \cellx ... \intbl A1\cell B1\cell\row" with no
// "\pard" before it, opened with "Открыть файл...": a table of two rows and two columns between the two
// paragraphs around it, not its cells' texts on lines of their own.
TEST_F(RtfFiles, AHandWrittenTableOpensAsATable)
{
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    TableSeen table;
    QStringList paragraphs;
    int cellDistance = 0;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        replaceTextWithFile(editor, QStringLiteral(QV_CONTENTEDITOR_FILES "/hand.rtf"));
        table = tableWith(*edit->rvDocument(), QStringLiteral("A1"));
        // The cells stand where the file's cell edges put them: 2000 twips apart.
        for (const RvItem &item : edit->rvDocument()->root().items())
            if (item.kind == RvItemKind::Table && item.table->columns() == 2) {
                QTextCursor a(edit->document()), b(edit->document());
                a.setPosition(item.table->cellAt(0, 0).firstPosition());
                b.setPosition(item.table->cellAt(0, 1).firstPosition());
                cellDistance = edit->cursorRect(b).left() - edit->cursorRect(a).left();
            }
        qvtest::saveScreenshot(editor, QStringLiteral("contenteditor-hand-rtf"));
        for (const RvItem &item : edit->rvDocument()->root().items())
            if (item.kind == RvItemKind::Text)
                paragraphs << edit->rvDocument()->itemText(item);
        edit->document()->setModified(false);
    }));
    closeCard(card);
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.columns, 2);
    EXPECT_EQ(table.texts,
              (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2"), QStringLiteral("B2")}));
    const QString text = paragraphs.join(u'|');
    EXPECT_TRUE(text.contains(QStringLiteral("Обычный"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Конец."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("A1"))) << "cells outside the table: " << text.toStdString();
    EXPECT_NEAR(cellDistance, 2000 / 15, 6) << "the cells shrink to their texts and read as a line";
}

// The editor's file dialogs, with the program's start folder rule installed as the program's start
// installs it: the first opens in the user's home folder (not the folder the program was started in),
// each later one in the folder of the last file chosen, "Сохранить как..." too; a dialog given a
// folder of its own keeps it.
TEST_F(RtfFiles, TheFileDialogsStartInTheLastFolderUsedElseTheHomeFolder)
{
    InstallFileDialogStartFolder();
    const QString files = QFileInfo(QStringLiteral(QV_CONTENTEDITOR_FILES "/hand.rtf")).absolutePath();
    ASSERT_NE(QDir::current().canonicalPath(), QDir::home().canonicalPath()) << "the test needs another working folder";
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QStringList started;
    const auto note = [&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        EXPECT_NE(dialog, nullptr) << modal->metaObject()->className();
        started << (dialog ? QDir(dialog->directory()).canonicalPath() : QString());
    };
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        qvtest::whenModalShown([&](QWidget *modal) {
            note(modal);
            qvtest::chooseFile(modal, files + QStringLiteral("/hand.rtf"));
        });
        QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
        activate(editor);
        qvtest::whenModalShown([&](QWidget *modal) {
            note(modal);
            modal->close();
        });
        QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
        activate(editor);
        qvtest::whenModalShown([&](QWidget *modal) {
            note(modal);
            modal->close();
        });
        editor->Commands()->action(RvfCommands::FileSaveAs)->trigger();
        activate(editor);
        edit->document()->setModified(false);
    }));
    closeCard(card);
    // A dialog given its own folder keeps it.
    QTemporaryDir own;
    QString chosen = own.filePath(QStringLiteral("a.txt"));
    qvtest::whenModalShown([&](QWidget *modal) {
        note(modal);
        modal->close();
    });
    ExecuteSaveDialog(QStringLiteral("Сохранить"), QStringLiteral("Все файлы|*.*"), QString(), true, chosen);
    EXPECT_EQ(started, (QStringList{QDir::home().canonicalPath(), QDir(files).canonicalPath(),
                                    QDir(files).canonicalPath(), QDir(own.path()).canonicalPath()}));
}

// A document with bold, italic, red and linked words, a table of a wide and a narrow column (AbiWord makes
// them equal) and a last paragraph, written as RTF by LibreOffice and by AbiWord, inserted with "Открыть файл..." at the end of a
// paragraph of the article (whose style sheet has a red style): its first line starts a paragraph of its
// own, each word takes the style that looks like it, the link keeps its address, the table the widths of
// its cell edges;
// all of it is stored and shown again by the card opened anew.
TEST_F(RtfFiles, RtfWrittenByOtherWordProcessorsKeepsItsFormattingThroughTheEditorAndTheCard)
{
    QString style = originalStyle;
    style.replace(QStringLiteral("</textstyles>"),
                  QStringLiteral("<textstyle name=\"Красный\" cssname=\"red\" color=\"#ff0000\"/></textstyles>"));
    setStyleText(style);

    QTemporaryDir files;
    const QString html = files.filePath(QStringLiteral("source.html"));
    {
        QFile file(html);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<html><head><meta charset=\"utf-8\"></head><body>"
                       "<p>Начало <b>жирное</b> <i>курсивное</i> <span style=\"color:#ff0000\">красное</span> "
                       "<a href=\"https://example.org/word\">ссылочное</a> конец.</p>"
                       "<table border=\"1\" cellspacing=\"0\"><tr><td width=\"300\">Широкая</td><td width=\"100\">Узкая</td></tr>"
                       "<tr><td width=\"300\">A2</td><td width=\"100\">B2</td></tr></table>"
                       "<p>Последний абзац.</p></body></html>")
                       .toUtf8());
    }
    struct Writer {
        const char *name;
        QString rtf;
    } writers[] = {{"LibreOffice", files.filePath(QStringLiteral("source.rtf"))},
                   {"AbiWord", files.filePath(QStringLiteral("abiword.rtf"))}};
    QString said;
    ASSERT_TRUE(libreOffice(QStringLiteral("rtf:Rich Text Format"), html, files.path(), writers[0].rtf, said,
                            QStringLiteral("HTML (StarWriter)")))
        << said.toStdString();
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("abiword")).isEmpty()) << "scripts/setup installs it";
    ASSERT_TRUE(convert(QStringLiteral("abiword"), {QStringLiteral("--to=rtf"), QStringLiteral("--to-name=") + writers[1].rtf, html},
                        writers[1].rtf, said))
        << said.toStdString();

    for (const Writer &writer : writers) {
        SCOPED_TRACE(writer.name);
        const QList<int> edges = firstRowWidths(readFile(writer.rtf));
        const auto check = [&](const RvDocument &doc, const char *where) {
            SCOPED_TRACE(where);
            const std::optional<Look> plain = lookOf(doc, QStringLiteral("Начало"));
            const std::optional<Look> bold = lookOf(doc, QStringLiteral("жирное"));
            const std::optional<Look> italic = lookOf(doc, QStringLiteral("курсивное"));
            const std::optional<Look> red = lookOf(doc, QStringLiteral("красное"));
            const std::optional<Look> link = lookOf(doc, QStringLiteral("ссылочное"));
            ASSERT_TRUE(plain && bold && italic && red && link);
            EXPECT_FALSE(plain->bold || plain->italic);
            EXPECT_TRUE(bold->bold);
            EXPECT_FALSE(bold->italic);
            EXPECT_TRUE(italic->italic);
            EXPECT_FALSE(italic->bold);
            EXPECT_EQ(red->color, QStringLiteral("#ff0000"));
            EXPECT_EQ(link->link, QStringLiteral("https://example.org/word"));
            const TableSeen table = tableWith(doc, QStringLiteral("Широкая"));
            EXPECT_EQ(table.rows, 2);
            EXPECT_EQ(table.columns, 2);
            EXPECT_EQ(table.texts, (QStringList{QStringLiteral("Широкая"), QStringLiteral("Узкая"), QStringLiteral("A2"),
                                                QStringLiteral("B2")}));
            // Each cell as wide as the file's cell edges make it.
            ASSERT_EQ(table.widths.size(), 4);
            ASSERT_EQ(edges.size(), 2) << writer.name;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(table.widths.at(i), edges.at(i % 2), 1) << "cell " << i;
            // The paragraph the file went after keeps its own end; the file's first line starts its own.
            bool ownParagraph = false, lastKept = false;
            for (QTextBlock b = doc.textDocument()->begin(); b.isValid(); b = b.next()) {
                ownParagraph = ownParagraph || b.text().startsWith(QStringLiteral("Начало"));
                lastKept = lastKept || b.text().contains(QStringLiteral("Последний абзац."));
            }
            EXPECT_TRUE(ownParagraph) << "the file's first line is glued to the paragraph before it";
            EXPECT_TRUE(lastKept);
        };
        TfrmInstanceCard *card = openArticleCard();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
            RvEdit *edit = editor->Editor();
            QTextCursor cursor(edit->document()->find(QStringLiteral("Ракета-носитель")).block());
            cursor.movePosition(QTextCursor::EndOfBlock);
            edit->setTextCursor(cursor);
            insertFile(editor, writer.rtf);
            settle();
            check(*edit->rvDocument(), "in the editor");
            EXPECT_TRUE(edit->document()->find(QStringLiteral("Ракета-носитель")).block().text().endsWith(
                QStringLiteral("наблюдения за Солнцем.")));
            saveInEditor(editor);
        }));
        closeCard(card, true);
        ASSERT_NO_FATAL_FAILURE(checkKept(check));
        restoreBody(kArticle, original);
    }
}

// "Сохранить как..." with "Файлы RTF" picked in its dialog (by the keyboard, as a user picks it) and a name
// typed without an extension: the file is named .rtf and holds RTF, which the editor reads back; the next
// "Сохранить как..." offers "Файлы RTF" again.
TEST_F(RtfFiles, TheFilterChosenInSaveAsDecidesTheFormatAndTheExtension)
{
    QTemporaryDir files;
    const QString name = files.filePath(QStringLiteral("park-article"));
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QString offeredAgain, paragraph, textBack;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        for (const QString &line : edit->toPlainText().split(u'\n'))
            if (line.trimmed().size() > 20 && !line.contains(u'\t')) {
                paragraph = line.trimmed();
                break;
            }
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *types = modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            ASSERT_NE(types, nullptr);
            const int rtf = types->findText(QStringLiteral("Файлы RTF"), Qt::MatchStartsWith);
            ASSERT_GT(rtf, types->currentIndex());
            types->setFocus();
            while (types->currentIndex() < rtf)
                QTest::keyClick(types, Qt::Key_Down);
            qvtest::chooseFile(modal, name);
        });
        editor->Commands()->action(RvfCommands::FileSaveAs)->trigger();
        activate(editor);
        qvtest::whenModalShown([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                offeredAgain = dialog->selectedNameFilter();
            modal->close();
        });
        editor->Commands()->action(RvfCommands::FileSaveAs)->trigger();
        activate(editor);

        // Read back by the editor into its emptied text (a missing file would leave the open dialog waiting).
        if (QFile::exists(name + QStringLiteral(".rtf"))) {
            replaceTextWithFile(editor, name + QStringLiteral(".rtf"));
            textBack = edit->toPlainText();
        }
        edit->document()->setModified(false);
    }));
    closeCard(card);
    EXPECT_FALSE(QFile::exists(name + QStringLiteral(".xml")));
    EXPECT_FALSE(QFile::exists(name));
    const QByteArray written = readFile(name + QStringLiteral(".rtf"));
    EXPECT_TRUE(written.startsWith("{\\rtf")) << written.left(200).constData();
    EXPECT_TRUE(offeredAgain.startsWith(QStringLiteral("Файлы RTF"))) << offeredAgain.toStdString();
    ASSERT_FALSE(paragraph.isEmpty());
    EXPECT_TRUE(textBack.contains(paragraph)) << textBack.toStdString();
}

// A picture inside a link, brought in with "Открыть файл..." from an HTML page: the editor takes it as a
// linked picture, and the HTML saved with "Сохранить как..." wraps the picture in its link.
TEST_F(RtfFiles, ALinkedPictureKeepsItsLinkInTheHtml)
{
    const QString address = QStringLiteral("https://example.org/photo");
    QTemporaryDir files;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(files.filePath(QStringLiteral("photo.png"))));
    const QString page = files.filePath(QStringLiteral("linked.htm"));
    {
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>Снимок: <a href=\"%1\">"
                                  "<img src=\"photo.png\" width=\"40\" height=\"30\"></a> с места.</p></body></html>")
                       .arg(address)
                       .toUtf8());
    }
    const QString htm = files.filePath(QStringLiteral("article.htm"));
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    int hotPictures = 0;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        replaceTextWithFile(editor, page);
        rvWalkItems(edit->rvDocument()->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            hotPictures += item.kind == RvItemKind::HotPicture ? 1 : 0;
            return true;
        });
        saveAs(editor, htm);
        edit->document()->setModified(false);
    }));
    closeCard(card);
    EXPECT_EQ(hotPictures, 1);
    const QString html = QString::fromUtf8(readFile(htm));
    const QRegularExpression linked(QStringLiteral("<a href=\"%1\"[^>]*>\\s*<img [^>]*/>\\s*</a>")
                                        .arg(QRegularExpression::escape(address)));
    EXPECT_TRUE(html.contains(linked)) << html.toStdString();
}

// The hand-written RTF file (bold, italic, red and bold italic blue words, no font sizes) inserted with
// "Открыть файл..." into the article, whose style sheet has a bold, a red and a bold italic blue style
// besides the demo's heading, emphasis and link styles: each word takes the style that looks like it,
// not the heading for any bold word; all of it is stored and shown again by the card opened anew.
TEST_F(RtfFiles, AHandWrittenRtfFilesWordsTakeTheStylesThatLookLikeThem)
{
    QString style = originalStyle;
    style.replace(QStringLiteral("</textstyles>"),
                  QStringLiteral("<textstyle name=\"Жирный\" cssname=\"bold\" fontstyle=\"1\"/>"
                                 "<textstyle name=\"Красный\" cssname=\"red\" color=\"#ff0000\"/>"
                                 "<textstyle name=\"Синий акцент\" cssname=\"accent\" fontstyle=\"3\" color=\"#0000ff\"/>"
                                 "</textstyles>"));
    setStyleText(style);
    const struct {
        const char *word;
        const char *style;
    } expected[] = {{"Обычный", "Обычный"}, {"жирный", "Жирный"}, {"курсив", "Выделение"},
                    {"красный", "Красный"}, {"всё сразу", "Синий акцент"}, {"Конец.", "Обычный"}};
    const auto check = [&](const RvDocument &doc, const char *where) {
        SCOPED_TRACE(where);
        for (const auto &e : expected) {
            QString found;
            rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
                if (item.kind != RvItemKind::Text || !doc.itemText(item).contains(QString::fromUtf8(e.word)))
                    return true;
                found = doc.styleSheet().TextStyles.at(doc.styleNo(item)).StyleName;
                return false;
            });
            EXPECT_EQ(found, QString::fromUtf8(e.style)) << e.word;
        }
    };
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        replaceTextWithFile(editor, QStringLiteral(QV_CONTENTEDITOR_FILES "/hand.rtf"));
        check(*edit->rvDocument(), "in the editor");
        saveInEditor(editor);
    }));
    closeCard(card, true);
    checkKept(check);
}

// The article saved with "Сохранить как..." as HTML: every class its body uses is defined in its style
// block, the list markers' classes too, and the save dialog offers no format that the editor refuses.
// LibreOffice draws the page for a look (the screenshot folder, "contenteditor-article-html.png").
TEST_F(RtfFiles, TheArticleSavedAsHtmlDefinesEveryClassItUses)
{
    QTemporaryDir files;
    const QString htm = files.filePath(QStringLiteral("article.htm"));
    TfrmInstanceCard *card = openArticleCard();
    ASSERT_NE(card, nullptr);
    QStringList filters;
    ASSERT_TRUE(inEditor(body(card), [&](TfmQELRVXMLEdit *editor) {
        qvtest::whenModalShown([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal))
                filters = dialog->nameFilters();
            qvtest::chooseFile(modal, htm);
        });
        editor->Commands()->action(RvfCommands::FileSaveAs)->trigger();
        activate(editor);
    }));
    closeCard(card);
    EXPECT_FALSE(filters.isEmpty());
    for (const QString &filter : std::as_const(filters))
        EXPECT_FALSE(filter.contains(QStringLiteral("rvf"), Qt::CaseInsensitive)) << filter.toStdString();

    const QString html = QString::fromUtf8(readFile(htm));
    const qsizetype styleEnd = html.indexOf(QStringLiteral("</style>"));
    ASSERT_GT(styleEnd, 0) << html.toStdString();
    const QString style = html.left(styleEnd);
    const QString page = html.mid(styleEnd);
    QStringList used;
    // The classes of the paragraphs, texts and list markers the export writes (the HTML code of a panel
    // is the user's own, with classes of the site's style sheet).
    const QRegularExpression classAttribute(QStringLiteral("<(?:p|span) class=\"([^\"]+)\""));
    for (auto it = classAttribute.globalMatch(page); it.hasNext();)
        for (const QString &name : it.next().captured(1).split(u' ', Qt::SkipEmptyParts))
            if (!used.contains(name))
                used << name;
    int markers = 0;
    for (const QString &name : std::as_const(used)) {
        markers += name.endsWith(QStringLiteral("_0")) ? 1 : 0;
        EXPECT_TRUE(style.contains(u'.' + name + u'\n')) << "no rule for the class " << name.toStdString();
    }
    EXPECT_GT(markers, 0) << "no list marker in the page: " << page.toStdString();

    QString said;
    const QString pdf = files.filePath(QStringLiteral("article.pdf"));
    const QString png = files.filePath(QStringLiteral("article.png"));
    const bool drawn = libreOffice(QStringLiteral("pdf:writer_pdf_Export"), htm, files.path(), pdf, said,
                                   QStringLiteral("HTML (StarWriter)")) &&
                       convert(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                QStringLiteral("-singlefile"), pdf, files.filePath(QStringLiteral("article"))},
                               png, said);
    EXPECT_TRUE(drawn) << said.toStdString();
    if (drawn) {
        const QString shots = qEnvironmentVariable("QV_SCREENSHOTS", QCoreApplication::applicationDirPath() +
                                                                         QStringLiteral("/screenshots"));
        QDir().mkpath(shots);
        const QString shot = QDir(shots).filePath(QStringLiteral("contenteditor-article-html.png"));
        QFile::remove(shot);
        QFile::copy(png, shot);
    }
}

