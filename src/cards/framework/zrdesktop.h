#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// How the card controls hand links and files to the desktop. Both routes are replaceable, so that the
// tests see what would be opened instead of starting programs.

// Opens a URL or a local file with the desktop's association; false when the desktop refused.
using TDesktopOpener = std::function<bool(const QUrl &Url)>;
// Lets the user choose the application for a local file; false when no chooser answered.
using TDesktopChooser = std::function<bool(const QString &Path)>;

// Set a replacement (an empty function restores the desktop's own); each returns the previous one.
TDesktopOpener SetDesktopOpener(TDesktopOpener Opener);
TDesktopChooser SetDesktopChooser(TDesktopChooser Chooser);

bool OpenThroughDesktop(const QUrl &Url);
// The desktop portal's application chooser for the file; false when there is no portal to ask.
bool ChooseApplicationFor(const QString &Path);
