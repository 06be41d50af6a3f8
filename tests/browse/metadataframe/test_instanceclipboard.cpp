// Copy and paste of instances through the clipboard in the real instance list on the demo information
// space: binary values travel in the text, pastes make new instances at the list's place, links to the
// parent and other links, the refusals, and a clipboard text from elsewhere.

#include "browse/tfrmmetadata.h"
#include "platform/com/comruntime.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/dataerror.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/xml/xmldocument.h"
#include "platform/xml/xmlencoding.h"
#include "platform/xml/xmlwriter.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/errors/echeckerror.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "demologin.h"
#include "shelldbtest.h"

#include "qvtest.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Suite-wide fixture: one main form, its data module and a demo login are made once in static
// members and shared by every test. Each test gets its own message-box handler, neighbour-service
// hooks and memory limit, and these are reset in TearDown.
class InstanceClipboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The class registry is pointed at a file in a temporary directory before the server
        // library is registered, so the registration is written there; TearDownTestSuite removes
        // the variable again.
        registry = new QTemporaryDir;
        qputenv("QV_CLASS_REGISTRY_FILE", registry->filePath(QStringLiteral("classes.reg")).toLocal8Bit());
        ASSERT_EQ(qv::com::RegisterServerLibrary(QStringLiteral(QV_PELLION2_LIBRARY)), qv::com::S_OK);
        form = new TMainForm;
        // The data module is built on the form's main connection, so the pastes and the fixture's
        // SQL checks run on one connection.
        data = new Tdm(*form->MainConn);
        form->show();
        // Logged in after show(), so SetUp can require a connected MainConn for every test.
        LogInToDemo(*form);
    }
    static void TearDownTestSuite()
    {
        // Deleted in reverse order of creation: the data module before the form whose connection
        // it uses, then the registry directory.
        delete data;
        delete form;
        delete registry;
        qunsetenv("QV_CLASS_REGISTRY_FILE");
    }
    void SetUp() override
    {
        ASSERT_TRUE(form->MainConn->connected());
        // Every message box is captured instead of shown: its text is appended to boxes and the
        // fixture's answer (mrNo unless a test changes it) is returned, so no modal dialog stops
        // the run.
        SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return answer;
        });
        // The whole services struct is copied before three hooks are replaced, and TearDown
        // assigns it back, so a test that clears a hook (RefusalsSaveNothing) leaves the next
        // test's hooks intact.
        saved = NeighbourServices();
        // Records each element's derived alias in call order and returns resolve; a test sets
        // resolve to false to make the paste see a cancelled link resolution.
        NeighbourServices().ResolveDerivedLinks = [this](QDomElement e, const TDerivedAttrib &, QStringList &, QStringList *,
                                                         int, const QString &, const QString &, const TStopCheck &,
                                                         const TUnknownIdHandler &, bool, bool) {
            resolved << e.attribute(QStringLiteral("DerivedAttribAlias"));
            return resolve;
        };
        // Both picture-remapping hooks only record the element's base alias and leave the element
        // unchanged.
        NeighbourServices().RemapRichTextImages = [this](QDomElement e, const TBaseAttrib &, QStringList &, const QString &,
                                                         QStringList *, const TStopCheck &, bool) {
            remapped << e.attribute(QStringLiteral("BaseAttribAlias"));
        };
        NeighbourServices().RemapImageMapImages = [this](QDomElement e, const TBaseAttrib &, QStringList &, const QString &,
                                                         QStringList *, const TStopCheck &, bool) {
            remapped << e.attribute(QStringLiteral("BaseAttribAlias"));
        };
        // Reports 2^40 bytes free, so no copied value in the demo data triggers the size question;
        // the declined-value test lowers this to 10.
        data->AvailableMemory = [] { return qint64(1) << 40; };
    }
    void TearDown() override
    {
        // Restores the hooks saved in SetUp, including any a test cleared.
        NeighbourServices() = saved;
        SetMessageBoxHandler({});
    }

    // The list of a base type in a rubric folder (folder 0: the type's whole list), current row Current.
    std::unique_ptr<TfrmMetaData> frame(int type, int parent, int current)
    {
        // Fixed size, so the screenshots have the same geometry each run.
        auto f = std::make_unique<TfrmMetaData>();
        f->resize(900, 420);
        // The second argument is 1 for a rubric folder and 0 for the type's whole list; the layout
        // key is per type, e.g. clip_1 for type 1.
        f->Init(type, parent > 0 ? 1 : 0, QStringLiteral("Software\\Quorvane\\2.0\\Application\\Layout\\clip_%1").arg(type),
                QString());
        // With no folder the parent id is -1 and its base type 0; with folder 3 it is instance 3
        // of base type 1. Filled in before SetActive opens the list.
        f->CurrentParent().IdInstance = parent > 0 ? parent : -1;
        f->CurrentParent().IdBaseType = parent > 0 ? 1 : 0;
        f->CurrentParent().Caption = QStringLiteral("Рубрика");
        f->SetActive(true);
        // EXPECT, not ASSERT: a missing row is reported, yet the frame is still returned to the
        // test.
        EXPECT_TRUE(f->GetCurrentDataSet()->locate(QStringLiteral("IdInstance"), current));
        // Updated after the locate, so aCopy and aPaste reflect the located row.
        f->UpdateActions();
        return f;
    }
    // Each database check binds its values to named parameters such as :i on the shared
    // connection.
    QVariant sql(const QString &text, const QVariantList &values = {}) { return shelltest::sqlValue(conn(), text, values); }
    int instances() { return sql(QStringLiteral("select count(*) from MD_Instances")).toInt(); }
    // The largest IdInstance; the tests take it as the id of the instance just pasted.
    int newest() { return sql(QStringLiteral("select max(IdInstance) from MD_Instances")).toInt(); }
    // Reads only the instance format, not the text/plain copy; the bytes include the zero the copy
    // appends, which callers drop before parsing.
    static QByteArray clipboardBytes() { return QGuiApplication::clipboard()->mimeData()->data(Tdm::InstanceClipboardFormat()); }
    // Searches the first Instance's attributes element for a child whose base or derived alias
    // matches. Returns a null element when none does, and reading an attribute of that gives an
    // empty string.
    static QDomElement attribute(const qv::xml::XmlDocument &doc, const QString &alias)
    {
        QDomElement a = doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
        for (QDomElement e = a.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            if (e.attribute(QStringLiteral("BaseAttribAlias")) == alias || e.attribute(QStringLiteral("DerivedAttribAlias")) == alias)
                return e;
        return QDomElement();
    }
    qv::data::Connection &conn() { return *form->MainConn; }

    // Static, shared by all tests of the suite; each is set in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static QTemporaryDir *registry;
    static TMainForm *form;
    static Tdm *data;
    TNeighbourServices saved;
    // Message texts, resolved derived aliases and remapped base aliases, collected per test in
    // call order.
    QStringList boxes, resolved, remapped;
    bool resolve = true;
    // A captured size question is declined unless a test sets another answer.
    int answer = mrNo;
};

QTemporaryDir *InstanceClipboard::registry = nullptr;
TMainForm *InstanceClipboard::form = nullptr;
Tdm *InstanceClipboard::data = nullptr;

// Compared against article 7's attachment; its size is the UTF-8 byte count, which is larger than
// its character count because of the Cyrillic letters.
const QByteArray orbit = QStringLiteral("Параметры орбиты: высота 550 км, наклонение 97,5°.").toUtf8();

} // namespace

TEST_F(InstanceClipboard, CopyCarriesTheBytesAndTwoPastesMakeTwoEqualInstances)
{
    // Type 1 in rubric folder 3, current row article 7.
    auto f = frame(1, 3, 7);  // the folder Космос, article 7 with its attachment
    ASSERT_TRUE(f->aCopy->isEnabled());
    f->aCopy->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    const QByteArray bytes = clipboardBytes();
    ASSERT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<"));
    // The clipboard block ends with a zero byte, which must be cut off before the XML is parsed.
    EXPECT_TRUE(bytes.endsWith('\0'));
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.load(bytes.left(bytes.size() - 1)));
    const QDomElement attachment = attribute(doc, QStringLiteral("Article.Attachment"));
    // The size attribute holds the raw byte count, not the Base64 length.
    EXPECT_EQ(attachment.attribute(QStringLiteral("size")).toInt(), orbit.size());
    // The value is stored as exactly one CDATA child, whose Base64 decodes back to the original
    // bytes.
    ASSERT_TRUE(attachment.firstChild().isCDATASection());
    EXPECT_EQ(attachment.childNodes().size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(attachment.text().toLatin1()), orbit);

    // Refreshed after the copy, so aPaste sees the new clipboard content.
    f->UpdateActions();
    ASSERT_TRUE(f->aPaste->isEnabled());
    const int before = instances();
    f->aPaste->trigger();
    // Reading newest() after each paste gives the ids of the first and the second new instance.
    const int first = newest();
    f->aPaste->trigger();
    const int second = newest();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_EQ(instances(), before + 2);
    for (int id : {first, second}) {
        EXPECT_EQ(sql(QStringLiteral("select AttribValue from MD_DStoreBlob where IdInstance = :i and IdBaseAttrib = 14"), {id})
                      .toByteArray(),
                  orbit);
        // The only link under derived attribute 2 is 3, the rubric given as the frame's parent.
        EXPECT_EQ(sql(QStringLiteral("select string_agg(IdDerivedInstance::text, ',') from MD_DerivedAttrInstances "
                                     "where IdInstance = :i and IdDerivedAttrib = 2"),
                      {id})
                      .toString(),
                  QStringLiteral("3"));
        EXPECT_EQ(sql(QStringLiteral("select AttribValue from MD_DStoreString where IdInstance = :i and IdBaseAttrib = 7"), {id})
                      .toString(),
                  QStringLiteral("Запуск нового спутника связи"));
    }
    // The list went to the second new row; the toolbar's copy and paste stay enabled.
    EXPECT_EQ(f->GetCurrentDataSet()->fieldByName(u"IdInstance")->asInteger(), second);
    EXPECT_TRUE(f->aCopy->isEnabled());
    EXPECT_TRUE(f->aPaste->isEnabled());
    qvtest::saveScreenshot(f.get(), QStringLiteral("instanceclipboard-pasted"));
    // The authors went through link resolution, the rich text through the picture remapping.
    // (Every related attribute but the rubric: the authors, the text style "Default" and the pictures.)
    EXPECT_EQ(resolved, (QStringList{QStringLiteral("Article.Authors"), QStringLiteral("Default"),
                                     QStringLiteral("Article.Pictures"), QStringLiteral("Article.Authors"),
                                     QStringLiteral("Default"), QStringLiteral("Article.Pictures")}));
    // One picture remapping per paste, for the rich-text body.
    EXPECT_EQ(remapped, (QStringList{QStringLiteral("Article.Body"), QStringLiteral("Article.Body")}));
}

TEST_F(InstanceClipboard, ADeclinedLargeValueStaysOutAndIsNotUploaded)
{
    auto f = frame(1, 3, 7);
    // With 10 bytes reported free, the attachment (orbit.size() bytes) exceeds the limit and the
    // copy asks before including it.
    data->AvailableMemory = [] { return qint64(10); };
    answer = mrNo;
    f->aCopy->trigger();
    ASSERT_EQ(boxes.size(), 1);
    // The size is formatted through QLocale, so the digit grouping follows the current locale.
    EXPECT_EQ(boxes[0], QStringLiteral("Значение атрибута Article.Attachment имеет размер %1б. Копировать это значение?")
                            .arg(QLocale().toString(orbit.size())));
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.load(clipboardBytes().chopped(1)));
    const QDomElement attachment = attribute(doc, QStringLiteral("Article.Attachment"));
    // A declined value is written with size 0.
    EXPECT_EQ(attachment.attribute(QStringLiteral("size")), QStringLiteral("0"));
    EXPECT_EQ(QByteArray::fromBase64(attachment.text().toLatin1()).size(), 32);  // the checksum text stays

    // The same question in the real message box, answered No there.
    SetMessageBoxHandler({});
    QString shown;
    qvtest::whenModalShown([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        shown = box->text();
        qvtest::saveScreenshot(box, QStringLiteral("instanceclipboard-size-question"));
        qvtest::clickButton(box, QStringLiteral("Нет"));
    });
    f->aCopy->trigger();
    // The real dialog shows the same text the captured handler got.
    EXPECT_EQ(shown, boxes[0]);
    ASSERT_TRUE(doc.load(clipboardBytes().chopped(1)));
    EXPECT_EQ(attribute(doc, QStringLiteral("Article.Attachment")).attribute(QStringLiteral("size")), QStringLiteral("0"));

    const int id = data->PasteInstanceFromClipboard(*f);
    ASSERT_GT(id, 0);
    // A declined value uploads no blob row at all for the new instance.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from MD_DStoreBlob where IdInstance = :i"), {id}).toInt(), 0);
}

TEST_F(InstanceClipboard, RefusalsSaveNothing)
{
    auto authors = frame(2, 0, 6);  // an author without a photo
    // Copied straight through the data module: author 6 of type 2.
    data->CopyInstanceToClipboard(2, 6);
    auto rubric = frame(1, 3, 7);
    const int before = instances();
    // The type cannot go into a rubric folder.
    try {
        // An author cannot be pasted into a rubric folder of type 1, so the paste throws with the
        // type's caption.
        data->PasteInstanceFromClipboard(*rubric);
        ADD_FAILURE() << "no refusal";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Экземпляр типа \"Автор\" не может быть вставлен в текущую позицию"));
    }
    // Link resolution cancelled: silently nothing.
    data->CopyInstanceToClipboard(3, 7);
    resolve = false;
    // A cancelled resolution aborts silently, without a message.
    EXPECT_THROW(data->PasteInstanceFromClipboard(*rubric), qv::data::SilentAbort);
    // A hook that nobody filled.
    resolve = true;
    // An empty hook makes the paste throw; TearDown restores it from saved.
    NeighbourServices().RemapRichTextImages = {};
    EXPECT_THROW(data->PasteInstanceFromClipboard(*rubric), qv::Exception);
    // None of the three refusals leaves a new instance.
    EXPECT_EQ(instances(), before);

    // Not XML, and a foreign block without a terminating zero read up to its size only.
    auto *junk = new QMimeData;
    junk->setData(Tdm::InstanceClipboardFormat(), QByteArray("no xml at all"));
    // setMimeData gives the clipboard ownership of the QMimeData, so no delete follows.
    QGuiApplication::clipboard()->setMimeData(junk);
    // Bytes that are not XML fail the check with ECheckError.
    EXPECT_THROW(data->PasteInstanceFromClipboard(*rubric), ECheckError);
    auto *rootOnly = new QMimeData;
    // No trailing zero here: the whole block is parsed, and the root parses but has no attributes
    // element.
    rootOnly->setData(Tdm::InstanceClipboardFormat(), QByteArray("<r><Instance BaseTypeAlias=\"Article\"/></r>"));
    QGuiApplication::clipboard()->setMimeData(rootOnly);
    try {
        data->PasteInstanceFromClipboard(*rubric);
        ADD_FAILURE() << "no refusal";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найден элемент описания объекта (<attributes>)"));
    }
    EXPECT_EQ(instances(), before);
}

TEST_F(InstanceClipboard, AnAuthorPastedIntoAnArticleJoinsItsAuthorsAndParentLocksAreRefused)
{
    data->CopyInstanceToClipboard(2, 6);  // Сидоренко Ольга, no photo
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.load(clipboardBytes().chopped(1)));
    // An author with no photo is copied with size 0 for Author.Photo.
    EXPECT_EQ(attribute(doc, QStringLiteral("Author.Photo")).attribute(QStringLiteral("size")), QStringLiteral("0"));

    // The whole list of type 3, current row article 8, whose only author is 4.
    auto articles = frame(3, 0, 8);  // article 8 has author 4
    ASSERT_TRUE(articles->aPaste->isEnabled());
    const int id = data->PasteInstanceFromClipboard(*articles);
    ASSERT_GT(id, 0);
    // The new author is added after author 4 under derived attribute 3 of article 8.
    EXPECT_EQ(sql(QStringLiteral("select string_agg(IdDerivedInstance::text, ',' order by IdDerivedInstance) "
                                 "from MD_DerivedAttrInstances where IdInstance = 8 and IdDerivedAttrib = 3"))
                  .toString(),
              QStringLiteral("4,%1").arg(id));
    // The paste leaves no checkout of article 8 behind.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where DBID = 8")).toInt(), 0);

    const int before = instances();
    // Open in this client.
    data->OpenInstances << QStringLiteral("8");
    try {
        data->PasteInstanceFromClipboard(*articles);
        ADD_FAILURE() << "no refusal";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Экземпляр \"Открытие года в биологии\" уже открыт для изменения"));
    }
    // Removed so the next case tests the database lock alone.
    data->OpenInstances.removeAll(QStringLiteral("8"));
    // Locked by another login.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName, CheckedOut) values ('I', 8, 'qv_someone_else', now())"));
    try {
        data->PasteInstanceFromClipboard(*articles);
        ADD_FAILURE() << "no refusal";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Экземпляр \"Открытие года в биологии\" заблокирован"));
    }
    sql(QStringLiteral("delete from APP_CheckOuts where DBID = 8"));
    EXPECT_EQ(instances(), before);
}

// Another login takes the parent between the paste's lock test and the link: a database trigger locks
// article 8 while the new author row is written. The link is refused with the lock text, the parent keeps
// its links and the other login's lock, and the new instance stays.
TEST_F(InstanceClipboard, AParentLockedAfterTheLockTestRefusesTheLinkAndTheNewInstanceStays)
{
    // Article 8's authors under derived attribute 3, joined in id order, e.g. "4" or "4,15".
    const auto authorsOf8 = [this] {
        return sql(QStringLiteral("select string_agg(IdDerivedInstance::text, ',' order by IdDerivedInstance) "
                                  "from MD_DerivedAttrInstances where IdInstance = 8 and IdDerivedAttrib = 3"))
            .toString();
    };
    data->CopyInstanceToClipboard(2, 6);  // Сидоренко Ольга
    auto articles = frame(3, 0, 8);
    ASSERT_TRUE(articles->aPaste->isEnabled());
    // Security definer, so the insert runs with the function owner's rights; on conflict do
    // nothing keeps a second insert from failing.
    sql(QStringLiteral("create or replace function qvt_clip_lock_parent() returns trigger language plpgsql "
                       "security definer as $$ begin insert into APP_CheckOuts (ItemType, DBID, UserName, CheckedOut) "
                       "values ('I', 8, 'qv_someone_else', now()) on conflict do nothing; return new; end $$"));
    // Fires only for rows of base type 2, the author type being pasted.
    sql(QStringLiteral("create trigger qvt_clip_lock_parent after insert on MD_Instances for each row "
                       "when (new.IdBaseType = 2) execute function qvt_clip_lock_parent()"));
    const QString authorsBefore = authorsOf8();
    const int before = instances();
    QString refusal;
    // The refusal is caught rather than asserted, so the trigger and function below are dropped
    // before any expectation is checked.
    try {
        data->PasteInstanceFromClipboard(*articles);
    } catch (const qv::Exception &e) {
        refusal = e.message();
    }
    sql(QStringLiteral("drop trigger qvt_clip_lock_parent on MD_Instances"));
    sql(QStringLiteral("drop function qvt_clip_lock_parent()"));
    EXPECT_EQ(refusal, QStringLiteral("Экземпляр \"Открытие года в биологии\" заблокирован"));
    // The author row written before the link was refused remains: one more instance.
    EXPECT_EQ(instances(), before + 1);
    EXPECT_EQ(sql(QStringLiteral("select InstanceName from MD_Instances where IdInstance = :i"), {newest()}).toString(),
              QStringLiteral("Сидоренко Ольга"));
    // The refused link changes nothing in article 8's author list.
    EXPECT_EQ(authorsOf8(), authorsBefore);
    EXPECT_EQ(sql(QStringLiteral("select string_agg(UserName, ',') from APP_CheckOuts where ItemType = 'I' and DBID = 8"))
                  .toString(),
              QStringLiteral("qv_someone_else"))
        << "the other login's lock is not given back by the paste";
    // The refused paste leaves article 8 marked as not open in this client.
    EXPECT_FALSE(data->IsInstanceOpen(8));
    sql(QStringLiteral("delete from APP_CheckOuts where DBID = 8"));
}

namespace {

// The clipboard bytes and text of an instance made the straightforward way: the whole document with
// each binary value's Base64 in its CDATA section, written as one text and encoded (the reference the
// copy's streaming must match byte for byte). Large, when given, replaces the value of Alias.
std::pair<QByteArray, QString> wholeTextClipboard(Tdm &dm, int type, int id, const QString &alias = QString(),
                                                  const QByteArray &large = QByteArray())
{
    // Loaded the same way the copy reads the instance.
    qv::xml::XmlDocument doc;
    dm.LoadInstanceXML(type, id, doc);
    QDomElement attributes =
        doc.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString a = e.attribute(QStringLiteral("BaseAttribAlias"));
        const qint64 size = e.attribute(QStringLiteral("size")).toLongLong();
        // Only base attributes with a positive size are rewritten; derived attributes and empty
        // values keep their existing text.
        if (a.isEmpty() || size <= 0)
            continue;
        QBuffer value;
        value.open(QIODevice::ReadWrite);
        // Fills value with the attribute's stored bytes, given the element's current text decoded
        // from Base64.
        dm.LoadAttributeData(id, a, value, size, QByteArray::fromBase64(e.text().trimmed().toLatin1()));
        // For the chosen alias the loaded bytes are replaced and the size rewritten, e.g.
        // size="6000" for 6000 bytes.
        if (a == alias) {
            value.buffer() = large;
            e.setAttribute(QStringLiteral("size"), QString::number(large.size()));
        }
        // Every child is removed first, so the element ends with exactly one CDATA section.
        while (!e.firstChild().isNull())
            e.removeChild(e.firstChild());
        e.appendChild(doc.dom().createCDATASection(QString::fromLatin1(value.buffer().toBase64())));
    }
    const qv::xml::XmlEncoding cp1251(qv::xml::XmlEncoding::Windows1251);
    // Same header and Windows-1251 encoding as the copy, with the same trailing zero appended
    // below.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n") +
                         qv::xml::XmlWriter(cp1251).write(doc.documentElement());
    QByteArray bytes = cp1251.encode(text);
    bytes.append('\0');
    // The encoded bytes and the unencoded text, which the tests compare with the instance format
    // and text/plain.
    return {bytes, text};
}

} // namespace

TEST_F(InstanceClipboard, TheStreamedCopyEqualsTheWholeTextAndALargeValuePastesFromTheBytes)
{
    // Article 7 (Cyrillic texts, its attachment) and author 6 (no photo): the same bytes and text.
    const int articleType = sql(QStringLiteral("select IdBaseType from MD_Instances where IdInstance = 7")).toInt();
    // Once for an article with an attachment and once for an author with no photo.
    for (const auto &[type, id] : {std::pair{articleType, 7}, std::pair{2, 6}}) {
        SCOPED_TRACE(id);
        data->CopyInstanceToClipboard(type, id);
        const auto [bytes, text] = wholeTextClipboard(*data, type, id);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(clipboardBytes(), bytes);
        EXPECT_EQ(mime->text(), text);
        // Exactly two formats, text/plain listed first.
        EXPECT_EQ(mime->formats(), (QStringList{QStringLiteral("text/plain"), Tdm::InstanceClipboardFormat()}));
    }

    // A value of 100 000 bytes (Base64 beyond the size parsed with the document): its exact bytes pasted.
    QByteArray large(100000, Qt::Uninitialized);
    // A deterministic, varied byte pattern, so any lost, repeated or shifted byte changes the
    // stored blob.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) >> 3);
    const auto [bytes, text] = wholeTextClipboard(*data, articleType, 7, QStringLiteral("Article.Attachment"), large);
    auto *mime = new QMimeData;
    mime->setData(Tdm::InstanceClipboardFormat(), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    // The paste target is rubric folder 3 of type 1.
    auto f = frame(1, 3, 7);
    const int id = data->PasteInstanceFromClipboard(*f);
    ASSERT_GT(id, 0);
    EXPECT_EQ(sql(QStringLiteral("select AttribValue from MD_DStoreBlob where IdInstance = :i and IdBaseAttrib = 14"), {id})
                  .toByteArray(),
              large);
    // Copied again, the new instance gives the same text as the straightforward way.
    data->CopyInstanceToClipboard(articleType, id);
    // The pasted instance copies to the same bytes as the reference made from it.
    EXPECT_EQ(clipboardBytes(), wholeTextClipboard(*data, articleType, id).first);
}

TEST_F(InstanceClipboard, ALongBase64TextThatIsNoPastedValueStaysWholeInTheDocument)
{
    // A declined value whose element still holds a long Base64 text, and a comment that opens a CDATA
    // section: the saved document (debug mode's copy) holds the text itself, nothing is uploaded.
    const int articleType = sql(QStringLiteral("select IdBaseType from MD_Instances where IdInstance = 7")).toInt();
    const QByteArray large(6000, 'q');
    QByteArray bytes = wholeTextClipboard(*data, articleType, 7, QStringLiteral("Article.Attachment"), large).first;
    // Exactly one match, so the replace below changes only the attachment's size.
    ASSERT_EQ(bytes.count("size=\"6000\""), 1);
    // Size 0 turns the value into a declined one while its 8000-character Base64 text stays in the
    // element.
    bytes.replace("size=\"6000\"", "size=\"0\"");
    // Inserted right after the header's CRLF, before the root element: a comment whose text opens
    // a CDATA section.
    bytes.insert(bytes.indexOf("\r\n") + 2, "<!-- <![CDATA[ -->");
    auto *mime = new QMimeData;
    mime->setData(Tdm::InstanceClipboardFormat(), bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    const auto commandLine = data->CommandLine;
    // A command line containing debug makes the paste save its document; the previous function is
    // restored after the paste.
    data->CommandLine = [] { return QStringList{QStringLiteral("quorvane"), QStringLiteral("debug")}; };
    auto f = frame(1, 3, 7);
    const int id = data->PasteInstanceFromClipboard(*f);
    data->CommandLine = commandLine;
    ASSERT_GT(id, 0);
    EXPECT_EQ(sql(QStringLiteral("select count(*) from MD_DStoreBlob where IdInstance = :i"), {id}).toInt(), 0);
    // The debug copy is xml_dbg.xml in DebugFolder, removed once loaded.
    const QString saved = QDir(Tdm::DebugFolder()).filePath(QStringLiteral("xml_dbg.xml"));
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.loadFile(saved));
    QFile::remove(saved);
    const QString text = attribute(doc, QStringLiteral("Article.Attachment")).text();
    // The attachment's whole Base64 text survives in the saved document.
    EXPECT_TRUE(text == QString::fromLatin1(large.toBase64())) << text.left(40).toStdString();
}

// This login holds article 8 in another client: an author pasted into the article joins its authors, and
// the other client's lock stays (the paste gives back only a lock it took itself). The attributes by
// property are read through the data module's spAttrByProp, closed again afterwards.
TEST_F(InstanceClipboard, APasteLeavesAParentLockThisLoginHoldsElsewhere)
{
    // The paste reads attributes by property through this named data set.
    ASSERT_EQ(data->spAttrByProp->objectName(), QStringLiteral("spAttrByProp"));
    data->CopyInstanceToClipboard(2, 6); // Сидоренко Ольга
    auto articles = frame(3, 0, 8);
    ASSERT_TRUE(articles->aPaste->isEnabled());
    // A checkout under session_user: this same login holds article 8, as another client of it
    // would.
    sql(QStringLiteral("insert into APP_CheckOuts (ItemType, DBID, UserName, CheckedOut) values ('I', 8, session_user, now())"));
    const int id = data->PasteInstanceFromClipboard(*articles);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(sql(QStringLiteral("select string_agg(IdDerivedInstance::text, ',' order by IdDerivedInstance) "
                                   "from MD_DerivedAttrInstances where IdInstance = 8 and IdDerivedAttrib = 3"))
                    .toString()
                    .endsWith(QStringLiteral(",%1").arg(id)));
    // The paste gives back only a lock it took itself, so this row remains.
    EXPECT_EQ(sql(QStringLiteral("select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = 8 and UserName = session_user")).toInt(), 1)
        << "the other client's lock stays";
    // The data set is closed again after the paste.
    EXPECT_FALSE(data->spAttrByProp->active());
    sql(QStringLiteral("delete from APP_CheckOuts where ItemType = 'I' and DBID = 8"));
    // The paste shows no message.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}
