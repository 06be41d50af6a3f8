#pragma once

// Helpers shared by the content editor's tests: answered message boxes, a settings file of the test's
// own, small pictures and offscreen screenshots.

#include "qel_common/ui/messageboxes.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

namespace rttest {

// Answers the message boxes with `answer` and records their texts.
struct Boxes {
    QStringList shown;
    int answer = 0;
    MessageBoxHandler old;
    Boxes()
    {
        old = SetMessageBoxHandler([this](MessageBoxKind, const QString &text, const QString &) {
            shown << text;
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxHandler(old); }
};

// The settings in a file of the test's own.
struct Settings {
    QTemporaryDir dir;
    Settings() { qputenv("QV_REGISTRY_FILE", dir.filePath(QStringLiteral("registry.ini")).toLocal8Bit()); }
};

// A small picture of one colour, as PNG bytes.
inline QByteArray png(int width = 4, int height = 4, Qt::GlobalColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Saves a grab of the widget as <name>.png in QV_SCREENSHOT_DIR (nothing when it is not set).
inline void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace rttest
