#pragma once

// The card designer's own editors of property values: pictures, bitmaps, collections, scripts, SQL
// texts and connection strings open dialogs from the inspector instead of being typed.

#include "platform/designer/propertyeditorplugin.h"
#include "platform/designer/propertygridmodel.h"

#include <QString>

#include <functional>
#include <memory>

class QImage;

namespace qv {
class Collection;
class PropertyEntry;
} // namespace qv

// What a property is, as far as the choice of its editor goes.
enum class TDesignerPropType {
    Picture,     // a picture sub-object
    Bitmap,      // a bitmap sub-object (a glyph: the picture class holding a bitmap)
    Collection,  // a collection
    Strings,     // a string list
    WideStrings, // a wide string list (the port has one string-list type: it coincides with Strings)
    String,      // a string
    Other,
};

// The editor a property gets in the card designer's inspector and in the collection editor's.
enum class TDesignerEditorKind {
    Default,   // the inspector's own
    Picture,   // TELPicturePropEditor
    Graphic,   // TELGraphicPropEditor
    Collection, // TELCollectionProperty
    PasSyntax, // TELPasSyntaxPropEditor
    SQLSyntax, // TELSQLSyntaxPropEditor
    WideSQLSyntax, // TELWideSQLSyntaxPropEditor
    Connection, // TELConnectionPropEditor
};

TDesignerPropType DesignerPropType(const qv::PropertyEntry &Entry);
// The choice by type, then by name (names compared exactly, case included).
TDesignerEditorKind ChooseDesignerEditor(TDesignerPropType Type, const QString &Name);
std::unique_ptr<qv::PropertyEditorPlugin> CreateDesignerEditor(TDesignerEditorKind Kind);
// The inspector hook that installs the editors.
qv::PropertyGridModel::EditorHook DesignerEditorHook();

class TELPicturePropEditor : public qv::PropertyEditorPlugin {
public:
    QString displayText(const qv::PropertyEditContext &Context) const override;
    Attributes attributes() const override;
    void edit(qv::PropertyEditContext &Context) override;
};

class TELGraphicPropEditor : public TELPicturePropEditor {
public:
    void edit(qv::PropertyEditContext &Context) override;
};

class TELCollectionProperty : public qv::PropertyEditorPlugin {
public:
    Attributes attributes() const override;
    void edit(qv::PropertyEditContext &Context) override;
};

class TELPasSyntaxPropEditor : public qv::PropertyEditorPlugin {
public:
    QString displayText(const qv::PropertyEditContext &Context) const override;
    Attributes attributes() const override;
    void edit(qv::PropertyEditContext &Context) override;

protected:
    // The code editor class the lines are edited with.
    virtual const QMetaObject &editorClass() const;
};

class TELSQLSyntaxPropEditor : public TELPasSyntaxPropEditor {
public:
    QString displayText(const qv::PropertyEditContext &Context) const override;

protected:
    const QMetaObject &editorClass() const override;
};

// The wide list is copied to a plain list, edited as SQL and copied back; with one list type in the
// port both copies are plain copies.
class TELWideSQLSyntaxPropEditor : public TELSQLSyntaxPropEditor {
public:
    void edit(qv::PropertyEditContext &Context) override;
};

class TELConnectionPropEditor : public qv::PropertyEditorPlugin {
public:
    Attributes attributes() const override;
    void edit(qv::PropertyEditContext &Context) override;
};

// Replaces the modal dialogs of the editors (tests give the dialogs' results): the code dialog gets
// the lines and the editor class name, the picture dialog the picture, the connection dialog the
// connection string. An empty handler shows the dialog.
using TDesignerCodeDialogHandler = std::function<bool(const QMetaObject &EditorClass, QStringList &Lines)>;
using TDesignerBitmapDialogHandler = std::function<bool(QImage &Bitmap)>;
using TDesignerConnectionDialogHandler = std::function<bool(QString &ConnectionString)>;
void SetDesignerCodeDialogHandler(TDesignerCodeDialogHandler Handler);
void SetDesignerBitmapDialogHandler(TDesignerBitmapDialogHandler Handler);
void SetDesignerConnectionDialogHandler(TDesignerConnectionDialogHandler Handler);
