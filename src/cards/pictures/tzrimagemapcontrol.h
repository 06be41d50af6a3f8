#pragma once

#include "cards/framework/tzrattributecontrol.h"
#include "cards/framework/tzrderivedcontrol.h"
#include "cards/pictures/tzrsimplegraphiccontrol.h"

#include <QPointer>

class QAction;
class TfmRgnEdit;

// An image control whose picture carries an image map: the action "Карта изображения" opens the
// region editor over the picture. The map text is the value of ImageMapControl; the images that areas
// link to are held by GraphicControl, kept in step with the map after each edit (AreaImage, mode 3).
// Both referenced controls are read-only: only the editor changes them.
class TZRImageMapControl : public TZRSimpleGraphicControl {
    Q_OBJECT
    Q_PROPERTY(TZRAttributeControl *ImageMapControl READ ImageMapControl WRITE SetImageMapControl)
    Q_PROPERTY(TZRDerivedControl *GraphicControl READ GraphicControl WRITE SetGraphicControl)
    Q_PROPERTY(bool CanEditText READ CanEditText WRITE SetCanEditText)

public:
    Q_INVOKABLE explicit TZRImageMapControl(qv::Component *owner);
    ~TZRImageMapControl() override;

    TZRAttributeControl *ImageMapControl() const { return m_imageMapControl; }
    void SetImageMapControl(TZRAttributeControl *Value);
    TZRDerivedControl *GraphicControl() const { return m_graphicControl; }
    void SetGraphicControl(TZRDerivedControl *Value);
    bool CanEditText() const { return m_canEditText; }
    void SetCanEditText(bool Value) { m_canEditText = Value; }
    void SetReadOnly(bool Value) override;

    QAction *ImageMapAction() const { return m_action; }
    void UpdateImageMapAction();
    // The action: raises ECardError without ImageMapControl; else runs the editor and writes the
    // map text to ImageMapControl on OK.
    void EditMap();
    // The images of the areas: mode 0 choose (Id := the chosen one), 1 open, 2 name (Text), 3 after OK
    // in the editor (GraphicControl follows the areas' `image` ids).
    void AreaImage(TfmRgnEdit *Editor, int Mode, QString &Text, int &Id);
    // The name of a linked image: GraphicControl's entry, else the card's OnGetInstanceName.
    QString ImageName(int Id);
    // Mode 3 on a list of area ids (as read from `image`, 0 when none).
    void SyncImages(const QList<int> &AreaIds);

    void ImportCompileTimeClass(qv::ps::ScriptHost &Host) override;

protected:
    void CreateControl() override;

private:
    QPointer<TZRAttributeControl> m_imageMapControl;
    QPointer<TZRDerivedControl> m_graphicControl;
    bool m_canEditText = true;
    QAction *m_action = nullptr;
};
