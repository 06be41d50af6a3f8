#pragma once

// What the rich-text fuzz targets share: the offscreen application they run in and the report of a
// failed check.

#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>
#include <QString>

#include <cstdio>
#include <cstdlib>

// Starts the offscreen application once, named after the target, with picture decoding capped.
inline void rvFuzzStartApplication(const char *targetName)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray name(targetName);
    static char *argv[] = {name.data(), nullptr};
    static QGuiApplication app(argc, argv);
    QImageReader::setAllocationLimit(64);
}

// Prints what failed with the two texts compared, then aborts so that the fuzzer keeps the input.
[[noreturn]] inline void rvFuzzFail(const char *what, const QString &a, const QString &b)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}
