#pragma once

#include <QFrame>
#include <QVariant>

#include <functional>

class QDomElement;
class TfmCrwParams;

namespace qv::data {
class DataSet;
class DataSource;
} // namespace qv::data

// The base of custom report-parameter editors: a frame that the parameter dialog places in its list,
// names "c" and the parameter's index, gives its description and its value, and reads back on OK.
// A descendant whose selection changes calls Cascade(Dialog, its data set) so that dependent lookups
// follow it.
class TParamControl : public QFrame {
    Q_OBJECT

public:
    explicit TParamControl(QWidget *parent = nullptr);
    ~TParamControl() override;

    // The data source through which the editor joins cascades; nullptr in the base.
    virtual qv::data::DataSource *GetSourceObject();
    virtual void GetValue(QVariant &value) = 0;
    virtual void SetValue(const QVariant &value) = 0;
    // Reads the editor's own part of the description.
    virtual void LoadDescription(const QDomElement &node) = 0;
    // Parses a non-empty text (throwing qv::Exception when it does not parse) and calls LoadDescription
    // with its document element. Document type declarations are refused.
    void LoadDescriptionText(const QString &text);

    std::function<void(TfmCrwParams *dialog, qv::data::DataSet *dataSet)> Cascade;
    TfmCrwParams *Dialog = nullptr;
};
