#pragma once

#include "platform/core/printpages.h"

#include <QObject>
#include <QPageLayout>
#include <QPointer>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace qv::grid {

class TreeListControl;

// A report link: prints one grid or tree list (its component) through Qt's printing. Every page carries
// the column headers and the page number; the rows follow as the control shows them (group rows with
// their text, records with their texts, check marks and images, group footers, expanded branches only),
// and the footer summaries close the last page. Columns wider than the page are scaled down to fit it.
// Each kind of control has its own link class, which says what it can print (Supports).
class TBasedxReportLink : public QObject, public qv::PrintPages {
    Q_OBJECT

public:
    explicit TBasedxReportLink(QObject *parent = nullptr);
    ~TBasedxReportLink() override;

    // The class test: whether the link can print this component.
    virtual bool Supports(const QObject *component) const = 0;

    QObject *Component() const { return m_component; }
    // The component to print; one that the link does not support is refused (the link then has none).
    void setComponent(QObject *component);

    QPrinter *Printer() const override;
    // Paints every page for the printer (the link's own when null).
    void Print(QPrinter *printer = nullptr) override;
    // Shows the print dialog on the link's printer first; prints when it is confirmed. False when there
    // is nothing to print or the dialog was cancelled.
    bool PrintWithDialog(QWidget *parent = nullptr);
    // The number of pages the component takes on the printer (the link's own when null).
    int PageCount(QPrinter *printer = nullptr);

    // The page setup every link starts from (the printer settings of the program).
    static QPageLayout DefaultPageLayout();
    static void SetDefaultPageLayout(const QPageLayout &layout);
    // Shows the print dialog for a printer; true when confirmed. Tests replace it; returns the previous.
    using PrintDialogFunction = std::function<bool(QPrinter *printer, QWidget *parent)>;
    static PrintDialogFunction SetPrintDialogFunction(PrintDialogFunction function);

private:
    struct Layout;
    std::unique_ptr<Layout> layout(QPrinter *printer) const;
    void paintPage(QPainter &painter, const Layout &lay, int page) const;
    TreeListControl *control() const;

    QPointer<QObject> m_component;
    mutable std::unique_ptr<QPrinter> m_printer;
    mutable int m_layoutGeneration = -1;
};

// The link of data grids.
class TdxDBGridReportLink : public TBasedxReportLink {
    Q_OBJECT
public:
    using TBasedxReportLink::TBasedxReportLink;
    bool Supports(const QObject *component) const override;
};

// The link of data-aware tree lists.
class TdxDBTreeListReportLink : public TBasedxReportLink {
    Q_OBJECT
public:
    using TBasedxReportLink::TBasedxReportLink;
    bool Supports(const QObject *component) const override;
};

// The link of plain (unbound) tree lists.
class TdxTreeListReportLink : public TBasedxReportLink {
    Q_OBJECT
public:
    using TBasedxReportLink::TBasedxReportLink;
    bool Supports(const QObject *component) const override;
};

} // namespace qv::grid
