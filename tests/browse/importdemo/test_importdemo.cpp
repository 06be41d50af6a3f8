// The demo's "Импорт данных": after a login to the demo information space the entry of the
// "Администрирование" menu opens the window; a folder that the export wrote of the demo's content is
// listed and every type matches the database's own; made folders (a long chain of links, a file nested
// very deeply, value and instance files that are no regular file or too large) are imported through the
// window's buttons.

#include "browse/tfmimport.h"
#include "browse/tinstanceexport.h"
#include "browse/tinstanceimport.h"
#include "platform/data/connection/command.h"
#include "platform/xml/xmldocument.h"
#include "shell/datamodule/tdm.h"

#include "browsedemo.h"
#include "connectionloss.h"
#include "hostilefiles.h"
#include "oversizedinstances.h"
#include "qvtest.h"
#include "watchdog.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using DemoImport = BrowseDemoTest;

TEST_F(DemoImport, TheMenuEntryOpensTheWindowThatListsAnExportedFolder)
{
    auto *window = qobject_cast<TfmImport *>(OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Импорт данных"));

    // A folder of the demo's articles with what they link to.
    const int articleType = data().GetBaseTypeIdByAlias(QStringLiteral("Article"));
    ASSERT_GT(articleType, 0);
    qv::data::Command first;
    first.setConnection(&data().Connection());
    first.setCommandText(QStringLiteral("select min(IdInstance) from vw_APP_InterfaceInstances where IdBaseType = %1").arg(articleType));
    const int article = first.open().valueAt(0, 0).toInt();
    ASSERT_GT(article, 0);
    TInstanceInfo info(article, articleType, QStringLiteral("Статья"), QStringLiteral("Article"), QStringLiteral("Статья"));
    TInstanceExport exporter(data());
    ASSERT_EQ(exporter.Run(dir.filePath(QStringLiteral("out")), {&info}), TInstanceExport::TResult::Completed);

    window->edDir->setText(exporter.Root);
    window->UpdateActions();
    ASSERT_TRUE(window->aScan->isEnabled());
    window->aScanExecute();
    ASSERT_GT(window->Tree->topLevelItemCount(), 0);
    window->aCheckExecute();
    for (int i = 0; i < window->Tree->topLevelItemCount(); ++i)
        EXPECT_EQ(window->Tree->topLevelItem(i)->data(TfmImport::TreeImage, Qt::UserRole).toInt(), 2)
            << window->Tree->topLevelItem(i)->text(TfmImport::TreeName).toStdString();
    EXPECT_TRUE(window->aStart->isEnabled());
    qvtest::saveScreenshot(&form(), QStringLiteral("browse_import_demo"));
}

namespace {

// A folder "<root>/Rubric" with the demo's rubric type file and, made from one exported rubric, files
// <first>.xml ... <first + count - 1>.xml titled CHAIN<k>, each with its parent rubric the next file
// (the last one without a parent). Returns the root.
QString makeRubricChain(Tdm &data, const QString &folder, int first, int count)
{
    const int rubricType = data.GetBaseTypeIdByAlias(QStringLiteral("Rubric"));
    qv::data::Command query;
    query.setConnection(&data.Connection());
    query.setCommandText(
        QStringLiteral("select min(IdInstance) from vw_APP_InterfaceInstances where IdBaseType = %1").arg(rubricType));
    const int rubric = query.open().valueAt(0, 0).toInt();
    TInstanceInfo info(rubric, rubricType, QStringLiteral("Рубрика"), QStringLiteral("Rubric"),
                       QStringLiteral("Рубрика"));
    TInstanceExport exporter(data);
    EXPECT_EQ(exporter.Run(folder + QStringLiteral("/export"), {&info}), TInstanceExport::TResult::Completed);
    const QString exported = exporter.Root + QStringLiteral("/Rubric/");
    const QString chain = folder + QStringLiteral("/chain/Rubric/");
    QDir().mkpath(chain);
    EXPECT_TRUE(QFile::copy(exported + QStringLiteral("Rubric.xml"), chain + QStringLiteral("Rubric.xml")));
    qv::xml::XmlDocument doc;
    EXPECT_TRUE(doc.loadFile(exported + QString::number(rubric) + QStringLiteral(".xml")));
    QDomElement attributes = doc.documentElement()
                                 .firstChildElement(QStringLiteral("Instance"))
                                 .firstChildElement(QStringLiteral("attributes"));
    QDomElement title, parent;
    for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.attribute(QStringLiteral("BaseAttribAlias")) == QLatin1String("Rubric.Title"))
            title = e;
        if (e.attribute(QStringLiteral("DerivedAttribAlias")) == QLatin1String("Rubric.Parent"))
            parent = e;
    }
    EXPECT_FALSE(title.isNull());
    if (parent.isNull()) {
        parent = doc.dom().createElement(QStringLiteral("DerivedAttrib"));
        parent.setAttribute(QStringLiteral("DerivedAttribAlias"), QStringLiteral("Rubric.Parent"));
        attributes.appendChild(parent);
    }
    for (int k = first; k < first + count; ++k) {
        while (!title.firstChild().isNull())
            title.removeChild(title.firstChild());
        title.appendChild(doc.dom().createCDATASection(QStringLiteral("CHAIN%1").arg(k)));
        while (!parent.firstChild().isNull())
            parent.removeChild(parent.firstChild());
        if (k + 1 < first + count) {
            QDomElement link = doc.dom().createElement(QStringLiteral("IdDerivedInstance"));
            link.appendChild(doc.dom().createTextNode(QString::number(k + 1)));
            parent.appendChild(link);
        }
        doc.saveFile(chain + QString::number(k) + QStringLiteral(".xml"));
    }
    return folder + QStringLiteral("/chain");
}

// Every message box answered Yes: an information text is appended to infos, any other (a question) to
// questions.
void answerYesRecording(QStringList &infos, QStringList &questions)
{
    SetMessageBoxHandler([&infos, &questions](MessageBoxKind kind, const QString &text, const QString &) {
        if (kind == MessageBoxKind::Information)
            infos << text;
        else
            questions << text;
        return int(mrYes);
    });
}

// Scan, check and start in the window, as a user presses the buttons.
void runImport(TfmImport &window, const QString &root, bool noDialogs)
{
    window.edDir->setText(QDir::toNativeSeparators(root));
    window.UpdateActions();
    ASSERT_TRUE(window.aScan->isEnabled());
    window.aScan->trigger();
    window.aCheck->trigger();
    ASSERT_TRUE(window.aStart->isEnabled());
    window.cbDlg->setChecked(noDialogs);
    window.aStart->trigger();
}

} // namespace

// A chain of 20,000 rubrics, each the parent of the one before, is imported whole: every link finds its
// new instance, and the run ends with its message.
TEST_F(DemoImport, ALongChainOfLinksIsImportedWhole)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const int count = 20000;
    const QString root = makeRubricChain(data(), dir.path(), 100000, count);
    infos.clear();
    ASSERT_NO_FATAL_FAILURE(runImport(*window, root, true));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(
        QStringLiteral("Импорт данных завершен. Обработано экземпляров: %1 из %1, пропущено: 0").arg(count)))
        << infos.first().toStdString();
    qv::data::Command links;
    links.setConnection(&data().Connection());
    links.setCommandText(QStringLiteral(
        "select count(*) from MD_Instances a join MD_DerivedAttrInstances l on l.IdInstance = a.IdInstance "
        "join MD_DerivedAttribs d on d.IdDerivedAttrib = l.IdDerivedAttrib and d.DerivedAttribAlias = 'Rubric.Parent' "
        "join MD_Instances b on b.IdInstance = l.IdDerivedInstance "
        "where a.InstanceName like 'CHAIN%' and b.InstanceName = 'CHAIN' || (substr(a.InstanceName, 6)::int + 1)"));
    EXPECT_EQ(links.open().valueAt(0, 0).toInt(), count - 1);
}

// A long import shows how far it got while it runs: read from the window whenever the run lets it draw,
// the bar climbs with the saves and the label names the files in turn, also for a chain whose files are
// all followed before the first of them is saved.
TEST_F(DemoImport, ALongImportShowsItsProgressWhileTheSavesGoOn)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const int count = 300;
    const QString root = makeRubricChain(data(), dir.path(), 200000, count);
    QList<int> bar;
    QStringList labels;
    QTimer reader;
    reader.setInterval(0);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (!window->aStop->isEnabled())
            return;
        if (bar.isEmpty() || bar.last() != window->pb->value()) {
            if (window->pb->value() >= 50 && (bar.isEmpty() || bar.last() < 50))
                qvtest::saveScreenshot(&form(), QStringLiteral("browse_import_progress"));
            bar << window->pb->value();
        }
        if (labels.isEmpty() || labels.last() != window->lbInst->text())
            labels << window->lbInst->text();
    });
    reader.start();
    infos.clear();
    ASSERT_NO_FATAL_FAILURE(runImport(*window, root, true));
    reader.stop();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(
        QStringLiteral("Импорт данных завершен. Обработано экземпляров: %1 из %1, пропущено: 0").arg(count)))
        << infos.first().toStdString();
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end())) << ::testing::PrintToString(bar);
    EXPECT_GE(bar.size(), 20) << ::testing::PrintToString(bar);
    EXPECT_GE(bar.isEmpty() ? 0 : bar.last(), 95) << ::testing::PrintToString(bar);
    EXPECT_GE(labels.size(), count / 2) << labels.join(u'\n').toStdString();
}

// An instance file nested 200,000 levels deep is refused at once, before it is parsed into a tree, with
// the file and the line named in the question whether to go on; the run goes on and ends.
TEST_F(DemoImport, ADeeplyNestedInstanceFileIsRefusedWithItsFileAndLine)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const QString root = makeRubricChain(data(), dir.path(), 500, 1);
    const QString deep = root + QStringLiteral("/Rubric/501.xml");
    {
        QFile file(deep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const int depth = 200000;
        file.write("<?xml version=\"1.0\"?>\n<r>");
        file.write(QByteArray("<a>").repeated(depth));
        file.write("x");
        file.write(QByteArray("</a>").repeated(depth));
        file.write("</r>");
    }
    QStringList questions;
    answerYesRecording(infos, questions);
    infos.clear();
    QElapsedTimer timer;
    timer.start();
    ASSERT_NO_FATAL_FAILURE(runImport(*window, root, false));
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_EQ(questions.size(), 1) << questions.join(u'\n').toStdString();
    EXPECT_THAT(questions.first().toStdString(),
                ::testing::HasSubstr(QStringLiteral("%1: Элементы XML вложены глубже 256 уровней (строка 2)")
                                         .arg(QDir::toNativeSeparators(deep))
                                         .toStdString()));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(
        QStringLiteral("Импорт данных завершен. Обработано экземпляров: 2 из 2, пропущено: 1")))
        << infos.first().toStdString();
}

// A folder that holds no export (files and folders, but no type folder) says so when scanned, and the
// run stays unavailable.
TEST_F(DemoImport, AFolderThatIsNoExportSaysSo)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder + QStringLiteral("/2024"));
    {
        QFile file(folder + QStringLiteral("/2024/notes.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><notes/>");
    }
    QStringList warnings;
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        if (kind == MessageBoxKind::Warning)
            warnings << text;
        else
            ADD_FAILURE() << text.toStdString();
        return 0;
    });
    window->edDir->setText(QDir::toNativeSeparators(folder));
    window->UpdateActions();
    window->aScan->trigger();
    EXPECT_EQ(window->Tree->topLevelItemCount(), 0);
    EXPECT_FALSE(window->aStart->isEnabled());
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("В каталоге \"%1\" нет экспортированных данных: ни в нём, ни во "
                                         "вложенных каталогах нет каталога типа <имя> с описанием типа <имя>.xml")
                              .arg(QDir::toNativeSeparators(folder))});
}

// An instance of a type without a string attribute (the demo's text style) keeps its name through an
// export and an import: the imported copy is named as the original, not after its type and new id.
TEST_F(DemoImport, AnInstanceWithoutAStringAttributeKeepsItsName)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const int styleType = data().GetBaseTypeIdByAlias(QStringLiteral("Style"));
    ASSERT_GT(styleType, 0);
    qv::data::Command query;
    query.setConnection(&data().Connection());
    query.setCommandText(
        QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where InstanceName = 'Основной стиль'"));
    const int style = query.open().valueAt(0, 0).toInt();
    ASSERT_GT(style, 0);
    TInstanceInfo info(style, styleType, QStringLiteral("Стиль"), QStringLiteral("Style"),
                       QStringLiteral("Стиль текста"));
    TInstanceExport exporter(data());
    ASSERT_EQ(exporter.Run(dir.filePath(QStringLiteral("styles")), {&info}), TInstanceExport::TResult::Completed);
    infos.clear();
    ASSERT_NO_FATAL_FAILURE(runImport(*window, exporter.Root, true));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(
        QStringLiteral("Импорт данных завершен. Обработано экземпляров: 1 из 1, пропущено: 0")))
        << infos.first().toStdString();
    query.setCommandText(QStringLiteral("select count(*) from vw_APP_InterfaceInstances where IdBaseType = %1 and "
                                        "InstanceName = 'Основной стиль'")
                             .arg(styleType));
    EXPECT_EQ(query.open().valueAt(0, 0).toInt(), 2);
}

// A file in the articles' folder that names another type, and files whose values are no data of their
// attribute's kind (a date "infinity", a decimal "NaN", a boolean "maybe"), are each refused in the
// question whether to go on, which names the file and what was refused; nothing of them is stored and
// the run goes on.
TEST_F(DemoImport, AFileOfAnotherTypeAndValuesOfNoKindAreRefusedNamingTheFile)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const int articleType = data().GetBaseTypeIdByAlias(QStringLiteral("Article"));
    qv::data::Command query;
    query.setConnection(&data().Connection());
    query.setCommandText(
        QStringLiteral("select min(IdInstance) from vw_APP_InterfaceInstances where IdBaseType = %1").arg(articleType));
    const int article = query.open().valueAt(0, 0).toInt();
    ASSERT_GT(article, 0);
    TInstanceInfo info(article, articleType, QStringLiteral("Статья"), QStringLiteral("Article"), QStringLiteral("Статья"));
    TInstanceExport exporter(data());
    ASSERT_EQ(exporter.Run(dir.filePath(QStringLiteral("kinds")), {&info}), TInstanceExport::TResult::Completed);
    const QString folder = exporter.Root + QStringLiteral("/Article/");

    // The exported article, titled `title`, with the value of one attribute replaced.
    const auto variant = [&](const QString &file, const QString &title, const QString &alias, const QString &value) {
        qv::xml::XmlDocument doc;
        ASSERT_TRUE(doc.loadFile(folder + QString::number(article) + QStringLiteral(".xml")));
        const QDomElement attributes = doc.documentElement()
                                           .firstChildElement(QStringLiteral("Instance"))
                                           .firstChildElement(QStringLiteral("attributes"));
        int replaced = 0;
        for (QDomElement e = attributes.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString name = e.attribute(QStringLiteral("BaseAttribAlias"));
            if (name != alias && name != QLatin1String("Article.Title"))
                continue;
            while (!e.firstChild().isNull())
                e.removeChild(e.firstChild());
            e.appendChild(doc.dom().createTextNode(name == alias ? value : title));
            ++replaced;
        }
        ASSERT_EQ(replaced, 2) << alias.toStdString();
        doc.saveFile(folder + file);
        // The binary values come along.
        const QString id = QFileInfo(file).completeBaseName();
        for (const QString &values : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString source = folder + values + u'/' + QString::number(article) + QStringLiteral(".dat");
            if (QFile::exists(source)) {
                ASSERT_TRUE(QFile::copy(source, folder + values + u'/' + id + QStringLiteral(".dat")));
            }
        }
    };
    const struct {
        const char *file;
        QString alias;
        QString value;
        QString refusal;
    } cases[] = {
        {"90002.xml", "Article.PubDate", "infinity", "Неверное значение атрибута \"Article.PubDate\": \"infinity\""},
        {"90003.xml", "Article.Fee", "NaN", "Неверное значение атрибута \"Article.Fee\": \"NaN\""},
        {"90004.xml", "Article.Featured", "maybe", "Неверное значение атрибута \"Article.Featured\": \"maybe\""},
    };
    for (const auto &c : cases)
        ASSERT_NO_FATAL_FAILURE(variant(QLatin1String(c.file), QStringLiteral("NO-KIND-%1").arg(QLatin1String(c.file)), c.alias, c.value));
    {
        QFile file(folder + QStringLiteral("90001.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?><InstanceDocument><Instance BaseTypeAlias=\"Style\" "
                   "InstanceName=\"CROSS-TYPE-STYLE\"><attributes/></Instance></InstanceDocument>");
    }

    QStringList questions;
    answerYesRecording(infos, questions);
    infos.clear();
    ASSERT_NO_FATAL_FAILURE(runImport(*window, exporter.Root, false));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_THAT(infos.first().toStdString(), ::testing::HasSubstr("ошибок: 4"));
    const auto questionAbout = [&](const QString &file) {
        const QString path = QDir::toNativeSeparators(folder + file);
        for (const QString &q : questions)
            if (q.contains(u'"' + path + u'"'))
                return q;
        return QString();
    };
    EXPECT_THAT(questionAbout(QStringLiteral("90001.xml")).toStdString(),
                ::testing::HasSubstr("Экземпляр другого типа: [Style] в каталоге типа [Article]"))
        << questions.join(u'\n').toStdString();
    for (const auto &c : cases)
        EXPECT_THAT(questionAbout(QLatin1String(c.file)).toStdString(), ::testing::HasSubstr(c.refusal.toStdString()))
            << questions.join(u'\n').toStdString();
    query.setCommandText(QStringLiteral("select count(*) from vw_APP_InterfaceInstances where InstanceName in "
                                        "('CROSS-TYPE-STYLE', 'NO-KIND-90002.xml', 'NO-KIND-90003.xml', 'NO-KIND-90004.xml')"));
    EXPECT_EQ(query.open().valueAt(0, 0).toInt(), 0) << "a refused file was stored";
}

// A folder from elsewhere whose instance file declares nineteen binary sizes whose plain sum comes to 64
// (for binary attributes the article type is given for the test), each with its value file, the first of
// 2 MB: the file is refused with the question whether to go on, which says why, before a value file is
// read; nothing of it is stored, and the plain file beside it is imported with its value.
TEST_F(DemoImport, AnInstanceFileWhoseBinarySizesNoSaveCanHoldIsRefused)
{
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const int articleType = data().GetBaseTypeIdByAlias(QStringLiteral("Article"));
    ASSERT_GT(articleType, 0);
    const QStringList extra = qvtest::numberedAliases(QStringLiteral("Article.Probe"), 19);
    for (int i = 0; i < extra.size(); ++i)
        qvtest::adminValue(QStringLiteral("insert into MD_BaseAttribs (IdBaseType, IdBaseAttribType, DataKind, BaseAttribName, "
                                          "BaseAttribAlias, Ordinal) values (:t, 4, 3, :n, :a, :o)"),
                           {articleType, extra.at(i), extra.at(i), 100 + i});
    const auto removeExtra = qScopeGuard([] {
        qvtest::adminValue(QStringLiteral("delete from MD_BaseAttribs where BaseAttribAlias like 'Article.Probe%'"));
    });

    // The type file as the export writes it, the hostile file 901 and the plain file 902 with their values.
    qv::data::Command first;
    first.setConnection(&data().Connection());
    first.setCommandText(QStringLiteral("select min(IdInstance) from vw_APP_InterfaceInstances where IdBaseType = %1").arg(articleType));
    const int article = first.open().valueAt(0, 0).toInt();
    TInstanceInfo info(article, articleType, QStringLiteral("Статья"), QStringLiteral("Article"), QStringLiteral("Статья"));
    TInstanceExport exporter(data());
    ASSERT_EQ(exporter.Run(dir.filePath(QStringLiteral("export")), {&info}), TInstanceExport::TResult::Completed);
    const QString folder = dir.filePath(QStringLiteral("hostile/Article/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(exporter.Root + QStringLiteral("/Article/Article.xml"), folder + QStringLiteral("Article.xml")));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    write(folder + QStringLiteral("901.xml"),
          qvtest::declaredSizesDocument(QStringLiteral("Article"), extra, qvtest::sizesSummingTo64(), "AAA"));
    for (int i = 0; i < extra.size(); ++i)
        write(folder + extra.at(i) + QStringLiteral("/901.dat"), i == 0 ? QByteArray(2 * 1024 * 1024, 'C') : QByteArray("CCC"));
    write(folder + QStringLiteral("902.xml"),
          qvtest::declaredSizesDocument(QStringLiteral("Article"), {QStringLiteral("Article.Attachment")}, {QStringLiteral("3")}, "AAA"));
    write(folder + QStringLiteral("Article.Attachment/902.dat"), "CCC");

    QStringList questions;
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        (kind == MessageBoxKind::Information ? infos : questions) << text;
        return int(mrYes);
    });
    const QString count = QStringLiteral("select count(*) from MD_Instances where IdBaseType = %1").arg(articleType);
    const int before = qvtest::adminValue(count).toInt();
    infos.clear();
    ASSERT_NO_FATAL_FAILURE(runImport(*window, dir.filePath(QStringLiteral("hostile")), false));
    ASSERT_EQ(questions.size(), 1) << questions.join(u'\n').toStdString();
    EXPECT_THAT(questions.first().toStdString(),
                ::testing::HasSubstr(QDir::toNativeSeparators(folder + QStringLiteral("901.xml")).toStdString()));
    EXPECT_THAT(questions.first().toStdString(),
                ::testing::HasSubstr("Значение атрибута \"Article.Probe00\" слишком велико: 970881267037344825 байт, "
                                     "допускается не более 1048576000"));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_TRUE(infos.first().startsWith(
        QStringLiteral("Импорт данных завершен. Обработано экземпляров: 2 из 2, пропущено: 1")))
        << infos.first().toStdString();
    EXPECT_EQ(qvtest::adminValue(count).toInt(), before + 1);
    EXPECT_EQ(qvtest::adminValue(QStringLiteral("select AttribValue from MD_DStoreBlob where IdBaseAttrib = 14 and IdInstance = "
                                                "(select max(IdInstance) from MD_Instances)"))
                  .toByteArray(),
              QByteArray("CCC"));
}

// "Импорт данных" of an exported author whose photo's value file (Author.Photo/<id>.dat) or whose instance
// file (<id>.xml, a link to a file beside it) is a FIFO, a character device or a file past the limit: the
// instance is refused with a question that names the file and says why, the FIFO is never opened and
// nothing is stored. (Made as the import folders of another site come: the device is a device node in the
// folder, which only a system that allows it can make.)
TEST_F(DemoImport, AValueOrInstanceFileThatIsAFifoADeviceOrTooLargeIsRefusedNamingIt)
{
    qvtest::Watchdog watchdog(240);
    auto *window = qobject_cast<TfmImport *>(
        OpenFromAdminMenu(form(), QStringLiteral("Импорт данных"), TfmImport::staticMetaObject));
    ASSERT_NE(window, nullptr);
    const int authorType = data().GetBaseTypeIdByAlias(QStringLiteral("Author"));
    qv::data::Command query;
    query.setConnection(&data().Connection());
    query.setCommandText(QStringLiteral("select IdInstance from vw_APP_InterfaceInstances where InstanceName = "
                                        "'Иванова Мария Петровна'"));
    const int author = query.open().valueAt(0, 0).toInt();
    ASSERT_GT(author, 0);
    query.setCommandText(QStringLiteral("select count(*) from MD_Instances"));
    const int stored = query.open().valueAt(0, 0).toInt();
    TInstanceInfo info(author, authorType, QStringLiteral("Автор"), QStringLiteral("Author"), QStringLiteral("Автор"));
    QStringList questions;
    SetMessageBoxHandler([&](MessageBoxKind kind, const QString &text, const QString &) {
        (kind == MessageBoxKind::Information ? infos : questions) << text;
        return int(mrYes);
    });

    const qint64 megabytes = 1024 * 1024;
    const QString id = QString::number(author);
    const struct {
        const char *target;
        QString file; // within the type's folder
        qint64 limit;
        QString tooLarge;
    } targets[] = {
        {"the photo's value file", QStringLiteral("Author.Photo/") + id + QStringLiteral(".dat"), 1000 * megabytes,
         QStringLiteral("файл больше 1000 МБ")},
        {"the instance file", id + QStringLiteral(".xml"), 64 * megabytes, QStringLiteral("Документ XML больше 64 МБ")},
    };
    enum Kind { Fifo, Device, Large };
    int run = 0;
    for (const auto &t : targets)
        for (const Kind kind : {Fifo, Device, Large}) {
            SCOPED_TRACE(t.target);
            SCOPED_TRACE(kind == Fifo ? "a FIFO" : kind == Device ? "a character device" : "a file over the limit");
            TInstanceExport exporter(data());
            ASSERT_EQ(exporter.Run(dir.filePath(QStringLiteral("hostile%1").arg(++run)), {&info}),
                      TInstanceExport::TResult::Completed);
            const QString folder = exporter.Root + QStringLiteral("/Author/");
            const QString path = folder + t.file;
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            ASSERT_TRUE(QFile::remove(path));
            // The instance file is listed only as a regular file or a link: a link to what lies beside it.
            const bool linked = path.endsWith(QStringLiteral(".xml"));
            const QString made = linked ? folder + QStringLiteral("beside") : path;
            std::unique_ptr<qvtest::WatchedFifo> fifo;
            QString reason = QStringLiteral("это не обычный файл");
            if (kind == Fifo) {
                fifo = std::make_unique<qvtest::WatchedFifo>(made);
                ASSERT_TRUE(fifo->made());
            } else if (kind == Device) {
                if (::mknod(QFile::encodeName(made).constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
                    std::printf("No device node can be made here: the device is left out.\n");
                    continue;
                }
            } else {
                QFile large(made);
                ASSERT_TRUE(large.open(QIODevice::WriteOnly));
                ASSERT_TRUE(large.resize(t.limit + 1));
                reason = t.tooLarge;
            }
            if (linked) {
                ASSERT_TRUE(QFile::link(QStringLiteral("beside"), path));
            }
            questions.clear();
            infos.clear();
            QElapsedTimer took;
            took.start();
            {
                qvtest::MemoryCap cap;
                ASSERT_NO_FATAL_FAILURE(runImport(*window, exporter.Root, false));
            }
            EXPECT_LT(took.elapsed(), 10000);
            const QString named = QDir::toNativeSeparators(linked ? path : made);
            EXPECT_TRUE(questions.join(u'\n').contains(named)) << questions.join(u'\n').toStdString();
            EXPECT_TRUE(questions.join(u'\n').contains(reason)) << questions.join(u'\n').toStdString();
            if (fifo) {
                EXPECT_EQ(fifo->opened(), 0) << "the FIFO was opened for reading";
            }
            EXPECT_EQ(query.open().valueAt(0, 0).toInt(), stored) << "an instance was stored";
        }
}
