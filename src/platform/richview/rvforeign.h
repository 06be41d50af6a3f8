#pragma once

#include "platform/richview/rvstylesheet.h"

#include <QByteArray>
#include <QString>

class QTextDocument;
class RvDocument;

// Foreign rich text (HTML, and RTF through a reader that builds a QTextDocument) mapped onto the
// named styles of a sheet, since the editor offers named styles only.

// The largest picture file that foreign content may bring in.
constexpr qint64 RV_FOREIGN_PICTURE_LIMIT = 20 * 1024 * 1024;

// The text style that shows the run most alike: a link style for a link, another for other text (when
// the sheet has one of the kind); among them the first that differs least, bold, italic and the colour
// counting most, then an underline, the font name and size least. A run that a style matches exactly
// takes the first such style; 0 for an empty sheet. Runs without a font name count as "Times New
// Roman", or "Courier New" when fixed-pitch; without a size as 12 pt.
int rvMatchTextStyle(const RvStyleSheet &sheet, const QTextCharFormat &format);
// The first paragraph style with the paragraph's alignment, otherwise 0.
int rvMatchParaStyle(const RvStyleSheet &sheet, const QTextBlockFormat &format);

// The list style of a foreign list paragraph: the suggested one (a list number of the source) when the
// sheet has it and its level is a number list as the source's (or a bullet list as the source's),
// otherwise the first such list style, otherwise the first list style; -1 when the sheet has none.
int rvMatchListStyle(const RvStyleSheet &sheet, int hint, int level, bool numbered);

// The bytes of a picture named by foreign content, or nothing. Only "file:" URLs and paths relative to
// baseFolder are read (no other scheme, no absolute path without a scheme, nothing without a
// baseFolder for a relative path); the file must be at most RV_FOREIGN_PICTURE_LIMIT bytes and decode
// as a picture.
QByteArray rvReadForeignPicture(const QString &source, const QString &baseFolder);

// Inserts the content of a text document at a position of the model: the first paragraph continues
// the paragraph there, the others are paragraphs of their own; tables become table items, except one
// that would nest deeper than RV_MAX_TABLE_NESTING there: its cells' content, cell after cell, goes in
// as paragraphs of the cell that would have held it. A link keeps its target as its tag. Returns the
// position after the inserted content; picturesLeftOut, when given, gets how many pictures were left out
// (refused by rvReadForeignPicture or without bytes).
int rvInsertForeign(RvDocument &doc, int position, const QTextDocument &source, const QString &baseFolder,
                    int *picturesLeftOut = nullptr);
// HTML parsed by Qt, then as rvInsertForeign. HTML with elements nested deeper than RV_HTML_MAX_DEPTH or
// longer than RV_HTML_MAX_CHARS characters goes in as its text without its structure (rvHtmlPlainText):
// Qt's parser takes time that grows with the square of the depth and cannot be stopped.
int rvInsertHtml(RvDocument &doc, int position, const QString &html, const QString &baseFolder,
                 int *picturesLeftOut = nullptr);

constexpr int RV_HTML_MAX_DEPTH = 256;
constexpr qsizetype RV_HTML_MAX_CHARS = qsizetype(16) * 1024 * 1024;
// True when the HTML is within both limits. One pass over the text: elements that end themselves (void
// elements, "/>") or that a parser closes by the next of their kind (p, li, td, tr...) add no depth.
bool rvHtmlWithinLimits(const QString &html);
// The text of HTML in one pass: tags dropped (with the content of script and style), a line break for a
// block element or <br> (one for a run of them), blanks run together, the common entities and character
// references decoded.
QString rvHtmlPlainText(const QString &html);
