// Exporting instances into a folder tree: the layout and bytes written for articles with links and
// binary values, the linked-object answers, the replace question, stops, failures and hostile aliases,
// through the data module, the registered instance controller and base-type controller; then the window
// with its status group during a run (screenshot).

#include "pellion2test.h"

#include "browse/tfmexport.h"
#include "browse/tinstanceexport.h"
#include "metadata/trees/tfrmselectinstance.h"
#include "platform/com/comobject.h"
#include "platform/com/comruntime.h"
#include "platform/core/exception.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/ui/yestoallbox.h"
#include "qvtest.h"
#include "shell/datamodule/tdm.h"
#include "shell/ui/tregistryinifile.h"
#include "qstringprint.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

using namespace qv::com;
using ::testing::HasSubstr;

namespace {

// Returns the file's bytes, or a marker text when the file cannot be opened, so a missing file
// fails a comparison with a readable value instead of matching an empty expectation.
QByteArray exportedBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below the folder (hidden ones too), relative, sorted.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system entries are listed too, so a leftover temporary file still shows up; paths
    // are made relative to the folder so expectations can be built from typeFile, instanceFile and
    // valueFile.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The real controller, whose downloads fail once a value is read past failAt bytes.
class FailingController final : public ComObject<IADODBPellion2> {
public:
    // Creates the real controller through COM. Every call except the data read and the last-error
    // query goes straight to it.
    explicit FailingController(qint64 failAt) : m_failAt(failAt)
    {
        EXPECT_EQ(CoCreateInstance(pellion2::CLSID_Pellion2, nullptr, IADODBPellion2::Iid, m_real.put()), S_OK);
    }
    HRESULT GetInstanceXML(qint32 Id, qint32 Type, IUnknown *C, qv::xml::XmlDocument *Doc, qint32 *Result) override
    {
        return m_real->GetInstanceXML(Id, Type, C, Doc, Result);
    }
    HRESULT DeleteInstance(qint32 Id, IUnknown *C) override { return m_real->DeleteInstance(Id, C); }
    HRESULT VerifySignature(qint32 Id, IUnknown *C, qint32 *Result, const SignatureProgressProc &P) override
    {
        return m_real->VerifySignature(Id, C, Result, P);
    }
    HRESULT GetLastError(QString *Text) override
    {
        // After a failed read, the connection text is handed out once and the flag is cleared, so
        // later queries fall back to the real controller's text.
        if (m_failed) {
            *Text = QStringLiteral("Соединение потеряно");
            m_failed = false;
            return S_OK;
        }
        return m_real->GetLastError(Text);
    }
    HRESULT SaveInstanceXML(qint32 *Id, IUnknown *C, qv::xml::XmlDocument *Doc, const UploadProc &U) override
    {
        return m_real->SaveInstanceXML(Id, C, Doc, U);
    }
    HRESULT ReadAttributeData(IUnknown *C, qint32 Id, const QString &Alias, char *Buffer, qint32 Count, qint64 Position,
                              qint32 *Read, quint8 *Checksum) override
    {
        // Any read starting at or past failAt fails. For example, with failAt of 1 MiB and 1 MiB
        // reads, the read at position 0 succeeds and the read at 1 MiB is the first to fail.
        if (Position >= m_failAt) {
            m_failed = true;
            return E_FAIL;
        }
        return m_real->ReadAttributeData(C, Id, Alias, Buffer, Count, Position, Read, Checksum);
    }

private:
    ComPtr<IADODBPellion2> m_real;
    qint64 m_failAt;
    // Set by a failed read and consumed by GetLastError; this is how the test's text reaches the
    // run's error message.
    bool m_failed = false;
};

} // namespace

class ExportTest : public PellionTest {
protected:
    void SetUp() override
    {
        PellionTest::SetUp();
        // The server library is registered before the data module is built on the admin
        // connection.
        ASSERT_EQ(RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), S_OK);
        // Points the registry file into the test's own folder; the window test expects no
        // remembered export path there until a complete run writes one.
        qputenv("QV_REGISTRY_FILE", m_dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit());
        data = std::make_unique<Tdm>(m_admin);
        // Every box is recorded. A YesNo box takes the next queued answer, or Yes when the queue
        // is empty. Any other kind returns 0.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes.push_back({kind, text, QString()});
            if (kind != MessageBoxKind::YesNo)
                return 0;
            return int(yesNo.isEmpty() || yesNo.takeFirst() ? mrYes : mrNo);
        });
        // Each linked-object question is recorded and answered from linkAnswers. When nothing is
        // queued it answers mrYes, so a test that queues nothing writes every linked object.
        previousAll = SetYesToAllHandler([this](const QString &text, const QString &) {
            linkQuestions << text;
            return linkAnswers.isEmpty() ? mrYes : linkAnswers.takeFirst();
        });
        // The attribute ids are looked up by alias because the blob rows in article() are inserted
        // by id.
        fileAttrib = sql("select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = :a", {aFile}).toInt();
        photoAttrib = sql("select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = :a", {aPhoto}).toInt();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. The data module is dropped before the base TearDown,
        // which it was built on.
        SetYesToAllHandler(previousAll);
        SetMessageBoxHandler(previousBoxes);
        data.reset();
        qunsetenv("QV_REGISTRY_FILE");
        PellionTest::TearDown();
    }

    // A new article linking to the authors (editor: one id or 0; authors: any), with binary values when
    // given; returns its id.
    int article(const QString &title, int editor, const QList<int> &authors, const QByteArray &file = {},
                const QByteArray &photo = {})
    {
        qv::xml::XmlDocument doc;
        // Loads a blank article document (id 0). Saving it with id 0 creates a new instance and
        // returns its id.
        exchange->LoadInstanceXML(articleType, 0, doc);
        setValue(doc, aTitle, title);
        // An editor of 0 means no rubric link at all.
        if (editor)
            setLinks(doc, dRubric, {editor});
        setLinks(doc, dAuthors, authors);
        const int id = exchange->SaveInstanceXML(0, doc, {}, {});
        const QList<QPair<int, QByteArray>> values = {{fileAttrib, file}, {photoAttrib, photo}};
        for (const auto &[attrib, bytes] : values) {
            // An empty value gets no blob row. This is how the layout test's second article ends
            // up with no .dat file.
            if (!bytes.isEmpty())
                sql("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue) values (:i, :a, :t, :v)",
                    {id, attrib, articleType, bytes});
        }
        return id;
    }
    int author(const QString &name)
    {
        return sql("insert into MD_Instances (IdBaseType, InstanceName) values (:t, :n) returning IdInstance",
                   {authorType, name})
            .toInt();
    }
    TInstanceInfo info(int id)
    {
        // Any instance whose type is not the article type is described as an author.
        const bool isArticle = sql("select IdBaseType from MD_Instances where IdInstance = :i", {id}).toInt() == articleType;
        return TInstanceInfo(id, isArticle ? articleType : authorType,
                             sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(),
                             isArticle ? articleAlias : authorAlias, isArticle ? QStringLiteral("Статья") : QStringLiteral("Автор"));
    }

    // An export of the ids into a folder of the test; the date of its root is 7 March 2026.
    std::unique_ptr<TInstanceExport> makeExport()
    {
        auto run = std::make_unique<TInstanceExport>(*data);
        // Today is fixed, so every run in these tests uses the same root name that root() builds.
        run->Today = [] { return QDate(2026, 3, 7); };
        return run;
    }
    TInstanceExport::TResult runExport(TInstanceExport &run, const QString &folder, const QList<int> &ids)
    {
        // infos is a member so the pointers handed to Run stay valid for the whole run. Each call
        // clears and rebuilds it.
        infos.clear();
        for (int id : ids)
            infos.push_back(std::make_unique<TInstanceInfo>(info(id)));
        std::vector<const TInstanceInfo *> chosen;
        for (const auto &i : infos)
            chosen.push_back(i.get());
        return run.Run(folder, chosen);
    }
    QString folder(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        // Only the export folder is created here. The dated root below it is left for the run to
        // create.
        QDir().mkpath(path);
        return path;
    }
    static QString root(const QString &folder) { return folder + QStringLiteral("/ZR2DATA260307"); }
    // For example, alias X gives X/X.xml for the type, id 5 gives X/5.xml, and attribute F gives
    // X/F/5.dat for a value.
    QString typeFile(const QString &alias) const { return alias + u'/' + alias + QStringLiteral(".xml"); }
    static QString instanceFile(const QString &alias, int id) { return alias + u'/' + QString::number(id) + QStringLiteral(".xml"); }
    static QString valueFile(const QString &alias, const QString &attrib, int id)
    {
        return alias + u'/' + attrib + u'/' + QString::number(id) + QStringLiteral(".dat");
    }
    QList<MessageBoxKind> boxKinds() const
    {
        // Box kinds in the order the boxes were shown.
        QList<MessageBoxKind> kinds;
        for (const RecordedBox &b : boxes)
            kinds << b.kind;
        return kinds;
    }

    int fileAttrib = 0, photoAttrib = 0;
    std::unique_ptr<Tdm> data;
    std::vector<std::unique_ptr<TInstanceInfo>> infos;
    QList<bool> yesNo;
    QStringList linkQuestions;
    QList<int> linkAnswers;
    MessageBoxHandler previousBoxes;
    YesToAllHandler previousAll;
};

TEST_F(ExportTest, WritesTheFolderLayoutWithLinkedInstancesAndBinaryValues)
{
    // 2 MiB + 17 bytes takes three 1 MiB reads, the last of only 17 bytes.
    const QByteArray big = randomBytes(2 * 1024 * 1024 + 17, 5);
    const QByteArray photo = randomBytes(4000, 6);
    // author1 is both editor and author here, so the first article links to it twice. The second
    // article links to it once more.
    const int a1 = article(QStringLiteral("Первая"), author1, {author1, author2}, big, photo);
    const int a2 = article(QStringLiteral("Вторая"), 0, {author1});
    const QString out = folder(QStringLiteral("layout"));
    auto run = makeExport();
    // Nothing is queued, so both link questions are answered yes.
    EXPECT_EQ(runExport(*run, out, {a1, a2}), TInstanceExport::TResult::Completed);

    EXPECT_EQ(run->Root, root(out));
    QStringList expected = {typeFile(articleAlias),
                            instanceFile(articleAlias, a1),
                            instanceFile(articleAlias, a2),
                            valueFile(articleAlias, aFile, a1),
                            valueFile(articleAlias, aPhoto, a1),
                            typeFile(authorAlias),
                            instanceFile(authorAlias, author1),
                            instanceFile(authorAlias, author2)};
    expected.sort();
    // The second article has no binary values ("size" 0): no .dat for it, and no temporary files left.
    EXPECT_EQ(filesBelow(root(out)), expected);
    EXPECT_EQ(exportedBytes(root(out) + u'/' + valueFile(articleAlias, aFile, a1)), big);
    EXPECT_EQ(exportedBytes(root(out) + u'/' + valueFile(articleAlias, aPhoto, a1)), photo);
    // Two articles plus author1 and author2.
    EXPECT_EQ(run->ExportedInstances.size(), 4);
    EXPECT_EQ(run->ExportedTypes, (QStringList{articleAlias, authorAlias}));

    // The first author is linked twice from the first article and once from the second: asked once.
    ASSERT_EQ(linkQuestions.size(), 2);
    EXPECT_EQ(linkQuestions[0],
              QStringLiteral("Объект [%1] \"Первая\" типа \"Статья\" связан с объектом [%2] \"Иванова\" типа \"Автор\"\r\n"
                             "Экспортировать связанный объект?")
                  .arg(a1)
                  .arg(author1));
    EXPECT_THAT(linkQuestions[1].toStdString(), HasSubstr(QStringLiteral("[%1] \"Петров\"").arg(author2).toStdString()));
    // No box at all: the root did not exist yet, so no replace question was asked.
    EXPECT_TRUE(boxes.empty());

    // The instance document reads back; the base-type document is in the encoding it declares.
    qv::xml::XmlDocument doc;
    ASSERT_TRUE(doc.loadFile(root(out) + u'/' + instanceFile(articleAlias, a1)));
    EXPECT_EQ(valueOf(doc, aTitle), QStringLiteral("Первая"));
    // Links come back in the order they were saved.
    EXPECT_EQ(linksOf(doc, dAuthors), (QList<int>{author1, author2}));
    // The base-type controller hands out its text without a declaration, so it is written as UTF-8.
    const QByteArray typeBytes = exportedBytes(root(out) + u'/' + typeFile(articleAlias));
    EXPECT_TRUE(typeBytes.startsWith("<BaseTypes><BaseType>")) << typeBytes.left(80).constData();
    EXPECT_TRUE(typeBytes.contains(QStringLiteral("<BaseTypeName><![CDATA[Статья]]></BaseTypeName>").toUtf8()));
    qv::xml::XmlDocument typeDoc;
    // The bytes parse as a document even without a declaration.
    ASSERT_TRUE(typeDoc.load(typeBytes));
    EXPECT_EQ(typeDoc.documentElement().firstChildElement(QStringLiteral("BaseType"))
                  .firstChildElement(QStringLiteral("BaseTypeAlias")).text(),
              articleAlias);
}

// Three articles linking to authors x1, x2 (the first), x3 (the second) and x4 (the third): what each
// series of answers writes, how often it asks and how the run ends.
TEST_F(ExportTest, LinkedObjectAnswers)
{
    const int x1 = author(QStringLiteral("Х1")), x2 = author(QStringLiteral("Х2")), x3 = author(QStringLiteral("Х3")),
              x4 = author(QStringLiteral("Х4"));
    const int a1 = article(QStringLiteral("А1"), 0, {x1, x2});
    const int a2 = article(QStringLiteral("А2"), 0, {x3});
    const int a3 = article(QStringLiteral("А3"), 0, {x4});
    // answers feed the link questions in the order x1, x2, x3, x4; stopAnswers feed the stop
    // question raised by mrCancel; asked and written are the expected counts and authors.
    struct Case {
        const char *name;
        QList<int> answers;
        QList<bool> stopAnswers;
        int asked;
        QList<int> written;
        TInstanceExport::TResult result;
    };
    using R = TInstanceExport::TResult;
    // Traces: for yes to all, x1 gets No and x2 gets YesToAll, so x2 to x4 are written and x3 and
    // x4 are never asked (2 questions). For cancel-then-go-on, Cancel on x1 raises the stop
    // question, No resumes and x1 is written; then No x2, Yes x3, No x4 gives {x1, x3}.
    const std::vector<Case> cases = {
        {"yes to each", {mrYes, mrYes, mrYes, mrYes}, {}, 4, {x1, x2, x3, x4}, R::Completed},
        {"no to each", {mrNo, mrNo, mrNo, mrNo}, {}, 4, {}, R::Completed},
        {"no to all holds for later instances", {mrNoToAll}, {}, 1, {}, R::Completed},
        {"yes to all writes the rest unasked", {mrNo, mrYesToAll}, {}, 2, {x2, x3, x4}, R::Completed},
        {"cancel, then go on: the object is written", {mrCancel, mrNo, mrYes, mrNo}, {false}, 4, {x1, x3}, R::Completed},
        {"cancel, then stop", {mrCancel}, {true}, 1, {}, R::Stopped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        linkAnswers = c.answers;
        linkQuestions.clear();
        yesNo = c.stopAnswers;
        boxes.clear();
        // Each case gets its own folder, so no replace question is asked and no files carry over
        // from an earlier case.
        const QString out = folder(QString::fromLatin1(c.name));
        auto run = makeExport();
        EXPECT_EQ(runExport(*run, out, {a1, a2, a3}), c.result);
        EXPECT_EQ(linkQuestions.size(), c.asked);
        QList<int> written;
        for (int x : {x1, x2, x3, x4}) {
            if (QFile::exists(root(out) + u'/' + instanceFile(authorAlias, x)))
                written << x;
        }
        EXPECT_EQ(written, c.written);
        const bool stopped = c.result == R::Stopped;
        // The first article exists even when the run stops at its first link question, so an
        // article is written before its links are asked about.
        EXPECT_EQ(QFile::exists(root(out) + u'/' + instanceFile(articleAlias, a1)), true);
        EXPECT_EQ(QFile::exists(root(out) + u'/' + instanceFile(articleAlias, a3)), !stopped);
        if (!c.stopAnswers.isEmpty()) {
            ASSERT_GE(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, QStringLiteral("Остановить экспорт данных?"));
        }
        // The Warning box appears exactly when the run ends stopped.
        EXPECT_EQ(boxKinds().contains(MessageBoxKind::Warning), stopped);
    }
}

TEST_F(ExportTest, ASecondExportOfTheDayAsksOnceAndNoWritesNothing)
{
    const int a1 = article(QStringLiteral("Первая"), 0, {});
    const QString out = folder(QStringLiteral("twice"));
    auto first = makeExport();
    ASSERT_EQ(runExport(*first, out, {a1}), TInstanceExport::TResult::Completed);
    EXPECT_TRUE(boxes.empty());
    // The root is recreated empty. The second run finds it existing, must ask, and on No must
    // leave it empty.
    ASSERT_TRUE(QDir(root(out)).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(root(out)));

    yesNo = {false};
    auto declined = makeExport();
    EXPECT_EQ(runExport(*declined, out, {a1}), TInstanceExport::TResult::NotReplaced);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Каталог %1 уже существует.\r\nЗаменить существующие файлы при совпадении имен?")
                                 .arg(QDir::toNativeSeparators(root(out))));
    EXPECT_TRUE(filesBelow(root(out)).isEmpty());

    boxes.clear();
    yesNo = {true};
    auto replaced = makeExport();
    EXPECT_EQ(runExport(*replaced, out, {a1}), TInstanceExport::TResult::Completed);
    // Only the replace question is shown; a completed run adds no box of its own here.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(filesBelow(root(out)), sorted({typeFile(articleAlias), instanceFile(articleAlias, a1)}));
}

TEST_F(ExportTest, AStopKeepsTheFilesWritten)
{
    const int a1 = article(QStringLiteral("Первая"), 0, {});
    const int a2 = article(QStringLiteral("Вторая"), 0, {});
    const QString out = folder(QStringLiteral("stop"));
    auto run = makeExport();
    QList<int> shown;
    // OnInstance gets each instance with its index before it is written. A stop is requested on
    // the second one.
    run->OnInstance = [&](const TInstanceInfo &Info, int Index, int) {
        shown << Info.IdInstance;
        if (Index == 1)
            run->RequestStop();
    };
    yesNo = {true};
    EXPECT_EQ(runExport(*run, out, {a1, a2}), TInstanceExport::TResult::Stopped);
    // a2 is still reported but not written, so the stop is acted on after the callback and before
    // the instance is written.
    EXPECT_EQ(shown, (QList<int>{a1, a2}));
    EXPECT_EQ(filesBelow(root(out)), sorted({typeFile(articleAlias), instanceFile(articleAlias, a1)}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Остановить экспорт данных?"));
    // After the stop is confirmed, a Warning box follows.
    EXPECT_EQ(boxes[1].kind, MessageBoxKind::Warning);
    EXPECT_EQ(boxes[1].text, QStringLiteral("Экспорт данных прерван"));

    // Answering No takes the request back and the run goes on.
    boxes.clear();
    yesNo = {false};
    auto goesOn = makeExport();
    // The stop is requested on the first instance and declined, so both instances are exported.
    goesOn->OnInstance = [&](const TInstanceInfo &, int Index, int) {
        if (Index == 0)
            goesOn->RequestStop();
    };
    EXPECT_EQ(runExport(*goesOn, folder(QStringLiteral("goeson")), {a1, a2}), TInstanceExport::TResult::Completed);
    EXPECT_EQ(goesOn->ExportedInstances.size(), 2);
    // Only the stop question; a declined stop shows no warning.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ExportTest, BinaryDownloadsThatFailOrStopLeaveNoFile)
{
    const QByteArray big = randomBytes(3 * 1024 * 1024 + 3, 8);
    const int a1 = article(QStringLiteral("С файлом"), 0, {}, big);
    // The value's folder, relative to the root.
    const QString valueDir = QStringLiteral("/") + articleAlias + u'/' + aFile;

    // The controller fails in the middle of the value.
    data->InstanceControl().CreateController = [] { return ComPtr<IADODBPellion2>(new FailingController(1024 * 1024)); };
    const QString failed = folder(QStringLiteral("failed"));
    auto run = makeExport();
    QString message;
    try {
        // The result is ignored: the run is expected to throw, carrying the text from
        // GetLastError.
        runExport(*run, failed, {a1});
    } catch (const qv::Exception &e) {
        message = e.message();
    }
    EXPECT_THAT(message.toStdString(), HasSubstr("Соединение потеряно"));
    // The value's folder, made by the failed run and left empty, goes with it.
    EXPECT_FALSE(QDir(root(failed) + valueDir).exists());
    EXPECT_TRUE(filesBelow(root(failed) + valueDir).isEmpty());
    // The instance document was written before the value download began, so it survives the
    // failure.
    EXPECT_TRUE(QFile::exists(root(failed) + u'/' + instanceFile(articleAlias, a1)));

    // The user stops after the first chunk.
    data->InstanceControl().CreateController = nullptr;
    const QString stopped = folder(QStringLiteral("stopped"));
    auto stopping = makeExport();
    QList<qint64> positions;
    // Called after each chunk with the position reached and the value's total size; -1 marks the
    // end.
    stopping->OnBinaryProgress = [&](qint64 Position, qint64 Total) {
        positions << Position;
        EXPECT_EQ(Total, big.size());
        if (positions.size() == 1)
            stopping->RequestStop();
    };
    yesNo = {true};
    EXPECT_EQ(runExport(*stopping, stopped, {a1}), TInstanceExport::TResult::Stopped);
    EXPECT_EQ(positions.first(), 1024 * 1024);
    // The end marker is sent even after a stop.
    EXPECT_EQ(positions.last(), -1);
    EXPECT_TRUE(filesBelow(root(stopped) + valueDir).isEmpty());

    // Without interference the same value arrives whole, the bar told every chunk.
    const QString whole = folder(QStringLiteral("whole"));
    auto complete = makeExport();
    positions.clear();
    complete->OnBinaryProgress = [&](qint64 Position, qint64) { positions << Position; };
    EXPECT_EQ(runExport(*complete, whole, {a1}), TInstanceExport::TResult::Completed);
    // Traced: 3 MiB + 3 bytes gives three full chunks, then one of 3 bytes reaching big.size(),
    // then -1.
    EXPECT_EQ(positions, (QList<qint64>{1024 * 1024, 2 * 1024 * 1024, 3 * 1024 * 1024, big.size(), -1}));
    EXPECT_EQ(exportedBytes(root(whole) + valueDir + u'/' + QString::number(a1) + QStringLiteral(".dat")), big);
}

// A value of whole chunks ends with its last chunk: nothing more is read from past its end (the
// controller here fails any read from there).
TEST_F(ExportTest, AValueOfWholeChunksIsReadWithoutACallPastItsEnd)
{
    const QByteArray exact = randomBytes(2 * 1024 * 1024, 9);
    const int a1 = article(QStringLiteral("Ровно два"), 0, {}, exact);
    // Any read at 2 MiB fails, so a third read after the two full chunks would end the run with an
    // error.
    data->InstanceControl().CreateController = [] { return ComPtr<IADODBPellion2>(new FailingController(2 * 1024 * 1024)); };
    const QString out = folder(QStringLiteral("exact"));
    auto run = makeExport();
    QList<qint64> positions;
    run->OnBinaryProgress = [&](qint64 Position, qint64) { positions << Position; };
    EXPECT_EQ(runExport(*run, out, {a1}), TInstanceExport::TResult::Completed);
    // Two chunks and the end marker, with no third read.
    EXPECT_EQ(positions, (QList<qint64>{1024 * 1024, 2 * 1024 * 1024, -1}));
    EXPECT_EQ(exportedBytes(root(out) + u'/' + valueFile(articleAlias, aFile, a1)), exact);
    EXPECT_TRUE(boxes.empty());
}

// A reader who may see articles but not authors: the links to authors have no description and are
// passed over unasked.
TEST_F(ExportTest, LinksToInstancesTheUserCannotSeeArePassedOver)
{
    const int a1 = article(QStringLiteral("Первая"), author1, {author2});
    qv::data::Connection reader;
    // This login may see only the article type.
    makeLogin(QStringLiteral("export"), {}, {articleType}, reader);
    Tdm readers(reader);
    // The run uses the reader's data module, so link descriptions are looked up with the reader's
    // rights.
    TInstanceExport run(readers);
    run.Today = [] { return QDate(2026, 3, 7); };
    const TInstanceInfo chosen = info(a1);
    const QString out = folder(QStringLiteral("unseen"));
    EXPECT_EQ(run.Run(out, {&chosen}), TInstanceExport::TResult::Completed);
    EXPECT_TRUE(linkQuestions.isEmpty());
    // The editor link comes first, then the authors.
    EXPECT_EQ(run.UnknownLinks, (QList<int>{author1, author2}));
    EXPECT_EQ(filesBelow(root(out)), sorted({typeFile(articleAlias), instanceFile(articleAlias, a1)}));
}

TEST_F(ExportTest, AnUnwritableRootEndsTheRunWithAnError)
{
    const int a1 = article(QStringLiteral("Первая"), 0, {});
    // A file where a parent folder should be: no one can create the root there.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    {
        // A plain file stands where the parent folder of the root should be, so creating the root
        // must fail.
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto run = makeExport();
    QString message;
    try {
        runExport(*run, blocked + QStringLiteral("/sub"), {a1});
    } catch (const qv::Exception &e) {
        message = e.message();
    }
    // The message names the root path as built, without native separators.
    EXPECT_EQ(message, QStringLiteral("Не удалось создать каталог ") + root(blocked + QStringLiteral("/sub")));
    // Nothing was exported before the root failed.
    EXPECT_TRUE(run->ExportedInstances.isEmpty());
}

TEST_F(ExportTest, AliasesThatAreNoSafeNamesAreRefused)
{
    // Empty, dot-only names, path separators of either kind, and control characters including
    // 0x7f.
    const QStringList bad = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../up"),
                             QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("tab\there"),
                             QStringLiteral("nl\n"), QString(QChar(0x7f))};
    for (const QString &alias : bad) {
        QString message;
        try {
            TInstanceExport::CheckAlias(alias);
        } catch (const qv::Exception &e) {
            message = e.message();
        }
        EXPECT_EQ(message, QStringLiteral("Псевдоним \"%1\" нельзя использовать как имя каталога или файла").arg(alias));
    }
    // Dots inside a name, a leading ".." followed by more characters, and non-Latin letters all
    // pass.
    for (const QString &alias : {QStringLiteral("Article.File"), QStringLiteral("..x"), QStringLiteral("Статья")})
        EXPECT_NO_THROW(TInstanceExport::CheckAlias(alias)) << alias.toStdString();

    // A binary attribute whose alias climbs out of the root: the run ends before anything is written
    // outside it.
    const int a1 = article(QStringLiteral("С файлом"), 0, {}, QByteArray("data"));
    // The alias is renamed after the blob row was inserted. The row refers to the attribute by id,
    // so the value still belongs to it.
    sql("update MD_BaseAttribs set BaseAttribAlias = '../../escape' where BaseAttribAlias = :a", {aFile});
    const QString out = folder(QStringLiteral("hostile"));
    auto run = makeExport();
    QString message;
    try {
        runExport(*run, out, {a1});
    } catch (const qv::Exception &e) {
        message = e.message();
    }
    EXPECT_THAT(message.toStdString(), HasSubstr("\"../../escape\""));
    // filesBelow(out) lists everything under the export folder. Only the type and instance
    // documents are there; they were written before the value's alias was refused.
    EXPECT_EQ(filesBelow(out), sorted({QStringLiteral("ZR2DATA260307/") + typeFile(articleAlias),
                                       QStringLiteral("ZR2DATA260307/") + instanceFile(articleAlias, a1)}));
    EXPECT_FALSE(QDir(m_dir.filePath(QStringLiteral("escape"))).exists());
}

// ---- the window

class ExportWindow : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The chooser lists only types in a group.
        const int group = sql("insert into MD_BaseTypeGroups (BaseTypeGroupName, Ordinal) values (:n, 99) "
                              "returning IdBaseTypeGroup",
                              {prefix})
                              .toInt();
        sql("update MD_BaseTypes set IdBaseTypeGroup = :g where IdBaseType in (:a, :b)", {group, articleType, authorType});
        // A 3 MiB value, so progress callbacks arrive while the window is running.
        a1 = article(QStringLiteral("Первая"), author1, {author2}, randomBytes(3 * 1024 * 1024, 9));
        a2 = article(QStringLiteral("Вторая"), 0, {});
        form = std::make_unique<TfmExport>();
        form->resize(760, 560);
        // The window is shown so that isVisible reports the real state of its parts.
        form->show();
    }
    void TearDown() override
    {
        form.reset();
        ExportTest::TearDown();
    }
    void chooseArticles()
    {
        // Only the article type is checked; the authors are reached through link questions.
        for (TSelectNode *type : form->SelTree->Model().TypeNodes()) {
            if (type->Data->Id == articleType)
                form->SelTree->Model().SetMark(type, SelectMark::Checked);
        }
    }
    QString start()
    {
        try {
            // Returns an exception from the click as its message, or an empty text when none was
            // thrown.
            form->bStartClick();
        } catch (const qv::Exception &e) {
            return e.message();
        }
        return QString();
    }

    int a1 = 0, a2 = 0;
    std::unique_ptr<TfmExport> form;
};

TEST_F(ExportWindow, RunsFromTheWindowAndRemembersTheFolderOnlyAfterACompleteRun)
{
    const QString out = folder(QStringLiteral("window"));
    // An empty folder field throws before anything else happens.
    EXPECT_EQ(start(), QStringLiteral("Не указан каталог для экспортируемых данных"));

    // Nothing chosen.
    form->edDir->setText(out);
    // With nothing chosen, the window shows a box instead of throwing, and the status group stays
    // hidden.
    EXPECT_EQ(start(), QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Для экспорта не выбрано ни одного экземпляра"));
    EXPECT_FALSE(form->pStatus->isVisible());

    // A stopped run leaves the folder unremembered.
    boxes.clear();
    chooseArticles();
    // OnExportCreated gets the run before it starts. A stop is requested up front and confirmed
    // with Yes.
    form->OnExportCreated = [&](TInstanceExport &run) {
        run.Today = [] { return QDate(2026, 3, 7); };
        run.RequestStop();
    };
    yesNo = {true};
    EXPECT_EQ(start(), QString());
    // A stopped run does not store ExportPath.
    EXPECT_FALSE(TRegistryIniFile(TfmExport::OptionsKey()).ValueExists(QStringLiteral("Options"), QStringLiteral("ExportPath")));
    EXPECT_TRUE(form->bStart->isEnabled());
    EXPECT_FALSE(form->Running());

    // A complete run, looked at while the binary value downloads.
    boxes.clear();
    // The root is removed so the complete run is not asked to replace it; the completion box then
    // stays the only box.
    QDir(root(out)).removeRecursively();
    bool looked = false;
    form->OnExportCreated = [&](TInstanceExport &run) {
        run.Today = [] { return QDate(2026, 3, 7); };
        // The window's own progress handler is kept and called first, so the bar is updated before
        // it is checked.
        auto show = run.OnBinaryProgress;
        run.OnBinaryProgress = [&, show](qint64 Position, qint64 Total) {
            show(Position, Total);
            if (!looked && Position >= 2 * 1024 * 1024) {
                looked = true;
                EXPECT_TRUE(form->pStatus->isVisible());
                EXPECT_TRUE(form->pbBin->isVisible());
                // 2 MiB of 3 MiB is two thirds; 1000 × 2/3 = 666.7, which rounds to 667.
                EXPECT_EQ(form->pbBin->value(), 667);
                EXPECT_FALSE(form->bStart->isEnabled());
                EXPECT_EQ(form->lbStatus->text(), QStringLiteral("Экспорт данных..."));
                EXPECT_THAT(form->lbInst->text().toStdString(),
                            HasSubstr(QStringLiteral("Экспорт объекта: [%1] ").arg(a1).toStdString()));
                qvtest::saveScreenshot(form.get(), QStringLiteral("export_running"));
                // A second start while it runs does nothing.
                form->bStartClick();
            }
        };
    };
    // YesToAll on the first link question also covers author2, so only one question is asked.
    linkAnswers = {mrYesToAll};
    EXPECT_EQ(start(), QString());
    EXPECT_TRUE(looked);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::Information);
    // Four objects are two articles plus author1 and author2; the two types are article and
    // author.
    EXPECT_EQ(boxes[0].text, QStringLiteral("Экспорт данных завершен. Экспортировано объектов: 4, типов: 2"));
    EXPECT_EQ(linkQuestions.size(), 1);
    EXPECT_FALSE(form->pStatus->isVisible());
    EXPECT_TRUE(form->bStart->isEnabled());
    // After a complete run, the folder is stored under the window's options key.
    EXPECT_EQ(TRegistryIniFile(TfmExport::OptionsKey()).ReadString(QStringLiteral("Options"), QStringLiteral("ExportPath"), QString()),
              out);

    // A new window starts with the remembered folder; the folder dialog fills it.
    TfmExport second;
    // A new window starts with the stored folder.
    EXPECT_EQ(second.edDir->text(), out);
    QString caption;
    // ChooseFolder replaces the folder dialog. It receives the caption and the current folder text
    // as its start, and whatever it returns fills the field.
    second.ChooseFolder = [&](const QString &Caption, const QString &Start) {
        caption = Caption;
        EXPECT_EQ(Start, out);
        return QStringLiteral("/tmp/elsewhere");
    };
    second.edDirButton->click();
    EXPECT_EQ(caption, QStringLiteral("Каталог для данных"));
    EXPECT_EQ(second.edDir->text(), QStringLiteral("/tmp/elsewhere"));
}
