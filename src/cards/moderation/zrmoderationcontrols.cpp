/*
 * Registers the forum, conference, user, topic, message, question, user-change and static-page
 * controls with zrobj, one call each, so that each can be created by its class. Nothing else is
 * done here.
 */
#include "cards/moderation/zrmoderationcontrols.h"

#include "cards/framework/controlclassrows.h"
#include "cards/moderation/zrchangeusertree.h"
#include "cards/moderation/zrconferencetree.h"
#include "cards/moderation/zrforumtree.h"
#include "cards/moderation/zrmessagetree.h"
#include "cards/moderation/zrpagetree.h"
#include "cards/moderation/zrquesttree.h"
#include "cards/moderation/zrtopictree.h"
#include "cards/moderation/zrusertree.h"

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
