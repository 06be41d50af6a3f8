/*
 * Runs the runtime end to end against the test server library. Each test starts from an empty
 * registry file and registers the library, which writes the class, ProgID and type library keys.
 * Objects are then made by ProgID or class id, either through CreateObject or through the class
 * object from CoGetClassObject. CoFreeUnusedLibraries unloads a library once its DllCanUnloadNow
 * allows it, and the server's CreatedObjects count shows whether a reload happened. Every lookup
 * or load failure surfaces as REGDB_E_CLASSNOTREG, with the reason kept in LastClassFailure and in
 * the detail of the ComError that check raises. Later tests cover links, relative paths and files
 * or folders that others may change.
 */
#include "markerlibrary.h"
#include "platform/com/classregistry.h"
#include "platform/com/comerror.h"
#include "platform/com/comruntime.h"
#include "platform/com/connectionobject.h"
#include "platform/com/iclassfactory.h"
#include "registryfile.h"
#include "server/icounter.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::com;

namespace {

// Path of the built server library, supplied as a macro at build time.
const QString kServer = QStringLiteral(QV_COM_TEST_SERVER);
// Registry key of the Counter class, reused by the tests that read or rewrite its entries.
const QString kClassKey = QStringLiteral("CLSID\\") + ClassRegistry::guidText(comtest::CLSID_Counter);

class ComRuntimeTest : public RegistryFileTest {
protected:
    void SetUp() override
    {
        RegistryFileTest::SetUp();
        // Registration runs after RegistryFileTest::SetUp has pointed the registry at the test's
        // own file, so it writes only there.
        ASSERT_EQ(RegisterServerLibrary(kServer), S_OK);
    }
};

} // namespace

TEST_F(ComRuntimeTest, RegistrationWritesTheClassKeys)
{
    const ClassRegistry r;
    const QString clsid = ClassRegistry::guidText(comtest::CLSID_Counter);
    EXPECT_EQ(r.value(QStringLiteral("QvTest.Counter.1")), QStringLiteral("Counter Class"));
    EXPECT_EQ(r.value(QStringLiteral("QvTest.Counter.1\\CLSID")), clsid);
    EXPECT_EQ(r.value(QStringLiteral("QvTest.Counter")), QStringLiteral("Counter Class"));
    EXPECT_EQ(r.value(QStringLiteral("QvTest.Counter\\CLSID")), clsid);
    EXPECT_EQ(r.value(QStringLiteral("QvTest.Counter\\CurVer")), QStringLiteral("QvTest.Counter.1"));
    EXPECT_EQ(r.value(kClassKey), QStringLiteral("Counter Class"));
    EXPECT_EQ(r.value(kClassKey + QStringLiteral("\\ProgID")), QStringLiteral("QvTest.Counter.1"));
    EXPECT_EQ(r.value(kClassKey + QStringLiteral("\\VersionIndependentProgID")), QStringLiteral("QvTest.Counter"));
    // The stored path is absolute even if kServer is not, because the loader refuses relative
    // paths, as shown below.
    EXPECT_EQ(r.value(kClassKey + QStringLiteral("\\InprocServer32")), QFileInfo(kServer).absoluteFilePath());
    EXPECT_EQ(r.value(kClassKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel")),
              QStringLiteral("Apartment"));
    const QString libId = ClassRegistry::guidText(comtest::LIBID_CounterLib);
    EXPECT_EQ(r.value(kClassKey + QStringLiteral("\\TypeLib")), libId);
    EXPECT_EQ(r.value(QStringLiteral("TypeLib\\") + libId + QStringLiteral("\\1.0")),
              QStringLiteral("comtestserver 1.0 Type Library"));
}

TEST_F(ComRuntimeTest, UnregistrationRemovesThemAndKeepsTheRest)
{
    ClassRegistry::update([](ClassRegistry &r) {
        // This unrelated class under CLSID shows that unregistration removes only this library's
        // keys and leaves the shared CLSID parent.
        r.setValue(QStringLiteral("CLSID\\{00000000-0000-0000-0000-000000000001}"), QString(), QStringLiteral("other"));
    });
    EXPECT_EQ(UnregisterServerLibrary(kServer), S_OK);
    const ClassRegistry r;
    EXPECT_FALSE(r.keyExists(QStringLiteral("QvTest.Counter.1")));
    EXPECT_FALSE(r.keyExists(QStringLiteral("QvTest.Counter")));
    EXPECT_FALSE(r.keyExists(kClassKey));
    EXPECT_FALSE(r.keyExists(QStringLiteral("TypeLib\\") + ClassRegistry::guidText(comtest::LIBID_CounterLib)));
    EXPECT_TRUE(r.keyExists(QStringLiteral("CLSID")));
    EXPECT_EQ(r.value(QStringLiteral("CLSID\\{00000000-0000-0000-0000-000000000001}")), QStringLiteral("other"));

    ComPtr<ICounter> counter;
    // Once the keys are gone, the ProgID no longer resolves to anything.
    EXPECT_EQ(CreateObject(QStringLiteral("QvTest.Counter.1"), counter), REGDB_E_CLASSNOTREG);
}

TEST_F(ComRuntimeTest, ObjectsAreCreatedByProgIdOrClassId)
{
    // Four spellings of the class: the versioned ProgID, the version-independent one (through
    // CurVer), guidText, and Qt's braces form of the id. Each must reach the same class.
    const QString names[] = {QStringLiteral("QvTest.Counter.1"), QStringLiteral("QvTest.Counter"),
                             ClassRegistry::guidText(comtest::CLSID_Counter),
                             comtest::CLSID_Counter.toString(QUuid::WithBraces)};
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        ComPtr<ICounter> counter;
        ASSERT_EQ(CreateObject(name, counter), S_OK);
        ASSERT_TRUE(counter);
        qint32 value = 0;
        EXPECT_EQ(counter->Increment(&value), S_OK);
        EXPECT_EQ(counter->Increment(&value), S_OK);
        // Each pass makes a new object, so its count starts at zero and two increments give 2.
        EXPECT_EQ(value, 2);
        EXPECT_EQ(counter->Increment(nullptr), E_POINTER);
    }
}

TEST_F(ComRuntimeTest, ReferencesDecideTheObjectsLife)
{
    ComPtr<ICounter> counter;
    ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), counter), S_OK);
    // Counts are compared with before rather than with 1, so counters that may live elsewhere in
    // the loaded library don't matter.
    const qint32 before = counter->LiveObjects();
    {
        ComPtr<ICounter> second;
        ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), second), S_OK);
        EXPECT_EQ(counter->LiveObjects(), before + 1);
        ComPtr<IUnknown> unknown;
        // The IUnknown from queryInterface holds a reference of its own. Resetting second
        // therefore leaves the object alive until unknown goes out of scope at the closing brace.
        ASSERT_EQ(second.queryInterface(unknown), S_OK);
        second.reset();
        EXPECT_EQ(counter->LiveObjects(), before + 1);
    }
    EXPECT_EQ(counter->LiveObjects(), before);

    ComPtr<IAdoConnection> notThere;
    // Counter does not answer IAdoConnection, and the failed query leaves the target pointer
    // empty.
    EXPECT_EQ(counter.queryInterface(notThere), E_NOINTERFACE);
    EXPECT_FALSE(notThere);
}

TEST_F(ComRuntimeTest, TheClassObjectCreatesAndLocks)
{
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(comtest::CLSID_Counter, IClassFactory::Iid, factory.put()), S_OK);
    ComPtr<ICounter> counter;
    // Passing an outer object asks for aggregation, which the factory refuses. An unsupported
    // interface and a null out pointer are each rejected before the valid call succeeds.
    EXPECT_EQ(factory->CreateInstance(factory.get(), ICounter::Iid, counter.put()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IAdoConnection::Iid, counter.put()), E_NOINTERFACE);
    EXPECT_EQ(factory->CreateInstance(nullptr, ICounter::Iid, nullptr), E_POINTER);
    ASSERT_EQ(factory->CreateInstance(nullptr, ICounter::Iid, counter.put()), S_OK);
    // Kept so the later count can show that the library was never reloaded.
    const qint32 created = counter->CreatedObjects();

    // A locked server stays loaded without objects: the library keeps its state.
    EXPECT_EQ(factory->LockServer(true), S_OK);
    counter.reset();
    factory.reset();
    // With no object or factory left, only the lock keeps DllCanUnloadNow from allowing unload.
    // Had the library been freed, CreatedObjects would restart and could not equal created + 1.
    CoFreeUnusedLibraries();
    ComPtr<ICounter> again;
    ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), again), S_OK);
    EXPECT_EQ(again->CreatedObjects(), created + 1);
    ASSERT_EQ(CoGetClassObject(comtest::CLSID_Counter, IClassFactory::Iid, factory.put()), S_OK);
    // Returns the lock so the library can be freed again.
    EXPECT_EQ(factory->LockServer(false), S_OK);
}

TEST_F(ComRuntimeTest, AnUnusedLibraryIsUnloadedAndLoadsAgain)
{
    {
        ComPtr<ICounter> counter;
        ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), counter), S_OK);
        // The second object replaces the first in the same pointer, and both are released at the
        // closing brace.
        ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), counter), S_OK);
        // The check is "at least 2" because counters made earlier in the process still count if
        // the library stayed loaded.
        EXPECT_GE(counter->CreatedObjects(), 2);
    }
    CoFreeUnusedLibraries();
    ComPtr<ICounter> counter;
    ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), counter), S_OK);
    // Exactly 1 shows that CoFreeUnusedLibraries unloaded the library and the new load restarted
    // its counters.
    EXPECT_EQ(counter->CreatedObjects(), 1);
    // A library with a live object stays.
    CoFreeUnusedLibraries();
    ComPtr<ICounter> second;
    ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), second), S_OK);
    // 2, not 1, because counter was still alive, so the library stayed loaded.
    EXPECT_EQ(second->CreatedObjects(), 2);
}

// A library named through a link is loaded as the file the check found at the link's end, never through
// the link again: a link changed after the check (another user's, in a shared folder) leads the load
// nowhere else. The registration of a library goes the same way.
TEST_F(ComRuntimeTest, ALibraryIsLoadedAsTheFileItsCheckFoundNotThroughItsLink)
{
    // A private copy of the server, readable by others but writable only by its owner, so the
    // ownership checks accept it.
    const QString real = m_dir.filePath(QStringLiteral("real/libcounter.so"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(real).path()));
    ASSERT_TRUE(QFile::copy(kServer, real));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0644), 0);
    // canonicalFilePath resolves links, giving the file where the runtime's check ends.
    const QString checked = QFileInfo(real).canonicalFilePath();
    const QString link = m_dir.filePath(QStringLiteral("libcounter-link.so"));
    ASSERT_TRUE(QFile::link(real, link));
    ClassRegistry::update(
        [&](ClassRegistry &r) { r.setValue(kClassKey + QStringLiteral("\\InprocServer32"), QString(), link); });

    ComPtr<ICounter> counter;
    ASSERT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), counter), S_OK) << LastClassFailure().toStdString();
    // LoadedServerLibraries lists paths as they were loaded. The resolved file must appear in it
    // and the link must not.
    EXPECT_TRUE(LoadedServerLibraries().contains(checked)) << LoadedServerLibraries().join(u' ').toStdString();
    EXPECT_FALSE(LoadedServerLibraries().contains(link)) << "loaded through the link";

    const QString registrationLink = m_dir.filePath(QStringLiteral("libcounter-register.so"));
    ASSERT_TRUE(QFile::link(real, registrationLink));
    // Registering through a second link must also load the resolved file, never the link.
    EXPECT_EQ(RegisterServerLibrary(registrationLink), S_OK);
    EXPECT_FALSE(LoadedServerLibraries().contains(registrationLink)) << "registered through the link";
}

// Whatever is wrong with the registration, creation reports the class as not registered.
TEST_F(ComRuntimeTest, BrokenRegistrationsGiveClassNotRegistered)
{
    // Five class ids, each registered broken in a different way: a missing file, the registry file
    // itself, a bare library name, the real server under an id it does not serve, and a class key
    // with no InprocServer32.
    const QUuid missingLibrary = QUuid::createUuid();
    const QUuid notALibrary = QUuid::createUuid();
    const QUuid notAServer = QUuid::createUuid();
    const QUuid classNotInLibrary = QUuid::createUuid();
    const QUuid noLibraryPath = QUuid::createUuid();
    ClassRegistry::update([&](ClassRegistry &r) {
        const auto server = [&](const QUuid &id, const QString &path) {
            r.setValue(QStringLiteral("CLSID\\") + ClassRegistry::guidText(id) + QStringLiteral("\\InprocServer32"),
                       QString(), path);
        };
        server(missingLibrary, m_dir.filePath(QStringLiteral("missing.so")));
        server(notALibrary, m_file);
        server(notAServer, QStringLiteral("libc.so.6"));
        server(classNotInLibrary, kServer);
        r.setValue(QStringLiteral("CLSID\\") + ClassRegistry::guidText(noLibraryPath), QString(), QStringLiteral("x"));
        // A ProgID leading to the missing library shows that the library's reason survives a
        // ProgID lookup.
        r.setValue(QStringLiteral("Broken.Class\\CLSID"), QString(), ClassRegistry::guidText(missingLibrary));
    });

    // Each failure keeps the system's text and says in its detail which file failed and why.
    const QString registryFile = QDir::toNativeSeparators(ClassRegistry::fileName());
    const QString missingPath = m_dir.filePath(QStringLiteral("missing.so"));
    // Each case pairs an input with the pieces of text its failure detail must contain, such as
    // the file involved and the reason.
    const struct {
        const char *name;
        QString progIdOrClsid;
        QStringList detailHas;
    } cases[] = {
        {"unknown ProgID", QStringLiteral("No.Such.Class"), {registryFile, QStringLiteral("нет класса No.Such.Class")}},
        {"unknown class id", ClassRegistry::guidText(QUuid::createUuid()), {registryFile, QStringLiteral("нет ключа CLSID\\")}},
        {"library missing", ClassRegistry::guidText(missingLibrary), {missingPath, QStringLiteral("не найдена")}},
        {"ProgID of a missing library", QStringLiteral("Broken.Class"), {missingPath, QStringLiteral("не найдена")}},
        {"file is no library", ClassRegistry::guidText(notALibrary), {m_file, QStringLiteral("не загружена: ")}},
        {"relative library path", ClassRegistry::guidText(notAServer),
         {QStringLiteral("\"libc.so.6\""), registryFile, QStringLiteral("не полный; такие пути не допускаются")}},
        {"library lacks the class", ClassRegistry::guidText(classNotInLibrary), {kServer, QStringLiteral("не содержит класса")}},
        {"no library path", ClassRegistry::guidText(noLibraryPath), {QStringLiteral("InprocServer32")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ICounter> counter;
        // Every kind of failure gives the same code and leaves the pointer empty.
        EXPECT_EQ(CreateObject(c.progIdOrClsid, counter), REGDB_E_CLASSNOTREG);
        EXPECT_FALSE(counter);
        const QString detail = LastClassFailure();
        for (const QString &part : c.detailHas)
            EXPECT_TRUE(detail.contains(part)) << detail.toStdString() << " lacks " << part.toStdString();
        try {
            // check raises for this code. The message is the fixed text for the code, while the
            // detail equals LastClassFailure, so the reason travels with the exception.
            ComError::check(REGDB_E_CLASSNOTREG);
        } catch (const ComError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Класс не зарегистрирован"));
            EXPECT_EQ(e.detail(), detail);
        }
    }
    // A relative path never reaches the loader, even when the current folder holds that file.
    const QString here = QDir::currentPath();
    // With the server's folder made current, a bare file name would find the library if the
    // runtime passed it to the loader.
    QDir::setCurrent(QFileInfo(kServer).absolutePath());
    ClassRegistry::update([&](ClassRegistry &r) {
        r.setValue(QStringLiteral("CLSID\\") + ClassRegistry::guidText(comtest::CLSID_Counter) + QStringLiteral("\\InprocServer32"),
                   QString(), QFileInfo(kServer).fileName());
    });
    ComPtr<ICounter> fromHere;
    EXPECT_EQ(CreateObject(ClassRegistry::guidText(comtest::CLSID_Counter), fromHere), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(fromHere);
    EXPECT_TRUE(LastClassFailure().contains(QStringLiteral("не полный"))) << LastClassFailure().toStdString();
    // Restores the folder. The following steps show that a new failure replaces the detail and
    // that a success clears it.
    QDir::setCurrent(here);
    ComPtr<ICounter> found;
    EXPECT_EQ(CreateObject(ClassRegistry::guidText(QUuid::createUuid()), found), REGDB_E_CLASSNOTREG);
    // Re-registering writes the absolute path back, replacing the bare name set above.
    ASSERT_EQ(RegisterServerLibrary(kServer), S_OK);
    EXPECT_EQ(CreateObject(ClassRegistry::guidText(comtest::CLSID_Counter), found), S_OK);
    EXPECT_TRUE(LastClassFailure().isEmpty());
    // Registering a missing library or one named by a bare file name fails with the same code.
    EXPECT_EQ(RegisterServerLibrary(m_dir.filePath(QStringLiteral("missing.so"))), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(RegisterServerLibrary(QStringLiteral("libc.so.6")), REGDB_E_CLASSNOTREG);
}

// A registry file or a library that someone else may change is neither read nor loaded, and the failure
// names the file and the reason. The superuser's run also hands files and folders to another user.
TEST_F(ComRuntimeTest, ARegistryOrALibraryOthersMayChangeIsRefusedWithTheFileAndTheReason)
{
    // The nobody account supplies another owner, but chown to it works only for the superuser.
    // Cases that need it are skipped otherwise.
    const passwd *nobody = ::getpwnam("nobody");
    const bool canGiveAway = ::geteuid() == 0 && nobody != nullptr;
    // 0 when the account is missing; it is used only when canGiveAway is true.
    const uid_t otherUser = nobody != nullptr ? nobody->pw_uid : 0;
    // Makes a folder with exactly the given mode; chmod overrides whatever the umask gave mkpath.
    // It can also hand the folder to the other user.
    const auto folder = [&](const char *name, mode_t mode, bool another = false) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        if (another) {
            // gid_t(-1) leaves the group unchanged.
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), otherUser, gid_t(-1)), 0);
        }
        return path;
    };
    const QString own = folder("own", 0755);
    const QString open = folder("open", 0777);
    // 01777 lets anyone write, but the sticky bit is set; the last part of this test expects such
    // a folder to be accepted.
    const QString sticky = folder("sticky", 01777);
    // The foreign folder exists only when ownership can be given away; otherwise its cases are
    // skipped.
    const QString foreign = canGiveAway ? folder("foreign", 0755, true) : QString();
    const QUuid markerClass = QUuid::createUuid();
    // Copies the marker library with the given mode, may give it to the other user, then points
    // markerClass's InprocServer32 at it.
    const auto registerMarker = [&](const QString &path, mode_t mode, bool anotherOwner) {
        ASSERT_TRUE(qvtest::copyMarkerLibrary(path, mode)) << path.toStdString();
        if (anotherOwner) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), otherUser, gid_t(-1)), 0);
        }
        ClassRegistry::update([&](ClassRegistry &r) {
            r.setValue(QStringLiteral("CLSID\\") + ClassRegistry::guidText(markerClass) +
                           QStringLiteral("\\InprocServer32"),
                       QString(), path);
        });
    };

    // Each case breaks one condition: a library others may write, a folder others may write, or
    // another owner of either. Each case also states the reason its detail must contain.
    const struct {
        const char *name;
        QString library;
        mode_t mode;
        bool anotherOwner;
        bool needsAnotherUser;
        QStringList detailHas;
    } libraries[] = {
        {"others may write the library",
         own + QStringLiteral("/libwritable.so"),
         0666,
         false,
         false,
         {QStringLiteral("другие пользователи могут изменять файл (права 0666)")}},
        {"others may write its folder",
         open + QStringLiteral("/libinopen.so"),
         0644,
         false,
         false,
         {QStringLiteral("другие пользователи могут изменять папку \"") + open + QStringLiteral("\" (права 0777)")}},
        {"another user owns the library",
         own + QStringLiteral("/libforeign.so"),
         0644,
         true,
         true,
         {QStringLiteral("файл принадлежит другому пользователю (nobody)")}},
        {"another user owns its folder",
         foreign + QStringLiteral("/libinforeign.so"),
         0644,
         false,
         true,
         {QStringLiteral("папка \"") + foreign + QStringLiteral("\" принадлежит другому пользователю (nobody)")}},
    };
    for (const auto &c : libraries) {
        SCOPED_TRACE(c.name);
        // Cases that need another owner run only as superuser.
        if (c.needsAnotherUser && !canGiveAway)
            continue;
        registerMarker(c.library, c.mode, c.anotherOwner);
        ComPtr<ICounter> counter;
        EXPECT_EQ(CreateObject(ClassRegistry::guidText(markerClass), counter), REGDB_E_CLASSNOTREG);
        const QString detail = LastClassFailure();
        EXPECT_TRUE(detail.contains(QStringLiteral("Библиотека \"") + c.library + QStringLiteral("\" не загружена: ")))
            << detail.toStdString();
        for (const QString &part : c.detailHas)
            EXPECT_TRUE(detail.contains(part)) << detail.toStdString() << " lacks " << part.toStdString();
        try {
            ComError::check(REGDB_E_CLASSNOTREG);
        } catch (const ComError &e) {
            EXPECT_EQ(e.detail(), detail);
        }
    }
    // The marker library was never loaded in any refused case, so the checks run before the
    // loader.
    EXPECT_FALSE(qvtest::markerLibraryLoaded());

    // A registry file that others may change is not read at all.
    const QString registryFile = QDir::toNativeSeparators(ClassRegistry::fileName());
    // Encoded path for the raw chmod and chown calls.
    const QByteArray registry8 = QFile::encodeName(m_file);
    const struct {
        const char *name;
        mode_t mode;
        bool anotherOwner;
        QString reason;
    } registries[] = {
        {"others may write the registry", 0666, false,
         QStringLiteral("другие пользователи могут изменять файл (права 0666)")},
        {"another user owns the registry", 0644, true,
         QStringLiteral("файл принадлежит другому пользователю (nobody)")},
    };
    for (const auto &c : registries) {
        SCOPED_TRACE(c.name);
        if (c.anotherOwner && !canGiveAway)
            continue;
        ASSERT_EQ(::chmod(registry8.constData(), c.mode), 0);
        if (c.anotherOwner) {
            ASSERT_EQ(::chown(registry8.constData(), otherUser, gid_t(-1)), 0);
        }
        // Both lookup forms have to read the registry first, so both fail with the registry's own
        // reason rather than anything about the class.
        for (const QString &name :
             {QStringLiteral("QvTest.Counter"), ClassRegistry::guidText(comtest::CLSID_Counter)}) {
            ComPtr<ICounter> counter;
            EXPECT_EQ(CreateObject(name, counter), REGDB_E_CLASSNOTREG);
            EXPECT_FALSE(counter);
            // The whole detail is compared, so a refused registry adds nothing beyond its name and
            // the reason.
            EXPECT_EQ(LastClassFailure(), QStringLiteral("Реестр классов \"") + registryFile +
                                              QStringLiteral("\" не используется: ") + c.reason);
        }
        // Restores mode and owner so the next case and the final part can read the registry again.
        ASSERT_EQ(::chmod(registry8.constData(), 0644), 0);
        ASSERT_EQ(::chown(registry8.constData(), ::geteuid(), gid_t(-1)), 0);
    }

    // A library of the user in a folder with the sticky bit is used, as is one that only its owner's own
    // group may write besides the owner.
    const QString inSticky = sticky + QStringLiteral("/libcounter.so");
    // Removes any leftover copy first, because QFile::copy does not overwrite an existing file.
    QFile::remove(inSticky);
    ASSERT_TRUE(QFile::copy(kServer, inSticky));
    // As superuser the copy belongs to root and its own group, so 0664 checks that writing by the
    // owner's own group is allowed. Other users get a plain 0644.
    ASSERT_EQ(::chmod(QFile::encodeName(inSticky).constData(), ::geteuid() == 0 ? 0664 : 0644), 0);
    ClassRegistry::update(
        [&](ClassRegistry &r) { r.setValue(kClassKey + QStringLiteral("\\InprocServer32"), QString(), inSticky); });
    ComPtr<ICounter> counter;
    // The library sits in a world-writable folder with the sticky bit, yet it loads.
    EXPECT_EQ(CreateObject(QStringLiteral("QvTest.Counter"), counter), S_OK) << LastClassFailure().toStdString();
    EXPECT_TRUE(counter);
}

// S_OK and S_FALSE both pass check, and a failure code raises ComError carrying the code and its
// text.
TEST(ComErrorTest, CarriesTheCodeAndTheSystemsText)
{
    EXPECT_NO_THROW(ComError::check(S_OK));
    EXPECT_NO_THROW(ComError::check(S_FALSE));
    try {
        ComError::check(REGDB_E_CLASSNOTREG);
        FAIL() << "no exception";
    } catch (const ComError &e) {
        EXPECT_EQ(e.errorCode(), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(e.message(), QStringLiteral("Класс не зарегистрирован"));
    }
    // A code with no known text gets a generic message carrying its value in hex.
    EXPECT_EQ(ComError::messageOf(hresult(0x800403E8)), QStringLiteral("Ошибка 0x800403E8"));
}

// The object wraps a Connection it does not delete. After the connection is deleted, the object
// reports closed and returns null, so it notices the connection's end.
TEST(ConnectionObjectTest, ReportsTheConnectionsStateAndItsEnd)
{
    auto *connection = new qv::data::Connection;
    ComPtr<IAdoConnection> object = ConnectionObject::create(connection);
    EXPECT_EQ(object->State(), adStateClosed);
    EXPECT_EQ(object->Connection(), connection);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(object.queryInterface(unknown), S_OK);
    ComPtr<IAdoConnection> again;
    ASSERT_EQ(unknown.queryInterface(again), S_OK);
    // Querying back through IUnknown returns the very same object.
    EXPECT_EQ(again.get(), object.get());
    delete connection;
    EXPECT_EQ(object->State(), adStateClosed);
    EXPECT_EQ(object->Connection(), nullptr);
}
