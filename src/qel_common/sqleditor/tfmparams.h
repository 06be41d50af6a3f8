#pragma once

#include "platform/data/datasets/fieldtype.h"
#include "qel_common/data/tqueryparamrec.h"

#include <QDialog>
#include <QList>

#include <memory>
#include <vector>

class QScrollArea;
class QPushButton;
class QWidget;

namespace qv::data {
class Query;
}

// The query-parameter dialog "Ввод параметров": one generated editor per value asked for, in a
// scroll box above OK and Cancel. ShowParamsDialog fills and runs it.
class TfmParams : public QDialog {
    Q_OBJECT

public:
    explicit TfmParams(QWidget *parent = nullptr);

    QScrollArea *pCont;
    QWidget *Content; // the scroll box's inside, holding the editors
    QWidget *BottomPanel;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The width inside the scroll box that editors are measured against.
    int InnerWidth() const;
    int InnerHeight() const;
};

using TQueryParamList = std::vector<std::unique_ptr<TQueryParamRec>>;

// The editor kind of a parameter's data type: 0 for strings, 1 floats and currency, 2 integers, 3
// Booleans, 4 memos, 5 dates and date-times, 6 every other type (an untyped parameter among them).
int ParamKindOfFieldType(qv::data::FieldType type);

// Asks the values of the items that are not Assigned yet. On OK each of them takes its editor's value
// and becomes Assigned, and the result is true; otherwise nothing changes. An empty list gives false
// without a dialog.
bool ShowParamsDialog(const TQueryParamList &items, const QString &caption);

// Asks values for every parameter of the query (captioned "Параметры запроса" when caption is empty)
// and sets them on OK. True without a dialog when the query has no parameters; false when cancelled.
bool EditQueryParams(qv::data::Query &query, const QString &caption = QString());
