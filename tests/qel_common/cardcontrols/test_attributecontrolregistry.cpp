// The registry of card-control classes: lists by value kind and by link count in registration order with
// the default first, the index errors, registration by name for layout texts, class tests along the
// meta-object chain, and controls reached through their published properties and invokable methods.

#include "platform/component/classregistry.h"
#include "platform/component/component.h"
#include "platform/core/exception.h"
#include "qel_common/cardcontrols/attributecontrolregistry.h"

#include <gtest/gtest.h>

// Stand-ins of card controls: a base with the published names the registry reaches, and descendants.
class TZRBaseControl : public qv::Component {
    Q_OBJECT
    Q_PROPERTY(QString AttribAlias MEMBER m_alias)
    Q_PROPERTY(QString Caption MEMBER m_caption)
    Q_PROPERTY(bool Required MEMBER m_required)

public:
    explicit TZRBaseControl(qv::Component *owner = nullptr) : qv::Component(owner) {}
    // Being Q_INVOKABLE lets the registry call SetValue and GetValue through the meta-object;
    // TTestButton has neither, which produces the missing-method message.
    Q_INVOKABLE void SetValue(const QVariant &value) { m_value = value; }
    Q_INVOKABLE QVariant GetValue() const { return m_value; }

    // Public so the tests can read what the property writes stored.
    QString m_alias;
    QString m_caption;
    bool m_required = false;
    QVariant m_value;
};

class TTestEdit : public TZRBaseControl {
    Q_OBJECT
public:
    explicit TTestEdit(qv::Component *owner = nullptr) : TZRBaseControl(owner) {}
};

class TTestMemo : public TZRBaseControl {
    Q_OBJECT
public:
    explicit TTestMemo(qv::Component *owner = nullptr) : TZRBaseControl(owner) {}
};

// Derives from qv::Component rather than TZRBaseControl, so it fails the ancestry test and has
// none of the published properties.
class TTestButton : public qv::Component {
    Q_OBJECT
public:
    explicit TTestButton(qv::Component *owner = nullptr) : qv::Component(owner) {}
};

namespace {

// Each registration gets a factory that makes a T under the given owner.
template <class T>
qv::ClassRegistry::Factory factoryOf()
{
    return [](qv::Component *owner) -> qv::Component * { return new T(owner); };
}

class ControlRegistry : public ::testing::Test {
protected:
    void SetUp() override { ClearControlClassRegistry(); }
    // The registry is shared by all tests, and a registered class also becomes creatable by name
    // through qv::ClassRegistry, so both are emptied to keep one test's classes out of the next.
    void TearDown() override
    {
        ClearControlClassRegistry();
        for (const char *name : {"TTestEdit", "TTestMemo", "TTestButton", "TZRBaseControl"})
            qv::ClassRegistry::unregisterClass(QString::fromLatin1(name));
    }
};

TEST_F(ControlRegistry, ListsKeepRegistrationOrderWithTheDefaultFirst)
{
    // TTestEdit is registered first for both kinds, so it is the default of btString and btText,
    // and TTestMemo comes after it in the btText list.
    RegisterAttributeControl(TTestEdit::staticMetaObject, factoryOf<TTestEdit>(), {btString, btText});
    RegisterAttributeControl(TTestMemo::staticMetaObject, factoryOf<TTestMemo>(), {btText});
    RegisterDerivedControl(TTestEdit::staticMetaObject, factoryOf<TTestEdit>(), 1);
    RegisterCardControl(TTestButton::staticMetaObject, factoryOf<TTestButton>());
    RegisterScriptClass(TTestButton::staticMetaObject, factoryOf<TTestButton>());

    EXPECT_EQ(GetAttributeControlClasses(btText),
              (TControlClassList{&TTestEdit::staticMetaObject, &TTestMemo::staticMetaObject}));
    EXPECT_EQ(GetDefaultAttributeControl(btString), &TTestEdit::staticMetaObject);
    EXPECT_EQ(GetDefaultAttributeControl(btText), &TTestEdit::staticMetaObject);
    EXPECT_TRUE(IsAttributeControlClass(btText, &TTestMemo::staticMetaObject));
    EXPECT_FALSE(IsAttributeControlClass(btString, &TTestMemo::staticMetaObject));
    // A null class gives false rather than throwing.
    EXPECT_FALSE(IsAttributeControlClass(btString, nullptr));
    // Link lists 0 and 1 exist, and list 0 is empty here; list 2 is out of range, as the next test
    // shows.
    EXPECT_TRUE(GetDerivedControlClasses(0).isEmpty());
    EXPECT_EQ(GetDerivedControlClasses(1), TControlClassList{&TTestEdit::staticMetaObject});
    EXPECT_EQ(GetCardControlClasses(), TControlClassList{&TTestButton::staticMetaObject});
    EXPECT_EQ(GetScriptClasses(), TControlClassList{&TTestButton::staticMetaObject});

    // A layout text names the classes: they are created by name.
    std::unique_ptr<qv::Component> made(qv::ClassRegistry::createComponent(QStringLiteral("TTestMemo"), nullptr));
    EXPECT_TRUE(qobject_cast<TTestMemo *>(made.get()));
}

TEST_F(ControlRegistry, WrongIndexesAndMissingClassesRaiseTheirMessages)
{
    // Each call must throw qv::Exception with exactly this message; the number in parentheses is
    // the index that failed, 0 for the first entry of an empty list and 7 for the kind code past
    // the last.
    const struct {
        const char *name;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"default of a kind without controls", [] { GetDefaultAttributeControl(btBool); },
         QStringLiteral("Индекс списка вышел за границы (0)")},
        {"kind beyond the seven", [] { GetAttributeControlClasses(static_cast<TBaseType>(7)); },
         QStringLiteral("Индекс списка вышел за границы (7)")},
        {"link list 2", [] { GetDerivedControlClasses(2); }, QStringLiteral("Индекс списка вышел за границы (2)")},
        {"card class not registered", [] { CardClass(QStringLiteral("TZRCardProperties")); },
         QStringLiteral("Класс карточки \"TZRCardProperties\" недоступен: библиотека карточек не подключена")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Reached only if the call returned without throwing.
            ADD_FAILURE() << "no failure";
        } catch (const qv::Exception &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(ControlRegistry, ClassesAreTestedAlongTheirAncestry)
{
    RegisterCardClass(TZRBaseControl::staticMetaObject, factoryOf<TZRBaseControl>());
    // Lookup by name ignores case: the lowercase name finds TZRBaseControl.
    EXPECT_EQ(&CardClass(QStringLiteral("tzrbasecontrol")), &TZRBaseControl::staticMetaObject);
    // TTestEdit is not registered as a card class, yet it passes because TZRBaseControl is on its
    // meta-object chain.
    EXPECT_TRUE(InheritsCardClass(&TTestEdit::staticMetaObject, CardClassName::BaseControl));
    EXPECT_TRUE(InheritsCardClass(&TZRBaseControl::staticMetaObject, CardClassName::BaseControl));
    EXPECT_FALSE(InheritsCardClass(&TTestButton::staticMetaObject, CardClassName::BaseControl));
    EXPECT_FALSE(InheritsCardClass(nullptr, CardClassName::BaseControl));
    EXPECT_EQ(ModerationControlClassNames().size(), 8);
}

TEST_F(ControlRegistry, ControlsAreReachedThroughTheirPublishedNames)
{
    TTestEdit edit;
    edit.setObjectName(QStringLiteral("edTitle"));
    // Each setter writes the published property of that name, and the checks below read the fields
    // those properties are bound to.
    SetControlAttribAlias(&edit, QStringLiteral("Article.Title"));
    SetControlCaption(&edit, QStringLiteral("Заголовок"));
    SetControlRequired(&edit, true);
    SetControlValue(&edit, QVariant(42));
    EXPECT_EQ(GetControlAttribAlias(&edit), QStringLiteral("Article.Title"));
    EXPECT_EQ(edit.m_caption, QStringLiteral("Заголовок"));
    EXPECT_TRUE(edit.m_required);
    EXPECT_EQ(GetControlValue(&edit), QVariant(42));

    TTestButton button;
    // The object name goes into the error messages below.
    button.setObjectName(QStringLiteral("btn"));
    try {
        // TTestButton has no AttribAlias property, so the setter throws rather than ignoring the
        // write.
        SetControlAttribAlias(&button, QStringLiteral("x"));
        ADD_FAILURE() << "no failure";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("У элемента карточки \"btn\" нет свойства \"AttribAlias\""));
    }
    try {
        GetControlValue(&button);
        ADD_FAILURE() << "no failure";
    } catch (const qv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("У элемента карточки \"btn\" нет метода \"GetValue\""));
    }
}

TEST(BaseTypeKinds, CharacterDataKinds)
{
    // IsCDataBaseType holds for codes 1, 3, 5 and 6 of the seven kind codes 0 to 6, and for no
    // others.
    const bool expected[7] = {false, true, false, true, false, true, true};
    for (int code = 0; code < 7; ++code)
        EXPECT_EQ(IsCDataBaseType(static_cast<TBaseType>(code)), expected[code]) << code;
}

} // namespace

#include "test_attributecontrolregistry.moc"
