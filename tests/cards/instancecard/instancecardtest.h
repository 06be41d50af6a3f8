#pragma once

// The instance card frame on the information space of the instance-controller tests (an article type
// with an attribute of every kind, a single and a multiple link to an author type, two authors), with a
// data module on the administrator's connection, card controls of the test's own registered for every
// value kind and both kinds of links, and every message box, choice question and service hook answered
// by the test.

#include "cardstandins.h"
#include "cards/card/tfrminstancecard.h"
#include "pellion2test.h"
#include "qel_common/ui/messageboxes.h"
#include "qel_common/ui/yestoallbox.h"
#include "shell/datamodule/neighbourservices.h"
#include "shell/datamodule/tdm.h"

#include <QList>
#include <QString>

#include <memory>

// A single link.
class TCardTestSingleLink : public TTestDerivedControl {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "False")
public:
    explicit TCardTestSingleLink(qv::Component *owner) : TTestDerivedControl(owner) {}
};

// The grid of links: it can ask the card to delete linked instances.
class TCardTestGrid : public TTestDerivedControl, public IZRLinkedInstanceDeleter {
    Q_OBJECT
    Q_CLASSINFO("IsMultiple", "True")
public:
    explicit TCardTestGrid(qv::Component *owner) : TTestDerivedControl(owner) {}
    void SetDeleteLinkedInstancesHandler(THandler Handler) override { DeleteHandler = std::move(Handler); }
    THandler DeleteHandler;
};

// A rich-text control: the types its value chooser offers.
class TCardTestRichText : public TTestTextControl, public IZRRichTextCardControl {
    Q_OBJECT
public:
    explicit TCardTestRichText(qv::Component *owner) : TTestTextControl(owner) {}
    void SetConverterSettings(const QStringList *Settings) override { ConverterSettings = Settings; }
    QString TextBrowseTypeAlias() const override { return BrowseAlias; }
    QString TextTypeAlias() const override { return TypeAlias; }
    QString RichStorageText() const override { return Storage; }
    QString RichHtmlText() override { return Html; }
    const QStringList *ConverterSettings = nullptr;
    QString Storage;
    QString Html;
    QString BrowseAlias;
    QString TypeAlias;
};

// The frame of the browser's preview.
class TTestPreviewCard : public TfrmInstanceCard {
    Q_OBJECT
public:
    using TfrmInstanceCard::TfrmInstanceCard;
    bool IsPreview() const override { return true; }
};

struct CardBox {
    MessageBoxKind kind;
    QString text;
};

class InstanceCardTest : public PellionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the layout texts of the type's card (a preview layout too when given).
    void storeLayout(int type, const QString &card, const QString &preview = QString(), int width = 520,
                     int height = 360);
    // A layout: the root panel with the objects given (form text of "object" blocks).
    static QString layoutText(const QString &objects);
    // An object block of a card control.
    static QString controlBlock(const QString &name, const QString &cls, const QString &alias, int top,
                                int height = 40);
    // The texts of the boxes shown so far, then forgets them.
    QStringList takeBoxes();

    std::unique_ptr<Tdm> data;
    std::vector<CardBox> cardBoxes;
    // Answers of the question boxes, in order; then mrNo.
    QList<int> answers;
    // Answers of the choice questions, in order; then mrCancel. The questions asked, with their buttons.
    QList<int> choiceAnswers;
    QList<QPair<QString, int>> choices;
    TNeighbourServices savedServices;

private:
    MessageBoxHandler m_pellionHandler;
    ChoiceHandler m_previousChoice;
};
