// Every kind of control on the demo's cards through a whole round, each set as the user sets it: typed
// into, a file loaded through the file dialog, a picture or a movie loaded with the control's own tool
// bar, a document saved by the desktop's program, a map drawn in the region editor, a text written in the
// rich-text editor, a style moved in the style editor, a snapshot loaded, links chosen in the instance
// picker, moved in the linked list or made from a folder of files. Then OK, the card opened again, and
// every value and every link of the instance compared with what was stored before: changed where the user
// changed it, to what the user set, and the same everywhere else.

#include "browse/tzrderivedmetadatacontrol.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/extra/tzrblobcontrol.h"
#include "cards/related/tzrderivedcombocontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "cards/related/tzrderivedfilecontrol.h"
#include "cards/related/tzrderivedgridcontrol.h"
#include "cards/related/tzrderivedquerycontrol.h"
#include "cards/related/tzrderivedtextcontrol.h"
#include "cards/pictures/tfmrgnedit.h"
#include "cards/pictures/tzrimagemapcontrol.h"
#include "cards/extra/tzrremotedatacontrol.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"
#include "cards/standard/tzrstandarddatecontrol.h"
#include "cards/related/tzrstandardderivedcontrol.h"
#include "cards/framework/zrdesktop.h"
#include "cards/extra/zrextctrls.h"
#include "cards/extra/zrsynctrl.h"
#include "platform/core/codepage.h"
#include "platform/core/variant.h"
#include "platform/data/connection/connection.h"
#include "platform/grid/editors/dblookupcombobox.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/richview/rvedit.h"
#include "platform/xml/xmldocument.h"
#include "qel_common/codeeditor/tcodeeditcontrol.h"
#include "qel_common/editors/tdxinplaceqellookupedit.h"
#include "qel_common/editors/tqelbuttonedit.h"
#include "qel_common/gridframe/tfrmgrid.h"
#include "richtext/tfmqelrvxmledit.h"
#include "richtext/tqelrvstyleedit.h"
#include "richtext_forms/tzrrvstylecontrol.h"
#include "richtext_forms/tzrrvxmlcontrol.h"

#include "boxanswers.h"
#include "cardsavetest.h"
#include "cardvariable.h"
#include "gridcell.h"

#include <QAbstractItemView>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDomElement>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace {

// The stored instance: its name, per base attribute the content as the instance controller gives it (a
// binary one: the digest of its bytes), per related attribute the linked ids in their order.
QMap<QString, QString> kindsStored(int type, int id)
{
    QMap<QString, QString> values = StoredInstanceValues(type, id);
    values[QStringLiteral("(name)")] =
        DemoValue(CardSave::db(), "select InstanceName from MD_Instances where IdInstance = :i", {id}).toString();
    const QString blobs = DemoValue(CardSave::db(),
                                    "select coalesce(string_agg(a.BaseAttribAlias || '=' || md5(b.AttribValue), ';' "
                                    "order by a.BaseAttribAlias), '') from vw_MD_DStoreBlob b "
                                    "join vw_MD_BaseAttribs a on a.IdBaseAttrib = b.IdBaseAttrib where b.IdInstance = :i",
                                    {id})
                              .toString();
    for (const QString &blob : blobs.split(u';', Qt::SkipEmptyParts))
        values[blob.section(u'=', 0, 0)] = QStringLiteral("md5 ") + blob.section(u'=', 1);
    return values;
}

QString kindsMd5(const QByteArray &bytes)
{
    return QStringLiteral("md5 ") + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// What a control shows: a related control's ids in order, a binary control's size, another control's
// value as text.
QString kindsShown(TZRBaseControl *control)
{
    if (auto *derived = qobject_cast<TZRDerivedControl *>(control)) {
        QStringList ids;
        for (int i = 0; i < derived->GetCount(); ++i)
            ids << QString::number(derived->DerivedValue(i));
        return ids.join(u',');
    }
    if (auto *binary = qobject_cast<TZRBinaryControl *>(control))
        return QStringLiteral("size ") + QString::number(binary->GetDataSize());
    if (auto *attribute = qobject_cast<TZRAttributeControl *>(control)) {
        const QVariant value = attribute->GetValue();
        return qv::isNull(value) ? QStringLiteral("<null>") : value.toString();
    }
    return QString();
}

// The button of the tool bar that stands for the action, clicked.
void kindsClickAction(QToolBar *bar, QAction *action)
{
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(action, nullptr);
    QWidget *button = bar->widgetForAction(action);
    ASSERT_NE(button, nullptr) << action->text().toStdString();
    ASSERT_TRUE(button->isVisible()) << action->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

// The next file dialog answered with the path, as the user types it into the dialog's name field.
void kindsAnswerFileDialog(const QString &path)
{
    qvtest::whenModalShown([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << path.toStdString();
            dialog->reject();
        }
    });
}

// Keys typed into a widget that has the focus from a click, after the end of what it holds.
void kindsTypeAtEnd(QWidget *editor, const QString &text)
{
    QTest::mouseClick(editor, Qt::LeftButton);
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    TypeText(editor, text);
    QApplication::processEvents();
}

// Another instance of the linked type that the control does not hold yet, 0 when there is none.
int kindsOtherInstance(TZRDerivedControl *control)
{
    QStringList held{QStringLiteral("0")};
    for (int i = 0; i < control->GetCount(); ++i)
        held << QString::number(control->DerivedValue(i));
    return DemoValue(CardSave::db(),
                     QStringLiteral("select min(IdInstance) from MD_Instances where IdBaseType = :t and IdInstance not in (%1)")
                         .arg(held.join(u',')),
                     {control->IdBaseType()})
        .toInt();
}

// The instance picker, when it opens, positioned on the instance and closed with OK.
struct KindsPicker {
    explicit KindsPicker(int id)
    {
        TfmMetaData::OnPickerShown = [this, id](TfmMetaData &w, QDialog &) {
            if (w.FolderPanel && qv::grid::IsDockPanelShown(w.FolderPanel))
                w.aFolders->trigger();
            QApplication::processEvents();
            qv::data::DataSet *rows = w.Data->GetCurrentDataSet();
            ASSERT_NE(rows, nullptr);
            ASSERT_TRUE(rows->locate(QStringLiteral("IdInstance"), id)) << id;
            picked = true;
            w.BtnOk->click();
        };
    }
    ~KindsPicker() { TfmMetaData::OnPickerShown = {}; }
    bool picked = false;
};

// A user's edit of one control: the value the instance is to hold afterwards under the control's alias
// (empty: only that it differs from before).
struct KindsEdit {
    QString alias;
    QString expected;
    // False where the edit is of another instance and the attribute itself stays as it was.
    bool differs = true;
    // What is to be checked in the database besides (another instance the edit changed).
    std::function<void()> check = {};
};

// The files the edits load, made once per run.
struct KindsFiles {
    QTemporaryDir dir;
    QString blob, picture, movie, photos;
    QByteArray blobBytes, movieBytes;
    KindsFiles()
    {
        blob = dir.filePath(QStringLiteral("заметки.txt"));
        blobBytes = QStringLiteral("Новое фото автора заменено текстом заметки\n").toUtf8();
        QFile b(blob);
        b.open(QIODevice::WriteOnly);
        b.write(blobBytes);
        b.close();
        picture = dir.filePath(QStringLiteral("kvadrat.png"));
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 200));
        image.save(picture, "PNG");
        movie = dir.filePath(QStringLiteral("intro2.swf"));
        movieBytes = QByteArray::fromHex("4657530a40000000780005dc0000fa0000180100") + QByteArray(40, 'M');
        QFile m(movie);
        m.open(QIODevice::WriteOnly);
        m.write(movieBytes);
        m.close();
        photos = dir.filePath(QStringLiteral("photos"));
        QDir().mkpath(photos);
        QImage photo(20, 20, QImage::Format_RGB32);
        photo.fill(QColor(200, 60, 40));
        photo.save(QDir(photos).filePath(QStringLiteral("sunset.png")), "PNG");
    }
};

// Sets a new value in the control as the user does and says what the instance is to hold then; nothing
// when the control is not one the user edits.
std::optional<KindsEdit> kindsEdit(TZRBaseControl *control, KindsFiles &files, int round)
{
    const QString alias = control->GetAttribAlias();
    const QString cls = QString::fromLatin1(control->metaObject()->className());
    // The related controls, each through its own way of choosing.
    if (auto *metadata = qobject_cast<TZRDerivedMetadataControl *>(control)) {
        // The first linked article moved one place down with Ctrl+Down in the list.
        if (metadata->GetCount() < 2)
            return std::nullopt;
        QStringList ids;
        for (int i = 0; i < metadata->GetCount(); ++i)
            ids << QString::number(metadata->DerivedValue(i));
        ids.swapItemsAt(0, 1);
        qv::grid::DBGrid *grid = metadata->Frame()->GetCurrentGrid();
        qv::data::DataSet *rows = metadata->Frame()->GetCurrentDataSet();
        if (!grid || !rows || !rows->locate(QStringLiteral("IdInstance"), metadata->DerivedValue(0))) {
            ADD_FAILURE() << "no row of the first link";
            return std::nullopt;
        }
        grid->view()->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(grid->view(), Qt::Key_Down, Qt::ControlModifier);
        QApplication::processEvents();
        return KindsEdit{alias, ids.join(u',')};
    }
    if (auto *query = qobject_cast<TZRDerivedQueryControl *>(control)) {
        // A cell of the first row in the grid's own editor; the links stay the grid's rows.
        const QString code = QStringLiteral("КВ-%1").arg(round);
        qvtest::editGridCell(query->Frame()->Grid, 0, QStringLiteral("CardLists.Code"), code);
        if (::testing::Test::HasFatalFailure())
            return std::nullopt;
        // The manuscript of the edited row: the changed code is to be saved into it.
        const int manuscript = query->Data()->fieldByName(QStringLiteral("IdInstance"))->asInteger();
        return KindsEdit{alias, kindsShown(query), false, [manuscript, code] {
                             EXPECT_EQ(DemoValue(CardSave::db(),
                                                 "select s.AttribValue from vw_MD_DStoreString s join vw_MD_BaseAttribs a on "
                                                 "a.IdBaseAttrib = s.IdBaseAttrib where s.IdInstance = :i and a.BaseAttribAlias = "
                                                 "'CardLists.Code'",
                                                 {manuscript})
                                           .toString()
                                           .toStdString(),
                                       code.toStdString());
                         }};
    }
    if (auto *file = qobject_cast<TZRDerivedFileControl *>(control)) {
        // A folder of photographs loaded as new linked instances: the folder chosen in the folder dialog,
        // the proposed prefix taken with OK.
        QStringList before;
        for (int i = 0; i < file->GetCount(); ++i)
            before << QString::number(file->DerivedValue(i));
        const QString folder = files.photos;
        bool asked = false;
        qvtest::whenModalShown([folder, &asked](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            qvtest::whenModalShown([&asked](QWidget *prompt) {
                auto *input = qobject_cast<QInputDialog *>(prompt);
                ASSERT_NE(input, nullptr) << prompt->metaObject()->className();
                asked = true;
                input->accept();
            });
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(folder);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(file->OpenButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(asked);
        EXPECT_EQ(file->GetCount(), before.size() + 1);
        return KindsEdit{alias, kindsShown(file)};
    }
    if (auto *grid = qobject_cast<TZRDerivedGridControl *>(control)) {
        const int other = kindsOtherInstance(grid);
        if (other <= 0)
            return std::nullopt;
        KindsPicker picker(other);
        QTest::mouseClick(grid->Panel()->btnAdd, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(picker.picked) << alias.toStdString();
        return KindsEdit{alias, kindsShown(grid)};
    }
    if (auto *text = qobject_cast<TZRDerivedTextControl *>(control)) {
        const int other = kindsOtherInstance(text);
        if (other <= 0)
            return std::nullopt;
        KindsPicker picker(other);
        QTest::mouseClick(text->Edit()->button(2), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(picker.picked) << alias.toStdString();
        return KindsEdit{alias, QString::number(other)};
    }
    if (auto *standard = qobject_cast<TZRStandardDerivedControl *>(control)) {
        // The right mouse button on the name runs the selection.
        const int other = kindsOtherInstance(standard);
        if (other <= 0)
            return std::nullopt;
        KindsPicker picker(other);
        QTest::mouseClick(standard->Edit(), Qt::RightButton);
        QApplication::processEvents();
        EXPECT_TRUE(picker.picked) << alias.toStdString();
        return KindsEdit{alias, QString::number(other)};
    }
    if (auto *combo = qobject_cast<TZRDerivedComboControl *>(control)) {
        // Another name clicked in the open list.
        qv::grid::DBLookupComboBox *lookup = combo->LookupEdit()->lookup();
        const int current = lookup->currentIndex();
        const int row = current == 0 ? 1 : 0;
        if (lookup->count() < 2)
            return std::nullopt;
        lookup->showPopup();
        QApplication::processEvents();
        QAbstractItemView *list = lookup->view();
        const QModelIndex item = list->model()->index(row, lookup->modelColumn());
        list->scrollTo(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        QApplication::processEvents();
        return KindsEdit{alias, kindsShown(combo)};
    }
    if (qobject_cast<TZRDerivedControl *>(control))
        return std::nullopt;

    // The base attribute controls.
    if (auto *blob = qobject_cast<TZRBlobControl *>(control)) {
        kindsAnswerFileDialog(files.blob);
        QTest::mouseClick(blob->Edit()->button(4), Qt::LeftButton);
        QApplication::processEvents();
        return KindsEdit{alias, kindsMd5(files.blobBytes)};
    }
    if (auto *map = qobject_cast<TZRImageMapControl *>(control)) {
        // A rectangle drawn in the region editor; its map goes to the map control (checked through it).
        bool drawn = false;
        qvtest::whenModalShown([&drawn](QWidget *modal) {
            auto *editor = qobject_cast<TfmRgnEdit *>(modal);
            ASSERT_NE(editor, nullptr) << modal->metaObject()->className();
            const int areas = editor->AreaCount();
            QAction *rect = editor->Action(QStringLiteral("acTRect"));
            for (QToolBar *bar : editor->findChildren<QToolBar *>())
                if (bar->widgetForAction(rect))
                    kindsClickAction(bar, rect);
            ASSERT_EQ(editor->Tool(), int(TfmRgnEdit::tRect));
            QWidget *box = editor->PaintBox();
            QTest::mousePress(box, Qt::LeftButton, {}, QPoint(6, 6));
            QMouseEvent move(QEvent::MouseMove, QPointF(30, 22), box->mapToGlobal(QPointF(30, 22)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &move);
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(30, 22));
            QApplication::processEvents();
            drawn = editor->AreaCount() == areas + 1;
            qvtest::saveScreenshot(editor, QStringLiteral("cardkinds-regioneditor"));
            QPushButton *ok = editor->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        kindsClickAction(map->Image()->ToolBar(), map->ImageMapAction());
        EXPECT_TRUE(drawn);
        // The picture itself stays; the map control's new value is expected by the caller.
        return KindsEdit{QStringLiteral("(map)"), QString()};
    }
    if (auto *graphic = qobject_cast<TZRSimpleGraphicControl *>(control)) {
        kindsAnswerFileDialog(files.picture);
        kindsClickAction(graphic->Image()->ToolBar(), graphic->Image()->Action(QStringLiteral("aOpen")));
        return KindsEdit{alias, QString()};
    }
    if (auto *flash = qobject_cast<TZRFlashControl *>(control)) {
        kindsAnswerFileDialog(files.movie);
        kindsClickAction(flash->Frame()->ToolBar(), flash->Frame()->Action(QStringLiteral("FileOpen1")));
        return KindsEdit{alias, kindsMd5(files.movieBytes)};
    }
    if (auto *document = qobject_cast<TZROLEControl *>(control)) {
        // A double click opens the document in the desktop's program, which saves a new text.
        const QString text = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\r\n"
                                            "\\f0\\fs22 Отчёт, правка %1\\par\r\n}")
                                 .arg(round);
        bool opened = false;
        TDesktopOpener previous = SetDesktopOpener([&](const QUrl &url) {
            QFile f(url.toLocalFile());
            opened = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(qv::toCp1251(text)) > 0;
            return true;
        });
        QTest::mouseDClick(document->View(), Qt::LeftButton);
        QApplication::processEvents();
        SetDesktopOpener(previous);
        EXPECT_TRUE(opened);
        return KindsEdit{alias, text};
    }
    if (auto *remote = qobject_cast<TZRRemoteDataControl *>(control)) {
        QTest::mouseClick(remote->Edit()->button(TZRRemoteDataControl::rbLoad), Qt::LeftButton);
        QApplication::processEvents();
        return KindsEdit{alias, QString()};
    }
    if (auto *style = qobject_cast<TZRRVStyleControl *>(control)) {
        // The first paragraph style moved down with the editor's tool bar.
        TQELRVStyleEdit *edit = style->StyleEdit();
        edit->SetActivePage(TQELRVStyleEdit::spPara);
        QTreeWidget *tree = edit->Tree(TQELRVStyleEdit::spPara);
        if (tree->topLevelItemCount() < 2) {
            ADD_FAILURE() << "fewer than two paragraph styles";
            return std::nullopt;
        }
        tree->setFocus(Qt::MouseFocusReason);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
        QApplication::processEvents();
        QToolButton *down = nullptr;
        for (QToolButton *b : edit->findChildren<QToolButton *>())
            if (b->defaultAction() == edit->actDown)
                down = b;
        if (!down) {
            ADD_FAILURE() << "no button of the move down";
            return std::nullopt;
        }
        QTest::mouseClick(down, Qt::LeftButton);
        QApplication::processEvents();
        return KindsEdit{alias, QString()};
    }
    if (auto *rich = qobject_cast<TZRRVXMLControl *>(control)) {
        // A line written at the end in the rich-text editor, saved there, the editor closed.
        const QString line = QStringLiteral("Дописано при проверке %1").arg(round);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            TfmQELRVXMLEdit *editor = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *e = qobject_cast<TfmQELRVXMLEdit *>(w); e && e->isVisible())
                    editor = e;
            if (!editor) {
                ADD_FAILURE() << "the text editor did not open";
                return;
            }
            RvEdit *edit = editor->Editor();
            edit->setFocus();
            edit->moveCursor(QTextCursor::End);
            QTest::keyClick(edit, Qt::Key_Return);
            TypeText(edit, line);
            editor->SaveAction()->trigger();
            ran = true;
            editor->close();
        });
        QWidget *viewport = rich->View()->viewport();
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &click);
        QCoreApplication::sendPostedEvents(rich);
        QApplication::processEvents();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(rich->GetValue().toString().contains(line));
        return KindsEdit{alias, QString()};
    }
    if (auto *code = qobject_cast<TZRSynControl *>(control)) {
        const QString line = QStringLiteral("-- проверка %1").arg(round);
        kindsTypeAtEnd(code->Editor()->Editor, line);
        return KindsEdit{alias, code->GetValue().toString()};
    }
    auto *attribute = qobject_cast<TZRAttributeControl *>(control);
    if (!attribute)
        return std::nullopt;
    QWidget *inner = attribute->Control();
    QWidget *editor = nullptr;
    if (qobject_cast<QLineEdit *>(inner) || qobject_cast<QPlainTextEdit *>(inner))
        editor = inner;
    else if (inner && (inner->inherits("TQELSpinEdit") || inner->inherits("TZRMRUEdit")))
        editor = inner->findChild<QLineEdit *>();
    if (!editor || (qobject_cast<QLineEdit *>(editor) && qobject_cast<QLineEdit *>(editor)->isReadOnly()))
        return std::nullopt;
    QString typed;
    switch (attribute->DataType) {
    case btString:
    case btText:
        typed = QStringLiteral("Значение %1 %2").arg(cls).arg(round);
        break;
    case btDate: {
        QChar sep = u'.';
        if (auto *standard = qobject_cast<TZRStandardDateControl *>(attribute))
            sep = standard->DateSeparator();
        typed = QStringList{QString::number(10 + round), QStringLiteral("04"), QStringLiteral("2026")}.join(sep);
        break;
    }
    case btInt:
    case btFloat:
        typed = QString::number(500 + round);
        break;
    default:
        return std::nullopt;
    }
    QTest::mouseClick(editor, Qt::LeftButton);
    editor->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    TypeText(editor, typed);
    QApplication::processEvents();
    if (!attribute->GetModified()) {
        ADD_FAILURE() << "typing changed nothing in " << alias.toStdString() << " (" << cls.toStdString() << ")";
        return std::nullopt;
    }
    // What the editor took of the keys (a control may take fewer characters than were typed); a date is
    // stored in the document's own form.
    if (attribute->DataType == btDate)
        return KindsEdit{alias, QString()};
    const QString took = attribute->GetValue().toString();
    EXPECT_TRUE(typed.startsWith(took) && !took.isEmpty()) << took.toStdString();
    return KindsEdit{alias, took};
}

} // namespace

TEST_F(CardSave, EveryControlKindOfTheDemoCardsKeepsWhatTheUserSetThroughASaveAndAReopen)
{
    KindsFiles files;
    ASSERT_TRUE(files.dir.isValid());
    // The administrator's own connection: it finds the demo's instances by their first names and gives
    // each instance back as it was once its round is over.
    qv::data::Connection admin;
    admin.setConnectionString(qvtest::database().connectionString());
    admin.open();
    // Each card with the list it opens from (none: the program opens it from a link, as a linked
    // control or an "id:" link does) and its instance: by name, or the first of its type.
    const struct {
        const char *list, *type, *instance;
    } cards[] = {
        {"Авторы", "Author", "Петров Сергей Николаевич"},
        {"Статьи", "Article", "Городские новости недели"},
        {"Рубрики", "Rubric", "Наука"},
        {"Рукописи (элементы карточек)", "CardLists", "Рукопись о телескопах"},
        {"Выпуски (таблица запроса)", "CardQuery", nullptr},
        {"Фотоальбомы", "CardAlbum", "Летний альбом"},
        {"Подборки статей", "CardArticleSet", "Наука и космос"},
        {"Стили текста", "Style", "Основной стиль"},
        {nullptr, "CardExternal", "Отчёт о статьях"},
        {nullptr, "CardPicture", "Восход (JPEG)"},
        {nullptr, "CardIllustration", "Восход над озером"},
        {nullptr, "CardRemote", nullptr},
    };
    QSet<QString> kinds;
    int round = 0;
    for (const auto &c : cards) {
        SCOPED_TRACE(c.type);
        BoxAnswers boxes({}, mrYes);
        ++round;
        const int type = DemoValue(db(), "select IdBaseType from MD_BaseTypes where BaseTypeAlias = :a", {QString::fromLatin1(c.type)}).toInt();
        ASSERT_GT(type, 0) << c.type;
        // By the name the demo gave it, which an earlier test may have changed since.
        const int id = c.instance ? DemoValue(admin, "select coalesce((select min(IdInstance) from MD_Instances where IdBaseType = :t "
                                                     "and InstanceName = :n), (select min(v.IdInstance) from MD_InstanceVersions v "
                                                     "join MD_Instances i on i.IdInstance = v.IdInstance where i.IdBaseType = :t "
                                                     "and v.InstanceName = :n))",
                                              {type, QString::fromUtf8(c.instance), type, QString::fromUtf8(c.instance)})
                                        .toInt()
                                  : DemoValue(db(), "select min(IdInstance) from MD_Instances where IdBaseType = :t", {type}).toInt();
        ASSERT_GT(id, 0) << c.type;
        // A version of the instance as it is, to give it back afterwards for the tests that follow.
        const int version = DemoValue(admin, "select qv_instance_new_version(:i)", {id}).toInt();
        ASSERT_GT(version, 0);
        TfmMetaData *list = c.list ? openList(QString::fromUtf8(c.list)) : nullptr;
        if (c.list) {
            ASSERT_NE(list, nullptr);
        }
        const auto open = [&]() -> TfrmInstanceCard * {
            if (list)
                return openCard(list, id);
            TfrmInstanceCard *card = nullptr;
            const qvtest::CardVariableScope cardScope(card);
            EXPECT_EQ(OpenInstanceCard(id, type, false, [](bool, bool) { return true; }, nullptr, &card), id);
            if (card)
                card->HostWindow()->resize(900, 700);
            QApplication::processEvents();
            return card;
        };
        TfrmInstanceCard *card = open();
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->DefaultLayout);
        const QMap<QString, QString> before = kindsStored(type, id);

        QMap<QString, QString> expected;
        QStringList same;
        QList<std::function<void()>> checks;
        for (TZRBaseControl *control : card->Controls) {
            if (control->GetReadOnly())
                continue;
            SCOPED_TRACE(control->metaObject()->className());
            const std::optional<KindsEdit> edit = kindsEdit(control, files, round);
            if (!edit)
                continue;
            EXPECT_TRUE(card->Modified) << control->metaObject()->className();
            kinds << QString::fromLatin1(control->metaObject()->className());
            expected[edit->alias] = edit->expected;
            if (!edit->differs)
                same << edit->alias;
            if (edit->check)
                checks << edit->check;
        }
        // The instance's name follows the type's first string attribute where the user changed that.
        const QString naming = DemoValue(db(), "select BaseAttribAlias from MD_BaseAttribs where IdBaseType = :t and DataKind = 6 "
                                               "order by Ordinal, IdBaseAttrib limit 1",
                                         {type})
                                   .toString();
        if (!naming.isEmpty() && expected.contains(naming))
            expected[QStringLiteral("(name)")] = expected.value(naming);
        // The image map's editor writes the map control: it is changed although nobody typed into it.
        for (TZRBaseControl *control : card->Controls)
            if (auto *map = qobject_cast<TZRImageMapControl *>(control); map && map->ImageMapControl())
                expected[map->ImageMapControl()->GetAttribAlias()] = map->ImageMapControl()->GetStringValue();
        QMap<QString, QString> shown;
        for (TZRBaseControl *control : card->Controls)
            shown[control->GetAttribAlias()] = kindsShown(control);
        EXPECT_FALSE(expected.isEmpty());
        qvtest::saveScreenshot(card->HostWindow(), QStringLiteral("cardkinds-%1").arg(QString::fromLatin1(c.type)));
        closeWithOk(card);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

        // Opened again: every control shows what it showed before OK.
        card = open();
        ASSERT_NE(card, nullptr);
        for (TZRBaseControl *control : card->Controls) {
            EXPECT_EQ(kindsShown(control).toStdString(), shown.value(control->GetAttribAlias()).toStdString())
                << control->GetAttribAlias().toStdString();
        }
        clickCardButton(card, QStringLiteral("Отмена"));
        flush();

        // Stored: what the user set where the user set it, the rest as it was.
        const QMap<QString, QString> after = kindsStored(type, id);
        QStringList keys = before.keys() + after.keys();
        keys.removeDuplicates();
        for (const QString &key : std::as_const(keys)) {
            const auto edited = std::find_if(expected.keyBegin(), expected.keyEnd(),
                                             [&](const QString &alias) { return alias.compare(key, Qt::CaseInsensitive) == 0; });
            if (edited == expected.keyEnd()) {
                EXPECT_EQ(after.value(key).toStdString(), before.value(key).toStdString()) << "changed: " << key.toStdString();
                continue;
            }
            const QString want = expected.value(*edited);
            if (!same.contains(*edited)) {
                EXPECT_NE(after.value(key).toStdString(), before.value(key).toStdString()) << "unchanged: " << key.toStdString();
            }
            if (!want.isEmpty()) {
                EXPECT_EQ(after.value(key).toStdString(), want.toStdString()) << key.toStdString();
            }
        }
        for (const std::function<void()> &check : std::as_const(checks))
            check();
        if (list) {
            list->close();
            flush();
        }
        DemoValue(admin, "select return_value from sp_MD_InstanceVersionsRollBack(:v)", {version});
        EXPECT_EQ(kindsStored(type, id), before) << "the instance as it was before";
    }
    // Every kind of control the user edits on these cards was set (labels, buttons and scripts hold no
    // value of their own).
    QStringList covered = kinds.values();
    covered.sort();
    const QStringList all{
        QStringLiteral("TZRBlobControl"),           QStringLiteral("TZRDateControl"),
        QStringLiteral("TZRDerivedComboControl"),   QStringLiteral("TZRDerivedFileControl"),
        QStringLiteral("TZRDerivedGridControl"),    QStringLiteral("TZRDerivedMetadataControl"),
        QStringLiteral("TZRDerivedQueryControl"),   QStringLiteral("TZRDerivedTextControl"),
        QStringLiteral("TZRFlashControl"),          QStringLiteral("TZRImageMapControl"),
        QStringLiteral("TZRMRUControl"),            QStringLiteral("TZRMemoControl"),
        QStringLiteral("TZRNumControl"),            QStringLiteral("TZROLEControl"),
        QStringLiteral("TZRRVStyleControl"),        QStringLiteral("TZRRVXMLControl"),
        QStringLiteral("TZRRemoteDataControl"),     QStringLiteral("TZRSQLSynControl"),
        QStringLiteral("TZRSimpleGraphicControl"),  QStringLiteral("TZRStandardDateControl"),
        QStringLiteral("TZRStandardDerivedControl"), QStringLiteral("TZRStandardTextControl"),
        QStringLiteral("TZRTextControl")};
    EXPECT_EQ(covered, all);
}
