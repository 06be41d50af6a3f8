/*
 * Registers on a script host everything card scripts can name: Delphi-style constants, and
 * component, control, font, string-list, application and screen classes. It also adds dataset,
 * field and query classes, card control classes, the PARENTFORM class, and each card component's
 * own class chain. Members are lambdas over Qt objects that check the object's class before use
 * and raise qv::ps::ScriptError with a Delphi exception class name, which the run reports as a
 * script error. ImportClasses is the entry point from TZRPascalScript::CompileImport, and the
 * order of registration matters because each class names a parent registered before it.
 */
#include "cards/scripting/zrscriptimports.h"

#include "cards/extra/tzrblobcontrol.h"
#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrbinarycontrol.h"
#include "cards/framework/tzrcustomcontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "cards/scripting/tzrscriptquery.h"
#include "cards/scripting/zrscript.h"
#include "platform/component/classregistry.h"
#include "platform/controls/bevel.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/font.h"
#include "platform/controls/groupbox.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panel.h"
#include "platform/controls/scrollbox.h"
#include "platform/controls/shape.h"
#include "platform/controls/splitter.h"
#include "platform/controls/tabsheet.h"
#include "platform/controls/wincontrol.h"
#include "platform/data/datasets/field.h"
#include "platform/data/datasets/query.h"
#include "platform/pascalscript/scriptengine.h"
#include "qel_common/ui/messageboxes.h"
#include "shell/datamodule/tdm.h"
#include "shell/main/tapplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaEnum>
#include <QScreen>
#include <QWidget>

#include <limits>

using qv::ps::HostCall;
using qv::ps::ScriptClass;
using qv::ps::ScriptHost;

namespace {

using CT = qv::ControlTypes;

// The host passes objects as void*; they are taken to be QObject pointers and checked with
// qobject_cast, so a wrong class gives nullptr.
template <class T>
T *zrImportSelf(void *self)
{
    return qobject_cast<T *>(static_cast<QObject *>(self));
}

// Every member lambda goes through this, so calling a member on an object of the wrong class
// raises EInvalidCast instead of touching memory.
template <class T>
T &zrImportMust(void *self)
{
    T *object = zrImportSelf<T>(self);
    if (!object)
        throw qv::ps::ScriptError(QStringLiteral("EInvalidCast"),
                                  QCoreApplication::translate("zrscriptimports", "Объект не того класса"));
    return *object;
}

// Checked with dynamic_cast rather than qobject_cast; a wrong object raises EInvalidCast with its
// own message.
TZRScriptStringList &zrImportList(void *self)
{
    auto *list = dynamic_cast<TZRScriptStringList *>(static_cast<QObject *>(self));
    if (!list)
        throw qv::ps::ScriptError(QStringLiteral("EInvalidCast"),
                                  QCoreApplication::translate("zrscriptimports", "Объект не является списком строк"));
    return *list;
}

QVariant zrImportObject(QObject *o)
{
    return QVariant::fromValue<QObject *>(o);
}

// Valid indexes are 0 to count - 1: with count 3, index 3 raises EListError. Callers pass count +
// 1 where one past the end is allowed.
int zrImportIndex(const QVariant &v, int count)
{
    const int k = v.toInt();
    if (k < 0 || k >= count)
        throw qv::ps::ScriptError(QStringLiteral("EListError"),
                                  QCoreApplication::translate("zrscriptimports", "Индекс списка вне границ (%1)").arg(k));
    return k;
}

// The size scripts get as an Integer: sizes above its range give its largest value.
int zrImportSize(qint64 size)
{
    return int(qMin<qint64>(size, std::numeric_limits<int>::max()));
}

// The script's own Screen.Cursor: crDefault leaves the pointer to the windows, any other shows busy or
// the arrow over the whole program.
int &zrImportScreenCursor()
{
    // Remembers the value last set by scripts, because Qt keeps only a stack of override cursors;
    // the setter uses it to pop its own override first.
    static int cursor = CT::crDefault;
    return cursor;
}

// Only the address is used, as the identity of the Screen object in ScreenObject; the value is
// never read.
int zrImportScreenTag;

// The dataset of a field goes into edit mode unless it is editing, inserting or looking up already.
void zrImportWriteField(qv::data::Field &field, const QVariant &value, bool asString)
{
    // A field with no dataset is written without edit or post.
    qv::data::DataSet *ds = field.dataSet();
    if (ds && ds->state() != qv::data::DataSetState::Edit && ds->state() != qv::data::DataSetState::Insert)
        ds->edit();
    if (asString)
        field.setAsString(value.toString());
    else
        field.setValue(value);
    // Posted right after every write, so each field assignment commits its record at once.
    if (ds)
        ds->post();
}

void zrImportConstants(ScriptHost &Host)
{
    // Only the enumerations that ControlTypes has are added; a missing name is skipped rather than
    // failing.
    for (const char *name : {"TColor", "TCursor", "TAlign", "TAlignment", "TBevelCut", "TBevelKind", "TBorderStyle",
                             "TTextLayout", "TShapeType", "TFontPitch"}) {
        const QMetaObject &meta = CT::staticMetaObject;
        const int k = meta.indexOfEnumerator(name);
        if (k >= 0)
            Host.addEnumConstants(meta.enumerator(k));
    }
    // The modal results follow Delphi's mr values and the MB_ and ID values follow Windows
    // MessageBox; zrImportMessageBox relies on these same numbers.
    const struct {
        const char *name;
        int value;
    } fixed[] = {
        {"fsBold", CT::fsBold}, {"fsItalic", CT::fsItalic}, {"fsUnderline", CT::fsUnderline},
        {"fsStrikeOut", CT::fsStrikeOut},
        {"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrAbort", 3}, {"mrRetry", 4}, {"mrIgnore", 5}, {"mrYes", 6},
        {"mrNo", 7}, {"mrAll", 8},
        {"MB_OK", 0x0}, {"MB_OKCANCEL", 0x1}, {"MB_ABORTRETRYIGNORE", 0x2}, {"MB_YESNOCANCEL", 0x3},
        {"MB_YESNO", 0x4}, {"MB_RETRYCANCEL", 0x5}, {"MB_ICONHAND", 0x10}, {"MB_ICONERROR", 0x10},
        {"MB_ICONSTOP", 0x10}, {"MB_ICONQUESTION", 0x20}, {"MB_ICONEXCLAMATION", 0x30}, {"MB_ICONWARNING", 0x30},
        {"MB_ICONASTERISK", 0x40}, {"MB_ICONINFORMATION", 0x40},
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
    };
    for (const auto &c : fixed)
        Host.addConstant(QString::fromLatin1(c.name), c.value);
}

// Application.MessageBox on the program's standard boxes: the buttons and icon of Flags, the answer as
// IDOK, IDYES, IDNO or IDCANCEL.
int zrImportMessageBox(const QString &text, const QString &caption, int flags)
{
    // The low four bits pick the buttons; the next four bits pick the icon, which is used only
    // when the buttons are not a question.
    switch (flags & 0xF) {
    case 0x1: // OK, Cancel
    case 0x4: // Yes, No
    case 0x5: // Retry, Cancel
        // Example: MB_YESNO or MB_ICONQUESTION (0x24) asks yes or no and gives IDYES (6) or IDNO
        // (7); MB_RETRYCANCEL gives IDRETRY (4) or IDCANCEL (2); MB_OKCANCEL gives IDOK (1) or
        // IDCANCEL (2).
        return AskYesNo(text, caption) ? ((flags & 0xF) == 0x4 ? 6 : (flags & 0xF) == 0x5 ? 4 : 1)
                                       : ((flags & 0xF) == 0x4 ? 7 : 2);
    case 0x2:
    case 0x3: {
        // Abort, Retry and Ignore are asked as yes, no and cancel, so the answer is IDYES, IDNO or
        // IDCANCEL.
        const int r = AskYesNoCancel(text, caption);
        return r == mrYes ? 6 : r == mrNo ? 7 : 2;
    }
    default:
        break;
    }
    // Plain boxes: 0x10 shows an error and 0x30 a warning; anything else, MB_ICONQUESTION too,
    // shows information, and the answer is always IDOK.
    switch (flags & 0xF0) {
    case 0x10:
        ShowError(text, caption);
        break;
    case 0x30:
        ShowWarning(text, caption);
        break;
    default:
        ShowInfo(text, caption);
    }
    return 1;
}

void zrImportComponentClasses(ScriptHost &Host, TZRPascalScript *Script)
{
    // TPersistent comes first because TComponent, TStrings and TFont all name it as their parent.
    Host.addQObjectClass(&qv::Persistent::staticMetaObject, QStringLiteral("TPersistent"));
    ScriptClass &component = Host.addQObjectClass(&qv::Component::staticMetaObject, QStringLiteral("TComponent"),
                                                   QStringLiteral("TPersistent"));
    component.addProperty(QStringLiteral("Owner"), QStringLiteral("TComponent"),
                          [](void *self) { return zrImportObject(zrImportMust<qv::Component>(self).owner()); });
    component.addProperty(QStringLiteral("ComponentCount"), QStringLiteral("Integer"),
                          [](void *self) { return QVariant(zrImportMust<qv::Component>(self).componentCount()); });
    component.addIndexedProperty(QStringLiteral("Components"), QStringLiteral("Integer"), QStringLiteral("TComponent"),
                                 [](void *self, const QVariant &i) {
                                     qv::Component &c = zrImportMust<qv::Component>(self);
                                     // The index is checked against ComponentCount, so a wrong
                                     // index raises EListError.
                                     return zrImportObject(c.component(zrImportIndex(i, c.componentCount())));
                                 });
    component.addMethod(QStringLiteral("function FindComponent(const AName: string): TComponent"), [](HostCall &c) {
        return zrImportObject(zrImportMust<qv::Component>(c.self).findComponent(c.args.value(0).toString()));
    });

    // Freeing: only what the running script made itself; a layout's components stay the card's.
    if (ScriptClass *root = Host.findClass(QStringLiteral("TObject")))
        root->addMethod(QStringLiteral("procedure Free"), [Script](HostCall &c) {
            QObject *made = nullptr;
            // Matched by address against the live objects the running component made; with no
            // component nothing matches.
            if (Script)
                for (QObject *o : Script->ScriptCreatedObjects())
                    if (static_cast<void *>(o) == c.self)
                        made = o;
            if (!made)
                throw qv::ps::ScriptError(
                    QStringLiteral("EInvalidOperation"),
                    QCoreApplication::translate("zrscriptimports",
                                                "Сценарий может освобождать только созданные им объекты"));
            // Forgotten before deletion, so RunCardScript's cleanup does not delete it again.
            Script->ForgetScriptCreated(made);
            delete made;
            return QVariant();
        });

    ScriptClass &strings = Host.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
    // The items live in the list's Items field; every member reads or writes that field directly.
    strings.addProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                        [](void *self) { return QVariant(int(zrImportList(self).Items.size())); });
    strings.addProperty(
        QStringLiteral("Text"), QStringLiteral("string"),
        [](void *self) {
            const QStringList &items = zrImportList(self).Items;
            // Each item ends with a newline: ["a", "b"] gives "a\nb\n", and an empty list gives
            // "".
            return QVariant(items.isEmpty() ? QString() : items.join(u'\n') + u'\n');
        },
        [](void *self, const QVariant &v) {
            // CRLF becomes LF, and one trailing newline is dropped before splitting: "a\r\nb\r\n"
            // gives ["a", "b"], and "" gives an empty list.
            QString text = v.toString();
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            if (text.endsWith(u'\n'))
                text.chop(1);
            zrImportList(self).Items = text.isEmpty() ? QStringList() : text.split(u'\n');
        });
    strings.addProperty(
        QStringLiteral("CommaText"), QStringLiteral("string"),
        [](void *self) {
            // Items holding a comma, space or double quote are quoted, with inner quotes doubled:
            // say "hi" becomes "say ""hi""".
            QStringList quoted;
            for (const QString &s : zrImportList(self).Items)
                quoted << (s.contains(u',') || s.contains(u' ') || s.contains(u'"')
                               ? u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"'
                               : s);
            return QVariant(quoted.join(u','));
        },
        [](void *self, const QVariant &v) {
            QStringList items;
            const QString text = v.toString();
            for (int k = 0; k < text.size();) {
                // Spaces and commas between items are skipped together, so "a,,b" gives ["a", "b"]
                // and an empty item can be kept only as "".
                while (k < text.size() && (text.at(k) == u' ' || text.at(k) == u','))
                    ++k;
                if (k >= text.size())
                    break;
                QString item;
                // A quoted item runs to the closing quote, with a doubled quote read as one; an
                // unclosed quote takes the rest of the text.
                if (text.at(k) == u'"') {
                    for (++k; k < text.size(); ++k) {
                        if (text.at(k) == u'"') {
                            if (k + 1 < text.size() && text.at(k + 1) == u'"') {
                                item += u'"';
                                ++k;
                                continue;
                            }
                            ++k;
                            break;
                        }
                        item += text.at(k);
                    }
                } else {
                    // An unquoted item ends at the first comma or space, so "x y" gives two items.
                    while (k < text.size() && text.at(k) != u',' && text.at(k) != u' ')
                        item += text.at(k++);
                }
                items << item;
            }
            zrImportList(self).Items = items;
        });
    strings.addIndexedProperty(
        QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"),
        [](void *self, const QVariant &i) {
            const QStringList &items = zrImportList(self).Items;
            // Both the getter and the setter check the index, so reading or writing past the end
            // raises EListError.
            return QVariant(items.at(zrImportIndex(i, int(items.size()))));
        },
        [](void *self, const QVariant &i, const QVariant &v) {
            QStringList &items = zrImportList(self).Items;
            items[zrImportIndex(i, int(items.size()))] = v.toString();
        },
        true);
    strings.addMethod(QStringLiteral("function Add(const S: string): Integer"), [](HostCall &c) {
        QStringList &items = zrImportList(c.self).Items;
        items.append(c.args.value(0).toString());
        // Returns the new item's index, the old Count.
        return QVariant(int(items.size() - 1));
    });
    strings.addMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"), [](HostCall &c) {
        QStringList &items = zrImportList(c.self).Items;
        // Index may equal Count, which appends.
        items.insert(zrImportIndex(c.args.value(0), int(items.size()) + 1), c.args.value(1).toString());
        return QVariant();
    });
    strings.addMethod(QStringLiteral("procedure Delete(Index: Integer)"), [](HostCall &c) {
        QStringList &items = zrImportList(c.self).Items;
        items.removeAt(zrImportIndex(c.args.value(0), int(items.size())));
        return QVariant();
    });
    strings.addMethod(QStringLiteral("procedure Clear"), [](HostCall &c) {
        zrImportList(c.self).Items.clear();
        return QVariant();
    });
    strings.addMethod(QStringLiteral("function IndexOf(const S: string): Integer"), [](HostCall &c) {
        // Case-sensitive and exact; a missing string gives -1.
        return QVariant(int(zrImportList(c.self).Items.indexOf(c.args.value(0).toString(), 0)));
    });
    ScriptClass &stringList = Host.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"));
    // Each list made here is recorded as script-made, so the script may Free it, and RunCardScript
    // deletes it at the end of the run if it was not freed.
    stringList.addConstructor(QStringLiteral("constructor Create"), [Script](HostCall &) {
        auto *list = new TZRScriptStringList;
        if (Script)
            Script->AddScriptCreated(list);
        return zrImportObject(list);
    });
}

void zrImportFontAndControls(ScriptHost &Host)
{
    ScriptClass &font = Host.addQObjectClass(&qv::Font::staticMetaObject, QStringLiteral("TFont"), QStringLiteral("TPersistent"));
    const struct {
        const char *name;
        CT::TFontStyle flag;
    } styles[] = {{"Bold", CT::fsBold}, {"Italic", CT::fsItalic}, {"Underline", CT::fsUnderline}, {"StrikeOut", CT::fsStrikeOut}};
    // One Boolean property per style flag; the flag is captured by value, so each lambda keeps its
    // own.
    for (const auto &s : styles) {
        const CT::TFontStyle flag = s.flag;
        font.addProperty(
            QString::fromLatin1(s.name), QStringLiteral("Boolean"),
            [flag](void *self) { return QVariant(zrImportMust<qv::Font>(self).style().testFlag(flag)); },
            [flag](void *self, const QVariant &v) {
                qv::Font &f = zrImportMust<qv::Font>(self);
                CT::TFontStyles style = f.style();
                // Only this flag changes; the other styles of the font are kept.
                style.setFlag(flag, v.toBool());
                f.setStyle(style);
            });
    }

    ScriptClass &control = Host.addQObjectClass(&qv::Control::staticMetaObject, QStringLiteral("TControl"),
                                                QStringLiteral("TComponent"));
    control.addProperty(
        QStringLiteral("Font"), QStringLiteral("TFont"),
        [](void *self) { return zrImportObject(zrImportMust<qv::Control>(self).font()); },
        [](void *self, const QVariant &v) {
            // A value that is not a TFont is ignored; a real one is copied into the control's own
            // font rather than replacing it.
            auto *other = qobject_cast<qv::Font *>(v.value<QObject *>());
            if (other)
                zrImportMust<qv::Control>(self).font()->assign(*other);
        });
    control.addProperty(QStringLiteral("Parent"), QStringLiteral("TWinControl"),
                        [](void *self) { return zrImportObject(zrImportMust<qv::Control>(self).parentControl()); });
    control.addMethod(QStringLiteral("procedure Show"), [](HostCall &c) {
        zrImportMust<qv::Control>(c.self).setVisible(true);
        return QVariant();
    });
    control.addMethod(QStringLiteral("procedure Hide"), [](HostCall &c) {
        zrImportMust<qv::Control>(c.self).setVisible(false);
        return QVariant();
    });
    control.addMethod(QStringLiteral("procedure BringToFront"), [](HostCall &c) {
        zrImportMust<qv::Control>(c.self).bringToFront();
        return QVariant();
    });
    control.addMethod(QStringLiteral("procedure SendToBack"), [](HostCall &c) {
        zrImportMust<qv::Control>(c.self).sendToBack();
        return QVariant();
    });
    control.addMethod(QStringLiteral("procedure SetBounds(ALeft, ATop, AWidth, AHeight: Integer)"), [](HostCall &c) {
        zrImportMust<qv::Control>(c.self).setBounds(c.args.value(0).toInt(), c.args.value(1).toInt(),
                                                     c.args.value(2).toInt(), c.args.value(3).toInt());
        return QVariant();
    });

    ScriptClass &winControl = Host.addQObjectClass(&qv::WinControl::staticMetaObject, QStringLiteral("TWinControl"),
                                                   QStringLiteral("TControl"));
    // Control objects map to their widget; any other object is tried as a widget itself, and
    // anything else gives nullptr, which the methods below treat as no focus.
    auto widgetOf = [](void *self) -> QWidget * {
        // The card frame stands as PARENTFORM under TWinControl while being a plain window.
        QObject *o = static_cast<QObject *>(self);
        if (auto *c = qobject_cast<qv::Control *>(o))
            return c->widget();
        return qobject_cast<QWidget *>(o);
    };
    winControl.addMethod(QStringLiteral("procedure SetFocus"), [widgetOf](HostCall &c) {
        if (QWidget *w = widgetOf(c.self))
            w->setFocus();
        return QVariant();
    });
    winControl.addMethod(QStringLiteral("function CanFocus: Boolean"), [widgetOf](HostCall &c) {
        QWidget *w = widgetOf(c.self);
        // A control without a widget, or one that is hidden or disabled, cannot take focus.
        return QVariant(w && w->isEnabled() && w->isVisible());
    });
    winControl.addMethod(QStringLiteral("function Focused: Boolean"), [widgetOf](HostCall &c) {
        QWidget *w = widgetOf(c.self);
        return QVariant(w && w->hasFocus());
    });
    // TCustomControl exists only as a script class on WinControl's meta-object, as the link
    // between TWinControl and TCustomPanel.
    Host.addClass(QStringLiteral("TCustomControl"), QStringLiteral("TWinControl"), &qv::WinControl::staticMetaObject);
    Host.addQObjectClass(&qv::CustomPanel::staticMetaObject, QStringLiteral("TCustomPanel"), QStringLiteral("TCustomControl"));
    // The visual components a layout may hold, with their published properties.
    Host.addQObjectClass(&qv::Panel::staticMetaObject, QStringLiteral("TPanel"), QStringLiteral("TCustomPanel"));
    Host.addQObjectClass(&qv::Label::staticMetaObject, QStringLiteral("TLabel"), QStringLiteral("TControl"));
    Host.addQObjectClass(&qv::Bevel::staticMetaObject, QStringLiteral("TBevel"), QStringLiteral("TControl"));
    Host.addQObjectClass(&qv::Shape::staticMetaObject, QStringLiteral("TShape"), QStringLiteral("TControl"));
    Host.addQObjectClass(&qv::Splitter::staticMetaObject, QStringLiteral("TSplitter"), QStringLiteral("TControl"));
    Host.addQObjectClass(&qv::Image::staticMetaObject, QStringLiteral("TImage"), QStringLiteral("TControl"));
    Host.addQObjectClass(&qv::GroupBox::staticMetaObject, QStringLiteral("TGroupBox"), QStringLiteral("TWinControl"));
    Host.addQObjectClass(&qv::CheckBox::staticMetaObject, QStringLiteral("TCheckBox"), QStringLiteral("TWinControl"));
    Host.addQObjectClass(&qv::PageControl::staticMetaObject, QStringLiteral("TPageControl"), QStringLiteral("TWinControl"));
    Host.addQObjectClass(&qv::TabSheet::staticMetaObject, QStringLiteral("TTabSheet"), QStringLiteral("TWinControl"));
    Host.addQObjectClass(&qv::ScrollBox::staticMetaObject, QStringLiteral("TScrollBox"), QStringLiteral("TWinControl"));

    // The Application variable is bound to the QCoreApplication instance, but its members here
    // ignore self and use static calls.
    ScriptClass &application = Host.addClass(QStringLiteral("TApplication"), QStringLiteral("TComponent"),
                                             &QCoreApplication::staticMetaObject);
    application.addProperty(
        QStringLiteral("Title"), QStringLiteral("string"), [](void *) { return QVariant(TApplication::Title()); },
        [](void *, const QVariant &v) { TApplication::SetTitle(v.toString()); });
    application.addProperty(QStringLiteral("ExeName"), QStringLiteral("string"),
                            [](void *) { return QVariant(QCoreApplication::applicationFilePath()); });
    application.addMethod(QStringLiteral("function MessageBox(const Text, Caption: string; Flags: Integer): Integer"),
                          [](HostCall &c) {
                              return QVariant(zrImportMessageBox(c.args.value(0).toString(), c.args.value(1).toString(),
                                                                 c.args.value(2).toInt()));
                          });
    application.addMethod(QStringLiteral("procedure ProcessMessages"), [](HostCall &) {
        // Runs pending events from inside the script, so other handlers, other scripts among them,
        // may run in the meantime.
        QCoreApplication::processEvents();
        return QVariant();
    });
    ScriptClass &screen = Host.addClass(QStringLiteral("TScreen"), QStringLiteral("TComponent"));
    screen.addProperty(
        QStringLiteral("Cursor"), QStringLiteral("Integer"), [](void *) { return QVariant(zrImportScreenCursor()); },
        [](void *, const QVariant &v) {
            const int cursor = v.toInt();
            // Pops the override this setter pushed before, so scripts never hold more than one
            // override at a time.
            if (zrImportScreenCursor() != CT::crDefault)
                QGuiApplication::restoreOverrideCursor();
            zrImportScreenCursor() = cursor;
            if (cursor != CT::crDefault)
                QGuiApplication::setOverrideCursor(cursor == CT::crHourGlass || cursor == CT::crSQLWait
                                                       ? Qt::WaitCursor
                                                       : Qt::ArrowCursor);
        });
    screen.addProperty(QStringLiteral("Width"), QStringLiteral("Integer"), [](void *) {
        QScreen *s = QGuiApplication::primaryScreen();
        // Measured on the primary screen; 0 when there is none.
        return QVariant(s ? s->geometry().width() : 0);
    });
    screen.addProperty(QStringLiteral("Height"), QStringLiteral("Integer"), [](void *) {
        QScreen *s = QGuiApplication::primaryScreen();
        return QVariant(s ? s->geometry().height() : 0);
    });
}

void zrImportDataClasses(ScriptHost &Host)
{
    ScriptClass &field = Host.addClass(QStringLiteral("TField"), QStringLiteral("TComponent"), &qv::data::Field::staticMetaObject);
    // VALUE and ASSTRING write through zrImportWriteField, so the dataset is put in edit mode and
    // posted around each assignment.
    field.addProperty(
        QStringLiteral("VALUE"), QStringLiteral("Variant"),
        [](void *self) { return zrImportMust<qv::data::Field>(self).value(); },
        [](void *self, const QVariant &v) { zrImportWriteField(zrImportMust<qv::data::Field>(self), v, false); });
    field.addProperty(
        QStringLiteral("ASSTRING"), QStringLiteral("string"),
        [](void *self) { return QVariant(zrImportMust<qv::data::Field>(self).asString()); },
        [](void *self, const QVariant &v) { zrImportWriteField(zrImportMust<qv::data::Field>(self), v, true); });

    using DS = qv::data::DataSet;
    ScriptClass &ds = Host.addClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"), &DS::staticMetaObject);
    // Parameterless dataset operations are built from a table of member-function pointers; each
    // pointer is captured by value in its own lambda.
    const struct {
        const char *declaration;
        void (DS::*op)();
    } plain[] = {
        {"procedure OPEN", &DS::open},   {"procedure CLOSE", &DS::close}, {"procedure FIRST", &DS::first},
        {"procedure NEXT", &DS::next},   {"procedure PRIOR", &DS::prior}, {"procedure LAST", &DS::last},
        {"procedure EDIT", &DS::edit},   {"procedure POST", &DS::post},   {"procedure APPEND", &DS::append},
        {"procedure INSERT", &DS::insert}, {"procedure CANCEL", &DS::cancel},
    };
    for (const auto &m : plain) {
        const auto op = m.op;
        ds.addMethod(QString::fromLatin1(m.declaration), [op](HostCall &c) {
            (zrImportMust<DS>(c.self).*op)();
            return QVariant();
        });
    }
    ds.addMethod(QStringLiteral("function FIELDBYNAME(ANAME: WIDESTRING): TFIELD"), [](HostCall &c) {
        const QString name = c.args.value(0).toString();
        qv::data::Field *f = zrImportMust<DS>(c.self).fieldByName(name);
        // An unknown field name raises EDatabaseError instead of returning nil.
        if (!f)
            throw qv::ps::ScriptError(QStringLiteral("EDatabaseError"),
                                      QCoreApplication::translate("zrscriptimports", "Поле '%1' не найдено").arg(name));
        return zrImportObject(f);
    });
    ds.addMethod(QStringLiteral("procedure MOVEBY(DISTANCE: INTEGER)"), [](HostCall &c) {
        zrImportMust<DS>(c.self).moveBy(c.args.value(0).toInt());
        return QVariant();
    });
    ds.addProperty(
        QStringLiteral("RECNO"), QStringLiteral("Integer"), [](void *self) { return QVariant(zrImportMust<DS>(self).recNo()); },
        [](void *self, const QVariant &v) { zrImportMust<DS>(self).setRecNo(v.toInt()); });
    ds.addProperty(QStringLiteral("RECORDCOUNT"), QStringLiteral("Integer"),
                   [](void *self) { return QVariant(zrImportMust<DS>(self).recordCount()); });
    ds.addProperty(QStringLiteral("BOF"), QStringLiteral("Boolean"), [](void *self) { return QVariant(zrImportMust<DS>(self).bof()); });
    ds.addProperty(QStringLiteral("EOF"), QStringLiteral("Boolean"), [](void *self) { return QVariant(zrImportMust<DS>(self).eof()); });

    ScriptClass &query = Host.addClass(QStringLiteral("TADOQuery"), QStringLiteral("TDataSet"), &qv::data::Query::staticMetaObject);
    query.addMethod(QStringLiteral("procedure ExecSQL"), [](HostCall &c) {
        auto &query = zrImportMust<qv::data::Query>(c.self);
        // The script's own queries wait for the server with the offer to stop the script.
        if (auto *own = qobject_cast<TZRScriptQuery *>(&query))
            own->ExecSQL();
        else
            query.execSql();
        return QVariant();
    });
    query.addProperty(
        QStringLiteral("SQL"), QStringLiteral("string"),
        [](void *self) { return QVariant(zrImportMust<qv::data::Query>(self).sqlText()); },
        [](void *self, const QVariant &v) { zrImportMust<qv::data::Query>(self).setSqlText(v.toString()); });
}

void zrImportCardClasses(ScriptHost &Host)
{
    // Card classes are registered in parent-to-child order, because each names a parent class that
    // must exist already.
    ScriptClass &custom = Host.addClass(QStringLiteral("TZRCustomControl"), QStringLiteral("TCustomPanel"),
                                        &TZRCustomControl::staticMetaObject);
    custom.addProperty(
        QStringLiteral("CAPTION"), QStringLiteral("string"),
        [](void *self) { return QVariant(zrImportMust<TZRCustomControl>(self).GetCaption()); },
        [](void *self, const QVariant &v) { zrImportMust<TZRCustomControl>(self).SetCaption(v.toString()); });
    custom.addProperty(
        QStringLiteral("HINT"), QStringLiteral("string"),
        [](void *self) { return QVariant(zrImportMust<TZRCustomControl>(self).GetHint()); },
        [](void *self, const QVariant &v) { zrImportMust<TZRCustomControl>(self).SetHint(v.toString()); });

    ScriptClass &base = Host.addClass(QStringLiteral("TZRBaseControl"), QStringLiteral("TZRCustomControl"),
                                      &TZRBaseControl::staticMetaObject);
    base.addProperty(
        QStringLiteral("CONTROLENABLED"), QStringLiteral("Boolean"),
        [](void *self) { return QVariant(zrImportMust<TZRBaseControl>(self).ControlEnabled()); },
        [](void *self, const QVariant &v) { zrImportMust<TZRBaseControl>(self).SetControlEnabled(v.toBool()); });
    base.addProperty(
        QStringLiteral("CONTROLREADONLY"), QStringLiteral("Boolean"),
        [](void *self) { return QVariant(zrImportMust<TZRBaseControl>(self).GetControlReadOnly()); },
        [](void *self, const QVariant &v) { zrImportMust<TZRBaseControl>(self).SetControlReadOnly(v.toBool()); });
    base.addMethod(QStringLiteral("procedure MAXIMIZE"), [](HostCall &c) {
        zrImportMust<TZRBaseControl>(c.self).Maximize();
        return QVariant();
    });
    base.addProperty(QStringLiteral("ISNULL"), QStringLiteral("Boolean"),
                     [](void *self) { return QVariant(zrImportMust<TZRBaseControl>(self).IsNull()); });

    ScriptClass &attribute = Host.addClass(QStringLiteral("TZRAttributeControl"), QStringLiteral("TZRBaseControl"),
                                           &TZRAttributeControl::staticMetaObject);
    attribute.addProperty(
        QStringLiteral("VALUE"), QStringLiteral("Variant"),
        [](void *self) { return zrImportMust<TZRAttributeControl>(self).GetValue(); },
        [](void *self, const QVariant &v) { zrImportMust<TZRAttributeControl>(self).SetValue(v); });
    // NEWVALUE reads the same value as VALUE; only writing differs, going through SetNewValue.
    attribute.addProperty(
        QStringLiteral("NEWVALUE"), QStringLiteral("Variant"),
        [](void *self) { return zrImportMust<TZRAttributeControl>(self).GetValue(); },
        [](void *self, const QVariant &v) { zrImportMust<TZRAttributeControl>(self).SetNewValue(v); });
    attribute.addProperty(
        QStringLiteral("STRINGVALUE"), QStringLiteral("string"),
        [](void *self) { return QVariant(zrImportMust<TZRAttributeControl>(self).GetStringValue()); },
        [](void *self, const QVariant &v) { zrImportMust<TZRAttributeControl>(self).SetStringValue(v.toString()); });

    ScriptClass &derived = Host.addClass(QStringLiteral("TZRDerivedControl"), QStringLiteral("TZRBaseControl"),
                                         &TZRDerivedControl::staticMetaObject);
    derived.addProperty(QStringLiteral("COUNT"), QStringLiteral("Integer"),
                        [](void *self) { return QVariant(zrImportMust<TZRDerivedControl>(self).GetCount()); });
    derived.addMethod(QStringLiteral("procedure ADDNEWDERIVED(VALUE: INTEGER)"), [](HostCall &c) {
        // The link is named as the instance is named in the database.
        const int id = c.args.value(0).toInt();
        // Without the data module the link gets an empty name.
        zrImportMust<TZRDerivedControl>(c.self).AddNewDerived(id, dm ? dm->GetInstanceName(id) : QString());
        return QVariant();
    });
    derived.addMethod(QStringLiteral("procedure CLEAR"), [](HostCall &c) {
        zrImportMust<TZRDerivedControl>(c.self).Clear();
        return QVariant();
    });
    derived.addMethod(QStringLiteral("function DERIVEDVALUE(INDEX: INTEGER): INTEGER"), [](HostCall &c) {
        TZRDerivedControl &d = zrImportMust<TZRDerivedControl>(c.self);
        // The index is checked against COUNT, so DERIVEDVALUE and DERIVEDNAME raise EListError
        // when it is out of range.
        return QVariant(d.DerivedValue(zrImportIndex(c.args.value(0), d.GetCount())));
    });
    derived.addMethod(QStringLiteral("function DERIVEDNAME(INDEX: INTEGER): STRING"), [](HostCall &c) {
        TZRDerivedControl &d = zrImportMust<TZRDerivedControl>(c.self);
        return QVariant(d.DerivedName(zrImportIndex(c.args.value(0), d.GetCount())));
    });

    ScriptClass &binary = Host.addClass(QStringLiteral("TZRBinaryControl"), QStringLiteral("TZRAttributeControl"),
                                        &TZRBinaryControl::staticMetaObject);
    // A data size beyond the Integer range is capped by zrImportSize.
    binary.addProperty(QStringLiteral("DATASIZE"), QStringLiteral("Integer"), [](void *self) {
        return QVariant(zrImportSize(zrImportMust<TZRBinaryControl>(self).GetDataSize()));
    });
}

// PARENTFORM's class under TWinControl, with the card's routines as its methods when the component can
// ask for them.
void zrImportParentForm(ScriptHost &Host, TZRPascalScript &Script, QObject *Form)
{
    // The class takes the name the registry gives the form's meta-object and is added only once
    // per host, with TWinControl as its parent.
    const QString name = qv::ClassRegistry::className(*Form->metaObject());
    if (Host.findClass(name))
        return;
    ScriptClass &cls = Host.addClass(name, QStringLiteral("TWinControl"), Form->metaObject());
    // Without both card handlers the class is registered with no extra methods.
    if (!Script.OnGetScriptDeclarations || !Script.OnGetScriptFunction)
        return;
    QStringList declarations;
    Script.OnGetScriptDeclarations(&Script, Form, declarations);
    // Declarations and routines pair up by position: routine k is asked for with index k, and a
    // declaration whose routine is null is skipped.
    for (int k = 0; k < declarations.size(); ++k) {
        void *proc = nullptr;
        QString routineName;
        Script.OnGetScriptFunction(&Script, Form, proc, routineName, k);
        if (!proc)
            continue;
        const auto *routine = static_cast<const TZRScriptHostRoutine *>(proc);
        // The method calls through the captured pointer each time, so the routine must stay alive
        // as long as the host is used.
        cls.addMethod(declarations.at(k), [routine](HostCall &c) {
            return (*routine)(static_cast<QObject *>(c.self), c.args);
        });
    }
}

} // namespace

namespace TZRScriptImports {

void ImportStandardClasses(ScriptHost &Host, TZRPascalScript *Script)
{
    // Constants, then component classes, then controls: TControl names TComponent as its parent,
    // which must be registered first.
    zrImportConstants(Host);
    zrImportComponentClasses(Host, Script);
    zrImportFontAndControls(Host);
}

void ImportDataClasses(ScriptHost &Host)
{
    zrImportDataClasses(Host);
}

// Order matters: the standard and data classes come before the card classes that derive from them,
// and the PARENTFORM class comes before the components, whose own chains then stop at the first
// class already known.
void ImportClasses(ScriptHost &Host, TZRPascalScript &Script)
{
    ImportStandardClasses(Host, &Script);
    ImportDataClasses(Host);
    zrImportCardClasses(Host);
    if (QObject *form = Script.ScriptParentForm())
        zrImportParentForm(Host, Script, form);
    // Components that are not TZRComponent get no class of their own here.
    for (TZRComponent *component : Script.OwnerComponents())
        component->ImportCompileTimeClass(Host);
    // The script component itself (SELF when it has no target) even when it is not the owner's.
    Script.ImportCompileTimeClass(Host);
}

QString ClassNameFor(const ScriptHost &Host, const QObject *Object)
{
    // A null object is typed as TObject; otherwise the host's class for the object's meta-object
    // is used.
    return Object ? Host.classOf(Object)->name() : QStringLiteral("TObject");
}

QString ParentFormClass(const ScriptHost &Host, const QObject *Form)
{
    return ClassNameFor(Host, Form);
}

QVariant ApplicationObject(const ScriptHost &)
{
    return zrImportObject(QCoreApplication::instance());
}

QVariant ScreenObject(const ScriptHost &Host)
{
    // Screen is no real object: a reference to the TScreen class with the tag's address as self,
    // which the Screen members never read.
    return QVariant::fromValue(qv::ps::ObjectRef{Host.findClass(QStringLiteral("TScreen")), &zrImportScreenTag});
}

} // namespace TZRScriptImports

// ---- the classes of card components

void TZRComponent::ImportCompileTimeClass(ScriptHost &Host)
{
    // Up to the first class the host knows, then the missing ones from the top down.
    QList<const QMetaObject *> missing;
    // The chain starts under TObject unless some class of the component's meta-object chain is
    // known already.
    QString parent = QStringLiteral("TObject");
    for (const QMetaObject *m = metaObject(); m; m = m->superClass()) {
        const QString name = qv::ClassRegistry::className(*m);
        // A class counts as known by its registry name, or through classForMeta when that finds
        // exactly this meta-object and not one of its bases.
        const ScriptClass *known = Host.findClass(name);
        if (!known) {
            const ScriptClass *byMeta = Host.classForMeta(m);
            if (byMeta->metaObject() == m)
                known = byMeta;
        }
        if (known) {
            parent = known->name();
            break;
        }
        // Prepended so the list runs from the topmost missing class down. Example: for C derived
        // from B derived from A, with only A known, B is added under A and then C under B.
        missing.prepend(m);
    }
    for (const QMetaObject *m : std::as_const(missing)) {
        const QString name = qv::ClassRegistry::className(*m);
        // Each added class takes the previous one as its parent.
        Host.addClass(name, parent, m);
        parent = name;
    }
}

void TZRComponent::ImportRunTimeClass(ScriptHost &)
{
    // The engine binds a class's members when they are registered.
}

void TZRBlobControl::ImportCompileTimeClass(ScriptHost &Host)
{
    // The base call adds the class chain first, so the blob control's class exists when it is
    // looked up here.
    TZRComponent::ImportCompileTimeClass(Host);
    ScriptClass *cls = Host.findClass(qv::ClassRegistry::className(staticMetaObject));
    // FILESIZE marks properties already added, so a second blob control on the same host adds
    // nothing more.
    if (!cls || cls->findProperty(QStringLiteral("FILESIZE")))
        return;
    cls->addProperty(QStringLiteral("FILENAME"), QStringLiteral("string"),
                     [](void *self) { return QVariant(zrImportMust<TZRBlobControl>(self).LoadedFileName()); });
    // A file size beyond the Integer range is capped by zrImportSize.
    cls->addProperty(QStringLiteral("FILESIZE"), QStringLiteral("Integer"), [](void *self) {
        return QVariant(zrImportSize(zrImportMust<TZRBlobControl>(self).ScriptFileSize()));
    });
}
