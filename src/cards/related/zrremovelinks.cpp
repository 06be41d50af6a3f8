/*
 * Removes chosen links from a related-attribute control one by one, asking about each link and
 * collecting the ones removed. LinkOperationError turns a failed removal into text, and
 * AskContinueAfterError then lets the user go on or stop.
 */
#include "cards/related/zrremovelinks.h"

#include "platform/core/exception.h"
#include "qel_common/ui/guardedcall.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"

#include <QCoreApplication>

int ConfirmRemoveLink(const QString &Name, bool Several)
{
    const QString text = QCoreApplication::translate("RemoveSelectedLinks", "Удалить связь с объектом \"%1\"?").arg(Name);
    // The to-all answers are offered only when several rows were chosen.
    return AskChoice(text, Several ? (cbYes | cbNo | cbNoToAll | cbYesToAll) : (cbYes | cbNo));
}

QList<TZRDerivedControl::TDerivedValue> RemoveSelectedLinks(TZRDerivedControl &Control,
                                                            const QList<TZRDerivedControl::TDerivedValue> &Links,
                                                            bool Several, bool CanDropInstance,
                                                            const IZRLinkedInstanceDeleter::THandler &OnDelete)
{
    QList<TZRDerivedControl::TDerivedValue> removed;
    // A read-only control gets no question and yields an empty list.
    if (Control.GetReadOnly())
        return removed;
    THourglass hourglass;
    bool asking = true;
    bool stopped = false;
    for (const TZRDerivedControl::TDerivedValue &link : Links) {
        // After "Да для всех", asking is off and the rest go without questions. A plain No skips
        // only this link.
        if (asking) {
            const int answer = ConfirmRemoveLink(link.first, Several);
            if (answer == mrNoToAll) {
                stopped = true;
                break;
            }
            if (answer != mrYes && answer != mrYesToAll)
                continue;
            if (answer == mrYesToAll)
                asking = false;
        }
        const QString error = LinkOperationError([&] {
            // The link is appended and the mark set only after Delete returns, so a link whose
            // removal threw is left out of the result.
            Control.Delete(Control.IndexOfValue(link.second));
            removed.append(link);
            Control.SetModified(true);
        });
        if (error.isNull())
            continue;
        const QString head = QCoreApplication::translate("RemoveSelectedLinks", "Ошибка при удалении связи с объектом")
                             + QStringLiteral(" \"%1\" [%2]:").arg(link.first).arg(link.second);
        if (!AskContinueAfterError(head, error)) {
            stopped = true;
            break;
        }
    }
    // Links removed before a stop are removed all the same: the card must learn of the change.
    if (!removed.isEmpty())
        Control.Change();
    // A stop skips OnDelete, so no deletion of instances follows a broken-off run.
    if (stopped)
        return removed;
    if (CanDropInstance && OnDelete && !removed.isEmpty())
        OnDelete(&Control, removed);
    return removed;
}

QString LinkOperationError(const std::function<void()> &Run)
{
    // Only qv::Exception and std::exception become text; any other exception passes to the caller.
    try {
        Run();
    } catch (const qv::Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
    return QString();
}

bool AskContinueAfterError(const QString &Head, const QString &Error)
{
    const QString text = Head + QStringLiteral("\r\n") + Error + QStringLiteral("\r\n")
                         + QCoreApplication::translate("RemoveSelectedLinks", "Продолжить удаление остальных объектов?");
    // Only Yes continues; any other answer stops.
    return AskChoice(text, cbYes | cbNo, DefaultMessageCaption(MessageBoxKind::Error)) == mrYes;
}
