/*
 * Supplies the card designer's inspector with dialog-based editors for property values.
 * DesignerEditorHook returns a callback that classifies each property with DesignerPropType, maps
 * the type and name to an editor kind with ChooseDesignerEditor, and builds that editor with
 * CreateDesignerEditor, or returns null so the inspector keeps its own. Each editor reads the
 * current value through its PropertyEditContext, opens a dialog and writes back through setValue
 * only when the dialog reports success. The three dialog handlers are process-wide, and a
 * non-empty handler replaces the modal dialog it stands for.
 */
#include "metadata/designer/designerpropeditors.h"

#include "metadata/designer/tfmconnectionedit.h"
#include "metadata/designer/tfmimageeditor.h"
#include "metadata/designer/tqelcollectioneditor.h"

#include "platform/component/collection.h"
#include "platform/component/formtextwriter.h"
#include "platform/component/propertyentry.h"
#include "platform/controls/picture.h"
#include "platform/controls/picturedata.h"
#include "qel_common/codeeditor/editcodedialog.h"
#include "qel_common/codeeditor/languages/tqelpassynedit.h"
#include "qel_common/codeeditor/languages/tqelsqlsynedit.h"

#include <QCoreApplication>
#include <QImage>

namespace {

// A function-local static, created on first use; the matching Set function overwrites it, so a
// handler stays in force for every later edit until it is replaced.
TDesignerCodeDialogHandler &designerCodeDialogHandler()
{
    static TDesignerCodeDialogHandler handler;
    return handler;
}

TDesignerBitmapDialogHandler &designerBitmapDialogHandler()
{
    static TDesignerBitmapDialogHandler handler;
    return handler;
}

TDesignerConnectionDialogHandler &designerConnectionDialogHandler()
{
    static TDesignerConnectionDialogHandler handler;
    return handler;
}

// A non-empty code handler takes the place of the dialog and does not receive the caption.
bool designerEditCode(const QMetaObject &EditorClass, QStringList &Lines, const QString &Caption)
{
    if (designerCodeDialogHandler())
        return designerCodeDialogHandler()(EditorClass, Lines);
    return EditCodeDialog(EditorClass, Lines, Caption);
}

bool designerEditBitmap(QImage &Bitmap)
{
    if (designerBitmapDialogHandler())
        return designerBitmapDialogHandler()(Bitmap);
    return EditBitmapDialog(Bitmap);
}

// Reads the edited sub-object from the first selected object only; the result is null when the
// property holds no picture.
qv::Picture *designerPictureOf(const qv::PropertyEditContext &Context)
{
    return qobject_cast<qv::Picture *>(Context.entry().readObject(Context.objects().front()));
}

} // namespace

// The handler is moved into the process-wide slot; passing an empty function brings the real
// dialog back.
void SetDesignerCodeDialogHandler(TDesignerCodeDialogHandler Handler)
{
    designerCodeDialogHandler() = std::move(Handler);
}

void SetDesignerBitmapDialogHandler(TDesignerBitmapDialogHandler Handler)
{
    designerBitmapDialogHandler() = std::move(Handler);
}

void SetDesignerConnectionDialogHandler(TDesignerConnectionDialogHandler Handler)
{
    designerConnectionDialogHandler() = std::move(Handler);
}

// Only sub-objects whose class derives from the picture class get a picture editor; every other
// sub-object, and every kind not listed, is Other.
TDesignerPropType DesignerPropType(const qv::PropertyEntry &Entry)
{
    switch (Entry.kind()) {
    case qv::PropertyKind::SubObject:
        if (Entry.objectClass() && Entry.objectClass()->inherits(&qv::Picture::staticMetaObject)) {
            // Glyphs hold a bitmap in the picture class (their stored form is the bitmap's).
            return qstrcmp(Entry.name(), "Glyph") == 0 ? TDesignerPropType::Bitmap : TDesignerPropType::Picture;
        }
        return TDesignerPropType::Other;
    case qv::PropertyKind::Collection:
        return TDesignerPropType::Collection;
    case qv::PropertyKind::StringList:
        return TDesignerPropType::Strings;
    case qv::PropertyKind::String:
        return TDesignerPropType::String;
    default:
        return TDesignerPropType::Other;
    }
}

// Names decide only within a type. For a string list, "Script" and names beginning with "Change"
// are tested before "SQL", so "ChangeSQL" gets the Pascal editor, "InsertSQL" the SQL one and
// "Lines" the default.
TDesignerEditorKind ChooseDesignerEditor(TDesignerPropType Type, const QString &Name)
{
    switch (Type) {
    case TDesignerPropType::Picture:
        return TDesignerEditorKind::Picture;
    case TDesignerPropType::Bitmap:
        return TDesignerEditorKind::Graphic;
    case TDesignerPropType::Collection:
        return TDesignerEditorKind::Collection;
    case TDesignerPropType::Strings:
        if (Name == QLatin1String("Script") || Name.startsWith(QLatin1String("Change")))
            return TDesignerEditorKind::PasSyntax;
        if (Name.contains(QLatin1String("SQL")))
            return TDesignerEditorKind::SQLSyntax;
        return TDesignerEditorKind::Default;
    case TDesignerPropType::WideStrings:
        return Name.contains(QLatin1String("SQL")) ? TDesignerEditorKind::WideSQLSyntax : TDesignerEditorKind::Default;
    case TDesignerPropType::String:
        return Name == QLatin1String("ConnectionString") ? TDesignerEditorKind::Connection : TDesignerEditorKind::Default;
    case TDesignerPropType::Other:
        break;
    }
    return TDesignerEditorKind::Default;
}

// Default yields null, which leaves the property to the inspector's own editor.
std::unique_ptr<qv::PropertyEditorPlugin> CreateDesignerEditor(TDesignerEditorKind Kind)
{
    switch (Kind) {
    case TDesignerEditorKind::Picture:
        return std::make_unique<TELPicturePropEditor>();
    case TDesignerEditorKind::Graphic:
        return std::make_unique<TELGraphicPropEditor>();
    case TDesignerEditorKind::Collection:
        return std::make_unique<TELCollectionProperty>();
    case TDesignerEditorKind::PasSyntax:
        return std::make_unique<TELPasSyntaxPropEditor>();
    case TDesignerEditorKind::SQLSyntax:
        return std::make_unique<TELSQLSyntaxPropEditor>();
    case TDesignerEditorKind::WideSQLSyntax:
        return std::make_unique<TELWideSQLSyntaxPropEditor>();
    case TDesignerEditorKind::Connection:
        return std::make_unique<TELConnectionPropEditor>();
    case TDesignerEditorKind::Default:
        break;
    }
    return nullptr;
}

qv::PropertyGridModel::EditorHook DesignerEditorHook()
{
    // The object being edited is ignored; the choice rests on the property entry alone, its name
    // read as Latin-1.
    return [](QObject *, const qv::PropertyEntry &Entry) {
        return CreateDesignerEditor(ChooseDesignerEditor(DesignerPropType(Entry), QString::fromLatin1(Entry.name())));
    };
}

// ---- pictures

QString TELPicturePropEditor::displayText(const qv::PropertyEditContext &) const
{
    return QCoreApplication::translate("TELPicturePropEditor", "(Изображение)");
}

qv::PropertyEditorPlugin::Attributes TELPicturePropEditor::attributes() const
{
    return DialogButton | ReadOnlyText;
}

// Cancelling the dialog leaves the picture untouched; a null image from an accepted dialog clears
// the picture's data instead of storing an empty bitmap.
void TELPicturePropEditor::edit(qv::PropertyEditContext &Context)
{
    qv::Picture *picture = designerPictureOf(Context);
    if (!picture)
        return;
    QImage bitmap = qv::PictureData::image(picture->data());
    if (!designerEditBitmap(bitmap))
        return;
    // The picture becomes a bitmap: the class name, then the bitmap's length and its BMP file.
    picture->setData(bitmap.isNull() ? QByteArray()
                                     : qv::PictureData::join(QStringLiteral("TBitmap"), qv::PictureData::glyphData(bitmap)));
    // The picture object was changed in place; handing the same object back is what tells the
    // designer about the change.
    Context.setValue(QVariant::fromValue<QObject *>(picture));
}

void TELGraphicPropEditor::edit(qv::PropertyEditContext &Context)
{
    qv::Picture *picture = designerPictureOf(Context);
    if (!picture)
        return;
    // A glyph's data is read and written with the glyph functions as the bitmap alone, with no
    // class name in front as the picture editor writes.
    QImage bitmap = qv::PictureData::glyphImage(picture->data());
    if (!designerEditBitmap(bitmap))
        return;
    picture->setData(qv::PictureData::glyphData(bitmap));
    Context.setValue(QVariant::fromValue<QObject *>(picture));
}

// ---- collections

qv::PropertyEditorPlugin::Attributes TELCollectionProperty::attributes() const
{
    return DialogButton | ReadOnlyText;
}

void TELCollectionProperty::edit(qv::PropertyEditContext &Context)
{
    auto *collection = qobject_cast<qv::Collection *>(Context.entry().readObject(Context.objects().front()));
    if (!collection)
        return;
    qv::Component *context = CollectionContextComponent(*collection);
    // The collection is serialised before and after the dialog, and the designer is told only when
    // the two texts differ, so opening and closing without changes marks nothing modified.
    const qv::FormValue before = qv::FormTextWriter::collectionValue(*collection, context);
    EditCollection(Context.propertyName(), collection, &SaveCollectionToFile, &LoadCollectionFromFile);
    // The items were changed in place; the write only tells the designer.
    if (qv::FormTextWriter::collectionValue(*collection, context) != before)
        Context.setValue(QVariant::fromValue<QObject *>(collection));
}

// ---- scripts and SQL texts

QString TELPasSyntaxPropEditor::displayText(const qv::PropertyEditContext &) const
{
    return QCoreApplication::translate("TELPasSyntaxPropEditor", "(Pascal скрипт)");
}

qv::PropertyEditorPlugin::Attributes TELPasSyntaxPropEditor::attributes() const
{
    return DialogButton | MultiSelect | ReadOnlyText;
}

const QMetaObject &TELPasSyntaxPropEditor::editorClass() const
{
    return TQELPasSynEdit::staticMetaObject;
}

// The edited lines are written only when the dialog reports OK; on cancel the property keeps its
// value.
void TELPasSyntaxPropEditor::edit(qv::PropertyEditContext &Context)
{
    QStringList lines = Context.value().toStringList(); // a copy: the control's own list stays untouched
    if (designerEditCode(editorClass(), lines, Context.propertyName()))
        Context.setValue(lines);
}

QString TELSQLSyntaxPropEditor::displayText(const qv::PropertyEditContext &) const
{
    return QCoreApplication::translate("TELSQLSyntaxPropEditor", "(SQL скрипт)");
}

const QMetaObject &TELSQLSyntaxPropEditor::editorClass() const
{
    return TQELSQLSynEdit::staticMetaObject;
}

// The dialog edits a second list copied from the value, and only that edited list is written back,
// and only on OK.
void TELWideSQLSyntaxPropEditor::edit(qv::PropertyEditContext &Context)
{
    const QStringList wide = Context.value().toStringList();
    QStringList plain = wide;
    if (designerEditCode(editorClass(), plain, Context.propertyName()))
        Context.setValue(QStringList(plain));
}

// ---- connection strings

qv::PropertyEditorPlugin::Attributes TELConnectionPropEditor::attributes() const
{
    return DialogButton | MultiSelect;
}

// A non-empty connection handler replaces the dialog and gets no parent widget; either way the
// value is written only on success.
void TELConnectionPropEditor::edit(qv::PropertyEditContext &Context)
{
    QString value = Context.value().toString();
    const bool ok = designerConnectionDialogHandler() ? designerConnectionDialogHandler()(value)
                                                      : EditConnectionString(value, Context.dialogParent());
    if (ok)
        Context.setValue(value);
}
