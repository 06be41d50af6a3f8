#pragma once

// The content editor of the demo article's text, reached as a user reaches it: the program's main window
// logged in to the demo database, "Статьи" from the menu, the article's card with "Свойства", a double
// click on the card's text. The window tests of the editor derive their fixture from this one.

#include "browse/browselibrary.h"
#include "browse/tfmmetadata.h"
#include "browse/tfrmmetadata.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/extra/zrsynctrl.h"
#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/pictures/imagecontrols.h"
#include "cards/related/zrdrctrl.h"
#include "cards/scripting/zrscript.h"
#include "cards/standard/zrctrls.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/tqelrvattribute.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext_forms/richtexteditorservice.h"
#include "richtext_forms/richtextpanels.h"
#include "richtext_forms/tzrrvxmlcontrol.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "filedialog.h"
#include "qvtest.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

class ArticleEditorTest : public ::testing::Test {
protected:
    static constexpr int kArticle = 7;

    static void SetUpTestSuite()
    {
        static QTemporaryDir classes;
        qputenv("QV_CLASS_REGISTRY_FILE", classes.filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        // The editor's recovery copies go to a folder of this program's own.
        qputenv("TMPDIR", classes.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", classes.filePath(QStringLiteral("data")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        RegisterBrowseLibrary();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        RegisterImageControls();
        RegisterCodeControls();
        RegisterDerivedLinkControls();
        RegisterRichTextPanels();
        RegisterCardControlGroups();
        RegisterRichTextEditorService();
        RegisterRVXMLControl();
        OpenDemoMainWindow(form, data);
    }
    static void TearDownTestSuite()
    {
        CloseDemoMainWindow(form, data);
        UnregisterRichTextPanels();
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([](MessageBoxKind, const QString &text, const QString &) {
            ADD_FAILURE() << "message box: " << text.toStdString();
            return int(mrNo);
        });
        form->activateWindow();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    void TearDown() override { SetMessageBoxHandler({}); }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // The window the user works in, active (offscreen, a closed dialog gives the activation back to none),
    // so that its shortcuts reach its actions.
    static void activate(QWidget *window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
    }
    // The article's card opened from "Статьи" (from the menu unless the list is open) with "Свойства".
    static TfrmInstanceCard *openArticleCard(int article = kArticle)
    {
        TfmMetaData *articles = nullptr;
        for (QMdiSubWindow *s : form->MdiArea->subWindowList())
            if (s->windowTitle() == QStringLiteral("Статьи") && s->isVisible())
                articles = qobject_cast<TfmMetaData *>(s);
        if (articles == nullptr)
            articles = qobject_cast<TfmMetaData *>(OpenFromDemoMenu(*form, QStringLiteral("Статьи"), TfmMetaData::staticMetaObject));
        if (articles == nullptr || !articles->Data->spRight->locate(QStringLiteral("IdInstance"), article))
            return nullptr;
        articles->Data->aProp->trigger();
        settle();
        return articles->Data->EditCard;
    }
    static TZRRVXMLControl *body(TfrmInstanceCard *card)
    {
        return card ? dynamic_cast<TZRRVXMLControl *>(card->FindAttribControl(QStringLiteral("Article.Body"), false)) : nullptr;
    }
    // The content editor opened by a double click on the card's text; edit runs in it while it is shown.
    static bool inEditor(TZRRVXMLControl *control, const std::function<void(TfmQELRVXMLEdit *)> &edit)
    {
        bool ran = false;
        qvtest::whenModalShown([&](QWidget *modal) {
            auto *editor = qobject_cast<TfmQELRVXMLEdit *>(modal);
            if (editor == nullptr) {
                ADD_FAILURE() << "not the content editor: " << modal->metaObject()->className();
                modal->close();
                return;
            }
            activate(editor);
            edit(editor);
            ran = true;
            editor->close();
        });
        QTest::mouseDClick(control->View()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        settle();
        return ran;
    }
    static QString storedBody(int article = kArticle)
    {
        return DemoValue(*form->MainConn,
                         QStringLiteral("select s.RvfText from MD_DStoreRvf s join MD_BaseAttribs a on a.IdBaseAttrib = "
                                        "s.IdBaseAttrib where a.BaseAttribAlias = 'Article.Body' and s.IdInstance = :i"),
                         {article})
            .toString();
    }
    // Puts an article's stored text back as it was (tests that save start each from the demo's text).
    static void restoreBody(int article, const QString &text)
    {
        DemoValue(*form->MainConn,
                  QStringLiteral("update MD_DStoreRvf s set RvfText = :t from MD_BaseAttribs a where a.IdBaseAttrib = "
                                 "s.IdBaseAttrib and a.BaseAttribAlias = 'Article.Body' and s.IdInstance = :i returning 1"),
                  {text, article});
    }
    // "Сохранить" with Ctrl+S in the editor.
    static void saveInEditor(TfmQELRVXMLEdit *editor)
    {
        activate(editor);
        QTest::keyClick(editor->Editor(), Qt::Key_S, Qt::ControlModifier);
        settle();
        EXPECT_FALSE(editor->Editor()->document()->isModified()) << "not saved";
    }
    // "Сохранить как..." with the file named in its dialog.
    static void saveAs(TfmQELRVXMLEdit *editor, const QString &path)
    {
        qvtest::whenModalShown([&](QWidget *modal) { qvtest::chooseFile(modal, path); });
        editor->Commands()->action(RvfCommands::FileSaveAs)->trigger();
        activate(editor);
    }
    // The card closed with "OK" (what the editor saved goes to the database) or "Отмена".
    static void closeCard(TfrmInstanceCard *card, bool ok = false)
    {
        (ok ? card->aOk : card->aCancel)->trigger();
        settle();
    }
    // The article's stored text read as the card reads it, into a document of view's own with the card's
    // style sheet; the text itself is given back through stored. Throws what the reader throws.
    static RvXmlReadResult readStoredBody(RvEdit &view, const RvStyleSheet &sheet, QString &stored,
                                          int article = kArticle)
    {
        auto *doc = new RvDocument(&view);
        doc->setStyleSheet(sheet);
        view.setRvDocument(doc);
        RvXmlReadOptions read = RVAttributeReadOptions(&view);
        qv::setPanelControlReadHook(read, &view);
        stored = storedBody(article);
        return rvxmlReadText(*doc, stored, read);
    }

    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
};
