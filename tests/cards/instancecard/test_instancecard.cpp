// The instance card frame: building the card from the stored layout or the default one, binding the
// controls to attributes and links of other types, the state actions and the signature display, the
// value chooser, the deletion of linked instances, the progress of transfers and the check-out.

#include "instancecardtest.h"

#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrcardproperties.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/scrollbox.h"
#include "platform/controls/splitter.h"
#include "platform/controls/tabsheet.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "qel_common/basetypemodel/tdefaultvalue.h"
#include "shell/datamodule/tinstanceexchange.h"
#include "qvtest.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the call and returns the message of the qv::Exception it throws, or an empty string when it
// returns normally. The case tables can therefore use QString() to mean success. Exceptions of any
// other type are not caught here and reach the test.
QString props()
{
    return QStringLiteral("  object CardProperties: TZRCardProperties\n    Left = 490\n    Top = 4\n"
                          "    PromptSaveOnClose = True\n  end\n");
}

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const qv::Exception &e) {
        return e.message();
    }
    return QString();
}

// Looks up the status bar's progress action by object name, so the tests can see whether a
// transfer is shown as running. The result is dereferenced at once, so the action must exist on
// every card.
QAction *progressItem(TfrmInstanceCard &card)
{
    return card.bStatus->findChild<QAction *>(QStringLiteral("iProgressItem"));
}

// Fixture helpers write metadata straight into the MD_ tables through sql(). A test can then add
// types, attributes, links and author instances without going through the card.
class InstanceCard : public InstanceCardTest {
protected:
    // The stored layout of the article: the title written in capitals, the lead, both links.
    QString articleLayout() const
    {
        // Four controls and the CardProperties object: the binding test expects exactly four
        // entries in Controls, so the properties component is not counted as a control. The
        // upper-cased title alias checks that alias matching ignores case.
        return layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle.toUpper(), 8) +
                          controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 56) +
                          controlBlock(QStringLiteral("zrEditor"), QStringLiteral("TCardTestSingleLink"), dRubric, 104) +
                          controlBlock(QStringLiteral("zrAuthors"), QStringLiteral("TCardTestGrid"), dAuthors, 152, 150) +
                          props());
    }
    // Sets AllowNull to false for the title. Its bound control then reports GetRequired true, and
    // a layout without a title control is refused in the fallback test.
    void requireTitle() { sql("update MD_BaseAttribs set AllowNull = false where BaseAttribAlias = :a", {aTitle}); }
    // The RETURNING clause hands back the generated type id. The alias is the stem appended to the
    // fixture's prefix, e.g. stem "Plain" becomes prefix + "Plain".
    int newType(const QString &name, const QString &stem)
    {
        return sql("insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values (:n, :a) returning IdBaseType",
                   {name, prefix + stem})
            .toInt();
    }
    // DataKind is copied from the MD_BaseAttribTypes row for attribType by an insert-select, so an
    // attribType with no such row inserts nothing. The attribute name is the last dot-separated
    // part of the alias, e.g. prefix + "Plain.Name" is named "Name".
    void addAttrib(int type, const QString &alias, int attribType)
    {
        sql("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias) "
            "select :t, :at, DataKind, :n, :a from MD_BaseAttribTypes where IdBaseAttribType = :at2",
            {type, attribType, alias.section(u'.', -1), alias, attribType});
    }
    // Adds a link from type to target with the given relation type id. The name is the caption the
    // card shows for the link.
    void addLink(int type, int target, const QString &alias, int relation, const QString &name)
    {
        sql("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
            "DerivedAttribAlias) values (:t, :d, :r, :n, :a)",
            {type, target, relation, name, alias});
    }
    // Creates an author instance directly in MD_Instances and returns its id. Nothing checks it
    // out, so the deletion cases start with every author free.
    int newAuthor(const QString &name)
    {
        return sql("insert into MD_Instances (IdBaseType, InstanceName) values (:t, :n) returning IdInstance",
                   {authorType, name})
            .toInt();
    }
    // True only when exactly one row has the id. The deletion cases read it after the handler
    // runs, to see which authors were removed.
    bool exists(int id) { return sql("select count(*) from MD_Instances where IdInstance = :i", {id}).toInt() == 1; }
};

TEST_F(InstanceCard, AStoredLayoutIsBoundToTheAttributesAndLinks)
{
    requireTitle();
    // A stored layout for the article type makes OpenInstance build the card from it rather than
    // from the default layout.
    storeLayout(articleType, articleLayout());
    TfrmInstanceCard card;
    card.resize(540, 470);
    // Id 0 opens a new, unsaved instance. That is why the title reads "Новый объект", the id label
    // is empty and the status shows editing.
    card.OpenInstance(0, articleType, false);

    // No message at all means every control was bound and the card did not fall back to the
    // default layout.
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(card.DefaultLayout);
    ASSERT_EQ(card.Controls.size(), 4);
    EXPECT_EQ(card.IdBaseType, articleType);
    EXPECT_EQ(card.BaseTypeName, QStringLiteral("Статья"));
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Статья - Новый объект"));
    EXPECT_TRUE(card.iID->text().isEmpty());
    EXPECT_EQ(card.iStatus->text(), QStringLiteral("Изменение"));

    // The alias in capitals serves the attribute.
    auto *title = qobject_cast<TZRAttributeControl *>(card.FindAttribControl(aTitle, false));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->name(), QStringLiteral("zrTitle"));
    // The caption comes from the attribute's metadata, not from the control's name in the layout.
    EXPECT_EQ(title->GetCaption(), QStringLiteral("Title"));
    EXPECT_TRUE(title->GetRequired());
    EXPECT_EQ(title->DataType, btString);
    EXPECT_EQ(title->IdBaseType(), articleType);
    // Each bound attribute control receives all four handlers from the card. Without them,
    // choosing a value or saving from inside the control would do nothing.
    EXPECT_TRUE(title->OnSelectValue && title->OnAddLinkedValue && title->OnSaveInstance && title->OnGetInstanceName);
    // Searching with the alias in lower case also finds the control, so matching ignores case in
    // both directions.
    auto *lead = qobject_cast<TZRAttributeControl *>(card.FindAttribControl(aLead.toLower(), false));
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(lead->DataType, btText);
    EXPECT_FALSE(lead->GetRequired());

    // Links: only the derived search finds them.
    EXPECT_EQ(card.FindAttribControl(dRubric, false), nullptr);
    auto *editor = qobject_cast<TZRDerivedControl *>(card.FindAttribControl(dRubric, true));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetCaption(), QStringLiteral("Редактор"));
    // The derived control's IdBaseType gives the type at the other end of the link. The qualified
    // base-class call still returns the card's own type.
    EXPECT_EQ(editor->IdBaseType(), authorType);
    EXPECT_EQ(editor->TZRBaseControl::IdBaseType(), articleType);
    EXPECT_TRUE(editor->OnSelectInstances && editor->OnOpenLinkedInstance && editor->OnSaveLinkedInstance);
    auto *authors = qobject_cast<TCardTestGrid *>(card.FindAttribControl(dAuthors, true));
    ASSERT_NE(authors, nullptr);
    // A grid link receives a delete handler; the deletion test calls it directly.
    EXPECT_TRUE(static_cast<bool>(authors->DeleteHandler));

    auto *properties = qobject_cast<TZRCardProperties *>(card.pRoot->findComponent(QStringLiteral("CardProperties")));
    ASSERT_NE(properties, nullptr);
    EXPECT_TRUE(properties->PromptSaveOnClose());
    // AttribAliasById maps an id back to its alias: false searches base attributes, true searches
    // links. An unknown id such as -5 gives an empty string.
    EXPECT_EQ(card.AttribAliasById(sql("select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = :a", {aLead}).toInt(), false),
              aLead);
    EXPECT_EQ(card.AttribAliasById(sql("select IdDerivedAttrib from MD_DerivedAttribs where DerivedAttribAlias = :a",
                                       {dAuthors}).toInt(), true),
              dAuthors);
    EXPECT_TRUE(card.AttribAliasById(-5, false).isEmpty());

    // GetAttribValueText reads a control's current value as text. A link with nothing chosen gives
    // an empty string.
    title->SetValue(QStringLiteral("Заголовок"));
    EXPECT_EQ(card.GetAttribValueText(aTitle), QStringLiteral("Заголовок"));
    EXPECT_TRUE(card.GetAttribValueText(dRubric).isEmpty());
    // Modified is cleared first, so the check after SetNewValue proves that SetNewValue itself
    // marks the card changed.
    card.Modified = false;
    title->SetNewValue(QStringLiteral("Другой"));
    EXPECT_TRUE(card.Modified);

    // The card is shown and the pending events processed, so the layout is painted before the
    // screenshot is taken.
    card.show();
    QApplication::processEvents();
    qvtest::saveScreenshot(&card, QStringLiteral("instancecard-stored-layout"));
}

TEST_F(InstanceCard, ABindingErrorFallsBackToTheDefaultLayoutAfterTheWarning)
{
    requireTitle();
    // Each invalid layout must produce exactly one message and a card built from the default
    // layout. For the unregistered class only the message count is checked, because its warning is
    // left empty.
    const struct {
        const char *name;
        QString layout;
        QString warning;
    } cases[] = {
        {"wrong class for an optional attribute",
         layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                    controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestBinaryControl"), aLead, 56)),
         QStringLiteral("Элемент управления типа TTestBinaryControl не может быть использован для атрибута Lead")},
        {"a single-link class for several links",
         layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                    controlBlock(QStringLiteral("zrAuthors"), QStringLiteral("TCardTestSingleLink"), dAuthors, 56)),
         QStringLiteral("Элемент управления типа TCardTestSingleLink не может быть использован для атрибута Авторы")},
        {"a required attribute without a control",
         layoutText(controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 8)),
         QStringLiteral("Отсутствует элемент управления для атрибута \"Title\"")},
        {"a class that is not registered", layoutText(QStringLiteral("  object zrX: TNoSuchControl\n  end\n")),
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeLayout(articleType, c.layout);
        // A fresh card per case, so no case sees controls or state left by the one before.
        TfrmInstanceCard card;
        card.OpenInstance(0, articleType, false);
        const QStringList boxes = takeBoxes();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        if (!c.warning.isEmpty()) {
            EXPECT_EQ(boxes.first(), c.warning);
        }
        EXPECT_TRUE(card.DefaultLayout);
        // pControls belongs to the default layout and zrTitle only to the stored one. Together
        // they show the stored controls were dropped and not mixed in.
        EXPECT_NE(card.pRoot->findComponent(QStringLiteral("pControls")), nullptr);
        EXPECT_EQ(card.pRoot->findComponent(QStringLiteral("zrTitle")), nullptr);
        // Eleven controls is the default article layout, the same count the "both" case expects in
        // the default layout test.
        EXPECT_EQ(card.Controls.size(), 11);
    }
}

TEST_F(InstanceCard, APreviewNeitherRaisesForMissingControlsNorChecksOut)
{
    requireTitle();
    const int id = newArticle(QStringLiteral("Просмотр"));
    const QString preview = layoutText(controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 8) +
                                       controlBlock(QStringLiteral("zrAuthors"), QStringLiteral("TCardTestGrid"), dAuthors, 56, 150));
    // The third argument stores a separate preview layout for the type. It lacks the required
    // title control, unlike the third fallback case above.
    storeLayout(articleType, articleLayout(), preview);
    {
        // A preview card takes the preview layout. It raises no message for the missing required
        // control and takes no lock, which the checks against IsInstanceOpen and APP_CheckOuts
        // confirm.
        TTestPreviewCard card;
        card.resize(540, 380);
        card.OpenInstance(id, articleType, false);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_FALSE(card.DefaultLayout);
        EXPECT_EQ(card.Controls.size(), 2);
        EXPECT_EQ(card.FindAttribControl(aTitle, false), nullptr);
        EXPECT_FALSE(data->IsInstanceOpen(id));
        EXPECT_EQ(sql("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i", {id}).toInt(), 0);
        card.show();
        QApplication::processEvents();
        qvtest::saveScreenshot(&card, QStringLiteral("instancecard-preview"));
    }
    // Checked again after the card is destroyed, so closing the preview raised nothing either.
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(InstanceCard, DefaultLayoutsHoldAScrollBoxPagesOrBoth)
{
    const int plain = newType(QStringLiteral("Простой"), QStringLiteral("Plain"));
    addAttrib(plain, prefix + QStringLiteral("Plain.Name"), 7);
    addAttrib(plain, prefix + QStringLiteral("Plain.Scan"), 4);
    addLink(plain, authorType, prefix + QStringLiteral("Plain.Owner"), 1, QStringLiteral("Владелец"));
    const int lists = newType(QStringLiteral("Списки"), QStringLiteral("Lists"));
    addLink(lists, authorType, prefix + QStringLiteral("Lists.Members"), 2, QStringLiteral("Участники"));
    addLink(lists, authorType, prefix + QStringLiteral("Lists.Guests"), 2, QStringLiteral("Гости"));
    // An empty stored layout makes each of the three types use the default layout.
    for (const int type : {plain, lists, articleType})
        storeLayout(type, QString());

    // box and pages tell which containers the default layout is expected to build; controls is the
    // expected size of Controls. tabs lists the page captions, compared after sorting because the
    // page order is not fixed by the test.
    const struct {
        const char *name;
        int type;
        bool box, pages;
        int controls;
        QStringList tabs;
    } cases[] = {
        {"scroll box only", plain, true, false, 3, {}},
        {"pages only", lists, false, true, 2, {QStringLiteral("Гости"), QStringLiteral("Участники")}},
        {"both", articleType, true, true, 11, {QStringLiteral("Авторы")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TfrmInstanceCard card;
        card.resize(540, 470);
        card.OpenInstance(0, c.type, false);
        EXPECT_TRUE(takeBoxes().isEmpty());
        EXPECT_TRUE(card.DefaultLayout);
        EXPECT_EQ(card.Controls.size(), c.controls);
        auto *box = qobject_cast<qv::ScrollBox *>(card.pRoot->findComponent(QStringLiteral("pControls")));
        auto *pages = qobject_cast<qv::PageControl *>(card.pRoot->findComponent(QStringLiteral("Pages")));
        auto *splitter = qobject_cast<qv::Splitter *>(card.pRoot->findComponent(QStringLiteral("Splitter")));
        EXPECT_EQ(box != nullptr, c.box);
        EXPECT_EQ(pages != nullptr, c.pages);
        EXPECT_EQ(splitter != nullptr, c.box && c.pages);
        // With no pages the scroll box fills the whole root.
        if (box && !pages) {
            EXPECT_EQ(box->align(), qv::ControlTypes::alClient);
        }
        // With pages as well, the box sits on top and takes half of the root's height. The
        // division is on integers, so a root of 401 pixels gives a box of 200.
        if (box && pages) {
            EXPECT_EQ(box->align(), qv::ControlTypes::alTop);
            EXPECT_EQ(box->height(), card.pRoot->height() / 2);
            EXPECT_EQ(splitter->height(), 3);
            EXPECT_TRUE(splitter->beveled());
        }
        if (pages) {
            QStringList tabs;
            for (int i = 0; i < pages->pageCount(); ++i)
                tabs << pages->page(i)->caption();
            tabs.sort();
            EXPECT_EQ(tabs, c.tabs);
            // The first page is the active one right after the card opens.
            EXPECT_EQ(pages->activePage(), pages->page(0));
            EXPECT_EQ(pages->style(), qv::ControlTypes::tsFlatButtons);
        }
        // Every control is wired to the changes, links to their chooser; binary values can be read.
        for (TZRBaseControl *control : card.Controls) {
            EXPECT_TRUE(static_cast<bool>(control->OnChanged));
            if (auto *binary = qobject_cast<TZRBinaryControl *>(control)) {
                EXPECT_TRUE(static_cast<bool>(binary->OnLoadData));
            }
            if (auto *derived = qobject_cast<TZRDerivedControl *>(control)) {
                EXPECT_TRUE(derived->OnSelectInstances && derived->OnOpenLinkedInstance);
                EXPECT_EQ(derived->IdBaseType(), authorType);
            }
        }
        // Only the article case shows the card, to take the screenshot of a layout that holds both
        // the box and the pages.
        if (c.type == articleType) {
            EXPECT_EQ(card.FindAttribControl(aTitle, false)->parentControl(), box);
            card.show();
            QApplication::processEvents();
            qvtest::saveScreenshot(&card, QStringLiteral("instancecard-default-layout"));
        }
    }
}

TEST_F(InstanceCard, TheDefaultLayoutReadsABinaryValue)
{
    storeLayout(articleType, QString());
    // 300000 random bytes, enough for the download to run through the card's progress.
    const QByteArray bytes = randomBytes(300000, 7);
    qv::xml::XmlDocument doc;
    // Id 0 loads the document of a new instance. The title and the file's size are filled in, and
    // the file's action attribute is left empty, before it is saved.
    exchange->LoadInstanceXML(articleType, 0, doc);
    setValue(doc, aTitle, QStringLiteral("С файлом"));
    attribElement(doc, aFile).setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
    attribElement(doc, aFile).setAttribute(QStringLiteral("action"), QString());
    QBuffer upload;
    upload.setData(bytes);
    upload.open(QIODevice::ReadOnly);
    // The save callback hands over the upload buffer only for the file attribute and nullptr for
    // every other attribute. The new instance's id is returned.
    const int id = exchange->SaveInstanceXML(0, doc, [&](int, const QString &alias) { return alias == aFile ? &upload : nullptr; }, {});

    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    auto *file = qobject_cast<TZRBinaryControl *>(card.FindAttribControl(aFile, false));
    ASSERT_NE(file, nullptr);
    // The control is given the stored size before the download reads the value into the buffer.
    file->SetDataSize(bytes.size());
    QBuffer read;
    read.open(QIODevice::ReadWrite);
    file->OnLoadData(file, &read);
    EXPECT_EQ(read.data(), bytes);
    // Once the download ends the progress is hidden and the card's root is enabled again. The
    // progress test shows both change while a transfer runs.
    EXPECT_FALSE(progressItem(card)->isVisible());
    EXPECT_TRUE(card.pRoot->widget()->isEnabled());
}

// While one card downloads a value, its progress lets the other windows' events run: the user presses
// "Проверить подпись" in another card. That exchange is refused while the connection is busy, and the
// download goes on with its own controller to the last byte.
TEST_F(InstanceCard, AnExchangeStartedInAnotherCardDuringADownloadLeavesTheDownloadWhole)
{
    storeLayout(articleType, QString());
    // Three whole chunks plus 4321 bytes means the download needs four chunk reads, so the
    // progress moves several times.
    const QByteArray bytes = randomBytes(3 * TInstanceExchange::ChunkSize + 4321, 11);
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, 0, doc);
    setValue(doc, aTitle, QStringLiteral("Большой файл"));
    attribElement(doc, aFile).setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
    attribElement(doc, aFile).setAttribute(QStringLiteral("action"), QString());
    QBuffer upload;
    upload.setData(bytes);
    upload.open(QIODevice::ReadOnly);
    const int id = exchange->SaveInstanceXML(
        0, doc, [&](int, const QString &alias) { return alias == aFile ? &upload : nullptr; }, {});
    const int other = newArticle(QStringLiteral("Вторая"));

    TfrmInstanceCard first;
    first.OpenInstance(id, articleType, false);
    first.resize(1000, 600);
    first.show();
    TfrmInstanceCard second;
    second.OpenInstance(other, articleType, false);
    second.resize(1000, 600);
    second.show();
    QApplication::processEvents();
    // The second card's verify button must be enabled and visible, or the mouse click sent during
    // the download would not reach it.
    ASSERT_TRUE(second.aVerify->isEnabled());
    auto *verify = qobject_cast<QToolButton *>(second.bService->widgetForAction(second.aVerify));
    ASSERT_NE(verify, nullptr);
    ASSERT_TRUE(verify->isVisible());
    auto *file = qobject_cast<TZRBinaryControl *>(first.FindAttribControl(aFile, false));
    ASSERT_NE(file, nullptr);
    file->SetDataSize(bytes.size());
    // Drops the messages raised so far, so the check below sees only the refusal.
    takeBoxes();

    int steps = 0;
    bool pressed = false;
    // The first progress step of the download runs the events: the click comes then.
    QTimer::singleShot(0, [&] {
        // Records whether the progress was showing when the timer fired, which proves the click
        // came during the download and not after it.
        pressed = first.iProgress->isVisibleTo(&first) || progressItem(first)->isVisible();
        QTest::mouseClick(verify, Qt::LeftButton);
    });
    // Each change of the progress value counts as one step of the download.
    QObject::connect(first.iProgress, &QProgressBar::valueChanged, [&] { ++steps; });
    QBuffer read;
    read.open(QIODevice::ReadWrite);
    file->OnLoadData(file, &read);
    EXPECT_TRUE(pressed);
    EXPECT_GE(steps, 3);
    // The size and the content are both compared: the refused exchange in the other card must not
    // cut the download short or corrupt it.
    EXPECT_EQ(read.data().size(), bytes.size());
    EXPECT_TRUE(read.data() == bytes);
    const QStringList boxes = takeBoxes();
    // Exactly one message, the busy-connection refusal of the other card's exchange.
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.front().contains(QStringLiteral("На соединении уже выполняется запрос")))
        << boxes.front().toStdString();
    // Neither card's root stays disabled after the download and the refusal.
    EXPECT_TRUE(first.pRoot->widget()->isEnabled());
    EXPECT_TRUE(second.pRoot->widget()->isEnabled());

    // Both work afterwards.
    second.aVerify->trigger();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Цифровая подпись отсутствует.")});
    // The buffer is emptied and rewound, so the second download is compared on its own bytes.
    read.buffer().clear();
    read.seek(0);
    file->OnLoadData(file, &read);
    EXPECT_TRUE(read.data() == bytes);
}

TEST_F(InstanceCard, ABackLinkControlGetsItsTagAndCaption)
{
    // The article type's alias joined to the authors link alias names that link as seen from the
    // author side. The layout writes it in capitals.
    const QString backAlias = articleAlias + u'.' + dAuthors;
    storeLayout(authorType, layoutText(controlBlock(QStringLiteral("zrArticles"), QStringLiteral("TCardTestGrid"),
                                                    backAlias.toUpper(), 8, 200)));
    TfrmInstanceCard card;
    card.OpenInstance(author1, authorType, false);
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_FALSE(card.DefaultLayout);
    auto *back = qobject_cast<TZRDerivedControl *>(card.FindAttribControl(backAlias, true));
    ASSERT_NE(back, nullptr);
    // The back-link control's tag is the id of the forward link. Its caption and its other-end
    // type are the article type, and the base-class type is the author type the card shows.
    EXPECT_EQ(back->tag(), sql("select IdDerivedAttrib from MD_DerivedAttribs where DerivedAttribAlias = :a", {dAuthors}).toInt());
    EXPECT_EQ(back->GetCaption(), QStringLiteral("Статья"));
    EXPECT_EQ(back->IdBaseType(), articleType);
    EXPECT_EQ(back->TZRBaseControl::IdBaseType(), authorType);
}

TEST_F(InstanceCard, AnotherInstanceOfTheSameTypeKeepsTheControls)
{
    storeLayout(articleType, articleLayout());
    const int first = newArticle(QStringLiteral("Первая"));
    const int second = newArticle(QStringLiteral("Вторая"));
    TfrmInstanceCard card;
    card.OpenInstance(first, articleType, false);
    // The pointers are copied, so the comparison after the second open proves the controls were
    // reused rather than rebuilt.
    const QList<TZRBaseControl *> controls = card.Controls;
    EXPECT_EQ(card.iID->text(), QStringLiteral("Код: %1").arg(first));
    card.OpenInstance(second, articleType, false);
    EXPECT_EQ(card.Controls, controls);
    EXPECT_EQ(card.IdInstance, second);
    EXPECT_EQ(card.iID->text(), QStringLiteral("Код: %1").arg(second));
    EXPECT_EQ(card.windowTitle(), QStringLiteral("Статья - Вторая"));
    // FrameCaption is the instance name in quotes.
    EXPECT_EQ(card.FrameCaption(), QStringLiteral("\"Вторая\""));
    // Every control is moved to the new instance id.
    for (TZRBaseControl *control : card.Controls)
        EXPECT_EQ(control->IdInstance(), second);
    EXPECT_TRUE(data->IsInstanceOpen(second));
}

TEST_F(InstanceCard, StateActionsFollowTheTransitionsAndWriteTheNewState)
{
    storeLayout(articleType, articleLayout());
    const int id = newArticle(QStringLiteral("Состояния"));
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    // One action per state 0 to 4. The new article starts in state 1 and may be published.
    ASSERT_EQ(card.StatusActions.size(), 5);
    EXPECT_EQ(card.InstanceState, 1);
    EXPECT_TRUE(card.PublishAllowed);

    struct Expect {
        int state;
        QString name;
        QString shortcut;
        bool onBar;
    };
    // Only states 0, 3 and 4 go on the bar, each with a shortcut; states 1 and 2 have neither.
    const std::vector<Expect> expected = {
        {0, QStringLiteral("Опубликован"), QStringLiteral("Ctrl+1"), true},
        {1, QStringLiteral("Новый"), QString(), false},
        {2, QStringLiteral("Изменён"), QString(), false},
        {3, QStringLiteral("Готов к публикации"), QStringLiteral("Ctrl+2"), true},
        {4, QStringLiteral("Снят с публикации"), QStringLiteral("Ctrl+3"), true},
    };
    // The bar's actions, in order, used for the membership and order checks below.
    const QList<QAction *> bar = card.bService->actions();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QAction *a = card.StatusActions.at(i);
        EXPECT_EQ(a->data().toInt(), expected[i].state);
        EXPECT_EQ(a->text(), expected[i].name);
        EXPECT_EQ(a->toolTip(), expected[i].name);
        EXPECT_EQ(a->shortcut().toString(), expected[i].shortcut);
        EXPECT_EQ(bar.contains(a), expected[i].onBar);
        EXPECT_TRUE(a->isCheckable());
    }
    // The state buttons come first on the bar, before the refresh button.
    EXPECT_EQ(bar.at(0), card.StatusActions.at(0));
    EXPECT_LT(bar.indexOf(card.StatusActions.at(4)), bar.indexOf(card.aRefresh));

    // Both helpers return the state numbers of the actions that pass, in the order of
    // StatusActions.
    auto enabledStates = [&] {
        QList<int> states;
        for (QAction *a : card.StatusActions)
            if (a->isEnabled())
                states << a->data().toInt();
        return states;
    };
    auto checkedStates = [&] {
        QList<int> states;
        for (QAction *a : card.StatusActions)
            if (a->isChecked())
                states << a->data().toInt();
        return states;
    };
    // From state 1 only states 0 and 3 can be chosen, and only the current state is checked.
    EXPECT_EQ(enabledStates(), (QList<int>{0, 3}));
    EXPECT_EQ(checkedStates(), QList<int>{1});

    // "No" to the confirmation leaves the stored GeneratorStatus at 1.
    answers = {mrNo};
    card.StatusActions.at(3)->trigger();
    EXPECT_EQ(takeBoxes(), QStringList{QStringLiteral("Изменить состояние объекта на \"Готов к публикации\"?")});
    EXPECT_EQ(sql("select GeneratorStatus from MD_Instances where IdInstance = :i", {id}).toInt(), 1);

    // "Yes" writes state 3 to the database and updates the card's state, its state name and the
    // choices. From 3, states 0 and 2 are enabled.
    answers = {mrYes};
    card.StatusActions.at(3)->trigger();
    EXPECT_EQ(sql("select GeneratorStatus from MD_Instances where IdInstance = :i", {id}).toInt(), 3);
    EXPECT_EQ(card.InstanceState, 3);
    EXPECT_EQ(card.ModifyInfo.GeneratorStatusName, QStringLiteral("Готов к публикации"));
    EXPECT_EQ(enabledStates(), (QList<int>{0, 2}));
    EXPECT_EQ(checkedStates(), QList<int>{3});

    // A changed card changes no state.
    card.HandleChanged(nullptr);
    EXPECT_TRUE(enabledStates().isEmpty());
    EXPECT_TRUE(checkedStates().isEmpty());
    EXPECT_FALSE(card.aVerify->isEnabled());

    // Hiding the state actions also hides BitBtn6. isVisibleTo asks about visibility within the
    // card, which works while the card itself is not shown.
    card.SetStatusActionsVisible(false);
    for (QAction *a : card.StatusActions)
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(card.BitBtn6->isVisibleTo(&card));
}

TEST_F(InstanceCard, TheSignatureShowsFiveStates)
{
    storeLayout(articleType, articleLayout());
    TfrmInstanceCard card;
    card.OpenInstance(newArticle(QStringLiteral("Подпись")), articleType, false);
    // Loading found no signature; the state is unknown again once the instance is set.
    EXPECT_EQ(card.iSigned->text(), QStringLiteral("Не подписано"));
    EXPECT_EQ(card.SignatureState, -1);
    // With no signature stored, RefreshStatus resolves the unknown state -1 to 0.
    card.RefreshStatus();
    EXPECT_EQ(card.SignatureState, 0);
    // A two-byte signature is written straight to the row. The state is set back to -1 before
    // refreshing, as it was right after loading.
    sql("update MD_Instances set DigitalSign = decode('00ff', 'hex') where IdInstance = :i", {card.IdInstance});
    card.SignatureState = -1;
    card.RefreshStatus();
    // A stored signature that was not checked gives state -2.
    EXPECT_EQ(card.SignatureState, -2);
    EXPECT_EQ(card.iSigned->text(), QStringLiteral("Подписано"));
    const struct {
        int state;
        QString text;
        int image;
    } cases[] = {
        {0, QStringLiteral("Не подписано"), 55},     {1, QStringLiteral("Подпись верна"), 84},
        {2, QStringLiteral("Подпись не верна"), 83}, {-2, QStringLiteral("Подписано"), 72},
        {-1, QStringLiteral("Подпись не определена"), 34},
    };
    // ShowSignature takes text, tooltip and the ImageIndex property from SignatureState alone, for
    // each of the five states.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        card.SignatureState = c.state;
        card.ShowSignature();
        EXPECT_EQ(card.iSigned->text(), c.text);
        EXPECT_EQ(card.iSigned->toolTip(), c.text);
        EXPECT_EQ(card.iSigned->property("ImageIndex").toInt(), c.image);
    }
}

TEST_F(InstanceCard, TheValueChooserTakesItsBranches)
{
    // A title, a rich-text body and a single link: enough senders to drive every branch of
    // HandleSelectValue.
    storeLayout(articleType,
                layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                           controlBlock(QStringLiteral("zrBody"), QStringLiteral("TCardTestRichText"), aBody, 56) +
                           controlBlock(QStringLiteral("zrEditor"), QStringLiteral("TCardTestSingleLink"), dRubric, 104)));
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    ASSERT_FALSE(card.DefaultLayout);
    TZRBaseControl *title = card.FindAttribControl(aTitle, false);
    auto *body = qobject_cast<TCardTestRichText *>(card.FindAttribControl(aBody, false));
    auto *editor = qobject_cast<TZRDerivedControl *>(card.FindAttribControl(dRubric, true));
    ASSERT_TRUE(title && body && editor);
    // The rich-text control points at the data module's converter settings; nothing is copied.
    EXPECT_EQ(body->ConverterSettings, &data->GetConverterSettings());

    struct Selection {
        int browse, type;
        QString caption, prompt;
        bool multi;
    };
    std::vector<Selection> selections;
    int selectResult = 1;
    TChosenInstances chosen;
    // The fake chooser records each call and copies the prepared list only when it returns 1. A
    // result of -1 leaves the list untouched. Each call must allow creating an instance.
    NeighbourServices().SelectInstances = [&](int browse, const QString &caption, const QString &prompt,
                                              TChosenInstances &list, int type, bool allowCreate, bool multi, int) {
        EXPECT_TRUE(allowCreate);
        selections.push_back({browse, type, caption, prompt, multi});
        if (selectResult == 1)
            list = chosen;
        return selectResult;
    };
    struct Opened {
        int id, type;
        QString alias;
        QVariant preset;
    };
    std::vector<Opened> opened;
    // The fake modal card returns 555 as the id of a new instance. When given a preset it records
    // the alias and value, then replaces the value. The text of the "creates" cases shows the card
    // reads the preset back.
    NeighbourServices().ShowInstanceCardModal = [&](int id, int type, const QList<TDefaultValue *> *presets, bool) {
        if (!presets || presets->isEmpty()) {
            opened.push_back({id, type, QString(), QVariant()});
            return 555;
        }
        EXPECT_EQ(presets->size(), 1);
        opened.push_back({id, type, presets->first()->AttribAlias, presets->first()->Value});
        presets->first()->Value = QStringLiteral("Из карточки");
        return 555;
    };
    // Gives the rich-text control a type alias of its own, so the chooser can list authors without
    // a link control.
    body->TypeAlias = authorAlias;

    // id2 and text2 are the id and text after the call. selectionType is the type passed to the
    // chooser and openedType the type of the modal card. For example, in "none chosen creates one"
    // the chooser returns 1 with an empty list. The card is then opened for a new author with an
    // empty preset, and its 555 and replaced text come back.
    const struct {
        const char *name;
        TZRBaseControl *sender;
        TZRDerivedControl *derived;
        QString text;
        int id;
        QString alias;
        int result;
        TChosenInstances chosen;
        QString error;
        QVariant id2;
        QString text2;
        int selectionType; // 0: none asked
        bool multi;
        int openedType;    // 0: no card opened
    } cases[] = {
        {"no alias", title, editor, QString(), 0, QString(), 1, {}, QStringLiteral("Не указан псевдоним атрибута для получения значения"),
         0, QString(), 0, false, 0},
        {"an id reads the value", title, editor, QString(), author1, QStringLiteral("InstanceName"), 1, {}, QString(), author1,
         QStringLiteral("Иванова"), 0, false, 0},
        {"one chosen", title, editor, QString(), 0, authorAlias + QStringLiteral(".Name"), 1,
         {{QStringLiteral("Петров"), author2}}, QString(), author2, QString(), authorType, false, 0},
        {"several chosen for a pointer", title, editor, QStringLiteral("pointer"), 0, authorAlias + QStringLiteral(".Name"), 1,
         {{QStringLiteral("Иванова"), author1}, {QStringLiteral("Петров"), author2}}, QString(),
         QVariant::fromValue(TZRArrayValue{author1, author2}), QStringLiteral("pointer"), authorType, true, 0},
        {"none chosen creates one", title, editor, QString(), 0, authorAlias + QStringLiteral(".Name"), 1, {}, QString(), 555,
         QStringLiteral("Из карточки"), authorType, false, authorType},
        {"cancelled", title, editor, QString(), 0, authorAlias + QStringLiteral(".Name"), -1,
         {{QStringLiteral("Петров"), author2}}, QString(), 0, QString(), authorType, false, 0},
        {"no type to list", title, nullptr, QString(), 0, authorAlias + QStringLiteral(".Name"), 1, {},
         QStringLiteral("Не указан базовый тип для отбора экземпляров"), 0, QString(), 0, false, 0},
        {"the rich-text control names the type", body, nullptr, QString(), 0, authorAlias + QStringLiteral(".Name"), 1,
         {{QStringLiteral("Петров"), author2}}, QString(), author2, QString(), authorType, false, 0},
        {"a text without a link control", title, nullptr, QStringLiteral("Новое"), 0, authorAlias + QStringLiteral(".Name"), 1,
         {}, QStringLiteral("Не указан связанный элемент управления"), 0, QStringLiteral("Новое"), 0, false, 0},
        {"a text creates an instance with it", title, editor, QStringLiteral("Новое"), 0, authorAlias + QStringLiteral(".Name"),
         1, {}, QString(), 555, QStringLiteral("Из карточки"), 0, false, authorType},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selections.clear();
        opened.clear();
        selectResult = c.result;
        chosen = c.chosen;
        // text and id are passed by reference and changed in place, so fresh copies are made for
        // each case.
        QString text = c.text;
        QVariant id(c.id);
        const QString error = messageOf([&] { card.HandleSelectValue(c.sender, c.derived, text, id, c.alias); });
        EXPECT_EQ(error, c.error);
        // After an error the out values are not checked.
        if (!c.error.isEmpty())
            continue;
        EXPECT_EQ(id, c.id2);
        EXPECT_EQ(text, c.text2);
        ASSERT_EQ(selections.size(), c.selectionType ? 1u : 0u);
        if (c.selectionType) {
            EXPECT_EQ(selections[0].type, c.selectionType);
            EXPECT_EQ(selections[0].multi, c.multi);
            EXPECT_EQ(selections[0].caption, QStringLiteral("Автор"));
            // The prompt names the sender's caption and the type's name.
            EXPECT_EQ(selections[0].prompt, QStringLiteral("Выберите значение для атрибута \"%1\" (типа Автор)")
                                                .arg(c.sender->GetCaption()));
        }
        ASSERT_EQ(opened.size(), c.openedType ? 1u : 0u);
        if (c.openedType) {
            EXPECT_EQ(opened[0].id, 0);
            EXPECT_EQ(opened[0].type, c.openedType);
            EXPECT_EQ(opened[0].alias, c.alias);
            EXPECT_EQ(opened[0].preset.toString(), c.text);
        }
    }

    // The link chooser: its prompt names the attribute, the type and the instance.
    chosen = {{QStringLiteral("Петров"), author2}};
    selectResult = 1;
    selections.clear();
    QStringList list;
    // The link chooser fills the list with entries built by CardInstanceList::Entry, from which Id
    // and Name read the parts back.
    editor->OnSelectInstances(editor, list, true);
    EXPECT_EQ(list, QStringList{CardInstanceList::Entry(author2, QStringLiteral("Петров"))});
    EXPECT_EQ(CardInstanceList::Id(list.first()), author2);
    EXPECT_EQ(CardInstanceList::Name(list.first()), QStringLiteral("Петров"));
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_FALSE(selections[0].multi); // a single link never asks for several
    // The prompt names the card's type as a new object because the card was opened with id 0.
    EXPECT_EQ(selections[0].prompt,
              QStringLiteral("Выберите значение атрибута \"Редактор\" (типа Автор) для нового объекта типа (Статья)"));
    // A cancelled choice clears the list.
    selectResult = -1;
    editor->OnSelectInstances(editor, list, true);
    EXPECT_TRUE(list.isEmpty());

    // Opening a linked instance without a type named by the control fails clearly.
    int linked = 0;
    QString name;
    // With the link's type set to 0, opening a linked instance raises the alias error.
    editor->SetIdBaseType(0);
    EXPECT_EQ(messageOf([&] { editor->OnOpenLinkedInstance(editor, linked, name); }),
              QStringLiteral("Неверно указан псевдоним базового типа"));
    editor->SetIdBaseType(authorType);
    opened.clear();
    linked = author1;
    // The modal card's return value, here 555, is written back into linked.
    editor->OnOpenLinkedInstance(editor, linked, name);
    EXPECT_EQ(linked, 555);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].id, author1);
    EXPECT_EQ(opened[0].type, authorType);

    // With no chooser connected the chooser says so.
    NeighbourServices().SelectInstances = nullptr;
    // The error names the missing service.
    QString text;
    QVariant id(0);
    EXPECT_EQ(messageOf([&] { card.HandleSelectValue(title, editor, text, id, aTitle); }),
              QStringLiteral("Служба \"SelectInstances\" недоступна: часть программы \"Просмотр экземпляров\" не подключена"));
}

TEST_F(InstanceCard, DeletingLinkedInstancesAsksAndGoesOnPastARefusedOne)
{
    storeLayout(articleType, articleLayout());
    qv::data::Connection other;
    // A second connection under another login, used below to hold one author checked out.
    makeLogin(QStringLiteral("holder"), {QStringLiteral("sp_MD_CheckedOut")}, {authorType}, other);
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    auto *grid = qobject_cast<TCardTestGrid *>(card.FindAttribControl(dAuthors, true));
    ASSERT_NE(grid, nullptr);

    // The four buttons expected on each per-item question when several items are deleted.
    const int YesNoBoth = cbYes | cbNo | cbNoToAll | cbYesToAll;
    // Items: "a", "held" (checked out by the second login), "b", "open" (open in this client).
    const struct {
        // answers go to the message boxes in order: first the confirmation, then any "continue?"
        // after an error. choices go to the per-item questions. In "yes to all", "Да" confirms,
        // "Да для всех" answers the first question, and the held author fails. "Да" to continuing
        // then deletes "b". The item open in this client is never deleted in any case.
        const char *name;
        QList<int> answers;
        QList<int> choices;
        QStringList deleted;
        int questions; // choice questions asked
        bool errorShown;
    } cases[] = {
        {"not confirmed", {mrNo}, {}, {}, 0, false},
        {"yes to all goes on past the held one", {mrYes, mrYes}, {mrYesToAll}, {"a", "b"}, 1, true},
        {"stopping after the error", {mrYes, mrNo}, {mrYes, mrYes}, {"a"}, 2, true},
        {"one by one", {mrYes}, {mrNo, mrNo, mrYes}, {"b"}, 3, false},
        {"no to all", {mrYes}, {mrYes, mrNoToAll}, {"a"}, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New authors for each case, because earlier cases delete some of them.
        const QMap<QString, int> ids{{QStringLiteral("a"), newAuthor(QStringLiteral("Автор А"))},
                                     {QStringLiteral("held"), newAuthor(QStringLiteral("Занятый"))},
                                     {QStringLiteral("b"), newAuthor(QStringLiteral("Автор Б"))},
                                     {QStringLiteral("open"), newAuthor(QStringLiteral("Открытый"))}};
        // The other login checks out "held", so deleting it fails. The next line checks "open" out
        // in this client.
        sqlOn(other, "select * from sp_MD_CheckedOut(:i, 0)", {ids[QStringLiteral("held")]});
        ASSERT_TRUE(data->SetInstanceCheckOut(ids[QStringLiteral("open")], 0));
        takeBoxes();
        choices.clear();
        answers = c.answers;
        choiceAnswers = c.choices;
        grid->DeleteHandler(grid, {{QStringLiteral("Автор А"), ids[QStringLiteral("a")]},
                                   {QStringLiteral("Занятый"), ids[QStringLiteral("held")]},
                                   {QStringLiteral("Автор Б"), ids[QStringLiteral("b")]},
                                   {QStringLiteral("Открытый"), ids[QStringLiteral("open")]}});
        for (auto it = ids.begin(); it != ids.end(); ++it)
            EXPECT_EQ(exists(it.value()), !c.deleted.contains(it.key())) << it.key().toStdString();
        // The counts show no question for the item open in this client: in "one by one" three
        // answers cover "a", "held" and "b".
        ASSERT_EQ(choices.size(), c.questions);
        if (!choices.isEmpty()) {
            EXPECT_EQ(choices.first().first, QStringLiteral("Удалить объект \"Автор А\"?"));
            EXPECT_EQ(choices.first().second, YesNoBoth);
        }
        const QStringList boxes = takeBoxes();
        ASSERT_FALSE(boxes.isEmpty());
        // The first box in every case asks to confirm and warns that the changes must be saved.
        EXPECT_EQ(boxes.first(), QStringLiteral("Удалить объекты из базы данных? Для этого нужно сохранить сделанные изменения."));
        // The error box names the held author with its id in brackets and asks whether to go on.
        const bool errorShown = boxes.size() > 1 &&
                                boxes.at(1).startsWith(QStringLiteral("Ошибка при удалении объекта \"Занятый [%1]:\n")
                                                           .arg(ids[QStringLiteral("held")])) &&
                                boxes.at(1).endsWith(QStringLiteral("\nПродолжить удаление остальных объектов?"));
        EXPECT_EQ(errorShown, c.errorShown) << boxes.join(u'|').toStdString();
        data->SetInstanceCheckOut(ids[QStringLiteral("open")], 2);
    }

    // One item: a plain yes/no question.
    const int single = newAuthor(QStringLiteral("Один"));
    answers = {mrYes, mrYes};
    choices.clear();
    grid->DeleteHandler(grid, {{QStringLiteral("Один"), single}});
    EXPECT_FALSE(exists(single));
    EXPECT_TRUE(choices.isEmpty());
    EXPECT_EQ(takeBoxes().last(), QStringLiteral("Удалить объект \"Один\"?"));
}

TEST_F(InstanceCard, ProgressIsScaledAndKeepsTheCardAndConnectionBusy)
{
    storeLayout(articleType, articleLayout());
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    card.show();
    QApplication::processEvents();

    const struct {
        qint64 position, total;
        int value;
    } steps[] = {{0, 1000, 0}, {250, 1000, 250}, {1, 3, 333}, {2, 3, 667}, {5LL << 32, 5LL << 32, 1000}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.position);
        // The callback returns true while the progress has not been cancelled.
        EXPECT_TRUE(card.ProgressCallback(s.position, s.total));
        EXPECT_EQ(card.iProgress->value(), s.value);
        // During progress the item is visible and the root, Panel2 and the service bar are
        // disabled.
        EXPECT_TRUE(progressItem(card)->isVisible());
        EXPECT_FALSE(card.pRoot->widget()->isEnabled());
        EXPECT_FALSE(card.Panel2->isEnabled());
        EXPECT_FALSE(card.bService->isEnabled());
    }

    // While events run: the connection is busy, a statement fails clearly and the card stays open.
    bool busy = false;
    QString statement;
    // The queued call runs while ProgressCallback processes events. At that point the connection
    // is busy, a new statement is refused and the close request is ignored.
    QMetaObject::invokeMethod(qApp, [&] {
        busy = data->Connection().busy();
        statement = messageOf([&] { data->Connection().execute(QStringLiteral("select 1")); });
        card.close();
    }, Qt::QueuedConnection);
    card.ProgressCallback(500, 1000);
    EXPECT_TRUE(busy);
    EXPECT_EQ(statement, QStringLiteral("На соединении уже выполняется запрос; дождитесь его окончания"));
    EXPECT_TRUE(card.isVisible());
    // Once the callback returns, the connection is free again.
    EXPECT_FALSE(data->Connection().busy());

    // A click on the progress asks whether to stop.
    answers = {mrNo};
    card.ProgressClicked();
    EXPECT_FALSE(card.ProgressCancelled);
    answers = {mrYes};
    card.ProgressClicked();
    // Each click asks the same question. Only "Да" sets ProgressCancelled, after which the
    // callback returns false.
    EXPECT_EQ(takeBoxes(), (QStringList{QStringLiteral("Прервать обработку данных?"), QStringLiteral("Прервать обработку данных?")}));
    EXPECT_TRUE(card.ProgressCancelled);
    EXPECT_FALSE(card.ProgressCallback(600, 1000));

    // A negative position ends the progress: the item is hidden and the card enabled, so the card
    // can close.
    card.ProgressCallback(-1, 1000);
    EXPECT_FALSE(progressItem(card)->isVisible());
    EXPECT_TRUE(card.pRoot->widget()->isEnabled());
    EXPECT_TRUE(card.Panel2->isEnabled());
    card.close();
    EXPECT_FALSE(card.isVisible());
}

TEST_F(InstanceCard, AnInstanceHeldByAnotherLoginOpensViewOnly)
{
    storeLayout(articleType, articleLayout());
    const int first = newArticle(QStringLiteral("Свободная"));
    const int held = newArticle(QStringLiteral("Занятая"));
    qv::data::Connection other;
    // makeLogin returns the other login's user name, which the check-out row must carry.
    const QString holder = makeLogin(QStringLiteral("editor"), {QStringLiteral("sp_MD_CheckedOut")}, {articleType}, other);
    sqlOn(other, "select * from sp_MD_CheckedOut(:i, 0)", {held});
    auto holderOf = [&](int id) {
        return sql("select UserName from APP_CheckOuts where ItemType = 'I' and DBID = :i", {id}).toString();
    };
    ASSERT_EQ(holderOf(held), holder);

    // Through the lock test: the user keeps the lock and opens the card for viewing.
    {
        TfrmInstanceCard card;
        // "Нет" to the lock question keeps the other login's lock, so the card opens view-only.
        answers = {mrNo};
        card.OpenInstance(held, articleType, false);
        EXPECT_TRUE(card.ViewOnly);
        EXPECT_EQ(card.iStatus->text(), QStringLiteral("Только просмотр"));
        // (The test's link controls do not keep the flag.)
        for (TZRBaseControl *control : card.Controls) {
            if (qobject_cast<TTestTextControl *>(control)) {
                EXPECT_TRUE(control->GetReadOnly());
            }
        }
    }
    // The other login still holds the lock after the view-only card is destroyed.
    EXPECT_EQ(holderOf(held), holder);

    // A check-out refused when the card moves to the instance: view-only as well, and the other user's
    // lock stays when the card goes.
    takeBoxes();
    {
        TfrmInstanceCard card;
        card.OpenInstance(first, articleType, false);
        EXPECT_FALSE(card.ViewOnly);
        EXPECT_EQ(card.iStatus->text(), QStringLiteral("Изменение"));
        // Moving an editable card onto the held instance fails to check it out. The card turns
        // view-only and does not mark the instance open in this client.
        card.SetInstanceId(held);
        EXPECT_TRUE(card.ViewOnly);
        EXPECT_EQ(card.iStatus->text(), QStringLiteral("Только просмотр"));
        EXPECT_EQ(card.iStatus->property("ImageIndex").toInt(), 71);
        // (The test's link controls do not keep the flag.)
        for (TZRBaseControl *control : card.Controls) {
            if (qobject_cast<TTestTextControl *>(control)) {
                EXPECT_TRUE(control->GetReadOnly());
            }
        }
        EXPECT_FALSE(data->IsInstanceOpen(held));
    }
    // The refused check-out raises one data error message.
    const QStringList boxes = takeBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Произошла ошибка при операции с данными. Процедура ")));
    EXPECT_EQ(holderOf(held), holder);

    // A view-only card that moves to another type keeps its new controls read-only.
    storeLayout(authorType, layoutText(controlBlock(QStringLiteral("zrName"), QStringLiteral("TTestTextControl"),
                                                    authorAlias + QStringLiteral(".Name"), 8)));
    TfrmInstanceCard card;
    // The third argument opens the card view-only. Moving it to the author type rebuilds the
    // controls from the author layout and keeps them read-only.
    card.OpenInstance(held, articleType, true);
    card.OpenInstance(author1, authorType, true);
    ASSERT_EQ(card.Controls.size(), 1);
    EXPECT_TRUE(card.Controls.first()->GetReadOnly());
}

// A card holding an unsaved edit, moved onto an instance that another login holds, first asks to leave its
// own instance: "Отмена" keeps it there, editable, with the edit and its lock; "Нет" drops the edit, and only
// then does the card take on the held instance, view-only ("Нет" to removing the other login's lock).
TEST_F(InstanceCard, AChangedCardMovedOntoAHeldInstanceAsksBeforeItTurnsViewOnly)
{
    storeLayout(articleType, articleLayout());
    const int own = newArticle(QStringLiteral("Своя"));
    const int held = newArticle(QStringLiteral("Чужая"));
    qv::data::Connection other;
    makeLogin(QStringLiteral("editor"), {QStringLiteral("sp_MD_CheckedOut")}, {articleType}, other);
    sqlOn(other, "select * from sp_MD_CheckedOut(:i, 0)", {held});

    TfrmInstanceCard card;
    card.OpenInstance(own, articleType, false);
    ASSERT_FALSE(card.ViewOnly);
    // The card holds its own instance checked out before the edit.
    ASSERT_TRUE(card.CheckedOut);
    auto *title = qobject_cast<TZRAttributeControl *>(card.FindAttribControl(aTitle, false));
    ASSERT_NE(title, nullptr);
    title->SetNewValue(QStringLiteral("Изменённая"));
    ASSERT_TRUE(card.Modified);
    const QString question = QStringLiteral("Были сделаны изменения. Хотите их сохранить?");

    takeBoxes();
    // "Отмена" to the save question aborts the move with SilentAbort. Id, edit, editable state and
    // lock all stay.
    answers = {mrCancel};
    EXPECT_THROW(card.OpenInstance(held, articleType, false), qv::data::SilentAbort);
    EXPECT_EQ(takeBoxes(), QStringList{question});
    EXPECT_EQ(card.IdInstance, own);
    EXPECT_FALSE(card.ViewOnly);
    EXPECT_FALSE(title->GetReadOnly());
    EXPECT_EQ(card.iStatus->text(), QStringLiteral("Изменение"));
    EXPECT_TRUE(card.Modified);
    EXPECT_TRUE(card.CheckedOut);
    EXPECT_EQ(title->GetValue().toString(), QStringLiteral("Изменённая"));

    // The first "Нет" drops the edit. The second declines to remove the other login's lock, so the
    // card opens view-only.
    answers = {mrNo, mrNo};
    card.OpenInstance(held, articleType, false);
    const QStringList boxes = takeBoxes();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.first(), question);
    EXPECT_EQ(card.IdInstance, held);
    EXPECT_TRUE(card.ViewOnly);
    EXPECT_EQ(card.iStatus->text(), QStringLiteral("Только просмотр"));
    EXPECT_FALSE(card.Modified);
    // The own instance's lock is released when the card leaves it.
    EXPECT_FALSE(data->IsInstanceOpen(own)) << "the lock of the instance left stayed";
}

} // namespace
