/*
 * Builds the page setup dialog for code printing and moves values between it and a TCodePrint. One
 * page holds an edit per margin, a unit choice and the print options; the other holds three text
 * boxes (left, centre, right) per band, plus frame and colour controls. SetValues fills the
 * widgets and keeps a working copy of the margins with the unit they are shown in; GetValues
 * writes the widgets back. Each line of a box becomes one header or footer item whose font is that
 * of the line's first character, so the font and style commands act on whole lines. The toolbar
 * commands are enabled only while one of the six boxes has the focus, tracked through the
 * application's focus changes.
 */
#include "qel_common/codeeditor/tpagesetupdlg.h"

#include "qel_common/codeeditor/tcodeprint.h"
#include "qel_common/codeeditor/tcolorswatch.h"
#include "qel_common/ui/messageboxes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace {

// The font of a line of a header or footer box (its first character's, or the line's own when empty).
QFont lineFont(const QTextEdit *box, const QTextBlock &block)
{
    // An empty line has no fragments, so the block's own char format is used, which setBand and
    // chooseFont also set. resolve fills attributes the format leaves unset from the document's
    // default font, which setBand sets to the band's DefaultFont.
    QTextCharFormat format = block.charFormat();
    if (block.begin() != block.end())
        format = block.begin().fragment().charFormat();
    return format.font().resolve(box->document()->defaultFont());
}

} // namespace

TPageSetupDlg::TPageSetupDlg(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("tpagesetupdlg", "Параметры страницы"));
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    // "&&" shows a literal ampersand in the tab title instead of marking a mnemonic.
    pages->addTab(createMarginsPage(), QStringLiteral("Margins && Options"));
    pages->addTab(createHeaderFooterPage(), QStringLiteral("Header && Footer"));
    layout->addWidget(pages);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QCoreApplication::translate("tpagesetupdlg", "Отмена"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog takes the size of its contents and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each focus change re-checks whether a box is focused; the first call disables the commands
    // before any box has the focus.
    connect(qApp, &QApplication::focusChanged, this, &TPageSetupDlg::updateCommands);
    updateCommands();
}

TPageSetupDlg::~TPageSetupDlg()
{
    // The boxes still to be destroyed lose the focus; the command update must not run then.
    disconnect(qApp, nullptr, this, nullptr);
}

QWidget *TPageSetupDlg::createMarginsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *grid = new QGridLayout;
    // labels and placement are indexed by the margin's ordinal i, the same index used by
    // MarginEdits, Value and SetValue, so each edit stays tied to its margin whatever the layout.
    const char *labels[TCodePrintMargins::MarginCount] = {"Left:",   "Right:",  "Top:",
                                                          "Bottom:", "Gutter",  "Header:",
                                                          "Footer:", "LeftHFTextIndent:", "RightHFTextIndent:",
                                                          "HFInternalMargin:"};
    // Shown in two columns: the page margins, then header and footer distances.
    const int placement[TCodePrintMargins::MarginCount][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0},
                                                              {0, 1}, {1, 1}, {3, 1}, {4, 1}, {2, 1}};
    // placement gives a row and a logical column, and each logical column takes two grid columns,
    // label then edit: the entry {3, 1} puts its label in row 3, column 2 and its edit in column
    // 3.
    for (int i = 0; i < TCodePrintMargins::MarginCount; ++i) {
        auto *edit = new QLineEdit(page);
        edit->setMaximumWidth(90);
        auto *label = new QLabel(QString::fromLatin1(labels[i]), page);
        label->setBuddy(edit);
        grid->addWidget(label, placement[i][0], placement[i][1] * 2);
        grid->addWidget(edit, placement[i][0], placement[i][1] * 2 + 1);
        MarginEdits.append(edit);
    }
    cbUnits = new QComboBox(page);
    // The item index is used as the TUnitSystem value in SetValues, GetValues and unitsChanged, so
    // UnitNames must list the units in enum order.
    cbUnits->addItems(TCodePrintMargins::UnitNames());
    auto *unitsLabel = new QLabel(QStringLiteral("Units:"), page);
    unitsLabel->setBuddy(cbUnits);
    grid->addWidget(unitsLabel, 5, 0);
    grid->addWidget(cbUnits, 5, 1, 1, 3);
    layout->addLayout(grid);
    // Connected after the items are added, so the index change caused by filling the empty combo
    // does not call unitsChanged.
    connect(cbUnits, &QComboBox::currentIndexChanged, this, &TPageSetupDlg::unitsChanged);

    auto *options = new QGridLayout;
    cbMirrorMargins = new QCheckBox(QStringLiteral("Mirror margins"), page);
    cbLineNumbers = new QCheckBox(QStringLiteral("Line numbers"), page);
    cbLineNumbersInMargin = new QCheckBox(QStringLiteral("Print line numbers in margin"), page);
    cbHighlight = new QCheckBox(QStringLiteral("Syntax print"), page);
    cbColors = new QCheckBox(QStringLiteral("Use colors"), page);
    cbWrap = new QCheckBox(QStringLiteral("Wrap lines"), page);
    options->addWidget(cbMirrorMargins, 0, 0);
    options->addWidget(cbLineNumbers, 1, 0);
    options->addWidget(cbLineNumbersInMargin, 2, 0);
    options->addWidget(cbHighlight, 0, 1);
    options->addWidget(cbColors, 1, 1);
    options->addWidget(cbWrap, 2, 1);
    layout->addLayout(options);

    btnPrinterSetup = new QPushButton(QCoreApplication::translate("tpagesetupdlg", "Настройка принтера"), page);
    connect(btnPrinterSetup, &QPushButton::clicked, this, &TPageSetupDlg::printerSetup);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnPrinterSetup);
    layout->addLayout(bottom);
    layout->addStretch();
    return page;
}

QWidget *TPageSetupDlg::createHeaderFooterPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    HFToolBar = new QToolBar(page);
    HFToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Toolbar buttons take no focus, so a click leaves the focus in the text box and focusedBox
    // still finds the box the command is for.
    auto add = [this](QAction *&field, const QString &hint) {
        field = HFToolBar->addAction(hint);
        field->setToolTip(hint);
        if (QWidget *button = HFToolBar->widgetForAction(field))
            button->setFocusPolicy(Qt::NoFocus);
    };
    add(aPageNum, QStringLiteral("Page number"));
    add(aPages, QStringLiteral("Num. pages"));
    add(aTime, QStringLiteral("Time"));
    add(aDate, QStringLiteral("Date"));
    add(aTitle, QStringLiteral("Title"));
    HFToolBar->addSeparator();
    add(aFont, QStringLiteral("Font"));
    HFToolBar->addSeparator();
    add(aBold, QStringLiteral("Bold"));
    add(aItalic, QStringLiteral("Italic"));
    add(aUnderline, QStringLiteral("Underline"));
    connect(aPageNum, &QAction::triggered, this, [this] { insertMacro(QStringLiteral("$PAGENUM$")); });
    connect(aPages, &QAction::triggered, this, [this] { insertMacro(QStringLiteral("$PAGECOUNT$")); });
    connect(aTime, &QAction::triggered, this, [this] { insertMacro(QStringLiteral("$TIME$")); });
    connect(aDate, &QAction::triggered, this, [this] { insertMacro(QStringLiteral("$DATE$")); });
    connect(aTitle, &QAction::triggered, this, [this] { insertMacro(QStringLiteral("$TITLE$")); });
    connect(aFont, &QAction::triggered, this, &TPageSetupDlg::chooseFont);
    // 0, 1 and 2 select bold, italic and underline in toggleStyle.
    connect(aBold, &QAction::triggered, this, [this] { toggleStyle(0); });
    connect(aItalic, &QAction::triggered, this, [this] { toggleStyle(1); });
    connect(aUnderline, &QAction::triggered, this, [this] { toggleStyle(2); });
    layout->addWidget(HFToolBar);
    layout->addWidget(createBand(QStringLiteral("Header"), HeaderEditors, false));
    layout->addWidget(createBand(QStringLiteral("Footer"), FooterEditors, true));
    return page;
}

QWidget *TPageSetupDlg::createBand(const QString &title, TBandEditors &editors, bool footer)
{
    auto *group = new QGroupBox(title);
    auto *layout = new QGridLayout(group);
    const char *captions[3] = {"Left", "Center", "Right"};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QTextEdit(group);
        // Pasted text comes in plain; fonts enter only through setBand and the font and style
        // commands.
        box->setAcceptRichText(false);
        // Without wrapping, each visible line is one block, and getBand turns each block into one
        // line of the band.
        box->setLineWrapMode(QTextEdit::NoWrap);
        box->setFixedSize(170, 64);
        layout->addWidget(new QLabel(QString::fromLatin1(captions[i]), group), 0, i);
        layout->addWidget(box, 1, i);
        editors.Boxes[i] = box;
    }
    editors.cbMirror = new QCheckBox(QStringLiteral("Mirror position"), group);
    layout->addWidget(editors.cbMirror, 2, 0);

    auto *appearance = new QGroupBox(QStringLiteral("Appearance"), group);
    auto *grid = new QGridLayout(appearance);
    editors.cbLine = new QCheckBox(footer ? QStringLiteral("Line above") : QStringLiteral("Line under"), appearance);
    editors.cbBox = new QCheckBox(QStringLiteral("Box"), appearance);
    editors.cbShadow = new QCheckBox(QStringLiteral("Shadow"), appearance);
    editors.LineColor = new TColorSwatch(appearance);
    editors.ShadowColor = new TColorSwatch(appearance);
    auto *lineButton = new QPushButton(QStringLiteral("Line color"), appearance);
    auto *shadowButton = new QPushButton(QStringLiteral("Shadow color"), appearance);
    grid->addWidget(editors.cbLine, 0, 0);
    grid->addWidget(editors.cbBox, 1, 0);
    grid->addWidget(editors.cbShadow, 2, 0);
    grid->addWidget(editors.LineColor, 0, 1);
    grid->addWidget(lineButton, 0, 2);
    grid->addWidget(editors.ShadowColor, 2, 1);
    grid->addWidget(shadowButton, 2, 2);
    layout->addWidget(appearance, 2, 1, 1, 2);
    // Cancelling the colour dialog returns an invalid colour, which leaves the swatch unchanged.
    auto pick = [this](TColorSwatch *swatch) {
        const QColor color = QColorDialog::getColor(swatch->GetColor(), this);
        if (color.isValid())
            swatch->SetColor(color);
    };
    TColorSwatch *lineSwatch = editors.LineColor, *shadowSwatch = editors.ShadowColor;
    connect(lineButton, &QPushButton::clicked, this, [pick, lineSwatch] { pick(lineSwatch); });
    connect(shadowButton, &QPushButton::clicked, this, [pick, shadowSwatch] { pick(shadowSwatch); });
    return group;
}

void TPageSetupDlg::SetValues(TCodePrint *print)
{
    // Kept for printerSetup, which reloads the whole dialog from this print after the printer
    // dialog.
    m_print = print;
    // A working copy: unit switches convert through it without touching the print until GetValues.
    m_margins = print->Margins;
    m_unit = print->Margins.UnitSystem;
    {
        // Blocked so that setting the index does not run unitsChanged, which would read edits
        // still holding old or empty texts into m_margins, empty ones showing "Invalid number!",
        // before writeMargins fills them.
        const QSignalBlocker block(cbUnits);
        cbUnits->setCurrentIndex(int(m_unit));
    }
    writeMargins();
    cbMirrorMargins->setChecked(m_margins.MirrorMargins);
    cbLineNumbers->setChecked(print->LineNumbers);
    cbLineNumbersInMargin->setChecked(print->LineNumbersInMargin);
    cbHighlight->setChecked(print->Highlight);
    cbColors->setChecked(print->Colors);
    cbWrap->setChecked(print->Wrap);
    setBand(print->Header, HeaderEditors);
    setBand(print->Footer, FooterEditors);
}

void TPageSetupDlg::setBand(const THeaderFooter &band, TBandEditors &editors)
{
    bool filled[3] = {false, false, false};
    for (QTextEdit *box : editors.Boxes) {
        box->clear();
        // The document's default font is what lineFont resolves unset attributes against, and the
        // current font is what text typed into an empty box gets.
        box->document()->setDefaultFont(band.DefaultFont);
        box->setCurrentFont(band.DefaultFont);
    }
    for (const THeaderFooterItem &item : band.Items()) {
        const int index = item.Alignment == THeaderFooterAlign::hfaLeft     ? 0
                          : item.Alignment == THeaderFooterAlign::hfaCenter ? 1
                                                                            : 2;
        QTextEdit *box = editors.Boxes[index];
        QTextCharFormat format;
        format.setFont(item.Font);
        QTextCursor cursor(box->document());
        cursor.movePosition(QTextCursor::End);
        if (filled[index])
            cursor.insertBlock(QTextBlockFormat(), format);
        else
            cursor.setBlockCharFormat(format);
        cursor.insertText(item.Text, format);
        filled[index] = true;
    }
    editors.cbMirror->setChecked(band.MirrorPosition);
    editors.cbLine->setChecked(band.FrameTypes.testFlag(ftLine));
    editors.cbBox->setChecked(band.FrameTypes.testFlag(ftBox));
    editors.cbShadow->setChecked(band.FrameTypes.testFlag(ftShaded));
    editors.LineColor->SetColor(band.LineColor);
    editors.ShadowColor->SetColor(band.ShadedColor);
}

void TPageSetupDlg::GetValues(TCodePrint *print)
{
    // Starts from a copy of the print's margins, so fields not set below keep their values.
    TCodePrintMargins margins = print->Margins;
    // currentIndex is -1 when nothing is selected; that is clamped to 0, the first unit.
    const TUnitSystem unit = TUnitSystem(std::max(0, cbUnits->currentIndex()));
    margins.UnitSystem = unit;
    // The edits are read in the unit the combo shows, since unitsChanged rewrites them on each
    // switch.
    readMargins(margins, unit);
    margins.MirrorMargins = cbMirrorMargins->isChecked();
    print->Margins = margins;
    print->LineNumbers = cbLineNumbers->isChecked();
    print->LineNumbersInMargin = cbLineNumbersInMargin->isChecked();
    print->Highlight = cbHighlight->isChecked();
    print->Colors = cbColors->isChecked();
    print->Wrap = cbWrap->isChecked();
    getBand(print->Header, HeaderEditors);
    getBand(print->Footer, FooterEditors);
}

void TPageSetupDlg::getBand(THeaderFooter &band, const TBandEditors &editors) const
{
    TFrameTypes frames;
    frames.setFlag(ftLine, editors.cbLine->isChecked());
    frames.setFlag(ftBox, editors.cbBox->isChecked());
    frames.setFlag(ftShaded, editors.cbShadow->isChecked());
    band.FrameTypes = frames;
    band.LineColor = editors.LineColor->GetColor();
    band.ShadedColor = editors.ShadowColor->GetColor();
    band.MirrorPosition = editors.cbMirror->isChecked();
    // The items are rebuilt from scratch after the frame, colours and mirror flag are set;
    // DefaultFont is left as it is.
    band.Clear();
    const THeaderFooterAlign alignments[3] = {THeaderFooterAlign::hfaLeft, THeaderFooterAlign::hfaCenter,
                                              THeaderFooterAlign::hfaRight};
    for (int i = 0; i < 3; ++i) {
        const QTextEdit *box = editors.Boxes[i];
        // An empty box adds nothing; a box with text gives one item per block, blank lines
        // included, numbered from 1.
        if (box->document()->isEmpty())
            continue;
        int line = 1;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next(), ++line)
            band.Add(block.text(), lineFont(box, block), alignments[i], line);
    }
}

bool TPageSetupDlg::readMargins(TCodePrintMargins &margins, TUnitSystem unit)
{
    // The default QLocale is used for both reading and writing, so decimal separators match: with
    // a German locale, "12,5" parses as 12.5.
    const QLocale locale;
    for (int i = 0; i < TCodePrintMargins::MarginCount; ++i) {
        bool ok = false;
        const double value = locale.toDouble(MarginEdits[i]->text().trimmed(), &ok);
        if (!ok) {
            ShowError(QStringLiteral("Invalid number!"));
            return false;
        }
        // Each value is converted with ToMM from the given unit and stored at once, so edits
        // before a failing one are already in margins.
        margins.SetValue(i, TCodePrintMargins::ToMM(value, unit));
    }
    return true;
}

void TPageSetupDlg::writeMargins()
{
    const QLocale locale;
    for (int i = 0; i < TCodePrintMargins::MarginCount; ++i)
        MarginEdits[i]->setText(locale.toString(TCodePrintMargins::FromMM(m_margins.Value(i), m_unit), 'g', 15));
}

void TPageSetupDlg::unitsChanged(int index)
{
    // The edits are read in the old unit before m_unit changes, so values the user typed are kept
    // and then shown converted into the new unit through FromMM.
    readMargins(m_margins, m_unit);
    m_unit = TUnitSystem(std::max(0, index));
    writeMargins();
}

void TPageSetupDlg::printerSetup()
{
    if (!m_print)
        return;
    // The printer dialog edits the print's printer; on OK the whole dialog is reloaded from the
    // print, which replaces edits not yet taken by GetValues.
    QPageSetupDialog dialog(m_print->Printer(), this);
    if (dialog.exec() == QDialog::Accepted)
        SetValues(m_print);
}

QTextEdit *TPageSetupDlg::focusedBox() const
{
    // A widget inside a box, such as its viewport, also counts as the box.
    QWidget *focus = QApplication::focusWidget();
    for (const TBandEditors *editors : {&HeaderEditors, &FooterEditors})
        for (QTextEdit *box : editors->Boxes)
            if (focus == box || (focus && box->isAncestorOf(focus)))
                return box;
    return nullptr;
}

void TPageSetupDlg::updateCommands()
{
    const bool enabled = focusedBox() != nullptr;
    for (QAction *action : {aPageNum, aPages, aTime, aDate, aTitle, aFont, aBold, aItalic, aUnderline})
        action->setEnabled(enabled);
}

void TPageSetupDlg::insertMacro(const QString &macro)
{
    // insertPlainText inserts at the cursor, replacing any selection, in the current char format.
    if (QTextEdit *box = focusedBox())
        box->insertPlainText(macro);
}

void TPageSetupDlg::chooseFont()
{
    QTextEdit *box = focusedBox();
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    bool ok = false;
    // The dialog starts from the font of the line's first character. On OK the chosen font goes to
    // the whole line, both its text and its block format, since getBand keeps one font per line.
    const QFont font = QFontDialog::getFont(&ok, lineFont(box, cursor.block()), this);
    if (!ok)
        return;
    QTextCharFormat format;
    format.setFont(font);
    const int position = cursor.position();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.setCharFormat(format);
    cursor.setBlockCharFormat(format);
    // The cursor goes back to its position, so the selection made to format the line does not
    // stay.
    cursor.setPosition(position);
    box->setTextCursor(cursor);
}

void TPageSetupDlg::toggleStyle(int which)
{
    QTextEdit *box = focusedBox();
    if (!box)
        return;
    QTextCursor cursor = box->textCursor();
    const QFont current = lineFont(box, cursor.block());
    QTextCharFormat format;
    // The toggle follows the line's first character: if it is bold, the whole line becomes normal,
    // otherwise bold, whatever the other characters had.
    if (which == 0)
        format.setFontWeight(current.bold() ? QFont::Normal : QFont::Bold);
    else if (which == 1)
        format.setFontItalic(!current.italic());
    else
        format.setFontUnderline(!current.underline());
    const int position = cursor.position();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Merging changes only the toggled attribute and keeps the line's family and size, unlike
    // setCharFormat in chooseFont, which replaces the whole format.
    cursor.mergeCharFormat(format);
    cursor.mergeBlockCharFormat(format);
    cursor.setPosition(position);
    box->setTextCursor(cursor);
}
