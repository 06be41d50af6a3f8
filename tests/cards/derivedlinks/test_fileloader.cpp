// The bulk file loader of the file control on the instance card: the value of each rule kind, the
// prefix, the picture filter, cancelling, a bulk load that makes new linked instances through the card
// (name, date, size, body and a scripted value), a stop mid-run and a failing save.

#include "derivedlinkstest.h"

#include "cards/card/tfminstancecard.h"
#include "cards/standard/zrctrls.h"
#include "platform/core/exception.h"
#include "platform/grid/treelist/treelist.h"
#include "qel_common/reportparams/tfmcrwparams.h"
#include "qel_common/reportparams/tparamrec.h"
#include "qel_common/xml/xmlhelpers.h"

#include "pushbutton.h"
#include "qvtest.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class FileLoader : public DerivedLinks {
protected:
    // Besides the base fixture this registers the standard controls and replaces the control's two
    // static dialog hooks with recorders; TearDown puts the saved hooks back so that later tests
    // get the originals.
    void SetUp() override
    {
        DerivedLinks::SetUp();
        RegisterStandardControls();
        m_browse = TZRDerivedFileControl::BrowseFolder;
        m_prefix = TZRDerivedFileControl::InputPrefix;
        // Records each title asked for and answers with chosenFolder, which SetUp points at the
        // temporary folder.
        TZRDerivedFileControl::BrowseFolder = [this](const QString &Title) {
            titles << Title;
            return chosenFolder;
        };
        // Records the proposed prefix and the prompt; an empty optional answer means a cancelled
        // dialog and returns false, otherwise the answer replaces the prefix.
        TZRDerivedFileControl::InputPrefix = [this](const QString &, const QString &Prompt, QString &Prefix) {
            proposedPrefixes << Prefix;
            prompts << Prompt;
            if (!prefixAnswer)
                return false;
            Prefix = *prefixAnswer;
            return true;
        };
        // Without a usable temporary folder no test here can write its files.
        ASSERT_TRUE(files.isValid());
        chosenFolder = files.path();
    }
    void TearDown() override
    {
        TZRDerivedFileControl::BrowseFolder = m_browse;
        TZRDerivedFileControl::InputPrefix = m_prefix;
        // Drops any parameter-dialog handler a test installed.
        SetShowReportParamsHandler({});
        DerivedLinks::TearDown();
    }

    // Writes a file of the folder (subfolders made as needed) with a known time.
    QByteArray writeFile(const QString &relative, qint64 size, quint32 seed)
    {
        // Relative paths may hold subfolders; mkpath creates them first so the file can be opened.
        const QString path = files.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = randomBytes(size, seed);
        f.write(bytes);
        // Flushing before setting the time keeps a later buffered write from changing the
        // modification time that the date checks compare.
        f.flush();
        f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)), QFileDevice::FileModificationTime);
        f.close();
        return bytes;
    }

    static QString item(const char *kind, const QString &name, const QString &extra = QString())
    {
        // One AttributeInfo collection item with its kind, its target alias and any extra property
        // lines.
        return QStringLiteral("      item\n        ValueKind = %1\n        Name = '%2'\n%3      end\n")
            .arg(QLatin1String(kind), name, extra);
    }
    QString standardItems() const
    {
        // The four file-derived rules written to the file type's name, date, size and body
        // attributes.
        return item("akFileName", fName) + item("akFileDate", fDate) + item("akFileSize", fSize) +
               item("akFileBody", fBody);
    }
    TZRDerivedFileControl *open(TfrmInstanceCard &card, const QString &items, const QString &props = QString())
    {
        // The control's own props come first, then the AttributeInfo collection. Cutting the last
        // newline of the items lets the closing ">" end their last "end" line, giving "
        // end>\n".
        const QString extra = props + QStringLiteral("    AttributeInfo = <\n") + items;
        QString block = linkBlock(QStringLiteral("zrFiles"), QStringLiteral("TZRDerivedFileControl"), dFiles, 8, 200,
                                  extra.left(extra.size() - 1) + QStringLiteral(">\n"));
        storeLayout(articleType, layoutText(block));
        card.OpenInstance(0, articleType, false);
        return qobject_cast<TZRDerivedFileControl *>(card.FindAttribControl(dFiles, true));
    }

    QTemporaryDir files;
    QString chosenFolder;
    // Holds a value by default, so the prefix dialog is accepted with no prefix unless a test
    // changes it.
    std::optional<QString> prefixAnswer = QString();
    QStringList titles, proposedPrefixes, prompts;

private:
    std::function<QString(const QString &)> m_browse;
    std::function<bool(const QString &, const QString &, QString &)> m_prefix;
};

TEST_F(FileLoader, TheRulesReadTheirLayout_AndTheKindForcesTheType)
{
    TfrmInstanceCard card;
    TZRDerivedFileControl *f =
        open(card, standardItems() + item("akPrompt", fNote, QStringLiteral("        Prompt = 'Заметка'\n        ValueType = btText\n")));
    ASSERT_NE(f, nullptr);
    TAttributeInfos *infos = f->AttributeInfo();
    ASSERT_EQ(infos->count(), 5);
    // The file kinds force the types string, date, integer and blob; the prompt rule keeps the
    // btText its layout gives.
    const TBaseType types[] = {btString, btDate, btInt, btBlob, btText};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(infos->Item(i)->ValueType(), types[i]) << i;
    EXPECT_EQ(infos->IndexOfName(fNote), 4);
    // The name lookup is case-sensitive, so the upper-cased alias is not found.
    EXPECT_EQ(infos->IndexOfName(fNote.toUpper()), -1);
    EXPECT_TRUE(f->UnixStyleSplash());
    EXPECT_FALSE(f->GraphicFiles());
    // A forced type cannot be changed; the kind's change re-applies the rule.
    infos->Item(0)->SetValueType(btInt);
    EXPECT_EQ(infos->Item(0)->ValueType(), btString);
    infos->Item(0)->SetValueKind(ZRFileLoad::akScript);
    infos->Item(0)->SetValueType(btFloat);
    EXPECT_EQ(infos->Item(0)->ValueType(), btFloat);
    // A new rule defaults to the body kind with its blob type.
    TZRAttributeInfo fresh;
    EXPECT_EQ(fresh.ValueKind(), ZRFileLoad::akFileBody);
    EXPECT_EQ(fresh.ValueType(), btBlob);
    EXPECT_EQ(f->OpenButton()->geometry(), QRect(290, 1, 90, 25));
    EXPECT_EQ(f->OpenButton()->toolTip(), QStringLiteral("Добавить файлы..."));
}

TEST_F(FileLoader, EachKindGivesItsValue_WithAndWithoutUnixSlashes)
{
    const QByteArray bytes = writeFile(QStringLiteral("sub/photo.jpg"), 1234, 1);
    // The three source kinds write to aliases that are not attributes of the file type; GetValue
    // still answers for them.
    const QString allKinds = standardItems() + item("akSourceFileName", QStringLiteral("a.Src")) +
                             item("akSourceDir", QStringLiteral("a.Dir")) + item("akSourceName", QStringLiteral("a.Own"));
    struct Case {
        bool unix;
        const char *prefix;
        const char *siteName;
    };
    // Without Unix slashes the site name keeps the prefix and backslashes; with them every
    // separator turns into "/". A prefix typed without a separator gets one, and an empty prefix
    // leaves just the relative path.
    const Case cases[] = {{false, "album\\", "album\\sub\\photo.jpg"},
                          {true, "album\\", "album/sub/photo.jpg"},
                          {true, "album", "album/sub/photo.jpg"},
                          {false, "", "sub\\photo.jpg"}};
    for (const Case &c : cases) {
        TfrmInstanceCard card;
        TZRDerivedFileControl *f = open(card, allKinds, c.unix ? QString() : QStringLiteral("    UnixStyleSplash = False\n"));
        ASSERT_NE(f, nullptr);
        QMap<QString, QVariant> seen;
        // Runs once for the single file. Every rule alias must give a value while an unknown alias
        // gives none. A stream is given only for the body alias and holds the file's bytes;
        // setting Id hands back the linked instance.
        f->OnSaveLinkedInstance = [&](TZRDerivedControl *, int Type, const TZRDerivedControl::TLinkedStreamProvider &Streams,
                                      const TZRDerivedControl::TLinkedValueGetter &GetValue, int &Id) {
            EXPECT_EQ(Type, fileType);
            for (const QString &alias : {fName, fDate, fSize, fBody, QStringLiteral("a.Src"), QStringLiteral("a.Dir"),
                                         QStringLiteral("a.Own")}) {
                QVariant v;
                TBaseType kind = btString;
                EXPECT_TRUE(GetValue(alias, v, kind));
                seen[alias] = v;
            }
            QVariant none;
            TBaseType kind = btString;
            EXPECT_FALSE(GetValue(QStringLiteral("no.Such"), none, kind));
            QIODevice *body = Streams(1, fBody);
            EXPECT_NE(body, nullptr);
            if (body) {
                EXPECT_EQ(body->readAll(), bytes);
            }
            EXPECT_EQ(Streams(1, fName), nullptr);
            Id = author1;
        };
        prefixAnswer = QString::fromUtf8(c.prefix);
        f->LoadFilesAsInstances();
        const QString full = files.path() + QStringLiteral("/sub/photo.jpg");
        EXPECT_EQ(seen[fName].toString(), QString::fromUtf8(c.siteName)) << c.prefix;
        EXPECT_EQ(seen[fDate].toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
        EXPECT_EQ(seen[fSize].toLongLong(), 1234);
        // The body rule's value is the byte count, the same as the size rule's.
        EXPECT_EQ(seen[fBody].toLongLong(), 1234);
        EXPECT_EQ(seen[QStringLiteral("a.Src")].toString(), full);
        EXPECT_EQ(seen[QStringLiteral("a.Dir")].toString(), files.path() + QStringLiteral("/sub/"));
        EXPECT_EQ(seen[QStringLiteral("a.Own")].toString(), QStringLiteral("photo.jpg"));
        ASSERT_EQ(f->GetCount(), 1);
        // The link's name is the path relative to the chosen folder with "/", whatever the slash
        // setting and prefix.
        EXPECT_EQ(f->DerivedName(0), QStringLiteral("sub/photo.jpg"));
        EXPECT_TRUE(f->GetModified());
        // The file is closed again once the run ends.
        EXPECT_FALSE(f->FileOpen());
    }
    EXPECT_EQ(titles.first(), QStringLiteral("Загрузка файлов"));
    EXPECT_EQ(prompts.first(), QStringLiteral("Укажите префикс, который будет использован для имен файлов"));
}

TEST_F(FileLoader, TheProposedPrefixIsTheFolderNameAndATypedOneGetsItsSeparator)
{
    struct Case {
        const char *folder;
        const char *proposed;
    };
    // The proposal is the folder's last path part followed by a backslash.
    const Case cases[] = {{"/home/user/photos", "photos\\"}, {"/photos", "/photos\\"}, {"photos", "photos\\"}};
    for (const Case &c : cases)
        EXPECT_EQ(TZRDerivedFileControl::ProposedPrefix(QString::fromUtf8(c.folder)), QString::fromUtf8(c.proposed));
    EXPECT_EQ(TZRDerivedFileControl::CompletePrefix(QStringLiteral("img")), QStringLiteral("img\\"));
    EXPECT_EQ(TZRDerivedFileControl::CompletePrefix(QStringLiteral("img/")), QStringLiteral("img/"));
    EXPECT_EQ(TZRDerivedFileControl::CompletePrefix(QStringLiteral("img\\")), QStringLiteral("img\\"));
    // CompletePrefix adds a backslash unless the text already ends with either slash; empty text
    // stays empty.
    EXPECT_EQ(TZRDerivedFileControl::CompletePrefix(QString()), QString());

    // The run proposes the chosen folder's name (a closing slash of the choice ignored).
    writeFile(QStringLiteral("a.txt"), 10, 2);
    TfrmInstanceCard card;
    TZRDerivedFileControl *f = open(card, standardItems());
    ASSERT_NE(f, nullptr);
    // The chosen folder ends with a slash, which the proposal ignores; resetting the answer
    // cancels the prefix dialog.
    chosenFolder = files.path() + u'/';
    prefixAnswer.reset();
    f->LoadFilesAsInstances();
    EXPECT_EQ(proposedPrefixes, QStringList{QFileInfo(files.path()).fileName() + u'\\'});
    // A cancelled prefix dialog links nothing.
    EXPECT_EQ(f->GetCount(), 0);
    // Without rules the run does not start.
    f->AttributeInfo()->clear();
    try {
        f->LoadFilesAsInstances();
        ADD_FAILURE() << "no exception";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не указаны названия атрибутов для записи файлов"));
    }
}

TEST_F(FileLoader, PicturesOnlyReportsAFolderWithoutPictures)
{
    writeFile(QStringLiteral("readme.txt"), 10, 3);
    writeFile(QStringLiteral("sub/data.bin"), 10, 4);
    // The mask is a semicolon-separated list of patterns; the checks below show the match is on
    // the extension, case-insensitive, and needs the dot.
    const QString mask = TZRDerivedFileControl::GraphicFileMask();
    EXPECT_TRUE(mask.contains(QStringLiteral("*.png;")));
    EXPECT_TRUE(mask.contains(QStringLiteral("*.jpg;")));
    EXPECT_TRUE(TZRDerivedFileControl::IsGraphicFile(mask, QStringLiteral("a/B.PNG")));
    EXPECT_FALSE(TZRDerivedFileControl::IsGraphicFile(mask, QStringLiteral("readme.txt")));
    EXPECT_FALSE(TZRDerivedFileControl::IsGraphicFile(mask, QStringLiteral("png")));
    TfrmInstanceCard card;
    TZRDerivedFileControl *f = open(card, standardItems(), QStringLiteral("    GraphicFiles = True\n"));
    ASSERT_NE(f, nullptr);
    bool saved = false;
    f->OnSaveLinkedInstance = [&](TZRDerivedControl *, int, const TZRDerivedControl::TLinkedStreamProvider &,
                                  const TZRDerivedControl::TLinkedValueGetter &, int &) { saved = true; };
    takeBoxes();
    f->LoadFilesAsInstances();
    // Neither file matches the mask, so the run only shows this box and saves nothing.
    EXPECT_EQ(takeBoxes(), QStringList{"В указаном каталоге файлов не найдено"});
    EXPECT_FALSE(saved);
    EXPECT_EQ(f->ProgressPanel(), nullptr) << "the panel goes at the end";
    // The progress panel is removed and the toolbar is shown again even when nothing was loaded.
    EXPECT_FALSE(f->Panel()->ToolBar->isHidden());
}

TEST_F(FileLoader, CancellingThePromptDialogLoadsNothing_AndAnswersAreKept)
{
    writeFile(QStringLiteral("a.txt"), 10, 5);
    TfrmInstanceCard card;
    TZRDerivedFileControl *f = open(card, standardItems() + item("akPrompt", fNote, QStringLiteral("        Prompt = 'Заметка'\n        ValueType = btString\n")));
    ASSERT_NE(f, nullptr);
    QStringList captions;
    QList<QVariant> presets;
    bool accept = false;
    // The handler checks that the single prompt rule becomes one string parameter named by its
    // alias, shown with its Prompt and not saved, records the value it is preset with, and returns
    // accept; when accepting it also sets the answer.
    SetShowReportParamsHandler([&](const QList<TParamRec *> &params, qv::data::Connection *connection,
                                   const QString &caption, const QString &key, const TParamCallback &, void *) {
        captions << caption;
        EXPECT_EQ(connection, nullptr);
        EXPECT_TRUE(key.isEmpty());
        EXPECT_EQ(params.size(), 1);
        EXPECT_EQ(params.first()->Name, fNote);
        EXPECT_EQ(params.first()->DisplayName, QStringLiteral("Заметка"));
        EXPECT_EQ(params.first()->ParamType, ptString);
        EXPECT_FALSE(params.first()->SaveValue);
        presets << params.first()->Value;
        if (accept)
            params.first()->SetValue(QStringLiteral("из диалога"));
        return accept;
    });
    int saves = 0;
    QVariant note;
    f->OnSaveLinkedInstance = [&](TZRDerivedControl *, int, const TZRDerivedControl::TLinkedStreamProvider &,
                                  const TZRDerivedControl::TLinkedValueGetter &GetValue, int &Id) {
        ++saves;
        TBaseType kind = btString;
        GetValue(fNote, note, kind);
        Id = author2;
    };
    // A rejected dialog ends the run before any save and leaves the control unmodified.
    f->LoadFilesAsInstances();
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(f->GetCount(), 0);
    EXPECT_FALSE(f->GetModified());
    accept = true;
    f->LoadFilesAsInstances();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(note.toString(), QStringLiteral("из диалога"));
    // The next run offers the previous answer.
    f->Clear();
    f->LoadFilesAsInstances();
    // One preset per run: the second run is offered nothing after the rejected first, and the
    // third is offered the answer accepted in the second.
    ASSERT_EQ(presets.size(), 3);
    EXPECT_TRUE(qv::isNull(presets.at(1)));
    EXPECT_EQ(presets.at(2).toString(), QStringLiteral("из диалога"));
    EXPECT_EQ(captions.first(), QStringLiteral("Введите значения атрибутов для новых экземпляров"));
}

TEST_F(FileLoader, ABulkLoadMakesOneLinkedInstancePerFileThroughTheCard)
{
    QMap<QString, QByteArray> written;
    for (int i = 0; i < 20; ++i) {
        // Gives f00.dat to f14.dat at the top and deep/f15.dat to deep/f19.dat in a subfolder,
        // each of a different size (1000 + 37·i, e.g. 1703 for i = 19).
        const QString name = QStringLiteral("%1f%2.dat").arg(i < 15 ? QString() : QStringLiteral("deep/")).arg(i, 2, 10, QChar(u'0'));
        written[name] = writeFile(name, 1000 + i * 37, 10 + i);
    }
    // The script names the name attribute with its dot replaced by an underscore, and sets the
    // note to "Заметка " plus that value.
    const QString nameVar = QString(fName).replace(u'.', u'_');
    const QString script = QStringLiteral("        Script.Strings = (\n          'Self.STRINGVALUE := ''Заметка '' + %1.STRINGVALUE;')\n")
                               .arg(nameVar);
    TfrmInstanceCard card;
    TZRDerivedFileControl *f = open(card, standardItems() + item("akScript", fNote, QStringLiteral("        ValueType = btString\n") + script));
    ASSERT_NE(f, nullptr);
    // "load" gets its separator, which the Unix slashes turn into "/", so each name value is
    // "load/" plus the relative path.
    prefixAnswer = QStringLiteral("load");
    f->LoadFilesAsInstances();
    // On failure the message shows whatever boxes the run raised.
    ASSERT_EQ(f->GetCount(), 20) << takeBoxes().join(u'\n').toStdString();
    // File order: by name, a subfolder's files where the subfolder stands.
    const QStringList expected = written.keys();
    QStringList linked;
    for (int i = 0; i < f->GetCount(); ++i)
        linked << f->DerivedName(i);
    EXPECT_EQ(linked, expected);
    EXPECT_EQ(f->Tree()->count(), 20);
    EXPECT_TRUE(f->GetModified());
    EXPECT_TRUE(card.Modified);
    // No hidden form is left after the run.
    EXPECT_EQ(f->HiddenForm(), nullptr);
    EXPECT_FALSE(f->FileOpen());

    // Every instance holds its file's values; the body is the file's bytes.
    storeLayout(fileType, layoutText(controlBlock(QStringLiteral("zrBody"), QStringLiteral("TTestBinaryControl"), fBody, 8)));
    // Checks the first, a middle and the last link.
    for (const int index : {0, 7, 19}) {
        const int id = f->DerivedValue(index);
        const QString relative = f->DerivedName(index);
        qv::xml::XmlDocument doc;
        exchange->LoadInstanceXML(fileType, id, doc);
        EXPECT_EQ(valueOf(doc, fName), QStringLiteral("load/") + relative);
        EXPECT_EQ(valueOf(doc, fSize).toLongLong(), written[relative].size());
        // Only the year is checked, since the date's text form in the XML is not compared.
        EXPECT_TRUE(valueOf(doc, fDate).contains(QStringLiteral("2024"))) << valueOf(doc, fDate).toStdString();
        EXPECT_EQ(valueOf(doc, fNote), QStringLiteral("Заметка load/") + relative);
        TfrmInstanceCard fileCard;
        fileCard.OpenInstance(id, fileType, false);
        auto *body = qobject_cast<TTestBinaryControl *>(fileCard.FindAttribControl(fBody, false));
        ASSERT_NE(body, nullptr);
        QBuffer read;
        read.open(QIODevice::ReadWrite);
        // The binary control writes the stored body into the buffer, which must equal the written
        // file.
        body->OnLoadData(body, &read);
        EXPECT_EQ(read.data(), written[relative]) << relative.toStdString();
    }
}

TEST_F(FileLoader, StoppingKeepsTheLinksMadeSoFar)
{
    for (int i = 0; i < 8; ++i)
        writeFile(QStringLiteral("f%1.txt").arg(i), 100, 40 + i);
    TfrmInstanceCard card;
    TZRDerivedFileControl *f = open(card, standardItems());
    ASSERT_NE(f, nullptr);
    // The card's own save handler is kept and called first, so the instances really get saved and
    // the progress label can be read after each save.
    const auto cardSave = f->OnSaveLinkedInstance;
    int saves = 0;
    QStringList labels;
    f->OnSaveLinkedInstance = [&](TZRDerivedControl *Sender, int Type, const TZRDerivedControl::TLinkedStreamProvider &Streams,
                                  const TZRDerivedControl::TLinkedValueGetter &GetValue, int &Id) {
        cardSave(Sender, Type, Streams, GetValue, Id);
        labels << f->ProgressLabel()->text();
        if (++saves == 3) {
            // The user presses "Прервать" and confirms.
            answers = {mrYes};
            f->StopButton()->click();
            // Once pressed, the stop button stays disabled for the rest of the run.
            EXPECT_FALSE(f->StopButton()->isEnabled());
            f->widget()->resize(480, 200);
            qvtest::saveScreenshot(f->widget(), QStringLiteral("fileloader-progress"));
        }
    };
    takeBoxes();
    f->LoadFilesAsInstances();
    // The only box is the stop confirmation, and the run ends right after the third save with
    // those three links kept.
    EXPECT_EQ(takeBoxes(), QStringList{"Прервать загрузку файлов?"});
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(f->GetCount(), 3);
    EXPECT_TRUE(labels.first().startsWith(QStringLiteral("Обработка ")));
    // The label names the file in progress and ends with its size, here the 100 bytes each file
    // was written with.
    EXPECT_TRUE(labels.first().endsWith(QStringLiteral(" (100 б.)"))) << labels.first().toStdString();
    EXPECT_FALSE(f->FileOpen());
    EXPECT_EQ(f->ProgressPanel(), nullptr);
    // After the stop the file is closed, the progress panel is removed and the run is over.
    EXPECT_FALSE(f->Running());
}

TEST_F(FileLoader, AFailingSaveEndsTheRunWithTheEarlierLinksAndNoFileOpen)
{
    for (int i = 0; i < 5; ++i)
        writeFile(QStringLiteral("f%1.txt").arg(i), 100, 60 + i);
    TfrmInstanceCard card;
    TZRDerivedFileControl *f = open(card, standardItems());
    ASSERT_NE(f, nullptr);
    const auto cardSave = f->OnSaveLinkedInstance;
    int saves = 0;
    f->OnSaveLinkedInstance = [&](TZRDerivedControl *Sender, int Type, const TZRDerivedControl::TLinkedStreamProvider &Streams,
                                  const TZRDerivedControl::TLinkedValueGetter &GetValue, int &Id) {
        // The third save throws without calling the card's handler; until then the file being
        // loaded is still open.
        if (++saves == 3) {
            EXPECT_TRUE(f->FileOpen());
            throw qv::Exception(QStringLiteral("сохранение отклонено"));
        }
        cardSave(Sender, Type, Streams, GetValue, Id);
    };
    // The save's exception leaves the run; the two earlier links stay, the file is closed and the
    // progress panel is removed.
    EXPECT_THROW(f->LoadFilesAsInstances(), qv::Exception);
    EXPECT_EQ(f->GetCount(), 2);
    EXPECT_FALSE(f->FileOpen());
    EXPECT_EQ(f->ProgressPanel(), nullptr);
    EXPECT_FALSE(f->Running());
    EXPECT_TRUE(card.Modified) << "the links added before the failure are reported";
}

// The card's window closed with its "Отмена" while the files load: the click comes in while the run lets the
// message queue run. The run stops before the next file, touches nothing of the card after it, and the
// window goes once the run has ended.
TEST_F(FileLoader, ClosingTheCardWhileFilesLoadStopsTheRunAndTheCardGoesAfterIt)
{
    for (int i = 0; i < 6; ++i)
        writeFile(QStringLiteral("f%1.txt").arg(i), 100, 80 + i);
    // Created with new and watched through QPointer, because the window deletes itself after its
    // close and the test must see that.
    QPointer<TfmInstanceCard> window = new TfmInstanceCard();
    window->show();
    TfrmInstanceCard *card = window->Card;
    QPointer<TZRDerivedFileControl> f = open(*card, standardItems());
    ASSERT_NE(f, nullptr);
    const auto cardSave = f->OnSaveLinkedInstance;
    int saves = 0;
    // The card pointer is captured by value. The zero-delay timer, owned by the card, fires the
    // "Отмена" click only when the run lets the message queue run, which is after the second save
    // returns.
    f->OnSaveLinkedInstance = [&, card](TZRDerivedControl *Sender, int Type, const TZRDerivedControl::TLinkedStreamProvider &Streams,
                                        const TZRDerivedControl::TLinkedValueGetter &GetValue, int &Id) {
        cardSave(Sender, Type, Streams, GetValue, Id);
        if (++saves == 2)
            QTimer::singleShot(0, card, [card] { qvtest::clickPushButton(card, QStringLiteral("Отмена")); });
    };
    takeBoxes();
    // Clicking the open button starts the run as the user would.
    QTest::mouseClick(f->OpenButton(), Qt::LeftButton);
    EXPECT_EQ(saves, 2) << "the run went on after the card closed";
    // A closing card raises no box, not even the stop confirmation.
    EXPECT_EQ(takeBoxes(), QStringList());
    // Running the deferred deletes lets the closed window and the control go; both guarded
    // pointers must then be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull()) << "the closed card stayed";
    EXPECT_TRUE(f.isNull());
}

} // namespace
