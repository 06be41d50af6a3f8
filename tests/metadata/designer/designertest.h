#pragma once

// Support of the card designer tests: a designer window on a layout, shown offscreen with its surface
// on, and DesignCard run with a handler in place of the modal loop.

#include "metadata/designer/tfmdesigner.h"

#include "platform/controls/panel.h"
#include "platform/controls/registercontrols.h"
#include "platform/designer/designsurface.h"

#include <QTest>

#include <functional>
#include <memory>

// A root with a label and a panel, 480 by 360.
inline const char *const kDesignerSmallLayout = R"(object pRoot: TPanel
  Left = 0
  Top = 0
  Width = 480
  Height = 360
  TabOrder = 0
  object Label1: TLabel
    Left = 8
    Top = 8
    Width = 60
    Height = 16
    Caption = #1048#1084#1103
  end
  object Panel1: TPanel
    Left = 8
    Top = 40
    Width = 200
    Height = 100
    TabOrder = 0
  end
end
)";

struct DesignerFixture {
    explicit DesignerFixture(const char *layout = nullptr)
    {
        qv::registerControlClasses();
        designer = std::make_unique<TfmDesigner>();
        designer->resize(1200, 800);
        if (layout)
            designer->LoadLayout(QString::fromUtf8(layout), 0, 0);
        else
            designer->pRoot->setBounds(0, 0, 480, 360);
        designer->StartDesign();
        designer->SetFields({});
        designer->show();
        QTest::qWait(1);
    }

    // A click of the left button on the surface, in the root's coordinates.
    void click(const QPoint &at)
    {
        QTest::mouseClick(designer->Surface->overlay(), Qt::LeftButton, {}, at);
    }

    std::unique_ptr<TfmDesigner> designer;
};

// DesignCard with drive in place of the modal loop; the window's result is what drive left.
inline bool RunDesignCard(QString &text, int &width, int &height, const QList<TDesignDataItem *> &fields,
                          const std::function<void(TfmDesigner &)> &drive, const TClassList *buttons = nullptr,
                          const TClassList *extra = nullptr, TDesignInsertedEvent inserted = {},
                          TDesignIsBoundEvent bound = {})
{
    qv::registerControlClasses();
    const TDesignerExecHandler previous = SetDesignerExecHandler([&](TfmDesigner &designer) {
        drive(designer);
        return designer.result();
    });
    const bool result = DesignCard(text, width, height, fields, std::move(inserted), std::move(bound), buttons, extra);
    SetDesignerExecHandler(previous);
    return result;
}
