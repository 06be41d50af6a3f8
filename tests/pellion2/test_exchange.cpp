// The instance exchange of the client through the registered instance controller on the reference
// database: documents saved and loaded back, binary values uploaded and downloaded in chunks with their
// checksums, refusals, warnings, transactions, versions and signatures.

#include "pellion2test.h"

#include "platform/core/exception.h"

#include <QBuffer>
#include <QCryptographicHash>

#include <gmock/gmock.h>

#include <functional>

using ::testing::HasSubstr;

namespace {

// number is the instance id given to the operation (0 for a new one). position is -1 in the
// closing call that ends each transfer.
struct ProgressCall {
    int number;
    QString alias;
    qint64 total;
    qint64 position;
};

// Records the progress calls; answers true until `stopAfter` calls were made.
struct ProgressLog {
    std::vector<ProgressCall> calls;
    int stopAfter = -1;
    QObject *sender = nullptr;

    // The event keeps `this`, so the log must outlive every use the exchange makes of it.
    TDataProgressEvent event()
    {
        return [this](QObject *s, int number, const QString &alias, qint64 total, qint64 position) {
            sender = s;
            calls.push_back({number, alias, total, position});
            // With stopAfter 1, the first call already answers false (1 is not below 1); −1 never
            // stops.
            return stopAfter < 0 || int(calls.size()) < stopAfter;
        };
    }
};

// Only qv::Exception is caught and its message returned; an empty string means the work threw
// nothing.
QString messageOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const qv::Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class InstanceExchange : public PellionTest {
protected:
    // Saves the binary value of the article through a stream; returns the stream's bytes.
    void saveFile(int id, const QByteArray &bytes, ProgressLog *log = nullptr)
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, id, doc);
        // A size with an empty `action` marks the value for upload. The provider below gives the
        // stream for the binary attribute only.
        attribElement(doc, aFile).setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
        attribElement(doc, aFile).setAttribute(QStringLiteral("action"), QString());
        QBuffer stream;
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        exchange->SaveInstanceXML(id, doc, [&](int, const QString &alias) { return alias == aFile ? &stream : nullptr; },
                                  log ? log->event() : TDataProgressEvent());
    }

    QByteArray checksumOf(int id, const QString &alias)
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, id, doc);
        // The element of a binary attribute carries the value's SHA-256 in Base64, as the save
        // test checks.
        return QByteArray::fromBase64(valueOf(doc, alias).toLatin1());
    }

    QByteArray download(int id, const QString &alias, const QByteArray &checksum, ProgressLog *log = nullptr)
    {
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        // Offset 0. An empty checksum skips the check, as the checksum cases show.
        exchange->LoadAttributeData(id, alias, stream, 0, checksum, log ? log->event() : TDataProgressEvent());
        return stream.data();
    }
};

TEST_F(InstanceExchange, NewInstanceDocumentHasEveryElementWithTheDefaults)
{
    qv::xml::XmlDocument doc;
    // A new instance (id 0) loads with result 0; for an existing one the result matches the
    // signature outcome.
    EXPECT_EQ(exchange->LoadInstanceXML(articleType, 0, doc), 0);
    const QDomElement instance = doc.documentElement().firstChildElement(QStringLiteral("Instance"));
    EXPECT_EQ(instance.attribute(QStringLiteral("BaseTypeAlias")), articleAlias);
    QStringList aliases;
    // Each element carries only one of the two alias attributes, so joining both gives its alias.
    for (QDomElement e = instance.firstChildElement(QStringLiteral("attributes")).firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        aliases << e.attribute(QStringLiteral("BaseAttribAlias")) + e.attribute(QStringLiteral("DerivedAttribAlias"));
    // Base attributes first, in the order the type defines, then the two links.
    EXPECT_EQ(aliases, QStringList({aTitle, aLead, aBody, aDate, aFlag, aPages, aFee, aFile, aPhoto, dRubric, dAuthors}));
    EXPECT_EQ(valueOf(doc, aFlag), QStringLiteral("1"));
    EXPECT_EQ(valueOf(doc, aPages), QStringLiteral("12"));
    EXPECT_EQ(valueOf(doc, aFee), QStringLiteral("0.5"));
    // A binary attribute with no value reports size 0. Only the picture attribute carries
    // type="image".
    EXPECT_EQ(attribElement(doc, aFile).attribute(QStringLiteral("size")), QStringLiteral("0"));
    EXPECT_FALSE(attribElement(doc, aFile).hasAttribute(QStringLiteral("type")));
    EXPECT_EQ(attribElement(doc, aPhoto).attribute(QStringLiteral("type")), QStringLiteral("image"));
    // Text kinds come as CDATA, the others as plain text.
    setValue(doc, aTitle, QStringLiteral("x"));
    EXPECT_TRUE(attribElement(doc, aTitle).firstChild().isCDATASection());
    EXPECT_TRUE(attribElement(doc, aPages).firstChild().isText() && !attribElement(doc, aPages).firstChild().isCDATASection());
}

TEST_F(InstanceExchange, NewArticleWithEveryValueKindTwoLinksAndThreeMegabytesLoadsBackEqual)
{
    // 3 × 1048576 + 17 bytes are uploaded in four chunks: three full chunks and one of 17 bytes.
    const QByteArray bytes = randomBytes(3 * 1024 * 1024 + 17, 7);
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, 0, doc);
    // "]]>" cannot stand inside a single CDATA section; the round trip checks that the text still
    // comes back whole.
    const QString text = QStringLiteral("Строка с ]]> и <разметкой> & \"кавычками\"");
    setValue(doc, aTitle, QStringLiteral("Новая статья"));
    setValue(doc, aLead, text);
    setValue(doc, aBody, QStringLiteral("<p>Текст</p>"));
    setValue(doc, aDate, QStringLiteral("2024-02-29T13:45:07.123"));
    setValue(doc, aFlag, QStringLiteral("0"));
    setValue(doc, aPages, QStringLiteral("-42"));
    setValue(doc, aFee, QStringLiteral("12345.678"));
    setLinks(doc, dRubric, {author2});
    // The order of the links, author2 before author1, is kept on loading back.
    setLinks(doc, dAuthors, {author2, author1});
    attribElement(doc, aFile).setAttribute(QStringLiteral("size"), QString::number(bytes.size()));
    attribElement(doc, aFile).setAttribute(QStringLiteral("action"), QString());
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    ProgressLog upload;
    const int id = exchange->SaveInstanceXML(
        0, doc, [&](int number, const QString &alias) { return number == 0 && alias == aFile ? &stream : nullptr; },
        upload.event());
    ASSERT_GT(id, 0);
    // Four chunks, progress where each read ended, then the end call with the id passed in.
    ASSERT_EQ(upload.calls.size(), 5u);
    // One progress call after each chunk is read, at the position where that read ended. Then
    // comes a closing call with position −1, carrying the id that was passed in (0) rather than
    // the new one.
    EXPECT_EQ(upload.calls[0].position, 1048576);
    EXPECT_EQ(upload.calls[3].position, bytes.size());
    EXPECT_EQ(upload.calls[3].total, bytes.size());
    EXPECT_EQ(upload.calls[4].number, 0);
    EXPECT_EQ(upload.calls[4].position, -1);
    EXPECT_EQ(upload.sender, &m_sender);

    qv::xml::XmlDocument back;
    // Type 0 with an existing id: the type is taken from the instance itself.
    EXPECT_EQ(exchange->LoadInstanceXML(0, id, back), 0);
    EXPECT_EQ(valueOf(back, aTitle), QStringLiteral("Новая статья"));
    EXPECT_EQ(valueOf(back, aLead), text);
    EXPECT_EQ(valueOf(back, aBody), QStringLiteral("<p>Текст</p>"));
    EXPECT_EQ(valueOf(back, aDate), QStringLiteral("2024-02-29T13:45:07.123"));
    EXPECT_EQ(valueOf(back, aFlag), QStringLiteral("0"));
    EXPECT_EQ(valueOf(back, aPages), QStringLiteral("-42"));
    EXPECT_EQ(valueOf(back, aFee), QStringLiteral("12345.678"));
    EXPECT_EQ(linksOf(back, dRubric), QList<int>({author2}));
    EXPECT_EQ(linksOf(back, dAuthors), QList<int>({author2, author1}));
    EXPECT_EQ(attribElement(back, aFile).attribute(QStringLiteral("size")).toLongLong(), bytes.size());
    EXPECT_EQ(attribElement(back, aPhoto).attribute(QStringLiteral("size")), QStringLiteral("0"));
    const QByteArray checksum = QByteArray::fromBase64(valueOf(back, aFile).toLatin1());
    EXPECT_EQ(checksum, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    EXPECT_EQ(download(id, aFile, checksum), bytes);

    // A new save gives generator status 1, names the instance after its title and makes one
    // version.
    EXPECT_EQ(sql("select GeneratorStatus from MD_Instances where IdInstance = :i", {id}).toInt(), 1);
    EXPECT_EQ(sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(), QStringLiteral("Новая статья"));
    EXPECT_EQ(sql("select count(*) from MD_InstanceVersions where IdInstance = :i", {id}).toInt(), 1);
}

TEST_F(InstanceExchange, OnlyElementsWithActionChangeAnything)
{
    const int id = newArticle(QStringLiteral("Первая"));
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, id, doc);
        setValue(doc, aLead, QStringLiteral("Анонс"));
        setValue(doc, aPages, QStringLiteral("5"));
        setLinks(doc, dAuthors, {author1});
        // The first save sets three values, each with `action`, so the changes that follow start
        // from known content.
        exchange->SaveInstanceXML(id, doc, {}, {});
    }
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, id, doc);
    // Changed content without `action` is ignored; with it, an empty element removes the value.
    setValue(doc, aLead, QStringLiteral("Другой анонс"));
    // Removing `action` after setting the value leaves the changed text out of the save.
    attribElement(doc, aLead).removeAttribute(QStringLiteral("action"));
    setLinks(doc, dAuthors, {author2});
    attribElement(doc, dAuthors).removeAttribute(QStringLiteral("action"));
    // An empty text keeps `action`, so the stored value is deleted.
    setValue(doc, aPages, QString());
    exchange->SaveInstanceXML(id, doc, {}, {});

    qv::xml::XmlDocument back;
    exchange->LoadInstanceXML(articleType, id, back);
    EXPECT_EQ(valueOf(back, aLead), QStringLiteral("Анонс"));
    EXPECT_EQ(linksOf(back, dAuthors), QList<int>({author1}));
    EXPECT_EQ(valueOf(back, aPages), QString());
    EXPECT_EQ(valueOf(back, aTitle), QStringLiteral("Первая"));
}

TEST_F(InstanceExchange, NameStateAndOneVersionPerSave)
{
    const int id = newArticle(QString());
    // With no title, the name is the type's name followed by the id.
    EXPECT_EQ(sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(),
              QStringLiteral("Статья %1").arg(id));
    // Forced to 0 so the end check shows that saving sets it to 2.
    sql("update MD_Instances set GeneratorStatus = 0 where IdInstance = :i", {id});
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, id, doc);
    setValue(doc, aTitle, QStringLiteral("Заголовок"));
    exchange->SaveInstanceXML(id, doc, {}, {});
    exchange->SaveInstanceXML(id, doc, {}, {});
    // Three versions: one from newArticle and one from each of the two saves, even though the
    // second save changed nothing.
    EXPECT_EQ(sql("select count(*) from MD_InstanceVersions where IdInstance = :i", {id}).toInt(), 3);
    EXPECT_EQ(sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(), QStringLiteral("Заголовок"));
    EXPECT_EQ(sql("select GeneratorStatus from MD_Instances where IdInstance = :i", {id}).toInt(), 2);
}

TEST_F(InstanceExchange, TextWrittenDropsTheRichTextStorageText)
{
    const int id = newArticle(QStringLiteral("Статья"));
    // A rich-text row written directly is what the body loads as while it exists.
    sql("insert into MD_DStoreRvf (IdInstance, IdBaseAttrib, RvfText) select :i, IdBaseAttrib, '<richview/>' "
        "from MD_BaseAttribs where BaseAttribAlias = :a",
        {id, aBody});
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, id, doc);
    EXPECT_EQ(valueOf(doc, aBody), QStringLiteral("<richview/>"));
    setValue(doc, aBody, QStringLiteral("<p>html</p>"));
    exchange->SaveInstanceXML(id, doc, {}, {});
    // Writing the text removes the rich-text row, so the plain value is what loads back.
    EXPECT_EQ(sql("select count(*) from MD_DStoreRvf where IdInstance = :i", {id}).toInt(), 0);
    qv::xml::XmlDocument back;
    exchange->LoadInstanceXML(articleType, id, back);
    EXPECT_EQ(valueOf(back, aBody), QStringLiteral("<p>html</p>"));
}

TEST_F(InstanceExchange, BinaryValueReplacedLosesItsFileNameAndSizeZeroDeletesIt)
{
    const int id = newArticle(QStringLiteral("Файл"));
    saveFile(id, QByteArrayLiteral("first"));
    // The file name is set directly; replacing the value must clear it, since it described the old
    // bytes.
    sql("update MD_DStoreBlob set FileName = 'a.txt' where IdInstance = :i", {id});
    saveFile(id, QByteArrayLiteral("second"));
    EXPECT_TRUE(sql("select FileName from MD_DStoreBlob where IdInstance = :i", {id}).isNull());
    EXPECT_EQ(download(id, aFile, {}), QByteArrayLiteral("second"));
    // A size of 0 deletes the stored row rather than storing an empty value.
    saveFile(id, QByteArray());
    EXPECT_EQ(sql("select count(*) from MD_DStoreBlob where IdInstance = :i", {id}).toInt(), 0);
}

TEST_F(InstanceExchange, DownloadOfExactlyOneChunkTakesTwoCalls)
{
    const int id = newArticle(QStringLiteral("Мегабайт"));
    // Exactly one chunk, 1048576 bytes: the download reads it in full, then reads once more and
    // finds nothing.
    const QByteArray bytes = randomBytes(1048576, 3);
    saveFile(id, bytes);
    ProgressLog log;
    EXPECT_EQ(download(id, aFile, checksumOf(id, aFile), &log), bytes);
    // One progress call per read: the full chunk and the empty one; then the end.
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].position, 1048576);
    EXPECT_EQ(log.calls[1].position, 1048576);
    EXPECT_EQ(log.calls[2].position, -1);
    // The closing call of a download names the instance and the attribute.
    EXPECT_EQ(log.calls[2].number, id);
    EXPECT_EQ(log.calls[2].alias, aFile);
}

TEST_F(InstanceExchange, DownloadChecksumTests)
{
    const int id = newArticle(QStringLiteral("Контрольная сумма"));
    saveFile(id, QByteArrayLiteral("old bytes"));
    // Taken before the value is replaced, so it no longer matches the stored bytes.
    const QByteArray stale = checksumOf(id, aFile);
    saveFile(id, QByteArrayLiteral("new bytes"));
    struct Case {
        const char *name;
        QByteArray expected;
        QString error;
    };
    // An empty expected checksum skips the check. Any length other than 32 is refused on the
    // length alone. A stale 32-byte sum is refused as not matching.
    const std::vector<Case> cases = {
        {"empty expected checksum skips the test", QByteArray(), QString()},
        {"the stored checksum passes", checksumOf(id, aFile), QString()},
        {"31 bytes", QByteArray(31, 'x'), QStringLiteral("Ошибка при получении данных: Неверный размер контрольной суммы")},
        {"a stale document", stale, QStringLiteral("Ошибка при получении данных: Неверная контрольная сумма")},
    };
    for (const Case &c : cases) {
        QBuffer stream;
        stream.open(QIODevice::ReadWrite);
        EXPECT_EQ(messageOf([&] { exchange->LoadAttributeData(id, aFile, stream, 9, c.expected, {}); }), c.error) << c.name;
        // The bytes got stay in the stream also when the test fails.
        EXPECT_EQ(stream.data(), QByteArrayLiteral("new bytes")) << c.name;
    }
}

TEST_F(InstanceExchange, ProgressAnsweringFalseEndsTheDownloadAfterTheChunk)
{
    const int id = newArticle(QStringLiteral("Остановка"));
    // Three full chunks; the log answers false at the first call, so only the first chunk is read,
    // and then the closing call follows.
    const QByteArray bytes = randomBytes(3 * 1048576, 5);
    saveFile(id, bytes);
    ProgressLog log;
    log.stopAfter = 1;
    const QByteArray got = download(id, aFile, checksumOf(id, aFile), &log);
    EXPECT_EQ(got, bytes.left(1048576));
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[1].position, -1);
}

TEST_F(InstanceExchange, UploadCallbackAtAndBeyondTheEnd)
{
    QBuffer stream;
    stream.setData(QByteArrayLiteral("0123456789"));
    stream.open(QIODevice::ReadOnly);
    // UploadChunkProc is called directly; it uses the stream and the progress event set on the
    // exchange.
    exchange->StreamProvider = [&](int, const QString &) { return &stream; };
    ProgressLog log;
    exchange->ProgressProc = log.event();
    char buffer[16] = {};
    struct Case {
        qint64 position;
        qint32 count;
        qint32 result;
        qint32 read;
        qint64 progress;
    };
    // The stream holds 10 bytes. Position 8 with count 4 reads 2 and reports 10 of 10. At 10 it
    // reads 0 and returns 0 with no progress. At 11, past the end, it returns −1.
    const std::vector<Case> cases = {{0, 4, 0, 4, 4}, {8, 4, 0, 2, 10}, {10, 4, 0, 0, -2}, {11, 4, -1, 0, -2}};
    for (const Case &c : cases) {
        log.calls.clear();
        qint32 read = 99;
        EXPECT_EQ(exchange->UploadChunkProc(3, QStringLiteral("A"), buffer, c.count, c.position, &read), c.result)
            << c.position;
        EXPECT_EQ(read, c.read) << c.position;
        if (c.progress >= 0) {
            ASSERT_EQ(log.calls.size(), 1u);
            EXPECT_EQ(log.calls[0].position, c.progress);
            EXPECT_EQ(log.calls[0].total, 10);
        } else {
            EXPECT_TRUE(log.calls.empty());
        }
    }
    // With no stream, the call returns −1 and sets read to 0.
    exchange->StreamProvider = [](int, const QString &) { return nullptr; };
    qint32 read = 5;
    EXPECT_EQ(exchange->UploadChunkProc(3, QStringLiteral("A"), buffer, 4, 0, &read), -1);
    EXPECT_EQ(read, 0);
}

TEST_F(InstanceExchange, StoppedUploadStoresNothing)
{
    const int id = newArticle(QStringLiteral("Прерванная"));
    saveFile(id, QByteArrayLiteral("kept"));
    const int versions = sql("select count(*) from MD_InstanceVersions where IdInstance = :i", {id}).toInt();
    ProgressLog log;
    // Stops at the first progress call; 2 × 1048576 + 1 bytes would need three chunks.
    log.stopAfter = 1;
    EXPECT_THAT(messageOf([&] { saveFile(id, randomBytes(2 * 1048576 + 1, 9), &log); }).toStdString(),
                HasSubstr("прервано"));
    // The old value and the number of versions stay as they were, and the closing call is still
    // made for the instance.
    EXPECT_EQ(download(id, aFile, {}), QByteArrayLiteral("kept"));
    EXPECT_EQ(sql("select count(*) from MD_InstanceVersions where IdInstance = :i", {id}).toInt(), versions);
    EXPECT_EQ(log.calls.back().position, -1);
    EXPECT_EQ(log.calls.back().number, id);

    // A new instance whose stream provider has no stream is not created at all.
    const int before = sql("select count(*) from MD_Instances").toInt();
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, 0, doc);
    // A size is declared for upload, but no stream provider is given.
    attribElement(doc, aFile).setAttribute(QStringLiteral("size"), QStringLiteral("10"));
    attribElement(doc, aFile).setAttribute(QStringLiteral("action"), QString());
    ProgressLog end;
    EXPECT_FALSE(messageOf([&] { exchange->SaveInstanceXML(0, doc, {}, end.event()); }).isEmpty());
    EXPECT_EQ(sql("select count(*) from MD_Instances").toInt(), before);
    // Even with no instance created, the closing call is made with number 0.
    ASSERT_EQ(end.calls.size(), 1u);
    EXPECT_EQ(end.calls[0].number, 0);
    EXPECT_EQ(end.calls[0].position, -1);
}

TEST_F(InstanceExchange, ClientRollbackUndoesASave)
{
    const int before = sql("select count(*) from MD_Instances").toInt();
    // The save runs inside the client's own transaction on the administrator's connection, so the
    // rollback removes it.
    m_admin.beginTrans();
    const int id = newArticle(QStringLiteral("Откат"));
    EXPECT_EQ(sql("select count(*) from MD_Instances where IdInstance = :i", {id}).toInt(), 1);
    m_admin.rollbackTrans();
    EXPECT_EQ(sql("select count(*) from MD_Instances").toInt(), before);
    EXPECT_EQ(sql("select count(*) from MD_Instances where IdInstance = :i", {id}).toInt(), 0);

    // A failed save inside the client's transaction leaves the transaction usable.
    m_admin.beginTrans();
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, 0, doc);
    // "много" is not a number, so the save fails inside the transaction. Then another save and the
    // commit must still work.
    setValue(doc, aPages, QStringLiteral("много"));
    EXPECT_THAT(messageOf([&] { exchange->SaveInstanceXML(0, doc, {}, {}); }).toStdString(), HasSubstr("Неверное значение"));
    const int kept = newArticle(QStringLiteral("После ошибки"));
    m_admin.commitTrans();
    EXPECT_EQ(sql("select count(*) from MD_Instances where IdInstance = :i", {kept}).toInt(), 1);
}

TEST_F(InstanceExchange, LinkToADeletedInstanceGivesTheWarningAndTheId)
{
    // Inserted and deleted at once, to get an id that no instance has.
    const int gone = sql("insert into MD_Instances (IdBaseType, InstanceName) values (:t, 'Удалённый') returning IdInstance",
                         {authorType})
                         .toInt();
    sql("delete from MD_Instances where IdInstance = :i", {gone});
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, 0, doc);
    setValue(doc, aTitle, QStringLiteral("Со ссылками"));
    // The missing id sits between two valid ones. The save goes on with a warning naming it, and
    // the valid links keep their order.
    setLinks(doc, dAuthors, {author1, gone, author2});
    const int id = exchange->SaveInstanceXML(0, doc, {}, {});
    ASSERT_GT(id, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::Warning);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Внимание"));
    EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr(QString::number(gone).toStdString()));
    qv::xml::XmlDocument back;
    exchange->LoadInstanceXML(articleType, id, back);
    EXPECT_EQ(linksOf(back, dAuthors), QList<int>({author1, author2}));

    // A link to an instance of another type is refused.
    setLinks(doc, dAuthors, {id});
    EXPECT_THAT(messageOf([&] { exchange->SaveInstanceXML(id, doc, {}, {}); }).toStdString(), HasSubstr("другой базовый тип"));
}

TEST_F(InstanceExchange, RefusedDocuments)
{
    const int id = newArticle(QStringLiteral("Статья"));
    struct Case {
        const char *name;
        std::function<void(qv::xml::XmlDocument &)> change;
        const char *error;
    };
    const std::vector<Case> cases = {
        {"another base type", [&](qv::xml::XmlDocument &d) {
             d.documentElement().firstChildElement(QStringLiteral("Instance")).setAttribute(QStringLiteral("BaseTypeAlias"), authorAlias);
         }, "не является экземпляром базового типа"},
        {"unknown base type", [&](qv::xml::XmlDocument &d) {
             d.documentElement().firstChildElement(QStringLiteral("Instance")).setAttribute(QStringLiteral("BaseTypeAlias"), QStringLiteral("нет"));
         }, "Базовый тип \"нет\" не найден"},
        {"no Instance", [&](qv::xml::XmlDocument &d) {
             d.documentElement().removeChild(d.documentElement().firstChildElement(QStringLiteral("Instance")));
         }, "Не найден элемент описания объекта (<Instance>)"},
        {"bad date", [&](qv::xml::XmlDocument &d) { setValue(d, aDate, QStringLiteral("вчера")); }, "Неверное значение атрибута"},
        {"bad size", [&](qv::xml::XmlDocument &d) {
             attribElement(d, aFile).setAttribute(QStringLiteral("size"), QStringLiteral("-1"));
             attribElement(d, aFile).setAttribute(QStringLiteral("action"), QString());
         }, "Неверный размер значения"},
        {"bad link id", [&](qv::xml::XmlDocument &d) {
             setLinks(d, dAuthors, {});
             QDomElement e = d.dom().createElement(QStringLiteral("IdDerivedInstance"));
             // Text that is not a number is refused as a link id.
             e.appendChild(d.dom().createTextNode(QStringLiteral("1 or 1=1")));
             attribElement(d, dAuthors).appendChild(e);
         }, "Неверный код связанного экземпляра"},
    };
    for (const Case &c : cases) {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, id, doc);
        // Each case also changes the title. The name check below shows that nothing of a refused
        // save was stored.
        setValue(doc, aTitle, QStringLiteral("Изменено"));
        c.change(doc);
        EXPECT_THAT(messageOf([&] { exchange->SaveInstanceXML(id, doc, {}, {}); }).toStdString(), HasSubstr(c.error)) << c.name;
        EXPECT_EQ(sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(), QStringLiteral("Статья"))
            << c.name;
    }
}

TEST_F(InstanceExchange, SaveAndDeleteRefusedWhileAnotherLoginHoldsTheCheckOut)
{
    qv::data::Connection other;
    // A second login whose only operation is check-out, allowed to see both types.
    const QString holder =
        makeLogin(QStringLiteral("holder"), {QStringLiteral("sp_MD_CheckedOut")}, {articleType, authorType}, other);
    const int id = newArticle(QStringLiteral("Занята"));
    // The other login checks the instance out; its result 0 is expected.
    EXPECT_EQ(sqlOn(other, "select return_value from sp_MD_CheckedOut(:i, 0)", {id}).toInt(), 0);

    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, id, doc);
    setValue(doc, aTitle, QStringLiteral("Чужая правка"));
    const QString saveError = messageOf([&] { exchange->SaveInstanceXML(id, doc, {}, {}); });
    EXPECT_THAT(saveError.toStdString(), HasSubstr(("Объект заблокирован пользователем " + holder).toStdString()));
    const QString deleteError = messageOf([&] { exchange->DeleteInstance(id); });
    EXPECT_THAT(deleteError.toStdString(), HasSubstr(("Объект заблокирован пользователем " + holder).toStdString()));
    EXPECT_EQ(sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(), QStringLiteral("Занята"));

    // Second argument 1 gives the check-out back; the delete after it then goes through.
    sqlOn(other, "select sp_MD_CheckedOut(:i, 1)", {id});
    exchange->DeleteInstance(id);
    EXPECT_EQ(sql("select count(*) from MD_Instances where IdInstance = :i", {id}).toInt(), 0);
    // Id 0 is expected to pass without an exception.
    exchange->DeleteInstance(0);
}

TEST_F(InstanceExchange, RoleThatMayNotSeeTheTypeIsRefused)
{
    const int id = newArticle(QStringLiteral("Скрытая"));
    qv::data::Connection login;
    // May save and delete but sees only the author type, so articles are hidden from it.
    makeLogin(QStringLiteral("blind"),
              {QStringLiteral("sp_MD_SaveInstanceXML"), QStringLiteral("sp_MD_DeleteInstanceXML")},
              {authorType}, login);
    TInstanceExchange theirs(login, &m_sender);
    qv::xml::XmlDocument doc;
    // An instance of the hidden type answers exactly as an instance that does not exist.
    const int missing = sql("select max(IdInstance) + 1000 from MD_Instances").toInt();
    const auto asMissing = [&](const std::function<void(int)> &call) {
        const QString hidden = messageOf([&] { call(id); });
        EXPECT_THAT(hidden.toStdString(), HasSubstr("не найден"));
        // The text for the hidden instance equals the text for the missing one once the numbers
        // are swapped, so a hidden instance cannot be told apart from a missing one.
        EXPECT_EQ(hidden, messageOf([&] { call(missing); }).replace(QString::number(missing), QString::number(id)));
    };
    asMissing([&](int i) { theirs.LoadInstanceXML(articleType, i, doc); });
    // Creating an instance of a hidden type is refused for lack of rights.
    EXPECT_THAT(messageOf([&] { theirs.LoadInstanceXML(articleType, 0, doc); }).toStdString(), HasSubstr("Недостаточно прав"));
    // The document is loaded by the administrator's exchange, since the hidden login cannot load
    // it.
    exchange->LoadInstanceXML(articleType, id, doc);
    setValue(doc, aTitle, QStringLiteral("Чужая"));
    EXPECT_THAT(messageOf([&] { theirs.SaveInstanceXML(id, doc, {}, {}); }).toStdString(), HasSubstr("Недостаточно прав"));
    asMissing([&](int i) { theirs.DeleteInstance(i); });
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    asMissing([&](int i) { theirs.LoadAttributeData(i, aFile, stream, 0, {}, {}); });
    asMissing([&](int i) { theirs.VerifySignature(i, {}); });
    EXPECT_EQ(sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(), QStringLiteral("Скрытая"));

    // A login that may see the type but holds no save operation is refused too.
    qv::data::Connection reader;
    // May see both types but holds no operations: it can load but not save.
    makeLogin(QStringLiteral("reader"), {}, {articleType, authorType}, reader);
    TInstanceExchange readers(reader, &m_sender);
    EXPECT_EQ(readers.LoadInstanceXML(articleType, id, doc), 0);
    setValue(doc, aTitle, QStringLiteral("Чужая"));
    EXPECT_THAT(messageOf([&] { readers.SaveInstanceXML(id, doc, {}, {}); }).toStdString(), HasSubstr("Недостаточно прав"));
}

TEST_F(InstanceExchange, VerifySignatureThreeOutcomesWithTheirBoxes)
{
    const int id = newArticle(QStringLiteral("Подпись"));
    struct Case {
        const char *sign;
        int result;
        MessageBoxKind kind;
        const char *text;
        const char *caption;
    };
    // The sign expression is written into the instance row. A null sign gives 0, the snapshot's
    // SHA-256 gives 1 and any other bytes give 2, each with its own box.
    const std::vector<Case> cases = {
        {"null", 0, MessageBoxKind::Warning, "Цифровая подпись отсутствует.", "Внимание"},
        {"sha256(convert_to(qv_instance_snapshot(IdInstance)::text, 'UTF8'))", 1, MessageBoxKind::Information,
         "Цифровая подпись соответствует данным.", "Информация"},
        {"decode('3045022100a1b2c3', 'hex')", 2, MessageBoxKind::Warning, "Цифровая подпись не соответствует данным.", "Внимание"},
    };
    for (const Case &c : cases) {
        // The expression is put into the statement text, not bound, so that it is evaluated on the
        // server.
        sql(QStringLiteral("update MD_Instances set DigitalSign = %1 where IdInstance = :i").arg(QLatin1String(c.sign)), {id});
        boxes.clear();
        ProgressLog log;
        EXPECT_EQ(exchange->VerifySignature(id, log.event()), c.result) << c.sign;
        ASSERT_EQ(boxes.size(), 1u) << c.sign;
        EXPECT_EQ(boxes[0].kind, c.kind) << c.sign;
        EXPECT_EQ(boxes[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes[0].caption, QString::fromUtf8(c.caption));
        ASSERT_FALSE(log.calls.empty());
        // The last progress call reports 100 of 100.
        EXPECT_EQ(log.calls.back().position, 100);
        EXPECT_EQ(log.calls.back().total, 100);
        // The progress procedure set for the operation is cleared after it.
        EXPECT_FALSE(exchange->ProgressProc);
        qv::xml::XmlDocument doc;
        // Loading the document returns the same signature outcome.
        EXPECT_EQ(exchange->LoadInstanceXML(articleType, id, doc), c.result) << c.sign;
    }
}

TEST_F(InstanceExchange, VersionsKeepAReplacedBinaryValueOnceAndGiveItBack)
{
    const int id = newArticle(QStringLiteral("Версии"));
    const QByteArray first = randomBytes(300000, 21);
    // Counts kept version copies by their SHA-256.
    const auto kept = [&](const QByteArray &bytes) {
        return sql("select count(*) from MD_InstanceVersionBlobs where Checksum = :c",
                   {QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)})
            .toInt();
    };
    saveFile(id, first);
    // Saving copies nothing: the version names the value by its checksum.
    EXPECT_EQ(kept(first), 0);
    const int withFirst = sql("select IdCurrentVersion from MD_Instances where IdInstance = :i", {id}).toInt();
    saveFile(id, QByteArrayLiteral("second"));
    saveFile(id, QByteArrayLiteral("third"));
    // Each replaced value is copied once when it is replaced; the current value is not kept.
    EXPECT_EQ(kept(first), 1);
    EXPECT_EQ(kept(QByteArrayLiteral("second")), 1);
    EXPECT_EQ(kept(QByteArrayLiteral("third")), 0);

    // Restoring the version that held the first value gives it back, and the value it replaced is
    // now kept.
    sql("select sp_MD_InstanceVersionsSet(:v)", {withFirst});
    EXPECT_EQ(download(id, aFile, QCryptographicHash::hash(first, QCryptographicHash::Sha256)), first);
    EXPECT_EQ(kept(QByteArrayLiteral("third")), 1);
}

TEST_F(InstanceExchange, BinaryValueOfAnotherTypeIsRefusedWithOrWithoutItsBaseType)
{
    const int attrib = sql("select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = :a", {aFile}).toInt();
    const QString insert = QStringLiteral("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue) "
                                          "values (:i, :a, :t, :v)");
    // Without the base type the check trigger names the fault; with one, the keys refuse it.
    EXPECT_THAT(messageOf([&] {
                    // Without a base type, the trigger's text names the fault.
                    sql("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, AttribValue) values (:i, :a, :v)",
                        {author1, attrib, QByteArray("x")});
                }).toStdString(),
                HasSubstr("не принадлежит базовому типу экземпляра"));
    // Given the article type, the article type's attribute does not match the author instance.
    // Given the author type, it does not match the attribute. Both inserts are refused.
    for (const int type : {articleType, authorType})
        EXPECT_FALSE(messageOf([&] { sql(insert, {author1, attrib, type, QByteArray("x")}); }).isEmpty()) << type;
    // None of the three inserts left a row.
    EXPECT_EQ(sql("select count(*) from MD_DStoreBlob where IdInstance = :i", {author1}).toInt(), 0);
}
