/*
 * Registers the eight moderation card controls, from TZRForumControl to TZRStaticPageControl, with
 * one zrobj::RegisterControlClass call per class. The function keeps no state, so a second call
 * repeats every registration.
 */
#include "cards/zrmoderationcontrols.h"

#include "cards/controlclassrows.h"
#include "cards/zrchangeusertree.h"
#include "cards/zrconferencetree.h"
#include "cards/zrforumtree.h"
#include "cards/zrmessagetree.h"
#include "cards/zrpagetree.h"
#include "cards/zrquesttree.h"
#include "cards/zrtopictree.h"
#include "cards/zrusertree.h"

void RegisterModerationControls()
{
    zrobj::RegisterControlClass<TZRForumControl>();
    zrobj::RegisterControlClass<TZRConferenceControl>();
    zrobj::RegisterControlClass<TZRUserControl>();
    zrobj::RegisterControlClass<TZRTopicsModerateControl>();
    zrobj::RegisterControlClass<TZRMessagesModerateControl>();
    zrobj::RegisterControlClass<TZRQuestionsModerateControl>();
    zrobj::RegisterControlClass<TZRUserChangeControl>();
    zrobj::RegisterControlClass<TZRStaticPageControl>();
}
