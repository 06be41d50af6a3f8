#pragma once

// The region editor of an image map: areas (rectangles, ellipses, polygons) drawn and edited on a
// picture, or the map edited as text. The map is a list of areas (see imagemaptext.h); the editor paints every area over a copy of the picture, the selected one
// inverted, and keeps one level of undo as the map text before the last change.

#include "cards/pictures/imagemaptext.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class TQELHTMLSynEdit;
class TfmZoomMap;
class TRgnEditPaintBox;

class TfmRgnEdit : public QDialog {
    Q_OBJECT

public:
    enum TTool { tRect = 1, tEllipse = 2, tPolygon = 3, tSelect = 4 };
    // The handler of the area images: mode 0 choose, 1 open, 2 name, 3 after OK (see the image map
    // control's AreaImage).
    using TAreaImageEvent = std::function<void(TfmRgnEdit *Sender, int Mode, QString &Text, int &Id)>;

    explicit TfmRgnEdit(QWidget *parent = nullptr);
    ~TfmRgnEdit() override;

    TAreaImageEvent OnAreaImage;

    // Loads the picture and the map; a map that does not parse is shown in an error box and the
    // editor opens with the text page.
    void LoadImage(const QImage &Picture, const QString &MapText);
    // Parses the text as the map; on a parse error switches to the text page, shows the text with the
    // caret on the error and raises "Ошибка в описании карты...".
    void SetMapText(const QString &Text);
    QString GetMapText() const;
    const imagemap::TMapAreas &AreaList() const { return m_areas; }
    int AreaCount() const;

    void SetTool(int Tool);
    int Tool() const { return m_tool; }
    void SetZoom(int Zoom);
    int Zoom() const { return m_zoom; }
    // The "Масштаб" button: doubles, back to 100 after 800.
    void CycleZoom();
    int Selected() const { return m_selected; }
    void SetSelected(int Index);
    bool Modified() const { return m_modified; }
    void SetModified(bool Value);
    bool Drawing() const { return m_drawing; }
    bool HasUndo() const { return m_hasUndo; }
    const QList<QPoint> &PolyPoints() const { return m_poly; }
    const QImage &Picture() const { return m_picture; }
    void SetTextEditable(bool Editable);

    // The topmost area (searched from the last) whose outline holds the picture point; -1 when none.
    int HitTest(const QPoint &Point) const;
    // The visible part of the picture in picture coordinates.
    QRect VisibleRect() const;
    // Scrolls so that the picture point is in the middle of the view.
    void CenterOn(const QPoint &Point);

    // The mouse on the picture, in picture coordinates (also used by tests).
    void MouseDown(Qt::MouseButton Button, const QPoint &Point, Qt::KeyboardModifiers Modifiers = {});
    void MouseMove(const QPoint &Point, Qt::KeyboardModifiers Modifiers = {});
    void MouseUp(Qt::MouseButton Button, const QPoint &Point, Qt::KeyboardModifiers Modifiers = {});
    void DoubleClick(const QPoint &Point);
    void CancelDrawing();
    void DeleteLastPolyPoint();

    void BringToFront();
    void SendToBack();
    void DeleteSelected();
    void Undo();
    void StoreUndo();
    // The area dialog for the selected area.
    void EditAreaProperties();
    // Leaves the text page: a modified text is parsed and applied (raises on a parse error).
    void ApplyText();

    // The picture with the areas painted over the rectangle (picture coordinates), as the paint box
    // shows it before scaling.
    QImage RenderWork(const QRect &Rect) const;
    void UpdateStatus();
    void UpdateActions();

    QAction *Action(const QString &Name) const;
    QTabWidget *PageControl() const { return m_pages; }
    QScrollArea *ScrollBox() const { return m_scroll; }
    QWidget *PaintBox() const;
    QStatusBar *StatusBar() const { return m_statusBar; }
    QLabel *StatusPanel(int Index) const { return m_panels[Index]; }
    QLabel *ColorLabel() const { return m_colorLabel; }
    QWidget *Magnifier() const { return m_magnifier; }
    TQELHTMLSynEdit *TextEditor() const { return m_synEdit; }
    TfmZoomMap *ZoomMap() const { return m_zoomMap; }
    QToolButton *ZoomButton() const { return m_zoomButton; }
    QMenu *PopupMenu() const { return m_popup; }
    // The cursor a tool gives the picture (the drawing tools' cursors are drawn by the program).
    static QCursor ToolCursor(int Tool);
    // The status text of the shape being drawn.
    QString ShapeStatus() const;
    // The magnifier's 3 x 3 pixels around the point and the colour label's text.
    void ShowPixel(const QPoint &Point);
    QPoint MagnifierPoint() const { return m_cur; }

    // The area dialog, replaceable (tests): runs it and says whether it was accepted.
    std::function<bool(class TfmAreaProps &Dialog)> RunAreaDialog;
    // The syntax check of the text page (the code editor's OnParseText).
    void ParseText(const QString &Text, QPoint &ErrorPos);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void accept() override;

private:
    friend class TRgnEditPaintBox;
    QAction *makeAction(const QString &Name, const QString &Caption, const QKeySequence &Shortcut);
    void pageChanging(int Index);
    void paintBox(class QPainter &Painter, const QRect &Exposed);
    void newArea(const QString &Shape, const QString &Coords);
    // Stores the undo text, runs the change of the selected area (when there is one), marks the map
    // modified and repaints.
    void changeSelected(const std::function<void()> &Change);
    void resizePaintBox();
    void showTextError(const qv::xml::XmlParseError &Error);
    void updateZoomMap();
    // The outlines of the areas, made once per change of the map.
    const QList<QPainterPath> &areaPaths() const;
    void invalidatePaths() { m_pathsValid = false; }
    QPoint currentSquared(Qt::KeyboardModifiers Modifiers) const;

    imagemap::TMapAreas m_areas;
    QImage m_picture;
    int m_zoom = 100;
    int m_tool = tSelect;
    int m_selected = -1;
    bool m_drawing = false;
    bool m_modified = false;
    bool m_ctrl = false;
    QPoint m_down;
    QPoint m_cur;
    QList<QPoint> m_poly;
    imagemap::TMapAreas m_undoAreas;
    bool m_hasUndo = false;
    bool m_ignoreClick = false;
    int m_currentPage = 0;

    QTabWidget *m_pages = nullptr;
    QScrollArea *m_scroll = nullptr;
    TRgnEditPaintBox *m_paintBox = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_panels[5] = {};
    QLabel *m_colorLabel = nullptr;
    QWidget *m_magnifier = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_zoomButton = nullptr;
    QMenu *m_zoomMenu = nullptr;
    QMenu *m_popup = nullptr;
    TQELHTMLSynEdit *m_synEdit = nullptr;
    TfmZoomMap *m_zoomMap = nullptr;
    QList<QAction *> m_actions;
    mutable QList<QPainterPath> m_paths;
    mutable QList<QRectF> m_pathBounds;
    mutable bool m_pathsValid = false;
};

// Runs the region editor over the picture: MapText receives the editor's text also after Cancel;
// on OK with a handler, the handler is called with mode 3. True for OK.
bool EditImageMap(const QImage &Bitmap, QString &MapText, bool Editable, const TfmRgnEdit::TAreaImageEvent &Handler,
                  QWidget *Control);
// Replaces the modal run of EditImageMap (tests): gets the loaded editor, says whether it was accepted.
extern std::function<bool(TfmRgnEdit &Editor)> RgnEditRunHook;
