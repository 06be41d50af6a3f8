// Importing exported folders: the check of base types, the scan of a folder tree, the run with linked
// instances imported first, cycles, missing values, stops and aborts, hostile files, through the data
// module and the registered controllers; a round trip into a second database made from the template;
// the window with its actions and screenshots.

#include "pellion2test.h"

#include "browse/browselibrary.h"
#include "browse/importremap.h"
#include "browse/tfmimport.h"
#include "browse/tinstanceexport.h"
#include "browse/tinstanceimport.h"
#include "platform/com/comruntime.h"
#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/basetypemodel/tbasetypeinfo.h"
#include "qel_common/ui/yestoallbox.h"
#include "qvtest.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"
#include "qstringprint.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

#include <gmock/gmock.h>

#include <memory>

using namespace qv::com;
using ::testing::HasSubstr;

namespace {

// Makes the parent folders first, so a path several levels deep under the temporary folder can be
// written in one call. The ASSERT inside this void helper fails the test, but it returns only from
// the helper, not from the caller.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// An unreadable or absent file comes back as the text "<missing>" instead of empty bytes. A later
// replace or comparison then fails visibly rather than quietly working on nothing.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Matches by substring on any line, so callers can look for a fixed part of a log line without
// knowing the instance ids or times around it.
bool logHas(const QStringList &log, const QString &text)
{
    for (const QString &line : log) {
        if (line.contains(text))
            return true;
    }
    return false;
}

// Joins recorded lines with newlines into one std::string, for gtest failure messages.
std::string joined(const QStringList &lines)
{
    return lines.join(u'\n').toStdString();
}


} // namespace

// Fixture for the import tests. It registers the server and browse libraries and the remap
// services, builds a data module on the admin connection, and records every message box into
// boxes. Questions are answered from the yesNo queue.
class ImportTest : public PellionTest {
protected:
    void SetUp() override
    {
        PellionTest::SetUp();
        // The server library must register with S_OK, or every import step below would run without
        // its controllers.
        ASSERT_EQ(RegisterServerLibrary(QStringLiteral(QV_VALDRIN_LIBRARY)), S_OK);
        RegisterBrowseLibrary();
        RegisterImportRemapServices();
        // The data module that exportIds and scanned use by default. It works over the base
        // fixture's admin connection.
        data = std::make_unique<Tdm>(m_admin);
        // Every box is recorded with its kind, text and caption. Only YesNo questions take an
        // answer from yesNo, one entry per question, and the answer is Yes once the queue is
        // empty. Every other kind returns 0. The previous handler is kept so TearDown can put it
        // back.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &caption) {
            boxes.push_back({kind, text, caption});
            if (kind != MessageBoxKind::YesNo)
                return 0;
            return int(yesNo.isEmpty() || yesNo.takeFirst() ? mrYes : mrNo);
        });
        // Every yes-to-all question gets "Да для всех", so an export follows all links without
        // asking.
        previousAll = SetYesToAllHandler([](const QString &, const QString &) { return mrYesToAll; });
    }
    // Restores the two handlers in the reverse order they were set. It then drops the data module
    // before the base fixture's teardown runs.
    void TearDown() override
    {
        SetYesToAllHandler(previousAll);
        SetMessageBoxHandler(previousBoxes);
        data.reset();
        PellionTest::TearDown();
    }

    // A new instance of the article type with a title and links; returns its id.
    int article(const QString &title, int editor, const QList<int> &authors)
    {
        // Id 0 loads the empty document of the article type, and saving it with id 0 creates a new
        // instance. The return value of SaveInstanceXML is the new id.
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(articleType, 0, doc);
        setValue(doc, aTitle, title);
        // An editor of 0 means no rubric link at all, rather than a link to id 0.
        if (editor)
            setLinks(doc, dRubric, {editor});
        setLinks(doc, dAuthors, authors);
        return exchange->SaveInstanceXML(0, doc, {}, {});
    }
    // Exports the ids (links answered "Да для всех") into a new folder; returns the export's root.
    QString exportIds(const QString &name, const QList<int> &ids)
    {
        // infos owns the descriptions and chosen holds raw pointers into it. Both vectors live
        // until Run returns, so the pointers stay valid for the whole export.
        std::vector<std::unique_ptr<TInstanceInfo>> infos;
        std::vector<const TInstanceInfo *> chosen;
        for (int id : ids) {
            // The type, instance name, alias and type name are read straight from MD_Instances and
            // MD_BaseTypes, so the description matches what the database holds.
            const int type = sql("select IdBaseType from MD_Instances where IdInstance = :i", {id}).toInt();
            const QString alias = sql("select BaseTypeAlias from MD_BaseTypes where IdBaseType = :t", {type}).toString();
            infos.push_back(std::make_unique<TInstanceInfo>(
                id, type, sql("select InstanceName from MD_Instances where IdInstance = :i", {id}).toString(), alias,
                sql("select BaseTypeName from MD_BaseTypes where IdBaseType = :t", {type}).toString()));
            chosen.push_back(infos.back().get());
        }
        TInstanceExport run(*data);
        // A fixed date, so the export's output does not depend on the day the test runs.
        run.Today = [] { return QDate(2026, 3, 7); };
        const QString folder = m_dir.filePath(name);
        EXPECT_EQ(run.Run(folder, chosen), TInstanceExport::TResult::Completed);
        // The export's own boxes are cleared, so a test's expectations about boxes count only the
        // import's.
        boxes.clear();
        // Returns the root the export reports, not the folder passed in; callers scan that root.
        return run.Root;
    }
    // An import of the folder, scanned; its messages are recorded.
    std::unique_ptr<TInstanceImport> scanned(const QString &root, Tdm *target = nullptr)
    {
        // Without a target the import writes into the fixture's own data module; the round trip
        // passes the second database's module instead.
        auto run = std::make_unique<TInstanceImport>(target ? *target : *data);
        run->ShowError = [this](const QString &t) { errors << t; };
        run->ShowWarning = [this](const QString &t) { warnings << t; };
        run->ShowInfo = [this](const QString &t) { infos << t; };
        // NoDialogs is set before Scan; tests that want the question whether to go on switch it
        // off again after scanning.
        run->NoDialogs = true;
        run->Scan(root);
        return run;
    }
    // Finds a scanned type by alias; nullptr when the scan did not list it.
    TImportType *typeOf(TInstanceImport &run, const QString &alias)
    {
        for (const auto &t : run.Types) {
            if (t->Info->BaseTypeAlias == alias)
                return t.get();
        }
        return nullptr;
    }
    int countOf(int type) { return sql("select count(*) from MD_Instances where IdBaseType = :t", {type}).toInt(); }
    // IdMap lines read "old=new", for example "17=42" gives 42. Checking the prefix "17=" keeps
    // "117=" and "1=" from matching. A missing old id gives -1, while the tests expect 0 for an
    // instance that was skipped.
    int newIdOf(const TInstanceImport &run, int oldId)
    {
        for (const QString &line : run.IdMap) {
            if (line.startsWith(QString::number(oldId) + u'='))
                return line.section(u'=', 1).toInt();
        }
        return -1;
    }
    // Adds a derived attribute of relation type 2 on the author type that links to articles.
    // Together with the article's rubric link, an author and an article can then link each other.
    void addAuthorArticles()
    {
        dArticles = authorAlias + QStringLiteral(".Articles");
        sql("insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName, "
            "DerivedAttribAlias, Ordinal) values (:t, :d, 2, 'Статьи', :a, 1)",
            {authorType, articleType, dArticles});
    }
    // Loads the existing author and replaces its article links, so a cycle is closed after the
    // article exists.
    void linkAuthor(int author, const QList<int> &articles)
    {
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(authorType, author, doc);
        setLinks(doc, dArticles, articles);
        exchange->SaveInstanceXML(author, doc, {}, {});
    }

    // The data module built in SetUp and reset in TearDown.
    std::unique_ptr<Tdm> data;
    // Answers for the YesNo questions, taken from the front one per question.
    QList<bool> yesNo;
    // What ShowError, ShowWarning and ShowInfo of a scanned import received, in order.
    QStringList errors, warnings, infos;
    QString dArticles;
    MessageBoxHandler previousBoxes;
    YesToAllHandler previousAll;
};

// The check's texts: every mismatch of the database type and the imported one, as the user reads it.
TEST_F(ImportTest, CheckBaseTypeTexts)
{
    // Makes Lead required, so deleting it from the file is a mismatch while deleting the optional
    // Fee is not.
    sql("update MD_BaseAttribs set AllowNull = false where BaseAttribAlias = :a", {aLead});
    QString xml;
    // The type's XML is taken once; each case parses a fresh copy, so one case's change never
    // leaks into the next.
    data->GetBaseTypeXML(articleType, xml);
    struct Case {
        const char *name;
        std::function<void(TBaseTypeInfo &)> change;
        bool matches;
        QString error;
    };
    const std::vector<Case> cases = {
        {"same type", [](TBaseTypeInfo &) {}, true, QString()},
        {"unknown alias", [](TBaseTypeInfo &i) { i.BaseTypeAlias = QStringLiteral("NoSuchType"); }, false,
         QStringLiteral("Не найден базовый тип с псевдонимом \"NoSuchType\"")},
        {"another kind",
         [this](TBaseTypeInfo &i) { i.GetBaseAttrib(i.IndexOfBaseAttrib(aPages))->DataType = btString; }, false,
         QStringLiteral("Тип базового атрибута \"Pages [%1]\" (btInt) не совпадает с типом импортируемого атрибута (btString)")
             .arg(aPages)},
        {"required attribute missing", [this](TBaseTypeInfo &i) { i.BaseAttribs.Delete(i.IndexOfBaseAttrib(aLead)); },
         false, QStringLiteral("Отсутствует обязательный атрибут \"Lead [%1]\"").arg(aLead)},
        {"optional attribute missing", [this](TBaseTypeInfo &i) { i.BaseAttribs.Delete(i.IndexOfBaseAttrib(aFee)); },
         true, QString()},
        {"extra attribute of the file only",
         [](TBaseTypeInfo &i) {
             // An attribute only the file has is accepted (the case expects a match with no
             // error).
             i.BaseAttribs.Add(QStringLiteral("Extra"),
                               std::make_unique<TBaseAttrib>(0, 7, QStringLiteral("Extra"), QString(), false,
                                                             QStringLiteral("Extra"), QVariant()));
         },
         true, QString()},
        {"link to another type",
         [this](TBaseTypeInfo &i) {
             i.GetDerivedAttrib(i.IndexOfDerivedAttrib(dAuthors))->BaseTypeDerivedAlias = QStringLiteral("Other");
         },
         false,
         QStringLiteral("Связаный атрибут \"Авторы [%1]\" ссылается на базовый тип [%2], а импортируемый атрибут "
                        "ссылается на [Other]")
             .arg(dAuthors, authorAlias)},
    };
    // ShowError is caught to prove that CheckBaseType reports only through its result and the
    // error string, never through the callback.
    TInstanceImport run(*data);
    QStringList shown;
    run.ShowError = [&](const QString &s) { shown << s; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qv::xml::XmlDocument doc;
        ASSERT_TRUE(doc.loadXML(xml));
        // The type description is the first BaseType element under the document element.
        auto imported = TBaseTypeInfo::CreateFromNode(doc.documentElement().firstChildElement(QStringLiteral("BaseType")));
        c.change(*imported);
        QString error;
        // The returned flag and the error text are checked together. A matching type must leave
        // the error empty, and a mismatch must give exactly the text the user reads.
        EXPECT_EQ(run.CheckBaseType(*imported, error), c.matches);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(shown.isEmpty()) << joined(shown);
}

// Authors sort after articles here, so the linked authors are imported through the article's links
// first and not a second time in their own turn; counters, map and final message add up.
TEST_F(ImportTest, LinkedInstanceImportedFirstAndNotTwice)
{
    // Renaming the author type so its name sorts after the article type's makes the article type
    // come first in Types, as the next checks expect. The authors are therefore reached through
    // the article's links before their own turn.
    sql("update MD_BaseTypes set BaseTypeName = 'Яавтор' where IdBaseType = :t", {authorType});
    // author1 is both the rubric link and the first author, so the same instance is linked twice
    // from one article.
    const int a1 = article(QStringLiteral("Первая"), author1, {author1, author2});
    // Only the article is chosen; its two authors are exported through its links.
    const QString root = exportIds(QStringLiteral("linked"), {a1});
    auto run = scanned(root);
    // Two types are scanned: the article's and the authors'.
    ASSERT_EQ(run->Count(), 2) << joined(errors);
    EXPECT_EQ(run->Types[0]->Info->BaseTypeAlias, articleAlias);
    run->Check();
    for (const auto &t : run->Types)
        EXPECT_EQ(t->Status, 2) << t->Error.toStdString();
    const int authorsBefore = countOf(authorType);
    const QString message = run->Start();
    // Three instances: the article plus its two authors. None is counted twice, although author1
    // is linked twice and the author type has its own turn.
    EXPECT_THAT(message.toStdString(), HasSubstr("Импорт данных завершен. Обработано экземпляров: 3 из 3, пропущено: 0. Затрачено: "));
    EXPECT_EQ(infos, QStringList{message});
    // Processed, Skipped and IdMap agree with the message: 3, 0 and one map line per instance.
    EXPECT_EQ(run->Processed, 3);
    EXPECT_EQ(run->Skipped, 0);
    EXPECT_EQ(run->IdMap.size(), 3);
    EXPECT_EQ(countOf(authorType), authorsBefore + 2);
    const int newA1 = newIdOf(*run, a1);
    ASSERT_GT(newA1, 0);
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, newA1, doc);
    EXPECT_EQ(valueOf(doc, aTitle), QStringLiteral("Первая"));
    // The authors keep their order, each replaced by its new id.
    EXPECT_EQ(linksOf(doc, dAuthors), (QList<int>{newIdOf(*run, author1), newIdOf(*run, author2)}));
    EXPECT_EQ(linksOf(doc, dRubric), (QList<int>{newIdOf(*run, author1)}));
    // The article came first in the log, its authors inside its turn.
    const QString log = run->Log.join(u'\n');
    // The article's file name appears in the log before the first author's, so the authors were
    // imported inside the article's turn.
    EXPECT_LT(log.indexOf(QString::number(a1) + QStringLiteral(".xml")), log.indexOf(QString::number(author1) + QStringLiteral(".xml")));
    // The last log line holds the final message between " --- " marks.
    EXPECT_TRUE(run->Log.last().endsWith(QStringLiteral(" --- ") + message + QStringLiteral(" --- ")));
}

// An unchecked type is neither imported nor used to resolve links: the links to its instances are
// dropped with the warning line.
TEST_F(ImportTest, UncheckedTypeIsNeitherImportedNorUsedForLinks)
{
    const int a1 = article(QStringLiteral("Одна"), 0, {author1});
    auto run = scanned(exportIds(QStringLiteral("unchecked"), {a1}));
    ASSERT_EQ(run->Count(), 2);
    // Unchecking the author type before Check leaves it out of the run, and Check then gives it
    // status 0.
    typeOf(*run, authorAlias)->Checked = false;
    run->Check();
    EXPECT_EQ(typeOf(*run, authorAlias)->Status, 0);
    const int authorsBefore = countOf(authorType);
    run->Start();
    // Only the article is counted in Total, and no author is created.
    EXPECT_EQ(run->Total, 1);
    EXPECT_EQ(run->Processed, 1);
    EXPECT_EQ(countOf(authorType), authorsBefore);
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, newIdOf(*run, a1), doc);
    // The link to author1 is dropped rather than pointed at the old id or at a new author.
    EXPECT_TRUE(linksOf(doc, dAuthors).isEmpty());
    // The warning names the attribute and the old id of the link it could not fill.
    EXPECT_TRUE(logHas(run->Log, QStringLiteral("Предупреждение: Не заполнен связанный атрибут [%1] со значением %2")
                                     .arg(dAuthors)
                                     .arg(author1)))
        << joined(run->Log);
}

// The scan: type folders at any depth, names matched without regard to letter case, a folder with only
// its type file, a broken type file shown and passed over.
TEST_F(ImportTest, ScanListsTypeFoldersAtAnyDepth)
{
    const int a1 = article(QStringLiteral("Одна"), 0, {});
    const QString root = exportIds(QStringLiteral("scan"), {a1});
    QString typeXml;
    data->GetBaseTypeXML(authorType, typeXml);
    // The author's folder deep down, holding only its type file, under another letter case.
    writeFile(root + QStringLiteral("/deep/er/") + authorAlias + u'/' + authorAlias.toUpper() + QStringLiteral(".XML"), typeXml.toUtf8());
    // A type file without a BaseType element; the scan shows its error and passes over it.
    writeFile(root + QStringLiteral("/Broken/Broken.xml"), "<BaseTypes><NoType/></BaseTypes>");
    auto run = scanned(root);
    // The article type and the deep author type are listed; the broken folder is not.
    ASSERT_EQ(run->Count(), 2);
    TImportType *author = typeOf(*run, authorAlias);
    ASSERT_NE(author, nullptr);
    // The author type has no instance files, and its folder is kept relative to the root with
    // forward slashes.
    EXPECT_EQ(author->Import().Files.size(), 0);
    EXPECT_EQ(author->Import().Folder, QStringLiteral("deep/er/") + authorAlias);
    ASSERT_EQ(errors.size(), 1);
    // The error names the file with native separators and puts the reason after a CRLF.
    EXPECT_EQ(errors[0], QStringLiteral("Ошибка в файле ") + QDir::toNativeSeparators(root + QStringLiteral("/Broken/Broken.xml")) +
                             QStringLiteral(":\r\nНе найден элемент описания объекта (<BaseType>)"));
    run->Check();
    run->Start();
    // Only the article is counted, since the deep author folder has no instance files.
    EXPECT_EQ(run->Total, 1);
    EXPECT_EQ(run->Processed, 1);
}

// Attributes that the database type lacks are dropped, each with a log line; a missing .dat file is an
// error of that instance (question asked, counted as skipped), never an empty value.
TEST_F(ImportTest, DroppedAttributeLineAndMissingBinaryFile)
{
    const int a1 = article(QStringLiteral("Один"), 0, {});
    const int a2 = article(QStringLiteral("Два"), 0, {});
    // Gives the second article a binary File value of 5000 random bytes, so the export writes a
    // .dat file for it.
    sql("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue) select :i, IdBaseAttrib, :t, :v "
        "from MD_BaseAttribs where BaseAttribAlias = :a",
        {a2, articleType, randomBytes(5000, 3), aFile});
    const QString root = exportIds(QStringLiteral("dropped"), {a1, a2});
    const QString file1 = root + u'/' + articleAlias + u'/' + QString::number(a1) + QStringLiteral(".xml");
    QByteArray text = readBytes(file1);
    // Injects an attribute into the first article's file that the database type does not have.
    text.replace("</attributes>", "<attribute BaseAttribAlias=\"Gone.Attr\"><![CDATA[x]]></attribute></attributes>");
    writeFile(file1, text);
    // Removes the second article's .dat file. Its path is type folder, attribute alias, then
    // instance id with .dat.
    ASSERT_TRUE(QFile::remove(root + u'/' + articleAlias + u'/' + aFile + u'/' + QString::number(a2) + QStringLiteral(".dat")));

    auto run = scanned(root);
    // Dialogs are on, so the missing file raises the question whether to go on. The empty yesNo
    // queue answers Yes.
    run->NoDialogs = false;
    run->Check();
    run->Start();
    EXPECT_TRUE(logHas(run->Log, QStringLiteral("Атрибут [Gone.Attr] отсутствует в базовом типе [%1] и не импортирован").arg(articleAlias)))
        << joined(run->Log);
    EXPECT_TRUE(logHas(run->Log, QStringLiteral(" ОШИБКА: Не найден файл значения атрибута [%1]").arg(aFile))) << joined(run->Log);
    // Both instances are processed, but the second is skipped, and its map line gives 0.
    EXPECT_EQ(run->Processed, 2);
    EXPECT_EQ(run->Skipped, 1);
    EXPECT_EQ(newIdOf(*run, a2), 0);
    // Exactly one box: the question about the failing instance. The final message goes to
    // ShowInfo, not to a box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Ошибка"));
    EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr("При импорте экземпляра \""));
    EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr("Продолжить импорт остальных данных?"));
    EXPECT_EQ(infos.size(), 1);
}

// Two instances that link each other: each is imported once, and the link to the one under way is
// added once it is saved.
TEST_F(ImportTest, CycleOfTwoInstances)
{
    // The author type gets its article links, so the cycle below can be built.
    addAuthorArticles();
    const int a1 = article(QStringLiteral("Цикл"), author1, {});
    // The author now links back to the article that names it as rubric.
    linkAuthor(author1, {a1});
    // Exporting the article pulls in author1, whose link points back at the article.
    auto run = scanned(exportIds(QStringLiteral("cycle"), {a1}));
    run->Check();
    run->Start();
    // Each side of the cycle is imported once.
    EXPECT_EQ(run->Processed, 2);
    EXPECT_EQ(run->Skipped, 0);
    const int newA1 = newIdOf(*run, a1), newAuthor = newIdOf(*run, author1);
    ASSERT_GT(newA1, 0);
    ASSERT_GT(newAuthor, 0);
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, newA1, doc);
    // Both directions hold the new ids. The link to the instance still under way was added after
    // it was saved, as the log line below records.
    EXPECT_EQ(linksOf(doc, dRubric), QList<int>{newAuthor});
    qv::xml::XmlDocument authorDoc;
    exchange->LoadInstanceXML(authorType, newAuthor, authorDoc);
    EXPECT_EQ(linksOf(authorDoc, dArticles), QList<int>{newA1});
    EXPECT_TRUE(logHas(run->Log, QStringLiteral("добавлена после сохранения"))) << joined(run->Log);
}

// A link is looked up only among the files of the type its attribute links to: an article file with the
// id of the linked author is another instance, not imported ahead for the link; the link is then left
// out with its warning, and the article file is imported in its own turn.
TEST_F(ImportTest, ALinkLooksOnlyAmongTheFilesOfItsType)
{
    const int a1 = article(QStringLiteral("Первая"), author1, {});
    const int a2 = article(QStringLiteral("Вторая"), 0, {});
    // The order check at the end relies on the first article coming before the second.
    ASSERT_LT(a1, a2);
    const QString root = exportIds(QStringLiteral("othertype"), {a1, a2});
    // The first article's link names the second article instead of its author.
    const QString file = root + u'/' + articleAlias + u'/' + QString::number(a1) + QStringLiteral(".xml");
    QByteArray text = readBytes(file);
    // The rubric link is stored in the file as an IdDerivedInstance element with the author's id.
    const QByteArray link = "<IdDerivedInstance>" + QByteArray::number(author1) + "</IdDerivedInstance>";
    ASSERT_TRUE(text.contains(link));
    // The link now names the second article, a file of the article type, while the rubric
    // attribute links to authors.
    text.replace(link, "<IdDerivedInstance>" + QByteArray::number(a2) + "</IdDerivedInstance>");
    writeFile(file, text);
    auto run = scanned(root);
    run->Check();
    const QString message = run->Start();
    // Three of three: both articles and author1, which is still exported and imported in its own
    // turn.
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Импорт данных завершен. Обработано экземпляров: 3 из 3, пропущено: 0.")))
        << message.toStdString();
    // A link left out this way is a warning, not an error.
    EXPECT_EQ(run->Errors, 0) << joined(run->Log);
    EXPECT_GT(newIdOf(*run, a1), 0);
    EXPECT_GT(newIdOf(*run, a2), 0);
    EXPECT_TRUE(logHas(
        run->Log,
        QStringLiteral("Предупреждение: Не заполнен связанный атрибут [%1] со значением %2").arg(dRubric).arg(a2)))
        << joined(run->Log);
    // The second article came in its own turn, after the first one was done.
    const QString log = run->Log.join(u'\n');
    // The warning comes before the second article's file in the log, so that file was not imported
    // ahead for the link.
    EXPECT_LT(log.indexOf(QStringLiteral("Не заполнен связанный атрибут")),
              log.indexOf(QString::number(a2) + QStringLiteral(".xml")));
}

// A link added after a cycle's save that fails is an error of the instance that holds it: shown (with
// dialogs) in the question whether to go on, logged, and counted in the final message.
TEST_F(ImportTest, ALateLinkThatFailsIsShownAndCounted)
{
    addAuthorArticles();
    const int a1 = article(QStringLiteral("Цикл"), author1, {});
    linkAuthor(author1, {a1});
    auto run = scanned(exportIds(QStringLiteral("latelink"), {a1}));
    run->NoDialogs = false;
    run->Check();
    // Every instance saved is taken by another user at once: the link that waits for the second one
    // cannot be added to the first.
    run->ProcessEvents = [&] {
        for (const QString &line : run->IdMap) {
            // Entries with 0 or less are instances not saved yet and are passed over.
            const int saved = line.section(u'=', 1).toInt();
            if (saved > 0)
                sql("insert into APP_CheckOuts (ItemType, DBID, UserName) values ('I', :i, 'someone_else') "
                    "on conflict do nothing",
                    {saved});
        }
    };
    const QString message = run->Start();
    // The one late link that could not be added is counted as one error.
    EXPECT_EQ(run->Errors, 1);
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Импорт данных завершен. Обработано экземпляров: 2 из 2, пропущено: 0, ошибок: 1.")))
        << message.toStdString();
    // With dialogs on, the failure raises one YesNo question. Its text names the instance and says
    // the link was not added.
    ASSERT_EQ(boxes.size(), 1) << joined(run->Log);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::YesNo);
    EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr("При импорте экземпляра "));
    EXPECT_THAT(boxes[0].text.toStdString(), HasSubstr("] не добавлена: "));
    EXPECT_TRUE(logHas(run->Log, QStringLiteral(" ОШИБКА: Связь атрибута ["))) << joined(run->Log);
}

// The silent abort of a picture routine ends the run as stopped; a stop asked for ends it too.
TEST_F(ImportTest, AbortAndStopEndTheRunAsStopped)
{
    // Marks the article's body as rich text, so the import calls the rich-text image remap for it.
    sql("insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue) "
        "select IdBaseAttrib, 'RVF_STYLE_ALIAS', 'Default' from MD_BaseAttribs where BaseAttribAlias = :a",
        {aBody});
    const int a1 = article(QStringLiteral("Один"), 0, {});
    const int a2 = article(QStringLiteral("Два"), 0, {});
    const QString root = exportIds(QStringLiteral("abort"), {a1, a2});
    // The service is replaced for the first run only and put back right after Start returns.
    auto previous = NeighbourServices().RemapRichTextImages;
    NeighbourServices().RemapRichTextImages = [](QDomElement, const TBaseAttrib &, QStringList &, const QString &,
                                                 QStringList *, const TStopCheck &, bool) {
        // A silent abort from the remap ends the whole run, not just the instance.
        throw qv::data::SilentAbort();
    };
    auto run = scanned(root);
    run->Check();
    const QString message = run->Start();
    NeighbourServices().RemapRichTextImages = previous;
    // One of two processed, one skipped: the run stops on the first instance it reaches.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Импорт данных прерван. Обработано экземпляров: 1 из 2, пропущено: 1")))
        << message.toStdString();
    // An aborted run reports its final message as a warning, and no info is shown.
    EXPECT_EQ(warnings, QStringList{message});
    EXPECT_TRUE(infos.isEmpty());
    // Running is cleared even though the run ended by the abort.
    EXPECT_FALSE(run->Running);

    // A stop asked for during the run (Yes to the question) ends it after the instance under way.
    auto stopped = scanned(root);
    stopped->Check();
    // The question about stopping is answered Yes.
    stopped->AskYesNo = [](const QString &, const QString &) { return true; };
    // A stop is requested at the start of every instance; the run still ends after the first one.
    stopped->OnInstance = [&](const QString &) { stopped->RequestStop(); };
    EXPECT_TRUE(stopped->Start().startsWith(QStringLiteral("Импорт данных прерван. Обработано экземпляров: 1 из 2")));
}

// Hostile folders: a type file with an external entity or an entity bomb is refused and the scan goes
// on; an instance file with a declaration is an error of that instance; attribute aliases that leave
// the type folder and symbolic links out of the root are not followed.
TEST_F(ImportTest, HostileFilesAreRefused)
{
    const int a1 = article(QStringLiteral("Один"), 0, {});
    const QString root = exportIds(QStringLiteral("hostile"), {a1});
    // A file outside the export root whose text must never appear in an error message.
    writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "top secret");
    // A type file whose alias is an external entity pointing at the secret file.
    writeFile(root + QStringLiteral("/Ext/Ext.xml"),
              QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]><BaseTypes><BaseType>"
                             "<BaseTypeAlias>&x;</BaseTypeAlias></BaseType></BaseTypes>")
                  .arg(m_dir.filePath(QStringLiteral("secret.txt")))
                  .toUtf8());
    // An entity bomb: a is 10 characters, and each of b to j repeats the one before ten times.
    // Nine levels give j 10 × 10^9 = 10^10 characters.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        bomb += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">").arg(QChar(c)).arg(QChar(c - 1)).toUtf8();
    bomb += "]><BaseTypes><BaseType><BaseTypeAlias>&j;</BaseTypeAlias></BaseType></BaseTypes>";
    writeFile(root + QStringLiteral("/Bomb/Bomb.xml"), bomb);
    // A link to a folder outside the root that holds a type folder.
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    QString typeXml;
    data->GetBaseTypeXML(authorType, typeXml);
    writeFile(outside + u'/' + authorAlias + u'/' + authorAlias + QStringLiteral(".xml"), typeXml.toUtf8());
    // A symbolic link from inside the root to a folder outside it that holds a valid author type
    // folder.
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));

    auto run = scanned(root);
    // Only the article type is listed; the type folder behind the link is not followed.
    ASSERT_EQ(run->Count(), 1);
    EXPECT_EQ(run->Types[0]->Info->BaseTypeAlias, articleAlias);
    // Two errors, one for each refused type file.
    ASSERT_EQ(errors.size(), 2) << joined(errors);
    for (const QString &e : errors) {
        EXPECT_THAT(e.toStdString(), HasSubstr("Ошибка в файле "));
        // Neither error may carry the secret text.
        EXPECT_THAT(e.toStdString(), ::testing::Not(HasSubstr("top secret")));
    }

    // The stream provider refuses aliases that name other folders and links out of the type folder.
    TImportType &type = *run->Types[0];
    const QString typeDir = root + u'/' + articleAlias;
    // A .dat file in a sibling folder of the type folder, which an alias with ".." would reach.
    writeFile(root + QStringLiteral("/other/7.dat"), "other");
    writeFile(typeDir + QStringLiteral("/good/7.dat"), "good");
    writeFile(outside + QStringLiteral("/7.dat"), "outside");
    // A link inside the type folder that points outside the root.
    ASSERT_TRUE(QFile::link(outside, typeDir + QStringLiteral("/out")));
    // StreamFor resolves an alias against the current type and its current file. This setup asks
    // for the value file 7.dat under the alias folder.
    run->CurrentType = &type;
    type.Import().CurrentFile = QStringLiteral("7.xml");
    // Every alias that climbs out, nests, holds a backslash or a tab, or follows the outside link
    // yields no stream.
    for (const char *alias : {"../other", "..", "a/b", "a\\b", "x\ty", "out"})
        EXPECT_EQ(run->StreamFor(QString::fromLatin1(alias)), nullptr) << alias;
    // A plain alias inside the type folder is opened read-only.
    QIODevice *good = run->StreamFor(QStringLiteral("good"));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->readAll(), QByteArray("good"));
    EXPECT_FALSE(good->isWritable());
    // The opened streams are closed and the current type is cleared, so this setup does not touch
    // the later runs.
    type.Import().CloseStreams();
    run->CurrentType = nullptr;
    // An alias with ".." anywhere in it is refused by throwing.
    EXPECT_THROW(TInstanceImport::CheckAttribAlias(QStringLiteral("a..b")), qv::Exception);

    // An instance file with a declaration fails as that instance; the run goes on.
    writeFile(typeDir + QStringLiteral("/999999.xml"), "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x \"y\">]><r>&x;</r>");
    auto again = scanned(root);
    again->Check();
    again->Start();
    // Both files are processed, the hostile one is skipped with map entry 0, and the real article
    // still gets a new id.
    EXPECT_EQ(again->Processed, 2);
    EXPECT_EQ(again->Skipped, 1);
    EXPECT_EQ(newIdOf(*again, 999999), 0);
    EXPECT_GT(newIdOf(*again, a1), 0);
}

// The window: enabling of the actions through the steps, a check with one mismatch (screenshot) and the
// log (screenshot).
class ImportWindow : public ImportTest {};

// Drives the import window through its steps and checks which actions are enabled after each, then
// checks a mismatch in the tree and the log dialog.
TEST_F(ImportWindow, ActionsFollowTheStepsAndTheCheckShowsTheMismatch)
{
    const int a1 = article(QStringLiteral("Первая"), author1, {author2});
    const QString root = exportIds(QStringLiteral("window"), {a1});
    const QString nameAlias = authorAlias + QStringLiteral(".Name");

    // The window owns its import; callbacks are set on it before any step so messages are
    // recorded.
    TfmImport form;
    form.resize(760, 560);
    form.show();
    TInstanceImport &run = *form.Import();
    run.ShowError = [this](const QString &t) { errors << t; };
    run.ShowInfo = [this](const QString &t) { infos << t; };
    run.ShowWarning = [this](const QString &t) { warnings << t; };
    struct Step {
        const char *name;
        std::function<void()> act;
        bool scan, check, start, stop, log;
    };
    // Each row sets the folder or runs an action, then lists whether scan, check, start, stop and
    // log are enabled. Check stays enabled only while the typed folder is the scanned one, a
    // trailing slash included. Stop is off again once the run is over.
    const std::vector<Step> steps = {
        {"empty folder", [] {}, false, false, false, false, false},
        {"folder that does not exist", [&] { form.edDir->setText(root + QStringLiteral("/none")); }, false, false, false, false, false},
        {"existing folder", [&] { form.edDir->setText(QDir::toNativeSeparators(root)); }, true, false, false, false, false},
        {"scanned", [&] { form.aScanExecute(); }, true, true, false, false, false},
        {"another folder typed after the scan", [&] { form.edDir->setText(m_dir.path()); }, true, false, false, false, false},
        {"back to the scanned folder", [&] { form.edDir->setText(root + u'/'); }, true, true, false, false, false},
        {"checked", [&] { form.aCheckExecute(); }, true, true, true, false, false},
        {"imported", [&] { form.aStartExecute(); }, true, true, true, false, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        // UpdateActions is called after every step, so the enabled states reflect the step just
        // taken.
        form.UpdateActions();
        EXPECT_EQ(form.aScan->isEnabled(), s.scan);
        EXPECT_EQ(form.aCheck->isEnabled(), s.check);
        EXPECT_EQ(form.aStart->isEnabled(), s.start);
        EXPECT_EQ(form.aStop->isEnabled(), s.stop);
        EXPECT_EQ(form.aLog->isEnabled(), s.log);
    }
    // The one import run produced one final message.
    EXPECT_EQ(infos.size(), 1);

    // A mismatch: the author's name attribute as a number in the folder.
    sql("update MD_BaseAttribs set IdBaseAttribType = 5, DataKind = 4 where BaseAttribAlias = :a", {nameAlias});
    // A fresh scan and check, so the tree reflects the changed type.
    form.aScanExecute();
    ASSERT_EQ(form.Tree->topLevelItemCount(), 2);
    form.aCheckExecute();
    QTreeWidgetItem *authorNode = nullptr;
    for (int i = 0; i < form.Tree->topLevelItemCount(); ++i) {
        // The author node is found by its shown name, not by its position.
        if (form.Tree->topLevelItem(i)->text(TfmImport::TreeName) == QStringLiteral("Автор"))
            authorNode = form.Tree->topLevelItem(i);
    }
    ASSERT_NE(authorNode, nullptr);
    // The node's image role holds 1 after the failed check.
    EXPECT_EQ(authorNode->data(TfmImport::TreeImage, Qt::UserRole).toInt(), 1);
    ASSERT_EQ(authorNode->childCount(), 1);
    // The mismatch text is the node's single child.
    EXPECT_EQ(authorNode->child(0)->text(0),
              QStringLiteral("Тип базового атрибута \"ФИО [%1]\" (btInt) не совпадает с типом импортируемого атрибута (btString)").arg(nameAlias));
    qvtest::saveScreenshot(&form, QStringLiteral("browse_import_check"));

    // The log in its dialog.
    bool shown = false;
    // Accepting the modal lets aLogExecute return. shown proves the dialog actually appeared.
    qvtest::whenModalShown([&](QWidget *modal) {
        shown = true;
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("Результаты импорта"));
        modal->resize(900, 420);
        qvtest::saveScreenshot(modal, QStringLiteral("browse_import_log"));
        qobject_cast<QDialog *>(modal)->accept();
    });
    form.aLogExecute();
    EXPECT_TRUE(shown);
}

// The round trip: a space with pictures, articles holding a value of every kind (an empty one, a 3 MB
// binary value, rich text with picture items, an image map), rubrics, authors and a link cycle is
// exported and imported, dialogs off, into a second database made from the template with the same base
// types and no instances; every value is compared.
class ImportRoundTrip : public ImportTest {
protected:
    // The target data module and exchange go before their connection is closed. The second
    // database is dropped with force through the admin connection before the base teardown.
    void TearDown() override
    {
        target.reset();
        targetExchange.reset();
        if (targetConnection.connected())
            targetConnection.close();
        if (!targetName.isEmpty())
            adminConnection.execute(QStringLiteral("drop database if exists %1 with (force)").arg(targetName));
        ImportTest::TearDown();
    }
    // The types beyond the fixture's: pictures, rubrics linking articles (the cycle), the articles'
    // rubrics and image map, and rich text marked as such.
    void extendSpace(qv::data::Connection &c)
    {
        // The picture and rubric types are added by name and alias, the same way in both
        // databases.
        sqlOn(c, "insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Картинка', :a)", {pictureAlias});
        sqlOn(c, "insert into MD_BaseTypes (BaseTypeName, BaseTypeAlias) values ('Рубрика', :a)", {rubricAlias});
        // A subquery that finds a type's id by alias, filled in for each type below.
        const QString typeOf = QStringLiteral("(select IdBaseType from MD_BaseTypes where BaseTypeAlias = '%1')");
        // The text has no %4. The multi-argument arg fills the lowest markers present in order, so
        // pictureImage goes to %5, rubricName to %6, aMap to %7, aBody to %8 and dRubrics to %9.
        // The last arg then fills %10 with dRubricArticles.
        c.execute(QStringLiteral(R"(
            insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, BaseAttribAlias, Ordinal)
            values (%1, 8, 3, 'Изображение', '%5', 2), (%1, 7, 6, 'Название', '%5.Name', 1), (%2, 7, 6, 'Название', '%6', 1),
                   (%3, 6, 5, 'Карта', '%7', 20);
            insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
            select IdBaseAttrib, 'graphic', 'True' from MD_BaseAttribs where BaseAttribAlias = '%5';
            insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
            select IdBaseAttrib, 'NAVIGATION_MAP', '1' from MD_BaseAttribs where BaseAttribAlias = '%7';
            insert into MD_BaseAttribProps (IdBaseAttrib, PropertyAlias, PropertyValue)
            select IdBaseAttrib, 'RVF_STYLE_ALIAS', 'Default' from MD_BaseAttribs where BaseAttribAlias = '%8';
            insert into MD_DerivedAttribs (IdBaseType, IdBaseTypeDerived, IdRelationType, DerivedAttribName,
                                           DerivedAttribAlias, Ordinal)
            values (%3, %2, 2, 'Рубрики', '%9', 3), (%2, %3, 2, 'Статьи', '%10', 1);)")
                      .arg(typeOf.arg(pictureAlias), typeOf.arg(rubricAlias), typeOf.arg(articleAlias),
                           pictureImage, rubricName, aMap, aBody, dRubrics)
                      .arg(dRubricArticles));
    }
    // A new instance (or the existing one) with its name attribute set; returns its id.
    int named(const QString &typeAlias, const QString &nameAlias, const QString &name, int id = 0)
    {
        // Id 0 creates a new instance; a given id rewrites that instance's name.
        const int type = sql("select IdBaseType from MD_BaseTypes where BaseTypeAlias = :a", {typeAlias}).toInt();
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(type, id, doc);
        setValue(doc, nameAlias, name);
        return exchange->SaveInstanceXML(id, doc, {}, {});
    }
    // The bytes of a binary value through the data module.
    static QByteArray bytesOf(Tdm &from, int id, const QString &alias, const QDomElement &e)
    {
        // Reads the value through the data module, with the size attribute and the element's
        // base64 text decoded, so the bytes come from however the value is stored.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        from.LoadAttributeData(id, alias, buffer, e.attribute(QStringLiteral("size")).toLongLong(),
                               QByteArray::fromBase64(e.text().trimmed().toLatin1()));
        return buffer.data();
    }
    void blob(int id, const QString &alias, const QByteArray &bytes)
    {
        // The raw bytes go straight into MD_DStoreBlob. The type id is taken from the attribute's
        // own row.
        sql("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue) select :i, IdBaseAttrib, "
            "IdBaseType, :v from MD_BaseAttribs where BaseAttribAlias = :a",
            {id, bytes, alias});
    }
    static QList<int> picturesIn(const QString &body)
    {
        qv::xml::XmlDocument doc;
        EXPECT_TRUE(doc.loadXML(body)) << body.toStdString();
        QList<int> ids;
        const QDomNodeList nodes = doc.dom().elementsByTagName(QStringLiteral("image"));
        for (int i = 0; i < nodes.count(); ++i)
            ids << GetTagValueOf(nodes.at(i).toElement().text());
        const QDomNodeList hot = doc.dom().elementsByTagName(QStringLiteral("hotimage"));
        for (int i = 0; i < hot.count(); ++i)
            ids << GetTagValueOf(hot.at(i).toElement().text());
        return ids;
    }
    // Reads the dbId part of a picture item, for example "dbId=5,align=left" gives 5, and 0 when
    // no part starts with "dbId=".
    static int GetTagValueOf(const QString &tag)
    {
        for (const QString &part : tag.split(u',')) {
            if (part.startsWith(QStringLiteral("dbId=")))
                return part.mid(5).toInt();
        }
        return 0;
    }
    static QList<QPair<int, int>> areasIn(const QString &map)
    {
        qv::xml::XmlDocument doc;
        // The map value is a fragment of several area elements; it is wrapped in MAP unless it
        // already holds one, so it parses as one document.
        const QString text = map.contains(QStringLiteral("<MAP>")) ? map : QStringLiteral("<MAP>") + map + QStringLiteral("</MAP>");
        EXPECT_TRUE(doc.loadXML(text)) << map.toStdString();
        QList<QPair<int, int>> areas;
        const QDomNodeList nodes = doc.dom().elementsByTagName(QStringLiteral("area"));
        // Each area becomes an (id, image) pair in document order.
        for (int i = 0; i < nodes.count(); ++i)
            areas << qMakePair(nodes.at(i).toElement().attribute(QStringLiteral("id")).toInt(),
                               nodes.at(i).toElement().attribute(QStringLiteral("image")).toInt());
        return areas;
    }

    // Aliases set at the start of the round-trip test and used by extendSpace on both databases.
    QString pictureAlias, rubricAlias, pictureImage, rubricName, aMap, dRubrics, dRubricArticles;
    // Name of the second database; TearDown drops it only when it is set.
    QString targetName;
    qv::data::Connection adminConnection;
    qv::data::Connection targetConnection;
    std::unique_ptr<TInstanceExchange> targetExchange;
    std::unique_ptr<Tdm> target;
};

TEST_F(ImportRoundTrip, EveryValueArrivesInAFreshDatabase)
{
    // All new aliases start with the fixture's prefix, like its own types.
    pictureAlias = prefix + QStringLiteral("Picture");
    rubricAlias = prefix + QStringLiteral("Rubric");
    pictureImage = pictureAlias + QStringLiteral(".Image");
    rubricName = rubricAlias + QStringLiteral(".Name");
    aMap = articleAlias + QStringLiteral(".Map");
    dRubrics = articleAlias + QStringLiteral(".Rubrics");
    dRubricArticles = rubricAlias + QStringLiteral(".Articles");
    extendSpace(m_admin);

    // The picture's name attribute is the image alias with ".Name", matching '%5.Name' in
    // extendSpace.
    const QString pictureName = pictureImage + QStringLiteral(".Name");
    const int p1 = named(pictureAlias, pictureName, QStringLiteral("Рисунок 1"));
    const int p2 = named(pictureAlias, pictureName, QStringLiteral("Рисунок 2"));
    blob(p1, pictureImage, randomBytes(3000, 11));
    blob(p2, pictureImage, randomBytes(4000, 12));
    const int r1 = named(rubricAlias, rubricName, QStringLiteral("Наука"));
    const int r2 = named(rubricAlias, rubricName, QStringLiteral("Жизнь"));
    // Gives the two fixture authors names, so their instance names can be compared.
    named(authorAlias, authorAlias + QStringLiteral(".Name"), QStringLiteral("Иванова"), author1);
    named(authorAlias, authorAlias + QStringLiteral(".Name"), QStringLiteral("Петров"), author2);
    qv::xml::XmlDocument doc;
    exchange->LoadInstanceXML(articleType, 0, doc);
    // Markup characters in a plain string must come back as text.
    setValue(doc, aTitle, QStringLiteral("Полная <статья> & всё"));
    // A CRLF and non-ASCII punctuation must survive unchanged.
    setValue(doc, aLead, QStringLiteral("Строка 1\r\nСтрока 2 — «кавычки»"));
    // Rich text with a declared encoding and two picture items whose dbId must be remapped to the
    // new picture ids.
    setValue(doc, aBody, QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" ?>\r\n<RVXML version=\"2\"><p>Текст "
                                        "<image>dbId=%1,align=left</image></p><p><HotImage>dbId=%2</HotImage></p></RVXML>")
                             .arg(p1)
                             .arg(p2));
    // A leap day with milliseconds.
    setValue(doc, aDate, QStringLiteral("2024-02-29T13:45:07.123"));
    setValue(doc, aFlag, QStringLiteral("0"));
    setValue(doc, aPages, QStringLiteral("-42"));
    setValue(doc, aFee, QStringLiteral("12345.678"));
    setValue(doc, aMap, QStringLiteral("<area id=\"1\" image=\"%1\" shape=\"rect\" coords=\"0,0,10,10\"/><area id=\"2\" image=\"%2\"/>")
                            .arg(p1)
                            .arg(p2));
    setLinks(doc, dRubric, {author1});
    setLinks(doc, dAuthors, {author2, author1});
    setLinks(doc, dRubrics, {r2, r1});
    const int full = exchange->SaveInstanceXML(0, doc, {}, {});
    // The 3 MB binary value of the full article.
    blob(full, aFile, randomBytes(3 * 1024 * 1024, 13));
    blob(full, aPhoto, randomBytes(1500, 14));
    const int empty = newArticle(QStringLiteral("Пустая"));
    // An empty binary value: no file is written for it, and it must arrive with size 0.
    blob(empty, aFile, QByteArray(""));
    qv::xml::XmlDocument rubricDoc;
    exchange->LoadInstanceXML(sql("select IdBaseType from MD_BaseTypes where BaseTypeAlias = :a", {rubricAlias}).toInt(), r1, rubricDoc);
    // The first rubric links back to the full article, which links to it, closing a cycle.
    setLinks(rubricDoc, dRubricArticles, {full});
    exchange->SaveInstanceXML(r1, rubricDoc, {}, {});

    // Four instances are chosen; the authors and rubrics come in through links.
    const QString root = exportIds(QStringLiteral("roundtrip"), {full, empty, p1, p2});

    // The fresh database: the same base types, no instances.
    qvtest::DatabaseInfo info = qvtest::database();
    // The second database is created from qv_template through the postgres database, after any
    // leftover of the same name is dropped.
    targetName = info.name + QStringLiteral("_rt");
    info.name = QStringLiteral("postgres");
    adminConnection.setConnectionString(info.connectionString());
    adminConnection.open();
    adminConnection.execute(QStringLiteral("drop database if exists %1 with (force)").arg(targetName));
    adminConnection.execute(QStringLiteral("create database %1 template qv_template").arg(targetName));
    info.name = targetName;
    targetConnection.setConnectionString(info.connectionString());
    targetConnection.open();
    // createSpace sets the fixture's type and author ids for the new database. The source ids are
    // kept here and restored below, since the comparisons read the source by them.
    const int sourceArticle = articleType, sourceAuthor = authorType, sourceA1 = author1, sourceA2 = author2;
    createSpace(targetConnection);
    extendSpace(targetConnection);
    // The target keeps the base types but no instances.
    targetConnection.execute(QStringLiteral("delete from MD_Instances"));
    ASSERT_EQ(sqlOn(targetConnection, "select count(*) from MD_Instances").toInt(), 0);
    const int targetArticle = articleType, targetAuthor = authorType;
    articleType = sourceArticle;
    authorType = sourceAuthor;
    author1 = sourceA1;
    author2 = sourceA2;
    // The target exchange and data module, for reading back and for the import.
    targetExchange = std::make_unique<TInstanceExchange>(targetConnection, &m_sender);
    target = std::make_unique<Tdm>(targetConnection);

    // The import runs into the target's data module.
    auto run = scanned(root, target.get());
    ASSERT_EQ(run->Count(), 4) << joined(errors);
    // The test expects the author type first and the picture type second among the four scanned
    // types.
    EXPECT_EQ(run->Types[0]->Info->BaseTypeAlias, authorAlias);
    EXPECT_EQ(run->Types[1]->Info->BaseTypeAlias, pictureAlias);
    run->Check();
    for (const auto &t : run->Types)
        ASSERT_EQ(t->Status, 2) << t->Error.toStdString();
    const QString message = run->Start();
    // Eight instances: both articles, both pictures, both authors and both rubrics.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Импорт данных завершен. Обработано экземпляров: 8 из 8, пропущено: 0")))
        << message.toStdString() << "\n" << joined(run->Log);
    EXPECT_EQ(run->Processed, run->Total);
    EXPECT_EQ(run->Skipped, 0);
    auto mapped = [&](int old) { return newIdOf(*run, old); };
    auto mappedAll = [&](const QList<int> &old) {
        QList<int> ids;
        for (int id : old)
            ids << mapped(id);
        return ids;
    };
    const QList<int> all = {full, empty, p1, p2, author1, author2, r1, r2};
    int binaries = 0;
    // Each old instance must have a new one with the same name. Every attribute the source
    // document holds is compared against the target's.
    for (int old : all) {
        SCOPED_TRACE(old);
        const int now = mapped(old);
        ASSERT_GT(now, 0);
        EXPECT_EQ(sqlOn(targetConnection, "select InstanceName from MD_Instances where IdInstance = :i", {now}).toString(),
                  sql("select InstanceName from MD_Instances where IdInstance = :i", {old}).toString());
        const int type = sql("select IdBaseType from MD_Instances where IdInstance = :i", {old}).toInt();
        const int newType = sqlOn(targetConnection, "select IdBaseType from MD_Instances where IdInstance = :i", {now}).toInt();
        qv::xml::XmlDocument before, after;
        exchange->LoadInstanceXML(type, old, before);
        targetExchange->LoadInstanceXML(newType, now, after);
        const QDomElement attributes =
            before.documentElement().firstChildElement(QStringLiteral("Instance")).firstChildElement(QStringLiteral("attributes"));
        int compared = 0;
        for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString base = e.attribute(QStringLiteral("BaseAttribAlias"));
            const QString derived = e.attribute(QStringLiteral("DerivedAttribAlias"));
            const QString alias = base.isEmpty() ? derived : base;
            SCOPED_TRACE(alias.toStdString());
            ++compared;
            // Link lists keep their order, each old id replaced by its new one.
            if (!derived.isEmpty()) {
                EXPECT_EQ(linksOf(after, alias), mappedAll(linksOf(before, alias)));
            } else if (alias == aBody && !valueOf(before, alias).isEmpty()) {
                // The picture ids in the rich text are replaced by the new pictures' ids, and the
                // text itself stays.
                EXPECT_EQ(picturesIn(valueOf(after, alias)), mappedAll(picturesIn(valueOf(before, alias))));
                EXPECT_THAT(valueOf(after, alias).toStdString(), HasSubstr("Текст"));
            } else if (alias == aMap && !valueOf(before, alias).isEmpty()) {
                QList<QPair<int, int>> expected;
                // Area ids stay as they were; only the image ids are remapped.
                for (const auto &[id, image] : areasIn(valueOf(before, alias)))
                    expected << qMakePair(id, mapped(image));
                EXPECT_EQ(areasIn(valueOf(after, alias)), expected);
            } else {
                // Binary values: the same size and checksum, and the same bytes read back; an empty one
                // (no file is written for it) stays empty.
                const qint64 size = e.attribute(QStringLiteral("size")).toLongLong();
                // A value with size 0 must read as 0 in the target too; a missing size attribute
                // there counts as 0.
                if (e.hasAttribute(QStringLiteral("size")) && size == 0) {
                    EXPECT_EQ(attribElement(after, alias).attribute(QStringLiteral("size"), QStringLiteral("0")).toLongLong(), 0);
                    continue;
                }
                EXPECT_EQ(attribElement(after, alias).attribute(QStringLiteral("size")), e.attribute(QStringLiteral("size")));
                EXPECT_EQ(valueOf(after, alias), valueOf(before, alias));
                // Only non-empty binary values are read back through both data modules and
                // compared byte for byte.
                if (size > 0) {
                    const QByteArray source = bytesOf(*data, old, alias, e);
                    EXPECT_GT(source.size(), 0);
                    EXPECT_TRUE(bytesOf(*target, now, alias, attribElement(after, alias)) == source);
                    ++binaries;
                }
            }
        }
        EXPECT_GT(compared, 0);

    }
    // The target holds exactly the eight imported instances.
    EXPECT_EQ(sqlOn(targetConnection, "select count(*) from MD_Instances").toInt(), all.size());
    // Four binary values: the two pictures' images and the full article's File and Photo; the
    // empty File is not counted.
    EXPECT_EQ(binaries, 4);
    (void)targetArticle;
    (void)targetAuthor;
}
