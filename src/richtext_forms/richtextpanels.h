#pragma once

// The panel controls of rich text in the running program: registers the four panel classes and the two
// kinds of attribute placeholder, and fills the hooks of the panel library (the cards, the base-attribute
// editor, the instance picker, the insert-attribute dialog and the data module's lookups), and adds the
// rich-text card controls to the card control groups (so it runs before RegisterCardControlGroups). Called at
// start-up and at shutdown.
void RegisterRichTextPanels();
void UnregisterRichTextPanels();
