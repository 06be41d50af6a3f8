/*
 * Constructs Panel by passing the owner to CustomPanel; nothing more.
 */
#include "platform/controls/panel.h"

namespace qv {

Panel::Panel(Component *owner) : CustomPanel(owner) {}

} // namespace qv
