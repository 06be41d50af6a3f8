#pragma once

#include "platform/core/printpages.h"
#include "qel_common/codeeditor/tcodeprintmargins.h"
#include "qel_common/codeeditor/theaderfooter.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QsciScintilla;

// Prints the text of a code editor: pages laid out inside the margins, each with its header and
// footer, optionally with line numbers, syntax colours and wrapped lines. Owns the printer whose paper
// and output it uses.
class TCodePrint : public QObject, public qv::PrintPages {
    Q_OBJECT

public:
    explicit TCodePrint(QObject *parent = nullptr);
    ~TCodePrint() override;

    // The editor whose text, highlighting and font are printed.
    void SetEditor(QsciScintilla *editor) { m_editor = editor; }
    QsciScintilla *Editor() const { return m_editor; }
    QPrinter *Printer() const override { return m_printer.get(); }

    TCodePrintMargins Margins;
    THeaderFooter Header{false};
    THeaderFooter Footer{true};
    bool LineNumbers = false;
    bool LineNumbersInMargin = false;
    bool Highlight = true;
    bool Colors = true;
    bool Wrap = true;
    int TabWidth = 8;
    int Copies = 1;
    QString Title;
    QFont Font;

    // Lays the text out for the printer's paper and returns the number of pages.
    int PageCount(QPrinter *printer);
    // Prints every page on the printer (the own one when null).
    void Print(QPrinter *printer = nullptr) override;

private:
    struct TRun {
        QString Text;
        int Style = 0;
    };
    struct TLine {
        QList<TRun> Runs;
    };
    struct TRow {
        int Line = 0;
        int Start = 0;  // character offset in the expanded line
        int End = 0;
    };
    struct TLayout;

    void readText();
    std::unique_ptr<TLayout> layout(QPrinter *printer);
    void paintPage(QPainter &painter, const TLayout &lay, int page, const THeaderFooterValues &values);
    QFont styleFont(int style) const;
    QColor styleColor(int style) const;

    QsciScintilla *m_editor = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QList<TLine> m_lines;
};
