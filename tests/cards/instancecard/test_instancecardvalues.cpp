// Loading and saving the values of the instance card through the instance controller, the back-links
// of other instances, and the close question.

#include "instancecardtest.h"

#include "cards/framework/tzrattributecontrol.h"
#include "platform/controls/panel.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "qvtest.h"

#include <QBuffer>
#include <QDateTime>
#include <QMap>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Builds the card-properties block that goes after the control blocks; `prompt` becomes the True
// or False of PromptSaveOnClose, and the close-query cases switch the save question on and off
// with it.
QString valuesCardProps(bool prompt)
{
    return QStringLiteral("  object CardProperties: TZRCardProperties\n    Left = 490\n    Top = 4\n"
                          "    PromptSaveOnClose = %1\n  end\n")
        .arg(prompt ? QStringLiteral("True") : QStringLiteral("False"));
}

// Fixture for these tests: it builds the article layout and finds the card's controls by alias.
// Values are read back through `exchange`, not through any card, so checks see what was really
// stored.
class CardValues : public InstanceCardTest {
protected:
    // Seven controls stacked 48 apart from top 8 (8, 56, 104, 152, 200, 248, 296); only the
    // authors grid passes an extra 60. Text, binary, single-link and grid controls are covered,
    // each bound to its own alias.
    QString layout(bool prompt = true) const
    {
        return layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                          controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 56) +
                          controlBlock(QStringLiteral("zrPages"), QStringLiteral("TTestTextControl"), aPages, 104) +
                          controlBlock(QStringLiteral("zrFee"), QStringLiteral("TTestTextControl"), aFee, 152) +
                          controlBlock(QStringLiteral("zrFile"), QStringLiteral("TTestBinaryControl"), aFile, 200) +
                          controlBlock(QStringLiteral("zrEditor"), QStringLiteral("TCardTestSingleLink"), dRubric, 248) +
                          controlBlock(QStringLiteral("zrAuthors"), QStringLiteral("TCardTestGrid"), dAuthors, 296, 60) +
                          valuesCardProps(prompt));
    }
    // Looks the alias up with `false`, while `links` passes `true` for the derived controls.
    // `qobject_cast` gives nullptr when the control found is of another class, so callers assert
    // on it where that matters.
    TTestTextControl *text(TfrmInstanceCard &card, const QString &alias)
    {
        return qobject_cast<TTestTextControl *>(card.FindAttribControl(alias, false));
    }
    TZRDerivedControl *links(TfrmInstanceCard &card, const QString &alias)
    {
        return qobject_cast<TZRDerivedControl *>(card.FindAttribControl(alias, true));
    }
    // Changes to a loaded value go through SetNewValue. Tests then check GetModified and the
    // action marks after it, while SetValue is used to fill a new instance.
    void edit(TTestTextControl *control, const QString &value) { control->SetNewValue(value); }
    // Loads a fresh document for the article `id` and returns the text of `alias`. A value that
    // was never stored comes back as an empty string.
    QString stored(int id, const QString &alias)
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, id, doc);
        return valueOf(doc, alias);
    }
    // Same read-back for links, for any type, so the back-link tests can look at the article side
    // of an author's change.
    QList<int> storedLinks(int type, int id, const QString &alias)
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(type, id, doc);
        return linksOf(doc, alias);
    }
    // Counts the children of Instance/attributes that carry an `action` attribute. If either
    // element is missing, the null element has no children and the result is 0.
    static int actions(qv::xml::XmlDocument &doc)
    {
        int n = 0;
        const QDomElement attributes =
            doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
        for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            n += e.hasAttribute(QStringLiteral("action")) ? 1 : 0;
        return n;
    }
    // Holder of the check-out row for instance `id`. The close tests read an empty result as "not
    // checked out".
    QString holderOf(int id)
    {
        return sql("select UserName from APP_CheckOuts where ItemType = 'I' and DBID = :i", {id}).toString();
    }
};

TEST_F(CardValues, ANewInstanceIsSavedWhole_ThenLoadsBackUnchanged)
{
    storeLayout(articleType, layout());
    TfrmInstanceCard card;
    // Id 0 opens a new instance. The last argument false opens it for editing; the view-only tests
    // pass true.
    card.OpenInstance(0, articleType, false);
    EXPECT_TRUE(card.Modified) << "a new instance counts as changed";
    // Every control of a new instance stays at id 0 until the save.
    for (TZRBaseControl *control : card.Controls)
        EXPECT_EQ(control->IdInstance(), 0);
    // The type's default values came with the new document.
    EXPECT_EQ(text(card, aPages)->GetValue().toString(), QStringLiteral("12"));
    text(card, aTitle)->SetValue(QStringLiteral("Новая"));
    text(card, aLead)->SetValue(QStringLiteral("Вводка"));
    // The single link gets author1. The grid gets author2 and then author1, and the stored list
    // must keep that order.
    links(card, dRubric)->AddValue(author1, QStringLiteral("Иванова"));
    links(card, dAuthors)->AddValue(author2, QStringLiteral("Петров"));
    links(card, dAuthors)->AddValue(author1, QStringLiteral("Иванова"));
    card.SaveValues();

    // The save replaces id 0 with the database id. The id label, the window title and every
    // control must all move to it.
    ASSERT_GT(card.IdInstance, 0);
    const int id = card.IdInstance;
    EXPECT_FALSE(card.Modified);
    EXPECT_EQ(card.iID->text(), QStringLiteral("Код: %1").arg(id));
    EXPECT_TRUE(card.windowTitle().startsWith(QStringLiteral("Статья - "))) << card.windowTitle().toStdString();
    EXPECT_FALSE(card.windowTitle().contains(QStringLiteral("Новый объект")));
    for (TZRBaseControl *control : card.Controls)
        EXPECT_EQ(control->IdInstance(), id);
    EXPECT_EQ(stored(id, aTitle), QStringLiteral("Новая"));
    EXPECT_EQ(stored(id, aLead), QStringLiteral("Вводка"));
    EXPECT_EQ(stored(id, aPages), QStringLiteral("12"));
    EXPECT_EQ(storedLinks(articleType, id, dRubric), QList<int>{author1});
    EXPECT_EQ(storedLinks(articleType, id, dAuthors), (QList<int>{author2, author1}));
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_TRUE(card.CanClose());

    // A second card on the same id shows what was stored. aFee was never set here, so 0.5 can only
    // be the type's default saved with the new instance.
    TfrmInstanceCard again;
    again.OpenInstance(id, articleType, false);
    EXPECT_FALSE(again.Modified);
    EXPECT_EQ(text(again, aTitle)->GetValue().toString(), QStringLiteral("Новая"));
    EXPECT_EQ(text(again, aFee)->GetValue().toString(), QStringLiteral("0.5"));
    EXPECT_EQ(links(again, dAuthors)->Values().size(), 2);
    // Values() holds pairs of name and id: `.second` is the id given to AddValue and `.first` the
    // shown name.
    EXPECT_EQ(links(again, dAuthors)->Values().at(0).second, author2);
    EXPECT_EQ(links(again, dRubric)->Values().at(0).first, QStringLiteral("Иванова"));

    // An unchanged instance goes to the controller with no element marked.
    again.SaveValues();
    // XMLDoc is the document the last save handed to the controller, so its action marks show what
    // was sent as changed.
    ASSERT_NE(again.XMLDoc, nullptr);
    EXPECT_EQ(actions(*again.XMLDoc), 0);
    // One changed value: only its element is marked.
    edit(text(again, aLead), QStringLiteral("Другая"));
    // The card's Modified flag is raised by hand after the edit, as the other save tests also do
    // before SaveValues.
    again.Modified = true;
    again.SaveValues();
    EXPECT_EQ(actions(*again.XMLDoc), 1);
    EXPECT_EQ(stored(id, aLead), QStringLiteral("Другая"));
    EXPECT_EQ(stored(id, aTitle), QStringLiteral("Новая"));
}

// Each value kind is stored as text straight through the exchange and must come back in the card
// as the typed value.
TEST_F(CardValues, EachValueKindLoadsFromAStoredInstance)
{
    struct Case {
        const char *name;
        QString alias;
        QString stored;
        QVariant expected;
    };
    const Case cases[] = {
        {"string", aTitle, QStringLiteral("Заголовок <&>"), QStringLiteral("Заголовок <&>")},
        {"text", aLead, QStringLiteral("Строка 1\nСтрока 2"), QStringLiteral("Строка 1\nСтрока 2")},
        {"date", aDate, QStringLiteral("2026-12-14T10:30:00.000"), QDateTime(QDate(2026, 12, 14), QTime(10, 30))},
        {"boolean", aFlag, QStringLiteral("0"), false},
        {"integer", aPages, QStringLiteral("-42"), -42},
        {"decimal", aFee, QStringLiteral("1234.5"), 1234.5},
    };
    QString blocks;
    int top = 8;
    for (const Case &c : cases) {
        // Control names are made from the case names; tops run 8, 56, … 248 for the six cases.
        blocks += controlBlock(QStringLiteral("zr") + QString::fromLatin1(c.name), QStringLiteral("TTestTextControl"), c.alias, top);
        top += 48;
    }
    storeLayout(articleType, layoutText(blocks));
    qv::xml::XmlDocument doc;
    // Id 0 gives the blank document of a new article. The values are written into it and saved
    // with id 0 without any card, so the card below only has to load them.
    exchange->LoadInstanceXML(articleType, 0, doc);
    for (const Case &c : cases)
        setValue(doc, c.alias, c.stored);
    const int id = exchange->SaveInstanceXML(0, doc, {}, {});
    ASSERT_GT(id, 0);

    TfrmInstanceCard card;
    // Opened view-only, and every control must still be unmodified after loading.
    card.OpenInstance(id, articleType, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TTestTextControl *control = text(card, c.alias);
        ASSERT_NE(control, nullptr);
        QVariant shown = control->GetValue();
        // GetValue may return another variant type than the expected one, so it is converted
        // first. For example, the stored "-42" must end up as the int -42, and the decimal
        // "1234.5" as the double 1234.5.
        ASSERT_TRUE(shown.convert(c.expected.metaType())) << shown.toString().toStdString();
        EXPECT_EQ(shown, c.expected) << control->Edit()->text().toStdString();
        EXPECT_FALSE(control->GetModified());
    }
    EXPECT_FALSE(card.Modified);
}

// Reads a document edited in place: odd link texts, a lone NUL character and a value nested one
// element deeper.
TEST_F(CardValues, LinksAbove0AndTheZeroCharacterAreReadAsTheDocumentSays)
{
    storeLayout(articleType, layout());
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    ASSERT_NE(card.XMLDoc, nullptr);
    qv::xml::XmlDocument &doc = *card.XMLDoc;
    QDomElement authors = attribElement(doc, dAuthors);
    // Five link children are added: "0", an empty one, author2, "-3" and "x". Only author2 may
    // survive the read, so the list size must be 1.
    for (const QString &t : {QStringLiteral("0"), QString(), QString::number(author2), QStringLiteral("-3"), QStringLiteral("x")}) {
        QDomElement c = doc.dom().createElement(QStringLiteral("IdDerivedInstance"));
        if (!t.isEmpty())
            c.appendChild(doc.dom().createTextNode(t));
        authors.appendChild(c);
    }
    QDomElement title = attribElement(doc, aTitle);
    // The title's value is a single NUL character in a CDATA section. After the read the edit must
    // be empty, replacing the "было" set just before.
    title.appendChild(doc.dom().createCDATASection(QString(QChar(0))));
    // The deepest first child carries the value.
    QDomElement lead = attribElement(doc, aLead);
    QDomElement wrap = doc.dom().createElement(QStringLiteral("p"));
    wrap.appendChild(doc.dom().createCDATASection(QStringLiteral("вложено")));
    lead.appendChild(wrap);
    text(card, aTitle)->SetValue(QStringLiteral("было"));
    // Re-reads the controls from the card's own XMLDoc, which now holds the hand-made elements.
    card.ReadDocumentValues();
    ASSERT_EQ(links(card, dAuthors)->Values().size(), 1);
    EXPECT_EQ(links(card, dAuthors)->Values().first().second, author2);
    // Only the id was in the document, so the name "Петров" has to be looked up by the read.
    EXPECT_EQ(links(card, dAuthors)->Values().first().first, QStringLiteral("Петров"));
    EXPECT_TRUE(text(card, aTitle)->Edit()->text().isEmpty());
    EXPECT_EQ(text(card, aLead)->GetValue().toString(), QStringLiteral("вложено"));
}

TEST_F(CardValues, BinaryValuesLoadTheirSizeAndChecksum_AndUploadOnSave)
{
    storeLayout(articleType, layout());
    // 70000 bytes of random data; the same size must come back both as DataSize and as the
    // control's value.
    const QByteArray bytes = randomBytes(70000, 3);
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    text(card, aTitle)->SetValue(QStringLiteral("С файлом"));
    auto *file = qobject_cast<TTestBinaryControl *>(card.FindAttribControl(aFile, false));
    ASSERT_NE(file, nullptr);
    // Bytes is what the test control streams on upload, and SetDataSize records its length.
    file->Bytes = bytes;
    file->SetDataSize(bytes.size());
    card.SaveValues();
    const int id = card.IdInstance;
    // Exactly one stream is made for the one binary value during the save.
    EXPECT_EQ(file->StreamsMade, 1);
    EXPECT_TRUE(card.CanClose());

    TfrmInstanceCard again;
    again.OpenInstance(id, articleType, false);
    auto *loaded = qobject_cast<TTestBinaryControl *>(again.FindAttribControl(aFile, false));
    EXPECT_EQ(loaded->DataSize(), bytes.size());
    EXPECT_EQ(loaded->GetValue().toLongLong(), bytes.size());
    // The document's text is the checksum the download is tested against; never a path.
    EXPECT_FALSE(loaded->FileName().isEmpty());
    QBuffer read;
    read.open(QIODevice::ReadWrite);
    // Downloads into the buffer; the result must equal the bytes uploaded.
    loaded->OnLoadData(loaded, &read);
    EXPECT_EQ(read.data(), bytes);

    // A wrong checksum is refused.
    loaded->SetFileName(QStringLiteral("00000000000000000000000000000000"));
    QBuffer bad;
    bad.open(QIODevice::ReadWrite);
    EXPECT_THROW(loaded->OnLoadData(loaded, &bad), qv::Exception);
}

TEST_F(CardValues, TheRequiredCheckStopsTheSaveWithTheFocus)
{
    // Clearing AllowNull on the title's base attribute makes it required. The new card has no
    // title, so the save must stop.
    sql("update MD_BaseAttribs set AllowNull = false where BaseAttribAlias = :a", {aTitle});
    storeLayout(articleType, layout());
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    try {
        card.SaveValues();
        FAIL() << "saved without the required value";
    } catch (const qv::Exception &e) {
        // The message names the attribute by its caption.
        EXPECT_EQ(e.message(), QStringLiteral("Свойство \"Title\" должно иметь значение"));
    }
    // After the throw the card stays new and changed, and Busy is cleared again.
    EXPECT_EQ(card.IdInstance, 0);
    EXPECT_TRUE(card.Modified);
    EXPECT_FALSE(card.Busy);
}

TEST_F(CardValues, AFailedSaveKeepsTheChangesAndWritesNothingElse)
{
    // Three controls, the last a rich text; `edit` and the AfterSaves cast accept it, so it is a
    // TTestTextControl too.
    storeLayout(articleType, layoutText(controlBlock(QStringLiteral("zrLead"), QStringLiteral("TTestTextControl"), aLead, 8) +
                                        controlBlock(QStringLiteral("zrPages"), QStringLiteral("TTestTextControl"), aPages, 56) +
                                        controlBlock(QStringLiteral("zrBody"), QStringLiteral("TCardTestRichText"), aBody, 104)));
    // The converter is on: a rich text goes as HTML into the value and as storage text on its own.
    data->ConverterSettings = std::make_unique<QStringList>(QStringList{QStringLiteral("[Общие]")});
    const int id = newArticle(QStringLiteral("Исчезнет"));
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    auto *body = qobject_cast<TCardTestRichText *>(card.FindAttribControl(aBody, false));
    ASSERT_NE(body, nullptr);
    edit(text(card, aLead), QStringLiteral("Не сохранится"));
    edit(body, QStringLiteral("текст"));
    // The storage text is kept on its own row in MD_DStoreRvf, and the HTML goes into the value.
    body->Storage = QStringLiteral("<rv>хранимый</rv>");
    body->Html = QStringLiteral("<p>текст</p>");
    // A number the database refuses fails the save itself.
    edit(text(card, aPages), QStringLiteral("не число"));
    card.Modified = true;
    EXPECT_THROW(card.SaveValues(), qv::Exception);
    EXPECT_TRUE(card.Modified);
    EXPECT_FALSE(card.Busy);
    EXPECT_TRUE(text(card, aLead)->GetModified());
    // newArticle stored only a title, so an empty lead proves the edited lead was not written.
    EXPECT_EQ(stored(id, aLead), QString());
    const auto rvfRows = [&] { return sql("select count(*) from MD_DStoreRvf where IdInstance = :i", {id}).toInt(); };
    EXPECT_EQ(rvfRows(), 0) << "a rich text stored for a save that did not happen";
    for (TZRBaseControl *control : card.Controls)
        EXPECT_EQ(qobject_cast<TTestTextControl *>(control)->AfterSaves, 0) << control->GetAttribAlias().toStdString();

    // The same save once the value is right: every control told, the storage text stored.
    edit(text(card, aPages), QStringLiteral("7"));
    // The same card saves again once the number is valid. The earlier edits are still pending, so
    // all of them are written, and each control is told once.
    card.SaveValues();
    EXPECT_FALSE(card.Modified);
    for (TZRBaseControl *control : card.Controls)
        EXPECT_EQ(qobject_cast<TTestTextControl *>(control)->AfterSaves, 1) << control->GetAttribAlias().toStdString();
    EXPECT_EQ(stored(id, aLead), QStringLiteral("Не сохранится"));
    EXPECT_EQ(rvfRows(), 1);
    EXPECT_EQ(stored(id, aBody), QStringLiteral("<rv>хранимый</rv>"));
}

TEST_F(CardValues, AnUploadStoppedFromTheProgressQuestionStoresNothing)
{
    storeLayout(articleType, layout());
    // Counts the stored articles before and after, to show the stopped save left no instance
    // behind.
    const auto articles = [&] { return sql("select count(*) from MD_Instances where IdBaseType = :t", {articleType}).toInt(); };
    const int before = articles();
    TfrmInstanceCard card;
    card.OpenInstance(0, articleType, false);
    text(card, aTitle)->SetValue(QStringLiteral("Не загрузится"));
    auto *file = qobject_cast<TTestBinaryControl *>(card.FindAttribControl(aFile, false));
    ASSERT_NE(file, nullptr);
    // 6 MiB of random bytes for the binary value.
    file->Bytes = randomBytes(6 * 1024 * 1024, 5);
    file->SetDataSize(file->Bytes.size());
    // The user clicks the progress item while the upload runs and answers Yes.
    bool asked = false;
    // A zero-delay single shot fires only when the event loop runs, so it runs during SaveValues
    // if the save processes events while uploading. `asked` proves it ran, and it then clicks the
    // progress item.
    QTimer::singleShot(0, &card, [&] {
        asked = true;
        card.ProgressClicked();
    });
    // `answers` feeds the message boxes in order: Yes to the question whether to stop. `takeBoxes`
    // first clears any earlier messages.
    answers = {mrYes};
    takeBoxes();
    EXPECT_ANY_THROW(card.SaveValues());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(takeBoxes().contains(QStringLiteral("Прервать обработку данных?")));
    EXPECT_EQ(card.IdInstance, 0);
    EXPECT_TRUE(card.Modified);
    // No article row and no blob row for the type may remain, so the new instance was not kept.
    EXPECT_EQ(articles(), before);
    EXPECT_EQ(sql("select count(*) from MD_DStoreBlob b join MD_Instances i on i.IdInstance = b.IdInstance "
                  "where i.IdBaseType = :t",
                  {articleType})
                  .toInt(),
              0);
    card.Modified = false;
}

TEST_F(CardValues, TwoNewLinkedInstancesInARowKeepTheirOwnValues)
{
    // The alias of the article's authors link, seen from the author type, is the article alias and
    // the link alias joined by a dot.
    const QString backAlias = articleAlias + u'.' + dAuthors;
    storeLayout(authorType, layoutText(controlBlock(QStringLiteral("zrArticles"), QStringLiteral("TCardTestGrid"), backAlias, 8, 120)));
    TfrmInstanceCard card;
    card.OpenInstance(author1, authorType, false);
    auto *articles = links(card, backAlias);
    ASSERT_NE(articles, nullptr);
    ASSERT_TRUE(articles->OnSaveLinkedInstance);
    // Calls the grid's linked-save handler for a new or existing article. The callback returns
    // false for aliases not in `values`, so only the given ones are sent; it marks the lead as
    // btText and the rest as btString. `id` goes in as 0 for a new article and comes back set to
    // the saved id.
    const auto saveLinked = [&](int &id, const QMap<QString, QString> &values) {
        articles->OnSaveLinkedInstance(
            articles, articleType, {},
            [&](const QString &alias, QVariant &value, TBaseType &kind) {
                if (!values.contains(alias))
                    return false;
                value = values.value(alias);
                kind = alias == aLead ? btText : btString;
                return true;
            },
            id);
    };
    int first = 0;
    saveLinked(first, {{aTitle, QStringLiteral("Первая новая")}, {aLead, QStringLiteral("Своя вводка")}});
    int second = 0;
    saveLinked(second, {{aTitle, QStringLiteral("Вторая новая")}});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(stored(first, aTitle), QStringLiteral("Первая новая"));
    EXPECT_EQ(stored(first, aLead), QStringLiteral("Своя вводка"));
    EXPECT_EQ(stored(second, aTitle), QStringLiteral("Вторая новая"));
    // Had values from the first call carried over, the second article would hold the first one's
    // lead here.
    EXPECT_EQ(stored(second, aLead), QString()) << "the second new instance took the first one's value";
    // Only what the control gives is sent, and the link back to the card's author on both.
    EXPECT_EQ(stored(second, aPages), QString());
    EXPECT_EQ(storedLinks(articleType, first, dAuthors), QList<int>{author1});
    EXPECT_EQ(storedLinks(articleType, second, dAuthors), QList<int>{author1});

    // An existing linked instance: what the control does not give stays.
    const int kept = first;
    // A non-zero id saves the existing article, so `first` must come back unchanged and the title
    // stays.
    saveLinked(first, {{aLead, QStringLiteral("Другая вводка")}});
    EXPECT_EQ(first, kept);
    EXPECT_EQ(stored(first, aTitle), QStringLiteral("Первая новая"));
    EXPECT_EQ(stored(first, aLead), QStringLiteral("Другая вводка"));
    EXPECT_EQ(storedLinks(articleType, first, dAuthors), QList<int>{author1});
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(CardValues, TheCloseQueryFollowsTheAnswers)
{
    struct Case {
        const char *name;
        bool prompt;
        int answer;
        bool closes;
        bool saved;
    };
    // Each case gives the answer to the save question, whether the card may close and whether the
    // lead was stored. Answer 0 is used where no question is asked.
    const Case cases[] = {
        {"yes saves", true, mrYes, true, true},
        {"no drops", true, mrNo, true, false},
        {"cancel keeps the card", true, mrCancel, false, false},
        {"no question saves silently", false, 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeLayout(articleType, layout(c.prompt));
        const int id = newArticle(QStringLiteral("Закрытие"));
        TfrmInstanceCard card;
        card.OpenInstance(id, articleType, false);
        // Opening for editing checks the instance out, so a holder must be recorded.
        EXPECT_FALSE(holderOf(id).isEmpty());
        edit(text(card, aLead), QStringLiteral("Изменено"));
        card.Modified = true;
        takeBoxes();
        answers = {c.answer};
        // Yes saves and closes, No closes without saving, Cancel keeps the card open; with the
        // prompt off, the card saves without asking.
        EXPECT_EQ(card.CanClose(), c.closes);
        const QStringList asked = takeBoxes();
        EXPECT_EQ(asked.size(), c.prompt ? 1 : 0);
        if (c.prompt) {
            EXPECT_EQ(asked.value(0), QStringLiteral("Были сделаны изменения. Хотите их сохранить?"));
        }
        EXPECT_EQ(stored(id, aLead), c.saved ? QStringLiteral("Изменено") : QString());
        // Checked in when the card may close; kept while it stays.
        EXPECT_EQ(holderOf(id).isEmpty(), c.closes);
        card.Modified = false;
    }
}

TEST_F(CardValues, AViewOnlyCardClosesWithoutCheckingIn)
{
    storeLayout(articleType, layout());
    const int held = newArticle(QStringLiteral("Чужая"));
    const int mine = newArticle(QStringLiteral("Своя"));
    qv::data::Connection other;
    // A second login checks out `held` on its own connection, so the instance belongs to someone
    // else.
    const QString holder = makeLogin(QStringLiteral("keeper"), {QStringLiteral("sp_MD_CheckedOut")}, {articleType}, other);
    sqlOn(other, "select * from sp_MD_CheckedOut(:i, 0)", {held});

    {
        TfrmInstanceCard card;
        // A view-only card of a held instance closes with no question and leaves the other login's
        // lock in place.
        card.OpenInstance(held, articleType, true);
        takeBoxes();
        EXPECT_TRUE(card.CanClose());
    }
    EXPECT_TRUE(takeBoxes().isEmpty());
    EXPECT_EQ(holderOf(held), holder);

    // Another card of this client holds the instance: a view-only card of it leaves that lock.
    TfrmInstanceCard editing;
    editing.OpenInstance(mine, articleType, false);
    const QString me = holderOf(mine);
    (void)holder;
    ASSERT_FALSE(me.isEmpty());
    {
        TfrmInstanceCard viewer;
        viewer.OpenInstance(mine, articleType, true);
        EXPECT_TRUE(viewer.CanClose());
    }
    EXPECT_EQ(holderOf(mine), me);
    EXPECT_TRUE(takeBoxes().isEmpty());
}

TEST_F(CardValues, BackLinksAreAddedAndRemovedOnTheOtherType)
{
    const QString backAlias = articleAlias + u'.' + dAuthors;
    const QString backEditor = articleAlias + u'.' + dRubric;
    storeLayout(authorType, layoutText(controlBlock(QStringLiteral("zrArticles"), QStringLiteral("TCardTestGrid"), backAlias, 8, 120) +
                                       controlBlock(QStringLiteral("zrEdited"), QStringLiteral("TCardTestGrid"), backEditor, 140, 120)));
    const int a1 = newArticle(QStringLiteral("Первая"));
    const int a2 = newArticle(QStringLiteral("Вторая"));
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, a2, doc);
        // a2 starts with author2 in its authors list.
        setLinks(doc, dAuthors, {author2});
        exchange->SaveInstanceXML(a2, doc, {}, {});
    }
    // The editor link is required: the author may not drop it.
    sql("update MD_DerivedAttribs set IdRelationType = 3 where DerivedAttribAlias = :a", {dRubric});
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, a1, doc);
        // author1 becomes the editor of a1, so the author's editor grid shows a1.
        setLinks(doc, dRubric, {author1});
        exchange->SaveInstanceXML(a1, doc, {}, {});
    }

    TfrmInstanceCard card;
    card.OpenInstance(author1, authorType, false);
    auto *articles = qobject_cast<TTestDerivedControl *>(links(card, backAlias));
    auto *edited = qobject_cast<TTestDerivedControl *>(links(card, backEditor));
    ASSERT_NE(articles, nullptr);
    ASSERT_NE(edited, nullptr);
    // author1 is in no article's authors list yet, but is a1's editor.
    EXPECT_TRUE(articles->Values().isEmpty());
    ASSERT_EQ(edited->Values().size(), 1);
    EXPECT_EQ(edited->Values().first().second, a1);

    articles->AddValue(a1, QStringLiteral("Первая"));
    articles->AddValue(a2, QStringLiteral("Вторая"));
    articles->Modified = true;
    // Clearing the editor grid tries to drop author1 from a1's editor link, which the relation
    // type set above does not allow.
    edited->Clear();
    edited->Modified = true;
    card.Modified = true;
    takeBoxes();
    card.SaveValues();
    EXPECT_EQ(storedLinks(articleType, a1, dAuthors), QList<int>{author1});
    // author1 is added after the authors already there: a2 keeps author2 first.
    EXPECT_EQ(storedLinks(articleType, a2, dAuthors), (QList<int>{author2, author1}));
    // The refused removal: one warning, the article keeps its editor.
    const QStringList warned = takeBoxes();
    ASSERT_EQ(warned.size(), 1);
    EXPECT_EQ(warned.first(), QStringLiteral("Статья: Невозможно разорвать связь с экземпляром [%1] \"Первая\", т.к. для "
                                             "него это является обязательным значением")
                                  .arg(a1));
    EXPECT_EQ(storedLinks(articleType, a1, dRubric), QList<int>{author1});

    // Removal of an optional link.
    card.OpenInstance(author1, authorType, false);
    articles = qobject_cast<TTestDerivedControl *>(links(card, backAlias));
    ASSERT_EQ(articles->Values().size(), 2);
    // Removing a2 leaves it with author2 only; a1 keeps author1.
    articles->DeleteValue(a2);
    articles->Modified = true;
    card.Modified = true;
    card.SaveValues();
    EXPECT_EQ(storedLinks(articleType, a2, dAuthors), QList<int>{author2});
    EXPECT_EQ(storedLinks(articleType, a1, dAuthors), QList<int>{author1});

    // Another login holds an article: a warning naming it, the article unchanged, the card's save stands.
    qv::data::Connection other;
    // Another login checks out a2, and a2 is then added again.
    makeLogin(QStringLiteral("owner"), {QStringLiteral("sp_MD_CheckedOut")}, {articleType}, other);
    sqlOn(other, "select * from sp_MD_CheckedOut(:i, 0)", {a2});
    articles->AddValue(a2, QStringLiteral("Вторая"));
    articles->Modified = true;
    card.Modified = true;
    takeBoxes();
    card.SaveValues();
    // Exactly one warning must name the held article; its links stay as they were, and the card's
    // own save still goes through.
    const QStringList held = takeBoxes();
    ASSERT_EQ(held.size(), 1) << held.join(QStringLiteral(" || ")).toStdString();
    EXPECT_TRUE(held.first().contains(QStringLiteral("\"Вторая\""))) << held.first().toStdString();
    EXPECT_EQ(storedLinks(articleType, a2, dAuthors), QList<int>{author2});
    EXPECT_FALSE(card.Modified);
}

} // namespace
