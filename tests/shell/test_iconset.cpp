// The icon library against the reference database: the chooser positioned on an icon of another
// category (tree hidden) and on nothing (first icon of the first category, Cancel keeps the id); a new
// icon refused without a category and taken from a file with one; standard pictures added while a row
// is edited or inserted; an icon dropped on a category; a category that is not empty kept by the
// database; a login without the operation refused; the picture column's commands; screenshots of the
// library and of the chooser.

#include "shelldbtest.h"

#include "platform/core/exception.h"
#include "platform/data/datasets/field.h"
#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/picturecolumn.h"
#include "qel_common/data/datasetroutines.h"
#include "qel_common/data/tqeladoquery.h"
#include "qvtest.h"
#include "shell/main/formregistry.h"
#include "shell/datamodule/tdm.h"
#include "shell/admin/tfmiconset.h"
#include "shell/ui/timagelist.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns the BMP file bytes of a solid square with the given side, used as IconValue contents.
// The save result is not checked.
QByteArray iconSetTestBitmap(QRgb colour, int side = 32)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

class IconLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One connection and one data module serve the whole suite. iconsBefore records, as
        // comma-joined text, the icons that already existed.
        admin = std::make_unique<qv::data::Connection>();
        shelltest::connect(*admin);
        module = std::make_unique<Tdm>(*admin);
        iconsBefore = sql(QStringLiteral("select coalesce(string_agg(IdIcon::text, ','), '') from APP_Icons")).toString();
    }
    static void TearDownTestSuite()
    {
        // The icons this suite made go with it: the tests after it count the icons of the database.
        sql(QStringLiteral("delete from APP_Icons where IdIcon::text <> all(string_to_array(:ids, ',')) returning 1"),
            {iconsBefore});
        // The module goes first because it was built over *admin.
        module.reset();
        admin.reset();
    }

    void SetUp() override
    {
        // Records every message box and answers Yes unless a test sets other answers.
        boxes = std::make_unique<shelltest::BoxRecorder>(QList<int>{}, mrYes);
        // The library of this test alone: icons that other tests keep lose only their category.
        sql(QStringLiteral("update APP_Icons set IdGroup = null where IdGroup is not null"));
        sql(QStringLiteral("delete from APP_IconGroups where IdParent is not null"));
        sql(QStringLiteral("delete from APP_IconGroups"));
        first = id(QStringLiteral("insert into APP_IconGroups (GroupName) values ('Первая') returning IdGroup"));
        second = id(QStringLiteral("insert into APP_IconGroups (GroupName) values ('Вторая') returning IdGroup"));
        child = id(QStringLiteral("insert into APP_IconGroups (IdParent, GroupName) values (:p, 'Вложенная') returning IdGroup"),
                   {first});
        const QString icon = QStringLiteral("insert into APP_Icons (IconValue, IdGroup) values (:v, :g) returning IdIcon");
        a1 = id(icon, {iconSetTestBitmap(qRgb(200, 0, 0)), first});
        a2 = id(icon, {iconSetTestBitmap(qRgb(0, 150, 0), 16), first});
        b1 = id(icon, {iconSetTestBitmap(qRgb(0, 0, 220), 24), second});
    }
    void TearDown() override
    {
        // The form is released before the box recorder, which may still see boxes raised while the
        // form closes.
        form.reset();
        boxes.reset();
    }

    static QVariant sql(const QString &text, const QVariantList &values = {})
    {
        return shelltest::sqlValue(*admin, text, values);
    }
    // id and count convert the result the same way; the name only says what the statement returns.
    static int id(const QString &text, const QVariantList &values = {}) { return sql(text, values).toInt(); }
    static int count(const QString &text, const QVariantList &values = {}) { return sql(text, values).toInt(); }

    TfmIconSet &library()
    {
        // Each call replaces the previous library window. WA_DeleteOnClose is off so that closing
        // the window never deletes a widget the unique_ptr still owns.
        form = std::make_unique<TfmIconSet>();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->resize(640, 420);
        return *form;
    }

    // SelectIcon with the pick run on the chooser once it shows; a pick that does not close it cancels.
    static bool chooseWith(int &IdIcon, std::function<void(TfmIconSet &)> pick)
    {
        // The first zero timer runs the pick once the chooser is up. A second timer, queued after
        // the pick, clicks Cancel if the chooser is still shown, so SelectIcon always returns even
        // when the pick leaves it open.
        OnIconChooserShown = [pick](TfmIconSet &chooser) {
            QTimer::singleShot(0, &chooser, [&chooser, pick] {
                pick(chooser);
                QTimer::singleShot(0, &chooser, [&chooser] {
                    if (chooser.btnCancel->isVisible())
                        chooser.btnCancel->click();
                });
            });
        };
        const bool result = SelectIcon(IdIcon);
        // Cleared so that later SelectIcon calls open a normal chooser.
        OnIconChooserShown = nullptr;
        return result;
    }

    static std::unique_ptr<qv::data::Connection> admin;
    static std::unique_ptr<Tdm> module;
    // The ids of the icons there were before the suite ran, separated by commas.
    static inline QString iconsBefore;
    std::unique_ptr<shelltest::BoxRecorder> boxes;
    std::unique_ptr<TfmIconSet> form;
    // Ids of the three categories and three icons made in SetUp, fresh for each test.
    int first = 0, second = 0, child = 0, a1 = 0, a2 = 0, b1 = 0;
};

std::unique_ptr<qv::data::Connection> IconLibrary::admin;
std::unique_ptr<Tdm> IconLibrary::module;

} // namespace

TEST_F(IconLibrary, TheChooserFindsAnIconOfAnotherCategoryWithTheTreeHidden)
{
    // b1 lies in "second", not in the category the chooser would open on, so the chooser shows all
    // icons with the tree hidden.
    int chosen = b1;
    bool shot = false;
    EXPECT_TRUE(chooseWith(chosen, [&](TfmIconSet &chooser) {
        EXPECT_FALSE(chooser.aTree->isChecked());
        EXPECT_TRUE(chooser.Tree->isHidden());
        EXPECT_TRUE(chooser.BottomPanel->isVisible());
        EXPECT_EQ(chooser.CurrentIconId(), b1);
        // Every icon that has a category (the statement's "IdGroup = COALESCE(Null, IdGroup)" passes over the
        // icons of other tests, which have none).
        EXPECT_EQ(chooser.spIcons->recordCount(),
                  count(QStringLiteral("select count(*) from vw_APP_Icons where IdGroup is not null")));
        QCoreApplication::processEvents();
        // The chooser is modal, so the screenshot is taken of the active modal widget.
        shot = !qvtest::saveScreenshot(QApplication::activeModalWidget(), QStringLiteral("iconset_chooser")).isEmpty();
        // OK returns true and writes back the current icon, which is still b1.
        chooser.btnOK->click();
    }));
    EXPECT_EQ(chosen, b1);
    EXPECT_TRUE(shot);

    // An icon of the first category is found with the tree shown; OK writes back the icon made current.
    chosen = a2;
    EXPECT_TRUE(chooseWith(chosen, [&](TfmIconSet &chooser) {
        EXPECT_TRUE(chooser.aTree->isChecked());
        EXPECT_FALSE(chooser.Tree->isHidden());
        EXPECT_EQ(chooser.CurrentIconId(), a2);
        // LocateIcon moves the current row to a1 within the shown category, and OK writes back a1
        // instead of a2.
        ASSERT_TRUE(chooser.LocateIcon(a1));
        chooser.btnOK->click();
    }));
    EXPECT_EQ(chosen, a1);
}

TEST_F(IconLibrary, TheChooserWithNoIconOpensOnTheFirstIconOfTheFirstCategoryAndCancelKeepsTheId)
{
    // Id 0 names no icon, so the chooser opens with the tree shown, on "first" and its two icons,
    // with a1 current.
    int chosen = 0;
    EXPECT_FALSE(chooseWith(chosen, [&](TfmIconSet &chooser) {
        EXPECT_TRUE(chooser.aTree->isChecked());
        EXPECT_EQ(chooser.CurrentGroupId().toInt(), first);
        EXPECT_EQ(chooser.CurrentIconId(), a1);
        EXPECT_EQ(chooser.spIcons->recordCount(), 2);
        // Cancel makes SelectIcon return false and leaves the id unchanged.
        chooser.btnCancel->click();
    }));
    EXPECT_EQ(chosen, 0);
    // An id that no longer exists: all icons are listed, Cancel keeps it too.
    chosen = 999999;
    EXPECT_FALSE(chooseWith(chosen, [&](TfmIconSet &chooser) {
        EXPECT_FALSE(chooser.aTree->isChecked());
        chooser.btnCancel->click();
    }));
    EXPECT_EQ(chosen, 999999);
}

TEST_F(IconLibrary, ANewIconNeedsACategoryAndTakesItsPictureFromTheChosenFile)
{
    TfmIconSet &lib = library();
    const int before = count(QStringLiteral("select count(*) from APP_Icons"));
    // With the tree hidden there is no current category, so InsertIcon throws before a row is
    // started: the dataset stays in Browse and the table keeps its count.
    lib.SetTreeVisible(false);
    try {
        lib.InsertIcon();
        ADD_FAILURE() << "inserted without a category";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Сначала нужно выбрать категорию"));
    }
    EXPECT_EQ(lib.spIcons->state(), qv::data::DataSetState::Browse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons")), before);

    // With the tree: the new row takes the current category, the file's bytes as they are, and is posted.
    lib.SetTreeVisible(true);
    // With "second" current, the new row is filed under it.
    ASSERT_TRUE(LocateFieldValue(lib.spGroups, QStringLiteral("IdGroup"), second));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("new.png"));
    QImage png(10, 6, QImage::Format_ARGB32);
    png.fill(qRgba(1, 2, 3, 128));
    ASSERT_TRUE(png.save(file, "PNG"));
    // The file is read as raw bytes so that the stored value can be compared byte for byte; the
    // PNG is stored without being converted.
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray bytes = read.readAll();
    // The hook stands in for the file dialog and returns the chosen path.
    lib.OnAskIconFile = [&] { return file; };
    lib.InsertIcon();
    EXPECT_EQ(lib.spIcons->state(), qv::data::DataSetState::Browse);
    const int added = lib.CurrentIconId();
    EXPECT_GT(added, 0);
    EXPECT_EQ(sql(QStringLiteral("select IdGroup from APP_Icons where IdIcon = :i"), {added}).toInt(), second);
    EXPECT_EQ(sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {added}).toByteArray(), bytes);

    // Cancelling the file leaves the row inserting; cancelling the row stores nothing.
    lib.OnAskIconFile = [] { return QString(); };
    lib.InsertIcon();
    EXPECT_EQ(lib.spIcons->state(), qv::data::DataSetState::Insert);
    lib.aCancel->trigger();
    EXPECT_EQ(lib.spIcons->state(), qv::data::DataSetState::Browse);
    // Only the icon taken from the file was stored; the cancelled row added nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons")), before + 1);
}

TEST_F(IconLibrary, StandardPicturesChosenWhileARowIsEditedOrInsertedAllBecomeIcons)
{
    TfmIconSet &lib = library();
    const QList<QRgb> colours = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 255)};
    // Stands in for the picker: it adds five 16 px solid pictures and reports OK.
    lib.OnChooseIcons = [&](TImageList &target) {
        for (QRgb c : colours) {
            QPixmap p(16, 16);
            p.fill(QColor(c));
            target.Add(p);
        }
        return true;
    };
    // a1's bytes are kept so the test can show later that no case changed a1.
    const QByteArray a1Before = sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a1}).toByteArray();
    const struct {
        const char *name;
        bool insertFirst;
        bool changeFirst;
        int added;
    } cases[] = {
        {"an edit without a change is cancelled", false, false, 5},
        {"a changed edit is posted first", false, true, 5},
        {"a row being inserted takes the first picture", true, false, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The categories are reread and "first" made current, so every case adds its pictures to
        // "first".
        RefreshQuery(lib.spGroups, false);
        ASSERT_TRUE(LocateFieldValue(lib.spGroups, QStringLiteral("IdGroup"), first));
        lib.RefreshIcons();
        const int before = count(QStringLiteral("select count(*) from APP_Icons where IdGroup = :g"), {first});
        // A cancelled file dialog leaves the new row in Insert. Per the case, that row takes the
        // first picture, so five icons are still added, not six.
        if (c.insertFirst) {
            lib.OnAskIconFile = [] { return QString(); };
            lib.InsertIcon();
            ASSERT_EQ(lib.spIcons->state(), qv::data::DataSetState::Insert);
        } else {
            ASSERT_TRUE(lib.LocateIcon(a2));
            lib.spIcons->edit();
            if (c.changeFirst)
                lib.spIcons->fieldByName(u"IconValue")->setValue(iconSetTestBitmap(qRgb(9, 9, 9), 16));
        }
        lib.AddStandardIcons();
        // After the pictures are added, the dataset is back in Browse whichever state it started
        // from.
        EXPECT_EQ(lib.spIcons->state(), qv::data::DataSetState::Browse);
        EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons where IdGroup = :g"), {first}), before + c.added);
        if (c.changeFirst) {
            const QImage a2Now = QImage::fromData(
                sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a2}).toByteArray());
            // The alpha bits are forced to opaque, as elsewhere, before comparing with the picture
            // written into a2.
            EXPECT_EQ(a2Now.pixel(1, 1) | 0xFF000000u, qRgb(9, 9, 9));
        }
    }
    // Across all three cases a1 kept its stored bytes.
    EXPECT_EQ(sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a1}).toByteArray(), a1Before);
    // The added pictures are 16 x 16 Windows bitmaps, in the order chosen.
    const QVariant newest = sql(QStringLiteral("select IconValue from APP_Icons where IdGroup = :g order by IdIcon desc "
                                               "offset 0 rows fetch next 1 rows only"),
                                {first});
    const QByteArray stored = newest.toByteArray();
    // "BM" is the signature that starts a BMP file.
    EXPECT_TRUE(stored.startsWith("BM"));
    const QImage picture = QImage::fromData(stored, "BMP");
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(picture.pixel(8, 8) | 0xFF000000u, colours.last() | 0xFF000000u);

    // A picker closed with Cancel adds nothing and leaves bulk mode off (the file dialog asks again).
    lib.OnChooseIcons = [](TImageList &) { return false; };
    const int before = count(QStringLiteral("select count(*) from APP_Icons"));
    lib.AddStandardIcons();
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons")), before);
    bool asked = false;
    lib.OnAskIconFile = [&] {
        asked = true;
        return QString();
    };
    // InsertIcon still asks for a file afterwards, which shows the cancelled pick left no bulk
    // mode on.
    lib.InsertIcon();
    EXPECT_TRUE(asked);
    // Ends the insert started above so that no row is left unposted.
    lib.spIcons->cancel();
}

TEST_F(IconLibrary, AnIconDroppedOnACategoryMovesThereAfterYes)
{
    TfmIconSet &lib = library();
    // The No answer leaves a2 in "first" and raises exactly one Yes/No box, which names the target
    // category.
    boxes->answer({mrNo});
    EXPECT_FALSE(lib.DropIcon(a2, second));
    EXPECT_EQ(sql(QStringLiteral("select IdGroup from APP_Icons where IdIcon = :i"), {a2}).toInt(), first);
    ASSERT_EQ(boxes->boxes.size(), 1u);
    EXPECT_EQ(boxes->boxes[0].text, QStringLiteral("Переместить выбранную иконку в категорию \"Вторая\"?"));
    EXPECT_EQ(boxes->boxes[0].kind, MessageBoxKind::YesNo);

    boxes->answer({mrYes});
    // The Yes answer moves a2, and the call reports true.
    EXPECT_TRUE(lib.DropIcon(a2, second));
    EXPECT_EQ(sql(QStringLiteral("select IdGroup from APP_Icons where IdIcon = :i"), {a2}).toInt(), second);
    // The category shown no longer lists it.
    EXPECT_FALSE(lib.LocateIcon(a2));
    // The icon list still shows "first", where only a1 remains.
    EXPECT_EQ(lib.spIcons->recordCount(), 1);

    // A category dropped on another moves under it; one dropped into its own branch is refused.
    EXPECT_TRUE(lib.DropGroup(second, child));
    EXPECT_EQ(sql(QStringLiteral("select IdParent from APP_IconGroups where IdGroup = :g"), {second}).toInt(), child);
    // "first" is the parent of "child", so placing it under "child" would create a loop. The move
    // throws, and the groups dataset is cancelled so "first" stays a root.
    EXPECT_THROW(lib.DropGroup(first, child), qv::Exception);
    lib.spGroups->cancel();
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_IconGroups where IdGroup = :g and IdParent is null"), {first}), 1);
}

TEST_F(IconLibrary, ACategoryThatIsNotEmptyCannotBeDeleted)
{
    TfmIconSet &lib = library();
    // onlyChild is a root whose one subcategory, "empty", holds nothing.
    const int onlyChild = id(QStringLiteral("insert into APP_IconGroups (GroupName) values ('С подкатегорией') returning IdGroup"));
    const int empty = id(QStringLiteral("insert into APP_IconGroups (IdParent, GroupName) values (:p, 'Пустая') returning IdGroup"),
                         {onlyChild});
    RefreshQuery(lib.spGroups, false);
    const struct {
        const char *name;
        int group;
        const char *says;
    } refused[] = {{"icons", second, "в ней есть иконки"}, {"categories", onlyChild, "в ней есть вложенные категории"}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LocateFieldValue(lib.spGroups, QStringLiteral("IdGroup"), c.group));
        try {
            lib.spGroups->deleteRecord();
            ADD_FAILURE() << "deleted";
        } catch (const qv::Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        }
        // The refused row is still in the database after the exception.
        EXPECT_EQ(count(QStringLiteral("select count(*) from APP_IconGroups where IdGroup = :g"), {c.group}), 1);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons where IdGroup = :g"), {second}), 1);
    ASSERT_TRUE(LocateFieldValue(lib.spGroups, QStringLiteral("IdGroup"), empty));
    // A category with no icons and no subcategories is deleted.
    lib.spGroups->deleteRecord();
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_IconGroups where IdGroup = :g"), {empty}), 0);
}

TEST_F(IconLibrary, ALoginWithoutTheOperationIsRefusedBySpAppIcons)
{
    // A login that starts without the operation, with its own connection, so the database's
    // permission check is exercised directly.
    shelltest::TestLogin login(*admin, QStringLiteral("icons_login"));
    qv::data::Connection conn;
    shelltest::connect(conn, login.name(), shelltest::TestLogin::password());
    const QString insert = QStringLiteral("select IdIcon from sp_APP_Icons(null, :v, :g, 0)");
    EXPECT_THROW(shelltest::sqlValue(conn, insert, {iconSetTestBitmap(qRgb(1, 1, 1)), first}), qv::Exception);
    EXPECT_THROW(shelltest::sqlValue(conn, QStringLiteral("select IdGroup from sp_APP_IconGroups(:g, null, null, 2)"), {child}),
                 qv::Exception);
    // Both refused calls left "first" with its two icons.
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons where IdGroup = :g"), {first}), 2);
    login.grant(QStringLiteral("sp_APP_Icons"));
    // Once sp_APP_Icons is granted, the same insert returns a new id and "first" holds three
    // icons.
    EXPECT_GT(shelltest::sqlValue(conn, insert, {iconSetTestBitmap(qRgb(1, 1, 1)), first}).toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from APP_Icons where IdGroup = :g"), {first}), 3);
}

TEST_F(IconLibrary, ThePictureColumnLoadsSavesAndDeletesThroughItsCommands)
{
    TfmIconSet &lib = library();
    ASSERT_TRUE(lib.LocateIcon(a1));
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("a1.bmp"));
    // The saved file holds the stored IconValue bytes unchanged.
    EXPECT_TRUE(lib.GridIconValue->savePicture(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a1}).toByteArray());

    ASSERT_TRUE(lib.LocateIcon(a2));
    // Loading a picture puts the row into Edit; posting then gives a2 the same bytes as a1.
    EXPECT_TRUE(lib.GridIconValue->loadPicture(saved));
    EXPECT_EQ(lib.spIcons->state(), qv::data::DataSetState::Edit);
    lib.aPost->trigger();
    EXPECT_EQ(sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a2}).toByteArray(),
              sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a1}).toByteArray());

    // The picture is required: a deleted picture is not posted.
    EXPECT_TRUE(lib.GridIconValue->deletePicture());
    // Posting with the picture deleted throws. The cancel restores the row, and a2 keeps its
    // stored picture.
    EXPECT_THROW(lib.spIcons->post(), qv::Exception);
    lib.spIcons->cancel();
    EXPECT_FALSE(sql(QStringLiteral("select IconValue from APP_Icons where IdIcon = :i"), {a2}).toByteArray().isEmpty());

    // The rows are 34 pixels high at least and grow to fit a larger picture.
    lib.show();
    QCoreApplication::processEvents();
    QTreeView *view = lib.Grid->view();
    // At least two rows are needed before display row 1 can be measured.
    ASSERT_GE(lib.Grid->recordCount(), 2);
    EXPECT_GE(view->visualRect(lib.Grid->nodeOfDisplayRow(1)).height(), 34);
    // A 48 px icon in the shown category; its row must grow to at least 50 px.
    const int big = id(QStringLiteral("insert into APP_Icons (IconValue, IdGroup) values (:v, :g) returning IdIcon"),
                       {iconSetTestBitmap(qRgb(5, 5, 5), 48), first});
    lib.RefreshIcons();
    ASSERT_TRUE(lib.LocateIcon(big));
    QCoreApplication::processEvents();
    EXPECT_GE(view->visualRect(lib.Grid->nodeOfDisplayRow(lib.spIcons->displayRow())).height(), 50);
    EXPECT_FALSE(qvtest::saveScreenshot(&lib, QStringLiteral("iconset_library")).isEmpty());
}

TEST_F(IconLibrary, TheWindowIsRegisteredForTheMenu)
{
    // Registration adds both the form class and its registry line. The created window carries the
    // library's title.
    RegisterIconLibrary();
    const TFormClass *cls = GetFormClass(QStringLiteral("TfmIconSet"));
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(HasFormRegistryLine(QStringLiteral("TfmIconSet")));
    std::unique_ptr<QWidget> window(cls->Create());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Управление иконками"));
    // The two values are the image indices GroupImageIndex gives for true and false.
    EXPECT_EQ(TfmIconSet::GroupImageIndex(true), 45);
    EXPECT_EQ(TfmIconSet::GroupImageIndex(false), 44);
}
