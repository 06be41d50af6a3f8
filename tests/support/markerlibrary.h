#pragma once

// The library that leaves a mark when loaded (markerlibrary/markerlibrary.cpp). A test program that uses it
// links nothing of it: it adds the dependency and the path in its CMakeLists.txt,
//   add_dependencies(<test> qvtest_markerlibrary)
//   target_compile_definitions(<test> PRIVATE QVTEST_MARKER_LIBRARY="$<TARGET_FILE:qvtest_markerlibrary>")

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

namespace qvtest {

// True once anything in this process has loaded the marker library.
inline bool markerLibraryLoaded()
{
    return qEnvironmentVariableIsSet("QVTEST_MARKER_LOADED");
}

#ifdef QVTEST_MARKER_LIBRARY
inline QString markerLibrary()
{
    return QStringLiteral(QVTEST_MARKER_LIBRARY);
}

// A copy of the marker library at path with the mode given (0666...); false when it could not be made.
inline bool copyMarkerLibrary(const QString &path, mode_t mode)
{
    QFile::remove(path);
    return QFile::copy(markerLibrary(), path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
#endif

} // namespace qvtest
