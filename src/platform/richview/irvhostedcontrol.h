#pragma once

#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;
class QTextCharFormat;

// An object hosted by a control item (an embedded panel). The model measures and paints it through
// this interface with the host item's text style, and sends it RV_MSG_ATTACHED (with the item id)
// when it is attached to its item and RV_MSG_MEASURE_AGAIN when the host item's text style changes.
class IRvHostedControl {
public:
    virtual ~IRvHostedControl() = default;

    virtual QSizeF measure(const QTextCharFormat &hostFormat) = 0;
    virtual void paint(QPainter *painter, const QRectF &rect, const QTextCharFormat &hostFormat) = 0;
    virtual QString hint() const = 0;
    virtual void doubleClick() = 0;
    virtual void message(int message, qint64 itemId) = 0;
    // A control whose stored text the hook could not turn into a known control (it keeps the text):
    // the read reports it like a control without hook.
    virtual bool isUnknownControl() const { return false; }
};
