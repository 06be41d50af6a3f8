// The Flash, document and code controls: the movie files and their numbering, the binary value
// protocol, loading and saving through the frame's actions, the document's working file (its own per
// control, code page 1251 text, refused kinds, changes of the outside program) and the code editors.

#include "cards/framework/ecarderror.h"
#include "cards/framework/zrdesktop.h"
#include "cards/extra/zrextctrls.h"
#include "cards/extra/zrsynctrl.h"
#include "platform/controls/panel.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray extTestRead(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes the bytes over any earlier content of the file. ASSERT_TRUE inside a void helper only
// returns from this helper, so the calling test goes on after a failed open, though the failure is
// still recorded.
void extTestWrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds a path for a screenshot in a fixed folder under the system temp directory, creating the
// folder first. The grabbed images are saved for inspection and are never compared.
QString extTestShot(const QString &name)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("wt70-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// Swaps the message-box handler and the desktop opener for recording lambdas, so the texts of
// shown boxes and the paths of opened files land in boxes and opened instead of on screen.
class ExtControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every box is answered with 0 and only its text is kept. The handler that was in place is
        // stored so TearDown can put it back.
        m_previous = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            boxes << text;
            return 0;
        });
        // Records the local path of each URL and reports success, so OpenDocument sees a working
        // desktop without launching any program.
        m_opener = SetDesktopOpener([this](const QUrl &url) {
            opened << url.toLocalFile();
            return true;
        });
    }
    // Restores in the reverse order of SetUp, so later tests get back the handlers that were in
    // place before.
    void TearDown() override
    {
        SetDesktopOpener(m_opener);
        SetMessageBoxHandler(m_previous);
    }

    // Windowed owner for the controls under test. TZRComponent::Create refuses a non-windowed
    // owner, as the other test file checks.
    qv::Panel root;
    // Scratch directory, removed with the fixture. It holds source files, save targets and
    // pre-existing movie copies.
    QTemporaryDir dir;
    QStringList boxes;
    QStringList opened;

private:
    MessageBoxHandler m_previous;
    TDesktopOpener m_opener;
};

// With zrflash1 and zrflash2 already present, NewMovieFile is expected to create and return
// zrflash3 in the given folder.
TEST_F(ExtControls, MovieFilesTakeTheFirstFreeNumberInThePrivateFolder)
{
    extTestWrite(dir.filePath(QStringLiteral("zrflash1")), "a");
    extTestWrite(dir.filePath(QStringLiteral("zrflash2")), "b");
    const QString third = TZRFlashControl::NewMovieFile(dir.path());
    EXPECT_EQ(third, dir.filePath(QStringLiteral("zrflash3")));
    EXPECT_TRUE(QFileInfo::exists(third));
    // Masking with only the unwanted bits and comparing to an empty set checks that those bits are
    // off, whatever the other bits are. The file needs no group/other read and no user execute;
    // the work folder needs no group/other read or write.
    EXPECT_EQ(QFileInfo(third).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeUser), QFileDevice::Permissions());
    const QFileInfo folder(TZRFlashControl::WorkFolder());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(ExtControls, FlashValuesFollowTheBinaryProtocol)
{
    auto *flash = TZRComponent::Create<TZRFlashControl>(&root);
    // 200 is the default width a card component takes, as the text control test also checks.
    EXPECT_EQ(flash->width(), 200);
    // Playback is not available, so the frame shows a notice and every playback action stays
    // disabled. Save As stays disabled while there is no movie.
    EXPECT_EQ(flash->Frame()->Notice()->text(), QStringLiteral("Воспроизведение Flash-роликов в этой системе недоступно."));
    for (const char *name : {"aPlay", "aPause", "aStop", "aBackward", "aBack", "aForward", "aLoop"})
        EXPECT_FALSE(flash->Frame()->Action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(flash->Frame()->Action(QStringLiteral("FileSaveAs1"))->isEnabled());

    // The value of a binary control is its byte count, so "0" means Null with zero size.
    flash->SetValue(QStringLiteral("0"));
    EXPECT_TRUE(flash->IsNull());
    EXPECT_EQ(flash->GetDataSize(), 0);
    // A size with no OnLoadData to supply bytes only records the size: no movie file is made, and
    // ScriptFileSize still reports 123.
    flash->SetValue(QStringLiteral("123"));
    EXPECT_EQ(flash->GetDataSize(), 123);
    EXPECT_TRUE(flash->MovieFile().isEmpty());
    EXPECT_EQ(flash->ScriptFileSize(), 123);

    // 326 bytes with an embedded NUL and bytes above 0x7F. The copy, the stream and the Latin-1
    // text value are all checked to keep every byte.
    const QByteArray movie = QByteArray("FWS\x06", 4) + QByteArray(300, 'x') + QByteArray(1, '\0') + QByteArray(20, '\xF7');
    // OnLoadData fills the stream the control hands it. Setting a size then fetches the bytes into
    // a new zrflash copy without marking the control modified.
    flash->OnLoadData = [&](TZRBinaryControl *, QIODevice *stream) { stream->write(movie); };
    flash->SetValue(QString::number(movie.size()));
    EXPECT_FALSE(flash->GetModified());
    ASSERT_FALSE(flash->MovieFile().isEmpty());
    const QString first = flash->MovieFile();
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("zrflash")));
    EXPECT_EQ(extTestRead(first), movie);
    EXPECT_EQ(flash->GetValue().toLongLong(), movie.size());
    EXPECT_EQ(flash->ScriptFileSize(), movie.size());
    // GetStringValue gives one character per byte, so toLatin1 gives back the exact bytes.
    EXPECT_EQ(flash->GetStringValue().toLatin1(), movie);
    // The caller owns the stream from CreateDataStream; unique_ptr deletes it before the control
    // is used again.
    std::unique_ptr<QIODevice> stream(flash->CreateDataStream());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), movie);
    stream.reset();
    EXPECT_TRUE(flash->Frame()->Action(QStringLiteral("FileSaveAs1"))->isEnabled());
    // The size label is expected to show the byte count, here 326.
    EXPECT_TRUE(flash->Frame()->SizeLabel()->text().contains(QString::number(movie.size())));
    flash->Frame()->grab().save(extTestShot(QStringLiteral("flash-placeholder.png")));

    // Releasing deletes the copy; the bytes as text make a new one.
    flash->ReleaseMovie();
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(flash->GetDataSize(), 0);
    // A value that is not a number is taken as the movie bytes themselves in Latin-1, and a new
    // copy is written from them.
    flash->SetValue(QString::fromLatin1(movie));
    EXPECT_EQ(extTestRead(flash->MovieFile()), movie);
    const QString last = flash->MovieFile();
    delete flash;
    EXPECT_FALSE(QFileInfo::exists(last)) << "the control takes its movie file with it";
}

// Loading through FileOpen1 copies the chosen file, marks the control modified and fires OnChanged
// exactly once. FileSaveAs1 then writes the loaded bytes over an existing target without showing
// any box.
TEST_F(ExtControls, FlashLoadsAndSavesThroughItsActions)
{
    auto *flash = TZRComponent::Create<TZRFlashControl>(&root);
    int changes = 0;
    flash->OnChanged = [&](TZRBaseControl *) { ++changes; };
    const QByteArray movie = QByteArray("CWS\x09", 4) + QByteArray(64, '\x01');
    const QString source = dir.filePath(QStringLiteral("intro.swf"));
    extTestWrite(source, movie);
    QString title;
    QString filter;
    // Replacing the frame's file prompt lets the test capture the title and the filter, and answer
    // with a fixed path instead of a dialog.
    flash->Frame()->PromptOpenFile = [&](const QString &t, const QString &f) {
        title = t;
        filter = f;
        return source;
    };
    flash->Frame()->Action(QStringLiteral("FileOpen1"))->trigger();
    EXPECT_EQ(title, QStringLiteral("Загрузка файла"));
    // The filter is written as description and pattern pairs, all separated by "|".
    EXPECT_EQ(filter, QStringLiteral("Файлы Flash (*.swf)|*.swf|Все файлы|*.*"));
    EXPECT_TRUE(flash->GetModified());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(flash->LastFileName(), source);
    EXPECT_EQ(flash->GetDataSize(), movie.size());
    EXPECT_NE(flash->MovieFile(), source) << "a copy is played, not the user's file";
    EXPECT_EQ(extTestRead(flash->MovieFile()), movie);

    const QString target = dir.filePath(QStringLiteral("out.swf"));
    // The 3 bytes of "old" are written first, so matching the 68 movie bytes afterwards proves the
    // target is overwritten rather than appended to.
    extTestWrite(target, "old");
    flash->Frame()->PromptSaveFile = [&](const QString &t, const QString &) {
        title = t;
        return target;
    };
    flash->Frame()->Action(QStringLiteral("FileSaveAs1"))->trigger();
    EXPECT_EQ(title, QStringLiteral("Сохранение файла"));
    EXPECT_EQ(extTestRead(target), movie);
    // No box shown means the save reported no error.
    EXPECT_TRUE(boxes.isEmpty());

    // Read-only hides the open action, so the movie cannot be replaced.
    flash->SetReadOnly(true);
    EXPECT_TRUE(flash->GetReadOnly());
    EXPECT_FALSE(flash->Frame()->Action(QStringLiteral("FileOpen1"))->isVisible());
    delete flash;
}

// On a text attribute the document's value is text. It is stored in the control's working file as
// code page 1251 bytes and read back from there.
TEST_F(ExtControls, DocumentsAsTextValues)
{
    auto *ole = TZRComponent::Create<TZROLEControl>(&root);
    ole->setName(QStringLiteral("zrDoc"));
    ole->DataType = btText;
    ole->SetAttribAlias(QStringLiteral("Note.Doc"));
    // Without Ext the control has no working-file extension, so a value is refused with an
    // ECardError that names the control by its object name.
    try {
        ole->SetValue(QStringLiteral("text"));
        FAIL() << "loaded without Ext";
    } catch (const ECardError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("zrDoc: Не указано свойство Ext"));
    }
    ole->SetExt(QStringLiteral(".rtf"));
    // Whitespace alone, CR LF included, counts as a blank document and gives a Null value.
    ole->SetValue(QStringLiteral("   \r\n  "));
    EXPECT_TRUE(qv::isNull(ole->GetValue())) << "a blank document is Null";
    EXPECT_TRUE(ole->IsNull());

    // Mixes RTF escapes with Cyrillic, guillemets, an em dash and the numero sign. All of these
    // exist in 1251, so the round trip through the file is exact.
    const QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8 Привет, «мир» — №1\\par}\r\n");
    ole->SetValue(rtf);
    EXPECT_FALSE(ole->GetModified());
    EXPECT_EQ(extTestRead(ole->WorkingFile()), qv::toCp1251(rtf)) << "the document holds the value's 1251 bytes";
    EXPECT_EQ(ole->GetValue().toString(), rtf);
    // The working file name starts with "ZR_", the attribute alias and "_", and ends in Ext.
    // Whatever lies between is not checked.
    EXPECT_TRUE(QFileInfo(ole->WorkingFile()).fileName().startsWith(QStringLiteral("ZR_Note.Doc_")));
    EXPECT_TRUE(ole->WorkingFile().endsWith(QStringLiteral(".rtf")));

    // A second control of the same alias has a file of its own.
    auto *other = TZRComponent::Create<TZROLEControl>(&root);
    other->DataType = btText;
    other->SetAttribAlias(QStringLiteral("Note.Doc"));
    other->SetExt(QStringLiteral(".rtf"));
    other->SetValue(QStringLiteral("другой"));
    // Two controls on one alias get different files, and deleting one removes only its own file.
    EXPECT_NE(other->WorkingFile(), ole->WorkingFile());
    EXPECT_EQ(ole->GetValue().toString(), rtf);
    const QString otherFile = other->WorkingFile();
    delete other;
    EXPECT_FALSE(QFileInfo::exists(otherFile));
    EXPECT_EQ(ole->GetValue().toString(), rtf);

    // The outside program saves the document: the control reads it as a change.
    int changes = 0;
    ole->OnChanged = [&](TZRBaseControl *) { ++changes; };
    // Opening hands the working file to the desktop opener and starts the watch timer. The file
    // must not carry any execute bit.
    ole->OpenDocument();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), ole->WorkingFile());
    EXPECT_FALSE(QFileInfo(ole->WorkingFile()).permissions() & (QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_TRUE(ole->WatchTimer()->isActive());
    // Changes are counted from here, after the value is set again. A check with the file still
    // untouched must report nothing.
    ole->SetValue(rtf);
    changes = 0;
    ole->CheckWorkingFile();
    EXPECT_EQ(changes, 0) << "nothing saved yet";
    extTestWrite(ole->WorkingFile(), qv::toCp1251(QStringLiteral("{\\rtf1 новый}")));
    QFile touched(ole->WorkingFile());
    touched.open(QIODevice::ReadWrite);
    // The modification time is moved 5 seconds ahead, so the file is newer than the control's last
    // write whatever the timestamp resolution.
    touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    touched.close();
    ole->CheckWorkingFile();
    // An outside save counts as a user change: one OnChanged, the modified flag set, and a value
    // equal to the new file's text decoded from 1251.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(ole->GetModified());
    EXPECT_EQ(ole->GetValue().toString(), QStringLiteral("{\\rtf1 новый}"));

    // A document with NUL bytes is refused on a text attribute instead of being stored cut short.
    extTestWrite(ole->WorkingFile(), QByteArray("ab\0cd", 5));
    // GetValue reads the working file, so the NUL bytes written just above make it throw.
    EXPECT_THROW(ole->GetValue(), ECardError);

    // Only documents of the allowed kinds go to the desktop.
    opened.clear();
    // ".desktop" is not an allowed kind, so OpenDocument throws and the opener is never called.
    // The kind check ignores letter case, as ".DOCX" passes.
    ole->SetExt(QStringLiteral(".desktop"));
    EXPECT_THROW(ole->OpenDocument(), ECardError);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(TZROLEControl::IsAllowedExt(QStringLiteral(".sh")));
    EXPECT_TRUE(TZROLEControl::IsAllowedExt(QStringLiteral(".DOCX")));

    ole->SetCaption(QStringLiteral("Договор"));
    // The container caption must start with the caption followed by " ["; the rest is not checked.
    EXPECT_TRUE(ole->ContainerCaption().startsWith(QStringLiteral("Договор [")));
    // Ext and value are restored so the screenshot shows an ordinary document.
    ole->SetExt(QStringLiteral(".rtf"));
    ole->SetValue(rtf);
    ole->setWidth(320);
    ole->setHeight(120);
    ole->widget()->grab().save(extTestShot(QStringLiteral("ole-control.png")));
    const QString file = ole->WorkingFile();
    delete ole;
    EXPECT_FALSE(QFileInfo::exists(file));
}

// On a blob attribute the value is the byte count, as with Flash, and the bytes come through
// OnLoadData.
TEST_F(ExtControls, DocumentsOnBinaryAttributesUseTheBinaryProtocol)
{
    auto *ole = TZRComponent::Create<TZROLEControl>(&root);
    ole->DataType = btBlob;
    ole->SetAttribAlias(QStringLiteral("Note.File"));
    ole->SetExt(QStringLiteral(".docx"));
    // 1054 bytes with a long run of NULs. A binary attribute keeps them, while a text attribute
    // refuses them, as the previous test shows.
    const QByteArray doc = QByteArray("PK\x03\x04", 4) + QByteArray(1000, '\0') + QByteArray(50, '\xE0');
    // A size given without OnLoadData leaves no document. HasDocument becomes true only once bytes
    // have been loaded.
    ole->SetValue(QStringLiteral("777"));
    EXPECT_EQ(ole->GetDataSize(), 777);
    EXPECT_FALSE(ole->HasDocument());
    ole->OnLoadData = [&](TZRBinaryControl *, QIODevice *stream) { stream->write(doc); };
    ole->SetValue(QString::number(doc.size()));
    EXPECT_TRUE(ole->HasDocument());
    EXPECT_EQ(extTestRead(ole->WorkingFile()), doc);
    EXPECT_EQ(ole->GetDataSize(), doc.size());
    EXPECT_EQ(ole->GetValue().toLongLong(), doc.size());
    std::unique_ptr<QIODevice> stream(ole->CreateDataStream());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), doc);
    // A Null value clears the document; with no bytes left, CreateDataStream gives nullptr.
    ole->SetValue(qv::nullVariant());
    EXPECT_TRUE(ole->IsNull());
    EXPECT_EQ(ole->CreateDataStream(), nullptr);
    delete ole;
}

// Each code control must make an editor of its own class and a highlighter. Loading values leaves
// the control unmodified; only SetNewValue marks it modified.
TEST_F(ExtControls, CodeControlsMakeTheirEditorsAndKeepLoadsUnmodified)
{
    // Pairs a factory for each control with the class name its editor must report.
    struct Language {
        TZRSynControl *(*create)(qv::Component *);
        const char *editor;
    };
    const Language languages[] = {
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRXMLSynControl>(o); }, "TQELXMLSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRSQLSynControl>(o); }, "TQELSQLSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRHTMLSynControl>(o); }, "TQELHTMLSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRCSSSynControl>(o); }, "TQELCSSSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRPerlSynControl>(o); }, "TQELPerlSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRPHPSynControl>(o); }, "TQELPHPSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRJScriptSynControl>(o); }, "TQELJScriptSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRVBScriptSynControl>(o); }, "TQELVBScriptSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRVBSynControl>(o); }, "TQELVBSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRJavaSynControl>(o); }, "TQELJavaSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRCPPSynControl>(o); }, "TQELCPPSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRPasSynControl>(o); }, "TQELPasSynEdit"},
        {[](qv::Component *o) -> TZRSynControl * { return TZRComponent::Create<TZRPythonSynControl>(o); }, "TQELPythonSynEdit"},
    };
    for (const Language &l : languages) {
        TZRSynControl *control = l.create(&root);
        ASSERT_NE(control->Editor(), nullptr) << l.editor;
        // Comparing the meta-object class name checks the exact editor class, not just a shared
        // base.
        EXPECT_STREQ(control->Editor()->metaObject()->className(), l.editor);
        EXPECT_NE(control->Highliter(), nullptr) << l.editor;
        delete control;
    }

    auto *sql = TZRComponent::Create<TZRSQLSynControl>(&root);
    int changes = 0;
    sql->OnChanged = [&](TZRBaseControl *) { ++changes; };
    // An empty string gives Null and counts as a load, not as a change.
    sql->SetValue(QString());
    EXPECT_TRUE(qv::isNull(sql->GetValue()));
    EXPECT_TRUE(sql->IsNull());
    EXPECT_FALSE(sql->GetModified());
    sql->SetValue(QStringLiteral("select 1"));
    EXPECT_EQ(sql->GetValue().toString(), QStringLiteral("select 1"));
    EXPECT_FALSE(sql->GetModified());
    sql->SetNewValue(QStringLiteral("select 2"));
    EXPECT_TRUE(sql->GetModified());
    // GE because the number of OnChanged calls per edit is not pinned down; at least one must
    // come.
    EXPECT_GE(changes, 1);
    sql->SetCaption(QStringLiteral("Запрос"));
    // The control's caption becomes the editor's title.
    EXPECT_EQ(sql->Editor()->GetTitle(), QStringLiteral("Запрос"));
    sql->SetReadOnly(true);
    EXPECT_TRUE(sql->GetReadOnly());
    sql->SetShowToolbar(false);
    EXPECT_FALSE(sql->ShowToolbar());
    delete sql;
}

} // namespace
