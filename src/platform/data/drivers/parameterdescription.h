#pragma once

namespace qv::data {

class Command;

// Gives each parameter of a text command that has no type yet the type the server reads it as where it
// stands in the text (":DateFrom" compared with a date column becomes a date). Parameters the server
// cannot tell, and texts (which go untyped), stay as they are; so do all of them when the server cannot prepare the text (running it
// reports why). Throws only when the connection cannot be opened.
void DescribeParameterTypes(Command &command);

} // namespace qv::data
