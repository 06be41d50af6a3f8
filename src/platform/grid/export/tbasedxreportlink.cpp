/*
 * Prints a tree-list control page by page through a QPrinter. layout() measures the control once
 * per call: column edges and widths in printer device pixels, a scale that shrinks rows wider than
 * the page, row heights from the control's font, the flat list of rows as they are shown, and the
 * page count. Print() opens a QPainter on the printer and, for each page, scales it and calls
 * paintPage(), which draws the header band, that page's slice of rows, the footer band on the last
 * page and the page number. The default page layout, its generation counter and the replaceable
 * dialog function are process-wide statics shared by every link.
 */
#include "platform/grid/export/tbasedxreportlink.h"

#include "platform/grid/dbgrid/dbgrid.h"
#include "platform/grid/dbgrid/dbtreelist.h"
#include "platform/grid/treelist/gridcolumn.h"
#include "platform/grid/treelist/treelist.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace qv::grid {

namespace {

// Built on the first call as A4 portrait with 15 mm margins; SetDefaultPageLayout() overwrites it
// in place.
QPageLayout &defaultLayout()
{
    static QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                              QPageLayout::Millimeter);
    return layout;
}

// Counts the changes of the default page setup, so that each link's printer takes the newest.
int &layoutGeneration()
{
    static int generation = 0;
    return generation;
}

// Empty until SetPrintDialogFunction() installs one; showPrintDialog() then falls back to a real
// QPrintDialog.
TBasedxReportLink::PrintDialogFunction &printDialogFunction()
{
    static TBasedxReportLink::PrintDialogFunction function;
    return function;
}

// With a function installed no dialog is shown at all, and its result alone decides whether
// printing goes on.
bool showPrintDialog(QPrinter *printer, QWidget *parent)
{
    if (printDialogFunction())
        return printDialogFunction()(printer, parent);
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// A row of the print: a node as the control shows it, with its depth in the tree.
struct PrintRow {
    // The column-0 index of the row; paintPage() reaches the other columns through the control's
    // cell().
    QModelIndex node;
    NodeKind kind = NodeKind::Data;
    int depth = 0;
};

} // namespace

// Everything here is derived once per layout() call and only read by paintPage(); lengths are in
// the painter's coordinates before the scale is applied.
struct TBasedxReportLink::Layout {
    TreeListControl *control = nullptr;
    QList<GridColumn *> columns;
    QList<double> x;      // left edge of each column, logical units
    QList<double> widths; // logical units
    QList<PrintRow> rows;
    bool footer = false;
    QFont font;
    QFont boldFont;
    double scale = 1;     // device units per logical unit
    double pageWidth = 0; // logical
    double pageHeight = 0;
    double rowHeight = 0;
    double headerHeight = 0;
    double pageNumberHeight = 0;
    double indent = 0;
    // At least 1, even when the page cannot hold a whole row below the bands.
    int rowsPerPage = 1;
    int pages = 1;
};

TBasedxReportLink::TBasedxReportLink(QObject *parent) : QObject(parent) {}

// Defined here rather than in the header because the unique_ptr members need the full Layout and
// QPrinter types to be destroyed.
TBasedxReportLink::~TBasedxReportLink() = default;

void TBasedxReportLink::setComponent(QObject *component)
{
    // An unsupported component leaves the link with none; the QPointer also clears itself when the
    // component is destroyed.
    m_component = component != nullptr && Supports(component) ? component : nullptr;
}

TreeListControl *TBasedxReportLink::control() const
{
    // Null when there is no component or it is not a TreeListControl; every public operation
    // checks this first.
    return qobject_cast<TreeListControl *>(m_component.data());
}

QPrinter *TBasedxReportLink::Printer() const
{
    // The printer is created on first use at high resolution and kept for the link's lifetime.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // m_layoutGeneration starts at -1 and the counter at 0, so the first call always applies the
    // default layout; later calls reapply it only after SetDefaultPageLayout() has bumped the
    // counter.
    if (m_layoutGeneration != layoutGeneration()) {
        m_printer->setPageLayout(DefaultPageLayout());
        m_layoutGeneration = layoutGeneration();
    }
    return m_printer.get();
}

QPageLayout TBasedxReportLink::DefaultPageLayout()
{
    return defaultLayout();
}

void TBasedxReportLink::SetDefaultPageLayout(const QPageLayout &layout)
{
    // An invalid layout is ignored and the counter is not bumped, so existing printers keep their
    // setup.
    if (!layout.isValid())
        return;
    defaultLayout() = layout;
    ++layoutGeneration();
}

TBasedxReportLink::PrintDialogFunction TBasedxReportLink::SetPrintDialogFunction(PrintDialogFunction function)
{
    // The previous function is moved out and returned so a test can restore it afterwards.
    PrintDialogFunction previous = std::move(printDialogFunction());
    printDialogFunction() = std::move(function);
    return previous;
}

bool TBasedxReportLink::PrintWithDialog(QWidget *parent)
{
    // With no component the dialog is not shown and false is returned.
    if (control() == nullptr)
        return false;
    QPrinter *printer = Printer();
    if (!showPrintDialog(printer, parent))
        return false;
    Print(printer);
    return true;
}

int TBasedxReportLink::PageCount(QPrinter *printer)
{
    if (control() == nullptr)
        return 0;
    // Counting pages builds a full layout, walking every shown row of the control.
    return layout(printer != nullptr ? printer : Printer())->pages;
}

std::unique_ptr<TBasedxReportLink::Layout> TBasedxReportLink::layout(QPrinter *printer) const
{
    // Callers check control() first; this assumes it is non-null.
    auto lay = std::make_unique<Layout>();
    TreeListControl *c = control();
    lay->control = c;
    lay->columns = c->visibleColumns();
    lay->footer = c->showFooter();

    // Column widths are screen pixels; on paper a pixel is a 96th of an inch, and the whole row is
    // scaled down when it is wider than the page.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    // At 1200 dpi one screen pixel is 12.5 device pixels, so a 100-px column is 1250 wide on
    // paper.
    const double perPixel = printer->resolution() / 96.0;
    double total = 0;
    for (const GridColumn *column : lay->columns) {
        lay->x.append(total);
        lay->widths.append(column->width() * perPixel);
        total += column->width() * perPixel;
    }
    // Rows 12000 wide on a page 9000 wide give scale 0.75, and the logical page becomes 12000
    // wide; with no columns the total is 0 and the scale stays 1.
    lay->scale = total > page.width() && total > 0 ? page.width() / total : 1.0;
    lay->pageWidth = page.width() / lay->scale;
    lay->pageHeight = page.height() / lay->scale;

    lay->font = c->font();
    lay->boldFont = lay->font;
    lay->boldFont.setBold(true);
    // Metrics are taken for the printer device, so the heights come out in its pixels, not the
    // screen's.
    const QFontMetricsF metrics(lay->font, printer);
    // Rows are 1.4 font heights rounded up; each tree level is indented by one font height.
    lay->rowHeight = std::ceil(metrics.height() * 1.4);
    lay->headerHeight = lay->rowHeight;
    lay->pageNumberHeight = lay->rowHeight * 1.5;
    lay->indent = std::ceil(metrics.height());

    // The rows as the control shows them: a branch's children only while it is expanded.
    QAbstractItemModel *model = c->model();
    // A std::function so the lambda can call itself; NewItem rows are skipped together with
    // anything below them.
    std::function<void(const QModelIndex &, int)> add = [&](const QModelIndex &parent, int depth) {
        const int count = model != nullptr ? model->rowCount(parent) : 0;
        for (int i = 0; i < count; ++i) {
            const QModelIndex node = model->index(i, 0, parent);
            const NodeKind kind = c->nodeKind(node);
            if (kind == NodeKind::NewItem)
                continue;
            lay->rows.append(PrintRow{node, kind, depth});
            // A collapsed branch adds only its own row, matching what the control shows.
            if (model->rowCount(node) > 0 && c->isExpanded(node))
                add(node, depth + 1);
        }
    };
    add(QModelIndex(), 0);

    // The body is the page minus the header band and the page-number space; pageHeight 13000 with
    // rowHeight 140 leaves 13000 - 140 - 210 = 12650, that is 90 rows.
    const double body = lay->pageHeight - lay->headerHeight - lay->pageNumberHeight;
    lay->rowsPerPage = std::max(1, int(body / lay->rowHeight));
    // The footer counts as one more line: 180 rows plus a footer are 181 lines, which gives 3
    // pages at 90 rows each; an empty control still has one page.
    const qsizetype lines = lay->rows.size() + (lay->footer ? 1 : 0);
    lay->pages = std::max(1, int((lines + lay->rowsPerPage - 1) / lay->rowsPerPage));
    return lay;
}

void TBasedxReportLink::Print(QPrinter *printer)
{
    if (control() == nullptr)
        return;
    if (printer == nullptr)
        printer = Printer();
    // The layout is built before the painter, while the printer's page setup is still the one that
    // was measured.
    const auto lay = layout(printer);
    QPainter painter(printer);
    // If the printer could not be started, nothing is printed.
    if (!painter.isActive())
        return;
    for (int page = 0; page < lay->pages; ++page) {
        // A new page goes between pages only, since the painter already begins on the first.
        if (page > 0)
            printer->newPage();
        painter.save();
        // save() and restore() keep the scale from compounding from page to page.
        painter.scale(lay->scale, lay->scale);
        paintPage(painter, *lay, page);
        painter.restore();
    }
}

void TBasedxReportLink::paintPage(QPainter &painter, const Layout &lay, int page) const
{
    const QColor line(Qt::gray);
    // The right edge of the last column; 0 when no column is visible.
    const double width = lay.x.isEmpty() ? 0 : lay.x.last() + lay.widths.last();
    const double pad = lay.rowHeight * 0.15;
    auto cellRect = [&](int column, double y) { return QRectF(lay.x[column], y, lay.widths[column], lay.rowHeight); };
    auto text = [&](const QRectF &r, const QString &s, Qt::Alignment align) {
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        // Text is elided to the padded cell width, so it never runs into the neighbouring cell.
        const QString shown = painter.fontMetrics().elidedText(s, Qt::ElideRight, int(inner.width()));
        painter.drawText(inner, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    };

    // A row of bold cells on grey: the column headers and the footer summaries.
    auto band = [&](double top, const std::function<QString(const GridColumn *)> &cellText, bool aligned) {
        painter.setFont(lay.boldFont);
        for (int i = 0; i < lay.columns.size(); ++i) {
            const QRectF r = cellRect(i, top);
            painter.fillRect(r, QColor(230, 230, 230));
            painter.setPen(line);
            painter.drawRect(r);
            painter.setPen(Qt::black);
            // Headers are always left-aligned; footer summaries follow each column's horizontal
            // alignment.
            text(r, cellText(lay.columns[i]),
                 aligned ? lay.columns[i]->alignment() & Qt::AlignHorizontal_Mask : Qt::Alignment(Qt::AlignLeft));
        }
    };

    double y = 0;
    // The header band is repeated at the top of every page.
    band(y, [](const GridColumn *c) { return c->caption(); }, false);
    y += lay.headerHeight;

    // Page p shows rows p * rowsPerPage up to the next page's first row, cut off at the end of the
    // list.
    const qsizetype first = qsizetype(page) * lay.rowsPerPage;
    const qsizetype last = std::min<qsizetype>(first + lay.rowsPerPage, lay.rows.size());
    for (qsizetype r = first; r < last; ++r, y += lay.rowHeight) {
        const PrintRow &row = lay.rows[r];
        const double indent = row.depth * lay.indent;
        // A group row is one grey band from its indent to the right edge with bold text and no
        // cell borders.
        if (row.kind == NodeKind::Group) {
            const QRectF band(indent, y, std::max(0.0, width - indent), lay.rowHeight);
            painter.fillRect(band, QColor(240, 240, 240));
            painter.setPen(line);
            painter.drawLine(QPointF(0, y + lay.rowHeight), QPointF(width, y + lay.rowHeight));
            painter.setPen(Qt::black);
            painter.setFont(lay.boldFont);
            text(band, row.node.data(Qt::DisplayRole).toString(), Qt::AlignLeft);
            continue;
        }
        painter.setFont(lay.font);
        for (int i = 0; i < lay.columns.size(); ++i) {
            QRectF r = cellRect(i, y);
            if (row.kind == NodeKind::GroupFooter)
                painter.fillRect(r, QColor(248, 248, 248));
            painter.setPen(line);
            painter.drawRect(r);
            painter.setPen(Qt::black);
            // Only the first column is indented by depth, and never past the cell's right edge.
            if (i == 0)
                r.setLeft(std::min(r.right(), r.left() + indent));
            const QModelIndex cell = lay.control->cell(row.node, lay.columns[i]);
            const QVariant check = cell.data(Qt::CheckStateRole);
            // Data cells with a check state show a drawn box instead of any text, then go on to
            // the next column.
            if (check.isValid() && row.kind == NodeKind::Data) {
                const double side = lay.rowHeight * 0.6;
                const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
                painter.drawRect(box);
                const auto state = Qt::CheckState(check.toInt());
                if (state == Qt::Checked) {
                    // The tick is drawn with a pen one eighth of the box side.
                    QPen pen(Qt::black, side / 8);
                    painter.setPen(pen);
                    painter.drawPolyline(QPolygonF({QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                                                    QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                                                    QPointF(box.left() + side * 0.8, box.top() + side * 0.25)}));
                    painter.setPen(Qt::black);
                } else if (state == Qt::PartiallyChecked) {
                    painter.fillRect(box.adjusted(side / 4, side / 4, -side / 4, -side / 4), Qt::gray);
                }
                continue;
            }
            const QVariant decoration = cell.data(Qt::DecorationRole);
            // An icon is drawn in a row-high square at the cell's left, and the text starts after
            // it.
            if (decoration.canConvert<QIcon>() && row.kind == NodeKind::Data) {
                const QIcon icon = decoration.value<QIcon>();
                if (!icon.isNull()) {
                    const double side = lay.rowHeight - 2 * pad;
                    const QRectF target(r.left() + pad, r.top() + pad, side, side);
                    // The icon is taken at 64×64 and scaled into the square.
                    painter.drawPixmap(target, icon.pixmap(64, 64), QRectF(0, 0, 64, 64));
                    r.setLeft(std::min(r.right(), target.right()));
                }
            }
            const QVariant align = cell.data(Qt::TextAlignmentRole);
            // The model's alignment for the cell wins over the column's; only its horizontal part
            // is kept, since text() adds vertical centring.
            const Qt::Alignment a = align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask
                                                    : lay.columns[i]->alignment();
            text(r, cell.data(Qt::DisplayRole).toString(), a);
        }
    }

    // The footer summaries after the last row.
    if (lay.footer && page == lay.pages - 1)
        band(y, [&lay](const GridColumn *c) { return lay.control->footerText(c); }, true);

    // The page number at the foot of the page.
    painter.setFont(lay.font);
    painter.setPen(Qt::black);
    // The number sits in the last row height of the page, inside the 1.5 rows reserved for it in
    // layout().
    const QRectF foot(0, lay.pageHeight - lay.rowHeight, lay.pageWidth, lay.rowHeight);
    painter.drawText(foot, Qt::AlignCenter,
                     tr("Страница %1 из %2").arg(page + 1).arg(lay.pages));
}

bool TdxDBGridReportLink::Supports(const QObject *component) const
{
    // Each link class accepts its control type, or anything derived from it, through qobject_cast.
    return qobject_cast<const DBGrid *>(component) != nullptr;
}

bool TdxDBTreeListReportLink::Supports(const QObject *component) const
{
    return qobject_cast<const DBTreeList *>(component) != nullptr;
}

bool TdxTreeListReportLink::Supports(const QObject *component) const
{
    return qobject_cast<const TreeList *>(component) != nullptr;
}

} // namespace qv::grid
