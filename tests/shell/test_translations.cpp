// The interface language: a translation chosen in the language menu takes effect after the restart, and
// Qt's own texts read in Russian.

#include "shellfixture.h"

#include "qel_common/connect/tavailalelanguages.h"
#include "shell/main/shelltexts.h"
#include "shell/main/tprogram.h"

#include "qvtest.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A translation into English of the main window's caption and its closing question, compiled with
// lrelease into the file the program looks for.
void makeEnglishTranslation(const QString &qmFile)
{
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("en.ts"));
    QFile f(ts);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context><name>ShellText</name>
<message><source>Система управления информационным пространством</source>
<translation>Information space management system</translation></message>
</context>
<context><name>TMainForm</name>
<message><source>Вы действительно хотите завершить работу с программой?</source>
<translation>Do you really want to quit?</translation></message>
</context>
</TS>
)");
    f.close();
    QProcess lrelease;
    lrelease.start(QStringLiteral(QV_LRELEASE), {QStringLiteral("-silent"), ts, QStringLiteral("-qm"), qmFile});
    ASSERT_TRUE(lrelease.waitForFinished(60000));
    ASSERT_EQ(lrelease.exitCode(), 0) << lrelease.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(qmFile));
}

int indexOf(const TAvailaleLanguages &languages, const QString &abbreviation)
{
    for (int i = 0; i < languages.Count(); ++i)
        if (languages.Abbreviation(i) == abbreviation)
            return i;
    return -1;
}

} // namespace

TEST_F(ShellTest, AChosenLanguageTranslatesTheCaptionAndTheMessagesAfterTheRestart)
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QString qm = TAvailaleLanguages(exe, QStringLiteral("00000419")).ResourceFileName(QStringLiteral("ENU"));
    makeEnglishTranslation(qm);
    struct Cleanup {
        QString qm;
        QString exe;
        ~Cleanup()
        {
            TAvailaleLanguages(exe, QStringLiteral("00000419")).SelectLanguage(0);
            InstallProgramTranslations();
            QFile::remove(qm);
        }
    } cleanup{qm, exe};

    restart();  // the language menu is built with the file there
    const int english = indexOf(form->Languages(), QStringLiteral("ENU"));
    ASSERT_GT(english, 0);
    bool restarted = false;
    form->ConfirmRestart = [](const QString &) { return true; };
    form->RestartProgram = [&] { restarted = true; };
    form->LanguageClick(english);
    EXPECT_TRUE(restarted);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Вы действительно хотите завершить работу с программой?"));

    // The new process: the program block installs the translations first.
    InstallProgramTranslations();
    restart();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Information space management system"));
    boxes.answer({mrNo});
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Do you really want to quit?"));
    // Texts without a translation stay Russian.
    EXPECT_EQ(ShellText::NotConnected(), QStringLiteral("<Не подключено>"));

    // Choosing Russian again and restarting brings the Russian texts back.
    form->Languages().SelectLanguage(0);
    InstallProgramTranslations();
    restart();
    EXPECT_EQ(form->windowTitle(), ShellText::DefaultCaption());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Система управления информационным пространством"));
}

TEST(QtTexts, QtsOwnTextsReadInRussianAfterTheStart)
{
    InstallProgramTranslations();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QXmlStream", "Opening and ending tag mismatch."),
              QStringLiteral("Открывающий тег не совпадает с закрывающим."));
}
