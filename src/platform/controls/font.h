#pragma once

#include "platform/component/persistent.h"
#include "platform/controls/controltypes.h"

#include <QString>

class QFont;

namespace qv {

// The font of a control, a sub-object of its Font property. Height (pixels, negative for the
// character height) is what is stored; Size (points) follows it at 96 pixels per inch. Every change
// sends changed(); the owning control then stops following its parent's font.
class Font : public Persistent {
    Q_OBJECT
    Q_PROPERTY(qv::ControlTypes::TFontCharset Charset READ charset WRITE setCharset)
    Q_PROPERTY(qv::ControlTypes::TColor Color READ color WRITE setColor)
    Q_PROPERTY(int Height READ height WRITE setHeight)
    Q_PROPERTY(QString Name READ name WRITE setName)
    Q_PROPERTY(qv::ControlTypes::TFontPitch Pitch READ pitch WRITE setPitch)
    Q_PROPERTY(int Size READ size WRITE setSize STORED false)
    Q_PROPERTY(qv::ControlTypes::TFontStyles Style READ style WRITE setStyle)
    Q_CLASSINFO("Default:Pitch", "fpDefault")

public:
    static constexpr int PixelsPerInch = 96;

    explicit Font(QObject *parent = nullptr);

    ControlTypes::TFontCharset charset() const { return m_charset; }
    void setCharset(ControlTypes::TFontCharset value);
    ControlTypes::TColor color() const { return m_color; }
    void setColor(ControlTypes::TColor value);
    int height() const { return m_height; }
    void setHeight(int value);
    QString name() const { return m_name; }
    void setName(const QString &value);
    ControlTypes::TFontPitch pitch() const { return m_pitch; }
    void setPitch(ControlTypes::TFontPitch value);
    // Points: -Height * 72 / 96, rounded; setting it sets Height.
    int size() const;
    void setSize(int points);
    ControlTypes::TFontStyles style() const { return m_style; }
    void setStyle(ControlTypes::TFontStyles value);

    // Takes every value of the other font (one changed() at most).
    void assign(const Font &other);
    bool equals(const Font &other) const;
    // The Qt font: the family goes through the desktop's font substitution when it is missing.
    QFont toQFont() const;

signals:
    void changed();

private:
    void change();

    ControlTypes::TFontCharset m_charset = ControlTypes::DEFAULT_CHARSET;
    ControlTypes::TColor m_color = ControlTypes::clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    ControlTypes::TFontPitch m_pitch = ControlTypes::fpDefault;
    ControlTypes::TFontStyles m_style;
    bool m_assigning = false;
};

} // namespace qv
