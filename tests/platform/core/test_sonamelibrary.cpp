// A C library opened by its soname at first use: a missing library or function fails with the caller's
// error and text naming the soname and the loader's reason (the missing function's name among it); a
// library found answers its functions, loaded once for every thread.

#include "platform/core/sonamelibrary.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <math.h>

#include <thread>
#include <vector>

// Declared only to give the table below a member typed like the real functions; libm has no such symbol.
extern "C" float qv_no_such_function(float);

namespace {

#define QV_MATH_FUNCTIONS(X) X(cosf) X(sinf)
struct MathFunctions {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_MATH_FUNCTIONS)
};

#define QV_MATH_AND_MISSING_FUNCTIONS(X) X(cosf) X(qv_no_such_function) X(sinf)
struct MathAndMissingFunctions {
    QV_SONAME_LIBRARY_FUNCTIONS(QV_MATH_AND_MISSING_FUNCTIONS)
};

class ECallerError : public qv::Exception {
public:
    using qv::Exception::Exception;
};

const QString failureText = QStringLiteral("Не удалось загрузить библиотеку проверки %1: %2");

template <class Functions>
QString failureOf(qv::SonameLibrary<Functions> &library)
{
    try {
        library.template load<ECallerError>([] { return failureText; });
    } catch (const ECallerError &e) {
        return e.message();
    }
    return QString();
}

TEST(SonameLibrary, AMissingLibraryOrFunctionFailsWithTheCallersTextTheSonameAndTheReason)
{
    qv::SonameLibrary<MathFunctions> noLibrary("libqv-no-such-library.so.1");
    qv::SonameLibrary<MathAndMissingFunctions> noFunction("libm.so.6");
    struct Case {
        const char *name;
        QString failure;
        QString soname;
        QString reason;
    };
    const Case cases[] = {
        {"library", failureOf(noLibrary), QStringLiteral("libqv-no-such-library.so.1"), QStringLiteral("No such file")},
        {"function", failureOf(noFunction), QStringLiteral("libm.so.6"), QStringLiteral("qv_no_such_function")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString prefix = failureText.arg(c.soname, QString());
        EXPECT_TRUE(c.failure.startsWith(prefix)) << c.failure.toStdString();
        EXPECT_GT(c.failure.size(), prefix.size()) << "a reason follows the soname";
        EXPECT_TRUE(c.failure.contains(c.reason)) << c.failure.toStdString();
    }
    EXPECT_EQ(noLibrary.tryLoad(), nullptr);
    EXPECT_EQ(noFunction.tryLoad(), nullptr);
    // The failure stays: a second use says the same.
    EXPECT_EQ(failureOf(noFunction), cases[1].failure);
}

TEST(SonameLibrary, ALibraryFoundAnswersItsFunctionsLoadedOnceForEveryThread)
{
    qv::SonameLibrary<MathFunctions> library("libm.so.6");
    std::vector<const MathFunctions *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (auto &slot : seen)
        threads.emplace_back([&library, &slot] { slot = library.tryLoad(); });
    for (auto &thread : threads)
        thread.join();
    const MathFunctions &functions = library.load([] { return failureText; });
    for (const MathFunctions *one : seen)
        EXPECT_EQ(one, &functions);
    EXPECT_EQ(functions.cosf(0.0f), 1.0f);
    EXPECT_EQ(functions.sinf(0.0f), 0.0f);
}

} // namespace
