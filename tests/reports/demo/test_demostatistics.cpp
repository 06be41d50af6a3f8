// The demo's group "Статистика" as a user meets it: after a login to the demo information space,
// "Отчёты" opens the report setup window, and a double click on a report runs it. Each statistics report
// fills its layout and hands the document to the desktop's word processor; "Статьи за период" asks its
// two dates in date editors, typed with the keys as a Russian user types them, refuses a text that is
// no date and remembers only the dates of a run that succeeded. A report of SQL text that an
// administrator adds gets date editors from the types the server gives its parameters, and a failure
// of the server is said in Russian with the value that caused it.

#include "platform/core/codepage.h"
#include "platform/data/connection/connection.h"
#include "platform/office/calcspreadsheet.h"
#include "platform/registry/registry.h"
#include "qel_common/reportparams/rememberedparams.h"
#include "qel_common/reportparams/tfmcrwparams.h"
#include "qel_common/reportparams/tparamrec.h"
#include "reports/tfmrepset.h"
#include "reports/txmlengine.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tmainform.h"

#include "addressspacelimit.h"
#include "boxanswers.h"
#include "demologin.h"
#include "demoreportwindow.h"
#include "qvtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QScopeGuard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

const QString rememberedDates = QStringLiteral("\\Software\\Quorvane\\2.0\\Reports\\report0");

// The text of a written RTF document with its code-page escapes read, control words left in place.
QString rtfText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    QByteArray decoded;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' && i + 3 < bytes.size() && bytes[i + 1] == '\'') {
            decoded.append(char(bytes.mid(i + 2, 2).toInt(nullptr, 16)));
            i += 3;
        } else {
            decoded.append(bytes[i]);
        }
    }
    return qv::fromCp1251(decoded);
}

// Closes a modal window still open when a test's answer to it ends early.
auto closing(QWidget *modal)
{
    return qScopeGuard([modal = QPointer<QWidget>(modal)] {
        if (auto *dialog = qobject_cast<QDialog *>(modal.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
}

// Double-clicks a cell of the report of that id in the report tree as the user does, with the mouse on
// the row: a first click, then the second one that makes the double click. The double click runs the
// report (designs it on the report-file column) and leaves no editor open, not even once the time of a
// double click has passed.
void doubleClickReport(TfmRepset *repset, int id, qv::grid::GridColumn *column = nullptr)
{
    ASSERT_TRUE(repset->spMenu->locate(QStringLiteral("IdReport"), id)) << id;
    repset->Tree->syncFocusFromDataSet();
    QTreeView *view = repset->Tree->view();
    const QModelIndex row = view->currentIndex();
    ASSERT_TRUE(row.isValid());
    view->scrollTo(row);
    const int at = (column ? column : repset->TreeReportName)->index();
    const QRect cell = view->visualRect(row.siblingAtColumn(at));
    ASSERT_TRUE(cell.isValid() && view->viewport()->rect().contains(cell.center())) << id;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(repset->Tree->isEditing()) << "report " << id << ": the double click opened an editor";
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(repset->Tree->isEditing()) << "report " << id << ": an editor opened after the double click";
    if (repset->Tree->isEditing())
        repset->Tree->view()->closePersistentEditor(view->currentIndex());
}

// Replaces the text of a date editor as the user does: all of it selected, then the keys typed.
void typeDate(QWidget *editor, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(editor);
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

QLineEdit *dateEditor(TfmCrwParams *dialog, int n)
{
    auto *edit = qobject_cast<QLineEdit *>(dialog->ParamEditor(n));
    EXPECT_NE(edit, nullptr) << "c" << n;
    EXPECT_TRUE(edit && !edit->inputMask().isEmpty()) << "c" << n << " is no date editor";
    return edit;
}

// The remembered value of a date parameter of the reports run from the tree; invalid when none.
QDate rememberedDate(const QString &name)
{
    TParamRec rec(name, ptDate, true, true, QVariant(), QString());
    LoadRememberedParamValue(rememberedDates, rec);
    return rec.Assigned ? ParamDateOf(rec.Value) : QDate();
}

class DemoStatistics : public testing::Test {
protected:
    void SetUp() override
    {
        qv::Registry().deleteKey(rememberedDates);
        qv::CalcSpreadsheet::setDesktopOpener([this](const QString &path) { opened << path; });
        demo.emplace();
        form = demo->form;
        repset = demo->repset;
    }
    void TearDown() override
    {
        qv::CalcSpreadsheet::setDesktopOpener({});
        qv::Registry().deleteKey(rememberedDates);
    }

    DemoReportsFolder reportsFolder;
    QStringList opened;
    std::optional<DemoReportMainWindow> demo;
    TMainForm *form = nullptr;
    TfmRepset *repset = nullptr;
};

} // namespace

TEST_F(DemoStatistics, EachStatisticsReportOpensItsDocument)
{
    ASSERT_NE(repset, nullptr);
    BoxAnswers boxes;

    doubleClickReport(repset, 2);
    ASSERT_EQ(opened.size(), 1) << boxes.texts.join(u'\n').toStdString();
    const QString states = rtfText(opened.last());
    EXPECT_TRUE(states.contains(QStringLiteral("Статьи по состояниям")));
    EXPECT_TRUE(states.contains(QStringLiteral("Всего статей: ")));
    EXPECT_FALSE(states.contains(QStringLiteral("[["))) << "a tag left unfilled";

    doubleClickReport(repset, 22);
    ASSERT_EQ(opened.size(), 2) << boxes.texts.join(u'\n').toStdString();
    const QString types = rtfText(opened.last());
    EXPECT_TRUE(types.contains(QStringLiteral("Сводка по типам")));
    EXPECT_TRUE(types.contains(QStringLiteral("Статья")));
    EXPECT_TRUE(types.contains(QStringLiteral("Рубрика")));
    EXPECT_EQ(boxes.texts, QStringList()) << "no question, error or completion box";
    qvtest::saveScreenshot(form, QStringLiteral("demo_statistics_window"));
}

TEST_F(DemoStatistics, ArticlesOfAPeriodTakeDatesTypedAsTheUserTypesThem)
{
    ASSERT_NE(repset, nullptr);
    BoxAnswers boxes;

    // A text that is no date is refused where it was typed; the dialog stays, and nothing is run or
    // remembered when the user then gives up.
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmCrwParams *>(modal);
        const auto closeOnFailure = closing(modal);
        ASSERT_NE(dialog, nullptr);
        typeDate(dateEditor(dialog, 0), QStringLiteral("31.02.2024"));
        typeDate(dateEditor(dialog, 1), QStringLiteral("31.12.2026"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog closed on a text that is no date";
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.kinds.value(0), MessageBoxKind::Error);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("31.02.2024"))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Дата с"))) << boxes.texts[0].toStdString();
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("ДД.ММ.ГГГГ"))) << boxes.texts[0].toStdString();
        EXPECT_EQ(QApplication::focusWidget(), dialog->ParamEditor(0)) << "the focus is not on the refused date";
        qvtest::saveScreenshot(dialog, QStringLiteral("demo_statistics_refused_date"));
        // A half-typed date is refused the same way.
        typeDate(dateEditor(dialog, 0), QStringLiteral("01.0"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.texts.size(), 2);
        QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    });
    doubleClickReport(repset, 3);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(rememberedDate(QStringLiteral("DateFrom")).isValid());
    EXPECT_FALSE(rememberedDate(QStringLiteral("DateTo")).isValid());

    // Dates typed as 01.01.2024 and 31.12.2026 give the articles published between them.
    boxes.texts.clear();
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmCrwParams *>(modal);
        const auto closeOnFailure = closing(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("l0"))->text(), QStringLiteral("Дата с"));
        typeDate(dateEditor(dialog, 0), QStringLiteral("01.01.2024"));
        typeDate(dateEditor(dialog, 1), QStringLiteral("31.12.2026"));
        qvtest::saveScreenshot(dialog, QStringLiteral("demo_statistics_period_dates"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    doubleClickReport(repset, 3);
    EXPECT_EQ(boxes.texts, QStringList());
    ASSERT_EQ(opened.size(), 1);
    const QString period = rtfText(opened.last());
    EXPECT_TRUE(period.contains(QStringLiteral("Статьи за период с 01.01.2024 по 31.12.2026"))) << period.toStdString();
    for (const char *line : {"Запуск нового спутника связи", "03.02.2024", "Открытие года в биологии", "06.02.2024",
                             "Городские новости недели", "08.02.2024", "Статей за период: }{\\f1\\fs22\\b 3}"})
        EXPECT_TRUE(period.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(period.contains(QStringLiteral("Черновик")));
    // The dates of the run that succeeded are offered again next time.
    EXPECT_EQ(rememberedDate(QStringLiteral("DateFrom")), QDate(2024, 1, 1));
    EXPECT_EQ(rememberedDate(QStringLiteral("DateTo")), QDate(2026, 12, 31));

    // A period without articles gives an empty list, not an error.
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmCrwParams *>(modal);
        const auto closeOnFailure = closing(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dateEditor(dialog, 0)->text(), QStringLiteral("01.01.2024"));
        typeDate(dateEditor(dialog, 0), QStringLiteral("04.02.2024"));
        typeDate(dateEditor(dialog, 1), QStringLiteral("05.02.2024"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    doubleClickReport(repset, 3);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(rtfText(opened.last()).contains(QStringLiteral("Статей за период: }{\\f1\\fs22\\b 0}")));
}

// A report of SQL text added by an administrator: its parameters take their types from the server, so
// dates are asked in date editors; a run that the server refuses is said in Russian with the value, the
// server's own text after it, and its values are not remembered.
TEST_F(DemoStatistics, AnSqlTextReportAsksDatesAsDatesAndSaysTheServersErrorInRussian)
{
    ASSERT_NE(repset, nullptr);
    DemoValue(
        *form->MainConn,
        QStringLiteral(
            "insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, Confirm) "
            "values (901, 1, 'Проверка периода', 'TSQLEngine', 9, "
            "'SELECT to_date(:Code, ''DD.MM.YYYY'') + (CAST(:DateTo AS date) - CAST(:DateFrom AS date)) / "
            "(CAST(:DateTo AS date) - CAST(:DateFrom AS date))', false) returning IdReport"));
    repset->spMenu->close();
    repset->spMenu->open();
    BoxAnswers boxes;

    const auto answer = [&](const QString &from, const QString &to, const QString &code) {
        qvtest::whenModalShown([&, from, to, code](QWidget *modal) {
            auto *dialog = qobject_cast<TfmCrwParams *>(modal);
            const auto closeOnFailure = closing(modal);
            ASSERT_NE(dialog, nullptr);
            // The text is asked in a text editor; the dates in date editors.
            auto *text = qobject_cast<QLineEdit *>(dialog->ParamEditor(0));
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->inputMask().isEmpty());
            text->setFocus();
            text->selectAll();
            QTest::keyClicks(text, code);
            typeDate(dateEditor(dialog, 1), to);
            typeDate(dateEditor(dialog, 2), from);
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        doubleClickReport(repset, 901);
    };

    // Equal dates: the server divides by zero.
    answer(QStringLiteral("01.02.2024"), QStringLiteral("01.02.2024"), QStringLiteral("01.02.2024"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Деление на ноль."))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Сообщение сервера: division by zero"))) << boxes.texts[0].toStdString();
    EXPECT_FALSE(rememberedDate(QStringLiteral("DateFrom")).isValid()) << "a failed run was remembered";

    // A text the server cannot read as a date: the message names the value.
    boxes.texts.clear();
    answer(QStringLiteral("01.02.2024"), QStringLiteral("29.02.2024"), QStringLiteral("31.02.2024"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("\"31.02.2024\" не является датой."))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Сообщение сервера: "))) << boxes.texts[0].toStdString();

    // A run that succeeds shows nothing more: the dialog was its question.
    boxes.texts.clear();
    answer(QStringLiteral("01.02.2024"), QStringLiteral("29.02.2024"), QStringLiteral("03.02.2024"));
    EXPECT_EQ(boxes.texts, QStringList());
}

// A report whose rows do not fit in the memory the program may have: the box says so in Russian, and the
// next report runs.
TEST_F(DemoStatistics, AReportThatRunsOutOfMemorySaysSoAndTheNextOneRuns)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    ASSERT_NE(repset, nullptr);
    DemoValue(
        *form->MainConn,
        QStringLiteral(
            "insert into APP_Reports (IdReport, IdParent, ReportName, ReportEngine, Ordinal, ReportFile, Confirm) "
            "values (902, 1, 'Слишком большой', 'TSQLEngine', 9, "
            "'SELECT g, repeat(''x'', 1000) AS wide FROM generate_series(1, 1000000) AS g', false), "
            "(903, 1, 'Маленький', 'TSQLEngine', 10, 'SELECT 1 AS one', false) returning IdReport"));
    repset->spMenu->close();
    repset->spMenu->open();
    BoxAnswers boxes({}, mrYes);

    // A limit of the address space about 300 MB above what the program uses now.
    ASSERT_NO_FATAL_FAILURE(
        qvtest::runWithAddressSpaceMargin(300LL * 1024 * 1024, [&] { doubleClickReport(repset, 902); }));
    // The question before the run ("Начать ...?") is answered; then the failure.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Недостаточно памяти для построения отчёта"))
        << boxes.texts.join(u'\n').toStdString();

    boxes.texts.clear();
    doubleClickReport(repset, 903);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("Действие завершено")))
        << boxes.texts.join(u'\n').toStdString();
#endif
}

// The report tree's columns share the window's width, at any size the window is given.
TEST_F(DemoStatistics, TheTreesColumnsFitTheWindow)
{
    ASSERT_NE(repset, nullptr);
    QTreeView *view = repset->Tree->view();
    for (const QSize size : {QSize(500, 300), QSize(900, 400), QSize(640, 480)}) {
        repset->resize(size);
        QApplication::processEvents();
        int total = 0;
        for (int section = 0; section < view->header()->count(); ++section) {
            if (!view->header()->isSectionHidden(section))
                total += view->header()->sectionSize(section);
        }
        EXPECT_EQ(total, view->viewport()->width()) << size.width() << "x" << size.height();
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << size.width() << "x" << size.height();
    }
    qvtest::saveScreenshot(repset, QStringLiteral("demo_report_tree_columns"));
}

// In the report tree a double click runs the report from its name or engine and designs it from its
// report file, each time leaving no editor open; the cells are still edited in place, by a click on the
// focused cell or by Enter.
TEST_F(DemoStatistics, ADoubleClickRunsOrDesignsTheReportAndAClickOrEnterEditsIt)
{
    ASSERT_NE(repset, nullptr);
    BoxAnswers boxes;

    for (qv::grid::GridColumn *column : {repset->TreeReportName, repset->TreeEngineName}) {
        const qsizetype before = opened.size();
        doubleClickReport(repset, 2, column);
        EXPECT_EQ(opened.size(), before + 1) << column->fieldName().toStdString() << ": the report did not run";
    }

    QString designed;
    const TXmlTemplateEditor previous = SetXmlTemplateEditor([&](QStringList &lines, const QString &caption) {
        designed = caption + u':' + lines.join(u'\n');
        return false;
    });
    const auto restore = qScopeGuard([&] { SetXmlTemplateEditor(previous); });
    const qsizetype before = opened.size();
    doubleClickReport(repset, 2, repset->TreeReportFile);
    EXPECT_TRUE(designed.contains(QStringLiteral("articles_by_state.xml:"))) << designed.toStdString();
    EXPECT_EQ(opened.size(), before) << "designing ran the report";
    EXPECT_EQ(boxes.texts, QStringList());

    // A click on the focused name opens its editor once the time of a double click has passed.
    QTreeView *view = repset->Tree->view();
    repset->Tree->setFocusedColumn(repset->TreeReportName);
    const QRect name = view->visualRect(view->currentIndex());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return repset->Tree->isEditing(); }, qvtest::HangLimitMs)) << "a click opened no editor";
    if (QWidget *editor = view->indexWidget(view->currentIndex()))
        QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !repset->Tree->isEditing(); }, qvtest::HangLimitMs));
    // Enter opens it too.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(repset->Tree->isEditing()) << "Enter opened no editor";
    if (QWidget *editor = view->indexWidget(view->currentIndex()))
        QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(opened.size(), before) << "a click ran the report";
}

// "Справка о публикации" of the group "Документы" asks for the article in a list of the articles and
// certifies what is stored of it: published on its date, or not published, with its rubric and authors.
TEST_F(DemoStatistics, TheCertificateOfPublicationCertifiesTheChosenArticle)
{
    ASSERT_NE(repset, nullptr);
    BoxAnswers boxes;
    const struct {
        const char *article;
        const char *statement;
        const char *rubric;
        const char *authors;
    } cases[] = {
        {"Запуск нового спутника связи", "статья «Запуск нового спутника связи» опубликована 03.02.2024.", "Космос",
         "Иванова Мария Петровна, Петров Сергей Николаевич"},
        {"Городские новости недели", "статья «Городские новости недели» не опубликована.", "Новости",
         "Петров Сергей Николаевич"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.article);
        const QString article = QString::fromUtf8(c.article);
        const auto asked = std::make_shared<bool>(false);
        qvtest::whenModalShown([article, asked](QWidget *modal) {
            *asked = true;
            auto *dialog = qobject_cast<TfmCrwParams *>(modal);
            const auto closeOnFailure = closing(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("l0"))->text(), QStringLiteral("Статья"));
            auto *combo = qobject_cast<QComboBox *>(dialog->ParamEditor(0));
            ASSERT_NE(combo, nullptr);
            // The article picked in the open list with the mouse.
            const int row = combo->findText(article);
            ASSERT_GE(row, 0);
            combo->showPopup();
            QApplication::processEvents();
            QAbstractItemView *list = combo->view();
            const QModelIndex item = list->model()->index(row, combo->modelColumn());
            list->scrollTo(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
            QApplication::processEvents();
            EXPECT_EQ(combo->currentText(), article);
            qvtest::saveScreenshot(dialog, QStringLiteral("demo_certificate_article"));
            QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
        });
        const qsizetype before = opened.size();
        doubleClickReport(repset, 41);
        // The answer runs (or the wait for the dialog fails) before the next case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return *asked; }, qvtest::HangLimitMs)) << "no dialog asked for the article";
        ASSERT_EQ(opened.size(), before + 1) << boxes.texts.join(u'\n').toStdString();
        const QString text = rtfText(opened.last());
        EXPECT_TRUE(text.contains(QStringLiteral("Справка о публикации")));
        EXPECT_TRUE(text.contains(QStringLiteral("Настоящая справка подтверждает, что ") + QString::fromUtf8(c.statement)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Рубрика: ") + QString::fromUtf8(c.rubric))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Авторы: ") + QString::fromUtf8(c.authors))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("от ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("[["))) << "a tag left unfilled";
    }
    EXPECT_EQ(boxes.texts, QStringList());
}

// "Статьи за период" asked its dates and then failed (the server did not know a view it reads); the
// report run next, "Статьи по состояниям", asks nothing and succeeds. The dates of the failed run are
// not remembered by the next one.
TEST_F(DemoStatistics, TheDatesOfAFailedRunAreNotRememberedByTheNextReport)
{
    ASSERT_NE(repset, nullptr);
    BoxAnswers boxes;
    qv::data::Connection &db = *form->MainConn;
    DemoValue(db, QStringLiteral("alter view vw_MD_DStoreDate rename to vw_md_dstoredate_away"));
    const auto restore = qScopeGuard([&] {
        DemoValue(db, QStringLiteral("alter view if exists vw_md_dstoredate_away rename to vw_MD_DStoreDate"));
    });
    bool asked = false;
    qvtest::whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfmCrwParams *>(modal);
        const auto closeOnFailure = closing(modal);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        typeDate(dateEditor(dialog, 0), QStringLiteral("01.01.2024"));
        typeDate(dateEditor(dialog, 1), QStringLiteral("31.12.2026"));
        QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    });
    doubleClickReport(repset, 3);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(opened.isEmpty()) << "the failed run opened a document";
    EXPECT_FALSE(boxes.texts.isEmpty()) << "the failure was not said";
    EXPECT_FALSE(rememberedDate(QStringLiteral("DateFrom")).isValid());
    DemoValue(db, QStringLiteral("alter view vw_md_dstoredate_away rename to vw_MD_DStoreDate"));

    boxes.texts.clear();
    doubleClickReport(repset, 2);
    ASSERT_EQ(opened.size(), 1) << boxes.texts.join(u'\n').toStdString();
    EXPECT_FALSE(rememberedDate(QStringLiteral("DateFrom")).isValid()) << "the failed run's date was remembered";
    EXPECT_FALSE(rememberedDate(QStringLiteral("DateTo")).isValid()) << "the failed run's date was remembered";
}

// Tab moves through the cells of the report tree, Shift+Tab back, and the keyboard stays in the tree.
TEST_F(DemoStatistics, TabMovesThroughTheCellsOfTheReportTree)
{
    ASSERT_NE(repset, nullptr);
    ASSERT_TRUE(repset->spMenu->locate(QStringLiteral("IdReport"), 2));
    repset->Tree->syncFocusFromDataSet();
    QTreeView *view = repset->Tree->view();
    form->activateWindow();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    view->setFocus(Qt::MouseFocusReason);
    repset->Tree->setFocusedColumn(repset->TreeReportName);
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(repset->Tree->focusedColumn(), repset->TreeEngineName);
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(repset->Tree->focusedColumn(), repset->TreeReportFile);
    EXPECT_TRUE(view->hasFocus()) << "Tab left the tree";
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(repset->Tree->focusedColumn(), repset->TreeEngineName);
    EXPECT_FALSE(repset->Tree->isEditing());
    qvtest::saveScreenshot(repset, QStringLiteral("demo_report_tree_tab"));
}
