/*
 * Checks the component and collection base types through their public calls. It covers ownership:
 * an owner frees what it owns, and a freed component leaves its owner's list. It also covers
 * case-insensitive unique names that must be identifiers, moving between owners, creating classes
 * by registered name, and a collection that owns its items and batches change reports. Each test
 * builds its own objects, so the only state shared between tests is the class registry, which
 * registerTestClasses fills and later registrations extend.
 */
#include "testcomponents.h"

#include "platform/component/classregistry.h"
#include "platform/component/eclassnotfound.h"
#include "platform/component/ecomponenterror.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace testing_components;

namespace {

// Collection of test columns whose update hook only counts calls, so a test can see how many
// change reports a batch of edits produces.
class CountingCollection : public qv::Collection {
public:
    explicit CountingCollection(QObject *owner)
        : qv::Collection(TestColumn::staticMetaObject, factoryOf<TestColumn>(), owner)
    {
    }
    int updates = 0;

protected:
    // Called by the base collection when its items change; the counter is all that the test
    // observes.
    void update(qv::CollectionItem *) override { ++updates; }
};

} // namespace

TEST(Component, FreesWhatItOwnsAndLeavesItsOwnerWhenFreed)
{
    auto *root = new qv::Component;
    auto *a = new qv::Component(root);
    auto *b = new qv::Component(a);
    // A QPointer turns null when its object is destroyed, which shows that deleting root also
    // freed a and, through a, b.
    QPointer<qv::Component> watchA(a), watchB(b);
    EXPECT_EQ(a->owner(), root);
    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(root->componentCount(), 1);

    // Creating and deleting c must leave the owner's count where it was: a freed component takes
    // itself out of its owner's list.
    auto *c = new qv::Component(root);
    delete c;
    EXPECT_EQ(root->componentCount(), 1);

    delete root;
    EXPECT_TRUE(watchA.isNull());
    EXPECT_TRUE(watchB.isNull());
}

TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponents)
{
    qv::Component root;
    auto *a = new qv::Component(&root);
    a->setName(QStringLiteral("edName"));
    EXPECT_EQ(a->objectName(), QStringLiteral("edName"));
    // Lookup ignores case, so "EDNAME" finds the component named "edName"; an empty name finds
    // nothing, so unnamed components are never matched.
    EXPECT_EQ(root.findComponent(QStringLiteral("EDNAME")), a);
    EXPECT_EQ(root.findComponent(QString()), nullptr);

    auto *b = new qv::Component(&root);
    try {
        b->setName(QStringLiteral("EdName"));
        FAIL() << "a duplicate name was taken";
    } catch (const qv::EComponentError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Компонент с именем EdName уже существует"));
    }
    // A refused name leaves the old one, empty here, in place.
    EXPECT_TRUE(b->name().isEmpty());

    // A leading digit, a space, non-ASCII letters and a hyphen are each refused.
    for (const char *bad : {"1abc", "a b", "имя", "a-b"}) {
        EXPECT_THROW(b->setName(QString::fromUtf8(bad)), qv::EComponentError) << bad;
    }
    a->setName(QStringLiteral("EDNAME")); // only the case changes: allowed
    EXPECT_EQ(root.findComponent(QStringLiteral("edname")), a);
    // "edName" is still held by a, in another case, so b is refused until a is renamed below.
    EXPECT_THROW(b->setName(QStringLiteral("edName")), qv::EComponentError);
    a->setName(QStringLiteral("other"));
    b->setName(QStringLiteral("edName"));
    EXPECT_EQ(root.findComponent(QStringLiteral("edname")), b);
}

TEST(Component, MovesBetweenOwnersOnlyWhenItsNameIsFree)
{
    qv::Component first, second;
    auto *a = new qv::Component(&first);
    a->setName(QStringLiteral("x"));
    auto *taken = new qv::Component(&second);
    taken->setName(QStringLiteral("X"));

    // a's name "x" clashes with taken's "X" despite the case, so the move throws and a stays with
    // first, still findable there.
    EXPECT_THROW(second.insertComponent(a), qv::EComponentError);
    EXPECT_EQ(a->owner(), &first);
    EXPECT_EQ(first.findComponent(QStringLiteral("x")), a);

    taken->setName(QStringLiteral("y"));
    second.insertComponent(a);
    EXPECT_EQ(a->owner(), &second);
    EXPECT_EQ(first.componentCount(), 0);
    EXPECT_EQ(first.findComponent(QStringLiteral("x")), nullptr);
    EXPECT_EQ(second.findComponent(QStringLiteral("x")), a);

    // Removing detaches a from both owner and parent, so deleting it afterwards leaves second with
    // only taken.
    second.removeComponent(a);
    EXPECT_EQ(a->owner(), nullptr);
    EXPECT_EQ(a->parent(), nullptr);
    delete a;
    EXPECT_EQ(second.componentCount(), 1);
}

TEST(ClassRegistry, CreatesRegisteredClassesByName)
{
    registerTestClasses();
    qv::ClassRegistry::registerClass<TestLabel>(QStringLiteral("TLabel")); // again: nothing changes
    // A different class under a name that differs only in case throws, so registered names are
    // compared without case.
    EXPECT_THROW(qv::ClassRegistry::registerClass<TestEdit>(QStringLiteral("tlabel")), qv::Exception);

    qv::Component owner;
    // Created from a lowercase name, and owned by the owner given.
    qv::Component *c = qv::ClassRegistry::createComponent(QStringLiteral("tedit"), &owner);
    EXPECT_NE(qobject_cast<TestEdit *>(c), nullptr);
    EXPECT_EQ(c->owner(), &owner);
    EXPECT_EQ(qv::ClassRegistry::className(*c->metaObject()), QStringLiteral("TEdit"));
    EXPECT_EQ(qv::ClassRegistry::className(qv::Component::staticMetaObject), QStringLiteral("Component"));
    EXPECT_TRUE(qv::ClassRegistry::classNames().contains(QStringLiteral("TDBGrid")));

    try {
        qv::ClassRegistry::createComponent(QStringLiteral("TButton"), &owner);
        FAIL() << "created an unregistered class";
    } catch (const qv::EClassNotFound &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Класс TButton не найден"));
    }

    // A second name for TestLabel can be registered and then unregistered; afterwards lookup by it
    // gives null while className still reports TLabel.
    qv::ClassRegistry::registerClass<TestLabel>(QStringLiteral("TStaticText"));
    EXPECT_TRUE(qv::ClassRegistry::isRegistered(QStringLiteral("TStaticText")));
    qv::ClassRegistry::unregisterClass(QStringLiteral("TStaticText"));
    EXPECT_EQ(qv::ClassRegistry::getClass(QStringLiteral("TStaticText")), nullptr);
    EXPECT_EQ(qv::ClassRegistry::className(TestLabel::staticMetaObject), QStringLiteral("TLabel"));
}

TEST(Collection, OwnsItsItemsAndReportsChangesOnce)
{
    QObject owner;
    auto *columns = new CountingCollection(&owner);
    // Between beginUpdate and endUpdate the three adds produce one update call, not three.
    columns->beginUpdate();
    auto *a = columns->add();
    auto *b = columns->add();
    columns->add();
    columns->endUpdate();
    EXPECT_EQ(columns->updates, 1);
    EXPECT_EQ(columns->count(), 3);
    EXPECT_EQ(b->index(), 1);

    // Moving b to index 0 shifts a from 0 to 1.
    b->setIndex(0);
    EXPECT_EQ(columns->item(0), b);
    EXPECT_EQ(a->index(), 1);

    QPointer<qv::CollectionItem> watch(a);
    // Deleting an item takes it out of the collection (3 to 2); clear then frees the rest.
    delete a;
    EXPECT_EQ(columns->count(), 2);
    columns->clear();
    EXPECT_EQ(columns->count(), 0);
    EXPECT_TRUE(watch.isNull());
}
