// The files the console's SQL editor reads when the user names them (its text's "Загрузить..." and
// "Открыть и выполнить"), given a FIFO, a link to /dev/zero and a file past the limit.

#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"
#include "qel_common/sqleditor/tqelsqleditor.h"
#include "shell/main/tprogram.h"

#include "filedialog.h"
#include "hostilefiles.h"
#include "qvtest.h"
#include "shellfixture.h"
#include "watchdog.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The console opened as the user opens it: "Загрузить..." (Ctrl+O in the text) and "Открыть и выполнить",
// each file chosen in the command's file dialog. Each file is refused at once with one message that names
// it and says why, the FIFO is never opened, nothing of the files reaches the text (which "Загрузить..."
// empties before it reads, as it always does) and nothing runs.
TEST_F(ShellTest, TheConsolesFileCommandsRefuseAFifoADeviceAndAFileTooLarge)
{
    qvtest::Watchdog watchdog(180);
    JoinProgramParts(*form);
    login();
    ASSERT_TRUE(form->MainConn->connected());
    const qint64 limit = 64 * 1024 * 1024;
    bool ran = false;
    inConsole([&](QDialog &console, TQELSQLEditor &sql) {
        const auto chosenIn = [&](const QString &path, const std::function<void()> &command) {
            boxes.texts.clear();
            qvtest::whenModalShown([path](QWidget *dialog) { qvtest::chooseFile(dialog, path); });
            command();
            flush();
            return boxes.texts.join(u'\n');
        };
        const auto inText = [&] {
            console.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&console));
            sql.edSQL->Editor->setFocus();
        };
        {
            SCOPED_TRACE("Загрузить...");
            QTemporaryDir files;
            const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".sql"), limit);
            qvtest::expectEachRefused(
                hostile,
                [&](const QString &path) {
                    return chosenIn(path, [&] {
                        inText();
                        QTest::keyClick(sql.edSQL->Editor, Qt::Key_O, Qt::ControlModifier);
                    });
                },
                [&] { EXPECT_TRUE(sql.edSQL->Editor->text().isEmpty()); });
        }
        {
            SCOPED_TRACE("Открыть и выполнить");
            inText();
            QTest::keyClicks(sql.edSQL->Editor, QStringLiteral("select 1"));
            const QString text = sql.edSQL->Editor->text();
            const QStringList log = sql.MessageLines();
            QTemporaryDir files;
            const qvtest::HostileFiles hostile(files.path(), QStringLiteral(".sql"), limit);
            qvtest::expectEachRefused(
                hostile, [&](const QString &path) { return chosenIn(path, [&] { sql.aOpenExec->trigger(); }); },
                [&] {
                    EXPECT_EQ(sql.edSQL->Editor->text(), text);
                    EXPECT_EQ(sql.MessageLines(), log);
                });
        }
        ran = true;
    });
    EXPECT_TRUE(ran);
}
