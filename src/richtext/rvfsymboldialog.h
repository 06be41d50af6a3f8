#pragma once

#include "richtext/rvfdialogcontrols.h"

#include <QAbstractScrollArea>
#include <QWidget>

class QLabel;
class QPushButton;

// The character grid's arithmetic: cell (row, column) holds 32 + row * 28 + column; 8 rows for an
// 8-bit charset (32-255), 2340 for Unicode (up to 65551; cells above 65535 and surrogate codes hold
// no character).
namespace rvsymbolgrid {
constexpr int Columns = 28;
constexpr int FirstCode = 32;
int rows(bool unicode);
int codeAt(int row, int column);
int rowOf(int code);
int columnOf(int code);
// Whether the code can be inserted.
bool available(int code, bool unicode);
// "Код символа: %d", "Код символа: Unicode %d" or "(символ отсутствует)".
QString status(int code, bool unicode);
// The character a cell shows for a code in a charset and font (empty when none): 8-bit codes through
// the charset's code page, symbol fonts through the symbol table.
QString cellText(int code, int charset, const QString &family);
// The installed fonts with the symbol fonts the engine draws through its tables.
QStringList fontFamilies();
// The 8-bit charsets of a font, in the order of the charset list: those whose script the font writes;
// the symbol fonts drawn through the tables have the symbol charset.
QList<int> fontCharsets(const QString &family);
} // namespace rvsymbolgrid

// The magnifier over the grid: the character in the highlight colours with an active-border frame,
// transparent to the mouse.
class TZoomPanel : public QWidget {
    Q_OBJECT
public:
    explicit TZoomPanel(QWidget *parent = nullptr);
    void setCharacter(const QString &family, int charset, const QString &text);
    void setMinimumPanelWidth(int width) { m_minWidth = width; }
    QString text() const { return m_text; }
    // The larger of the character's width and the minimum width, at the panel's height.
    int wantedWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont characterFont() const;
    QString m_family;
    int m_charset = 1;
    QString m_text;
    int m_minWidth = 0;
};

// The grid `dg`: a custom-painted scroll area of 28 columns with a vertical scroll bar only.
class RvSymbolGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit RvSymbolGrid(QWidget *parent = nullptr);
    void setFontAndCharset(const QString &family, int charset);
    void setRowCount(int rows);
    int rowCount() const { return m_rows; }
    int currentCode() const { return m_code; }
    void setCurrentCode(int code);
    QSize cellSize() const;
    // The cell's rectangle in viewport coordinates.
    QRect cellRect(int code) const;

signals:
    void currentChanged(int code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int codeAtPoint(const QPoint &pos) const;
    void updateScrollBar();
    QString m_family;
    int m_charset = 1;
    int m_rows = 8;
    int m_code = rvsymbolgrid::FirstCode;
};

// "Вставка символа": one character of a font, in an 8-bit charset or in Unicode.
class TfrmInsertSymbol : public TfrmQELRVBase {
    Q_OBJECT
public:
    explicit TfrmInsertSymbol(QWidget *parent = nullptr);

    QComboBox *cmbFont;
    QComboBox *cmbCharset;
    RvSymbolGrid *dg;
    QLabel *Label1;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    TZoomPanel *zoom;

    void SetSymbol(int code, const QString &fontName, int charset);
    void GetSymbol(int &code, QString &fontName, int &charset) const;
    bool isUnicode() const;

private:
    void fontChosen();
    void charsetChosen();
    void cellChosen(int code);
    void placeZoom();
};
