/*
 * Declares test components that together cover the published property kinds a form text can hold:
 * enums, flag sets, integers, floating point, strings, characters, string lists, bytes, component
 * references, owned sub-objects and a collection. TestControl carries the shared geometry,
 * caption, colour and font, and each derived control adds one kind or one behaviour. Sub-objects
 * such as TestFont, TestPicture and the TestGrid column collection are created in constructors
 * with the control as parent and are published with READ only. Their own properties can be
 * changed, but the objects themselves cannot be replaced through the property. Each Default: class
 * info spells, as form text, the value its field is initialised with. TestProbe records when its
 * setter ran and how often loaded() was called.
 */
#pragma once

// Components with every kind of published property, registered under the names that card layouts use.

#include "platform/component/collection.h"
#include "platform/component/collectionitem.h"
#include "platform/component/component.h"
#include "qstringprint.h"

#include <QPointer>
#include <QStringList>

#include <ostream>

namespace testing_components {

// TColor sits inside a QObject so that Q_ENUM gives its values names in the meta-object system;
// TestFont and TestControl both use it for their Color properties.
class Colors : public QObject {
    Q_OBJECT
public:
    // The enum is declared with an int base so that negative and non-negative constants share one
    // type.
    enum TColor : int {
        clBlack = 0,
        clWhite = 0xFFFFFF,
        clWindowText = -2147483640,
        clBtnFace = -2147483633,
    };
    Q_ENUM(TColor)
};

// A persistent sub-object with an enum, an integer, a string and a flag-set property. TestControl
// creates one per control and exposes it only through the read-only Font property.
class TestFont : public qv::Persistent {
    Q_OBJECT
    Q_PROPERTY(testing_components::Colors::TColor Color READ color WRITE setColor)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(testing_components::TestFont::Styles Style READ style WRITE setStyle)
public:
    // The values are distinct powers of two, so styles combine into one Styles value; for example,
    // fsBold | fsUnderline gives 5.
    enum Style { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(Styles, Style)
    Q_FLAG(Styles)

    using qv::Persistent::Persistent;

    Colors::TColor color() const { return m_color; }
    void setColor(Colors::TColor v) { m_color = v; }
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    QString name() const { return m_name; }
    void setName(const QString &v) { m_name = v; }
    Styles style() const { return m_style; }
    void setStyle(Styles v) { m_style = v; }

private:
    Colors::TColor m_color = Colors::clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    // A default-constructed Styles has no bits set, so a new font has no style.
    Styles m_style;
};

// Carries raw bytes as its only property, covering the binary kind of value; TestImage owns one.
class TestPicture : public qv::Persistent {
    Q_OBJECT
    Q_PROPERTY(QByteArray Data READ data WRITE setData)
public:
    using qv::Persistent::Persistent;
    QByteArray data() const { return m_data; }
    void setData(const QByteArray &v) { m_data = v; }

private:
    QByteArray m_data;
};

// The item class of TestGrid's collection. Its class infos state Width 64 and Visible True, which
// are the values m_width and m_visible start with.
class TestColumn : public qv::CollectionItem {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ fieldName WRITE setFieldName)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_CLASSINFO("Default:Width", "64")
    Q_CLASSINFO("Default:Visible", "True")
public:
    using qv::CollectionItem::CollectionItem;
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &v) { m_fieldName = v; }
    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

private:
    QString m_fieldName;
    int m_width = 64;
    bool m_visible = true;
};

// A visual component as card layouts hold them: a parent component, geometry, caption, font...
class TestControl : public qv::Component {
    Q_OBJECT
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(testing_components::TestControl::TAlign Align READ align WRITE setAlign)
    Q_PROPERTY(testing_components::TestControl::TAnchors Anchors READ anchors WRITE setAnchors)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(testing_components::Colors::TColor Color READ color WRITE setColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(testing_components::TestFont *Font READ font)
    Q_PROPERTY(bool ParentFont READ parentFont WRITE setParentFont)
    Q_PROPERTY(QString Hint READ hint WRITE setHint)
    Q_PROPERTY(int TabOrder READ tabOrder WRITE setTabOrder)
    Q_PROPERTY(int ReadOnlyValue READ readOnlyValue)
    Q_CLASSINFO("Default:Align", "alNone")
    Q_CLASSINFO("Default:Anchors", "[akLeft, akTop]")
    Q_CLASSINFO("Default:Color", "clBtnFace")
    Q_CLASSINFO("Default:Enabled", "True")
    Q_CLASSINFO("Default:ParentFont", "True")
    Q_CLASSINFO("Default:TabOrder", "-1")
public:
    enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
    Q_ENUM(TAlign)
    enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
    Q_DECLARE_FLAGS(TAnchors, TAnchor)
    Q_FLAG(TAnchors)

    explicit TestControl(qv::Component *owner = nullptr) : qv::Component(owner), m_font(new TestFont(this)) {}

    // The parent is kept separately from the owner passed to the constructor, so reading can set
    // it after the component exists.
    qv::Component *parentComponent() const override { return m_parent; }
    void setParentComponent(qv::Component *parent) override { m_parent = parent; }
    // Only the name "Font" depends on state: it counts as stored only while ParentFont is false,
    // and every other name gives true. With the default ParentFont = true, "Font" gives false;
    // after setParentFont(false) it gives true.
    bool isPropertyStored(const char *name) const override
    {
        return qstrcmp(name, "Font") != 0 || !m_parentFont;
    }

    int left() const { return m_left; }
    void setLeft(int v) { m_left = v; }
    int top() const { return m_top; }
    void setTop(int v) { m_top = v; }
    int width() const { return m_width; }
    void setWidth(int v) { m_width = v; }
    int height() const { return m_height; }
    void setHeight(int v) { m_height = v; }
    TAlign align() const { return m_align; }
    void setAlign(TAlign v) { m_align = v; }
    TAnchors anchors() const { return m_anchors; }
    void setAnchors(TAnchors v) { m_anchors = v; }
    QString caption() const { return m_caption; }
    void setCaption(const QString &v) { m_caption = v; }
    Colors::TColor color() const { return m_color; }
    void setColor(Colors::TColor v) { m_color = v; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool v) { m_enabled = v; }
    TestFont *font() const { return m_font; }
    bool parentFont() const { return m_parentFont; }
    void setParentFont(bool v) { m_parentFont = v; }
    QString hint() const { return m_hint; }
    void setHint(const QString &v) { m_hint = v; }
    int tabOrder() const { return m_tabOrder; }
    void setTabOrder(int v) { m_tabOrder = v; }
    // There is no setter, and the value is always 7, so this is a published property that nothing
    // can assign.
    int readOnlyValue() const { return 7; }

private:
    // A QPointer, so a destroyed parent reads back as null instead of a dangling pointer.
    QPointer<qv::Component> m_parent;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    TAlign m_align = alNone;
    // The same set that the Default:Anchors class info spells as [akLeft, akTop].
    TAnchors m_anchors = TAnchors(akLeft | akTop);
    QString m_caption;
    Colors::TColor m_color = Colors::clBtnFace;
    bool m_enabled = true;
    // Created in the constructor with this control as its parent and never reassigned, so font()
    // does not return null for a constructed control.
    TestFont *m_font;
    bool m_parentFont = true;
    QString m_hint;
    int m_tabOrder = -1;
};

// Adds nothing to TestControl; it exists so it can be registered under its own name.
class TestPanel : public TestControl {
    Q_OBJECT
public:
    using TestControl::TestControl;
};

// Like TestPanel, a distinct class only so it can be registered under its own name.
class TestLabel : public TestControl {
    Q_OBJECT
public:
    using TestControl::TestControl;
};

// An edit control bound to an attribute, with the remaining scalar kinds.
class TestEdit : public TestControl {
    Q_OBJECT
    Q_PROPERTY(QString AttribAlias READ attribAlias WRITE setAttribAlias)
    Q_PROPERTY(double Ratio READ ratio WRITE setRatio)
    Q_PROPERTY(float Scale READ scale WRITE setScale)
    Q_PROPERTY(qint64 Big READ big WRITE setBig)
    Q_PROPERTY(QChar PasswordChar READ passwordChar WRITE setPasswordChar)
    Q_PROPERTY(testing_components::TestControl *FocusControl READ focusControl WRITE setFocusControl)
    Q_CLASSINFO("Default:PasswordChar", "#0")
public:
    using TestControl::TestControl;

    QString attribAlias() const { return m_attribAlias; }
    void setAttribAlias(const QString &v) { m_attribAlias = v; }
    double ratio() const { return m_ratio; }
    void setRatio(double v) { m_ratio = v; }
    float scale() const { return m_scale; }
    void setScale(float v) { m_scale = v; }
    qint64 big() const { return m_big; }
    void setBig(qint64 v) { m_big = v; }
    QChar passwordChar() const { return m_passwordChar; }
    void setPasswordChar(QChar v) { m_passwordChar = v; }
    // A reference to another control, held in a QPointer, so it reads back as null once the target
    // is destroyed.
    TestControl *focusControl() const { return m_focusControl; }
    void setFocusControl(TestControl *v) { m_focusControl = v; }

private:
    QString m_attribAlias;
    double m_ratio = 0;
    float m_scale = 0;
    qint64 m_big = 0;
    // A default-constructed QChar is the null character.
    QChar m_passwordChar;
    QPointer<TestControl> m_focusControl;
};

// Adds a string-list property to the control set.
class TestMemo : public TestControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ lines WRITE setLines)
public:
    using TestControl::TestControl;
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList &v) { m_lines = v; }

private:
    QStringList m_lines;
};

class TestImage : public TestControl {
    Q_OBJECT
    Q_PROPERTY(testing_components::TestPicture *Picture READ picture)
public:
    // The picture is created here with the image as parent and is exposed only through a READ
    // accessor, in the same way as TestControl's Font.
    explicit TestImage(qv::Component *owner = nullptr) : TestControl(owner), m_picture(new TestPicture(this)) {}
    TestPicture *picture() const { return m_picture; }

private:
    TestPicture *m_picture;
};

class TestGrid : public TestControl {
    Q_OBJECT
    Q_PROPERTY(qv::Collection *Columns READ columns)
public:
    // The collection receives TestColumn's meta-object and a factory for it, which is how it can
    // create items of that class; the grid is the collection's parent.
    explicit TestGrid(qv::Component *owner = nullptr)
        : TestControl(owner),
          m_columns(new qv::Collection(TestColumn::staticMetaObject, qv::Collection::factoryOf<TestColumn>(), this))
    {
    }
    qv::Collection *columns() const { return m_columns; }

private:
    qv::Collection *m_columns;
};

// Records what the reader does to it: whether setters ran while loading, and loaded() calls.
class TestProbe : public TestControl {
    Q_OBJECT
    Q_PROPERTY(QString Script READ script WRITE setScript)
    Q_PROPERTY(bool Refuse READ refuse WRITE setRefuse)
public:
    using TestControl::TestControl;

    QString script() const { return m_script; }
    // The flag records isLoading() at the moment of the latest assignment and is overwritten by
    // each call. This lets a test tell a setter run by the reader apart from one called after
    // reading.
    void setScript(const QString &v)
    {
        m_script = v;
        m_setWhileLoading = isLoading();
    }
    // Always reads false, whatever was assigned; only setRefuse has an effect.
    bool refuse() const { return false; }
    void setRefuse(bool v);

    bool setWhileLoading() const { return m_setWhileLoading; }
    int loadedCount() const { return m_loadedCount; }
    bool ownerLoadingAtLoaded() const { return m_ownerLoadingAtLoaded; }

protected:
    // The base implementation runs first. The count then grows by one per call, so a value above 1
    // shows loaded() ran more than once.
    void loaded() override
    {
        qv::Component::loaded();
        ++m_loadedCount;
        // False when there is no owner; otherwise it records whether the owner was still loading
        // when this component's loaded() ran.
        m_ownerLoadingAtLoaded = owner() && owner()->isLoading();
    }

private:
    QString m_script;
    bool m_setWhileLoading = false;
    int m_loadedCount = 0;
    bool m_ownerLoadingAtLoaded = false;
};

// Registers the classes above under TPanel, TLabel, TEdit, TMemo, TImage, TDBGrid and TProbe.
void registerTestClasses();

} // namespace testing_components

