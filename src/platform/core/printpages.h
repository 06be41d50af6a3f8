#pragma once

class QPrinter;

namespace qv {

// Something that prints as pages: the print preview paints it on its own printer and a print goes to
// the printer given. The printer belongs to the implementation and carries its page setup.
class PrintPages {
public:
    virtual ~PrintPages() = default;

    // The printer whose paper, margins and output the pages use.
    virtual QPrinter *Printer() const = 0;
    // Paints every page on the printer (the own one when null), starting a new page for each.
    virtual void Print(QPrinter *printer = nullptr) = 0;
};

} // namespace qv
