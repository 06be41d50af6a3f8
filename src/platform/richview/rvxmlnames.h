#pragma once

// Names shared by the rvxml reader and writer: enumeration texts by value, element and attribute
// names fixed by the format, and the object that keeps a control item's text when no control hook
// could create its control.

#include "platform/richview/irvhostedcontrol.h"

#include <QObject>
#include <QString>

#include <array>

namespace rvxmlnames {

inline constexpr std::array<const char *, 5> kVAlign{"baseline", "middle", "abstop", "absbottom", "absmiddle"};
inline constexpr std::array<const char *, 3> kTransparency{"none", "auto", "fixed"};
inline constexpr std::array<const char *, 5> kLineStyle{"normal", "rectangle", "3d", "dotted", "dashed"};
inline constexpr std::array<const char *, 5> kTableBorder{"raised", "lowered", "color", "raisedcolor", "loweredcolor"};
inline constexpr std::array<const char *, 3> kRowVAlign{"top", "middle", "bottom"};
inline constexpr std::array<const char *, 4> kCellVAlign{"top", "middle", "bottom", "default"};
inline constexpr std::array<const char *, 9> kUnit{"pt", "px", "pc", "in", "cm", "mm", "em", "ex", "percent"};
inline constexpr std::array<const char *, 4> kAlign{"left", "right", "center", "justify"};
inline constexpr std::array<const char *, 6> kBorderStyle{"none",   "single",      "double",
                                                          "triple", "thickinside", "thickoutside"};
inline constexpr std::array<const char *, 10> kListType{"bullet",           "picture",      "imagelist",  "decimal",
                                                        "loweralpha",       "upperalpha",   "lowerroman", "upperroman",
                                                        "imagelistcounter", "unicodebullet"};
inline constexpr std::array<const char *, 3> kMarkerAlign{"left", "right", "center"};

} // namespace rvxmlnames

// The control of a control item read without a control hook: it keeps the stored text so that the
// item is written back unchanged, and shows an empty frame. It belongs to the document.
class RvXmlKeptControl : public QObject, public IRvHostedControl {
public:
    RvXmlKeptControl(QString data, QObject *parent) : QObject(parent), m_data(std::move(data)) {}
    const QString &data() const { return m_data; }

    QSizeF measure(const QTextCharFormat &hostFormat) override;
    void paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &hostFormat) override;
    QString hint() const override { return QString(); }
    void doubleClick() override {}
    void message(int, qint64) override {}

private:
    QString m_data;
};
