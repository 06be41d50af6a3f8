/*
 * Paints the cells of the RTF grid column. paintCell draws ordinary cells itself, using a
 * QTextDocument for the text and font from a cache shared by the whole process, laid out to the
 * cell's inner width. For selected or edited cells it returns false, so the grid paints those.
 */
#include "qel_common/editors/tdxdbgridricheditcolumn.h"

#include "platform/grid/treelist/gridtypes.h"
#include "platform/rtf/rtfdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTextDocument>

TdxDBGridRichEditColumn::TdxDBGridRichEditColumn(qv::grid::TreeListControl *control) : GridButtonColumn(control)
{
    setHideEditCursor(true);
    setPaintsCells(true);
}

qv::rtf::DocumentCache &TdxDBGridRichEditColumn::Documents()
{
    static qv::rtf::DocumentCache cache;
    return cache;
}

bool TdxDBGridRichEditColumn::paintCell(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &cell) const
{
    // Selected and edited cells keep the grid's own look.
    if (option.state.testFlag(QStyle::State_Selected) || option.state.testFlag(QStyle::State_Editing))
        return false;
    const QBrush background = option.backgroundBrush.style() != Qt::NoBrush
                                  ? option.backgroundBrush
                                  : option.palette.brush(QPalette::Base);
    painter->fillRect(option.rect, background);
    const QString text = cell.data(qv::grid::Role::Value).toString();
    // An empty value still counts as painted, because the background is already filled.
    if (text.isEmpty())
        return true;
    const QRect area = option.rect.adjusted(2, 1, -2, -1);
    if (area.width() <= 0 || area.height() <= 0)
        return true;
    const std::shared_ptr<QTextDocument> document = Documents().document(text, option.font);
    // A cached document may have been laid out for another width, so it is re-wrapped only when
    // the width differs. For example, a 104-pixel cell gives a width of 100.
    if (document->textWidth() != area.width())
        document->setTextWidth(area.width());
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    // The layout draws from the origin, so the painter is moved to the area's corner and the clip
    // is given in those local coordinates.
    painter->translate(area.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = option.palette;
    context.clip = QRectF(0, 0, area.width(), area.height());
    document->documentLayout()->draw(painter, context);
    painter->restore();
    return true;
}
