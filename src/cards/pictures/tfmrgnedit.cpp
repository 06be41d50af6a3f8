/*
 * Edits an image map over a picture in a two-page dialog: a drawing page where areas are drawn,
 * selected, dragged, reordered and deleted with the mouse, and a text page holding the map as text
 * in a syntax editor. m_areas is the one model; the text page is filled from it by GetMapText when
 * the drawing page is left and parsed back by SetMapText when the text page is left or the dialog
 * accepted. Area outlines are cached and rebuilt lazily after invalidatePaths, which every edit
 * reaches through SetModified. One level of undo keeps a copy of the area list taken before an
 * edit. EditImageMap runs the whole dialog and hands back the map text.
 */
#include "cards/pictures/tfmrgnedit.h"

#include "cards/pictures/imagemaptext.h"
#include "cards/pictures/tfmareaprops.h"
#include "cards/pictures/tfmzoommap.h"
#include "platform/core/exception.h"
#include "qel_common/codeeditor/languages/tqelhtmlsynedit.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/xml/xmlhelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QBitmap>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

// When set, EditImageMap calls it instead of exec() and takes its result as the acceptance of the
// editor.
std::function<bool(TfmRgnEdit &Editor)> RgnEditRunHook;

// The picture surface of the editor: mouse events in picture coordinates, painting by the editor.
class TRgnEditPaintBox : public QWidget {
public:
    // Created without a parent; the scroll area takes it in setWidget. Mouse tracking delivers
    // moves with no button held, for the pixel readout and the magnifier.
    explicit TRgnEditPaintBox(TfmRgnEdit *Editor) : QWidget(nullptr), m_editor(Editor)
    {
        setMouseTracking(true);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }
    // Integer division by the zoom factor; e.g. at 400% widget point (13, 9) is picture pixel (3,
    // 2). A zoom under 100 divides by 1.
    QPoint toPicture(const QPoint &p) const
    {
        const int f = qMax(1, m_editor->Zoom() / 100);
        return QPoint(p.x() / f, p.y() / f);
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter painter(this);
        m_editor->paintBox(painter, e->rect());
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        GuardedRgn([&] { m_editor->MouseDown(e->button(), toPicture(e->position().toPoint()), e->modifiers()); });
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        GuardedRgn([&] { m_editor->MouseMove(toPicture(e->position().toPoint()), e->modifiers()); });
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        GuardedRgn([&] { m_editor->MouseUp(e->button(), toPicture(e->position().toPoint()), e->modifiers()); });
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton)
            GuardedRgn([&] { m_editor->DoubleClick(toPicture(e->position().toPoint())); });
    }

private:
    // A qv::Exception from an editor handler is shown as an error box instead of leaving the Qt
    // event handler.
    template <typename F> static void GuardedRgn(F &&f)
    {
        try {
            f();
        } catch (const qv::Exception &ex) {
            ShowError(ex.message());
        }
    }
    TfmRgnEdit *m_editor;
};

namespace {

// The 3 x 3 pixels around the mouse point, 16 x 16 each.
class TRgnEditMagnifier : public QWidget {
public:
    // Three cells of 16 plus one pixel, so the outline of the last cell, which ends at 48, stays
    // inside.
    explicit TRgnEditMagnifier(TfmRgnEdit *Editor) : m_editor(Editor) { setFixedSize(49, 49); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QImage &pic = m_editor->Picture();
        const QPoint c = m_editor->MagnifierPoint();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint at(c.x() + dx, c.y() + dy);
                // Cells past the picture edge take the window colour; the centre cell, the mouse
                // pixel, gets a black outline.
                const QColor colour = pic.valid(at) ? pic.pixelColor(at) : palette().color(QPalette::Window);
                p.setBrush(colour);
                p.setPen(dx == 0 && dy == 0 ? QColor(Qt::black) : palette().color(QPalette::Button));
                p.drawRect((dx + 1) * 16, (dy + 1) * 16, 16, 16);
            }
    }

private:
    TfmRgnEdit *m_editor;
};

// A drawing tool's cursor: the shape in black and white with the hot spot at the cross.
QCursor rgnEditDrawnCursor(int Tool)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Each line is drawn first with a 3-pixel white pen and then a 1-pixel black pen over it, so
    // the shape shows on dark and light pixels alike.
    for (int pass = 0; pass < 2; ++pass) {
        p.setPen(QPen(pass == 0 ? Qt::white : Qt::black, pass == 0 ? 3 : 1));
        p.drawLine(0, 5, 10, 5);
        p.drawLine(5, 0, 5, 10);
        if (Tool == TfmRgnEdit::tRect)
            p.drawRect(12, 12, 16, 12);
        else if (Tool == TfmRgnEdit::tEllipse)
            p.drawEllipse(12, 12, 16, 16);
        else
            p.drawPolygon(QPolygon({QPoint(12, 26), QPoint(18, 12), QPoint(28, 18), QPoint(22, 28)}));
    }
    // The hot spot (5, 5) is where the two cross lines meet.
    return QCursor(pm, 5, 5);
}

// The normalised box of two corners, right and bottom one past the last pixel.
QString rgnEditCoordsText(const QPoint &a, const QPoint &b)
{
    // E.g. corners (30, 20) and (10, 5) give 10,5,31,21.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(qMin(a.x(), b.x()))
        .arg(qMin(a.y(), b.y()))
        .arg(qMax(a.x(), b.x()) + 1)
        .arg(qMax(a.y(), b.y()) + 1);
}

} // namespace

TfmRgnEdit::TfmRgnEdit(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRgnEdit"));
    setWindowTitle(tr("Карта изображения"));
    setWindowState(Qt::WindowMaximized);
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setDocumentMode(true);
    layout->addWidget(m_pages);

    // The drawing page.
    auto *draw = new QWidget;
    draw->setObjectName(QStringLiteral("tsDraw"));
    auto *drawLayout = new QVBoxLayout(draw);
    drawLayout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    m_magnifier = new TRgnEditMagnifier(this);
    m_magnifier->setObjectName(QStringLiteral("pbMagnifier"));
    m_colorLabel = new QLabel;
    m_colorLabel->setObjectName(QStringLiteral("lbColor"));
    m_toolBar = new QToolBar;
    m_toolBar->setOrientation(Qt::Vertical);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    left->addWidget(m_magnifier);
    left->addWidget(m_colorLabel);
    left->addWidget(m_toolBar);
    left->addStretch();
    row->addLayout(left);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("sbPicture"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->horizontalScrollBar()->setSingleStep(54);
    m_scroll->verticalScrollBar()->setSingleStep(20);
    m_paintBox = new TRgnEditPaintBox(this);
    m_paintBox->setObjectName(QStringLiteral("pbPicture"));
    m_scroll->setWidget(m_paintBox);
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_scroll, 1);
    drawLayout->addLayout(row, 1);
    m_statusBar = new QStatusBar;
    m_statusBar->setSizeGripEnabled(false);
    // Panels 0 to 3 show X, Y, zoom and the shape status (UpdateStatus); the last takes the
    // remaining width and is not written here.
    const int widths[5] = {75, 75, 100, 200, 50};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setMinimumWidth(widths[i]);
        m_statusBar->addWidget(m_panels[i], i == 4 ? 1 : 0);
    }
    drawLayout->addWidget(m_statusBar);
    m_pages->addTab(draw, tr("Редактор навигационной карты"));

    // The text page.
    auto *textPage = new QWidget;
    textPage->setObjectName(QStringLiteral("tsText"));
    auto *textLayout = new QVBoxLayout(textPage);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_synEdit = new TQELHTMLSynEdit(textPage);
    m_synEdit->setObjectName(QStringLiteral("edText"));
    m_synEdit->SetRegistryPath(QStringLiteral("Software\\Tarn\\Editors"));
    m_synEdit->SetShowToolbar(true);
    // The syntax editor's check runs ParseText, which reports the error position back through Pos.
    m_synEdit->OnParseText = [this](QObject *, const QString &Text, QPoint &Pos) { ParseText(Text, Pos); };
    textLayout->addWidget(m_synEdit);
    m_pages->addTab(textPage, tr("Текст навигационной карты"));
    // Every tab switch goes through pageChanging, which keeps the areas and the text in step.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int Index) { pageChanging(Index); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The actions.
    auto *tools = new QActionGroup(this);
    // Each tool action carries its tool number as data; SetTool finds the action to check by that
    // data and the acT name prefix.
    const struct {
        const char *name;
        QString caption;
        QKeyCombination key;
        int tag;
    } toolRows[] = {{"acTRect", tr("Прямоугольник"), Qt::CTRL | Qt::SHIFT | Qt::Key_R, tRect},
                    {"acTEllipse", tr("Эллипс"), Qt::CTRL | Qt::SHIFT | Qt::Key_E, tEllipse},
                    {"acTPolygon", tr("Многоугольник"), Qt::CTRL | Qt::SHIFT | Qt::Key_P, tPolygon},
                    {"acTSelect", tr("Выбор"), Qt::CTRL | Qt::SHIFT | Qt::Key_S, tSelect}};
    for (const auto &r : toolRows) {
        QAction *a = makeAction(QString::fromLatin1(r.name), r.caption, QKeySequence(r.key));
        a->setCheckable(true);
        a->setData(r.tag);
        tools->addAction(a);
        const int tag = r.tag;
        connect(a, &QAction::triggered, this, [this, tag] { SetTool(tag); });
        m_toolBar->addAction(a);
    }
    m_toolBar->addSeparator();
    QAction *back = makeAction(QStringLiteral("aBack"), tr("На задний план"), {});
    connect(back, &QAction::triggered, this, [this] { SendToBack(); });
    QAction *front = makeAction(QStringLiteral("aFront"), tr("На передний план"), {});
    connect(front, &QAction::triggered, this, [this] { BringToFront(); });
    QAction *prop = makeAction(QStringLiteral("aProp"), tr("Свойства"), {});
    connect(prop, &QAction::triggered, this, [this] { EditAreaProperties(); });
    QAction *del = makeAction(QStringLiteral("aDel"), tr("Удалить"), {});
    connect(del, &QAction::triggered, this, [this] { DeleteSelected(); });
    QAction *zoomIn = makeAction(QStringLiteral("acZoomIn"), tr("Приблизить"), {});
    // Zoom steps by 100% within 100 to 800.
    connect(zoomIn, &QAction::triggered, this, [this] { SetZoom(qMin(800, m_zoom + 100)); });
    QAction *zoomOut = makeAction(QStringLiteral("acZoomOut"), tr("Отдалить"), {});
    connect(zoomOut, &QAction::triggered, this, [this] { SetZoom(qMax(100, m_zoom - 100)); });
    QAction *zoomWin = makeAction(QStringLiteral("acZoomWin"), tr("Навигация"), QKeySequence(Qt::CTRL | Qt::Key_W));
    zoomWin->setToolTip(tr("Вкл/выкл окно навигации"));
    zoomWin->setCheckable(true);
    connect(zoomWin, &QAction::triggered, this, [this](bool On) {
        if (On) {
            updateZoomMap();
            m_zoomMap->show();
        } else {
            m_zoomMap->hide();
        }
    });
    QAction *undo = makeAction(QStringLiteral("acUndo"), tr("Отменить"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, this, [this] { Undo(); });
    for (QAction *a : {back, front, prop, del})
        m_toolBar->addAction(a);
    m_toolBar->addSeparator();
    m_zoomButton = new QToolButton;
    m_zoomButton->setObjectName(QStringLiteral("tbZoom"));
    m_zoomButton->setText(tr("Масштаб"));
    m_zoomButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_zoomMenu = new QMenu(m_zoomButton);
    // Each entry carries its percent as data, so SetZoom can check the one that matches.
    for (int factor : {1, 2, 4, 8}) {
        QAction *a = m_zoomMenu->addAction(QStringLiteral("x &%1").arg(factor));
        a->setCheckable(true);
        a->setData(factor * 100);
        connect(a, &QAction::triggered, this, [this, factor] { SetZoom(factor * 100); });
    }
    m_zoomButton->setMenu(m_zoomMenu);
    // A click on the button itself, not its menu arrow, cycles the zoom.
    connect(m_zoomButton, &QToolButton::clicked, this, [this] { CycleZoom(); });
    m_toolBar->addWidget(m_zoomButton);
    for (QAction *a : {zoomIn, zoomOut, zoomWin, undo})
        m_toolBar->addAction(a);

    m_popup = new QMenu(this);
    m_popup->addAction(front);
    m_popup->addAction(back);
    m_popup->addAction(del);
    m_popup->addMenu(m_zoomMenu)->setText(tr("Масштаб"));
    m_popup->addAction(prop);
    connect(m_paintBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The context menu opens only with an area selected.
        if (m_selected >= 0)
            m_popup->popup(m_paintBox->mapToGlobal(p));
    });

    m_zoomMap = new TfmZoomMap(this);
    m_zoomMap->OnCenter = [this](const QPoint &p) { CenterOn(p); };
    // Keeps the acZoomWin check mark in step when the zoom map is shown or hidden by other means.
    m_zoomMap->OnShown = [this](bool Shown) {
        Action(QStringLiteral("acZoomWin"))->setChecked(Shown);
        if (Shown)
            updateZoomMap();
    };
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateZoomMap(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateZoomMap(); });

    // Also sets the cursor and checks the select action; UpdateStatus fills the panels before
    // anything is loaded.
    SetTool(tSelect);
    UpdateStatus();
}

TfmRgnEdit::~TfmRgnEdit() = default;

// Added to the dialog so shortcuts work anywhere in it, and listed in m_actions so Action can find
// them by name.
QAction *TfmRgnEdit::makeAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut)
{
    auto *a = new QAction(Caption, this);
    a->setObjectName(Name);
    a->setToolTip(Caption);
    if (!Shortcut.isEmpty())
        a->setShortcut(Shortcut);
    addAction(a);
    m_actions << a;
    return a;
}

// Linear search by object name; null for a name not made by makeAction.
QAction *TfmRgnEdit::Action(const QString &Name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == Name)
            return a;
    return nullptr;
}

QWidget *TfmRgnEdit::PaintBox() const
{
    return m_paintBox;
}

int TfmRgnEdit::AreaCount() const
{
    return int(m_areas.size());
}

void TfmRgnEdit::SetTextEditable(bool Editable)
{
    m_synEdit->SetReadOnly(!Editable);
}

void TfmRgnEdit::LoadImage(const QImage &Picture, const QString &MapText)
{
    // Stored as RGB32, so pixelColor and the raster operations in RenderWork work on one known
    // format.
    m_picture = Picture.convertToFormat(QImage::Format_RGB32);
    m_zoomMap->SetPicture(m_picture);
    resizePaintBox();
    // A map text that fails to parse leaves the text page open at the error with no areas loaded;
    // the load still finishes and counts as unmodified.
    try {
        SetMapText(MapText);
    } catch (const qv::Exception &e) {
        ShowError(e.message());
    }
    m_modified = false;
    m_paintBox->update();
    UpdateStatus();
    UpdateActions();
}

void TfmRgnEdit::SetMapText(const QString &Text)
{
    imagemap::TMapAreas areas;
    qv::xml::XmlParseError error;
    // On failure m_areas is left as it was and the exception carries the error text to the caller.
    if (!imagemap::ReadMapAreas(Text, areas, &error)) {
        m_pages->setCurrentIndex(1);
        // If the tab switch ran pageChanging, the text page was first filled from the current
        // areas; SetText below replaces that with the text that failed.
        m_currentPage = 1;
        m_synEdit->SetText(Text);
        showTextError(error);
        throw qv::Exception(imagemap::MapErrorText(error));
    }
    // Only a successful parse replaces the areas; the selection goes because the old index no
    // longer means the same area.
    m_areas = std::move(areas);
    invalidatePaths();
    m_selected = -1;
    m_paintBox->update();
}

QString TfmRgnEdit::GetMapText() const
{
    return imagemap::WriteMapText(m_areas);
}

void TfmRgnEdit::showTextError(const qv::xml::XmlParseError &Error)
{
    // The wrapped text starts two lines before the map text.
    const int line = qMax(0, Error.line - 3);
    const int column = qMax(0, Error.linePos - 1);
    if (m_synEdit->Editor)
        m_synEdit->Editor->setCursorPosition(line, column);
}

void TfmRgnEdit::ParseText(const QString &Text, QPoint &ErrorPos)
{
    TXMLErrorInfo info;
    GetXMLErrorInfo(imagemap::WrapMapText(Text), info);
    if (info.ErrorCode == 0)
        return;
    // The position is (column, line), the line moved back by the two wrapper lines, both kept at
    // least 1.
    ErrorPos = QPoint(qMax(1, info.LinePos), qMax(1, info.Line - 2));
    ShowError(tr("Ошибка в описании карты\r\n") + info.Reason + tr(" строка: ") + info.SrcText);
}

void TfmRgnEdit::pageChanging(int Index)
{
    if (Index == m_currentPage)
        return;
    // Leaving the drawing page writes the areas into the text and clears its modified flag, so
    // ApplyText parses it again only if the user edits it.
    if (m_currentPage == 0) {
        m_synEdit->SetText(GetMapText());
        if (m_synEdit->Editor)
            m_synEdit->Editor->setModified(false);
        m_currentPage = Index;
        return;
    }
    // Leaving the text page parses edited text; on failure the switch is undone with signals
    // blocked so pageChanging does not run again, and m_currentPage stays 1.
    try {
        ApplyText();
        m_currentPage = Index;
    } catch (const qv::Exception &e) {
        // The text page stays.
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(1);
        ShowError(e.message());
    }
}

void TfmRgnEdit::ApplyText()
{
    // Unedited text is not parsed, so the areas and the modified flag stay as they are.
    if (!m_synEdit->Editor || !m_synEdit->Editor->isModified())
        return;
    SetMapText(m_synEdit->GetText());
    m_synEdit->Editor->setModified(false);
    SetModified(true);
    m_paintBox->update();
}

void TfmRgnEdit::accept()
{
    // Edited text on the open text page must parse before the dialog closes; an error keeps it
    // open.
    if (m_pages->currentIndex() == 1) {
        try {
            ApplyText();
        } catch (const qv::Exception &e) {
            ShowError(e.message());
            return;
        }
    }
    QDialog::accept();
}

void TfmRgnEdit::SetModified(bool Value)
{
    // Every change of the map marks it modified; the outlines are made again.
    invalidatePaths();
    m_modified = Value;
    UpdateStatus();
    UpdateActions();
}

void TfmRgnEdit::SetTool(int Tool)
{
    m_tool = Tool;
    // Switching tools drops the selection and any shape in progress.
    m_selected = -1;
    m_drawing = false;
    m_poly.clear();
    for (QAction *a : m_actions)
        if (a->data().toInt() == Tool && a->objectName().startsWith(QStringLiteral("acT")))
            a->setChecked(true);
    m_paintBox->setCursor(ToolCursor(Tool));
    m_paintBox->update();
    UpdateActions();
}

QCursor TfmRgnEdit::ToolCursor(int Tool)
{
    // Tools from tRect to tPolygon get a drawn cursor, any other the arrow.
    if (Tool >= tRect && Tool <= tPolygon)
        return rgnEditDrawnCursor(Tool);
    return QCursor(Qt::ArrowCursor);
}

void TfmRgnEdit::SetSelected(int Index)
{
    m_selected = Index;
    m_paintBox->update();
    UpdateActions();
}

void TfmRgnEdit::resizePaintBox()
{
    // E.g. at 300% a 200 x 100 picture makes a 600 x 300 paint box.
    m_paintBox->resize(m_picture.width() * m_zoom / 100, m_picture.height() * m_zoom / 100);
}

QRect TfmRgnEdit::VisibleRect() const
{
    // The viewed part in picture pixels: scroll offsets and viewport size divided by the zoom
    // factor, the size capped at the paint box less one pixel; e.g. at 200%, offsets 400, 100 and
    // a 600 x 400 viewport over a large picture give (200, 50, 300, 200).
    const int f = m_zoom / 100;
    const QSize client = m_scroll->viewport()->size();
    const int w = qMin(client.width(), qMax(0, m_paintBox->width() - 1));
    const int h = qMin(client.height(), qMax(0, m_paintBox->height() - 1));
    return QRect(m_scroll->horizontalScrollBar()->value() / f, m_scroll->verticalScrollBar()->value() / f, w / f,
                 h / f);
}

void TfmRgnEdit::CenterOn(const QPoint &Point)
{
    const QSize client = m_scroll->viewport()->size();
    // Puts the picture point at the viewport centre; the scroll bars clamp values past their
    // range.
    m_scroll->horizontalScrollBar()->setValue(Point.x() * m_zoom / 100 - client.width() / 2);
    m_scroll->verticalScrollBar()->setValue(Point.y() * m_zoom / 100 - client.height() / 2);
}

void TfmRgnEdit::SetZoom(int Zoom)
{
    // Rounds down to a whole 100% and clamps: 350 becomes 300, 900 becomes 800, 50 becomes 100.
    Zoom = qBound(100, Zoom / 100 * 100, 800);
    // Read in picture pixels before the zoom changes, so the same picture point stays centred
    // afterwards.
    const QPoint centre = VisibleRect().center();
    m_zoom = Zoom;
    resizePaintBox();
    CenterOn(centre);
    for (QAction *a : m_zoomMenu->actions())
        a->setChecked(a->data().toInt() == m_zoom);
    m_paintBox->update();
    UpdateStatus();
    UpdateActions();
}

void TfmRgnEdit::CycleZoom()
{
    // 100, 200, 400, 800, then back to 100.
    SetZoom(m_zoom * 2 > 800 ? 100 : m_zoom * 2);
}

const QList<QPainterPath> &TfmRgnEdit::areaPaths() const
{
    // The outlines and their bounds are caches indexed like m_areas, rebuilt on first use after
    // invalidatePaths.
    if (!m_pathsValid) {
        m_paths.clear();
        m_pathBounds.clear();
        for (const imagemap::TMapArea &area : m_areas) {
            QPainterPath path;
            try {
                path = imagemap::AreaPath(area);
            } catch (const qv::Exception &) {
                // An area with broken coordinates has no outline: it is neither shown nor hit.
            }
            m_paths << path;
            // Control-point bounds enclose the path and give a cheap first test in HitTest and
            // RenderWork.
            m_pathBounds << path.controlPointRect();
        }
        m_pathsValid = true;
    }
    return m_paths;
}

int TfmRgnEdit::HitTest(const QPoint &Point) const
{
    const QList<QPainterPath> &paths = areaPaths();
    // Tests the pixel's centre; the list is walked from its end, the area painted last, so the
    // topmost area under the point wins.
    const QPointF p(Point.x() + 0.5, Point.y() + 0.5);
    for (int i = int(paths.size()) - 1; i >= 0; --i)
        if (m_pathBounds[i].contains(p) && paths[i].contains(p))
            return i;
    return -1;
}

void TfmRgnEdit::StoreUndo()
{
    // The list is shared until the next edit; an area's content element is only ever cloned.
    m_undoAreas = m_areas;
    m_hasUndo = true;
}

void TfmRgnEdit::Undo()
{
    if (!m_hasUndo)
        return;
    // The snapshot moves back and is emptied: one level of undo only.
    m_areas = std::exchange(m_undoAreas, {});
    invalidatePaths();
    m_hasUndo = false;
    m_drawing = false;
    m_poly.clear();
    m_selected = -1;
    SetModified(true);
    m_paintBox->update();
    UpdateStatus();
    UpdateActions();
}

QPoint TfmRgnEdit::currentSquared(Qt::KeyboardModifiers Modifiers) const
{
    // With Ctrl on the rect or ellipse tool, y is chosen so the height equals the width; e.g. down
    // at (10, 20) and cursor (40, 25) give (40, 50).
    if ((Modifiers & Qt::ControlModifier) && (m_tool == tRect || m_tool == tEllipse))
        return QPoint(m_cur.x(), m_cur.x() + m_down.y() - m_down.x());
    return m_cur;
}

void TfmRgnEdit::MouseDown(Qt::MouseButton Button, const QPoint &Point, Qt::KeyboardModifiers Modifiers)
{
    // The snapshot is taken on every press, right clicks included, before anything changes.
    StoreUndo();
    m_ctrl = Modifiers & Qt::ControlModifier;
    if (Button != Qt::LeftButton)
        return;
    // The press that follows the properties dialog is dropped once.
    if (m_ignoreClick) {
        m_ignoreClick = false;
        return;
    }
    // The first press of a shape records its anchor; later presses while a polygon is drawn only
    // add points.
    if (!m_drawing) {
        m_poly.clear();
        m_drawing = true;
        m_down = Point;
    }
    m_cur = Point;
    if (m_tool == tPolygon)
        m_poly << Point;
    // The select tool starts a drag only when the press hits an area; a miss clears the selection.
    if (m_tool == tSelect) {
        m_down = Point;
        m_selected = HitTest(Point);
        if (m_selected < 0)
            m_drawing = false;
    }
    m_paintBox->update();
    UpdateStatus();
    UpdateActions();
}

void TfmRgnEdit::MouseMove(const QPoint &Point, Qt::KeyboardModifiers Modifiers)
{
    m_ctrl = Modifiers & Qt::ControlModifier;
    ShowPixel(Point);
    if (!m_drawing) {
        UpdateStatus();
        return;
    }
    m_cur = Point;
    // Scroll the view when the point leaves the visible part.
    const QRect visible = VisibleRect();
    // Scrolls by the overshoot in picture pixels times the zoom factor; e.g. at 200% a point 3
    // pixels right of the visible part scrolls 6 widget pixels.
    const int f = m_zoom / 100;
    QScrollBar *h = m_scroll->horizontalScrollBar();
    QScrollBar *v = m_scroll->verticalScrollBar();
    if (Point.x() < visible.left())
        h->setValue(h->value() - (visible.left() - Point.x()) * f);
    else if (Point.x() > visible.right())
        h->setValue(h->value() + (Point.x() - visible.right()) * f);
    if (Point.y() < visible.top())
        v->setValue(v->value() - (visible.top() - Point.y()) * f);
    else if (Point.y() > visible.bottom())
        v->setValue(v->value() + (Point.y() - visible.bottom()) * f);
    m_paintBox->update();
    UpdateStatus();
}

void TfmRgnEdit::MouseUp(Qt::MouseButton Button, const QPoint &Point, Qt::KeyboardModifiers Modifiers)
{
    // Nothing happens unless a shape or a drag is in progress, e.g. after a select press that
    // missed.
    if (Button != Qt::LeftButton || !m_drawing)
        return;
    m_cur = Point;
    const QPoint cur = currentSquared(Modifiers);
    switch (m_tool) {
    case tRect:
        m_drawing = false;
        // The box runs one past the far corner, see rgnEditCoordsText.
        newArea(QStringLiteral("rect"), rgnEditCoordsText(m_down, cur));
        break;
    case tEllipse:
        m_drawing = false;
        // The ellipse tool stores the circle shape with a four-number box.
        newArea(QStringLiteral("circle"), rgnEditCoordsText(m_down, cur));
        break;
    case tSelect: {
        m_drawing = false;
        if (m_selected >= 0 && m_selected < m_areas.size()) {
            // Moves by the drag offset; a press and release without movement moves by zero but
            // still marks the map modified.
            imagemap::MoveArea(m_areas[m_selected], cur - m_down);
            SetModified(true);
        }
        break;
    }
    default:
        // The polygon goes on until the double click.
        break;
    }
    m_paintBox->update();
    UpdateStatus();
    UpdateActions();
}

void TfmRgnEdit::DoubleClick(const QPoint &Point)
{
    // The double click's point becomes the last vertex and closes the polygon into a new area.
    if (m_tool == tPolygon && m_drawing) {
        m_poly << Point;
        QList<int> coords;
        for (const QPoint &p : std::as_const(m_poly))
            coords << p.x() << p.y();
        m_drawing = false;
        m_poly.clear();
        newArea(QStringLiteral("poly"), imagemap::JoinCoords(coords));
    } else if (m_tool == tSelect && m_selected >= 0) {
        m_drawing = false;
        EditAreaProperties();
        // The dialog was opened by this double click, not by a click that would come after it.
        m_ignoreClick = false;
    }
    // Nothing of the double click is left to ignore: the window system sends no further press after it,
    // so the user's next click is a click of its own.
    m_paintBox->update();
}

void TfmRgnEdit::newArea(const QString &Shape, const QString &Coords)
{
    imagemap::TMapArea area;
    area.setAttribute(QStringLiteral("shape"), Shape);
    area.setAttribute(QStringLiteral("coords"), Coords);
    // A new area links to # with an empty alt and becomes the selected, topmost area.
    area.setAttribute(QStringLiteral("href"), QStringLiteral("#"));
    area.setAttribute(QStringLiteral("alt"), QString(QLatin1String("")));
    m_areas.append(area);
    m_selected = AreaCount() - 1;
    SetModified(true);
}

void TfmRgnEdit::CancelDrawing()
{
    m_drawing = false;
    m_poly.clear();
    m_paintBox->update();
    UpdateStatus();
}

void TfmRgnEdit::DeleteLastPolyPoint()
{
    if (!m_drawing || m_tool != tPolygon)
        return;
    // Taking back the only point cancels the polygon.
    if (m_poly.size() <= 1) {
        CancelDrawing();
        return;
    }
    m_poly.removeLast();
    m_paintBox->update();
}

void TfmRgnEdit::changeSelected(const std::function<void()> &Change)
{
    // Selection edits share the bounds check, the undo snapshot and SetModified.
    if (m_selected < 0 || m_selected >= m_areas.size())
        return;
    StoreUndo();
    Change();
    SetModified(true);
    m_paintBox->update();
}

void TfmRgnEdit::BringToFront()
{
    changeSelected([this] {
        // The end of the list is painted last and hit first.
        m_areas.append(m_areas.takeAt(m_selected));
        m_selected = int(m_areas.size()) - 1;
    });
}

void TfmRgnEdit::SendToBack()
{
    changeSelected([this] {
        m_areas.prepend(m_areas.takeAt(m_selected));
        m_selected = 0;
    });
}

void TfmRgnEdit::DeleteSelected()
{
    changeSelected([this] {
        m_areas.removeAt(m_selected);
        m_selected = -1;
    });
}

void TfmRgnEdit::EditAreaProperties()
{
    if (m_selected < 0 || m_selected >= m_areas.size())
        return;
    TfmAreaProps dialog(this);
    dialog.OnAreaImage = OnAreaImage;
    dialog.LoadArea(m_areas[m_selected], m_selected);
    // RunAreaDialog, when set, runs the dialog instead of exec().
    const bool accepted = RunAreaDialog ? RunAreaDialog(dialog) : dialog.exec() == QDialog::Accepted;
    // Set whatever the outcome, so MouseDown drops the press that follows the dialog.
    m_ignoreClick = true;
    if (!accepted)
        return;
    StoreUndo();
    const int index = m_selected;
    // The index is checked again after the dialog returns, before SaveArea writes into the list.
    if (index < 0 || index >= m_areas.size())
        return;
    const bool geometry = dialog.SaveArea(m_areas[index]);
    SetModified(true);
    // A changed shape or coordinates drops the selection.
    if (geometry)
        m_selected = -1;
    m_paintBox->update();
}

void TfmRgnEdit::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Plus:
        // Only the keypad + and - zoom; the main keyboard keys go on to the dialog.
        if (Event->modifiers() & Qt::KeypadModifier) {
            SetZoom(qMin(800, m_zoom + 100));
            return;
        }
        break;
    case Qt::Key_Minus:
        if (Event->modifiers() & Qt::KeypadModifier) {
            SetZoom(qMax(100, m_zoom - 100));
            return;
        }
        break;
    case Qt::Key_Escape:
        if (m_drawing) {
            CancelDrawing();
            return;
        }
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // Delete and Backspace act on the picture only while it has focus, so they keep working in
        // the text editor.
        if (m_scroll->hasFocus() || m_paintBox->hasFocus()) {
            if (m_drawing && m_tool == tPolygon)
                DeleteLastPolyPoint();
            else if (m_tool == tSelect)
                DeleteSelected();
            return;
        }
        break;
    default:
        break;
    }
    // Unhandled keys go to QDialog, so Escape closes the dialog when nothing is being drawn.
    QDialog::keyPressEvent(Event);
}

QString TfmRgnEdit::ShapeStatus() const
{
    // Between shapes the panel shows only whether the map is modified.
    if (!m_drawing)
        return m_modified ? tr("<изменено>") : QString();
    // m_ctrl holds the Ctrl state of the last mouse event, so the status matches the squared
    // preview.
    const QPoint cur = m_ctrl ? currentSquared(Qt::ControlModifier) : m_cur;
    if (m_tool == tRect)
        return tr("Прямоугольник(%1/%2 - %3/%4)").arg(m_down.x()).arg(m_down.y()).arg(cur.x()).arg(cur.y());
    if (m_tool == tEllipse)
        return tr("Эллипс(%1/%2 - %3/%4)").arg(m_down.x()).arg(m_down.y()).arg(cur.x()).arg(cur.y());
    if (m_tool == tPolygon)
        return tr("Многоугольник");
    return m_modified ? tr("<изменено>") : QString();
}

void TfmRgnEdit::UpdateStatus()
{
    m_panels[0]->setText(QStringLiteral("X: %1").arg(m_cur.x()));
    m_panels[1]->setText(QStringLiteral("Y: %1").arg(m_cur.y()));
    m_panels[2]->setText(tr("Масштаб: %1%").arg(m_zoom));
    m_panels[3]->setText(ShapeStatus());
}

void TfmRgnEdit::ShowPixel(const QPoint &Point)
{
    m_cur = Point;
    // Outside the picture the colour readout keeps its last value; the magnifier repaints on every
    // move.
    if (m_picture.valid(Point)) {
        const QColor c = m_picture.pixelColor(Point);
        m_colorLabel->setText(QStringLiteral("R:%1\nG:%2\nB:%3").arg(c.red()).arg(c.green()).arg(c.blue()));
    }
    m_magnifier->update();
}

void TfmRgnEdit::UpdateActions()
{
    const int count = AreaCount();
    const bool selected = m_selected >= 0 && m_selected < count;
    // Send to back needs a selected area that is not first; bring to front needs at least two
    // areas.
    Action(QStringLiteral("aBack"))->setEnabled(m_selected > 0 && selected);
    Action(QStringLiteral("aFront"))->setEnabled(selected && count >= 2);
    Action(QStringLiteral("aProp"))->setEnabled(selected);
    Action(QStringLiteral("aDel"))->setEnabled(selected);
    Action(QStringLiteral("acZoomIn"))->setEnabled(m_zoom < 800);
    Action(QStringLiteral("acZoomOut"))->setEnabled(m_zoom > 100);
    // Undo needs a snapshot and a modified map.
    Action(QStringLiteral("acUndo"))->setEnabled(m_hasUndo && m_modified);
}

void TfmRgnEdit::updateZoomMap()
{
    if (m_zoomMap && m_zoomMap->isVisible())
        m_zoomMap->SetVisibleRect(VisibleRect());
}

QImage TfmRgnEdit::RenderWork(const QRect &Rect) const
{
    // Draws the overlay on a copy of the requested part of the picture; empty when Rect misses the
    // picture.
    const QRect r = Rect.intersected(m_picture.rect());
    QImage work = m_picture.copy(r);
    if (work.isNull())
        return work;
    QPainter p(&work);
    p.translate(-r.topLeft());
    const QRectF clip(r);
    // Outlines and fill combine the gray pen and brush with the pixels below by a raster
    // operation, so their look depends on the picture.
    p.setCompositionMode(QPainter::RasterOp_NotSourceAndNotDestination);
    p.setPen(QPen(Qt::gray, 1, Qt::DashDotDotLine));
    p.setBrush(QBrush(Qt::gray, Qt::DiagCrossPattern));
    const QList<QPainterPath> &paths = areaPaths();
    QPainterPath selectedPath;
    // Only areas whose bounds meet the rendered part are drawn; areas whose coordinates failed to
    // parse have empty paths and are skipped.
    for (int i = 0; i < paths.size(); ++i) {
        if (i == m_selected)
            selectedPath = paths[i];
        if (!paths[i].isEmpty() && m_pathBounds[i].intersects(clip))
            p.drawPath(paths[i]);
    }
    if (!selectedPath.isEmpty()) {
        // The selected area inverted, shifted while it is dragged.
        if (m_drawing && m_tool == tSelect)
            selectedPath.translate(m_cur - m_down);
        // Inverts the pixels under the selected area.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(selectedPath);
    }
    if (m_drawing && m_tool != tSelect) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // The preview uses the same squaring as the saved shape.
        const QPoint cur = m_ctrl ? currentSquared(Qt::ControlModifier) : m_cur;
        const QRect box(QPoint(qMin(m_down.x(), cur.x()), qMin(m_down.y(), cur.y())),
                        QPoint(qMax(m_down.x(), cur.x()), qMax(m_down.y(), cur.y())));
        if (m_tool == tRect)
            p.drawRect(box);
        else if (m_tool == tEllipse)
            p.drawEllipse(box);
        else if (!m_poly.isEmpty()) {
            // The polygon preview runs through the placed points to the mouse.
            QPolygon poly(m_poly);
            poly << m_cur;
            p.drawPolyline(poly);
        }
    }
    return work;
}

void TfmRgnEdit::paintBox(QPainter &Painter, const QRect &Exposed)
{
    Q_UNUSED(Exposed);
    if (m_picture.isNull())
        return;
    // Renders the visible part with a one-pixel margin and scales it by the zoom factor into the
    // paint box; Exposed is not used, the whole visible part is redrawn.
    const int f = m_zoom / 100;
    const QRect visible = VisibleRect().adjusted(-1, -1, 1, 1).intersected(m_picture.rect());
    const QImage work = RenderWork(visible);
    Painter.drawImage(QRect(visible.topLeft() * f, visible.size() * f), work);
}

bool EditImageMap(const QImage &Bitmap, QString &MapText, bool Editable, const TfmRgnEdit::TAreaImageEvent &Handler,
                  QWidget *Control)
{
    // Parented to the caller's window and living on the stack for the call.
    TfmRgnEdit editor(Control ? Control->window() : nullptr);
    editor.OnAreaImage = Handler;
    editor.SetTextEditable(Editable);
    editor.LoadImage(Bitmap, MapText);
    const bool accepted = RgnEditRunHook ? RgnEditRunHook(editor) : editor.exec() == QDialog::Accepted;
    // MapText is set from the areas whether or not the dialog was accepted.
    MapText = editor.GetMapText();
    if (accepted && Handler) {
        QString text;
        int id = 0;
        // After acceptance the handler gets mode 3 with empty text and id 0.
        Handler(&editor, 3, text, id);
    }
    return accepted;
}
