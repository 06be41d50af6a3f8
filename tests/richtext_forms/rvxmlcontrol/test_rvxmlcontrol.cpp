// The rich-text attribute control on the demo's article card: the stored layout binds it to the article's
// text with the style and picture links of the card; the tests open real cards on the demo content in the
// program's own database and save through the instance controller.

#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/com/comruntime.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/connection.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"
#include "qel_common/ui/messageboxes.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext/rvhtmlconverter.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvattribute.h"
#include "richtext/tqelrvstyleedit.h"
#include "richtext_forms/richtexteditorservice.h"
#include "richtext_forms/richtextpanels.h"
#include "richtext_forms/rvrecoveryfiles.h"
#include "richtext_forms/tzrrvstylecontrol.h"
#include "richtext_forms/tzrrvderivedattribute.h"
#include "richtext_forms/tzrrvxmlcontrol.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "cardvariable.h"
#include "demologin.h"
#include "qvtest.h"
#include "qstringprint.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Box {
    MessageBoxKind kind;
    QString text;
};

class RVXMLControlDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        classDir = std::make_unique<QTemporaryDir>();
        qputenv("QV_CLASS_REGISTRY_FILE", classDir->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        // The recovery copies go to a temporary folder of this program's own.
        qputenv("TMPDIR", classDir->path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", classDir->filePath(QStringLiteral("data")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        qv::registerControlClasses();
        RegisterCardsLibrary();
        RegisterStandardControls();
        RegisterPascalScript();
        // As the program does it: the panels add the style control's group before the groups register.
        RegisterRichTextPanels();
        RegisterCardControlGroups();
        RegisterRichTextEditorService();
        RegisterRVXMLControl();
        form = new TMainForm;
        data = new Tdm(*form->MainConn);
        form->resize(1100, 760);
        form->show();
        LogInToDemo(*form);
    }
    static void TearDownTestSuite()
    {
        form->MdiArea->closeAllSubWindows();
        delete data;
        delete form;
        UnregisterRichTextPanels();
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes.push_back({kind, text});
            return answers.isEmpty() ? int(mrNo) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        answers.clear();
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SetMessageBoxHandler(nullptr);
    }

    QVariant value(const QString &sql, const QVariantList &values = {}) { return DemoValue(*form->MainConn, sql, values); }
    int articleType() { return value("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Article'").toInt(); }
    int pictureId(const QString &name)
    {
        return value("select i.IdInstance from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                     "where t.BaseTypeAlias = 'CardPicture' and i.InstanceName = :n",
                     {name})
            .toInt();
    }
    QString storedBody(int id, const QString &table)
    {
        return value(QStringLiteral("select s.%1 from %2 s join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib "
                                    "where a.BaseAttribAlias = 'Article.Body' and s.IdInstance = :i")
                         .arg(table == QLatin1String("MD_DStoreRvf") ? QStringLiteral("RvfText") : QStringLiteral("AttribValue"), table),
                     {id})
            .toString();
    }
    TfrmInstanceCard *open(int id)
    {
        TfrmInstanceCard *card = nullptr;
        const qvtest::CardVariableScope cardScope(card);
        const int opened = OpenInstanceCard(id, articleType(), false, [](bool, bool) { return true; }, nullptr, &card);
        EXPECT_EQ(opened, id);
        return card;
    }
    static TZRRVXMLControl *body(TfrmInstanceCard *card)
    {
        return card ? qobject_cast<TZRRVXMLControl *>(card->FindAttribControl(QStringLiteral("Article.Body"), false)) : nullptr;
    }
    QStringList boxTexts()
    {
        QStringList texts;
        for (const Box &b : boxes)
            texts << b.text;
        boxes.clear();
        return texts;
    }
    // The document of a stored text read as the control's view reads it, with its load result.
    static RvXmlReadResult readText(RvEdit &view, const RvStyleSheet &sheet, const QString &text)
    {
        auto *doc = new RvDocument(&view);
        doc->setStyleSheet(sheet);
        view.setRvDocument(doc);
        RvXmlReadOptions read = RVAttributeReadOptions(&view);
        qv::setPanelControlReadHook(read, &view);
        return rvxmlReadText(*doc, text, read);
    }

    static inline std::unique_ptr<QTemporaryDir> classDir;
    static inline TMainForm *form = nullptr;
    static inline Tdm *data = nullptr;
    std::vector<Box> boxes;
    QList<int> answers;
};

// The generator of the demo texts (run by hand with QV_PRINT_DEMO_RICHTEXT=1): the style text, both bodies
// and their HTML as the demo stores them.
TEST_F(RVXMLControlDemo, PrintDemoTexts)
{
    if (qEnvironmentVariableIsEmpty("QV_PRINT_DEMO_RICHTEXT"))
        GTEST_SKIP() << "generator of the demo texts";
    TfrmInstanceCard *card = open(7);
    ASSERT_NE(body(card), nullptr);
    const RvStyleSheet sheet = body(card)->StyleSheet();
    auto panelData = [](qv::TRVFPanelControl &panel) {
        return panel.GetXMLText(1).toHtmlEscaped().replace(u'"', QStringLiteral("&quot;"));
    };
    qv::TRVFTextControl note;
    note.setObjName(QStringLiteral("Врезка"));
    note.setObjText(QStringLiteral("<div class=\"note\">Материал подготовлен по сообщениям пресс-служб.</div>"));
    qv::TRVFTopicControl toc;
    toc.setObjName(QStringLiteral("Содержание"));
    toc.setObjRang(2);
    const QString input = qEnvironmentVariable("QV_PRINT_DEMO_RICHTEXT_INPUT");
    QFile in(input);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("{note}"), panelData(note)).replace(QStringLiteral("{toc}"), panelData(toc));
    RvEdit view;
    const RvXmlReadResult result = readText(view, sheet, text);
    EXPECT_TRUE(result.warnings.isEmpty() && !result.partlyRead) << result.unknown.join(u' ').toStdString();
    RvXmlWriteOptions write;
    write.withPictureData = false;
    qv::setPanelControlWriteHook(write);
    const QString stored = rvxmlWriteText(*view.rvDocument(), write);
    const QString html = RvHtmlBody(*view.rvDocument(), data->GetConverterSettings());
    printf("STORED:\n%s\nHTML:\n%s\n", qPrintable(stored), qPrintable(html));
}

// Both demo texts show on the article card with the linked style and pictures, without a warning, and the
// stored HTML is what the converter makes of the stored text.
TEST_F(RVXMLControlDemo, TheDemoTextsShowOnTheArticleCard)
{
    const int pictures[] = {pictureId(QStringLiteral("Восход (JPEG)")), pictureId(QStringLiteral("Ёлка (GIF)"))};
    int n = 0;
    for (int id : {7, 8}) {
        SCOPED_TRACE(id);
        TfrmInstanceCard *card = open(id);
        TZRRVXMLControl *control = body(card);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(boxTexts().isEmpty());
        EXPECT_FALSE(card->DefaultLayout);
        ASSERT_NE(control->StyleControl(), nullptr);
        EXPECT_EQ(control->StyleControl()->GetCount(), 1);
        ASSERT_NE(control->GraphicControl(), nullptr);
        EXPECT_GE(control->GraphicControl()->IndexOfValue(pictures[n]), 0);
        EXPECT_FALSE(control->StyleSheet().ListStyles.isEmpty());
        EXPECT_EQ(control->GetValue().toString(), storedBody(id, QStringLiteral("MD_DStoreRvf")));
        EXPECT_FALSE(control->GetModified());
        EXPECT_TRUE(control->ValueFreshlySet());
        // The view shows the text with the style of the style instance, its pictures fetched by id.
        RvDocument *doc = control->View()->rvDocument();
        EXPECT_EQ(doc->styleSheet().TextStyles, control->StyleSheet().TextStyles);
        EXPECT_FALSE(control->View()->toPlainText().trimmed().isEmpty());
        // Placeholders show the card's values, also of attributes loaded after the text.
        EXPECT_TRUE(control->View()->toPlainText().contains(
            qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false))->GetStringValue()));
        EXPECT_TRUE(control->View()->toPlainText().contains(
            qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Lead"), false))
                ->GetStringValue()));
        int picturesShown = 0;
        rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            if (item.kind == RvItemKind::Picture && !doc->pictureData(item.id).isEmpty())
                ++picturesShown;
            return true;
        });
        EXPECT_EQ(picturesShown, 1);
        // The placeholders know the card's instance.
        ASSERT_FALSE(doc->placeholders().isEmpty());
        for (QObject *object : doc->placeholders()) {
            if (auto *p = qobject_cast<TQELRVAttribute *>(object)) {
                EXPECT_EQ(p->IdInstance, id);
            }
        }
        // The stored text reads with no warning; the stored HTML is the converter's.
        RvEdit view;
        const RvXmlReadResult result = readText(view, control->StyleSheet(), control->ValueText());
        EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.size();
        EXPECT_FALSE(result.partlyRead) << result.unknown.join(u' ').toStdString();
        EXPECT_EQ(control->HTMLText(), QString());
        EXPECT_EQ(control->RichHtmlText(), storedBody(id, QStringLiteral("MD_DStoreText")));
        if (id == 7)
            qvtest::saveScreenshot(form, QStringLiteral("rvxmlcontrol-article-card"));
        ++n;
    }
    EXPECT_TRUE(boxTexts().isEmpty());
}

// SetValue loads the style of the linked instance before the content; a style linked later loads both.
TEST_F(RVXMLControlDemo, AStyleLinkedLaterLoadsStyleAndContent)
{
    TfrmInstanceCard *card = open(8);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    TZRDerivedControl *style = control->StyleControl();
    ASSERT_NE(style, nullptr);
    const int styleId = style->DerivedValue(0);
    const QString styleName = style->DerivedName(0);
    ASSERT_GT(styleId, 0);
    const QString shown = control->View()->toPlainText();
    ASSERT_FALSE(shown.trimmed().isEmpty());

    style->Clear();
    ASSERT_EQ(style->GetCount(), 0);
    style->Change();
    EXPECT_TRUE(control->StyleSheet().TextStyles.isEmpty());
    EXPECT_TRUE(control->View()->toPlainText().trimmed().isEmpty());
    // A value arriving while no style is linked waits for the style.
    control->SetValue(control->ValueText());
    EXPECT_TRUE(control->View()->toPlainText().trimmed().isEmpty());

    style->AddNewDerived(styleId, styleName);
    EXPECT_FALSE(control->StyleSheet().TextStyles.isEmpty());
    EXPECT_EQ(control->View()->toPlainText(), shown);
    EXPECT_TRUE(boxTexts().isEmpty());

    // Without a style control the view uses one default text and paragraph style.
    control->SetStyleControl(nullptr);
    control->SetValue(QStringLiteral("<rvxml version=\"1\"><document stringtags=\"1\"><p><text>Без стиля</text></p></document></rvxml>"));
    EXPECT_EQ(control->StyleSheet().TextStyles.size(), 1);
    EXPECT_EQ(control->View()->toPlainText(), QStringLiteral("Без стиля"));
    // Opening the editor then refuses.
    control->SetValue(QVariant());
    QCoreApplication::postEvent(control, new QEvent(QEvent::Type(QEvent::User + TZRRVXMLControl::OpenEditorMessage)));
    QCoreApplication::sendPostedEvents(control);
    EXPECT_EQ(boxTexts(), QStringList{"Не указано свойство StyleControl"});
    control->SetStyleControl(style);
}

// The editor's requests are answered from the card, the values it hands back go to the card's controls.
TEST_F(RVXMLControlDemo, RequestsAndValuesGoThroughTheCard)
{
    TfrmInstanceCard *card = open(7);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    const int picture = pictureId(QStringLiteral("Ёлка (GIF)"));
    auto ask = [&](int kind, QVariant value, qint64 id, const QString &alias = QString()) {
        control->AnswerRequest(kind, value, id, alias);
        return std::make_pair(value, id);
    };
    EXPECT_EQ(ask(1, {}, 0).second, 7);
    EXPECT_EQ(ask(3, {}, 0).second, articleType());
    EXPECT_EQ(ask(5, {}, 0, QStringLiteral("Article.Title")).first.value<QObject *>(),
              card->FindAttribControl(QStringLiteral("Article.Title"), false));
    EXPECT_EQ(ask(5, {}, 0, QStringLiteral("No.Such")).first.value<QObject *>(), nullptr);
    QByteArray bytes;
    data->GetAttributeValueBytes(picture, QStringLiteral("CardPicture.Image"), bytes);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(ask(0, {}, picture).first.toByteArray(), bytes);
    // Content of another instance: its stored text (the attribute's value is HTML with the converter on).
    EXPECT_EQ(ask(2, {}, 8).first.toString(), storedBody(8, QStringLiteral("MD_DStoreRvf")));

    // Pictures: the announcement clears the links, a picture is linked once.
    TZRDerivedControl *pictures = control->GraphicControl();
    ASSERT_GT(pictures->GetCount(), 0);
    EXPECT_TRUE(pictures->GetReadOnly());
    auto take = [&](int kind, QVariant value, qint64 id, const QString &alias = QString()) {
        control->TakeValues(kind, value, id, alias);
    };
    take(0, {}, AnnounceMark);
    EXPECT_EQ(pictures->GetCount(), 0);
    EXPECT_TRUE(pictures->GetModified());
    take(0, {}, picture);
    take(0, {}, picture);
    EXPECT_EQ(pictures->GetCount(), 1);
    EXPECT_EQ(pictures->DerivedValue(0), picture);

    // Related attributes: the same, with the name from the card.
    auto *authors = qobject_cast<TZRDerivedControl *>(card->FindAttribControl(QStringLiteral("Article.Authors"), true));
    ASSERT_NE(authors, nullptr);
    take(4, {}, AnnounceMark, QStringLiteral("Article.Authors"));
    EXPECT_EQ(authors->GetCount(), 0);
    take(4, QStringLiteral("4"), 0, QStringLiteral("Article.Authors"));
    take(4, 4, 0, QStringLiteral("Article.Authors"));
    take(4, QStringLiteral("нет"), 0, QStringLiteral("Article.Authors"));
    ASSERT_EQ(authors->GetCount(), 1);
    EXPECT_EQ(authors->DerivedName(0), QStringLiteral("Иванова Мария Петровна"));

    // Base attributes take the value unless it is the announcement.
    auto *title = qobject_cast<TZRAttributeControl *>(card->FindAttribControl(QStringLiteral("Article.Title"), false));
    const QVariant before = title->GetValue();
    take(4, {}, AnnounceMark, QStringLiteral("Article.Title"));
    EXPECT_EQ(title->GetValue(), before);
    take(4, QStringLiteral("Новый заголовок"), 0, QStringLiteral("Article.Title"));
    EXPECT_EQ(title->GetValue().toString(), QStringLiteral("Новый заголовок"));
    EXPECT_TRUE(boxTexts().isEmpty());
}

// The recovery copy of the editor's saves: named by the instance, or by the control while the instance is
// new; moved when the instance gets its id, kept by a failed save, deleted by a successful one.
TEST_F(RVXMLControlDemo, TheRecoveryCopyFollowsTheInstance)
{
    const QString text =
        QStringLiteral("<rvxml version=\"1\"><document stringtags=\"1\"><p><text>Черновик</text></p></document></rvxml>");
    TfrmInstanceCard *existing = open(7);
    ASSERT_NE(body(existing), nullptr);
    // The folder of the copies made on this server, database and login.
    const rvrecovery::Origin origin{QStringLiteral("%1,%2").arg(qvtest::database().host).arg(qvtest::database().port),
                                    qvtest::database().name, qvtest::database().user};
    const QDir copies(rvrecovery::folderOf(origin));
    EXPECT_EQ(body(existing)->RecoveryFileName(), copies.filePath(QStringLiteral("7_Article.Body.xml")));

    TfrmInstanceCard *first = open(0);
    TfrmInstanceCard *second = open(0);
    ASSERT_TRUE(first && second);
    TZRRVXMLControl *a = body(first);
    TZRRVXMLControl *b = body(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->RecoveryFileName(), b->RecoveryFileName());
    for (TZRRVXMLControl *c : {a, b}) {
        EXPECT_EQ(QFileInfo(c->RecoveryFileName()).absolutePath(), copies.absolutePath());
        EXPECT_FALSE(QFileInfo(c->RecoveryFileName()).fileName().startsWith(QStringLiteral("0_")));
        EXPECT_TRUE(QFileInfo(c->RecoveryFileName()).fileName().endsWith(QStringLiteral("_Article.Body.xml")));
    }

    // The editor's save leaves the copy and the value.
    a->EditorSaved(text, 0, QStringLiteral("<p>Черновик</p>"));
    a->EditorSaved(QString(), 1, QString());
    EXPECT_TRUE(QFileInfo::exists(a->RecoveryFileName()));
    EXPECT_FALSE(QFileInfo::exists(b->RecoveryFileName()));
    EXPECT_EQ(a->ValueText(), text);
    EXPECT_EQ(a->HTMLText(), QStringLiteral("<p>Черновик</p>"));
    EXPECT_TRUE(a->GetModified());
    EXPECT_TRUE(first->Modified);

    // The other new card is not offered the copy: its editor opens straight away (with a style linked).
    TZRDerivedControl *style = body(existing)->StyleControl();
    b->StyleControl()->AddNewDerived(style->DerivedValue(0), style->DerivedName(0));
    b->SetValue(QVariant());
    qvtest::whenModalShown([](QWidget *modal) { modal->close(); });
    b->OpenEditor();
    EXPECT_TRUE(boxTexts().isEmpty());

    // A failed save (the title is required) keeps the copy.
    const QString newName = a->RecoveryFileName();
    EXPECT_THROW(first->SaveValues(), qv::Exception);
    EXPECT_TRUE(QFileInfo::exists(newName));
    // A successful one moves it to the new id, then deletes it.
    qobject_cast<TZRAttributeControl *>(first->FindAttribControl(QStringLiteral("Article.Title"), false))
        ->SetNewValue(QStringLiteral("Черновик статьи"));
    auto *rubric = qobject_cast<TZRDerivedControl *>(first->FindAttribControl(QStringLiteral("Article.Rubric"), true));
    ASSERT_NE(rubric, nullptr);
    rubric->AddNewDerived(1, QStringLiteral("Новости"));
    first->SaveValues();
    ASSERT_GT(first->IdInstance, 0);
    EXPECT_EQ(a->RecoveryFileName(),
              copies.filePath(QString::number(first->IdInstance) + QStringLiteral("_Article.Body.xml")));
    EXPECT_FALSE(QFileInfo::exists(newName));
    EXPECT_FALSE(QFileInfo::exists(a->RecoveryFileName()));
    EXPECT_EQ(storedBody(first->IdInstance, QStringLiteral("MD_DStoreRvf")), text);

    // SetIdInstance moves an existing copy.
    TZRRVXMLControl *c = body(existing);
    c->EditorSaved(text, 0, QString());
    const QString seven = c->RecoveryFileName();
    ASSERT_TRUE(QFileInfo::exists(seven));
    c->SetIdInstance(99999);
    EXPECT_FALSE(QFileInfo::exists(seven));
    EXPECT_TRUE(QFileInfo::exists(c->RecoveryFileName()));
    c->AfterSave();
    EXPECT_FALSE(QFileInfo::exists(c->RecoveryFileName()));
    c->SetIdInstance(7);

    // After a fresh load the copy is offered: Cancel opens nothing, No deletes it.
    c->SetValue(text);
    {
        QFile f(seven);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<rvxml version=\"1\"/>");
    }
    answers = {mrCancel};
    c->OpenEditor();
    QStringList asked = boxTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Обнаружена сохраненная версия текста от "))) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().endsWith(QStringLiteral("\nВосстановить сохраненную версию?")));
    EXPECT_TRUE(QFileInfo::exists(seven));
    answers = {mrNo};
    qvtest::whenModalShown([](QWidget *modal) { modal->close(); });
    c->OpenEditor();
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(seven));
    // The editor was opened once since the load: no more question.
    EXPECT_FALSE(c->ValueFreshlySet());

    // A copy that cannot be written is a warning; the value is taken all the same.
    // (a folder where the file should be)
    ASSERT_TRUE(QDir().mkpath(c->RecoveryFileName()));
    c->EditorSaved(text, 0, QString());
    QDir().rmdir(c->RecoveryFileName());
    asked = boxTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Не удалось сохранить резервную копию текста"))) << asked.first().toStdString();
    EXPECT_EQ(c->ValueText(), text);
}

// A value set without the editor (a script, a preset) gets its HTML from the converter when the card saves.
TEST_F(RVXMLControlDemo, AValueSetByAScriptIsStoredWithItsHtml)
{
    TfrmInstanceCard *card = open(9);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    ASSERT_FALSE(control->ConverterSettings().isEmpty());
    const QString text = QStringLiteral("<rvxml version=\"1\"><document stringtags=\"1\"><p><text>Город за неделю</text></p>"
                                        "</document></rvxml>");
    QMetaObject::invokeMethod(control, "SetValue", Q_ARG(QVariant, QVariant(text)));
    control->SetNewValue(text);
    EXPECT_TRUE(control->GetModified());
    EXPECT_TRUE(control->HTMLText().isEmpty());
    card->SaveValues();
    const QString html = storedBody(9, QStringLiteral("MD_DStoreText"));
    EXPECT_TRUE(html.contains(QStringLiteral("Город за неделю"))) << html.toStdString();
    EXPECT_EQ(html, control->HTMLText());
    EXPECT_EQ(storedBody(9, QStringLiteral("MD_DStoreRvf")), text);
    EXPECT_TRUE(boxTexts().isEmpty());
}

// End to end: the article's text edited in the editor opened from the card, a placeholder and a picture
// inserted, the editor and the card saved, the card loaded again.
TEST_F(RVXMLControlDemo, AnArticleEditedInTheEditorReadsBackAsSaved)
{
    const int id = 8;
    const int picture = pictureId(QStringLiteral("Восход (JPEG)"));
    TfrmInstanceCard *card = open(id);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    QByteArray bytes;
    data->GetAttributeValueBytes(picture, QStringLiteral("CardPicture.Image"), bytes);
    QString savedDump;
    bool edited = false;
    QTimer::singleShot(0, [&] {
        TfmQELRVXMLEdit *editor = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *e = qobject_cast<TfmQELRVXMLEdit *>(w); e && e->isVisible())
                editor = e;
        if (!editor) {
            ADD_FAILURE() << "the editor did not open";
            return;
        }
        RvEdit *edit = editor->Editor();
        edit->moveCursor(QTextCursor::End);
        EXPECT_TRUE(editor->InsertRVXML(QStringLiteral(
            "<rvxml version=\"1\"><customdata><TZRRVBaseAttribute AttribAlias=\"Article.Lead\"/></customdata>"
            "<document stringtags=\"1\"><p><text dataindex=\"0\">Анонс</text></p></document></rvxml>")));
        RvNewItem item = edit->rvDocument()->newItem(RvItemKind::Picture);
        item.continuesLine = true;
        item.pictureData = bytes;
        item.tag = SetTagValue(QString(), 0, QString::number(picture));
        edit->insertItem(item);
        editor->showNormal();
        editor->resize(1000, 720);
        edit->moveCursor(QTextCursor::Start);
        edit->scrollToItem(edit->caretItem().id);
        QCoreApplication::processEvents();
        qvtest::saveScreenshot(editor, QStringLiteral("rvxmlcontrol-editor"));
        editor->Save();
        savedDump = edit->rvDocument()->dump();
        edited = true;
        editor->close();
    });
    // A double click on the view opens the editor.
    QWidget *viewport = control->View()->viewport();
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
    QCoreApplication::sendPostedEvents(control);
    ASSERT_TRUE(edited);
    EXPECT_TRUE(control->GetModified());
    EXPECT_FALSE(control->ValueFreshlySet());
    EXPECT_GE(control->GraphicControl()->IndexOfValue(picture), 0);
    EXPECT_FALSE(control->HTMLText().isEmpty());
    card->SaveValues();
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(control->RecoveryFileName()));

    // Loaded again: the same text and document, HTML that parses, the picture linked.
    const QString stored = storedBody(id, QStringLiteral("MD_DStoreRvf"));
    card->LoadValues();
    EXPECT_EQ(control->ValueText(), stored);
    RvEdit view;
    const RvXmlReadResult result = readText(view, control->StyleSheet(), stored);
    EXPECT_TRUE(result.warnings.isEmpty() && !result.partlyRead);
    EXPECT_EQ(control->View()->rvDocument()->dump(), savedDump);
    EXPECT_TRUE(control->View()->toPlainText().contains(QStringLiteral("Биологи описали")));
    const QString html = storedBody(id, QStringLiteral("MD_DStoreText"));
    RvEdit parsed;
    parsed.setRvDocument(new RvDocument(&parsed));
    EXPECT_TRUE(parsed.insertHtml(html)) << html.toStdString();
    EXPECT_TRUE(parsed.toPlainText().contains(QStringLiteral("Экспедиция обнаружила"))) << parsed.toPlainText().toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("/pictures/%1").arg(picture))) << html.toStdString();
    EXPECT_EQ(value("select count(*) from MD_DerivedAttrInstances d join MD_DerivedAttribs a on a.IdDerivedAttrib = "
                    "d.IdDerivedAttrib where a.DerivedAttribAlias = 'Article.Pictures' and d.IdInstance = :i and "
                    "d.IdDerivedInstance = :p",
                    {id, picture})
                  .toInt(),
              1);
    EXPECT_TRUE(boxTexts().isEmpty());
}

// The style edited on the style's card reaches the article's text: the card of the linked style instance
// holds the text the article's control reads its sheet from, and a saved change shows on the next card.
TEST_F(RVXMLControlDemo, AStyleSavedOnItsCardIsTheArticlesNextStyle)
{
    TfrmInstanceCard *article = open(7);
    TZRRVXMLControl *control = body(article);
    ASSERT_NE(control, nullptr);
    const int style = control->StyleControl()->DerivedValue(0);
    const int styleType = value("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Style'").toInt();
    TfrmInstanceCard *styleCard = nullptr;
    const qvtest::CardVariableScope styleCardScope(styleCard);
    ASSERT_EQ(OpenInstanceCard(style, styleType, false, [](bool, bool) { return false; }, nullptr, &styleCard), style);
    auto *styleControl = qobject_cast<TZRRVStyleControl *>(styleCard->FindAttribControl(QStringLiteral("Style.Body"), false));
    ASSERT_NE(styleControl, nullptr);
    QObject loaded;
    LoadRVStyle(&loaded, styleControl->GetValue().toString());
    ASSERT_NE(RVStyleSheetOf(&loaded), nullptr);
    EXPECT_EQ(RVStyleSheetOf(&loaded)->TextStyles, control->StyleSheet().TextStyles);
    EXPECT_EQ(RVStyleSheetOf(&loaded)->ListStyles.size(), control->StyleSheet().ListStyles.size());

    // A larger normal text, saved on the style's card.
    RvStyleSheet bigger = *RVStyleSheetOf(&loaded);
    bigger.TextStyles[0].SpecialSize = 12;
    styleControl->SetNewValue(rvxmlWriteStyles(bigger));
    styleCard->SaveValues();
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::processEvents();

    TZRRVXMLControl *again = body(open(7));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->StyleSheet().TextStyles.value(0).SpecialSize, 12);
    EXPECT_FALSE(again->View()->toPlainText().trimmed().isEmpty());
    EXPECT_TRUE(boxTexts().isEmpty());
}

// Types text key by key (the test library's own typing takes ASCII only).
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The editor window that the card opened (nullptr when none shows).
TfmQELRVXMLEdit *shownEditor()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TfmQELRVXMLEdit *>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// Opens the card's text editor by a double click on the view and runs edit in it.
void editInEditor(TZRRVXMLControl *control, const std::function<void(TfmQELRVXMLEdit *)> &edit)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        TfmQELRVXMLEdit *editor = shownEditor();
        if (!editor) {
            ADD_FAILURE() << "the editor did not open";
            return;
        }
        edit(editor);
        ran = true;
        editor->close();
    });
    QWidget *viewport = control->View()->viewport();
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &click);
    QCoreApplication::sendPostedEvents(control);
    EXPECT_TRUE(ran);
}

// From the card: the demo article's text opened in the editor, a picture and a fragment of a table pasted
// from another document, linked instances picked in placeholders of a multiple relation, the editor and
// the card saved, the card closed and opened again: everything is there, in the text and in the links.
TEST_F(RVXMLControlDemo, PastedPicturesTablesAndMultipleLinksSurviveSavingTheCard)
{
    const int id = 7;
    const QList<int> authors = [this] {
        QList<int> ids;
        for (const QString &name : {QStringLiteral("Иванова Мария Петровна"), QStringLiteral("Петров Сергей Николаевич")})
            ids << value("select i.IdInstance from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                         "where t.BaseTypeAlias = 'Author' and i.InstanceName = :n",
                         {name})
                       .toInt();
        return ids;
    }();
    ASSERT_GT(authors.at(0), 0);
    ASSERT_GT(authors.at(1), 0);
    const int picturesBefore = value("select count(*) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = "
                                     "i.IdBaseType where t.BaseTypeAlias = 'CardPicture'")
                                   .toInt();
    TfrmInstanceCard *card = open(id);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);

    // The picture list stands in for the user's choice of an author in each placeholder.
    auto savedSelect = NeighbourServices().SelectOneInstance;
    QList<int> picks = authors;
    NeighbourServices().SelectOneInstance = [&picks](int, const QString &, const QString &, int, int &chosen) {
        if (picks.isEmpty())
            return false;
        chosen = picks.takeFirst();
        return true;
    };
    const auto restore = qScopeGuard([&] { NeighbourServices().SelectOneInstance = savedSelect; });
    QString pictureCardTitle;
    editInEditor(control, [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        typeText(edit, QStringLiteral("Снимок: "));
        auto *picture = new QMimeData;
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        picture->setImageData(image);
        QGuiApplication::clipboard()->setMimeData(picture);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Return);
        auto *table = new QMimeData;
        table->setHtml(QStringLiteral("<table border=\"1\"><tr><td>Ячейка один</td><td>Ячейка два</td></tr>"
                                      "<tr><td>Ячейка три</td><td>Ячейка четыре</td></tr></table>"));
        QGuiApplication::clipboard()->setMimeData(table);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        // Two placeholders of the multiple relation "Авторы", one per group, as a stored fragment brings them.
        ASSERT_TRUE(editor->InsertRVXML(QStringLiteral(
            "<rvxml version=\"1\"><customdata>"
            "<TZRRVDerivedAttribute AttribAlias=\"Article.Authors\" DisplayAlias=\"InstanceName\" Group=\"Первый\"/>"
            "<TZRRVDerivedAttribute AttribAlias=\"Article.Authors\" DisplayAlias=\"InstanceName\" Group=\"Второй\"/>"
            "</customdata><document stringtags=\"1\"><p><text>Авторы: </text><text dataindex=\"0\">Первый</text>"
            "<text>, </text><text dataindex=\"1\">Второй</text></p></document></rvxml>")));
        QList<TQELRVAttribute *> placeholders;
        for (QObject *o : edit->rvDocument()->placeholders())
            if (auto *p = qobject_cast<TZRRVDerivedAttribute *>(o); p && p->attribAlias() == QLatin1String("Article.Authors"))
                placeholders << p;
        ASSERT_EQ(placeholders.size(), 2);
        for (TQELRVAttribute *p : placeholders) {
            ASSERT_TRUE(qobject_cast<TZRRVDerivedAttribute *>(p)->Multiple);
            // A click in the placeholder's text (the caret stands after the inserted text, after both).
            const RvItem item = edit->rvDocument()->findItem(p->Items.first());
            QTextCursor inside(edit->document());
            inside.setPosition(item.position + 1);
            const QPoint point = edit->cursorRect(inside).center();
            ASSERT_TRUE(edit->viewport()->rect().contains(point));
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, point);
            ASSERT_EQ(editor->PlaceholderAtCaret(), p);
            editor->EditAttributeAction()->trigger();
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(picks.isEmpty());
        // Saving stores the new picture: its card opens, the user names it and presses OK.
        qvtest::whenModalShown([&](QWidget *modal) {
            pictureCardTitle = modal->windowTitle();
            TfrmInstanceCard *pictureCard = modal->findChild<TfrmInstanceCard *>();
            ASSERT_NE(pictureCard, nullptr);
            auto *title = qobject_cast<TZRAttributeControl *>(pictureCard->FindAttribControl(QStringLiteral("CardPicture.Title"), false));
            ASSERT_NE(title, nullptr);
            title->SetNewValue(QStringLiteral("Вставленный снимок"));
            pictureCard->aOk->trigger();
        });
        editor->SaveAction()->trigger();
        editor->showNormal();
        editor->resize(1000, 720);
        edit->moveCursor(QTextCursor::End);
        edit->ensureCursorVisible();
        QCoreApplication::processEvents();
        qvtest::saveScreenshot(editor, QStringLiteral("rvxmlcontrol-pasted"));
    });
    EXPECT_FALSE(pictureCardTitle.isEmpty()) << "no card stored the pasted picture";
    // The card of the new picture says what it is, as every new instance's card does.
    EXPECT_EQ(pictureCardTitle, QStringLiteral("Картинка - Новый объект"));
    EXPECT_TRUE(control->GetModified());
    card->aApply->trigger();
    { const QStringList asked = boxTexts(); EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString(); }
    const int stored = value("select max(i.IdInstance) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = "
                             "i.IdBaseType where t.BaseTypeAlias = 'CardPicture'")
                           .toInt();
    EXPECT_EQ(value("select count(*) from MD_Instances i join MD_BaseTypes t on t.IdBaseType = i.IdBaseType "
                    "where t.BaseTypeAlias = 'CardPicture'")
                  .toInt(),
              picturesBefore + 1);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Opened again.
    card = open(id);
    control = body(card);
    ASSERT_NE(control, nullptr);
    const QString text = control->View()->toPlainText();
    for (const QString &part : {QStringLiteral("Снимок: "), QStringLiteral("Ячейка один"), QStringLiteral("Ячейка четыре"),
                                QStringLiteral("Иванова Мария Петровна"), QStringLiteral("Петров Сергей Николаевич")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in " << text.toStdString();
    QList<qint64> pictureIds;
    bool table = false;
    RvDocument *doc = control->View()->rvDocument();
    rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture)
            pictureIds << GetTagValue(doc->itemTag(item), 0).toLongLong();
        table = table || item.kind == RvItemKind::Table;
        return true;
    });
    EXPECT_TRUE(pictureIds.contains(stored)) << "pictures in the text: " << QVariant::fromValue(pictureIds).toString().toStdString();
    EXPECT_TRUE(table);
    EXPECT_GE(control->GraphicControl()->IndexOfValue(stored), 0);
    EXPECT_EQ(value("select count(*) from MD_DerivedAttrInstances d join MD_DerivedAttribs a on a.IdDerivedAttrib = "
                    "d.IdDerivedAttrib where a.DerivedAttribAlias = 'Article.Pictures' and d.IdInstance = :i and "
                    "d.IdDerivedInstance = :p",
                    {id, stored})
                  .toInt(),
              1);
    QByteArray bytes;
    data->GetAttributeValueBytes(stored, QStringLiteral("CardPicture.Image"), bytes);
    EXPECT_FALSE(QImage::fromData(bytes).isNull()) << "the stored picture has no image";
    QList<int> linked;
    for (int author : authors)
        linked << value("select count(*) from MD_DerivedAttrInstances d join MD_DerivedAttribs a on a.IdDerivedAttrib = "
                        "d.IdDerivedAttrib where a.DerivedAttribAlias = 'Article.Authors' and d.IdInstance = :i and "
                        "d.IdDerivedInstance = :p",
                        {id, author})
                      .toInt();
    EXPECT_EQ(linked, (QList<int>{1, 1}));
    EXPECT_TRUE(boxTexts().isEmpty());
}

// The recovery copy lives in the user's own folder (0700) as a private file (0600); a link or another
// user's file put under its name before the editor opens is neither offered, nor read, nor written
// through.
TEST_F(RVXMLControlDemo, ARecoveryCopyPlantedByAnotherUserIsIgnoredAndNeverWrittenThrough)
{
    QTemporaryDir victimDir;
    const QString victim = victimDir.filePath(QStringLiteral("victim.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("IMPORTANT VICTIM DATA");
    }
    TfrmInstanceCard *card = open(7);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    const QString recovery = control->RecoveryFileName();
    const auto cleanUp = qScopeGuard([&recovery] { QFile::remove(recovery); });
    ASSERT_TRUE(QDir().mkpath(QFileInfo(recovery).absolutePath()));
    // The folder may be left open by whoever made it: the program closes it.
    ASSERT_TRUE(QFile::setPermissions(QFileInfo(recovery).absolutePath(), QFileDevice::Permissions(0x7777)));
    // The old shared place holds a planted copy too: it is no longer looked at.
    const QString oldPlace = QDir(QDir::tempPath()).filePath(QStringLiteral("7_Article.Body.xml"));
    const QString planted = QStringLiteral("<rvxml version=\"1\"><document stringtags=\"1\"><p><text>Подброшенный текст</text></p>"
                                           "</document></rvxml>");
    for (const QString &path : {recovery, oldPlace}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(planted.toUtf8());
        f.close();
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    control->SetValue(control->GetValue());
    QString shown;
    editInEditor(control, [&](TfmQELRVXMLEdit *editor) {
        shown = editor->Editor()->toPlainText();
        editor->Editor()->document()->setModified(false);
    });
    QStringList asked = boxTexts();
    ASSERT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
    EXPECT_FALSE(asked.first().startsWith(QStringLiteral("Обнаружена сохраненная версия"))) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(QDir::toNativeSeparators(recovery))) << asked.first().toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Подброшенный текст")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Запуск по расписанию")));

    // A link under the name: saving in the editor replaces the link with a private file of its own.
    QFile::remove(recovery);
    ASSERT_TRUE(QFile::link(victim, recovery));
    control->SetValue(control->GetValue());
    editInEditor(control, [&](TfmQELRVXMLEdit *editor) {
        typeText(editor->Editor(), QStringLiteral("Правка "));
        editor->SaveAction()->trigger();
    });
    asked = boxTexts();
    EXPECT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString(); // the link is named, not offered
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("IMPORTANT VICTIM DATA"));
    }
    const QFileInfo copy(recovery);
    EXPECT_FALSE(copy.isSymLink());
    EXPECT_TRUE(copy.isFile());
    const auto mode = [](const QString &path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(recovery), 0600);
    EXPECT_EQ(mode(QFileInfo(recovery).absolutePath()), 0700);
    EXPECT_TRUE(rvrecovery::read(recovery).value_or(QString()).contains(QStringLiteral("Правка ")));
    // Nothing is left in the shared temporary folder by the program.
    EXPECT_EQ(QFileInfo(oldPlace).ownerId(), 65534u);
    QFile::remove(oldPlace);

    // The own copy is offered next time.
    control->SetValue(control->GetValue());
    answers = {mrNo};
    editInEditor(control, [](TfmQELRVXMLEdit *editor) { editor->Editor()->document()->setModified(false); });
    asked = boxTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Обнаружена сохраненная версия"))) << asked.first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(recovery));
}

// A recovery copy belongs to the server, database and login it was made in. Two databases made from the
// demo hold the same article 7: a copy made in one is not offered in the other and stays; in its own it is
// offered with where it came from. A new instance's copy goes with its card when the card closes unsaved,
// and one that an ended program left goes when the editor next looks for copies.
TEST_F(RVXMLControlDemo, ARecoveryCopyIsOfferedOnlyInTheDatabaseItWasMadeIn)
{
    const qvtest::DatabaseInfo &db = qvtest::database();
    qvtest::DatabaseInfo other = db;
    other.name = db.name + QStringLiteral("_other");
    {
        qv::data::Connection admin;
        admin.setConnectionString(db.connectionString());
        admin.open();
        admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(other.name));
        admin.execute(QStringLiteral("create database %1 template %2")
                          .arg(other.name, qEnvironmentVariable("QV_DB_TEMPLATE", QStringLiteral("qv_template"))));
        qv::data::Connection filler;
        filler.setConnectionString(other.connectionString());
        filler.open();
        filler.execute(DemoScript());
    }
    const auto backHome = qScopeGuard([&] {
        form->MdiArea->closeAllSubWindows();
        LogInToDemo(*form);
        qv::data::Connection admin;
        admin.setConnectionString(db.connectionString());
        admin.open();
        admin.execute(QStringLiteral("drop database if exists %1 with (force)").arg(other.name));
    });
    const auto inDatabase = [&](const QString &name) {
        form->MdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LogInToDatabase(*form, name, db.user, db.password);
        ASSERT_EQ(value(QStringLiteral("select current_database()")).toString(), name);
    };

    // Made in the other database: typed in the editor and saved there, the card closed unsaved.
    ASSERT_NO_FATAL_FAILURE(inDatabase(other.name));
    TZRRVXMLControl *control = body(open(7));
    ASSERT_NE(control, nullptr);
    editInEditor(control, [](TfmQELRVXMLEdit *editor) {
        typeText(editor->Editor(), QStringLiteral("FROMDB2 "));
        editor->SaveAction()->trigger();
    });
    const QString copy = control->RecoveryFileName();
    ASSERT_TRUE(rvrecovery::read(copy).value_or(QString()).contains(QStringLiteral("FROMDB2")));
    const auto removeCopy = qScopeGuard([&copy] { rvrecovery::remove(copy); });
    // A new article's copy, and ones that programs left: one that has ended, this one (still running).
    TZRRVXMLControl *fresh = body(open(0));
    ASSERT_NE(fresh, nullptr);
    fresh->EditorSaved(QStringLiteral("<rvxml version=\"1\"/>"), 0, QString());
    const QString freshCopy = fresh->RecoveryFileName();
    ASSERT_TRUE(QFileInfo::exists(freshCopy));
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString folder = QFileInfo(copy).absolutePath();
    const QString orphan = QDir(folder).filePath(QStringLiteral("new%1-1_Article.Body.xml").arg(endedPid));
    const QString running =
        QDir(folder).filePath(QStringLiteral("new%1-999999_Article.Body.xml").arg(QCoreApplication::applicationPid()));
    rvrecovery::write(orphan, QStringLiteral("<rvxml version=\"1\"/>"));
    rvrecovery::write(running, QStringLiteral("<rvxml version=\"1\"/>"));
    const auto removeRunning = qScopeGuard([&running] { rvrecovery::remove(running); });
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(freshCopy)) << "a new article's copy outlived its card";
    EXPECT_TRUE(QFileInfo::exists(copy));
    boxTexts();

    // In the test's own database the same article offers nothing and shows its own text.
    ASSERT_NO_FATAL_FAILURE(inDatabase(db.name));
    control = body(open(7));
    ASSERT_NE(control, nullptr);
    QString shown;
    editInEditor(control, [&shown](TfmQELRVXMLEdit *editor) {
        shown = editor->Editor()->toPlainText();
        editor->Editor()->document()->setModified(false);
    });
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_FALSE(shown.contains(QStringLiteral("FROMDB2")));
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the other database's copy was removed";

    // Back in the other database it is offered, named by where it was made.
    ASSERT_NO_FATAL_FAILURE(inDatabase(other.name));
    control = body(open(7));
    ASSERT_NE(control, nullptr);
    answers = {mrYes, mrNo};
    editInEditor(control, [&shown](TfmQELRVXMLEdit *editor) {
        shown = editor->Editor()->toPlainText();
        editor->Editor()->document()->setModified(false);
    });
    const QStringList asked = boxTexts();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Обнаружена сохраненная версия текста от "))) << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("(сервер %1,%2, база данных %3, пользователь %4)\n")
                                           .arg(db.host)
                                           .arg(db.port)
                                           .arg(other.name, db.user)))
        << asked.first().toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("FROMDB2")));
    EXPECT_FALSE(QFileInfo::exists(orphan)) << "the copy of a program that ended stayed";
    EXPECT_TRUE(QFileInfo::exists(running));
}

// "Изображение..." and "Взять содержимое из..." let the user choose several instances: every chosen picture
// is inserted with its id, and the content of another article comes as its stored text, also with the
// converter on (the demo's setting), where the attribute's value is HTML.
TEST_F(RVXMLControlDemo, SeveralPicturesAndAnotherArticlesTextAreTakenFromTheCard)
{
    const QList<int> pictures{pictureId(QStringLiteral("Восход (JPEG)")), pictureId(QStringLiteral("Ёлка (GIF)"))};
    ASSERT_GT(pictures.at(0), 0);
    ASSERT_GT(pictures.at(1), 0);
    ASSERT_FALSE(data->GetConverterSettings().isEmpty());
    TfrmInstanceCard *card = open(7);
    TZRRVXMLControl *control = body(card);
    ASSERT_NE(control, nullptr);
    auto savedSelect = NeighbourServices().SelectInstances;
    QList<TChosenInstances> choices{{{QStringLiteral("Восход"), pictures.at(0)}, {QStringLiteral("Ёлка"), pictures.at(1)}},
                                    {{QStringLiteral("Статья"), 8}}};
    QList<bool> several;
    NeighbourServices().SelectInstances = [&](int, const QString &, const QString &, TChosenInstances &list, int, bool,
                                              bool multiSelect, int) {
        several << multiSelect;
        if (choices.isEmpty())
            return -1;
        list = choices.takeFirst();
        return 1;
    };
    const auto restore = qScopeGuard([&] { NeighbourServices().SelectInstances = savedSelect; });
    QList<qint64> inserted;
    QString text;
    editInEditor(control, [&](TfmQELRVXMLEdit *editor) {
        RvEdit *edit = editor->Editor();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        editor->StoredPictureAction()->trigger();
        RvDocument *doc = edit->rvDocument();
        rvWalkItems(doc->root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture)
                inserted << GetTagValue(doc->itemTag(item), 0).toLongLong();
            return true;
        });
        QTest::keyClick(edit, Qt::Key_Return);
        editor->TakeContentAction()->trigger();
        text = edit->toPlainText();
        edit->document()->setModified(false);
    });
    EXPECT_EQ(several, (QList<bool>{true, true}));
    // The article's own picture, then both chosen ones.
    EXPECT_EQ(inserted.mid(inserted.size() - 2), (QList<qint64>{pictures.at(0), pictures.at(1)})) << inserted.size();
    EXPECT_TRUE(text.contains(QStringLiteral("Экспедиция обнаружила рыбу"))) << text.toStdString();
    const QStringList asked = boxTexts();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

// A style as the user edits it on the style's card: the class of the first font style typed into its
// cell, the card applied. With the converter on, the value stored is the CSS of the styles and the style
// text is kept beside it; the style's card, the article's text and every reader of the value by
// instance read the style text back, not the CSS.
TEST_F(RVXMLControlDemo, AStyleEditedOnItsCardIsStoredAsCssWithItsStyleTextBeside)
{
    TZRRVXMLControl *articleBody = body(open(7));
    ASSERT_NE(articleBody, nullptr);
    const int style = articleBody->StyleControl()->DerivedValue(0);
    ASSERT_GT(style, 0);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const int styleType = value("select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Style'").toInt();
    const auto openStyle = [&] {
        TfrmInstanceCard *card = nullptr;
        const qvtest::CardVariableScope cardScope(card);
        EXPECT_EQ(OpenInstanceCard(style, styleType, false, [](bool, bool) { return false; }, nullptr, &card), style);
        return card;
    };
    TfrmInstanceCard *styleCard = openStyle();
    ASSERT_NE(styleCard, nullptr);
    auto *control = qobject_cast<TZRRVStyleControl *>(styleCard->FindAttribControl(QStringLiteral("Style.Body"), false));
    ASSERT_NE(control, nullptr);
    TQELRVStyleEdit *edit = control->StyleEdit();
    ASSERT_NE(edit, nullptr);
    QToolButton *fontPage = nullptr;
    for (QToolButton *button : edit->findChildren<QToolButton *>())
        if (button->text() == QStringLiteral("Шрифт"))
            fontPage = button;
    ASSERT_NE(fontPage, nullptr);
    QTest::mouseClick(fontPage, Qt::LeftButton);
    auto *tree = edit->findChild<QTreeWidget *>(QStringLiteral("FontTree"));
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem *first = tree->topLevelItem(0);
    // A click on the class cell of the first style, then F2 edits that cell.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(tree->header()->sectionViewportPosition(1) + 5, tree->visualItemRect(first).center().y()));
    ASSERT_EQ(tree->currentItem(), first);
    ASSERT_EQ(tree->currentColumn(), 1);
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit *cell = nullptr;
    for (QLineEdit *line : tree->viewport()->findChildren<QLineEdit *>())
        if (line->isVisible())
            cell = line;
    ASSERT_NE(cell, nullptr) << "F2 opened no editor in the cell";
    QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(cell, QStringLiteral("lead"));
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents(); // the cell commits its text on the next turn
    ASSERT_EQ(first->text(1), QStringLiteral("lead")) << first->text(0).toStdString();
    ASSERT_TRUE(control->GetModified());
    styleCard->aApply->trigger();
    { const QStringList asked = boxTexts(); ASSERT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString(); }

    const auto stored = [&](const char *table, const char *column) {
        return value(QStringLiteral("select s.%1 from %2 s join MD_BaseAttribs a on a.IdBaseAttrib = s.IdBaseAttrib "
                                    "where a.BaseAttribAlias = 'Style.Body' and s.IdInstance = :i")
                         .arg(QLatin1String(column), QLatin1String(table)),
                     {style})
            .toString();
    };
    const QString css = stored("MD_DStoreText", "AttribValue");
    EXPECT_TRUE(css.startsWith(QStringLiteral("/*----------Text Styles----------*/"))) << css.left(200).toStdString();
    EXPECT_TRUE(css.contains(QStringLiteral(".lead\n{"))) << css.left(400).toStdString();
    EXPECT_FALSE(css.contains(u'<')) << css.left(400).toStdString();
    const QString styleText = stored("MD_DStoreRvf", "RvfText");
    QObject loaded;
    LoadRVStyle(&loaded, styleText);
    ASSERT_NE(RVStyleSheetOf(&loaded), nullptr);
    EXPECT_EQ(RVStyleSheetOf(&loaded)->TextStyles.value(0).CSSName, QStringLiteral("lead"));

    // Every reader by instance (the article's style, the default text's editor) gets the style text.
    QString read;
    data->GetAttributeValueText(style, QStringLiteral("Style.Body"), read);
    EXPECT_EQ(read, styleText);

    form->MdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    styleCard = openStyle();
    control = styleCard ? qobject_cast<TZRRVStyleControl *>(styleCard->FindAttribControl(QStringLiteral("Style.Body"), false))
                        : nullptr;
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->GetModified());
    EXPECT_EQ(control->GetValue().toString(), styleText);
    form->MdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    articleBody = body(open(7));
    ASSERT_NE(articleBody, nullptr);
    EXPECT_EQ(articleBody->StyleSheet().TextStyles.value(0).CSSName, QStringLiteral("lead"));
    EXPECT_FALSE(articleBody->View()->toPlainText().trimmed().isEmpty());
    const QStringList asked = boxTexts();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

} // namespace
