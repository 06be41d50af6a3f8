/*
 * Attaches a rich-text style sheet to a style QObject and opens a modal editor window over RVXML
 * text. LoadRVStyle parses the text into a temporary document, picks the default Unicode style,
 * and stores the sheet in a named child object of the style object, creating that child on first
 * use. RVStyleSheetOf finds the child again and hands out a pointer into its sheet. EditRichText
 * checks a sheet, builds and configures the editor form in a fixed order, shows it modally, and
 * defers resetting the modified flag and undo history until the event loop runs inside ShowModal.
 */
#include "richtext/tfmqelrvxmledit.h"

#include "platform/core/exception.h"
#include "platform/richview/rvdocument.h"
#include "platform/richview/rvedit.h"
#include "platform/richview/rvxml.h"

#include <QApplication>
#include <QMetaObject>

#include <memory>

namespace {

// The style sheet of a style object, kept by a child of it.
class TRVStyleSheetHolder : public QObject {
public:
    using QObject::QObject;
    // Owned by the holder, which Qt deletes together with the style object it is parented to, so a
    // pointer from RVStyleSheetOf lives as long as that style object.
    RvStyleSheet Sheet;
};

// Lookup checks both this name and the holder type, so an unrelated child that happens to carry
// the same name is skipped.
constexpr const char *editRichTextHolderName = "RVStyleSheet";

} // namespace

// Scans only direct children and returns the first match; the result is null for a null Style or
// when LoadRVStyle never attached a sheet.
RvStyleSheet *RVStyleSheetOf(QObject *Style)
{
    if (!Style)
        return nullptr;
    for (QObject *child : Style->children())
        if (child->objectName() == QLatin1String(editRichTextHolderName))
            if (auto *holder = dynamic_cast<TRVStyleSheetHolder *>(child))
                return &holder->Sheet;
    return nullptr;
}

// Repeated calls reuse the same holder and overwrite its sheet in place, so pointers already
// returned by RVStyleSheetOf stay valid and see the new styles.
void LoadRVStyle(QObject *Style, const QString &Text)
{
    if (!Style)
        throw qv::Exception(QObject::tr("Не задан стиль текстового редактора"));
    RvDocument doc;
    RvXmlReadOptions options;
    options.styleMode = RvStyleLoadMode::Replace;
    // Malformed text raises here and the style object stays as it was.
    rvxmlReadText(doc, Text, options);
    // A copy, because doc is destroyed when the function returns.
    RvStyleSheet sheet = doc.styleSheet();
    // Example: text styles 0 non-Unicode, 1 and 2 Unicode give DefUnicodeStyle 1; with no Unicode
    // style it stays -1.
    sheet.DefUnicodeStyle = -1;
    for (int i = 0; i < sheet.TextStyles.size(); ++i)
        if (sheet.TextStyles.at(i).Unicode) {
            sheet.DefUnicodeStyle = i;
            break;
        }
    // The holder is created only after parsing succeeded, so a failed load never leaves an empty
    // holder behind.
    RvStyleSheet *target = RVStyleSheetOf(Style);
    if (!target) {
        auto *holder = new TRVStyleSheetHolder(Style);
        holder->setObjectName(QLatin1String(editRichTextHolderName));
        target = &holder->Sheet;
    }
    *target = sheet;
}

// Blocks in ShowModal; the form is deleted when this returns or throws, and a null active window
// simply leaves the form without an owner.
void EditRichText(const QString &Caption, bool ReadOnly, const QString &RVXMLText, const QStringList &ConverterSettings,
                  const TRVEditorClass &EditorClass, bool HtmlMode, bool IgnoreProtect, const QStringList &ReplaceChars,
                  bool HideAttributes, const RvStyleSheet &Style, const TRVValueCallback &ValueCallback,
                  void *ValueData, const TRVRequestCallback &RequestCallback, void *RequestData, bool AllowPictures,
                  const TRVSaveCallback &SaveCallback, void *SaveData)
{
    // 1. The sheet is checked before any window exists.
    if (Style.TextStyles.isEmpty() || Style.ParaStyles.isEmpty() || Style.ListStyles.isEmpty())
        throw qv::Exception(
            QObject::tr("Должно быть указано хотя бы по одному стилю шрифта, параграфа и списка"));

    // 2. The window.
    QWidget *owner = QApplication::activeWindow();
    // A non-empty EditorClass builds the form, which lets the caller supply a subclass.
    std::unique_ptr<TfmQELRVXMLEdit> form(EditorClass ? EditorClass(owner) : new TfmQELRVXMLEdit(owner));
    form->IgnoreProtect = IgnoreProtect;
    if (HideAttributes)
        form->HideAttributes();

    // 3. Caption, sheet, callbacks, converter settings and replacements.
    form->setWindowTitle(Caption);
    form->SetStyleSheet(Style);
    form->ValueCallback = ValueCallback;
    form->ValueData = ValueData;
    form->RequestCallback = RequestCallback;
    form->RequestData = RequestData;
    form->ConverterSettings = ConverterSettings;
    form->ReplaceChars = ReplaceChars;

    // 4. Pictures.
    form->HtmlMode = HtmlMode;
    form->AllowPictures = AllowPictures;
    form->ApplyPictureMode();

    // 5. The text.
    form->LoadDocument(RVXMLText);

    // 6. Placeholders, styles, read-only mode, style shortcuts.
    form->BindPlaceholders(0, false, false);
    form->FillStyleCombos(true);
    // Either the caller's flag or the form's own ReadOnly flag switches read-only mode on; nothing
    // here switches it off.
    if (ReadOnly || form->ReadOnly)
        form->SetReadOnlyMode();
    form->CreateStyleShortcuts();

    // 7. Only now can a save reach the host; the loaded text counts as unchanged once shown, unless it is
    // a change itself.
    form->SaveCallback = SaveCallback;
    form->SaveData = SaveData;
    TfmQELRVXMLEdit *shown = form.get();
    // The queued call runs only once ShowModal's event loop processes events, so loading and all
    // set-up above land before the reset; the raw pointer is valid because the form outlives
    // ShowModal. Example: LoadedAsChange with a writable form leaves the document marked changed,
    // but with no undo step.
    QMetaObject::invokeMethod(shown, [shown] {
        shown->Editor()->document()->setModified(false);
        shown->Editor()->clearUndo();
        if (shown->LoadedAsChange && !shown->ReadOnly)
            shown->Editor()->setChangedWithoutStep();
        shown->UpdateUndoCaptions();
    }, Qt::QueuedConnection);
    form->ShowModal();
}
