#pragma once

#include "platform/richview/rvview.h"

#include <QStringList>

class RvDocument;
class RvStyleSheet;

// The small read-only sample of a formatting dialog: a rich-text view over a document of its own,
// rebuilt by the dialog after every change. It may draw a line along the baseline of one item.
class RvfSampleView : public RvView {
    Q_OBJECT
public:
    explicit RvfSampleView(QWidget *parent = nullptr);
    ~RvfSampleView() override;

    RvDocument *sampleDocument() const { return m_doc; }

    // One paragraph (style 0 outside) holding a one-cell table whose paragraph has style cellParaNo and
    // the given texts with their text styles. Returns the ids of the texts.
    QList<qint64> showCellSample(const RvStyleSheet &sheet, int cellParaNo, const QList<QPair<QString, int>> &texts);
    // Paragraphs, each with its paragraph style and text style 0.
    void showParagraphs(const RvStyleSheet &sheet, const QList<QPair<QString, int>> &paragraphs);

    // The item whose line gets a baseline (0: none).
    void setBaselineItem(qint64 id);
    qint64 baselineItem() const { return m_baselineItem; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reset(const RvStyleSheet &sheet);
    RvDocument *m_doc;
    qint64 m_baselineItem = 0;
};

// The dummy text of the paragraph sample: three paragraphs, kept in the library's resources.
QStringList rvfParagraphSampleTexts();
