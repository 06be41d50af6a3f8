/*
 * Implements the insert-symbol dialog: a character grid of 28 columns, a magnifier over the
 * current cell, and font and charset choosers. The rvsymbolgrid functions hold the code/cell
 * arithmetic, decide which codes exist and produce the text a cell shows, decoding 8-bit codes
 * through the charset's code page. Choosing a font runs fontChosen, which rebuilds the charset
 * list and calls charsetChosen; that passes font, charset and row count to the grid. The grid's
 * currentChanged, emitted on selection, resize and scroll, drives cellChosen, which updates the OK
 * button, the status label and the zoom panel. SetSymbol and GetSymbol load and read the choice.
 */
#include "richtext/rvfsymboldialog.h"

#include "platform/richview/rvsymbolfont.h"
#include "richtext/rvfdialogparts.h"
#include "richtext/rvffontparaprops.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace rvsymbolgrid {

int rows(bool unicode)
{
    return unicode ? 2340 : 8;
}

int codeAt(int row, int column)
{
    // For example, codeAt(1, 3) = 32 + 28 + 3 = 63, and rowOf(63) = 1 and columnOf(63) = 3 give it
    // back. The inverse holds only for codes from FirstCode up.
    return FirstCode + row * Columns + column;
}

int rowOf(int code)
{
    return (code - FirstCode) / Columns;
}

int columnOf(int code)
{
    return (code - FirstCode) % Columns;
}

bool available(int code, bool unicode)
{
    if (code < FirstCode)
        return false;
    if (!unicode)
        return code <= 255;
    // A cell holds one UTF-16 unit, so codes above 0xFFFF and the surrogate range 0xD800-0xDFFF
    // have no character of their own.
    return code <= 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

QString status(int code, bool unicode)
{
    if (!available(code, unicode))
        return QCoreApplication::translate("TfrmInsertSymbol", "(символ отсутствует)");
    // For example, code 65 in the Unicode grid gives "Код символа: Unicode 65".
    return unicode ? QCoreApplication::translate("TfrmInsertSymbol", "Код символа: Unicode %1").arg(code)
                   : QCoreApplication::translate("TfrmInsertSymbol", "Код символа: %1").arg(code);
}

namespace {
// Maps the engine's charset numbers to codec names for QStringDecoder; any number not listed falls
// back to windows-1252.
const char *symbolGridCodePage(int charset)
{
    switch (charset) {
    case 0:
        return "windows-1252";
    case 77:
        return "macintosh";
    case 128:
        return "Shift_JIS";
    case 129:
        return "EUC-KR";
    case 130:
        return "johab";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    case 255:
        return "IBM437";
    default:
        return "windows-1252";
    }
}
} // namespace

QString cellText(int code, int charset, const QString &family)
{
    // rvCharsetDefault selects the Unicode grid; every other number is an 8-bit charset.
    const bool unicode = charset == rvCharsetDefault;
    if (!available(code, unicode))
        return {};
    // Symbol fonts and charset 2 pass the raw code to the engine's symbol table instead of
    // decoding it.
    if (rvsymbol::isSymbolFont(family) || charset == 2)
        return rvsymbol::displayText(family, QString(QChar(char16_t(code))));
    if (unicode)
        return QString(QChar(char16_t(code)));
    // Codes below 128 are shown as Latin-1 characters without going through the code page.
    if (code < 128)
        return QString(QLatin1Char(char(code)));
    QStringDecoder decoder(symbolGridCodePage(charset));
    // When Qt cannot build a decoder for the code page, the code is shown as the Unicode character
    // with the same number.
    if (!decoder.isValid())
        return QString(QChar(char16_t(code)));
    const char byte = char(code);
    const QString text = decoder(QByteArrayView(&byte, 1));
    // A byte the page cannot decode on its own comes back as the replacement character, and its
    // cell then stays empty.
    return text == QString(QChar::ReplacementCharacter) ? QString() : text;
}

QStringList fontFamilies()
{
    QStringList families = QFontDatabase::families();
    // The two symbol fonts are offered even when not installed. The case-insensitive check avoids
    // a duplicate when they are installed, and the list is then sorted without regard to case.
    for (const QString &symbol : {QStringLiteral("Symbol"), QStringLiteral("Wingdings")})
        if (!families.contains(symbol, Qt::CaseInsensitive))
            families.append(symbol);
    families.sort(Qt::CaseInsensitive);
    return families;
}

QList<int> fontCharsets(const QString &family)
{
    if (rvsymbol::isSymbolFont(family))
        return {rvCharsetSymbol};
    // The script each 8-bit charset writes in; the Latin ones share one (Mac and OEM are none of a
    // font's own).
    static const QHash<int, QFontDatabase::WritingSystem> scripts = {
        {0, QFontDatabase::Latin},
        {2, QFontDatabase::Symbol},
        {128, QFontDatabase::Japanese},
        {129, QFontDatabase::Korean},
        {130, QFontDatabase::Korean},
        {134, QFontDatabase::SimplifiedChinese},
        {136, QFontDatabase::TraditionalChinese},
        {161, QFontDatabase::Greek},
        {162, QFontDatabase::Latin},
        {163, QFontDatabase::Vietnamese},
        {177, QFontDatabase::Hebrew},
        {178, QFontDatabase::Arabic},
        {186, QFontDatabase::Latin},
        {204, QFontDatabase::Cyrillic},
        {222, QFontDatabase::Thai},
        {238, QFontDatabase::Latin},
    };
    // The charsets are kept in the order of the engine's list, and only when their script is in
    // the table and the font reports that writing system. Numbers missing from the table are never
    // offered.
    const QList<QFontDatabase::WritingSystem> own = QFontDatabase::writingSystems(family);
    QList<int> charsets;
    for (const auto &[number, name] : rvCharsetList()) {
        Q_UNUSED(name);
        const auto script = scripts.constFind(number);
        if (script != scripts.cend() && own.contains(*script))
            charsets.append(number);
    }
    return charsets;
}

} // namespace rvsymbolgrid

// ---- zoom panel ----

TZoomPanel::TZoomPanel(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through the magnifier to the grid beneath, so clicking the zoomed cell still
    // selects cells.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent); // the panel paints all of itself
}

void TZoomPanel::setCharacter(const QString &family, int charset, const QString &text)
{
    m_family = family;
    m_charset = charset;
    m_text = text;
    update();
}

void TZoomPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Highlight));
    p.setFont(characterFont());
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(rect(), Qt::AlignCenter, m_text);
    p.setPen(palette().color(QPalette::Active, QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QFont TZoomPanel::characterFont() const
{
    // The glyph's pixel size is the panel height minus 10, at least 4. For example, a
    // 60-pixel-high panel draws at 50 pixels.
    QFont font = rvsymbol::isSymbolFont(m_family) ? rvsymbol::displayFont(QFont(m_family)) : QFont(m_family);
    font.setPixelSize(qMax(4, height() - 10));
    return font;
}

int TZoomPanel::wantedWidth() const
{
    // The character's advance plus 10 pixels of padding, but never narrower than the minimum set
    // by placeZoom.
    return qMax(QFontMetrics(characterFont()).horizontalAdvance(m_text) + 10, m_minWidth);
}

// ---- grid ----

RvSymbolGrid::RvSymbolGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

QSize RvSymbolGrid::cellSize() const
{
    // The viewport is split into 28 columns and 8 visible rows, each cell at least 8 pixels. For
    // example, a 532×240 viewport gives 19×30 cells.
    const int w = qMax(8, viewport()->width() / rvsymbolgrid::Columns);
    const int h = qMax(8, viewport()->height() / 8);
    return {w, h};
}

void RvSymbolGrid::setFontAndCharset(const QString &family, int charset)
{
    m_family = family;
    m_charset = charset;
    viewport()->update();
}

void RvSymbolGrid::setRowCount(int rows)
{
    m_rows = rows;
    updateScrollBar();
    // last is the code of the final cell. For example, with 8 rows it is 32 + 7 × 28 + 27 = 255,
    // so a Unicode code such as 1000 jumps back to FirstCode rather than to the last cell.
    // setCurrentCode then emits currentChanged so the dialog refreshes.
    const int last = rvsymbolgrid::codeAt(rows - 1, rvsymbolgrid::Columns - 1);
    if (m_code > last)
        m_code = rvsymbolgrid::FirstCode;
    setCurrentCode(m_code);
    viewport()->update();
}

void RvSymbolGrid::updateScrollBar()
{
    // The scroll value is the top visible row, from 0 to rows − 8. The Unicode grid gives 0 to
    // 2332; the 8-bit grid has range 0 and cannot scroll. One page is one screen of 8 rows.
    verticalScrollBar()->setRange(0, qMax(0, m_rows - 8));
    verticalScrollBar()->setPageStep(8);
    verticalScrollBar()->setSingleStep(1);
}

QRect RvSymbolGrid::cellRect(int code) const
{
    const QSize cell = cellSize();
    // The row is relative to the top visible row, so it is negative or 8 and over for a cell
    // scrolled out of view; placeZoom relies on this to hide the panel.
    const int row = rvsymbolgrid::rowOf(code) - verticalScrollBar()->value();
    return QRect(rvsymbolgrid::columnOf(code) * cell.width(), row * cell.height(), cell.width(), cell.height());
}

void RvSymbolGrid::setCurrentCode(int code)
{
    const int last = rvsymbolgrid::codeAt(m_rows - 1, rvsymbolgrid::Columns - 1);
    // Clamping stops arrow and page moves at the first and last cells. The scroll then moves as
    // little as needed: a cell above becomes the top row, and one below becomes the bottom row
    // (row − 7).
    m_code = qBound(rvsymbolgrid::FirstCode, code, last);
    const int row = rvsymbolgrid::rowOf(m_code);
    QScrollBar *bar = verticalScrollBar();
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + 8)
        bar->setValue(row - 7);
    viewport()->update();
    emit currentChanged(m_code);
}

int RvSymbolGrid::codeAtPoint(const QPoint &pos) const
{
    const QSize cell = cellSize();
    const int column = pos.x() / cell.width();
    const int row = pos.y() / cell.height() + verticalScrollBar()->value();
    // Points right of the 28 columns (the viewport width is rarely an exact multiple) or below the
    // last row give -1, and the click is ignored.
    if (column < 0 || column >= rvsymbolgrid::Columns || row < 0 || row >= m_rows)
        return -1;
    return rvsymbolgrid::codeAt(row, column);
}

void RvSymbolGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QSize cell = cellSize();
    const bool unicode = m_charset == rvCharsetDefault;
    QFont font = rvsymbol::isSymbolFont(m_family) ? rvsymbol::displayFont(QFont(m_family)) : QFont(m_family);
    // Glyphs take two thirds of the cell height, at least 6 pixels.
    font.setPixelSize(qMax(6, cell.height() * 2 / 3));
    p.setFont(font);
    const int first = verticalScrollBar()->value();
    // Only the 8 visible rows are drawn, fewer when the last rows of the grid are reached.
    for (int r = 0; r < 8 && first + r < m_rows; ++r)
        for (int c = 0; c < rvsymbolgrid::Columns; ++c) {
            const int code = rvsymbolgrid::codeAt(first + r, c);
            const QRect rect(c * cell.width(), r * cell.height(), cell.width(), cell.height());
            if (code == m_code)
                p.fillRect(rect, palette().color(QPalette::Highlight));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(rect.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(code == m_code ? QPalette::HighlightedText : QPalette::Text));
            // Cells without a character still get their frame and highlight, but no text.
            if (rvsymbolgrid::available(code, unicode))
                p.drawText(rect, Qt::AlignCenter, rvsymbolgrid::cellText(code, m_charset, m_family));
        }
}

void RvSymbolGrid::mousePressEvent(QMouseEvent *event)
{
    const int code = codeAtPoint(event->position().toPoint());
    if (code >= 0)
        setCurrentCode(code);
}

void RvSymbolGrid::keyPressEvent(QKeyEvent *event)
{
    // Arrows move one cell or one row, and page keys move 8 rows; setCurrentCode clamps at both
    // ends. Other keys go to the scroll area.
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentCode(m_code - 1);
        break;
    case Qt::Key_Right:
        setCurrentCode(m_code + 1);
        break;
    case Qt::Key_Up:
        setCurrentCode(m_code - rvsymbolgrid::Columns);
        break;
    case Qt::Key_Down:
        setCurrentCode(m_code + rvsymbolgrid::Columns);
        break;
    case Qt::Key_PageUp:
        setCurrentCode(m_code - 8 * rvsymbolgrid::Columns);
        break;
    case Qt::Key_PageDown:
        setCurrentCode(m_code + 8 * rvsymbolgrid::Columns);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void RvSymbolGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
    // Cell sizes follow the viewport, so the signal is emitted again to re-place the zoom panel.
    emit currentChanged(m_code);
}

void RvSymbolGrid::scrollContentsBy(int, int)
{
    viewport()->update();
    emit currentChanged(m_code); // the zoom panel follows the scroll
}

// ---- dialog ----

TfrmInsertSymbol::TfrmInsertSymbol(QWidget *parent) : TfrmQELRVBase(parent)
{
    setWindowTitle(tr("Вставка символа"));
    setFixedSize(552, 336);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    cmbFont = new QComboBox;
    cmbFont->setObjectName(QStringLiteral("cmbFont"));
    cmbFont->addItems(rvsymbolgrid::fontFamilies());
    cmbCharset = new QComboBox;
    cmbCharset->setObjectName(QStringLiteral("cmbCharset"));
    auto *fontLabel = new QLabel(tr("&Шрифт:"));
    fontLabel->setBuddy(cmbFont);
    auto *charsetLabel = new QLabel(tr("&Кодировка:"));
    charsetLabel->setBuddy(cmbCharset);
    top->addWidget(fontLabel, 0, 0);
    top->addWidget(cmbFont, 0, 1);
    top->addWidget(charsetLabel, 0, 2);
    top->addWidget(cmbCharset, 0, 3);
    top->setColumnStretch(1, 2);
    top->setColumnStretch(3, 1);
    layout->addLayout(top);

    dg = new RvSymbolGrid;
    dg->setObjectName(QStringLiteral("dg"));
    layout->addWidget(dg, 1);
    // As a child of the grid's viewport, the panel shares cellRect's coordinates and is clipped
    // with the grid. It stays hidden until placeZoom decides its visibility.
    zoom = new TZoomPanel(dg->viewport());
    zoom->setObjectName(QStringLiteral("zoom"));
    zoom->hide();

    auto *bottom = new QHBoxLayout;
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    bottom->addWidget(Label1, 1);
    bottom->addWidget(rvfOkCancel(this, tr("Вставка"), btnOk, btnCancel));
    layout->addLayout(bottom);

    connect(cmbFont, &QComboBox::currentIndexChanged, this, &TfrmInsertSymbol::fontChosen);
    connect(cmbCharset, &QComboBox::currentIndexChanged, this, &TfrmInsertSymbol::charsetChosen);
    connect(dg, &RvSymbolGrid::currentChanged, this, &TfrmInsertSymbol::cellChosen);
    // addItems already made index 0 current before the connections existed, so this
    // setCurrentIndex emits nothing and fontChosen has to be called directly.
    cmbFont->setCurrentIndex(0);
    fontChosen();
}

bool TfrmInsertSymbol::isUnicode() const
{
    return cmbCharset->currentData().toInt() == rvCharsetDefault;
}

void TfrmInsertSymbol::fontChosen()
{
    // The current charset is remembered so that a new font offering it keeps it; otherwise index
    // 0, Unicode, is chosen. On the first call the combo is still empty (index -1), giving
    // Unicode.
    const int charset = cmbCharset->currentIndex() >= 0 ? cmbCharset->currentData().toInt() : rvCharsetDefault;
    // Blocking stops clear and addItem from running charsetChosen for each change; it runs once,
    // explicitly, at the end.
    const QSignalBlocker blocker(cmbCharset);
    cmbCharset->clear();
    cmbCharset->addItem(QStringLiteral("Unicode"), rvCharsetDefault);
    const QList<int> own = rvsymbolgrid::fontCharsets(cmbFont->currentText());
    for (const auto &[number, name] : rvCharsetList())
        if (own.contains(number))
            cmbCharset->addItem(QStringLiteral("%1 (%2)").arg(name).arg(number), number);
    const int index = cmbCharset->findData(charset);
    cmbCharset->setCurrentIndex(index >= 0 ? index : 0);
    charsetChosen();
}

void TfrmInsertSymbol::charsetChosen()
{
    const int charset = cmbCharset->currentData().toInt();
    dg->setFontAndCharset(cmbFont->currentText(), charset);
    // Unicode gets 2340 rows and any 8-bit charset 8; setRowCount re-emits currentChanged, which
    // calls cellChosen.
    dg->setRowCount(rvsymbolgrid::rows(isUnicode()));
}

void TfrmInsertSymbol::cellChosen(int code)
{
    const bool unicode = isUnicode();
    // OK is enabled only for codes that hold a character.
    btnOk->setEnabled(rvsymbolgrid::available(code, unicode));
    Label1->setText(rvsymbolgrid::status(code, unicode));
    zoom->setCharacter(cmbFont->currentText(), cmbCharset->currentData().toInt(),
                       rvsymbolgrid::cellText(code, cmbCharset->currentData().toInt(), cmbFont->currentText()));
    placeZoom();
}

void TfrmInsertSymbol::placeZoom()
{
    const QSize cell = dg->cellSize();
    // The panel is at least two cells wide and two cells high, widened for wide glyphs.
    zoom->setMinimumPanelWidth(2 * cell.width());
    const QRect r = dg->cellRect(dg->currentCode());
    // The panel's width follows its character once its height (and so its font) is known.
    zoom->resize(2 * cell.width(), 2 * cell.height());
    zoom->resize(zoom->wantedWidth(), zoom->height());
    const QRect panel(QPoint(), zoom->size());
    // Centres the panel on the cell. For example, a 19×30 cell at (38, 60) has its centre at (47,
    // 74); a 38×60 panel has its centre at (18, 29), so it moves to (29, 45).
    zoom->move(r.center() - panel.center());
    // The panel hides when the current cell is scrolled out of view.
    zoom->setVisible(r.intersects(dg->viewport()->rect()));
    zoom->raise();
}

void TfrmInsertSymbol::SetSymbol(int code, const QString &fontName, int charset)
{
    // MatchFixedString compares without case; an unknown font name falls back to the first family
    // in the list.
    int fontIndex = cmbFont->findText(fontName, Qt::MatchFixedString);
    if (fontIndex < 0)
        fontIndex = 0;
    cmbFont->setCurrentIndex(fontIndex);
    // Called directly because setCurrentIndex emits nothing when the index does not change; when
    // it does change, fontChosen may run twice.
    fontChosen();
    const int charsetIndex = cmbCharset->findData(charset);
    // A charset the font does not offer leaves whatever fontChosen kept.
    if (charsetIndex >= 0)
        cmbCharset->setCurrentIndex(charsetIndex);
    charsetChosen();
    // Code 0 is taken as no symbol and starts at the first cell.
    dg->setCurrentCode(code == 0 ? rvsymbolgrid::FirstCode : code);
}

void TfrmInsertSymbol::GetSymbol(int &code, QString &fontName, int &charset) const
{
    code = dg->currentCode();
    fontName = cmbFont->currentText();
    charset = cmbCharset->currentData().toInt();
}
