#pragma once

// Registers the eight forum moderation components with the class registry (so that card layouts can
// name them); none goes into the attribute-control lists.
void RegisterModerationControls();
