#pragma once

#include "platform/core/exception.h"
#include "platform/data/connection/dataerror.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QCursor>

#include <exception>

// Runs the work of a button or menu command and shows its failure in the error box, since a failure
// must not leave the event loop; a silent abort shows nothing.
template <class Work>
void GuardedCall(Work &&work)
{
    try {
        work();
    } catch (const qv::data::SilentAbort &) {
    } catch (const qv::Exception &e) {
        ShowError(e.message());
    } catch (const std::exception &e) {
        ShowError(qv::exceptionText(e));
    }
}

// The hourglass cursor for the lifetime of the object; the previous cursor comes back also after an
// exception.
class THourglass {
public:
    THourglass() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~THourglass() { QApplication::restoreOverrideCursor(); }
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;
};
