// The content editor keeps what the user writes: pictures that arrive without an id are offered to the
// host when the text is saved, panels keep their text in every export and are bound when a text is
// opened, tables keep their cell padding, placeholders without a value stay out of text and RTF, and any
// cell can be split. Each case runs in the real editor window, driven by its keys and actions.

#include "editortestsupport.h"

#include "richtext/itemproprvfrm.h"
#include "richtext/rvfattribfields.h"
#include "richtext/rvfcommands.h"
#include "richtext/rvfpanelcontrol.h"
#include "richtext/rvfstandardpanels.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvattribute.h"

#include "platform/richview/rvdata.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvrtf.h"
#include "platform/richview/rvtableprops.h"
#include "platform/richview/rvtags.h"
#include "platform/richview/rvxml.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A placeholder of these tests: its value is its text, bound by its alias.
class TKeepAttribute : public TQELRVAttribute {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKeepAttribute(QObject *view = nullptr) : TQELRVAttribute(view) {}
    QString GetKindCaption() const override { return QStringLiteral("Атрибут"); }
    bool GetBoundAlias(QString &alias) const override
    {
        alias = attribAlias();
        return true;
    }
    QVariant GetValue() const override { return ValueText; }
};

struct KeepRegistration {
    KeepRegistration()
    {
        RegisterRVAttributeClass(&TKeepAttribute::staticMetaObject);
        qv::registerStandardPanelControls();
    }
    ~KeepRegistration()
    {
        UnregisterRVAttributeClasses();
        qv::unregisterStandardPanelControls();
    }
};

RvStyleSheet keepSheet()
{
    RvStyleSheet sheet;
    sheet.TextStyles[0].StyleName = QStringLiteral("Обычный");
    sheet.ParaStyles[0].StyleName = QStringLiteral("Абзац");
    RvListStyle numbers;
    numbers.StyleName = QStringLiteral("Нумерация");
    numbers.Levels = {RvListLevel()};
    sheet.ListStyles.append(numbers);
    return sheet;
}

// Types text key by key (the test library's own typing takes ASCII only).
void keepType(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// An editor as EditRichText makes it, with a host that stores pictures under new ids (or refuses them),
// answers the ids of the edited instance and the card controls of aliases, and keeps what is saved.
struct KeepEditor {
    rttest::Settings settings;
    KeepRegistration registration;
    rttest::Boxes boxes;
    TfmQELRVXMLEdit form;
    bool storePictures = true;
    qint64 nextPicture = 40;
    QList<qint64> offered;       // picture ids handed out
    QList<qint64> reported;      // pictures reported at save
    QString savedXml, savedHtml; // the last save
    QObject *cardControl = nullptr;

    KeepEditor(bool allowPictures = true)
    {
        form.SetStyleSheet(keepSheet());
        form.AllowPictures = allowPictures;
        form.RequestCallback = [this](void *, QObject *, int kind, QVariant &value, qint64 &id, const QString &) {
            if (kind == 0 && id == 0 && storePictures && !value.toByteArray().isEmpty()) {
                id = nextPicture++;
                offered << id;
            } else if (kind == 1) {
                id = 7;
            } else if (kind == 3) {
                id = 3;
            } else if (kind == 5) {
                value = QVariant::fromValue(cardControl);
            }
        };
        form.ValueCallback = [this](void *, QObject *, int kind, QVariant &, qint64 &id, const QString &) {
            if (kind == 0 && id != AnnounceMark)
                reported << id;
        };
        form.SaveCallback = [this](void *, QObject *, const QString &xml, int kind, const QString &html) {
            if (kind == 0) {
                savedXml = xml;
                savedHtml = html;
            }
        };
        form.ApplyPictureMode();
        form.resize(900, 600);
        form.show();
    }
    RvEdit *edit() const { return form.Editor(); }
    RvDocument &doc() const { return *form.Editor()->rvDocument(); }
    QAction *command(RvfCommands::Command c) const { return form.Commands()->action(c); }
    void type(const QString &text) { keepType(edit(), text); }
    void paste(QMimeData *mime)
    {
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(edit(), Qt::Key_V, Qt::ControlModifier);
    }
    void save() { form.SaveAction()->trigger(); }
    QList<qint64> pictureIds() const
    {
        QList<qint64> ids;
        rvWalkItems(doc().root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
            if (item.kind == RvItemKind::Picture || item.kind == RvItemKind::HotPicture)
                ids << GetTagValue(doc().itemTag(item), 0).toLongLong();
            return true;
        });
        return ids;
    }
};

QByteArray keepRtfWithPicture()
{
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 RTF {\\pict\\pngblip\\picw4\\pich4 " + rttest::png().toHex() +
           "} end\\par}";
}

// A text with an HTML block and a base-attribute field, as the editor stores it.
QString keepPanelText()
{
    RvEdit edit;
    auto *doc = new RvDocument(&edit);
    doc->setStyleSheet(keepSheet());
    edit.setRvDocument(doc);
    RvNewItem text = doc->newItem(RvItemKind::Text);
    text.text = QStringLiteral("Блок: ");
    doc->appendItem(text, RvInsertMode::Direct);
    auto *block = new qv::TRVFTextControl(&edit);
    block->setObjName(QStringLiteral("Врезка"));
    block->setObjText(QStringLiteral("<b>жирный & \"код\"</b>"));
    RvNewItem item = doc->newItem(RvItemKind::Control);
    item.control = block;
    item.continuesLine = true;
    doc->appendItem(item, RvInsertMode::Direct);
    auto *field = new qv::TZRRVBaseAttrib(&edit);
    field->setObjName(QStringLiteral("Article.Title"));
    item = doc->newItem(RvItemKind::Control);
    item.control = field;
    item.continuesLine = true;
    doc->appendItem(item, RvInsertMode::Direct);
    RvXmlWriteOptions write;
    qv::setPanelControlWriteHook(write);
    return rvxmlWriteText(*doc, write);
}

template <class T> QList<T *> keepPanels(RvDocument &doc)
{
    QList<T *> panels;
    rvWalkItems(doc.root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (auto *panel = dynamic_cast<T *>(doc.hostedControl(item.id)))
            panels << panel;
        return true;
    });
    return panels;
}

} // namespace

// A picture that is pasted (as a picture, in RTF or in HTML) or read from a file has no stored id; the
// save offers it to the host, which stores it; only one the host refuses is dropped, with the warning.
TEST(EditorKeepsPictures, PicturesThatArriveWithoutAnIdAreOfferedToTheHostAtSave)
{
    QTemporaryDir dir;
    const QString pictureFile = dir.filePath(QStringLiteral("p.png"));
    {
        QFile f(pictureFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rttest::png(6, 6, Qt::blue));
    }
    const QString rtfFile = dir.filePath(QStringLiteral("p.rtf"));
    {
        QFile f(rtfFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(keepRtfWithPicture());
    }
    struct Case {
        const char *what;
        std::function<void(KeepEditor &)> arrive;
    };
    const Case cases[] = {
        {"a pasted picture",
         [](KeepEditor &e) {
             auto *mime = new QMimeData;
             mime->setImageData(QImage::fromData(rttest::png()));
             e.paste(mime);
         }},
        {"pasted RTF",
         [](KeepEditor &e) {
             auto *mime = new QMimeData;
             mime->setData(QStringLiteral("text/rtf"), keepRtfWithPicture());
             e.paste(mime);
         }},
        {"pasted HTML",
         [&pictureFile](KeepEditor &e) {
             auto *mime = new QMimeData;
             mime->setHtml(
                 QStringLiteral("<p>HTML <img src=\"%1\"></p>").arg(QUrl::fromLocalFile(pictureFile).toString()));
             e.paste(mime);
         }},
        {"a file opened into the text",
         [&rtfFile](KeepEditor &e) {
             e.form.Commands()->openFileDialog = [&rtfFile] { return rtfFile; };
             e.command(RvfCommands::FileOpen)->trigger();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool store : {true, false}) {
            SCOPED_TRACE(store ? "stored" : "refused");
            KeepEditor e;
            e.storePictures = store;
            e.type(QStringLiteral("Начало "));
            c.arrive(e);
            ASSERT_EQ(e.pictureIds(), QList<qint64>{0}) << e.doc().dump().toStdString();
            e.save();
            if (store) {
                EXPECT_EQ(e.offered, QList<qint64>{40});
                EXPECT_EQ(e.pictureIds(), QList<qint64>{40});
                EXPECT_EQ(e.reported, QList<qint64>{40});
                EXPECT_TRUE(e.savedXml.contains(QStringLiteral("40"))) << e.savedXml.toStdString();
                EXPECT_TRUE(e.boxes.shown.isEmpty()) << e.boxes.shown.join(u'\n').toStdString();
            } else {
                EXPECT_TRUE(e.pictureIds().isEmpty());
                ASSERT_EQ(e.boxes.shown.size(), 1);
                EXPECT_TRUE(e.boxes.shown.first().contains(QStringLiteral(": 1.")));
            }
        }
    }
    // Without pictures allowed nothing is offered.
    KeepEditor e(false);
    e.type(QStringLiteral("Текст"));
    auto *mime = new QMimeData;
    mime->setImageData(QImage::fromData(rttest::png()));
    e.paste(mime);
    e.save();
    EXPECT_TRUE(e.offered.isEmpty());
    EXPECT_TRUE(e.pictureIds().isEmpty());
}

// "Сохранить как..." keeps every panel's text in XML and writes it into text and RTF; opened again, the
// panels are whole, not "?" panels.
TEST(EditorKeepsPanels, SaveAsWritesEveryPanelAndTheXmlOpensWhole)
{
    QTemporaryDir dir;
    KeepEditor e;
    e.form.LoadDocument(keepPanelText());
    ASSERT_EQ(keepPanels<qv::TRVFTextControl>(e.doc()).size(), 1);
    QString path;
    e.form.Commands()->saveFileDialog = [&path] { return path; };
    const auto saveAs = [&](const QString &name) {
        path = dir.filePath(name);
        e.command(RvfCommands::FileSaveAs)->trigger();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    };
    const QByteArray xml = saveAs(QStringLiteral("a.xml"));
    EXPECT_FALSE(xml.contains("data=\"\"")) << xml.constData();

    KeepEditor opened;
    opened.form.Commands()->openFileDialog = [&] { return dir.filePath(QStringLiteral("a.xml")); };
    opened.command(RvfCommands::FileOpen)->trigger();
    EXPECT_TRUE(keepPanels<qv::TRVFUnknownPanel>(opened.doc()).isEmpty());
    const QList<qv::TRVFTextControl *> blocks = keepPanels<qv::TRVFTextControl>(opened.doc());
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks.first()->objText(), QStringLiteral("<b>жирный & \"код\"</b>"));
    ASSERT_EQ(keepPanels<qv::TZRRVBaseAttrib>(opened.doc()).size(), 1);
    EXPECT_EQ(keepPanels<qv::TZRRVBaseAttrib>(opened.doc()).first()->objName(), QStringLiteral("Article.Title"));

    // Text and RTF carry the panels' stored text (escaped).
    const QString text = QString::fromUtf8(saveAs(QStringLiteral("a.txt")));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Блок: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Врезка"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Article.Title"))) << text.toStdString();
    const QByteArray rtf = saveAs(QStringLiteral("a.rtf"));
    EXPECT_TRUE(rtf.contains("Article.Title")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("&lt;b&gt;")) << rtf.constData();
}

// Placeholders without a value are left out of text and RTF exports, as of print and HTML; with a
// value they are written.
TEST(EditorKeepsPanels, PlaceholdersWithoutAValueStayOutOfTextAndRtf)
{
    QTemporaryDir dir;
    KeepEditor e;
    e.type(QStringLiteral("Автор: "));
    const QString fragment = QStringLiteral(
        "<rvxml version=\"1\"><customdata><TKeepAttribute AttribAlias=\"A\"/><TKeepAttribute AttribAlias=\"B\"/>"
        "</customdata><document stringtags=\"1\"><p><text dataindex=\"0\">Пустой</text><text "
        "dataindex=\"1\">Полный</text>"
        "</p></document></rvxml>");
    ASSERT_TRUE(e.form.InsertRVXML(fragment));
    const QList<QObject *> placeholders = e.doc().placeholders();
    ASSERT_EQ(placeholders.size(), 2);
    auto *empty = qobject_cast<TKeepAttribute *>(placeholders.at(0));
    auto *full = qobject_cast<TKeepAttribute *>(placeholders.at(1));
    ASSERT_TRUE(empty && full);
    empty->SetDisplayText(QStringLiteral("Подпись"));
    full->SetValueText(QStringLiteral("Иванов"));
    QString path;
    e.form.Commands()->saveFileDialog = [&path] { return path; };
    for (const char *name : {"p.txt", "p.rtf"}) {
        SCOPED_TRACE(name);
        path = dir.filePath(QString::fromLatin1(name));
        e.command(RvfCommands::FileSaveAs)->trigger();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(QByteArray(QString::fromLatin1(name).endsWith(u"rtf") ? "\\u1055" : "Подпись")))
            << bytes.constData();
        EXPECT_TRUE(bytes.contains(QByteArray(QString::fromLatin1(name).endsWith(u"rtf") ? "\\u1048" : "Иванов")))
            << bytes.constData();
    }
}

// A text opened in the editor binds its panels to the card: a base-attribute field shows the card
// control's value instead of the attribute's name.
TEST(EditorKeepsPanels, PanelsOfAnOpenedTextAreBoundToTheCard)
{
    QObject control;
    const auto oldHook = qv::TZRRVBaseAttrib::ControlTextHook;
    qv::TZRRVBaseAttrib::ControlTextHook = [&control](QObject *c, QString &text) {
        text = QStringLiteral("Заголовок статьи");
        return c == &control;
    };
    KeepEditor e;
    e.cardControl = &control;
    e.form.LoadDocument(keepPanelText());
    const QList<qv::TZRRVBaseAttrib *> fields = keepPanels<qv::TZRRVBaseAttrib>(e.doc());
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields.first()->BoundControl.data(), &control);
    EXPECT_EQ(fields.first()->IdInstance, 7);
    EXPECT_EQ(fields.first()->IdBaseType, 3);
    EXPECT_EQ(fields.first()->GetDisplayText(), QStringLiteral("Заголовок статьи"));
    qv::TZRRVBaseAttrib::ControlTextHook = oldHook;
}

// "Поля ячеек" set in the table dialog is part of the saved text and of its HTML (cellpadding; the cell
// spacing goes to cellspacing), and comes back when the text is opened again.
TEST(EditorKeepsTables, CellPaddingIsSavedAndWrittenToHtml)
{
    KeepEditor e;
    e.form.ConverterSettings = {QStringLiteral("[Items]")};
    e.type(QStringLiteral("Таблица"));
    ASSERT_TRUE(e.form.Commands()->insertTable(2, 2, 0));
    QTextTable *table = nullptr;
    rvWalkItems(e.doc().root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Table)
            table = item.table;
        return !table;
    });
    ASSERT_NE(table, nullptr);
    QTextCursor inCell = e.edit()->textCursor();
    inCell.setPosition(table->cellAt(0, 0).firstPosition());
    e.edit()->setTextCursor(inCell);
    keepType(e.edit(), QStringLiteral("Ячейка"));
    rvUseItemPropertiesDialog(*e.form.Commands(), true, [](TfrmRVItemProp *dialog) {
        dialog->findChild<QSpinBox *>(QStringLiteral("seCellPadding"))->setValue(6);
        return true;
    });
    e.command(RvfCommands::TableProperties)->trigger();
    EXPECT_EQ(rvtable::tableProps(table).CellPadding, 6);
    EXPECT_EQ(table->format().cellPadding(), 6);
    e.save();
    EXPECT_TRUE(e.savedXml.contains(QStringLiteral("cellpadding=\"6\""))) << e.savedXml.toStdString();
    EXPECT_TRUE(e.savedHtml.contains(QStringLiteral("cellpadding=\"6\" cellspacing=\"2\"")))
        << e.savedHtml.toStdString();

    KeepEditor opened;
    opened.form.LoadDocument(e.savedXml);
    QTextTable *again = nullptr;
    rvWalkItems(opened.doc().root(), RvWalk::Forwards, [&](const RvData &, const RvItem &item) {
        if (item.kind == RvItemKind::Table)
            again = item.table;
        return !again;
    });
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(rvtable::tableProps(again).CellPadding, 6);
    EXPECT_EQ(again->format().cellPadding(), 6);
    // The dialog shows it again.
    int shown = -1;
    rvUseItemPropertiesDialog(*opened.form.Commands(), true, [&shown](TfrmRVItemProp *dialog) {
        shown = dialog->findChild<QSpinBox *>(QStringLiteral("seCellPadding"))->value();
        return false;
    });
    QTextCursor cursor = opened.edit()->textCursor();
    cursor.setPosition(again->cellAt(0, 0).firstPosition());
    opened.edit()->setTextCursor(cursor);
    opened.command(RvfCommands::TableProperties)->trigger();
    EXPECT_EQ(shown, 6);
    // A text of the first readers (without the attribute) reads with no padding.
    KeepEditor old;
    QString stored = e.savedXml;
    old.form.LoadDocument(stored.remove(QStringLiteral(" cellpadding=\"6\"")));
    EXPECT_TRUE(old.boxes.shown.isEmpty());
    EXPECT_FALSE(old.form.ReadOnly);
}

#include "test_editorkeeps.moc"
