// The program started on a system whose locale is C: what its start-up does before the main window
// (InstallProgramTranslations) makes dates and numbers read as in the interface language, Russian, and
// Qt's file dialog speak Russian, on the demo's cards as the user opens them.

#include "cards/pictures/tqelsimpleimage.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "platform/data/datasets/memorytable.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "shell/main/tprogram.h"

#include "boxanswers.h"
#include "cardsavetest.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>

namespace qvtest {

// The system's locale is C, whatever the machine running the tests has.
std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    qunsetenv("LANGUAGE");
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace qvtest

namespace {

// The start-up's translations, once for the program (as the program block installs them first).
class CardLocale : public CardSave {
public:
    static void SetUpTestSuite()
    {
        InstallProgramTranslations();
        CardSave::SetUpTestSuite();
    }
};

} // namespace

TEST_F(CardLocale, DatesAndNumbersAreWrittenInRussianWhateverTheSystemLocale)
{
    EXPECT_EQ(QLocale::system().language(), QLocale::C);
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat), QStringLiteral("01.03.2024"));

    // "Выпуски (таблица запроса)", the spring issue: the manuscripts' arrival dates in its table.
    BoxAnswers boxes({}, mrYes);
    TfmMetaData *list = openList(QStringLiteral("Выпуски (таблица запроса)"));
    ASSERT_NE(list, nullptr);
    const int id = DemoValue(db(), "select IdInstance from MD_Instances where InstanceName = 'Весенний выпуск'").toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = openCard(list, id);
    ASSERT_NE(card, nullptr);
    auto *q = qobject_cast<TZRDerivedQueryControl *>(card->FindAttribControl(QStringLiteral("CardQuery.Manuscripts"), true));
    ASSERT_NE(q, nullptr);
    QTreeView *view = q->Frame()->Grid->view();
    int received = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Поступила"))
            received = c;
    ASSERT_GE(received, 0);
    ASSERT_GT(view->model()->rowCount(), 0);
    EXPECT_EQ(view->model()->index(0, received).data(Qt::DisplayRole).toString(), QStringLiteral("01.03.2024"));
    qvtest::saveScreenshot(form, QStringLiteral("cardlocale-issue"));
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
}

// The file dialog of "Открыть" on a picture's card: the kind of a folder and the dates of the files in
// Russian, as the rest of the program.
TEST_F(CardLocale, TheFileDialogSpeaksRussian)
{
    BoxAnswers boxes({}, mrYes);
    const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardPicture'").toInt();
    const int id = DemoValue(db(), "select IdInstance from MD_Instances where InstanceName = 'Восход (JPEG)'").toInt();
    ASSERT_GT(id, 0);
    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
    ASSERT_NE(card, nullptr);
    auto *picture = qobject_cast<TZRSimpleGraphicControl *>(card->FindAttribControl(QStringLiteral("CardPicture.Image"), false));
    ASSERT_NE(picture, nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Фото")));
    QFile file(dir.filePath(QStringLiteral("рисунок.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    QString folderKind, fileDate, header;
    qvtest::whenModalShown(
        [&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(dir.path());
            auto *model = dialog->findChild<QFileSystemModel *>();
            ASSERT_NE(model, nullptr);
            QTreeView *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) == 2; }, qvtest::HangLimitMs));
            if (details) {
                dialog->setViewMode(QFileDialog::Detail);
                dialog->resize(800, 400);
                QApplication::processEvents();
            }
            const QModelIndex folder = model->index(dir.filePath(QStringLiteral("Фото")));
            const QModelIndex picture = model->index(dir.filePath(QStringLiteral("рисунок.png")));
            // What the dialog's views show: through the dialog's own model, with the dialog's proxy if any.
            auto shown = [&](const QModelIndex &source, int column) {
                QAbstractItemModel *viewModel = details ? details->model() : model;
                QModelIndex at = source.siblingAtColumn(column);
                if (auto *proxy = qobject_cast<QAbstractProxyModel *>(viewModel))
                    at = proxy->mapFromSource(at);
                return viewModel->data(at, Qt::DisplayRole).toString();
            };
            folderKind = shown(folder, 2);
            fileDate = shown(picture, 3);
            header = model->headerData(3, Qt::Horizontal).toString();
            qvtest::saveScreenshot(dialog, QStringLiteral("cardlocale-file-dialog"));
            dialog->reject();
        },
        10000);
    QAction *open = picture->Image()->Action(QStringLiteral("aOpen"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    QApplication::processEvents();
    EXPECT_EQ(folderKind, QStringLiteral("Папка"));
    EXPECT_EQ(header, QStringLiteral("Дата изменения"));
    const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_TRUE(fileDate.startsWith(today)) << fileDate.toStdString() << " is not " << today.toStdString();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
    clickCardButton(card, QStringLiteral("Отмена"));
    flush();
}
