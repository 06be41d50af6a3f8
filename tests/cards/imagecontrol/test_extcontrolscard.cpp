// The document and code controls on the real card: a binary document saved and read back unchanged,
// a code control's text, and a picture of the card.

#include "instancecardtest.h"

#include "cards/framework/tzrcontrolclasses.h"
#include "cards/extra/zrextctrls.h"
#include "cards/scripting/zrscript.h"
#include "cards/extra/zrsynctrl.h"
#include "platform/controls/panel.h"
#include "platform/core/variant.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

class ExtControlsCard : public InstanceCardTest {
protected:
    void SetUp() override
    {
        // The base setup clears the control registry and registers the test's own controls, so it
        // has to run first; registering these three classes before it would have them wiped.
        InstanceCardTest::SetUp();
        // The braces list the value kinds each class is offered for: the SQL control takes string
        // and text, the OLE control string, text and blob, and the Flash control blob only.
        zrobj::RegisterAttributeControl(TZRSQLSynControl::staticMetaObject, zrobj::CardFactory<TZRSQLSynControl>(),
                                        {btString, btText}, 24);
        zrobj::RegisterAttributeControl(TZRFlashControl::staticMetaObject, zrobj::CardFactory<TZRFlashControl>(), {btBlob}, 36);
        zrobj::RegisterAttributeControl(TZROLEControl::staticMetaObject, zrobj::CardFactory<TZROLEControl>(),
                                        {btString, btText, btBlob}, 37);
    }

    // The file and photo blocks are written out in full because controlBlock always sets Left 8
    // and Width 480 and cannot add the Ext property. This layout puts them side by side at top
    // 214, below the SQL control, which spans 56 to 206.
    QString cardLayout() const
    {
        return layoutText(controlBlock(QStringLiteral("zrTitle"), QStringLiteral("TTestTextControl"), aTitle, 8) +
                          controlBlock(QStringLiteral("zrLead"), QStringLiteral("TZRSQLSynControl"), aLead, 56, 150) +
                          QStringLiteral("  object zrFile: TZROLEControl\n    Left = 8\n    Top = 214\n    Width = 236\n"
                                         "    Height = 120\n    AttribAlias = '%1'\n    Ext = '.docx'\n  end\n")
                              .arg(aFile) +
                          QStringLiteral("  object zrPhoto: TZRFlashControl\n    Left = 252\n    Top = 214\n    Width = 236\n"
                                         "    Height = 120\n    AttribAlias = '%1'\n  end\n")
                              .arg(aPhoto));
    }
};

TEST_F(ExtControlsCard, ABinaryDocumentAndAMovieComeBackIdentical)
{
    storeLayout(articleType, cardLayout());
    // The four ZIP signature bytes a .docx starts with, then 40000 bytes from a generator seeded
    // with 11. That gives 40004 bytes covering every byte value, identical on every run.
    QByteArray doc("PK\x03\x04", 4);
    QRandomGenerator random(11);
    for (int i = 0; i < 40000; ++i)
        doc.append(char(random.bounded(256)));
    // The movie has 704 bytes, including 500 zero bytes. It is passed through QString with
    // fromLatin1 and back with toLatin1, which maps each byte to one character and back exactly.
    const QByteArray movie = QByteArray("FWS\x08", 4) + QByteArray(500, '\x00') + QByteArray(200, '\xAB');
    int id = 0;
    {
        TfrmInstanceCard card;
        card.OpenInstance(0, articleType, false);
        qobject_cast<TTestTextControl *>(card.FindAttribControl(aTitle, false))->SetNewValue(QStringLiteral("С документом"));
        auto *ole = qobject_cast<TZROLEControl *>(card.FindAttribControl(aFile, false));
        ASSERT_NE(ole, nullptr);
        EXPECT_EQ(ole->Ext(), QStringLiteral(".docx"));
        ole->SetNewValue(doc);
        auto *flash = qobject_cast<TZRFlashControl *>(card.FindAttribControl(aPhoto, false));
        ASSERT_NE(flash, nullptr);
        flash->SetNewValue(QString::fromLatin1(movie));
        auto *sql = qobject_cast<TZRSQLSynControl *>(card.FindAttribControl(aLead, false));
        ASSERT_NE(sql, nullptr);
        sql->SetNewValue(QStringLiteral("select IdInstance, InstanceName\nfrom vw_APP_InterfaceInstances\nwhere IdBaseType = 3"));
        // The card was opened with id 0, so saving creates the instance and fills IdInstance,
        // which the second card reopens.
        card.SaveValues();
        id = card.IdInstance;
        ASSERT_GT(id, 0);
        EXPECT_TRUE(card.CanClose());
    }
    TfrmInstanceCard card;
    card.OpenInstance(id, articleType, false);
    auto *ole = qobject_cast<TZROLEControl *>(card.FindAttribControl(aFile, false));
    ASSERT_NE(ole, nullptr);
    // Reading a stored value back is not a change; the same holds for the Flash and SQL controls
    // and the whole card.
    EXPECT_FALSE(ole->GetModified());
    EXPECT_EQ(ole->GetDataSize(), doc.size());
    // The OLE control hands its document out as a working file, which is compared byte for byte
    // with what was stored.
    QFile working(ole->WorkingFile());
    ASSERT_TRUE(working.open(QIODevice::ReadOnly));
    EXPECT_EQ(working.readAll(), doc);
    auto *flash = qobject_cast<TZRFlashControl *>(card.FindAttribControl(aPhoto, false));
    EXPECT_EQ(flash->GetStringValue().toLatin1(), movie);
    EXPECT_FALSE(flash->GetModified());
    auto *sql = qobject_cast<TZRSQLSynControl *>(card.FindAttribControl(aLead, false));
    EXPECT_EQ(sql->GetValue().toString(),
              QStringLiteral("select IdInstance, InstanceName\nfrom vw_APP_InterfaceInstances\nwhere IdBaseType = 3"));
    EXPECT_FALSE(sql->GetModified());
    EXPECT_FALSE(card.Modified);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("wt70-shots")));
    card.grab().save(QDir::temp().filePath(QStringLiteral("wt70-shots/extcontrols-card.png")));
    EXPECT_TRUE(card.CanClose());
}

// The Flash control's script members: FILESIZE is the movie file's size, else the announced size;
// FILENAME the file the user loaded.
TEST_F(ExtControlsCard, FlashScriptMembers)
{
    // The registry was cleared by the base setup, so the script class must be registered here
    // before a script can be created.
    zrobj::RegisterScriptClass(TZRPascalScript::staticMetaObject, zrobj::CardFactory<TZRPascalScript>(), 4);
    // A bare panel owns both components instead of a card; the script finds the control through
    // its name, zrFlash.
    qv::Panel root;
    auto *flash = TZRComponent::Create<TZRFlashControl>(&root);
    flash->setName(QStringLiteral("zrFlash"));
    auto *script = TZRComponent::Create<TZRPascalScript>(&root);
    script->SetTargetControl(flash);
    script->SetScript({QStringLiteral("GlobalBuffer := IntToStr(zrFlash.FILESIZE) + ' [' + zrFlash.FILENAME + ']'")});
    // The buffer is cleared before each run, so a script that assigns nothing yields an empty
    // string and not an earlier result.
    const auto run = [&] {
        SetGlobalBuffer(QString());
        script->ExecuteScript(false);
        return GlobalBuffer();
    };
    // Digits alone are taken as an announced size, so FILESIZE is 4096. Other text is the movie
    // itself: "FWS movie bytes" has 15 characters, so FILESIZE is 15. No file was loaded, so
    // FILENAME stays empty.
    flash->SetValue(QStringLiteral("4096"));
    EXPECT_EQ(run(), QStringLiteral("4096 []"));
    flash->SetValue(QStringLiteral("FWS movie bytes"));
    EXPECT_EQ(run(), QStringLiteral("15 []"));
    EXPECT_TRUE(flash->ChangeProps().contains(QStringLiteral("свойство FileSize: integer [r] - размер текущего файла.")));
    EXPECT_TRUE(takeBoxes().isEmpty());
    SetGlobalBuffer(QString());
}

} // namespace
