/*
 * Keeps the default page layout of the report links (paper size, orientation, margins in
 * millimetres) in the settings tree and lets the user edit it. Load reads the stored values into
 * TBasedxReportLink's default layout, and Save writes that layout back. Execute shows a dialog on
 * a printer set to the layout, and once the user confirms, makes the edited layout the default and
 * stores it through Save. All three use the key from RegistryKey.
 */
#include "shell/ui/tprintstyle.h"

#include "platform/grid/export/tbasedxreportlink.h"
#include "platform/registry/registry.h"
#include "shell/main/shelltexts.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

using qv::grid::TBasedxReportLink;

namespace TPrintStyle {

QString RegistryKey()
{
    // The leading backslash makes the path absolute: the program's registry root, followed by
    // "Application\PrintStyle".
    return QStringLiteral("\\") + ShellText::RegistryRoot() + QStringLiteral("Application\\PrintStyle");
}

void Load()
{
    qv::Registry reg;
    // "PageSize" marks that the settings were saved at least once; without it the report links
    // keep the layout they already have, instead of getting A4 with 15 mm margins.
    if (!reg.openKeyReadOnly(RegistryKey()) || !reg.valueExists(QStringLiteral("PageSize")))
        return;
    // The stored integer is cast straight to a page size id; if the resulting size is invalid, A4
    // is used when the layout is built below.
    const QPageSize size(QPageSize::PageSizeId(reg.readInteger(QStringLiteral("PageSize"), QPageSize::A4)));
    // Only the stored value 1 means landscape; 0, a missing value or any other number gives
    // portrait.
    const auto orientation = reg.readInteger(QStringLiteral("Orientation"), 0) == 1 ? QPageLayout::Landscape
                                                                                       : QPageLayout::Portrait;
    auto margin = [&reg](const char *name) {
        // Margins are stored as text; a missing one reads as "15", which is 15 mm because the
        // layout is built in millimetres, and text that is no number gives 0.
        return reg.readString(QString::fromLatin1(name), QStringLiteral("15")).toDouble();
    };
    const QMarginsF margins(margin("MarginLeft"), margin("MarginTop"), margin("MarginRight"), margin("MarginBottom"));
    TBasedxReportLink::SetDefaultPageLayout(QPageLayout(size.isValid() ? size : QPageSize(QPageSize::A4), orientation,
                                                        margins, QPageLayout::Millimeter));
}

void Save()
{
    const QPageLayout layout = TBasedxReportLink::DefaultPageLayout();
    // Margins are taken in millimetres, the unit Load builds the layout with, so a save followed
    // by a load keeps the same values.
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    qv::Registry reg;
    // Passing true creates the key when it is missing; if it cannot be opened, nothing is written.
    if (!reg.openKey(RegistryKey(), true))
        return;
    reg.writeInteger(QStringLiteral("PageSize"), int(layout.pageSize().id()));
    reg.writeInteger(QStringLiteral("Orientation"), layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    reg.writeString(QStringLiteral("MarginLeft"), QString::number(margins.left()));
    reg.writeString(QStringLiteral("MarginTop"), QString::number(margins.top()));
    reg.writeString(QStringLiteral("MarginRight"), QString::number(margins.right()));
    reg.writeString(QStringLiteral("MarginBottom"), QString::number(margins.bottom()));
    reg.closeKey();
}

bool Execute(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The printer starts from the current default layout, so the dialog shows the settings now in
    // use.
    printer.setPageLayout(TBasedxReportLink::DefaultPageLayout());
    // Qt's page setup serves only the system's printers; without one (output to PDF) the print dialog,
    // whose properties hold the same settings, takes its place.
    std::unique_ptr<QDialog> dialog;
    if (printer.outputFormat() == QPrinter::NativeFormat)
        dialog = std::make_unique<QPageSetupDialog>(&printer, parent);
    else
        dialog = std::make_unique<QPrintDialog>(&printer, parent);
    dialog->setWindowTitle(QObject::tr("Настройка принтера"));
    // On cancel, neither the default layout nor the stored settings change.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // The confirmed layout is read back from the printer the dialog edited and is stored at once.
    TBasedxReportLink::SetDefaultPageLayout(printer.pageLayout());
    Save();
    return true;
}

} // namespace TPrintStyle
