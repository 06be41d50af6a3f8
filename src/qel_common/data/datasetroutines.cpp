/*
 * Refreshes data sets, settles a pending edit and locates a record by field value. Both refresh
 * functions bracket close and open with disableControls and enableControls, and they restore the
 * controls before rethrowing a failure. The data sets behind lookup fields are refreshed first
 * through refreshLookupsOf, which sends a TQELADOQuery to RefreshQuery so that its refreshing flag
 * and AfterRefreshing apply to it as well. SameValue decides whether LocateFieldValue needs to
 * move at all.
 */
#include "qel_common/data/datasetroutines.h"

#include "platform/core/variant.h"
#include "platform/data/datasets/dataset.h"
#include "qel_common/data/tqeladoquery.h"
#include "qel_common/ui/messageboxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSet>

using namespace qv::data;

bool SameValue(const QVariant &a, const QVariant &b)
{
    // When either side is null or empty, the two are equal only if they agree in both their null
    // and their unassigned state.
    if (qv::isNullOrEmpty(a) || qv::isNullOrEmpty(b))
        return qv::isNull(a) == qv::isNull(b) && qv::isUnassigned(a) == qv::isUnassigned(b);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Equivalent)
        return true;
    // Less or Greater means the values differ. Unordered, for types that QVariant cannot order
    // against each other, falls back to comparing their text.
    if (o != QPartialOrdering::Unordered)
        return false;
    return a.toString() == b.toString();
}

namespace {

void refreshLookupsOf(DataSet *dataSet, QSet<DataSet *> &done)
{
    for (Field *f : dataSet->fields()) {
        DataSet *lookup = f->fieldKind() == FieldKind::Lookup ? f->lookupDataSet() : nullptr;
        // Fields without a lookup data set, a data set that looks up into itself, and lookups
        // already refreshed for this data set are skipped.
        if (!lookup || lookup == dataSet || done.contains(lookup))
            continue;
        done.insert(lookup);
        if (auto *q = qobject_cast<TQELADOQuery *>(lookup))
            RefreshQuery(q, true);
        else
            RefreshDataSet(lookup, true);
    }
}

} // namespace

void RefreshDataSet(DataSet *dataSet, bool refreshLookups)
{
    if (!dataSet || !dataSet->active())
        return;
    dataSet->disableControls();
    try {
        if (refreshLookups) {
            QSet<DataSet *> done;
            refreshLookupsOf(dataSet, done);
        }
        dataSet->close();
        dataSet->open();
    } catch (...) {
        // The controls are re-enabled before rethrowing, so a failed reopen does not leave the
        // bound controls frozen.
        dataSet->enableControls();
        throw;
    }
    dataSet->enableControls();
}

void RefreshQuery(TQELADOQuery *dataSet, bool refreshLookups)
{
    if (!dataSet || !dataSet->active())
        return;
    dataSet->disableControls();
    // The flag is set before the close, and finish clears it and fires AfterRefreshing on both the
    // success and the failure path.
    dataSet->m_refreshing = true;
    auto finish = [dataSet] {
        dataSet->enableControls();
        dataSet->m_refreshing = false;
        if (dataSet->AfterRefreshing)
            dataSet->AfterRefreshing(dataSet);
    };
    try {
        if (refreshLookups) {
            QSet<DataSet *> done;
            refreshLookupsOf(dataSet, done);
        }
        dataSet->close();
        dataSet->open();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

bool SettleEdit(DataSet *dataSet)
{
    if (dataSet == nullptr || !dataSet->active())
        return true;
    // Pending control input is collected first, so the text of an open cell editor counts toward
    // the state and modified checks below.
    dataSet->collectPendingInput();
    if (dataSet->state() != DataSetState::Edit && dataSet->state() != DataSetState::Insert)
        return true;
    dataSet->updateRecord();
    if (!dataSet->modified())
        return true;
    // The action may run under the hourglass; the question is answered with the usual cursor.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = AskYesNoCancel(QCoreApplication::translate("datasetroutines", "Сохранить изменения?"));
    QApplication::restoreOverrideCursor();
    // Cancel, or any other answer, leaves the record as it is and gives false.
    if (answer == mrYes)
        dataSet->post();
    else if (answer == mrNo)
        dataSet->cancel();
    return answer == mrYes || answer == mrNo;
}

bool LocateFieldValue(DataSet *dataSet, const QString &fieldName, const QVariant &value)
{
    try {
        Field *f = dataSet->fieldByName(fieldName);
        // If the current record already holds the value, the data set does not move.
        if (SameValue(f->value(), value))
            return true;
        return dataSet->locate(fieldName, value);
    } catch (...) {
        // Any exception, such as an unknown field name from fieldByName or a failing locate, gives
        // false.
        return false;
    }
}
