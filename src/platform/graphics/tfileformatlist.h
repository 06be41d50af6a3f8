#pragma once

#include "platform/graphics/tgraphic.h"

#include <QList>
#include <QString>
#include <QStringList>

// The list of picture file formats: which graphic class reads a file, found by its content or by its
// extension, and the file-dialog filter and description of each class. It starts with the formats of
// this layer except GIF, which the program registers at start-up with its own description.
class TFileFormatList {
public:
    struct Format {
        QString extension; // upper case, no dot
        QString description;
        TGraphicClass graphicClass;
        bool canRead;
        bool canWrite;
    };

    static TFileFormatList &instance();

    // Adds or replaces the format of that extension.
    void registerFormat(const QString &extension, const QString &description, TGraphicClass graphicClass,
                        bool canRead, bool canWrite);
    // Pictures offered under that clipboard (MIME) type are read with the class.
    void registerClipboardFormat(const QString &mimeType, TGraphicClass graphicClass);

    bool isRegistered(TGraphicClass graphicClass) const;
    // The first readable registered class whose content test accepts the bytes; null when none does.
    TGraphicClass graphicClassFromContent(const QByteArray &data) const;
    TGraphicClass graphicClassFromExtension(const QString &extension) const;
    TGraphicClass graphicClassFromClipboardFormat(const QString &mimeType) const;
    QStringList clipboardFormats() const;

    // "<description> (*.a;*.b)|*.a;*.b" over every extension of the class; empty when it has none.
    QString dialogFilter(TGraphicClass graphicClass) const;
    // The description of the class's first extension.
    QString description(TGraphicClass graphicClass) const;
    QList<Format> formats() const { return m_formats; }

private:
    TFileFormatList();

    QList<Format> m_formats;
    QList<std::pair<QString, TGraphicClass>> m_clipboard;
};
