/*
 * Google Test cases that drive the form designer's property editors, both through a property-grid
 * model and by calling their dialogs directly. Each test installs a handler that receives the
 * code, bitmap, connection, collection, file-name, tab-order or image dialog in place of running
 * it, acts on the dialog or on the value, and returns accept or reject. The fixture's TearDown
 * clears every handler so no test sees another's. Class registration runs once per process before
 * the first test. The checks cover which editor a property's type and name select, what each
 * editor shows, how accepted, failing and cancelled dialogs reach setters and the modified count,
 * the collection editor's list operations and files, tab-order listing and reordering, and
 * connection-string round trips.
 */
#include "metadata/designer/designerpropeditors.h"
#include "metadata/designer/tfmconnectionedit.h"
#include "metadata/designer/tfmdesigner.h"
#include "metadata/designer/tfmimageeditor.h"
#include "metadata/designer/tfmtaborder.h"
#include "metadata/designer/tqelcollectioneditor.h"

#include "boxanswers.h"
#include "qvtest.h"

#include "cards/framework/cardcontrolgroups.h"
#include "cards/framework/cardslibrary.h"
#include "cards/card/tfminstancecard.h"
#include "cards/pictures/tqelsimpleimage.h"
#include "cards/buttons/tzrbitbutton.h"
#include "cards/standard/tzrboolcontrol.h"
#include "cards/standard/zrctrls.h"
#include "cards/scripting/zrscript.h"
#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/componentstream.h"
#include "platform/component/formtextreader.h"
#include "platform/component/propertytable.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/image.h"
#include "platform/controls/panel.h"
#include "platform/controls/picture.h"
#include "platform/controls/picturedata.h"
#include "platform/controls/registercontrols.h"
#include "platform/data/connection/connection.h"
#include "platform/data/connection/connectionstring.h"
#include "platform/designer/propertygrid.h"
#include "qel_common/codeeditor/languages/tqelpassynedit.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

// A collection item named by its field, as grid columns are.
class EditorsTestColumn : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(int Width READ width WRITE setWidth)
public:
    explicit EditorsTestColumn(qv::Collection *collection = nullptr) : qv::CollectionItem(collection) {}
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &v) { m_fieldName = v; }
    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    // Falls back to the base name while FieldName is empty, so a freshly added column is listed as
    // "EditorsTestColumn" in the collection editor (the Add check expects this), and a column with
    // FieldName "A" is listed as "A".
    QString displayName() const override { return m_fieldName.isEmpty() ? qv::CollectionItem::displayName() : m_fieldName; }

private:
    QString m_fieldName;
    // Width exists so the inspector-filter test has a second property to hide while FieldName
    // stays visible.
    int m_width = 64;
};

// A panel whose Columns property is a qv::Collection pointer, so DesignerPropType reports it as
// Collection and the inspector gives it the collection editor.
class EditorsTestGrid : public qv::Panel {
    Q_OBJECT
    Q_PROPERTY(qv::Collection *Columns READ columns)
public:
    // The collection is parented to this grid and builds EditorsTestColumn items through its
    // factory; the casts in ColumnsFixture depend on that.
    Q_INVOKABLE explicit EditorsTestGrid(qv::Component *owner = nullptr)
        : qv::Panel(owner),
          m_columns(new qv::Collection(EditorsTestColumn::staticMetaObject,
                                       qv::Collection::factoryOf<EditorsTestColumn>(), this))
    {
    }
    qv::Collection *columns() const { return m_columns; }

private:
    // Owned through the QObject parent; with no WRITE accessor, Columns can only be edited item by
    // item.
    qv::Collection *m_columns;
};

namespace {

void editorsRegister()
{
    // SetUp calls this before every test; the static flag makes the registration calls below run
    // only on the first call in the process.
    static bool done = false;
    if (done)
        return;
    done = true;
    qv::registerControlClasses();
    RegisterCardsLibrary();
    RegisterStandardControls();
    RegisterPascalScript();
    RegisterCardControlGroups();
    RegisterInstanceCardWindows();
}

class DesignerEditors : public ::testing::Test {
protected:
    void SetUp() override { editorsRegister(); }
    // Resets every dialog hook a test may have set, so a handler capturing a finished test's
    // locals by reference is never called afterwards.
    void TearDown() override
    {
        SetDesignerCodeDialogHandler({});
        SetDesignerBitmapDialogHandler({});
        SetDesignerConnectionDialogHandler({});
        SetCollectionEditorExecHandler({});
        SetCollectionFileNameHandler({});
        SetTabOrderExecHandler({});
        SetImageEditorExecHandler({});
    }
};

// Looks the property up in the class's property table. A missing name is recorded as a test
// failure that carries the name, rather than ending the test at this point.
const qv::PropertyEntry &entryOf(const QMetaObject &meta, const char *name)
{
    const qv::PropertyEntry *entry = qv::PropertyTable::of(meta).find(QString::fromLatin1(name));
    EXPECT_NE(entry, nullptr) << name;
    return *entry;
}

// An inspector model over one object with the designer's editors.
struct EditorsModel {
    // Gets DesignerEditorHook, so its rows use the designer's editors; errors collects what its
    // error hook reports, and modified counts the modified signals. The tests use that count to
    // check that an accepted dialog writes exactly once and that a cancelled one writes nothing.
    qv::PropertyGridModel model;
    QStringList errors;
    int modified = 0;
    explicit EditorsModel(QObject *object)
    {
        model.setEditorHook(DesignerEditorHook());
        model.setErrorHook([this](const QString &message) { errors << message; });
        QObject::connect(&model, &qv::PropertyGridModel::modified, [this] { ++modified; });
        model.setObjects({object});
    }
    // Returns column 1 of the row found by the property path; data() and runPlugin are queried on
    // that index.
    QModelIndex row(const char *path) const { return model.indexOfPath(QString::fromLatin1(path), 1); }
};

// ChooseDesignerEditor filters on the type first, then on the exact, case-sensitive name. "Script"
// gets the Pascal editor but "script" does not, and ConnectionString gets the connection editor
// only as a plain String. ChangeSQL goes to Pascal, not SQL, and WideStrings use only the wide SQL
// editor.
TEST_F(DesignerEditors, EditorChoiceByTypeThenName)
{
    using T = TDesignerPropType;
    using K = TDesignerEditorKind;
    const struct {
        T type;
        const char *name;
        K kind;
    } cases[] = {
        {T::Picture, "Picture", K::Picture},
        {T::Picture, "ChangeHandler", K::Picture},
        {T::Bitmap, "Glyph", K::Graphic},
        {T::Collection, "Columns", K::Collection},
        {T::Strings, "ChangeHandler", K::PasSyntax},
        {T::Strings, "ChangeProps", K::PasSyntax},
        {T::Strings, "Script", K::PasSyntax},
        {T::Strings, "script", K::Default},
        {T::Strings, "ChangeSQL", K::PasSyntax},
        {T::Strings, "SQLText", K::SQLSyntax},
        {T::Strings, "SourceSQL", K::SQLSyntax},
        {T::Strings, "Sql", K::Default},
        {T::Strings, "Items", K::Default},
        {T::WideStrings, "SQL", K::WideSQLSyntax},
        {T::WideStrings, "Items", K::Default},
        {T::WideStrings, "ChangeHandler", K::Default},
        {T::String, "ConnectionString", K::Connection},
        {T::String, "connectionString", K::Default},
        {T::String, "Caption", K::Default},
        {T::Strings, "ConnectionString", K::Default},
        {T::Other, "ConnectionString", K::Default},
        {T::Other, "SQL", K::Default},
    };
    // A failing case reports its name and numeric type.
    for (const auto &c : cases)
        EXPECT_EQ(ChooseDesignerEditor(c.type, QString::fromLatin1(c.name)), c.kind) << c.name << int(c.type);

    // What the real properties are.
    EXPECT_EQ(DesignerPropType(entryOf(qv::Image::staticMetaObject, "Picture")), T::Picture);
    EXPECT_EQ(DesignerPropType(entryOf(TZRBitButton::staticMetaObject, "Glyph")), T::Bitmap);
    EXPECT_EQ(DesignerPropType(entryOf(EditorsTestGrid::staticMetaObject, "Columns")), T::Collection);
    EXPECT_EQ(DesignerPropType(entryOf(TZRBoolControl::staticMetaObject, "ChangeHandler")), T::Strings);
    EXPECT_EQ(DesignerPropType(entryOf(qv::data::Connection::staticMetaObject, "ConnectionString")), T::String);
    EXPECT_EQ(DesignerPropType(entryOf(qv::Panel::staticMetaObject, "Font")), T::Other);
    EXPECT_EQ(DesignerPropType(entryOf(qv::Panel::staticMetaObject, "Width")), T::Other);
}

// Each editor kind is checked for its shown text and its attribute flags. Only the script kinds
// allow several selected objects along with read-only text, and Connection is the one dialog
// editor whose text can still be typed.
TEST_F(DesignerEditors, EachEditorsTextAndAttributes)
{
    using A = qv::PropertyEditorPlugin;
    qv::Panel root;
    auto *check = new TZRBoolControl(&root);
    EditorsModel m(check);
    // A context with a fixed Caption entry and value "x" that refuses writes, so whatever an
    // editor shows comes from the editor itself. The Collection and Connection editors show an
    // empty string even though the value is "x".
    struct NoContext final : qv::PropertyEditContext {
        QList<QObject *> list;
        const QList<QObject *> &objects() const override { return list; }
        const qv::PropertyEntry &entry() const override { return entryOf(qv::Panel::staticMetaObject, "Caption"); }
        QString propertyName() const override { return QStringLiteral("Caption"); }
        QVariant value() const override { return QStringLiteral("x"); }
        bool setValue(const QVariant &) override { return false; }
        QWidget *dialogParent() const override { return nullptr; }
    } context;
    const struct {
        TDesignerEditorKind kind;
        const char *text;
        A::Attributes attributes;
    } cases[] = {
        {TDesignerEditorKind::Picture, "(Изображение)", A::DialogButton | A::ReadOnlyText},
        {TDesignerEditorKind::Graphic, "(Изображение)", A::DialogButton | A::ReadOnlyText},
        {TDesignerEditorKind::Collection, "", A::DialogButton | A::ReadOnlyText},
        {TDesignerEditorKind::PasSyntax, "(Pascal скрипт)", A::DialogButton | A::MultiSelect | A::ReadOnlyText},
        {TDesignerEditorKind::SQLSyntax, "(SQL скрипт)", A::DialogButton | A::MultiSelect | A::ReadOnlyText},
        {TDesignerEditorKind::WideSQLSyntax, "(SQL скрипт)", A::DialogButton | A::MultiSelect | A::ReadOnlyText},
        {TDesignerEditorKind::Connection, "", A::DialogButton | A::MultiSelect},
    };
    for (const auto &c : cases) {
        std::unique_ptr<A> editor = CreateDesignerEditor(c.kind);
        ASSERT_TRUE(editor) << int(c.kind);
        EXPECT_EQ(editor->displayText(context), QString::fromUtf8(c.text)) << int(c.kind);
        EXPECT_EQ(editor->attributes(), c.attributes) << int(c.kind);
    }
    // Default means the grid's ordinary editing, so no plugin object is created.
    EXPECT_FALSE(CreateDesignerEditor(TDesignerEditorKind::Default));
    // In the inspector: the script row shows its text and keeps it from being typed over.
    const QModelIndex handler = m.row("ChangeHandler");
    ASSERT_TRUE(handler.isValid());
    EXPECT_EQ(m.model.data(handler).toString(), QStringLiteral("(Pascal скрипт)"));
    EXPECT_TRUE(m.model.data(handler, qv::PropertyGridModel::ReadOnlyTextRole).toBool());
    EXPECT_TRUE(m.model.data(handler, qv::PropertyGridModel::DialogRole).toBool());
}

TEST_F(DesignerEditors, AScriptEditedInTheDialogReachesTheSetter)
{
    qv::Panel root;
    auto *check = new TZRBoolControl(&root);
    check->setName(QStringLiteral("zrCheck"));
    EditorsModel m(check);
    const QMetaObject *usedClass = nullptr;
    QStringList offered;
    QStringList next = {QStringLiteral("begin"), QStringLiteral("end.")};
    // The handler is given the syntax editor class the dialog would use and the current lines. It
    // replaces the lines and returns true to accept, so the property starts empty and afterwards
    // holds begin/end.
    SetDesignerCodeDialogHandler([&](const QMetaObject &editorClass, QStringList &lines) {
        usedClass = &editorClass;
        offered = lines;
        lines = next;
        return true;
    });
    ASSERT_TRUE(m.model.runPlugin(m.row("ChangeHandler")));
    EXPECT_EQ(usedClass, &TQELPasSynEdit::staticMetaObject);
    EXPECT_TRUE(offered.isEmpty());
    // One accepted dialog sets the value and raises modified exactly once, with nothing sent to
    // the error hook.
    EXPECT_EQ(check->ChangeHandler(), next);
    EXPECT_EQ(m.modified, 1);
    EXPECT_TRUE(m.errors.isEmpty()) << m.errors.join(u'\n').toStdString();

    // A handler that does not compile: the setter keeps it and the compile message is shown.
    BoxAnswers boxes;
    next = {QStringLiteral("begin"), QStringLiteral("  x := ;"), QStringLiteral("end.")};
    ASSERT_TRUE(m.model.runPlugin(m.row("ChangeHandler")));
    // The second run is offered the previously accepted lines, so the dialog opens on what the
    // property currently holds.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("begin"), QStringLiteral("end.")}));
    ASSERT_EQ(boxes.kinds, (QList<MessageBoxKind>{MessageBoxKind::Warning})) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(boxes.texts.front().startsWith(QStringLiteral("Ошибка компиляции:"))) << boxes.texts.front().toStdString();
    // The lines are stored even though they fail to compile; the only effect of the failure is the
    // single warning box, and modified still goes from 1 to 2.
    EXPECT_EQ(check->ChangeHandler(), next);
    EXPECT_EQ(m.modified, 2);

    // Cancel leaves everything alone.
    SetDesignerCodeDialogHandler([](const QMetaObject &, QStringList &lines) {
        lines = QStringList{QStringLiteral("lost")};
        return false;
    });
    ASSERT_TRUE(m.model.runPlugin(m.row("ChangeHandler")));
    EXPECT_EQ(check->ChangeHandler(), next);
    EXPECT_EQ(m.modified, 2);
}

TEST_F(DesignerEditors, PicturesAndGlyphsTakeTheDialogsBitmap)
{
    qv::Panel root;
    auto *image = new qv::Image(&root);
    auto *button = new TZRBitButton(&root);
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    QSize offered;
    // The handler sees the current bitmap and replaces it with a 4x3 red image. The first call
    // sees a null image, whose size is empty.
    SetDesignerBitmapDialogHandler([&](QImage &bitmap) {
        offered = bitmap.size();
        bitmap = red;
        return true;
    });
    EditorsModel pictures(image);
    ASSERT_TRUE(pictures.model.runPlugin(pictures.row("Picture")));
    EXPECT_TRUE(offered.isEmpty());
    // Accepting stores the result as a TBitmap graphic of the dialog's size, shows the placeholder
    // text and raises modified once.
    EXPECT_EQ(image->picture()->graphicClassName(), QStringLiteral("TBitmap"));
    EXPECT_EQ(qv::PictureData::image(image->picture()->data()).size(), QSize(4, 3));
    EXPECT_EQ(pictures.model.data(pictures.row("Picture")).toString(), QStringLiteral("(Изображение)"));
    EXPECT_EQ(pictures.modified, 1);
    ASSERT_TRUE(pictures.model.runPlugin(pictures.row("Picture")));
    EXPECT_EQ(offered, QSize(4, 3)); // the dialog opens on the picture it holds

    // Glyph properties go through the same bitmap handler and store the 4x3 image as glyph data.
    EditorsModel glyphs(button);
    ASSERT_TRUE(glyphs.model.runPlugin(glyphs.row("Glyph")));
    EXPECT_EQ(qv::PictureData::glyphImage(button->Glyph()->data()).size(), QSize(4, 3));
    EXPECT_EQ(glyphs.modified, 1);
}

TEST_F(DesignerEditors, PictureDialogHoldsTheImageFrameSetUpForTheDesigner)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QImage shown;
    // Receives the image editor before it runs, checks how its frame is configured for designer
    // use, and returns the dialog code that EditBitmapDialog acts on.
    SetImageEditorExecHandler([&](TfmImageEditor &editor) {
        auto *frame = qobject_cast<TQELSimpleImage *>(editor.Frame);
        EXPECT_NE(frame, nullptr);
        if (frame) {
            EXPECT_EQ(frame->JpegQuality(), 80);
            EXPECT_EQ(frame->StoreFormat(), TQELSimpleImage::isfFileDefault);
            EXPECT_EQ(int(frame->ImageOptions()), TQELSimpleImage::AllImageOptions);
            EXPECT_FALSE(frame->ReadOnly());
        }
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Изображение"));
        shown = editor.GetBitmap();
        editor.resize(520, 420);
        editor.show();
        QTest::qWait(50);
        qvtest::saveScreenshot(&editor, QStringLiteral("designer-picture-dialog"));
        // Clearing the original in the dialog and accepting writes a null image back to the
        // caller.
        editor.AssignOriginal(QImage());
        return int(QDialog::Accepted);
    });
    QImage edited = picture;
    EXPECT_TRUE(EditBitmapDialog(edited));
    EXPECT_EQ(shown.size(), QSize(40, 30));
    EXPECT_TRUE(edited.isNull()); // cleared in the dialog

    // The same clearing, followed by a reject, leaves the caller's image as it was.
    SetImageEditorExecHandler([](TfmImageEditor &editor) {
        editor.AssignOriginal(QImage());
        return int(QDialog::Rejected);
    });
    edited = picture;
    EXPECT_FALSE(EditBitmapDialog(edited));
    EXPECT_EQ(edited, picture);
}

// A grid with the columns A..E in a root.
struct ColumnsFixture {
    qv::Panel root;
    EditorsTestGrid *grid = new EditorsTestGrid(&root);
    // QPointers become null when a column is destroyed, which is how the delete check tells
    // removed items apart.
    QList<QPointer<EditorsTestColumn>> columns;
    ColumnsFixture()
    {
        root.setName(QStringLiteral("pRoot"));
        grid->setName(QStringLiteral("Grid1"));
        for (const char *name : {"A", "B", "C", "D", "E"}) {
            // add() returns the base item type; the static_cast relies on the grid's collection
            // factory creating EditorsTestColumn.
            auto *column = static_cast<EditorsTestColumn *>(grid->columns()->add());
            column->setFieldName(QString::fromLatin1(name));
            columns << column;
        }
    }
    // Display names in the collection's current item order, used to compare the collection itself
    // with the editor's list.
    QStringList names() const
    {
        QStringList result;
        for (qv::CollectionItem *item : grid->columns()->items())
            result << item->displayName();
        return result;
    }
};

// List-widget texts from top to bottom.
QStringList editorRows(const TQELCollectionEditor &editor)
{
    QStringList rows;
    for (int i = 0; i < editor.lvItems->count(); ++i)
        rows << editor.lvItems->item(i)->text();
    return rows;
}

// Clears and then selects exactly the given rows. The selection decides which buttons are enabled
// and which items the editor's inspector shows.
void editorSelect(TQELCollectionEditor &editor, QList<int> rows)
{
    editor.lvItems->clearSelection();
    for (int row : rows)
        editor.lvItems->item(row)->setSelected(true);
}

TEST_F(DesignerEditors, CollectionEditorDeletesMovesAndRenames)
{
    ColumnsFixture f;
    bool ran = false;
    // Runs in place of the editor's exec with the dialog already filled. Through the inspector,
    // load and save are available; selection starts on the first row.
    SetCollectionEditorExecHandler([&](TQELCollectionEditor &editor) {
        ran = true;
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Columns"));
        EXPECT_FALSE(editor.btLoad->isHidden());
        EXPECT_FALSE(editor.btSave->isHidden());
        EXPECT_EQ(editorRows(editor), (QStringList{"A", "B", "C", "D", "E"}));
        EXPECT_TRUE(editor.lvItems->item(0)->isSelected());
        // Up is not offered for the first item, down not for the last.
        EXPECT_FALSE(editor.btUp->isEnabled());
        EXPECT_TRUE(editor.btDown->isEnabled());
        editorSelect(editor, {4});
        EXPECT_TRUE(editor.btUp->isEnabled());
        EXPECT_FALSE(editor.btDown->isEnabled());
        EXPECT_EQ(editor.Inspector->objects(), (QList<QObject *>{f.columns[4].data()}));

        // Rows 1, 2 and 4 are B, C and E. Deleting them leaves A and D in both the list and the
        // collection and destroys the three items.
        editorSelect(editor, {1, 2, 4});
        EXPECT_EQ(editor.Inspector->objects().size(), 3);
        editor.Delete();
        EXPECT_EQ(editorRows(editor), (QStringList{"A", "D"}));
        EXPECT_EQ(f.names(), (QStringList{"A", "D"}));
        EXPECT_TRUE(f.columns[1].isNull() && f.columns[2].isNull() && f.columns[4].isNull());
        EXPECT_FALSE(editor.btDelete->isEnabled());

        // Moving row 1 (D) up gives D, A and the selection follows to row 0; moving down restores
        // A, D with row 1 selected.
        editorSelect(editor, {1});
        editor.MoveUp();
        EXPECT_EQ(f.names(), (QStringList{"D", "A"}));
        EXPECT_TRUE(editor.lvItems->item(0)->isSelected());
        editor.MoveDown();
        EXPECT_EQ(f.names(), (QStringList{"A", "D"}));
        EXPECT_TRUE(editor.lvItems->item(1)->isSelected());

        // Add appends one unnamed column, selects only that column and lists it under the base
        // display name.
        editor.Add();
        EXPECT_EQ(editor.lvItems->count(), 3);
        EXPECT_EQ(editor.lvItems->selectedItems(), (QList<QListWidgetItem *>{editor.lvItems->item(2)}));
        EXPECT_EQ(editor.lvItems->item(2)->text(), QStringLiteral("EditorsTestColumn"));
        // A name typed in the inspector shows in the list.
        qv::PropertyGridModel *model = editor.Inspector->model();
        // Setting FieldName through the editor's inspector renames the list row right away.
        EXPECT_TRUE(model->setValueText(model->indexOfPath(QStringLiteral("FieldName"), 1), QStringLiteral("Новый")));
        EXPECT_EQ(editorRows(editor), (QStringList{"A", "D", "Новый"}));

        editor.resize(560, 360);
        editor.show();
        QTest::qWait(50);
        qvtest::saveScreenshot(&editor, QStringLiteral("designer-collection-editor"));
    });
    EditorsModel m(f.grid);
    ASSERT_TRUE(m.model.runPlugin(m.row("Columns")));
    EXPECT_TRUE(ran);
    // The collection keeps the edits after the editor closes, and the single run raises modified
    // once.
    EXPECT_EQ(f.names(), (QStringList{"A", "D", "Новый"}));
    EXPECT_EQ(m.modified, 1);

    // Without file methods the file buttons are hidden; nothing changed, nothing reported.
    SetCollectionEditorExecHandler([](TQELCollectionEditor &editor) {
        EXPECT_TRUE(editor.btLoad->isHidden());
        EXPECT_TRUE(editor.btSave->isHidden());
    });
    EditCollection(QStringLiteral("x"), f.grid->columns(), {}, {});
    // An editor closed without any change raises no modified signal, so the count stays at 1.
    SetCollectionEditorExecHandler([](TQELCollectionEditor &) {});
    ASSERT_TRUE(m.model.runPlugin(m.row("Columns")));
    EXPECT_EQ(m.modified, 1);
}

TEST_F(DesignerEditors, CollectionEditorsInspectorFollowsTheDesignersRules)
{
    ColumnsFixture f;
    qv::PropertyGrid designerInspector;
    // Hides Width and resolves component names against the fixture root; the collection editor's
    // inspector should take both hooks from ActiveDesignerInspector.
    designerInspector.setFilterHook([](QObject *, const QString &property) { return property != QLatin1String("Width"); });
    designerInspector.setLookupHook([&f](const QString &name) -> QObject * { return f.root.findComponent(name); });
    // ActiveDesignerInspector is a global, so its value is saved here and restored at the end of
    // the test.
    qv::PropertyGrid *saved = ActiveDesignerInspector;
    bool ran = false;
    SetCollectionEditorExecHandler([&](TQELCollectionEditor &editor) {
        ran = true;
        qv::PropertyGridModel *model = editor.Inspector->model();
        EXPECT_TRUE(model->indexOfPath(QStringLiteral("FieldName")).isValid());
        EXPECT_FALSE(model->indexOfPath(QStringLiteral("Width")).isValid());
        EXPECT_EQ(model->lookupHook()(QStringLiteral("Grid1")), f.grid);
    });
    ActiveDesignerInspector = &designerInspector;
    EditCollection(QStringLiteral("Columns"), f.grid->columns(), {}, {});
    // Cleared so the next EditCollection runs with no designer and its inspector shows every
    // property, Width included.
    ActiveDesignerInspector = nullptr;
    EXPECT_TRUE(ran);
    // Without a designer every property shows.
    SetCollectionEditorExecHandler([](TQELCollectionEditor &editor) {
        EXPECT_TRUE(editor.Inspector->model()->indexOfPath(QStringLiteral("Width")).isValid());
    });
    EditCollection(QStringLiteral("Columns"), f.grid->columns(), {}, {});
    ActiveDesignerInspector = saved;
}

TEST_F(DesignerEditors, CollectionFilesSaveLoadAndBadFilesKeepTheItems)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("columns.dat"));
    const QString bad = dir.filePath(QStringLiteral("bad.dat"));
    QString chosen;
    bool saving = false;
    // The handler receives whether a save or a load is asking and returns the path in chosen; an
    // empty path means the user cancelled.
    SetCollectionFileNameHandler([&](bool Save) {
        saving = Save;
        return chosen;
    });
    ColumnsFixture source;
    chosen = good;
    SaveCollectionToFile(*source.grid->columns());
    EXPECT_TRUE(saving);
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.at(0), char(14)); // the collection marker
    {
        QFile broken(bad);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // The file minus its last three bytes, so reading it fails partway through.
        broken.write(bytes.left(bytes.size() - 3));
    }

    ColumnsFixture target;
    // Target starts with one unnamed column, so a failed load can be seen to leave the existing
    // items alone.
    target.grid->columns()->clear();
    target.grid->columns()->add();
    BoxAnswers boxes;
    SetCollectionEditorExecHandler([&](TQELCollectionEditor &editor) {
        // A bad file raises one error box and keeps the unnamed column. A cancelled choice changes
        // nothing and raises no box, which is why the total is still 1 at the end. The good file
        // replaces the items with A to E.
        chosen = bad;
        editor.Load();
        EXPECT_FALSE(saving);
        EXPECT_EQ(boxes.kinds, (QList<MessageBoxKind>{MessageBoxKind::Error}));
        EXPECT_EQ(editorRows(editor), (QStringList{"EditorsTestColumn"}));
        chosen = QString(); // cancelled
        editor.Load();
        EXPECT_EQ(editor.lvItems->count(), 1);
        chosen = good;
        editor.Load();
        EXPECT_EQ(editorRows(editor), (QStringList{"A", "B", "C", "D", "E"}));
    });
    // Passing the save and load functions lets Load go through SetCollectionFileNameHandler.
    EditCollection(QStringLiteral("Columns"), target.grid->columns(), &SaveCollectionToFile, &LoadCollectionFromFile);
    EXPECT_EQ(target.names(), source.names());
    EXPECT_EQ(boxes.kinds.size(), 1);
}

// A root with a label, a check box on top and a panel holding two check boxes.
const char *const kTabOrderLayout = R"(object pRoot: TPanel
  Width = 400
  Height = 300
  object Label1: TLabel
    Left = 8
    Top = 200
    Width = 60
    Height = 16
    Caption = 'Подпись'
  end
  object Panel1: TPanel
    Left = 8
    Top = 40
    Width = 200
    Height = 100
    Caption = 'Группа'
    TabOrder = 1
    object cbA: TCheckBox
      Left = 8
      Top = 50
      Width = 80
      Height = 20
      Caption = 'Первый'
      TabOrder = 0
    end
    object cbB: TCheckBox
      Left = 8
      Top = 10
      Width = 80
      Height = 20
      TabOrder = 1
    end
  end
  object cbTop: TCheckBox
    Left = 8
    Top = 8
    Width = 80
    Height = 20
    Caption = 'Верх'
    TabOrder = 0
  end
end
)";

// Depth-first texts of the tree, each level indented two more spaces than its parent.
QStringList treeTexts(QTreeWidgetItem *parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i) {
        texts << parent->child(i)->text(0);
        for (const QString &child : treeTexts(parent->child(i)))
            texts << QStringLiteral("  ") + child;
    }
    return texts;
}

TEST_F(DesignerEditors, TabOrderListsWindowedControlsAndReorders)
{
    qv::Panel root;
    qv::FormTextReader::read(root, QString::fromUtf8(kTabOrderLayout));
    // Finds a named component and returns it as a windowed control, or null.
    auto control = [&](const char *name) { return qobject_cast<qv::WinControl *>(root.findComponent(QString::fromLatin1(name))); };

    TfmTabOrder dialog;
    // Fill lists only windowed controls, so Label1 is left out. They appear in tab order: cbTop
    // (0) before Panel1 (1), and cbA (0) before cbB (1). A control with a caption shows as
    // "caption {name: class}", and cbB, with no caption, shows as just "name: class".
    dialog.Fill(&root);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Порядок элементов управления"));
    EXPECT_EQ(treeTexts(dialog.tvControls->invisibleRootItem()),
              (QStringList{QStringLiteral("Верх {cbTop: TCheckBox}"), QStringLiteral("Группа {Panel1: TPanel}"),
                           QStringLiteral("  Первый {cbA: TCheckBox}"), QStringLiteral("  cbB: TCheckBox")}));
    EXPECT_FALSE(dialog.Apply()); // nothing moved

    // AutoOrder sorts each level by position: cbB at Top 10 comes before cbA at Top 50, while
    // cbTop at Top 8 already comes before Panel1 at Top 40.
    dialog.AutoOrder();
    EXPECT_EQ(treeTexts(dialog.tvControls->invisibleRootItem()),
              (QStringList{QStringLiteral("Верх {cbTop: TCheckBox}"), QStringLiteral("Группа {Panel1: TPanel}"),
                           QStringLiteral("  cbB: TCheckBox"), QStringLiteral("  Первый {cbA: TCheckBox}")}));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.tvControls->setFocus();
    dialog.tvControls->setCurrentItem(dialog.tvControls->topLevelItem(0));
    EXPECT_FALSE(dialog.btUp->isEnabled());
    EXPECT_TRUE(dialog.btDown->isEnabled());
    // Ctrl+Down moves the current item down one place and it stays current, so cbTop becomes the
    // second item. Up is then enabled and Down is not.
    QTest::keyClick(dialog.tvControls, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(dialog.tvControls->currentItem()->text(0), QStringLiteral("Верх {cbTop: TCheckBox}"));
    EXPECT_EQ(dialog.tvControls->indexOfTopLevelItem(dialog.tvControls->currentItem()), 1);
    EXPECT_TRUE(dialog.btUp->isEnabled());
    EXPECT_FALSE(dialog.btDown->isEnabled());
    QTest::keyClick(dialog.tvControls, Qt::Key_Down, Qt::ControlModifier); // not offered: stays
    EXPECT_EQ(dialog.tvControls->indexOfTopLevelItem(dialog.tvControls->currentItem()), 1);

    // Apply writes each item's index within its level as its tab order, then returns true. Calling
    // it again returns false because nothing has changed since.
    EXPECT_TRUE(dialog.Apply());
    EXPECT_EQ(control("Panel1")->tabOrder(), 0);
    EXPECT_EQ(control("cbTop")->tabOrder(), 1);
    EXPECT_EQ(control("cbB")->tabOrder(), 0);
    EXPECT_EQ(control("cbA")->tabOrder(), 1);
    EXPECT_FALSE(dialog.Apply());
}

TEST_F(DesignerEditors, CtrlTInTheDesignerOpensTheTabOrder)
{
    TfmDesigner designer;
    designer.resize(1000, 700);
    designer.LoadLayout(QString::fromUtf8(kTabOrderLayout), 0, 0);
    designer.StartDesign();
    designer.SetFields({});
    designer.show();
    QTest::qWait(20);
    int shown = 0;
    // The root's top level has two windowed controls, cbTop and Panel1. Auto-ordering them and
    // accepting applies the order, so cbB ends up with tab order 0.
    SetTabOrderExecHandler([&](TfmTabOrder &dialog) {
        ++shown;
        EXPECT_EQ(dialog.tvControls->topLevelItemCount(), 2);
        dialog.AutoOrder();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(designer.aTabOrder->isEnabled());
    EXPECT_EQ(designer.aTabOrder->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    // Triggering the action opens the dialog once, through the exec handler.
    designer.aTabOrder->trigger();
    EXPECT_EQ(shown, 1);
    auto *cbB = qobject_cast<qv::WinControl *>(designer.pRoot->findComponent(QStringLiteral("cbB")));
    ASSERT_NE(cbB, nullptr);
    EXPECT_EQ(cbB->tabOrder(), 0);
}

TEST_F(DesignerEditors, ConnectionDialogKeepsUnknownKeysAndThePasswordOnlyWhenAllowed)
{
    const QString value = QStringLiteral("Provider=SQLOLEDB;Data Source=srv,1433;Initial Catalog=Pubs;User ID=editor;"
                                         "Password=secret;Application Name=Карточка;Workstation ID=ws7");
    TfmConnectionEdit dialog;
    // The provider, server, database, user and password fields are filled from the string; Save
    // password starts unchecked.
    dialog.SetConnectionString(value);
    EXPECT_EQ(dialog.cbProvider->currentData().toString(), QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(dialog.edServer->text(), QStringLiteral("srv,1433"));
    EXPECT_EQ(dialog.edDatabase->text(), QStringLiteral("Pubs"));
    EXPECT_EQ(dialog.edUser->text(), QStringLiteral("editor"));
    EXPECT_EQ(dialog.edPassword->text(), QStringLiteral("secret"));
    EXPECT_FALSE(dialog.cbSavePassword->isChecked());

    dialog.edDatabase->setText(QStringLiteral("Archive"));
    // With Save password unchecked, the rebuilt string leaves out Password. It carries the edited
    // database and keeps keys the dialog has no field for, such as Application Name and
    // Workstation ID.
    auto without = qv::data::ConnectionString::parse(dialog.ConnectionString());
    EXPECT_FALSE(without.contains(u"Password"));
    EXPECT_EQ(without.value(u"Initial Catalog"), QStringLiteral("Archive"));
    EXPECT_EQ(without.value(u"Application Name"), QStringLiteral("Карточка"));
    EXPECT_EQ(without.value(u"Workstation ID"), QStringLiteral("ws7"));
    EXPECT_EQ(without.value(u"Provider"), QStringLiteral("SQLOLEDB"));

    // With Save password checked, the password is written together with Persist Security
    // Info=True.
    dialog.cbSavePassword->setChecked(true);
    auto with = qv::data::ConnectionString::parse(dialog.ConnectionString());
    EXPECT_EQ(with.value(u"Password"), QStringLiteral("secret"));
    EXPECT_EQ(with.value(u"Persist Security Info"), QStringLiteral("True"));
    EXPECT_EQ(with.value(u"Workstation ID"), QStringLiteral("ws7"));

    // A provider the list does not know stays.
    TfmConnectionEdit other;
    other.SetConnectionString(QStringLiteral("Provider=Other.1;Data Source=x"));
    EXPECT_EQ(qv::data::ConnectionString::parse(other.ConnectionString()).value(u"Provider"), QStringLiteral("Other.1"));

    dialog.show();
    QTest::qWait(20);
    qvtest::saveScreenshot(&dialog, QStringLiteral("designer-connection-dialog"));

    // Cancel keeps the value.
    QString kept = value;
    // Once the modal dialog appears, this edits the server and presses Cancel;
    // EditConnectionString then returns false and leaves the string untouched.
    qvtest::whenModalShown([](QWidget *modal) {
        if (auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("edServer")))
            edit->setText(QStringLiteral("changed"));
        qvtest::clickButton(modal, QStringLiteral("Отмена"));
    });
    EXPECT_FALSE(EditConnectionString(kept));
    EXPECT_EQ(kept, value);

    // Through the inspector: the dialog's result is written, a cancelled dialog writes nothing.
    qv::data::Connection connection;
    connection.setConnectionString(value);
    EditorsModel m(&connection);
    // A rejected dialog writes nothing to the connection, even though the handler changed the
    // text.
    SetDesignerConnectionDialogHandler([](QString &text) {
        text = QStringLiteral("Provider=PostgreSQL;Data Source=db");
        return false;
    });
    ASSERT_TRUE(m.model.runPlugin(m.row("ConnectionString")));
    EXPECT_EQ(connection.connectionString(), value);
    SetDesignerConnectionDialogHandler([](QString &text) {
        text = QStringLiteral("Provider=PostgreSQL;Data Source=db");
        return true;
    });
    ASSERT_TRUE(m.model.runPlugin(m.row("ConnectionString")));
    EXPECT_EQ(connection.connectionString(), QStringLiteral("Provider=PostgreSQL;Data Source=db"));
}

// The author's card as the demo stores it.
QString authorDemoLayout()
{
    // Reads the demo SQL script. An empty result makes the next test's startsWith assertion fail.
    QFile file(QStringLiteral(QV_DEMO_DIR "/250_instance_cards.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString sql = QString::fromUtf8(file.readAll());
    const QString start = QStringLiteral("CardControls = '");
    // If the marker is missing, indexOf gives -1, so from is -1 + 16 = 15, which is less than the
    // marker length of 16; the check below catches this.
    const qsizetype from = sql.indexOf(start) + start.size();
    const qsizetype to = sql.indexOf(QStringLiteral("\n',\n  PreviewCardControls"), from);
    if (from < start.size() || to < 0)
        return QString();
    // Keeps the newline before the closing quote (hence the + 1) and turns SQL's doubled
    // apostrophes back into single ones.
    return sql.mid(from, to - from + 1).replace(QStringLiteral("''"), QStringLiteral("'"));
}

TEST_F(DesignerEditors, ScreenshotOfTheTabOrderDialogOverTheAuthorsCard)
{
    const QString layout = authorDemoLayout();
    ASSERT_TRUE(layout.startsWith(QStringLiteral("object pRoot: TPanel")));
    TfmDesigner designer;
    designer.resize(1000, 700);
    BoxAnswers boxes;
    designer.LoadLayout(layout, 600, 420);
    // ReadFailed reports a layout that could not be read; the box texts collected while loading
    // are printed with the failure.
    ASSERT_FALSE(designer.ReadFailed) << boxes.texts.join(u'\n').toStdString();
    designer.StartDesign();
    designer.SetFields({});
    designer.show();
    QTest::qWait(20);
    QStringList texts;
    // Expands the whole tree so every level is captured, then rejects, which leaves the tab order
    // of the demo card unchanged.
    SetTabOrderExecHandler([&](TfmTabOrder &dialog) {
        dialog.resize(520, 460);
        dialog.show();
        dialog.tvControls->expandAll();
        texts = treeTexts(dialog.tvControls->invisibleRootItem());
        QTest::qWait(50);
        qvtest::saveScreenshot(&dialog, QStringLiteral("designer-tab-order-author"));
        return int(QDialog::Rejected);
    });
    designer.aTabOrder->trigger();
    ASSERT_FALSE(texts.isEmpty());
    // Labels are never listed; the memo is, under its tab sheet.
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("TLabel")));
    // Four leading spaces put the memo two levels below the top.
    EXPECT_TRUE(texts.contains(QStringLiteral("    Author.Bio {zrBio: TZRMemoControl}"))) << texts.join(u'\n').toStdString();
}

} // namespace

#include "test_designereditors.moc"
