#pragma once

#include <QString>

namespace qv {
class Component;
}

// Text := the form text of Component and everything it owns ("object Name: TClass", one property per
// line, owned components as nested blocks, "end"), with '.' as decimal separator whatever the locale.
// Without an ancestor every stored property that differs from its default is written; with one only
// what differs from the ancestor's.
void ComponentToText(const qv::Component *component, QString &text, const qv::Component *ancestor = nullptr);

// Reads form text into the existing Component: its properties and the components it owns are set from
// the text. Afterwards the component keeps its parent component, and gets Width when Width > 0 and
// Height when Height > 0. A failure (qv::EReadError naming the line: a class that is not registered,
// text that does not follow the format, a property that does not exist or a value it refuses) goes to
// the caller and leaves the component exactly as it was; with keepWhatWasRead the component keeps what
// was read before the failure instead (the parent component and the sizes are still applied).
void TextToComponent(qv::Component *component, const QString &text, int width, int height,
                     bool keepWhatWasRead = false);
