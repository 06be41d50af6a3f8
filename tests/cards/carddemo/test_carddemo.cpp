// The demo's author card, opened as the instance lists open cards (an MDI window with a navigation
// handler) on the demo information space with the instance controller registered: the stored layout with
// her values and the script's effect, a change of biography, birth date and photo saved with OK, and the
// new values in a second card and in the database's value views. A modal card and a preview are shown too;
// then the demo cards of the picture, code, Flash and document controls.

#include "cards/framework/cardslibrary.h"
#include "cards/pictures/imagecontrols.h"
#include "cards/card/tfminstancecard.h"
#include "cards/card/tfrminstancecard.h"
#include "cards/card/tfrminstancepreview.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/pictures/tzrimagemapcontrol.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/related/zrdrctrl.h"
#include "cards/extra/zrextctrls.h"
#include "cards/scripting/zrscript.h"
#include "cards/extra/zrsynctrl.h"
#include "platform/com/comruntime.h"
#include "platform/controls/control.h"
#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/core/variant.h"
#include "platform/data/connection/command.h"
#include "platform/data/datasets/recordset.h"
#include "platform/graphics/tgifimage.h"
#include "platform/graphics/tjpegimage.h"
#include "platform/grid/treelist/treelist.h"
#include "platform/grid/treelist/treelistnode.h"
#include "qel_common/graphics/graphicutils.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/main/tmainform.h"

#include "cardvariable.h"
#include "democards.h"
#include "qvtest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Looks the attribute control up by its alias and casts it. qobject_cast yields null both when no
// control has the alias and when the control is not a TZRAttributeControl, so callers must check
// before dereferencing.
TZRAttributeControl *cardDemoControl(TfrmInstanceCard &card, const QString &alias)
{
    return qobject_cast<TZRAttributeControl *>(card.FindAttribControl(alias, false));
}

QString cardDemoLabel(TfrmInstanceCard &card, const QString &name)
{
    auto *label = qobject_cast<qv::Control *>(card.pRoot->findComponent(name));
    return label ? label->caption() : QStringLiteral("<none>");
}

// Closing a card window deletes objects later, through deleteLater. Deferred deletes are sent
// before and after processing events because handling events can post further deletions; after the
// flush the closed card's objects are gone before the next step.
void cardDemoFlush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cards of the picture, code, Flash and document controls (group «Элементы карточек»): each shows
// its stored values, loads unmodified and closes without a question.
void cardDemoControlCards(TMainForm &form, qv::data::Connection &db)
{
    // The four control registrations run before any card of this function is opened.
    RegisterImageControls();
    RegisterCodeControls();
    RegisterExternalControls();
    RegisterDerivedLinkControls();
    // The navigation handler accepts every request whatever its two flags.
    TInstanceNavigate navigate = [](bool, bool) { return true; };

    // Type and instance ids come from the database by alias or name rather than fixed numbers. An
    // id of 0 means the row was not found, which the ASSERT_GT checks catch.
    const int pictureType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardPicture'").toInt();
    ASSERT_GT(pictureType, 0);
    // Each entry pairs a demo picture instance with the graphic class its stored bytes must decode
    // to, the bitmap size expected and the screenshot name.
    const struct {
        const char *name;
        TGraphicClass cls;
        QSize size;
        const char *shot;
    } pictures[] = {{"Восход (JPEG)", TJPEGImage::staticClass(), QSize(160, 120), "carddemo-picture-jpeg"},
                    {"Ёлка (GIF)", TGIFImage::staticClass(), QSize(96, 64), "carddemo-picture-gif"}};
    for (const auto &p : pictures) {
        const int id = DemoValue(db, QStringLiteral("select IdInstance from MD_Instances where InstanceName = '%1'")
                                               .arg(QString::fromUtf8(p.name)))
                           .toInt();
        ASSERT_GT(id, 0) << p.name;
        TfrmInstanceCard *card = nullptr;
        // OpenInstanceCard returns the id of the opened instance and fills the card out-parameter
        // with the new card.
        ASSERT_EQ(OpenInstanceCard(id, pictureType, false, navigate, nullptr, &card), id);
        ASSERT_NE(card, nullptr);
        // False means the card was built from the stored layout, not a generated default.
        EXPECT_FALSE(card->DefaultLayout);
        auto *image = qobject_cast<TZRSimpleGraphicControl *>(card->FindAttribControl(QStringLiteral("CardPicture.Image"), false));
        ASSERT_NE(image, nullptr) << p.name;
        // The class is derived from the image bytes themselves, so this checks what was stored,
        // not what the control was told.
        EXPECT_EQ(GraphicClassFromData(image->Image()->ImageData()), p.cls) << p.name;
        EXPECT_EQ(image->Image()->GetBitmap().size(), p.size) << p.name;
        EXPECT_FALSE(image->GetModified()) << p.name;
        // The quality of 85 is expected for both entries, the GIF one included.
        EXPECT_EQ(image->JpegQuality(), 85);
        qvtest::saveScreenshot(&form, QString::fromLatin1(p.shot));
        // With nothing modified the card may close without asking to save; a question would also
        // land in the fixture's box list.
        EXPECT_TRUE(card->CanClose());
        card->HostWindow()->close();
        // Flushing here removes the closed card before the next picture opens its own.
        cardDemoFlush();
    }

    // The illustration: the picture with its map action, the map text of three areas beside it.
    {
        const int illustrationType =
            DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardIllustration'").toInt();
        const int illustration =
            DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Восход над озером'").toInt();
        ASSERT_GT(illustration, 0);
        TfrmInstanceCard *card = nullptr;
        ASSERT_EQ(OpenInstanceCard(illustration, illustrationType, false, navigate, nullptr, &card), illustration);
        ASSERT_NE(card, nullptr);
        // The illustration's image attribute is hosted by an image-map control that carries a
        // separate map text control and an action.
        auto *map = qobject_cast<TZRImageMapControl *>(card->FindAttribControl(QStringLiteral("CardIllustration.Image"), false));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->ImageMapControl(), nullptr);
        EXPECT_EQ(map->ImageMapControl()->GetAttribAlias(), QStringLiteral("CardIllustration.Map"));
        EXPECT_TRUE(map->ImageMapControl()->GetReadOnly());
        EXPECT_TRUE(map->ImageMapAction()->isEnabled());
        EXPECT_EQ(map->Image()->GetBitmap().size(), QSize(160, 120));
        // Three "<area " occurrences in the map text mean three map areas.
        EXPECT_EQ(map->ImageMapControl()->GetStringValue().count(QStringLiteral("<area ")), 3);
        // The pictures the areas link to: the link grid, read-only under the map control, holding the
        // picture of the polygon.
        auto *images = qobject_cast<TZRDerivedGridControl *>(map->GraphicControl());
        ASSERT_NE(images, nullptr);
        EXPECT_EQ(images->GetAttribAlias(), QStringLiteral("CardIllustration.Images"));
        EXPECT_TRUE(images->GetReadOnly());
        const int fir = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Ёлка (GIF)'").toInt();
        // Exactly one linked picture is expected, so the next lines can read index 0 of both the
        // derived values and the tree.
        ASSERT_EQ(images->GetCount(), 1);
        EXPECT_EQ(images->DerivedValue(0), fir);
        ASSERT_EQ(images->Tree()->count(), 1);
        EXPECT_EQ(images->Tree()->item(0)->value(0).toString(), QStringLiteral("Ёлка (GIF)"));
        EXPECT_EQ(map->ImageName(fir), QStringLiteral("Ёлка (GIF)"));
        // Loading alone must leave every control on the card unmodified.
        for (TZRBaseControl *control : card->Controls)
            EXPECT_FALSE(control->GetModified()) << control->GetAttribAlias().toStdString();
        qvtest::saveScreenshot(&form, QStringLiteral("carddemo-imagemap"));
        EXPECT_TRUE(card->CanClose());
        card->HostWindow()->close();
        cardDemoFlush();
    }

    // Unlike the other type lookups, this id is not checked to be positive; a failed open is
    // caught by the ASSERT_EQ below.
    const int externalType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'CardExternal'").toInt();
    const int report = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Отчёт о статьях'").toInt();
    ASSERT_GT(report, 0);
    TfrmInstanceCard *card = nullptr;
    ASSERT_EQ(OpenInstanceCard(report, externalType, false, navigate, nullptr, &card), report);
    ASSERT_NE(card, nullptr);
    auto *query = qobject_cast<TZRSQLSynControl *>(card->FindAttribControl(QStringLiteral("CardExternal.Query"), false));
    ASSERT_NE(query, nullptr);
    // Only the start of the stored SQL text is compared, so the rest of the query may change
    // without breaking the test.
    EXPECT_TRUE(query->GetValue().toString().startsWith(QStringLiteral("select i.IdInstance")));
    auto *movie = qobject_cast<TZRFlashControl *>(card->FindAttribControl(QStringLiteral("CardExternal.Movie"), false));
    ASSERT_NE(movie, nullptr);
    // The Flash value is 72 bytes long and, read as a string, starts with the uncompressed SWF
    // signature.
    EXPECT_EQ(movie->GetDataSize(), 72);
    EXPECT_TRUE(movie->GetStringValue().startsWith(QStringLiteral("FWS")));
    auto *document = qobject_cast<TZROLEControl *>(card->FindAttribControl(QStringLiteral("CardExternal.Document"), false));
    ASSERT_NE(document, nullptr);
    // The document control reports the extension of its stored document; the value itself must
    // start with an RTF header.
    EXPECT_EQ(document->Ext(), QStringLiteral(".rtf"));
    EXPECT_TRUE(document->GetValue().toString().startsWith(QStringLiteral("{\\rtf1")));
    for (TZRBaseControl *control : card->Controls)
        EXPECT_FALSE(control->GetModified()) << control->GetAttribAlias().toStdString();
    qvtest::saveScreenshot(&form, QStringLiteral("carddemo-external"));
    EXPECT_TRUE(card->CanClose());
    card->HostWindow()->close();
    cardDemoFlush();
}

using CardDemo = DemoCardsTest;

// Opens the author card, checks values, layout and script output, saves three changes with OK,
// verifies them in the database and in a second card, then shows a modal card, a preview and the
// control cards.
TEST_F(CardDemo, TheAuthorCardShowsHerValuesAndSavesTheChanges)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Texts of message boxes shown during the test collect here; each check that it is empty
    // proves no box appeared.
    QStringList &boxes = this->boxes.texts;
    TMainForm &form = *this->form;
    ASSERT_TRUE(form.MainConn->connected());
    qv::data::Connection &db = *form.MainConn;
    const int ivanova = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Иванова Мария Петровна'").toInt();
    ASSERT_GT(ivanova, 0);
    const int authorType = DemoValue(db, "select IdBaseType from MD_BaseTypes where BaseTypeAlias = 'Author'").toInt();
    // The stored photo size is read before the card opens so the blob control's size can be
    // compared with the database.
    const qint64 photoSize = DemoValue(db, "select octet_length(AttribValue) from vw_MD_DStoreBlob where IdInstance = :i "
                                             "and IdBaseAttrib = 5", {ivanova}).toLongLong();

    TInstanceNavigate navigate = [](bool, bool) { return true; };
    TfrmInstanceCard *card = nullptr;
    // The card variable is handed to the scope before OpenInstanceCard fills it. After OK or
    // Cancel the test expects it back at nullptr.
    const qvtest::CardVariableScope cardScope(card);
    ASSERT_EQ(OpenInstanceCard(ivanova, authorType, false, navigate, nullptr, &card), ivanova);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_FALSE(card->DefaultLayout);
    // The title joins the type's name and the instance name with " - ".
    EXPECT_EQ(card->HostWindow()->windowTitle(), QStringLiteral("Автор - Иванова Мария Петровна"));
    ASSERT_NE(cardDemoControl(*card, QStringLiteral("Author.FullName")), nullptr);
    EXPECT_EQ(cardDemoControl(*card, QStringLiteral("Author.FullName"))->GetValue().toString(),
              QStringLiteral("Иванова Мария Петровна"));
    EXPECT_EQ(cardDemoControl(*card, QStringLiteral("Author.BirthDate"))->GetValue().toDateTime().date(), QDate(1975, 4, 12));
    EXPECT_EQ(cardDemoControl(*card, QStringLiteral("Author.Bio"))->GetValue().toString(),
              QStringLiteral("Научный журналист, пишет о космонавтике и астрономии."));
    auto *photo = qobject_cast<TZRBlobControl *>(cardDemoControl(*card, QStringLiteral("Author.Photo")));
    ASSERT_NE(photo, nullptr);
    EXPECT_GT(photoSize, 0);
    EXPECT_EQ(photo->DataSize(), photoSize);
    // The script run on loading greets her.
    EXPECT_EQ(cardDemoLabel(*card, QStringLiteral("lblGreeting")), QStringLiteral("Карточка автора: Иванова Мария Петровна"));
    // The birth date's change handler wrote the date as the site shows it.
    EXPECT_EQ(cardDemoLabel(*card, QStringLiteral("lblAge")), QStringLiteral("Дата для сайта: 1975-04-12"));
    // The previous action is expected visible on this card, which was opened with a navigation
    // handler.
    EXPECT_TRUE(card->aPrev->isVisible());
    qvtest::saveScreenshot(&form, QStringLiteral("carddemo-before"));

    // The changes: biography, birth date (its change handler writes below it) and a file for the photo.
    cardDemoControl(*card, QStringLiteral("Author.Bio"))->SetNewValue(QStringLiteral("Пишет о телескопах."));
    // QTime() is a null time; only the date part is checked afterwards, both in the label and in
    // the database.
    cardDemoControl(*card, QStringLiteral("Author.BirthDate"))->SetNewValue(QDateTime(QDate(1976, 5, 1), QTime()));
    // The label changes right after SetNewValue, so the change handler runs on the new value
    // before any save.
    EXPECT_EQ(cardDemoLabel(*card, QStringLiteral("lblAge")), QStringLiteral("Дата для сайта: 1976-05-01"));
    const QString file = dir.filePath(QStringLiteral("portrait.bin"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The photo is 1234 bytes of 'p', not a real image; only the size is checked later. The
        // inner scope closes the file so the bytes are on disk before LoadFromFile reads it.
        f.write(QByteArray(1234, 'p'));
    }
    photo->LoadFromFile(file);
    qvtest::saveScreenshot(&form, QStringLiteral("carddemo-changed"));
    // OK writes the changes and closes the card. The flush then completes the deferred deletion
    // that leaves card null.
    card->aOk->trigger();
    cardDemoFlush();
    EXPECT_EQ(card, nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();

    // The saved values are read back through the value views by attribute id: text, date and blob.
    EXPECT_EQ(DemoValue(db, "select AttribValue from vw_MD_DStoreText where IdInstance = :i and IdBaseAttrib = 6", {ivanova})
                  .toString(),
              QStringLiteral("Пишет о телескопах."));
    EXPECT_EQ(DemoValue(db, "select AttribValue from vw_MD_DStoreDate where IdInstance = :i and IdBaseAttrib = 4", {ivanova})
                  .toDateTime()
                  .date(),
              QDate(1976, 5, 1));
    EXPECT_EQ(DemoValue(db, "select octet_length(AttribValue) from vw_MD_DStoreBlob where IdInstance = :i "
                              "and IdBaseAttrib = 5", {ivanova})
                  .toLongLong(),
              1234);
    // Saving must leave no row in APP_CheckOuts for this instance.
    EXPECT_EQ(DemoValue(db, "select count(*) from APP_CheckOuts where ItemType = 'I' and DBID = :i", {ivanova}).toInt(), 0);

    // A second card shows the new values.
    ASSERT_EQ(OpenInstanceCard(ivanova, authorType, false, navigate, nullptr, &card), ivanova);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(cardDemoControl(*card, QStringLiteral("Author.Bio"))->GetValue().toString(), QStringLiteral("Пишет о телескопах."));
    EXPECT_EQ(cardDemoControl(*card, QStringLiteral("Author.BirthDate"))->GetValue().toDateTime().date(), QDate(1976, 5, 1));
    photo = qobject_cast<TZRBlobControl *>(cardDemoControl(*card, QStringLiteral("Author.Photo")));
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->DataSize(), 1234);
    qvtest::saveScreenshot(&form, QStringLiteral("carddemo-after"));
    // Cancel closes the second card without saving, since it was never changed.
    card->aCancel->trigger();
    cardDemoFlush();
    EXPECT_EQ(card, nullptr);

    // A modal card of another author, and the preview of the author.
    qvtest::whenModalShown([](QWidget *modal) {
        qvtest::saveScreenshot(modal, QStringLiteral("carddemo-modal"));
        static_cast<QDialog *>(modal)->reject();
    });
    const int petrov = DemoValue(db, "select IdInstance from MD_Instances where InstanceName = 'Петров Сергей Николаевич'").toInt();
    // The id of the second author is not asserted positive; the equality check fails if the lookup
    // or the open fails.
    EXPECT_EQ(ShowInstanceCardModal(petrov, authorType, nullptr, false), petrov);
    {
        // The preview is a stack object, destroyed at the end of this block right after its
        // screenshot.
        TfrmInstancePreview preview;
        preview.resize(520, 420);
        preview.OpenInstance(ivanova, authorType, false);
        // The preview of the author's layout is expected to hold exactly two controls.
        EXPECT_EQ(preview.Controls.size(), 2);
        preview.show();
        qvtest::saveScreenshot(&preview, QStringLiteral("carddemo-preview"));
    }
    // The control cards run after the author card is closed and share the same form and
    // connection.
    cardDemoControlCards(form, db);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    // Environment variables are process-wide, so clearing this one keeps it from reaching later
    // tests in the same run.
    qunsetenv("QV_CLASS_REGISTRY_FILE");
}

} // namespace
