// Writing the binary values of chosen instances into files of a folder, through the data module and the
// registered instance controller, with the overwrite question and the stop button answered by script.

#include "pellion2test.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/query.h"
#include "qel_common/ui/yestoallbox.h"
#include "qvtest.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmsavefiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gmock/gmock.h>

#include <functional>

using ::testing::HasSubstr;

namespace {

// The "<missing>" marker makes a file that was never written fail the comparison visibly, instead
// of passing as an empty value.
QByteArray savedBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes the file hold exactly the given bytes, whatever longer content an earlier
    // case left in it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class SaveFiles : public PellionTest {
protected:
    void SetUp() override
    {
        PellionTest::SetUp();
        // The attribute id looked up by the alias aFile is stored with each blob row, and it is
        // also the second number in generated names such as "<id>_<attrib>.dat".
        fileAttrib = sql("select IdBaseAttrib from MD_BaseAttribs where BaseAttribAlias = :a", {aFile}).toInt();
        ASSERT_TRUE(folder.isValid());
        data = std::make_unique<Tdm>(m_admin);
        // Replaces the folder dialog with the temporary folder and records each title, so tests
        // can check whether a folder was asked for at all.
        data->ChooseFolder = [this](const QString &title) {
            folderTitles << title;
            return folder.path();
        };
        // Records every message box and answers Yes to any Yes/No question, which confirms the
        // "cancel saving?" prompt. Other kinds get 0. The previous handler is kept so TearDown can
        // put it back.
        previousBoxes = SetMessageBoxHandler([this](MessageBoxKind kind, const QString &text, const QString &) {
            boxes.push_back({kind, text, QString()});
            return kind == MessageBoxKind::YesNo ? mrYes : 0;
        });
        // Scripted answers are used front first. Once they run out the reply is Cancel, so a
        // question the script did not expect stops the loop instead of waiting for input.
        previousAll = SetYesToAllHandler([this](const QString &text, const QString &) {
            questions << text;
            return answers.isEmpty() ? mrCancel : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // Handlers are restored in the reverse order of SetUp, and the data module is released
        // before the base fixture tears down.
        SetYesToAllHandler(previousAll);
        SetMessageBoxHandler(previousBoxes);
        data.reset();
        PellionTest::TearDown();
    }

    // A new article with its binary value stored under the file name; returns its id.
    int article(const QByteArray &bytes, const QVariant &fileName)
    {
        const int id = newArticle(QStringLiteral("С файлом"));
        // The upsert replaces both value and name if the instance already has a row for this
        // attribute. A null QVariant name stores NULL, which the save turns into a generated name.
        sql("insert into MD_DStoreBlob (IdInstance, IdBaseAttrib, IdBaseType, AttribValue, FileName) "
            "values (:i, :a, :t, :v, :f) on conflict (IdInstance, IdBaseAttrib) do update "
            "set AttribValue = excluded.AttribValue, FileName = excluded.FileName",
            {id, fileAttrib, articleType, bytes, fileName});
        return id;
    }

    QString target(const QString &name) const { return folder.filePath(name); }
    // Only regular files are listed, sorted by name, so a leftover partial file or a stray
    // directory entry shows up in comparisons.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name); }

    // Runs the save of the ids; the message of the failure it raised, empty without one.
    QString save(const QList<int> &ids)
    {
        // Ids travel as text, as the module receives them.
        QStringList texts;
        for (int id : ids)
            texts << QString::number(id);
        try {
            data->SaveInstanceFiles(texts);
        } catch (const qv::Exception &e) {
            // Only qv::Exception becomes a returned message, so a refusal can be compared as a
            // string. Any other exception still fails the test.
            return e.message();
        }
        return QString();
    }

    // Calls work with the window at its first progress call of a download, once.
    void atFirstProgress(std::function<void(TfmSaveFiles *, qint64)> work)
    {
        // save() blocks, so this timer can only fire while the save itself processes events, that
        // is, once its window exists. The shared flag hooks only the first such window found.
        auto done = std::make_shared<bool>(false);
        QTimer *poll = new QTimer(qApp);
        poll->setInterval(0);
        QObject::connect(poll, &QTimer::timeout, [poll, done, work] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TfmSaveFiles *>(w);
                if (form && !*done) {
                    *done = true;
                    auto fired = std::make_shared<bool>(false);
                    // The form is the connection context, so the slot goes away with the window.
                    // The fired flag runs work once, although progress is reported repeatedly, and
                    // position > 0 skips a report made before any bytes.
                    QObject::connect(form, &TfmSaveFiles::fileProgress, form, [form, work, fired](qint64 position) {
                        if (!*fired && position > 0) {
                            *fired = true;
                            work(form, position);
                        }
                    });
                    // The poll deletes itself once a window is hooked. The done flag still guards
                    // other top-level widgets in the same pass.
                    poll->deleteLater();
                }
            }
        });
        poll->start();
    }

    int fileAttrib = 0;
    QTemporaryDir folder;
    std::unique_ptr<Tdm> data;
    QStringList folderTitles;
    QStringList questions;
    // Replies for the overwrite question, consumed one per question by the handler set in SetUp.
    QList<int> answers;
    MessageBoxHandler previousBoxes;
    YesToAllHandler previousAll;
};

TEST_F(SaveFiles, WithoutBinaryValuesWarnsAndAsksForNoFolder)
{
    // An instance with no blob row and one with an empty value both count as lacking binary data.
    // The result is one warning, no folder question and no files.
    const int bare = newArticle(QStringLiteral("Без файла"));
    const int empty = article(QByteArray(), QStringLiteral("empty.bin"));
    EXPECT_EQ(save({bare, empty}), QString());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageBoxKind::Warning);
    EXPECT_EQ(boxes[0].text, QStringLiteral("В выбранных экземплярах отсутствуют бинарные данные"));
    EXPECT_TRUE(folderTitles.isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveFiles, IdsThatAreNoNumbersRaiseBeforeAnyStatement)
{
    QString message;
    try {
        // The second id carries SQL text. It must be rejected with its text in the message, while
        // the query stays closed and no folder is asked for.
        data->SaveInstanceFiles({QStringLiteral("1"), QStringLiteral("1) OR (1=1")});
    } catch (const qv::Exception &e) {
        message = e.message();
    }
    EXPECT_THAT(message.toStdString(), HasSubstr("1) OR (1=1"));
    EXPECT_FALSE(data->spMDInFile->active());
    EXPECT_TRUE(folderTitles.isEmpty());
}

TEST_F(SaveFiles, WritesEachValueUnderTheLastPartOfItsNameOrAGeneratedOne)
{
    // A little over one mebibyte, so the value's length is not a round multiple of any
    // power-of-two block.
    const QByteArray big = randomBytes(1024 * 1024 + 5, 3);
    const int a = article(big, QStringLiteral("a/b/c.txt"));
    const int b = article("second", QStringLiteral("d:\\docs\\win.doc"));
    const int c = article("third", QVariant());
    EXPECT_EQ(save({a, b, c}), QString());
    EXPECT_EQ(folderTitles, QStringList{QStringLiteral("Выберите каталог для сохрания данных")});
    // A null name gives "<id>_<attrib>.dat"; for instance id 42 with attribute 7 this is
    // "42_7.dat". Stored names keep only the part after the last slash of either kind: "a/b/c.txt"
    // gives "c.txt" and "d:\docs\win.doc" gives "win.doc".
    const QString generated = QStringLiteral("%1_%2.dat").arg(c).arg(aFile);
    QStringList written = files();
    // Both lists are sorted because the generated name's position depends on the id.
    written.sort();
    QStringList expected{QStringLiteral("c.txt"), generated, QStringLiteral("win.doc")};
    expected.sort();
    EXPECT_EQ(written, expected);
    EXPECT_EQ(savedBytes(target(QStringLiteral("c.txt"))), big);
    EXPECT_EQ(savedBytes(target(QStringLiteral("win.doc"))), QByteArray("second"));
    EXPECT_EQ(savedBytes(target(generated)), QByteArray("third"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_FALSE(data->spMDInFile->active());
}

// Three values whose files exist already: each answer, what is written and what is asked next.
TEST_F(SaveFiles, OverwriteAnswers)
{
    struct Case {
        const char *name;
        QList<int> answers;
        int asked;
        QList<bool> overwritten;
    };
    // Example: "cancel stops the loop" answers Yes for f0, which is written, then Cancel for f1.
    // f1 and f2 keep their old content and f2 is never asked about, so there are two questions.
    const std::vector<Case> cases = {
        {"yes, then asks again", {mrYes, mrNo, mrYes}, 3, {true, false, true}},
        {"no skips only this one", {mrNo, mrYes, mrNo}, 3, {false, true, false}},
        {"cancel stops the loop", {mrYes, mrCancel}, 2, {true, false, false}},
        {"no to all skips the rest unasked", {mrYes, mrNoToAll}, 2, {true, false, false}},
        {"yes to all overwrites the rest unasked", {mrNo, mrYesToAll}, 2, {false, true, true}},
    };
    QList<int> ids;
    for (int i = 0; i < 3; ++i)
        ids << article(QByteArray("new") + QByteArray::number(i), QStringLiteral("f%1.bin").arg(i));
    for (const Case &c : cases) {
        // Each case starts by restoring the old content, because the previous case overwrote some
        // files. The old text is longer than the new values, so a write without truncation would
        // leave its tail behind.
        for (int i = 0; i < 3; ++i)
            writeBytes(target(QStringLiteral("f%1.bin").arg(i)), "old content that is longer");
        questions.clear();
        answers = c.answers;
        EXPECT_EQ(save(ids), QString()) << c.name;
        EXPECT_EQ(questions.size(), c.asked) << c.name;
        if (!questions.isEmpty()) {
            // The question names the full target path, not just the stored name.
            EXPECT_EQ(questions[0], QStringLiteral("Файл %1 уже существует. Перезаписать существующий файл?")
                                        .arg(target(QStringLiteral("f0.bin"))))
                << c.name;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(savedBytes(target(QStringLiteral("f%1.bin").arg(i))),
                      c.overwritten[i] ? QByteArray("new") + QByteArray::number(i)
                                       : QByteArray("old content that is longer"))
                << c.name << " file " << i;
    }
}

TEST_F(SaveFiles, TwoRowsWithOneNameAskForTheSecond)
{
    // Both stored names reduce to "same.txt". The first is written without a question because no
    // file exists yet, and only the second asks.
    const int a = article("first", QStringLiteral("same.txt"));
    const int b = article("2nd", QStringLiteral("x/same.txt"));
    answers = {mrYes};
    EXPECT_EQ(save({a, b}), QString());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_THAT(questions[0].toStdString(), HasSubstr("same.txt"));
    // The shorter second value leaves exactly its own length.
    EXPECT_EQ(savedBytes(target(QStringLiteral("same.txt"))), QByteArray("2nd"));
}

TEST_F(SaveFiles, HostileNamesNeverLeaveTheFolder)
{
    struct Case {
        QString stored;
        QString written; // empty: refused
    };
    // "../x" and "..\..\y" keep only their last part. Names whose last part is "..", "." or empty
    // are refused with a message naming the stored value.
    const std::vector<Case> cases = {
        {QStringLiteral("../x"), QStringLiteral("x")},
        {QStringLiteral("..\\..\\y"), QStringLiteral("y")},
        {QStringLiteral("a/.."), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("/"), QString()},
    };
    QTemporaryDir outer;
    folder.remove();
    ASSERT_TRUE(QDir().mkpath(outer.filePath(QStringLiteral("in"))));
    data->ChooseFolder = [&](const QString &) { return outer.filePath(QStringLiteral("in")); };
    for (const Case &c : cases) {
        const int id = article("hostile", c.stored);
        const QString message = save({id});
        const QStringList inside = QDir(outer.filePath(QStringLiteral("in"))).entryList(QDir::Files);
        if (c.written.isEmpty()) {
            EXPECT_EQ(message, QStringLiteral("Недопустимое имя файла: ") + c.stored) << c.stored.toStdString();
            EXPECT_TRUE(inside.isEmpty()) << c.stored.toStdString();
        } else {
            EXPECT_EQ(message, QString()) << c.stored.toStdString();
            EXPECT_EQ(inside, QStringList{c.written}) << c.stored.toStdString();
            // Removing the written file lets the next case start with an empty "in".
            QFile::remove(outer.filePath(QStringLiteral("in/")) + c.written);
        }
        EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files), QStringList()) << c.stored.toStdString();
    }
    // The static helper joins the folder and the last segment after either slash kind.
    EXPECT_EQ(TfmSaveFiles::TargetFileName(QStringLiteral("/f/"), QStringLiteral("a\\b/c")), QStringLiteral("/f/c"));
    // The view turns an empty stored name into the generated one; the window refuses it all the same.
    EXPECT_THROW(TfmSaveFiles::TargetFileName(QStringLiteral("/f/"), QString()), qv::Exception);
}

TEST_F(SaveFiles, CancelDuringAThreeMegabyteValueStopsBeforeTheNextAndLeavesNoPartialFile)
{
    const int a = article(randomBytes(3 * 1024 * 1024, 5), QStringLiteral("big.bin"));
    const int b = article("next", QStringLiteral("next.bin"));
    QString label;
    bool buttonEnabled = true;
    // At the first progress report the label already shows the running text. Clicking Cancel
    // disables the button before the confirmation, which the handler answers Yes.
    atFirstProgress([&](TfmSaveFiles *form, qint64) {
        label = form->Label2->text();
        form->Button1->click();
        buttonEnabled = form->Button1->isEnabled();
    });
    EXPECT_EQ(save({a, b}), QString());
    EXPECT_THAT(label.toStdString(), HasSubstr("Сохранение файла ("));
    EXPECT_FALSE(buttonEnabled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Отменить сохранение данных?"));
    // Neither the interrupted big.bin nor next.bin remains.
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveFiles, TheCloseBoxWhileRunningAsksAndClosesOnlyAfterTheLoop)
{
    const int a = article(randomBytes(2 * 1024 * 1024 + 1, 9), QStringLiteral("one.bin"));
    const int b = article("two", QStringLiteral("two.bin"));
    bool visibleAfterClose = false;
    bool doneAtClose = true;
    atFirstProgress([&](TfmSaveFiles *form, qint64) {
        // Closing during the loop only asks. The window stays visible and Done stays false, so it
        // closes only after the loop ends.
        form->close();
        visibleAfterClose = form->isVisible();
        doneAtClose = form->Done;
        // A second close box is refused without a second question.
        form->close();
    });
    EXPECT_EQ(save({a, b}), QString());
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_FALSE(doneAtClose);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Отменить сохранение данных?"));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(SaveFiles, ProgressShowsTheBytesWithSeparatorsAndKeepsThemAtTheEnd)
{
    qv::data::Query none;
    // A window with an empty query and no ids, used only to call ShowFileProgress directly.
    TfmSaveFiles form(none, {});
    QLocale::setDefault(QLocale(QLocale::Russian));
    form.ShowFileProgress(nullptr, 1, aFile, 0, 1048576);
    const QString shown = form.Label2->text();
    EXPECT_EQ(shown, QStringLiteral("Сохранение файла (%1 из 0)").arg(QLocale().toString(1048576)));
    // The Russian locale groups digits, so the label shows a separated number rather than the
    // plain digits.
    EXPECT_NE(QLocale().toString(1048576), QStringLiteral("1048576"));
    // With a total of 0 the bar stays at 0.
    EXPECT_EQ(form.pb2->value(), 0);
    // A negative count leaves the label as it was.
    form.ShowFileProgress(nullptr, 1, aFile, 0, -1);
    EXPECT_EQ(form.Label2->text(), shown);
    form.ShowFileProgress(nullptr, 1, aFile, 200, 50);
    // 50 of a total of 200 is 50 * 100 / 200 = 25 percent.
    EXPECT_EQ(form.pb2->value(), 25);
    // Resets the default locale so later tests format numbers plainly.
    QLocale::setDefault(QLocale::c());
}

TEST_F(SaveFiles, ScreenshotsOfTheRunningWindowAndTheFiveButtonQuestion)
{
    const int a = article(randomBytes(2 * 1024 * 1024 + 3, 4), QStringLiteral("shot.bin"));
    atFirstProgress([](TfmSaveFiles *form, qint64) {
        // The overall bar is set to half only so the screenshot shows a partly filled bar.
        form->pb1->setValue(50);
        qvtest::saveScreenshot(form, QStringLiteral("savefiles_running"));
    });
    EXPECT_EQ(save({a}), QString());

    // The question itself, shown for real and answered by its fourth button.
    SetYesToAllHandler({});
    int answer = -1;
    // With the handler cleared the real question box is shown. This zero-delay shot runs inside
    // that box's event loop, takes its picture and clicks "Нет для всех", so the call returns
    // mrNoToAll.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("QMessageBox")) {
                w->adjustSize();
                qvtest::saveScreenshot(w, QStringLiteral("savefiles_question"));
                const auto buttons = w->findChildren<QPushButton *>();
                for (QPushButton *button : buttons)
                    if (button->text() == QStringLiteral("Нет для всех"))
                        button->click();
            }
        }
    });
    answer = AskYesNoCancelAll(QStringLiteral("Файл /tmp/x.bin уже существует. Перезаписать существующий файл?"),
                               QString(), true);
    EXPECT_EQ(answer, mrNoToAll);
}
