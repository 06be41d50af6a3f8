/*
 * Registers the test component classes under the class names that form text refers to, and gives
 * TestProbe a Refuse setter that throws, so a test can make one property assignment fail in the
 * middle of reading.
 */
#include "testcomponents.h"

#include "platform/component/classregistry.h"
#include "platform/core/exception.h"

namespace testing_components {

void TestProbe::setRefuse(bool v)
{
    // Only true is refused; assigning false returns without any effect, so a text with Refuse =
    // False still reads.
    if (v)
        throw qv::Exception(QStringLiteral("Отказано"));
}

void registerTestClasses()
{
    // Each class is registered under a name different from its C++ name, and form text refers to
    // the registered one; for example, TestGrid is read wherever a text says TDBGrid.
    qv::ClassRegistry::registerClass<TestPanel>(QStringLiteral("TPanel"));
    qv::ClassRegistry::registerClass<TestLabel>(QStringLiteral("TLabel"));
    qv::ClassRegistry::registerClass<TestEdit>(QStringLiteral("TEdit"));
    qv::ClassRegistry::registerClass<TestMemo>(QStringLiteral("TMemo"));
    qv::ClassRegistry::registerClass<TestImage>(QStringLiteral("TImage"));
    qv::ClassRegistry::registerClass<TestGrid>(QStringLiteral("TDBGrid"));
    qv::ClassRegistry::registerClass<TestProbe>(QStringLiteral("TProbe"));
}

} // namespace testing_components
